#!/usr/bin/env python3
"""QRS detection on the QT database records, per record and per half.

Usage: score_qrs_halves.py RECORD SCORE [RECORD SCORE ...]

SCORE: what ../shared/tools/score_beats.py prints for the record. Prints per
record its half (bench/qtdb_halves.txt), reference beats, QRS Se and +P, the
beats missed and those added; then the gross figures for all the records and
for each half.
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qtdb_halves import groups, read_halves  # noqa: E402


def read_score(path):
    """(reference, matched, missed, extra) from the scorer's first line."""
    head = open(path).readline().replace(',', '').split()
    return tuple(int(head[i]) for i in (2, 6, 8, 10))


def pct(x, y):
    return '%7.2f' % (100.0 * x / y) if y else '      -'


def row(name, half, ref, tp, fn, fp):
    print('%-9s %4s %6d %7s %7s %6d %6d' % (name, half, ref, pct(tp, tp + fn), pct(tp, tp + fp), fn, fp))


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        sys.exit(__doc__)
    scores = {rec: read_score(path) for rec, path in zip(args[0::2], args[1::2])}
    halves = read_halves()
    print('%-9s %4s %6s %7s %7s %6s %6s' % ('record', 'half', 'beats', 'QRS Se', 'QRS +P', 'missed', 'extra'))
    for rec in sorted(scores):
        ref, tp, fn, fp = scores[rec]
        row(rec, halves.get(rec, '-'), ref, tp, fn, fp)
    for title, recs in groups(sorted(scores), halves):
        ref, tp, fn, fp = (sum(scores[r][k] for r in recs) for k in range(4))
        print('gross, %s: %d reference beats, QRS Se %s %%, +P %s %%, missed %d, extra %d'
              % (title, ref, pct(tp, tp + fn).strip(), pct(tp, tp + fp).strip(), fn, fp))


if __name__ == '__main__':
    main()
