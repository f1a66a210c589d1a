#!/usr/bin/env python3
"""QT of each marked beat against the system's QT of the same beat.

Usage: score_qt.py MARKS.q1c MEASURES.csv [MARKS.q1c MEASURES.csv ...]

MARKS.q1c: WFDB annotations at 250 Hz with "(" before and ")" after each beat
label and after each "t" (the first cardiologist's marks). The marked QT is
the marked QRS onset to the marked T end. MEASURES.csv: what `holter-bench
process --measures-csv` writes; the system's QT of a beat is its longest QRS
onset to T end over the leads that delineated both. Each marked beat is
matched with the system's beat nearest to it within 150 ms.

Prints per record the marked and the read QT (means over the beats read),
then the median difference over every beat, the beats marked 500 ms or more
and what they read (with each lead's QT), the records whose marked QT
averages 450 ms or more (with each lead's mean difference), and the beats
whose T end lies at or past the next beat's QRS onset. Then the same figures
the other way: of the beats marked under 440 ms those that read 500 ms or
more, the records whose marked QT averages under 450 ms that read 480 ms or
more, the share of beats read within 30 ms of the marks and the records whose
mean difference lies beyond 40 ms either way.
"""
import os, statistics, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from score_delineation import RATE, read_annotations, references  # noqa: E402
from score_st import read_measures  # noqa: E402

LONG_BEAT = 500.0   # ms, a marked QT this long is listed beat by beat
LONG_RECORD = 450.0  # ms, a record whose marked QT averages this much is listed
READ_LONG = 460.0   # ms, what a long beat should read at least
SHORT_BEAT = 440.0  # ms, a marked QT under this is a normal one
READ_SHORT_LONG = 500.0  # ms, what such a beat must not read
READ_RECORD_LONG = 480.0  # ms, what a record of normal marked QT must not average
CLOSE = 30.0        # ms, a beat read this close to its marks agrees with them
RECORD_OFF = 40.0   # ms, a record's mean difference beyond this is off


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


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        sys.exit(__doc__)
    print('%-9s %6s %6s %9s %9s %8s' % ('record', 'marked', 'read', 'marked QT', 'read QT', 'diff'))
    diffs, long_beats, long_records = [], [], []
    short_beats, short_read_long, normal_records_long, records_off = [], [], [], []
    unread = late = beats = 0
    for q1c, csv in zip(args[0::2], args[1::2]):
        rec = os.path.basename(q1c).rsplit('.', 1)[0]
        rows, leads = read_measures(csv)
        times = [float(r['time']) for r in rows]
        beats += len(rows)
        late += late_t_ends(rows, leads)
        pairs = []
        marked = 0
        for ref in references(read_annotations(q1c)):
            if ref.get('QRS onset') is None or ref.get('T end') is None:
                continue
            marked += 1
            m = (ref['T end'] - ref['QRS onset']) * 1000.0 / RATE
            t = ref['r'] / RATE
            best = min(range(len(times)), key=lambda i: abs(times[i] - t), default=None)
            qts = [None] * leads
            if best is not None and abs(times[best] - t) <= 0.15:
                qts = lead_qts(rows[best], leads)
            s = system_qt(qts)
            if m >= LONG_BEAT:
                long_beats.append((rec, t, m, s, qts))
            if s is None:
                unread += 1
                continue
            if m < SHORT_BEAT:
                short_beats.append(rec)
                if s >= READ_SHORT_LONG:
                    short_read_long.append(rec)
            pairs.append((m, s, qts))
        d = [s - m for m, s, _ in pairs]
        diffs.extend(d)
        if not pairs:
            print('%-9s %6d %6d' % (rec, marked, 0))
            continue
        mm = sum(m for m, _, _ in pairs) / len(pairs)
        mr = sum(s for _, s, _ in pairs) / len(pairs)
        print('%-9s %6d %6d %9.0f %9.0f %+8.0f' % (rec, marked, len(pairs), mm, mr, mr - mm))
        if mm < LONG_RECORD and mr >= READ_RECORD_LONG:
            normal_records_long.append('%s %.0f read %.0f' % (rec, mm, mr))
        if abs(mr - mm) > RECORD_OFF:
            records_off.append('%s %+.0f' % (rec, mr - mm))
        if mm >= LONG_RECORD:
            # Each lead's own mean difference: the longest over the leads can
            # look right while one lead reads short and another long.
            per_lead = []
            for c in range(leads):
                own = [q[c] - m for m, _, q in pairs if q[c] is not None]
                per_lead.append('lead %d %+.0f over %d' % (c, sum(own) / len(own), len(own)) if own
                                else 'lead %d -' % c)
            long_records.append((rec, mm, mr, per_lead))
    if diffs:
        print('all: %d beats read, %d marked beats without a QT; median difference %+.0f ms, '
              'mean %+.1f ms' % (len(diffs), unread, statistics.median(diffs), sum(diffs) / len(diffs)))
    read_long = sum(1 for *_, s, _ in long_beats if s is not None and s >= READ_LONG)
    print('beats marked %.0f ms or more: %d, %d of them read %.0f ms or more'
          % (LONG_BEAT, len(long_beats), read_long, READ_LONG))
    for rec, t, m, s, qts in long_beats:
        print('  %-9s %8.1f s  marked %4.0f ms  read %s  (leads %s)'
              % (rec, t, m, '%4.0f ms' % s if s is not None else '-', ' / '.join(ms(q) for q in qts)))
    print('records whose marked QT averages %.0f ms or more: %d' % (LONG_RECORD, len(long_records)))
    for rec, m, s, per_lead in long_records:
        print('  %-9s marked %4.0f ms  read %4.0f ms  (%+.0f; %s)' % (rec, m, s, s - m, ', '.join(per_lead)))
    print('beats whose T end lies at or past the next beat\'s QRS onset in any lead: %d of %d' % (late, beats))
    # The other way: what a long-QT search must not read long.
    share = 100.0 * len(short_read_long) / len(short_beats) if short_beats else 0.0
    per_record = ', '.join('%s %d' % (r, short_read_long.count(r)) for r in sorted(set(short_read_long)))
    print('beats marked under %.0f ms: %d, %d of them read %.0f ms or more (%.1f%%)%s'
          % (SHORT_BEAT, len(short_beats), len(short_read_long), READ_SHORT_LONG, share,
             ': ' + per_record if per_record else ''))
    print('records whose marked QT averages under %.0f ms that read %.0f ms or more on average: %s'
          % (LONG_RECORD, READ_RECORD_LONG, ', '.join(normal_records_long) or 'none'))
    if diffs:
        close = sum(1 for d in diffs if abs(d) <= CLOSE)
        print('beats read within %.0f ms of the marks: %d of %d (%.1f%%)'
              % (CLOSE, close, len(diffs), 100.0 * close / len(diffs)))
    print('records whose mean QT difference lies beyond %.0f ms either way: %s'
          % (RECORD_OFF, ', '.join(records_off) or 'none'))


if __name__ == '__main__':
    main()
