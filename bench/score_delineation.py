#!/usr/bin/env python3
"""Wave boundaries of one lead against a cardiologist's manual marks.

Usage: score_delineation.py MARKS.q1c POINTS.csv [MARKS.q1c POINTS.csv ...]

MARKS.q1c: WFDB annotations at 250 Hz with "(" onset, "p" P peak, ")" end,
a beat label at each QRS and "t" T peak. POINTS.csv: what
`holter-bench delineate` writes (sample numbers at 250 Hz, empty where a
point is absent). Every marked beat is matched with the delineated beat
nearest to it within 37 samples; each boundary's error (delineated minus
marked, ms) is summed over all pairs given. Prints per boundary the count,
mean, standard deviation and the share of beats within the published 2-SD
tolerance of the CSE working party; then the T end per record, with each
record's share of the summed squared deviation from the overall mean, which
is where the T end's SD comes from; then the boundaries' table again for each
half of the records (bench/qtdb_halves.txt).
"""
import math, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qtdb_halves import groups  # noqa: E402

RATE = 250.0
# WFDB codes of the beat labels that mark a QRS in the QT database.
BEATS = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 34, 38}
TOLERANCE = {'P onset': 10.2, 'P end': 12.7, 'QRS onset': 6.5, 'QRS end': 11.6, 'T end': 30.6}
NAMES = ['P onset', 'P peak', 'P end', 'QRS onset', 'QRS end', 'T peak', 'T end']


def read_annotations(path):
    b = open(path, 'rb').read()
    i = 0; t = 0; out = []
    while i + 1 < len(b):
        w = b[i] | (b[i + 1] << 8); i += 2
        a, d = w >> 10, w & 0x3FF
        if a == 0 and d == 0:
            break
        if a == 59:
            iv = (b[i + 2] | (b[i + 3] << 8)) | ((b[i] | (b[i + 1] << 8)) << 16); i += 4
            if iv >= 1 << 31: iv -= 1 << 32
            t += iv; continue
        if a == 63:
            i += d + (d & 1); continue
        if a in (60, 61, 62):
            continue
        t += d
        out.append((t, a))
    return out


def references(ann):
    """Marked beats: dicts of r and the points the annotator set."""
    out = []; pending = None
    onset = lambda k: ann[k - 1][0] if k > 0 and ann[k - 1][1] == 39 else None
    end = lambda k: ann[k + 1][0] if k + 1 < len(ann) and ann[k + 1][1] == 40 else None
    for k, (t, code) in enumerate(ann):
        if code == 24:
            pending = {'P onset': onset(k), 'P peak': t, 'P end': end(k)}
        elif code in BEATS:
            r = {'r': t, 'QRS onset': onset(k), 'QRS end': end(k)}
            if pending and t - pending['P peak'] < 100:
                r.update(pending)
            pending = None
            out.append(r)
        elif code == 27 and out and t - out[-1]['r'] < 150:
            out[-1]['T peak'] = t
            out[-1]['T end'] = end(k)
    return out


def read_points(path):
    rows = []
    lines = open(path).read().splitlines()
    head = lines[0].split(',')
    for line in lines[1:]:
        f = line.split(',')
        rows.append({h: int(v) for h, v in zip(head, f) if v != ''})
    return rows


COLUMN = {'P onset': 'pOnset', 'P peak': 'pPeak', 'P end': 'pEnd', 'QRS onset': 'qrsOnset',
          'QRS end': 'qrsEnd', 'T peak': 'tPeak', 'T end': 'tEnd'}


def boundary_table(errors):
    print('%-10s %6s %8s %8s %9s %8s' % ('point', 'beats', 'mean ms', 'SD ms', 'tolerance', 'within'))
    for n in NAMES:
        e = errors[n]
        if not e:
            continue
        mean = sum(e) / len(e)
        sd = math.sqrt(max(0.0, sum(x * x for x in e) / len(e) - mean * mean))
        tol = TOLERANCE.get(n)
        within = '%7.1f%%' % (100.0 * sum(1 for x in e if abs(x) <= tol) / len(e)) if tol else '       -'
        print('%-10s %6d %8.1f %8.1f %9s %8s' % (n, len(e), mean, sd, '%.1f' % tol if tol else '-', within))


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        sys.exit(__doc__)
    by_record = {}
    t_ends = {}
    marked = matched = 0
    for ref_path, csv_path in zip(args[0::2], args[1::2]):
        points = read_points(csv_path)
        rec = os.path.splitext(os.path.basename(ref_path))[0]
        errors = by_record.setdefault(rec, {n: [] for n in NAMES})
        record = t_ends.setdefault(rec, [])
        for ref in references(read_annotations(ref_path)):
            marked += 1
            best = None
            for p in points:
                d = abs(p['sample'] - ref['r'])
                if d <= 37 and (best is None or d < abs(best['sample'] - ref['r'])):
                    best = p
            if best is None:
                continue
            matched += 1
            for n in NAMES:
                if ref.get(n) is not None and COLUMN[n] in best:
                    errors[n].append((best[COLUMN[n]] - ref[n]) * 1000.0 / RATE)
                    if n == 'T end':
                        record.append(errors[n][-1])
    print('%d of %d marked beats delineated' % (matched, marked))
    summed = lambda recs: {n: [x for r in recs for x in by_record[r][n]] for n in NAMES}
    for k, (title, recs) in enumerate(groups(list(by_record))):
        if k:
            print('-- %s:' % title)
        boundary_table(summed(recs))
        if k == 0:
            t_end_by_record(summed(recs)['T end'], t_ends)


def t_end_by_record(all_ends, t_ends):
    if not all_ends:
        return
    mean = sum(all_ends) / len(all_ends)
    total = sum((x - mean) ** 2 for x in all_ends) or 1.0
    print('T end by record: beats, mean ms, SD ms, share of the summed squared deviation')
    for rec, e in sorted(t_ends.items()):
        if not e:
            continue
        m = sum(e) / len(e)
        sd = math.sqrt(max(0.0, sum(x * x for x in e) / len(e) - m * m))
        share = sum((x - mean) ** 2 for x in e) / total
        print('  %-9s %4d %+8.1f %8.1f %7.1f%%' % (rec, len(e), m, sd, 100.0 * share))


if __name__ == '__main__':
    main()
