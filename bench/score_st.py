#!/usr/bin/env python3
"""ST levels of the system against a level read off the ECG.

Usage: score_st.py qt RECORDING.hol MARKS.q1c MEASURES.csv [RECORDING.hol MARKS.q1c MEASURES.csv ...]
       score_st.py events RECORDING.hol MEASURES.csv [RECORDING.hol MEASURES.csv ...]

MEASURES.csv: what `holter-bench process --measures-csv` writes (time, label,
then per lead the ST level in mm and the QRS onset, QRS end and T end in s).
RECORDING.hol: the recording file the system read (the level is read off the
same 8-bit samples).

The reference level of a beat is the signal 60 ms after the J point minus the
mean of the 20 ms before the QRS onset, in mm at 10 mm/mV.

`qt`: J and QRS onset are the first cardiologist's marks (WFDB annotations at
250 Hz, "(" before and ")" after each beat label). Each marked beat is matched
with the system's beat nearest to it within 150 ms; per record and lead the
mean, SD and share within 0.5 mm of system minus reference, then the median
difference and the share within 0.5 mm over all records; then, since the
level is read 60 ms after the QRS end, each record's mean QRS end per lead
against the marked J point and the records whose QRS end lies more than
40 ms early or late on average.

`events`: no marks; the reference level is read at the boundaries the system
delineated on that lead. Per record and lead the minutes whose mean level
(over the beats the ST analysis reads, those labelled N or S; a minute
without levels counting 0) lies beyond 1 mm either way, and the deepest
minute mean, for the system's level and for the reference level; beside
them the same for the system's level over every beat but those labelled V
(the rule before F and U beats were left out too), and the share of those
beats that are labelled F or U.
"""
import math, os, re, statistics, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from score_delineation import read_annotations, references  # noqa: E402

LIMIT = 1.0  # mm, the ST analysis's default limits
QRS_END_OFF = 40.0  # ms, a record's mean QRS end this far from the marks is off


def read_recording(path):
    """(rate, lsb in mV, channels as lists of sample values)."""
    data = open(path, 'rb').read()
    head = data[:4096].split(b'\0', 1)[0].decode('latin-1')
    n = int(re.search(r'<channels>(\d+)</channels>', head).group(1))
    rate = int(re.search(r'<samplingRate>(\d+)</samplingRate>', head).group(1))
    g = re.search(r'<gain min="([-\d.]+)" max="([-\d.]+)"', head)
    lsb = (float(g.group(2)) - float(g.group(1))) / 256.0
    body = data[4096:]
    body = body[:len(body) // n * n]
    chans = [[b - 256 if b > 127 else b for b in body[c::n]] for c in range(n)]
    return rate, lsb, chans


def level(chan, rate, lsb, onset, j):
    """Reference ST level (mm) from sample numbers of the QRS onset and J."""
    before = max(1, int(round(0.02 * rate)))
    at = j + int(round(0.06 * rate))
    if onset - before < 0 or at >= len(chan):
        return None
    base = sum(chan[onset - before:onset]) / before
    return (chan[at] - base) * lsb * 10.0


def read_measures(path):
    lines = open(path).read().splitlines()
    head = lines[0].split(',')
    rows = []
    for line in lines[1:]:
        f = line.split(',')
        rows.append({h: v for h, v in zip(head, f) if v != ''})
    leads = sum(1 for h in head if h.startswith('st'))
    return rows, leads


def stats(d):
    if not d:
        return None
    mean = sum(d) / len(d)
    sd = math.sqrt(max(0.0, sum(x * x for x in d) / len(d) - mean * mean))
    within = 100.0 * sum(1 for x in d if abs(x) <= 0.5) / len(d)
    return mean, sd, within


def qt(args):
    print('%-9s %4s %6s %7s %7s %7s %6s %7s' % ('record', 'lead', 'beats', 'marks', 'system', 'diff', 'SD', 'within'))
    every = {}
    off = []
    qrs_ends = []  # (record, per lead the mean QRS end difference in ms or None)
    for hol, q1c, csv in zip(args[0::3], args[1::3], args[2::3]):
        rec = os.path.basename(q1c).rsplit('.', 1)[0]
        rate, lsb, chans = read_recording(hol)
        rows, leads = read_measures(csv)
        times = [float(r['time']) for r in rows]
        ends = []
        for lead in range(leads):
            pairs = []
            j_diffs = []
            for ref in references(read_annotations(q1c)):
                if ref.get('QRS onset') is None or ref.get('QRS end') is None:
                    continue
                m = level(chans[lead], rate, lsb, ref['QRS onset'], ref['QRS end'])
                t = ref['r'] / rate
                best = min(range(len(times)), key=lambda i: abs(times[i] - t), default=None)
                if best is None or abs(times[best] - t) > 0.15:
                    continue
                j = rows[best].get('qrsEnd%d' % lead)
                if j is not None:
                    j_diffs.append((float(j) - ref['QRS end'] / rate) * 1000.0)
                if m is None:
                    continue
                s = rows[best].get('st%d' % lead)
                if s is not None:
                    pairs.append((m, float(s)))
            ends.append(sum(j_diffs) / len(j_diffs) if j_diffs else None)
            d = [s - m for m, s in pairs]
            every.setdefault(lead, []).extend(d)
            st = stats(d)
            if st is None:
                print('%-9s %4d %6d' % (rec, lead, 0))
                continue
            mm = sum(m for m, _ in pairs) / len(pairs)
            ms = sum(s for _, s in pairs) / len(pairs)
            print('%-9s %4d %6d %7.2f %7.2f %7.2f %6.2f %6.1f%%' % (rec, lead, len(d), mm, ms, *st))
            if abs(st[0]) > 1.5:
                off.append('%s lead %d (%+.2f mm)' % (rec, lead, st[0]))
        qrs_ends.append((rec, ends))
    for lead, d in sorted(every.items()):
        st = stats(d)
        if st:
            print('all lead %d: %d beats, median difference %+.2f mm, mean %+.2f, SD %.2f, %.1f%% within 0.5 mm'
                  % (lead, len(d), statistics.median(d), st[0], st[1], st[2]))
    print('records off by more than 1.5 mm on average: %s' % (', '.join(off) if off else 'none'))
    print('QRS end (where the level is read from) by record, system minus the marked J point, mean ms by lead:')
    early, late = [], []
    for rec, ends in qrs_ends:
        print('  %-9s %s' % (rec, ' / '.join('%+6.1f' % e if e is not None else '     -' for e in ends)))
        for lead, e in enumerate(ends):
            if e is not None and e < -QRS_END_OFF:
                early.append('%s lead %d (%+.0f ms)' % (rec, lead, e))
            if e is not None and e > QRS_END_OFF:
                late.append('%s lead %d (%+.0f ms)' % (rec, lead, e))
    print('records whose QRS end lies more than %.0f ms early on average: %s'
          % (QRS_END_OFF, ', '.join(early) or 'none'))
    print('records whose QRS end lies more than %.0f ms late on average: %s'
          % (QRS_END_OFF, ', '.join(late) or 'none'))


def minutes(points, count):
    """Mean of each minute (0 without points)."""
    sums = [0.0] * count; ns = [0] * count
    for t, v in points:
        k = int(t // 60)
        if 0 <= k < count:
            sums[k] += v; ns[k] += 1
    return [s / n if n else 0.0 for s, n in zip(sums, ns)]


READ = ('N', 'S')  # the labels whose beats the ST analysis reads


def events(args):
    print('%-7s %4s %14s %14s %14s %14s %14s %14s %9s' % (
        'record', 'lead', 'system events', 'ref. events', 'system deepest', 'ref. deepest',
        'but-V events', 'but-V deepest', 'F/U out'))
    keys = ('system', 'ref', 'butV')
    totals = {k: [0, 0, set()] for k in keys}
    out_beats = [0, 0]
    for hol, csv in zip(args[0::2], args[1::2]):
        rec = os.path.basename(hol).rsplit('.', 1)[0]
        rate, lsb, chans = read_recording(hol)
        rows, leads = read_measures(csv)
        count = int(math.ceil(len(chans[0]) / rate / 60.0))
        for lead in range(leads):
            pts = {k: [] for k in keys}
            left_out = 0
            for r in rows:
                if r['label'] == 'V':
                    continue
                read = r['label'] in READ
                t = float(r['time'])
                if 'st%d' % lead in r:
                    v = float(r['st%d' % lead])
                    pts['butV'].append((t, v))
                    if read:
                        pts['system'].append((t, v))
                    else:
                        left_out += 1
                on, j = r.get('qrsOnset%d' % lead), r.get('qrsEnd%d' % lead)
                if read and on is not None and j is not None:
                    v = level(chans[lead], rate, lsb, int(round(float(on) * rate)), int(round(float(j) * rate)))
                    if v is not None:
                        pts['ref'].append((t, v))
            out = {}
            for key in keys:
                m = minutes(pts[key], count)
                n = sum(1 for v in m if v > LIMIT or v < -LIMIT)
                totals[key][0] += n
                totals[key][1] += count
                if n:
                    totals[key][2].add(rec)
                out[key] = (n, max([0.0] + [-v for v in m]))
            out_beats[0] += left_out
            out_beats[1] += len(pts['butV'])
            share = 100.0 * left_out / len(pts['butV']) if pts['butV'] else 0.0
            print('%-7s %4d %8d/%-5d %8d/%-5d %11.1f mm %11.1f mm %8d/%-5d %11.1f mm %8.1f%%' % (
                rec, lead, out['system'][0], count, out['ref'][0], count, out['system'][1], out['ref'][1],
                out['butV'][0], count, out['butV'][1], share))
    for key, name in (('system', "system's level"), ('ref', 'reference level'),
                      ('butV', "system's level, every beat but V")):
        n, of, recs = totals[key]
        print('%s: %d records with ST event minutes, %d of %d lead-minutes' % (name, len(recs), n, of))
    if out_beats[1]:
        print('beats labelled F or U left out: %d of %d lead-beats with a level, not labelled V (%.1f%%)'
              % (out_beats[0], out_beats[1], 100.0 * out_beats[0] / out_beats[1]))


def main():
    a = sys.argv[1:]
    if len(a) >= 4 and a[0] == 'qt' and (len(a) - 1) % 3 == 0:
        qt(a[1:])
    elif len(a) >= 3 and a[0] == 'events' and (len(a) - 1) % 2 == 0:
        events(a[1:])
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
