#!/usr/bin/env python3
"""Scores bench/lead_faults.sh: each record with one lead failed against the
same record clean (what is compared: the header of bench/fault_compare.py),
a line per record and fault, then a table per length, place, fill and lead.
The lines add ST: the beats within 1 s of the failed lead's steps in and out
that carry an ST level of that lead.

Usage: score_lead_faults.py RUNS   (the manifest bench/lead_faults.sh writes)
"""
import sys

from fault_compare import score

st_total = [0, 0]


def st_at_steps(r, run):
    if r is None:
        return "%4s" % "ST"
    lines = [l.rstrip("\n").split(",") for l in open(run.base + ".measures.csv")]
    col = lines[0].index("st" + r["lead"])
    steps = (r["start"], r["start"] + r["span"])
    n = sum(1 for f in lines[1:] if f[col] != "" and any(abs(float(f[0]) - s) <= 1.0 for s in steps))
    st_total[0] += n
    st_total[1] += 1
    return "%4d" % n


if __name__ == "__main__":
    failed = score(sys.argv[1], every_lead=False, extra=st_at_steps)
    print("%d beats with the failed lead's ST level within 1 s of its steps, over %d runs." % tuple(st_total))
    sys.exit(1 if failed else 0)
