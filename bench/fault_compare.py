"""Shared by bench/score_no_signal.py and bench/score_lead_faults.py: each run
of a record with a fault written into it, against the same record clean.

The runs are listed in a manifest (RUNS), one a line, its files beside it:

  NAME TAG LENGTH PLACE FILL LEAD START SPAN

NAME.TAG.results, .events.csv and .beats.csv are what `holter-bench
process` wrote for that run; NAME.clean.* the clean run; NAME.TAG.failed
marks a run that did not process. LENGTH (s), PLACE (mid, start), FILL and
LEAD (all, or the lead's number) name the fault; the signal was replaced
from START (s) for SPAN s.

Per run:
  events  pauses, brady- and tachycardias the faulted run lists that the
          clean one lacks (one is matched when a clean event of the same
          kind overlaps it): P<length>s, B<length>s@<bpm>, T<length>s@<bpm>;
  min/max the day's lowest rate where lower than the clean record's, the
          highest where higher (more than 0.05 bpm, the printed precision);
  lost    clean beats with no beat of the faulted run within 0.15 s; with
          every lead replaced, not those inside the replaced span or within
          0.15 s of its ends, which have no signal to be found in;
  added   beats of the faulted run with no clean beat within 0.15 s, within
          5 s of the replaced span.
"""
import os
from collections import OrderedDict

MATCH = 0.15
NEAR = 5.0
RATE_STEP = 0.05
KINDS = (("PAUSE/PAUSE_EVENTS", "pause"), ("ARRHYTHMIA/BRADY_EVENTS", "brady"),
         ("ARRHYTHMIA/TACHY_EVENTS", "tachy"))


class Run:
    def __init__(self, base):
        self.base = base
        self.failed = os.path.exists(base + ".failed") or not os.path.exists(base + ".results")
        if self.failed:
            return
        self.results = {}
        for line in open(base + ".results"):
            key, _, value = line.rstrip("\n").partition(" ")
            try:
                self.results[key] = float(value)
            except ValueError:
                pass
        self.events = {kind: [] for _, kind in KINDS}
        names = dict(KINDS)
        for line in open(base + ".events.csv"):
            name, start, duration, value = line.strip().split(",")
            if name in names:
                self.events[names[name]].append((float(start), float(duration), float(value)))
        self.beats = sorted(float(line.split(",")[0]) for line in open(base + ".beats.csv") if line.strip())


def unmatched(a, b):
    """Times of a (ascending) with no time of b (ascending) within MATCH."""
    out, j = [], 0
    for t in a:
        while j < len(b) and b[j] < t - MATCH:
            j += 1
        if not (j < len(b) and abs(b[j] - t) <= MATCH):
            out.append(t)
    return out


def overlaps(e, c):
    return e[0] <= c[0] + c[1] and c[0] <= e[0] + e[1]


class Finding:
    def __init__(self, clean, run, start, span, every_lead):
        end = start + span
        self.new = {kind: [e for e in run.events[kind] if not any(overlaps(e, c) for c in clean.events[kind])]
                    for _, kind in KINDS}
        self.clean_min = clean.results.get("HEART_RATE/MIN_BPM")
        self.clean_max = clean.results.get("HEART_RATE/MAX_BPM")
        low, high = run.results.get("HEART_RATE/MIN_BPM"), run.results.get("HEART_RATE/MAX_BPM")
        self.low = low if low is not None and self.clean_min is not None and low < self.clean_min - RATE_STEP \
            else None
        self.high = high if high is not None and self.clean_max is not None and high > self.clean_max + RATE_STEP \
            else None
        lost = unmatched(clean.beats, run.beats)
        if every_lead:
            lost = [t for t in lost if not start - MATCH <= t <= end + MATCH]
        self.lost = lost
        self.added = [t for t in unmatched(run.beats, clean.beats) if start - NEAR <= t <= end + NEAR]

    def flagged(self):
        return any(self.new.values()) or self.low is not None or self.high is not None

    def events_text(self, most=4):
        items = sorted([(e[0], "P%.1fs" % e[1]) for e in self.new["pause"]]
                       + [(e[0], "B%.1fs@%.0f" % (e[1], e[2])) for e in self.new["brady"]]
                       + [(e[0], "T%.1fs@%.0f" % (e[1], e[2])) for e in self.new["tachy"]])
        words = [w for _, w in items]
        if len(words) > most:
            words = words[:most] + ["+%d" % (len(words) - most)]
        return " ".join(words) or "-"


def manifest(path):
    runs = []
    for line in open(path):
        f = line.split()
        if f:
            runs.append({"name": f[0], "tag": f[1], "length": f[2], "place": f[3], "fill": f[4], "lead": f[5],
                         "start": float(f[6]), "span": float(f[7])})
    return runs


def span_text(values, unit="", fmt="%.1f"):
    if not values:
        return "0"
    lo, hi = fmt % min(values), fmt % max(values)
    return "%d (%s%s)" % (len(values), lo if lo == hi else lo + "-" + hi, unit)


def score(runs_path, every_lead, extra=None):
    """Prints a line per run and a summary table per fault; `extra(run_dict,
    Run)` gives one more column (header, text) for the lines. Returns the number
    of runs that did not process."""
    folder = os.path.dirname(os.path.abspath(runs_path))
    runs = manifest(runs_path)
    clean = {}
    key_names = ("length", "place", "fill") + (() if every_lead else ("lead",))
    groups = OrderedDict()
    failed = []
    head = "%-9s %-24s %-34s %-12s %-12s %5s %5s" % ("record", "fault", "events", "min(clean)", "max(clean)",
                                                       "lost", "added")
    if extra:
        head += " " + extra(None, None)
    print(head)
    for r in runs:
        name = r["name"]
        if name not in clean:
            clean[name] = Run(os.path.join(folder, name + ".clean"))
        fault = "%ss %s %s" % (r["length"], r["place"], r["fill"]) + ("" if every_lead else " lead" + r["lead"])
        g = groups.setdefault(tuple(r[k] for k in key_names), {"runs": 0, "failed": 0, "flagged": 0, "pause": [],
                                                                "brady": [], "tachy": [], "low": [], "high": [],
                                                                "lost": 0, "lost_runs": 0, "added": 0,
                                                                "added_runs": 0})
        g["runs"] += 1
        run = Run(os.path.join(folder, "%s.%s" % (name, r["tag"])))
        if run.failed or clean[name].failed:
            g["failed"] += 1
            failed.append("%s (%s)" % (name, "clean" if clean[name].failed else fault))
            print("%-9s %-24s %s" % (name, fault, "did not process" if run.failed else "clean run did not process"))
            continue
        f = Finding(clean[name], run, r["start"], r["span"], every_lead)
        g["flagged"] += f.flagged()
        g["pause"] += [max(e[1] for e in f.new["pause"])] if f.new["pause"] else []
        g["brady"] += [min(e[2] for e in f.new["brady"])] if f.new["brady"] else []
        g["tachy"] += [max(e[2] for e in f.new["tachy"])] if f.new["tachy"] else []
        g["low"] += [f.low] if f.low is not None else []
        g["high"] += [f.high] if f.high is not None else []
        g["lost"] += len(f.lost)
        g["lost_runs"] += bool(f.lost)
        g["added"] += len(f.added)
        g["added_runs"] += bool(f.added)
        line = "%-9s %-24s %-34s %-12s %-12s %5d %5d" % (
            name, fault, f.events_text(),
            "%.1f(%.1f)" % (f.low, f.clean_min) if f.low is not None else "-",
            "%.1f(%.1f)" % (f.high, f.clean_max) if f.high is not None else "-",
            len(f.lost), len(f.added))
        if extra:
            line += " " + extra(r, run)
        print(line)

    print()
    cols = [k.capitalize() if k != "length" else "Length (s)" for k in key_names]
    cols += ["Runs", "Flagged", "Pause (s)", "Brady (bpm)", "Tachy (bpm)", "Lower min", "Higher max",
             "Lost (runs)", "Added (runs)"]
    print("| " + " | ".join(cols) + " |")
    print("|" + "---|" * len(cols))
    # Rows by length, then each other field in the order the runs came in.
    seen = [{} for _ in key_names]
    for key in groups:
        for i, v in enumerate(key):
            seen[i].setdefault(v, len(seen[i]))
    for key in sorted(groups, key=lambda k: (float(k[0]),) + tuple(seen[i][v] for i, v in enumerate(k) if i)):
        g = groups[key]
        cells = list(key)
        cells += ["%d" % g["runs"] + (" (%d failed)" % g["failed"] if g["failed"] else ""),
                  "%d" % g["flagged"],
                  span_text(g["pause"]), span_text(g["brady"], fmt="%.0f"), span_text(g["tachy"], fmt="%.0f"),
                  span_text(g["low"]), span_text(g["high"]),
                  "%d (%d)" % (g["lost"], g["lost_runs"]), "%d (%d)" % (g["added"], g["added_runs"])]
        print("| " + " | ".join(cells) + " |")
    print()
    print("Flagged: runs with a pause, brady- or tachycardia the clean record lacks (no clean event of the "
          "kind overlaps it) or a day's lowest or highest rate beyond the clean one. \"n (a-b)\": n runs, the "
          "worst of each from a to b (longest pause, slowest brady, fastest tachy, the day's min or max). "
          "Lost: clean beats with no beat within %.2f s%s; added: beats with no clean beat within %.2f s, "
          "within %.0f s of the fault." % (MATCH, ", not counting those in the stretch without signal or "
                                           "within %.2f s of its ends" % MATCH if every_lead else "", MATCH, NEAR))
    if failed:
        print("Did not process (%d): %s" % (len(failed), ", ".join(failed)))
    return len(failed)
