#!/usr/bin/env python3
"""Clinical rhythm figures of the reference records, the system's beside the
reference's.

Usage: rhythm_figures.py TOOLS DATA WORK

For every WORK/REC.results (written by `holter-bench process --results`) the
figures are read from it; the same figures are formed from DATA/REC.atr with
the analyses' own definitions applied to the reference beats and labels, over
the part of the record the system reads (the `readable:` line of WORK/REC.log):

- heart rate: a half-minute group's rate is 60 / the mean of the reference RR
  intervals that end in it; the average, lowest and highest are taken over the
  non-empty groups;
- bradycardia (< 60 bpm) and tachycardia (> 120 bpm) episodes of at least 5 s,
  a beat's rate being 60 / the mean of the ten RR intervals up to it;
- pauses: RR intervals longer than 2.0 s; the longest RR interval;
- V and S: totals, couplets and runs of three or more (a sequence still under
  way at the last beat counts in the total only);
- RMSSD, pNN50 and SDNN of the NN intervals (an N beat after an N beat).

Classes as EC57 groups them: N = N L R e j, S = A a J S, V = V E, F, Q = / f Q.
"""
import math, os, re, statistics, sys

sys.path.insert(0, sys.argv[1] if len(sys.argv) > 1 else '.')
from score_beats import read_atr  # noqa: E402  (the scorer's reader of .atr files)

BRADY, TACHY, PAUSE, MIN_EPISODE = 60.0, 120.0, 2.0, 5.0


def sequences(labels, kind):
    """Total, couplets and runs of consecutive beats of one class."""
    total = pairs = runs = length = 0
    for c in labels:
        if c == kind:
            total += 1
            length += 1
            continue
        if length == 2:
            pairs += 1
        elif length > 2:
            runs += 1
        length = 0
    return total, pairs, runs


def episodes(times, rates, below):
    """Count and seconds of the episodes of at least 5 s beyond a limit."""
    count, seconds, start = 0, 0.0, None
    for t, r in zip(times, rates):
        beyond = r > 0 and (r < BRADY if below else r > TACHY)
        if start is not None and not beyond:
            if t - start >= MIN_EPISODE:
                count += 1
                seconds += t - start
            start = None
        if start is None and beyond:
            start = t
    return count, seconds


def hrv(times, labels):
    nn, diffs, last = [], [], None
    for i in range(1, len(times)):
        if labels[i] == 'N' and labels[i - 1] == 'N':
            rr = times[i] - times[i - 1]
            if last is not None:
                diffs.append(rr - last)
            nn.append(rr)
            last = rr
        else:
            last = None
    rmssd = math.sqrt(sum(d * d for d in diffs) / len(diffs)) * 1000 if diffs else 0.0
    pnn50 = 100.0 * sum(1 for d in diffs if abs(d) > 0.05) / len(diffs) if diffs else 0.0
    sdnn = statistics.pstdev(nn) * 1000 if len(nn) > 1 else 0.0
    return rmssd, pnn50, sdnn


def reference(atr, fs, readable):
    beats = [(s / fs, c) for s, c in read_atr(atr) if s / fs < readable]
    times = [t for t, _ in beats]
    labels = [c for _, c in beats]
    rr = [times[i] - times[i - 1] for i in range(1, len(times))]
    groups = {}
    for i in range(1, len(times)):
        groups.setdefault(int(times[i] // 30), []).append(rr[i - 1])
    group_rates = [60.0 / statistics.mean(v) for _, v in sorted(groups.items())]
    rates = [0.0] + [60.0 / statistics.mean(rr[max(0, i - 10):i]) for i in range(1, len(times))]
    f = {'beats': len(times)}
    f['avg'] = statistics.mean(group_rates) if group_rates else 0.0
    f['min'] = min(group_rates, default=0.0)
    f['max'] = max(group_rates, default=0.0)
    f['brady'], f['bradys'] = episodes(times, rates, True)
    f['tachy'], f['tachys'] = episodes(times, rates, False)
    f['pauses'] = sum(1 for x in rr if x > PAUSE)
    f['longest'] = max(rr, default=0.0)
    f['v'], f['vpairs'], f['vruns'] = sequences(labels, 'V')
    f['s'], f['spairs'], f['sruns'] = sequences(labels, 'S')
    f['rmssd'], f['pnn50'], f['sdnn'] = hrv(times, labels)
    return f


def system(path):
    r = {}
    for line in open(path):
        parts = line.split()
        if len(parts) == 2:
            try:
                r[parts[0]] = float(parts[1])
            except ValueError:
                pass
    g = lambda k: r.get(k, float('nan'))
    return {
        'beats': g('HEART_RATE/TOTAL_BEAT_COUNT'), 'avg': g('HEART_RATE/AVG_BPM'),
        'min': g('HEART_RATE/MIN_BPM'), 'max': g('HEART_RATE/MAX_BPM'),
        'brady': g('ARRHYTHMIA/BRADY_EVENTS'), 'bradys': g('ARRHYTHMIA/BRADY_EVENTS:seconds'),
        'tachy': g('ARRHYTHMIA/TACHY_EVENTS'), 'tachys': g('ARRHYTHMIA/TACHY_EVENTS:seconds'),
        'pauses': g('PAUSE/PAUSE_COUNT'), 'longest': g('HEART_RATE/RR_TREND:max'),
        'v': g('PVC/TOTAL_COUNT'), 'vpairs': g('PVC/PAIR_COUNT'), 'vruns': g('PVC/RUN_COUNT'),
        's': g('PSVC/TOTAL_COUNT'), 'spairs': g('PSVC/PAIR_COUNT'), 'sruns': g('PSVC/RUN_COUNT'),
        'rmssd': g('HRV/RMSSD'), 'pnn50': g('HRV/PNN50'), 'sdnn': g('HRV/SDNN'),
    }


TABLES = [
    ('Heart rate (system / reference)',
     [('beats', 'beats', '%.0f'), ('avg', 'avg bpm', '%.1f'), ('min', 'min bpm', '%.1f'), ('max', 'max bpm', '%.1f'),
      ('brady', 'brady', '%.0f'), ('bradys', 'brady s', '%.0f'), ('tachy', 'tachy', '%.0f'), ('tachys', 'tachy s', '%.0f'),
      ('pauses', 'pauses', '%.0f'), ('longest', 'max RR s', '%.2f')]),
    ('Ectopy and HRV (system / reference)',
     [('v', 'V', '%.0f'), ('vpairs', 'V pairs', '%.0f'), ('vruns', 'V runs', '%.0f'),
      ('s', 'S', '%.0f'), ('spairs', 'S pairs', '%.0f'), ('sruns', 'S runs', '%.0f'),
      ('rmssd', 'RMSSD ms', '%.1f'), ('pnn50', 'pNN50 %', '%.1f'), ('sdnn', 'SDNN ms', '%.1f')]),
]


def main():
    data, work = sys.argv[2], sys.argv[3]
    rows = []
    for name in sorted(os.listdir(work)):
        if not name.endswith('.results'):
            continue
        rec = name[:-len('.results')]
        log = open(os.path.join(work, rec + '.log')).read()
        readable = float(re.search(r'^readable: ([0-9.]+) s$', log, re.M).group(1))
        fs = float(open(os.path.join(data, rec + '.hea')).readline().split()[2].split('/')[0])
        rows.append((rec, system(os.path.join(work, name)), reference(os.path.join(data, rec + '.atr'), fs, readable)))
    for title, cols in TABLES:
        print(title + ':')
        print('%-6s' % 'record' + ''.join(' %15s' % h for _, h, _ in cols))
        for rec, s, r in rows:
            print('%-6s' % rec + ''.join(' %15s' % ((fmt % s[k]) + '/' + (fmt % r[k])) for k, _, fmt in cols))
        print()
    diffs = [s['avg'] - r['avg'] for _, s, r in rows]
    if diffs:
        print('average heart rate, system minus reference: mean |difference| %.2f bpm, largest %+.2f bpm (%s)'
              % (statistics.mean(abs(d) for d in diffs), max(diffs, key=abs),
                 rows[max(range(len(diffs)), key=lambda i: abs(diffs[i]))][0]))
        far = ['%s %+.1f/%+.1f' % (rec, s['min'] - r['min'], s['max'] - r['max'])
               for rec, s, r in rows if abs(s['min'] - r['min']) > 5 or abs(s['max'] - r['max']) > 5]
        print('lowest/highest beyond 5 bpm of the reference: ' + (', '.join(far) if far else 'none'))


if __name__ == '__main__':
    main()
