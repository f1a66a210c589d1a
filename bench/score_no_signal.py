#!/usr/bin/env python3
"""Scores bench/no_signal.sh: for each PREFIX (the scratch files of one
record: PREFIX.WAY.start, .results, .rhythm.csv, .events.csv for WAY plain,
zeros, fullscale and artefact) one line per spliced form:

  record form pause brady tachy lowest(plain) after10

pause: the longest pause listed that reaches into the 40 s stretch (s, "-"
for none); brady / tachy: the episodes that reach into it, "duration@bpm";
lowest: the day's lowest rate, the record's as it is in brackets; after10:
the lowest and highest rate of the ten beats after the stretch (bpm), and
in brackets how many of them have no rate yet (their window restarted).

Usage: score_no_signal.py PREFIX...
"""
import os
import sys

FLAT = 40.0


def results(path):
    out = {}
    for line in open(path):
        name, _, value = line.strip().partition(" ")
        out[name] = value
    return out


def events(path):
    out = {}
    for line in open(path):
        name, start, duration, value = line.strip().split(",")
        out.setdefault(name, []).append((float(start), float(duration), float(value)))
    return out


def rhythm(path):
    return [tuple(float(x) for x in line.strip().split(",")) for line in open(path)]


def reaching(evs, start, end):
    return [e for e in evs if e[0] < end and e[0] + e[1] > start]


def main():
    ways = ("zeros", "fullscale", "artefact")
    print("%-10s %-10s %8s %-22s %-22s %14s %14s" % ("record", "form", "pause", "brady", "tachy", "lowest(plain)",
                                                      "after10"))
    for prefix in sys.argv[1:]:
        rec = prefix.rsplit("/", 1)[-1]
        plain_low = float(results(prefix + ".plain.results").get("HEART_RATE/MIN_BPM", "0"))
        for way in ways:
            base = "%s.%s" % (prefix, way)
            if not os.path.exists(base + ".results"):
                continue
            start = float(open(base + ".start").read())
            end = start + FLAT
            ev = events(base + ".events.csv")
            pauses = reaching(ev.get("PAUSE/PAUSE_EVENTS", []), start, end)
            brady = reaching(ev.get("ARRHYTHMIA/BRADY_EVENTS", []), start, end)
            tachy = reaching(ev.get("ARRHYTHMIA/TACHY_EVENTS", []), start, end + 6.0)
            low = float(results(base + ".results").get("HEART_RATE/MIN_BPM", "0"))
            after = [r for r in rhythm(base + ".rhythm.csv") if r[0] >= end][:10]
            rates = [r[3] for r in after if r[3] > 0]
            without = len(after) - len(rates)
            print("%-10s %-10s %8s %-22s %-22s %14s %14s" % (
                rec, way,
                "%.1f" % max(p[1] for p in pauses) if pauses else "-",
                " ".join("%.1f@%.1f" % (e[1], e[2]) for e in brady) or "-",
                " ".join("%.1f@%.1f" % (e[1], e[2]) for e in tachy) or "-",
                "%.1f (%.1f)" % (low, plain_low),
                ("%.0f-%.0f" % (min(rates), max(rates)) if rates else "-") + (" (%d)" % without if without else "")))


if __name__ == "__main__":
    main()
