#!/usr/bin/env python3
"""Motion artefact and a lead off written into a recording file of this
system's own format (a 4096-byte XML header, then interleaved signed 8-bit
samples), in place.

Usage: artefact.py RECORDING --start S --seconds L [--flat F] [--level V] [--seed K]
                   [--lead N] [--fill zeros|full|hum50|hum60]

From S seconds on, every channel (only channel N with --lead) reads V
(default 0; 127 is full scale) for F seconds (a lead off; default 0), or with
--fill reads full scale (+127) or 1 mV of 50 or 60 Hz mains hum and nothing
else, then L seconds of motion artefact: a slow swing of the baseline (a
random walk through 0.5-3 Hz), white noise, and sharp biphasic spikes (10 to
20 ms, 0.5 to 2 mV, either sign) every 0.15 to 0.45 s, as electrodes settle
or a cable is pulled. The artefact comes from its own seeded generator
(Python's random.Random(K)) and knows nothing of the record it is written
into, so the same seed writes the same artefact into every record.
"""
import argparse, math, random, re

HEADER = 4096


def artefact(rng, n, rate, lsb_mv):
    """n samples of artefact, in mV."""
    out = [0.0] * n
    # Baseline swing: a sum of a few slow sines of random phase and amplitude.
    for _ in range(4):
        f = rng.uniform(0.5, 3.0)
        a = rng.uniform(0.2, 0.8)
        ph = rng.uniform(0, 2 * math.pi)
        for i in range(n):
            out[i] += a * math.sin(2 * math.pi * f * i / rate + ph)
    for i in range(n):
        out[i] += rng.gauss(0.0, 0.08)
    t = rng.uniform(0.0, 0.3)
    while t < n / rate:
        width = rng.uniform(0.010, 0.020)
        height = rng.uniform(0.5, 2.0) * rng.choice((-1, 1))
        c = t * rate
        s = width * rate / 4
        for i in range(max(0, int(c - 4 * s)), min(n, int(c + 8 * s) + 1)):
            d1 = (i - c) / s
            d2 = (i - c - 1.5 * s * 2) / s
            out[i] += height * (math.exp(-0.5 * d1 * d1) - 0.7 * math.exp(-0.5 * d2 * d2))
        t += rng.uniform(0.15, 0.45)
    return [v / lsb_mv for v in out]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("recording")
    ap.add_argument("--start", type=float, required=True)
    ap.add_argument("--seconds", type=float, required=True)
    ap.add_argument("--flat", type=float, default=0.0)
    ap.add_argument("--level", type=int, default=0, choices=range(-128, 128), metavar="V")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--lead", type=int, default=-1)
    ap.add_argument("--fill", choices=("zeros", "full", "hum50", "hum60"), default="zeros")
    a = ap.parse_args()
    data = bytearray(open(a.recording, "rb").read())
    head = data[:HEADER].split(b"\0", 1)[0].decode("latin-1")
    channels = int(re.search(r"<channels>(\d+)</channels>", head).group(1))
    rate = int(re.search(r"<samplingRate>(\d+)</samplingRate>", head).group(1))
    gain = re.search(r'<gain min="[^"]*" max="([0-9.]+)"', head)
    range_mv = float(gain.group(1)) if gain else 4.0
    lsb = 2 * range_mv / 256
    frames = (len(data) - HEADER) // channels
    rng = random.Random(a.seed)
    first = int(a.start * rate)
    flat_end = min(frames, first + int(a.flat * rate))
    end = min(frames, flat_end + int(a.seconds * rate))
    def fill(i):
        if a.fill == "zeros":
            return a.level
        if a.fill == "full":
            return 127
        hz = 50.0 if a.fill == "hum50" else 60.0
        return int(round(math.sin(2 * math.pi * hz * i / rate) / lsb))

    for c in range(channels):
        if a.lead >= 0 and c != a.lead:
            continue
        noise = artefact(rng, end - flat_end, rate, lsb)
        for i in range(first, end):
            v = fill(i) if i < flat_end else max(-128, min(127, int(round(noise[i - flat_end]))))
            data[HEADER + i * channels + c] = v & 0xFF
    open(a.recording, "wb").write(data)


if __name__ == "__main__":
    main()
