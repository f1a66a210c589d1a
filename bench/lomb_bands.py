#!/usr/bin/env python3
"""LF and HF power (ms²) and LF/HF of a Lomb periodogram over NN intervals.

Usage: lomb_bands.py NN.csv

NN.csv: "seconds,nn" lines (the time of each interval's closing beat and the
interval, both in seconds; a header line is skipped), as holter-bench
process --nn-csv writes them. The periodogram is taken at the intervals' own
times, so gaps (intervals that were not NN) stay gaps, and is scaled to a
one-sided density whose integral is the variance: 2 x P(f) x mean spacing.
Bands: LF 0.04 to 0.15 Hz, HF 0.15 to 0.4 Hz, on a grid of a quarter of
1 / duration. Prints "lf hf ratio". Plain python3, no packages.
"""
import math, sys


def lomb_bands(times, nn, bands):
    n = len(nn)
    mean = sum(nn) / n
    x = [v - mean for v in nn]
    span = times[-1] - times[0]
    spacing = span / (n - 1)
    step = 1.0 / (4.0 * span)
    powers = [0.0] * len(bands)
    top = max(hi for lo, hi in bands)
    f = step / 2
    while f < top:
        w = 2.0 * math.pi * f
        s2 = sum(math.sin(2.0 * w * t) for t in times)
        c2 = sum(math.cos(2.0 * w * t) for t in times)
        tau = math.atan2(s2, c2) / (2.0 * w)
        cc = ss = cx = sx = 0.0
        for t, v in zip(times, x):
            a = w * (t - tau)
            c, s = math.cos(a), math.sin(a)
            cc += c * c; ss += s * s; cx += c * v; sx += s * v
        p = 0.5 * (cx * cx / cc + sx * sx / ss)
        for i, (lo, hi) in enumerate(bands):
            if lo <= f < hi:
                powers[i] += 2.0 * p * spacing * step
        f += step
    return powers


def main():
    times, nn = [], []
    for line in open(sys.argv[1]):
        f = line.strip().split(',')
        if len(f) < 2 or not f[0] or f[0][0].isalpha():
            continue
        times.append(float(f[0])); nn.append(float(f[1]))
    if len(nn) < 3:
        print('0 0 0')
        return
    lf, hf = lomb_bands(times, nn, [(0.04, 0.15), (0.15, 0.4)])
    print('%.1f %.1f %.3f' % (lf * 1e6, hf * 1e6, lf / hf if hf > 0 else 0.0))


if __name__ == '__main__':
    main()
