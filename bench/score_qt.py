#!/usr/bin/env python3
"""QT of each marked beat against the system's QT of the same beat, and each
record's QTc as the report draws it against the marked QTc.

Usage: score_qt.py MARKS.q1c MEASURES.csv QT.csv [MARKS.q1c MEASURES.csv QT.csv ...]

MARKS.q1c: WFDB annotations at 250 Hz with "(" before and ")" after each beat
label and after each "t" (the first cardiologist's marks). The marked QT is
the marked QRS onset to the marked T end. MEASURES.csv: what `holter-bench
process --measures-csv` writes; the system's QT of a beat is its longest QRS
onset to T end over the leads that delineated both. Each marked beat is
matched with the system's beat nearest to it within 150 ms. QT.csv: what
`holter-bench process --qt-csv` writes, the QT analysis's minutes.

The marked QTc of a beat is Bazett's, QTc = QT / sqrt(RR), RR in seconds: the
marked QT over the square root of the interval from the reference beat before
it to its own, the reference beats being those of MARKS.atr beside the marks;
a record without one takes the interval from the marked beat before, when it
is under 1.5 times the median of those intervals (else a beat lies between
and the beat has no RR). A record's marked QTc is the mean of its beats'. The
report's QTc of a record is what its QTc trend shows: per lead the mean of
the minutes that have a reading (the analysis's per-minute means of
QT / sqrt(RR) over the normal beats), the record's the longest over the
leads, as its QT is.

Prints per record the marked and the read QT (means over the beats read),
its half (bench/qtdb_halves.txt), its marked heart rate and the marked and
the report's QTc (with each lead's); then, for all the records and then for
each half: the median difference over every beat, the beats marked 500 ms or
more and what they read (each with its leads' QT, for all records only), the
records whose marked QT averages 450 ms or more (with each lead's mean
difference), and the beats whose T end lies at or past the next beat's QRS
onset. Then the same figures the other way: of the beats marked under 440 ms
those that read 500 ms or more, the records whose marked QT averages under
450 ms that read 480 ms or more, the share of beats read within 30 ms of the
marks and the records whose mean difference lies beyond 40 ms either way.
Then the report's QTc both ways: records marked under 450 ms that read 480 ms
or more, and of those marked 480 ms or more the ones read within 40 ms. Then
the slow records (marked under 60 beats a minute): their marked beats without
a QT and those read within 40 ms. Last the beats with a marked U wave (its
peak "u" after the beat's T end, before the next beat): those whose read T
end (the latest over the leads, which gives the QT) lies before the U wave's
onset. The onset is not marked; it lies between the marked T end and the U
peak, so the midpoint of the two stands for it, and the marked U peak bounds
it the lenient way.
"""
import os, statistics, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from score_delineation import BEATS, RATE, read_annotations, references  # noqa: E402
from score_st import read_measures  # noqa: E402
from qtdb_halves import groups, read_halves  # noqa: E402

LONG_BEAT = 500.0   # ms, a marked QT this long is listed beat by beat
LONG_RECORD = 450.0  # ms, a record whose marked QT averages this much is listed
READ_LONG = 460.0   # ms, what a long beat should read at least
SHORT_BEAT = 440.0  # ms, a marked QT under this is a normal one
READ_SHORT_LONG = 500.0  # ms, what such a beat must not read
READ_RECORD_LONG = 480.0  # ms, what a record of normal marked QT must not average
CLOSE = 30.0        # ms, a beat read this close to its marks agrees with them
RECORD_OFF = 40.0   # ms, a record's mean difference beyond this is off
QTC_NORMAL = 450.0  # ms, a marked QTc under this is a normal one
QTC_LONG = 480.0    # ms, a marked QTc this long is a long one; a normal one must not read it
QTC_CLOSE = 40.0    # ms, a long QTc read this close agrees
SLOW_RR = 1.0       # s, a record whose marked RR averages more is slow (under 60 a minute)
SLOW_CLOSE = 40.0   # ms, a slow record's beat read this close agrees
GAP = 1.5           # a marked beat this many median intervals after the one before is no neighbour
U_WAVE = 29         # WFDB code of a U wave's peak


def lead_qts(row, leads):
    """QRS onset to T end of each lead, ms; None where a lead lacks either."""
    out = []
    for c in range(leads):
        on, end = row.get('qrsOnset%d' % c), row.get('tEnd%d' % c)
        out.append((float(end) - float(on)) * 1000.0 if on is not None and end is not None else None)
    return out


def system_qt(qts):
    """Longest of the leads' QTs; None without one."""
    read = [q for q in qts if q is not None]
    return max(read) if read else None


def ms(v):
    return '%4.0f' % v if v is not None else '   -'


def late_t_ends(rows, leads):
    """Beats with a T end at or past the next beat's earliest QRS onset."""
    late = 0
    for row, after in zip(rows, rows[1:]):
        onsets = [float(after[k]) for k in ('qrsOnset%d' % c for c in range(leads)) if k in after]
        ends = [float(row[k]) for k in ('tEnd%d' % c for c in range(leads)) if k in row]
        if onsets and ends and max(ends) >= min(onsets):
            late += 1
    return late


def rr_of(q1c, refs):
    """{marked beat's r: the RR before it, s} where it is known."""
    atr = q1c.rsplit('.', 1)[0] + '.atr'
    out = {}
    if os.path.exists(atr):
        beats = sorted(t for t, code in read_annotations(atr) if code in BEATS)
        for ref in refs:
            i = min(range(len(beats)), key=lambda k: abs(beats[k] - ref['r']), default=None)
            if i and abs(beats[i] - ref['r']) <= 0.15 * RATE:
                out[ref['r']] = (beats[i] - beats[i - 1]) / RATE
        return out
    rs = sorted(ref['r'] for ref in refs)
    steps = [b - a for a, b in zip(rs, rs[1:])]
    if not steps:
        return out
    median = statistics.median(steps)
    for a, b in zip(rs, rs[1:]):
        if b - a < GAP * median:
            out[b] = (b - a) / RATE
    return out


def report_qtc(path):
    """Per lead the mean of the QTc trend's minutes with a reading, ms; None without."""
    lines = open(path).read().splitlines()
    head = lines[0].split(',')
    leads = [h for h in head if h.startswith('qtc')]
    sums = {h: [] for h in leads}
    for line in lines[1:]:
        for h, v in zip(head, line.split(',')):
            if h in sums and v != '':
                sums[h].append(float(v) * 1000.0)
    return [sum(v) / len(v) if v else None for v in (sums[h] for h in leads)]


def u_peaks(ann, refs):
    """{marked beat's r: its U wave's peak} for beats with a T end and a U peak after it, before the next beat."""
    out = {}
    us = [t for t, code in ann if code == U_WAVE]
    rs = [ref['r'] for ref in refs] + [float('inf')]
    for ref, after in zip(refs, rs[1:]):
        if ref.get('T end') is None:
            continue
        peak = next((u for u in us if ref['T end'] < u < after), None)
        if peak is not None:
            out[ref['r']] = peak
    return out


def latest_t_end(row, leads):
    """The latest T end over the leads, s; None without one."""
    ends = [float(row[k]) for k in ('tEnd%d' % c for c in range(leads)) if k in row]
    return max(ends) if ends else None


def score_record(q1c, csv, qt_csv):
    rec = os.path.basename(q1c).rsplit('.', 1)[0]
    rows, leads = read_measures(csv)
    times = [float(r['time']) for r in rows]
    ann = read_annotations(q1c)
    refs = references(ann)
    rrs = rr_of(q1c, refs)
    us = u_peaks(ann, refs)
    r = dict(rec=rec, leads=leads, beats=len(rows), late=late_t_ends(rows, leads), pairs=[], long_beats=[],
             short=0, short_long=0, marked=0, unread=0, qtcs=[], rr=[], lead_qtc=report_qtc(qt_csv),
             u_marked=0, u_before_onset=0, u_before_peak=0)
    for ref in refs:
        if ref.get('QRS onset') is None or ref.get('T end') is None:
            continue
        r['marked'] += 1
        m = (ref['T end'] - ref['QRS onset']) * 1000.0 / RATE
        rr = rrs.get(ref['r'])
        if rr:
            r['qtcs'].append(m / rr ** 0.5)
            r['rr'].append(rr)
        t = ref['r'] / RATE
        best = min(range(len(times)), key=lambda i: abs(times[i] - t), default=None)
        qts = [None] * leads
        row = None
        if best is not None and abs(times[best] - t) <= 0.15:
            row = rows[best]
            qts = lead_qts(row, leads)
        s = system_qt(qts)
        if ref['r'] in us:
            r['u_marked'] += 1
            end = latest_t_end(row, leads) if s is not None else None
            if end is not None:
                onset = (ref['T end'] + us[ref['r']]) / 2.0
                r['u_before_onset'] += end * RATE <= onset
                r['u_before_peak'] += end * RATE < us[ref['r']]
        if m >= LONG_BEAT:
            r['long_beats'].append((t, m, s, qts))
        if s is None:
            r['unread'] += 1
            continue
        if m < SHORT_BEAT:
            r['short'] += 1
            r['short_long'] += s >= READ_SHORT_LONG
        r['pairs'].append((m, s, qts))
    pairs = r['pairs']
    r['mean_marked'] = sum(m for m, _, _ in pairs) / len(pairs) if pairs else None
    r['mean_read'] = sum(s for _, s, _ in pairs) / len(pairs) if pairs else None
    r['marked_qtc'] = sum(r['qtcs']) / len(r['qtcs']) if r['qtcs'] else None
    read = [q for q in r['lead_qtc'] if q is not None]
    r['read_qtc'] = max(read) if read else None
    r['slow'] = bool(r['rr']) and sum(r['rr']) / len(r['rr']) > SLOW_RR
    return r


def print_table(records, halves):
    print('%-9s %4s %6s %6s %9s %9s %8s %5s %10s %10s  %s'
          % ('record', 'half', 'marked', 'read', 'marked QT', 'read QT', 'diff', 'bpm', 'marked QTc',
             'report QTc', 'report QTc by lead'))
    for r in records:
        bpm = '%5.0f' % (60.0 * len(r['rr']) / sum(r['rr'])) if r['rr'] else '    -'
        qtc = '%10s %10s  %s' % (ms(r['marked_qtc']), ms(r['read_qtc']), ' / '.join(ms(q) for q in r['lead_qtc']))
        half = halves.get(r['rec'], '-')
        if not r['pairs']:
            print('%-9s %4s %6d %6d %9s %9s %8s %s %s' % (r['rec'], half, r['marked'], 0, '', '', '', bpm, qtc))
            continue
        print('%-9s %4s %6d %6d %9.0f %9.0f %+8.0f %s %s'
              % (r['rec'], half, r['marked'], len(r['pairs']), r['mean_marked'], r['mean_read'],
                 r['mean_read'] - r['mean_marked'], bpm, qtc))


def print_figures(records, every_beat):
    """Every summary figure over these records; the long beats one by one when every_beat."""
    diffs = [s - m for r in records for m, s, _ in r['pairs']]
    unread = sum(r['unread'] for r in records)
    if diffs:
        print('all: %d beats read, %d marked beats without a QT; median difference %+.0f ms, '
              'mean %+.1f ms' % (len(diffs), unread, statistics.median(diffs), sum(diffs) / len(diffs)))
    long_beats = [(r['rec'],) + b for r in records for b in r['long_beats']]
    read_long = sum(1 for *_, s, _ in long_beats if s is not None and s >= READ_LONG)
    print('beats marked %.0f ms or more: %d, %d of them read %.0f ms or more%s'
          % (LONG_BEAT, len(long_beats), read_long, READ_LONG,
             ' (%.1f%%)' % (100.0 * read_long / len(long_beats)) if long_beats else ''))
    if every_beat:
        for rec, t, m, s, qts in long_beats:
            print('  %-9s %8.1f s  marked %4.0f ms  read %s  (leads %s)'
                  % (rec, t, m, '%4.0f ms' % s if s is not None else '-', ' / '.join(ms(q) for q in qts)))
    long_records = [r for r in records if r['pairs'] and r['mean_marked'] >= LONG_RECORD]
    print('records whose marked QT averages %.0f ms or more: %d' % (LONG_RECORD, len(long_records)))
    for r in long_records:
        # Each lead's own mean difference: the longest over the leads can
        # look right while one lead reads short and another long.
        per_lead = []
        for c in range(r['leads']):
            own = [q[c] - m for m, _, q in r['pairs'] if q[c] is not None]
            per_lead.append('lead %d %+.0f over %d' % (c, sum(own) / len(own), len(own)) if own else 'lead %d -' % c)
        m, s = r['mean_marked'], r['mean_read']
        print('  %-9s marked %4.0f ms  read %4.0f ms  (%+.0f; %s)' % (r['rec'], m, s, s - m, ', '.join(per_lead)))
    print('beats whose T end lies at or past the next beat\'s QRS onset in any lead: %d of %d'
          % (sum(r['late'] for r in records), sum(r['beats'] for r in records)))
    # The other way: what a long-QT search must not read long.
    short = sum(r['short'] for r in records)
    short_long = sum(r['short_long'] for r in records)
    share = 100.0 * short_long / short if short else 0.0
    per_record = ', '.join('%s %d' % (r['rec'], r['short_long']) for r in records if r['short_long'])
    print('beats marked under %.0f ms: %d, %d of them read %.0f ms or more (%.1f%%)%s'
          % (SHORT_BEAT, short, short_long, READ_SHORT_LONG, share, ': ' + per_record if per_record else ''))
    normal_long = ['%s %.0f read %.0f' % (r['rec'], r['mean_marked'], r['mean_read']) for r in records
                   if r['pairs'] and r['mean_marked'] < LONG_RECORD and r['mean_read'] >= READ_RECORD_LONG]
    print('records whose marked QT averages under %.0f ms that read %.0f ms or more on average: %s'
          % (LONG_RECORD, READ_RECORD_LONG, ', '.join(normal_long) or 'none'))
    if diffs:
        close = sum(1 for d in diffs if abs(d) <= CLOSE)
        print('beats read within %.0f ms of the marks: %d of %d (%.1f%%)'
              % (CLOSE, close, len(diffs), 100.0 * close / len(diffs)))
    off = ['%s %+.0f' % (r['rec'], r['mean_read'] - r['mean_marked']) for r in records
           if r['pairs'] and abs(r['mean_read'] - r['mean_marked']) > RECORD_OFF]
    print('records whose mean QT difference lies beyond %.0f ms either way: %d: %s'
          % (RECORD_OFF, len(off), ', '.join(off) or 'none'))
    # The report's QTc, both ways.
    qtc = [r for r in records if r['marked_qtc'] is not None]
    normal = [r for r in qtc if r['marked_qtc'] < QTC_NORMAL]
    normal_long = ['%s %.0f -> %s' % (r['rec'], r['marked_qtc'], ms(r['read_qtc']).strip()) for r in normal
                   if r['read_qtc'] is not None and r['read_qtc'] >= QTC_LONG]
    print('report\'s QTc: of %d records with a marked QTc under %.0f ms, %d read %.0f ms or more%s'
          % (len(normal), QTC_NORMAL, len(normal_long), QTC_LONG, ': ' + ', '.join(normal_long) if normal_long else ''))
    long_qtc = [r for r in qtc if r['marked_qtc'] >= QTC_LONG]
    missed = ['%s %.0f -> %s' % (r['rec'], r['marked_qtc'], ms(r['read_qtc']).strip()) for r in long_qtc
              if r['read_qtc'] is None or abs(r['read_qtc'] - r['marked_qtc']) > QTC_CLOSE]
    print('report\'s QTc: of %d records with a marked QTc of %.0f ms or more, %d read within %.0f ms%s'
          % (len(long_qtc), QTC_LONG, len(long_qtc) - len(missed), QTC_CLOSE,
             '; misses: ' + ', '.join(missed) if missed else ''))
    # Slow hearts: a beat with no QT is a long QT lost.
    slow = [r for r in records if r['slow']]
    marked = sum(r['marked'] for r in slow)
    close = lambda r: sum(1 for m, s, _ in r['pairs'] if abs(s - m) <= SLOW_CLOSE)
    print('slow records (marked under %.0f a minute): %d, %d marked beats, %d without a QT, %d read within '
          '%.0f ms%s' % (60.0 / SLOW_RR, len(slow), marked, sum(r['unread'] for r in slow),
                         sum(close(r) for r in slow), SLOW_CLOSE,
                         ' (%.1f%%)' % (100.0 * sum(close(r) for r in slow) / marked) if marked else ''))
    for r in slow:
        print('  %-9s %3.0f a minute: %d marked, %d without a QT, %d within %.0f ms'
              % (r['rec'], 60.0 * len(r['rr']) / sum(r['rr']), r['marked'], r['unread'], close(r), SLOW_CLOSE))
    # A U wave read into the QT: the T end past the U wave's onset.
    u = [r for r in records if r['u_marked']]
    marked = sum(r['u_marked'] for r in u)
    before = sum(r['u_before_onset'] for r in u)
    print('beats with a marked U wave: %d in %d records, T end before the U onset (midpoint of marked T end and '
          'U peak) on %d%s, before the U peak on %d%s'
          % (marked, len(u), before, ' (%.1f%%)' % (100.0 * before / marked) if marked else '',
             sum(r['u_before_peak'] for r in u), ': ' + ', '.join(
                 '%s %d/%d/%d' % (r['rec'], r['u_before_onset'], r['u_before_peak'], r['u_marked']) for r in u)
             if u else ''))


def main():
    args = sys.argv[1:]
    if not args or len(args) % 3:
        sys.exit(__doc__)
    records = [score_record(*t) for t in zip(args[0::3], args[1::3], args[2::3])]
    halves = read_halves()
    print_table(records, halves)
    by_name = {r['rec']: r for r in records}
    for k, (title, names) in enumerate(groups([r['rec'] for r in records], halves)):
        print('-- %s:' % title)
        print_figures([by_name[n] for n in names], every_beat=k == 0)


if __name__ == '__main__':
    main()
