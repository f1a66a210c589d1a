#!/usr/bin/env python3
"""Scores bench/no_signal.sh: each record with a stretch without signal on
every lead against the same record clean (what is compared: the header of
bench/fault_compare.py), a line per record and form, then a table per
length, place and form. The lines add after10: the lowest and highest rate
of the ten beats after the stretch (bpm), and in brackets how many of them
have no rate yet (their window restarted).

Usage: score_no_signal.py RUNS   (the manifest bench/no_signal.sh writes)
"""
import os
import sys

from fault_compare import score


def after10(r, run):
    if r is None:
        return "%9s" % "after10"
    end = r["start"] + r["span"]
    path = run.base + ".rhythm.csv"
    if not os.path.exists(path):
        return "%9s" % "?"
    after = [float(line.split(",")[3]) for line in open(path) if float(line.split(",")[0]) >= end][:10]
    rates = [x for x in after if x > 0]
    without = len(after) - len(rates)
    return "%9s" % (("%.0f-%.0f" % (min(rates), max(rates)) if rates else "-") + (" (%d)" % without if without
                                                                                   else ""))


if __name__ == "__main__":
    sys.exit(1 if score(sys.argv[1], every_lead=True, extra=after10) else 0)
