#!/usr/bin/env python3
"""The QT of each record's marked beats read three ways (bench/qt_starts.sh):
as the record is, with artefact over its start, and with a lead off before
its marked beats.

Usage: score_qt_starts.py MARKS.q1c PLAIN.measures.csv PLAIN.qt.csv
         ARTEFACT.measures.csv ARTEFACT.qt.csv LEADOFF.measures.csv LEADOFF.qt.csv [...]

Per record (bench/score_qt.py scores each way): the marked beats with a QT
and the mean difference of the read QT from the marked, each way. A way
falls short on a record when it reads a QT on fewer than the record's beats
as it is less 2, or its mean difference lies more than 10 ms from the one as
it is; those records are listed. Then, for all the records and for each half
of bench/qtdb_halves.txt: per way the beats read and the mean difference.
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qtdb_halves import groups, read_halves  # noqa: E402
from score_qt import score_record  # noqa: E402

WAYS = ('as is', 'artefact', 'lead off')
FEWER = 2      # beats with a QT a way may lose on a record
MEAN_OFF = 10  # ms a way's mean difference may move on a record


def mean_diff(r):
    pairs = r['pairs']
    return sum(s - m for m, s, _ in pairs) / len(pairs) if pairs else None


def main(argv):
    if not argv or len(argv) % 7:
        sys.exit(__doc__)
    records = []
    for k in range(0, len(argv), 7):
        q1c = argv[k]
        records.append([score_record(q1c, argv[k + 1 + 2 * w], argv[k + 2 + 2 * w]) for w in range(3)])
    halves = read_halves()
    print('%-9s %4s %6s  %s' % ('record', 'half', 'marked',
                                '  '.join('%8s %7s' % (w + ' QT', 'diff') for w in WAYS)))
    short = []
    for ways in records:
        base = ways[0]
        cells = []
        for w, r in enumerate(ways):
            d = mean_diff(r)
            cells.append('%8d %7s' % (len(r['pairs']), '%+.0f' % d if d is not None else '-'))
            d0 = mean_diff(base)
            if w and (len(r['pairs']) < len(base['pairs']) - FEWER
                      or (d0 is not None and (d is None or abs(d - d0) > MEAN_OFF))):
                short.append((base['rec'], WAYS[w]))
        print('%-9s %4s %6d  %s' % (base['rec'], halves.get(base['rec'], '-'), base['marked'], '  '.join(cells)))
    print()
    print('records where a way reads fewer than %d beats less than as is, or its mean difference '
          'moves more than %d ms: %s' % (FEWER, MEAN_OFF, ', '.join('%s (%s)' % s for s in short) or 'none'))
    by_name = {ways[0]['rec']: ways for ways in records}
    for title, names in groups(list(by_name), halves):
        group = [by_name[n] for n in names]
        cells = []
        for w in range(3):
            diffs = [s - m for ways in group for m, s, _ in ways[w]['pairs']]
            mean = sum(diffs) / len(diffs) if diffs else 0.0
            cells.append('%s %d beats read, mean %+.1f ms' % (WAYS[w], len(diffs), mean))
        print('%s (%d marked beats): %s' % (title, sum(ways[0]['marked'] for ways in group), '; '.join(cells)))

if __name__ == '__main__':
    main(sys.argv[1:])
