#!/usr/bin/env python3
"""Scores bench/lead_faults.sh: for each record and fault, the events the
faulted record lists that the clean one does not, the clean record's beats
lost or beats added within 5 s of the fault, and the beats within 1 s of the
failed lead's steps in and out that carry an ST level of that lead.

Usage: score_lead_faults.py WORK SECONDS "FAULTS" NAME START [NAME START ...]
"""
import sys

NEAR = 5.0
MATCH = 0.15


def results(path):
    out = {}
    for line in open(path):
        key, _, value = line.rstrip("\n").partition(" ")
        try:
            out[key] = float(value)
        except ValueError:
            pass
    return out


def beats(path):
    return [float(line.split(",")[0]) for line in open(path) if line.strip()]


def st_at_steps(path, lead, steps):
    """Beats within 1 s of a step that carry an ST level of `lead`."""
    lines = [l.rstrip("\n").split(",") for l in open(path)]
    col = lines[0].index(f"st{lead}")
    return sum(1 for f in lines[1:] if f[col] != "" and any(abs(float(f[0]) - s) <= 1.0 for s in steps))


def unmatched(a, b):
    """Times of a with no time of b within MATCH."""
    out, j = [], 0
    for t in a:
        while j < len(b) and b[j] < t - MATCH:
            j += 1
        if not (j < len(b) and abs(b[j] - t) <= MATCH):
            out.append(t)
    return out


def main():
    work, seconds, faults = sys.argv[1], float(sys.argv[2]), sys.argv[3].split()[1:]
    pairs = sys.argv[4:]
    print("| record | fault | pauses | longest pause (s) | brady (s) | tachy (s) | clean beats lost | beats added "
          "| ST at the steps |")
    print("|---|---|---|---|---|---|---|---|---|")
    totals = {"rows": 0, "with events": 0, "lost": 0, "added": 0, "st": 0}
    for k in range(0, len(pairs), 2):
        name, start = pairs[k], float(pairs[k + 1])
        end = start + seconds
        clean = results(f"{work}/{name}.clean.results")
        clean_beats = beats(f"{work}/{name}.clean.csv")
        for fault in faults:
            r = results(f"{work}/{name}.{fault}.results")
            b = beats(f"{work}/{name}.{fault}.csv")
            near = lambda t: start - NEAR <= t <= end + NEAR
            lost = [t for t in unmatched(clean_beats, b) if near(t)]
            added = [t for t in unmatched(b, clean_beats) if near(t)]
            d = lambda key: r.get(key, 0) - clean.get(key, 0)
            pauses = d("PAUSE/PAUSE_COUNT")
            longest = r.get("PAUSE/PAUSE_EVENTS:max", 0) if pauses else 0
            brady = d("ARRHYTHMIA/BRADY_EVENTS:seconds")
            tachy = d("ARRHYTHMIA/TACHY_EVENTS:seconds")
            totals["rows"] += 1
            totals["lost"] += len(lost)
            totals["added"] += len(added)
            st = st_at_steps(f"{work}/{name}.{fault}.measures.csv", fault.split(":")[0], (start, end))
            totals["st"] += st
            if pauses or abs(brady) > 1e-6 or abs(tachy) > 1e-6:
                totals["with events"] += 1
            if pauses or abs(brady) > 1e-6 or abs(tachy) > 1e-6 or lost or added or st:
                print(f"| {name} | lead {fault.replace(':', ' ')} | {pauses:+.0f} | {longest:.1f} | {brady:+.1f} | "
                      f"{tachy:+.1f} | {len(lost)} | {len(added)} | {st} |")
    print()
    print(f"{totals['rows']} faulted records: {totals['with events']} with a pause, brady- or tachycardia "
          f"the clean record does not have; {totals['lost']} clean beats lost and {totals['added']} beats "
          f"added within {NEAR:.0f} s of the fault; {totals['st']} beats with the failed lead's ST level "
          f"within 1 s of its steps.")


if __name__ == "__main__":
    main()
