#!/usr/bin/env python3
"""Real pauses on a quiet recording: sinus arrests made of a record's own
diastoles, then made quieter, so that their baseline may hold one sample
value for a while on every lead, as a good amplifier's does.

Usage: quiet_pauses.py write RECORDING REFERENCE.atr FS FORM OUT PAUSES
       quiet_pauses.py score MANIFEST

write: copies RECORDING (this system's own format, at 250 Hz) into OUT with
a pause made every 60 s from 30 s on: at the next pair of normal beats of
the reference (REFERENCE.atr, FS its sampling rate) 1.0 to 1.6 s apart, the
diastole from 0.5 s after the first R wave to 0.3 s before the next one is
drawn out by repeating it, mirrored at every joint so that no step is made
(D, D reversed, D, ...; an odd number of times), to an interval of 2 s or
more (aimed at 2.5, 3, 4 and 6 s in turn); the recording keeps its length.
Then every pause's diastole, on
every lead, is:
  scaleK   drawn toward its own level (its mean), keeping K % of what it
           held: noise and baseline wander alike;
  wanderK  the baseline wander (a moving mean over 0.4 s) kept whole, the
           rest (noise) scaled to K %;
  clean    left as made.
PAUSES gets the pauses made, as "first R (s),next R (s)" lines.
score: per run (a MANIFEST line "RECORD FORM BASE PAUSES": BASE what
`holter-bench process` wrote, BASE.events.csv and BASE.results; PAUSES
its pauses), the pauses made, those listed (a pause event overlapping the
pause's middle), the bradycardias and the day's lowest rate; then a table
per form, with the records whose lowest rate rose above their clean run's.
"""
import os
import re
import sys

HEADER = 4096
EVERY = 60.0
FIRST = 30.0
AIMS = (2.5, 3.0, 4.0, 6.0)
AFTER_R = 0.5
BEFORE_R = 0.3
WANDER_WINDOW = 0.4


def normal_beats(atr, fs):
    sys.path.insert(0, os.environ.get("TOOLS", ""))
    from score_beats import read_atr
    return [(s / fs, c) for s, c in read_atr(atr)]


def moving_mean(x, half):
    prefix = [0.0]
    for v in x:
        prefix.append(prefix[-1] + v)
    n = len(x)
    return [(prefix[min(n, i + half + 1)] - prefix[max(0, i - half)]) / (min(n, i + half + 1) - max(0, i - half))
            for i in range(n)]


def quieter(x, kind, keep, rate):
    if kind == "clean":
        return x
    base = [sum(x) / len(x)] * len(x) if kind == "scale" else moving_mean(x, int(WANDER_WINDOW * rate / 2))
    return [max(-128, min(127, int(round(w + keep * (v - w))))) for v, w in zip(x, base)]


def write(recording, atr, fs, form, out, pauses_path):
    data = open(recording, "rb").read()
    head = data[:HEADER]
    text = head.split(b"\0", 1)[0].decode("latin-1")
    channels = int(re.search(r"<channels>(\d+)</channels>", text).group(1))
    rate = int(re.search(r"<samplingRate>(\d+)</samplingRate>", text).group(1))
    frames = (len(data) - HEADER) // channels
    leads = [[int.from_bytes(data[HEADER + i * channels + c:HEADER + i * channels + c + 1], "little", signed=True)
              for i in range(frames)] for c in range(channels)]
    kind, keep = re.fullmatch(r"(scale|wander|clean)(\d*)", form).groups()
    keep = float(keep or 100) / 100.0

    beats = normal_beats(atr, fs)
    chosen, due = [], FIRST
    for (a, ca), (b, cb) in zip(beats, beats[1:]):
        if a >= due and ca == "N" and cb == "N" and 1.0 <= b - a <= 1.6 and b < frames / rate - 1:
            chosen.append((a, b))
            due = a + EVERY
    out_leads = [[] for _ in range(channels)]
    made, at, shift = [], 0, 0.0
    for k, (a, b) in enumerate(chosen):
        first, end = int(round((a + AFTER_R) * rate)), int(round((b - BEFORE_R) * rate))
        n = end - first
        copies = max(1, int(round((AIMS[k % len(AIMS)] - (b - a)) / (2.0 * n / rate))))
        for c in range(channels):
            d = leads[c][first:end]
            drawn = d + (d[::-1] + d) * copies
            out_leads[c] += leads[c][at:first] + quieter(drawn, kind, keep, rate)
        added = 2 * copies * n / rate
        made.append((a + shift, b + shift + added))
        shift += added
        at = end
    # The recording keeps its length (its header tells it): what the pauses
    # pushed past the end is left out, and so are the pauses there.
    for c in range(channels):
        out_leads[c] = (out_leads[c] + leads[c][at:])[:frames]
    made = [(a, b) for a, b in made if b < frames / rate - 1]
    body = bytearray(len(out_leads[0]) * channels)
    for c in range(channels):
        body[c::channels] = bytes(v & 0xFF for v in out_leads[c])
    open(out, "wb").write(head + bytes(body))
    with open(pauses_path, "w") as f:
        for a, b in made:
            f.write("%.4f,%.4f\n" % (a, b))


def read_run(base, pauses_path):
    if not os.path.exists(base + ".results"):
        return None
    made = [tuple(float(v) for v in line.split(",")) for line in open(pauses_path) if line.strip()]
    events = {}
    for line in open(base + ".events.csv"):
        kind, start, duration, _ = line.strip().split(",")
        events.setdefault(kind, []).append((float(start), float(duration)))
    listed = events.get("PAUSE/PAUSE_EVENTS", [])
    lowest = 0.0
    for line in open(base + ".results"):
        key, _, value = line.partition(" ")
        if key == "HEART_RATE/MIN_BPM":
            lowest = float(value)
    return {"made": len(made), "listed": sum(1 for a, b in made if any(s <= (a + b) / 2 <= s + d for s, d in listed)),
            "brady": len(events.get("ARRHYTHMIA/BRADY_EVENTS", [])), "lowest": lowest}


def score(manifest):
    """A line per run, then per form: pauses made and lost, bradycardias,
    and the records whose lowest rate rose above their clean run's."""
    runs = [line.split() for line in open(manifest) if line.strip()]
    got = {(rec, form): read_run(base, pauses) for rec, form, base, pauses in runs}
    forms = list(dict.fromkeys(form for _, form, _, _ in runs))
    print("%-10s %-9s %5s %6s %5s %7s" % ("record", "form", "made", "listed", "brady", "lowest"))
    for (rec, form), r in got.items():
        if r is None:
            print("%-10s %-9s failed" % (rec, form))
        else:
            print("%-10s %-9s %5d %6d %5d %7.1f" % (rec, form, r["made"], r["listed"], r["brady"], r["lowest"]))
    print()
    print("| form | records | pauses made | lost | bradycardias | lowest rate risen |")
    print("| --- | --- | --- | --- | --- | --- |")
    for form in forms:
        rs = [(rec, r) for (rec, f), r in got.items() if f == form and r]
        risen = [rec for rec, r in rs if got.get((rec, "clean")) and r["lowest"] > got[(rec, "clean")]["lowest"] + 0.05]
        print("| %s | %d | %d | %d | %d | %d%s |" % (
            form, len(rs), sum(r["made"] for _, r in rs), sum(r["made"] - r["listed"] for _, r in rs),
            sum(r["brady"] for _, r in rs), len(risen), (" (" + " ".join(risen) + ")") if risen else ""))


def main():
    if len(sys.argv) == 8 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3], float(sys.argv[4]), sys.argv[5], sys.argv[6], sys.argv[7])
    elif len(sys.argv) == 3 and sys.argv[1] == "score":
        score(sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
