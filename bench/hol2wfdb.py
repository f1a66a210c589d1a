#!/usr/bin/env python3
"""Writes a recording of this system's own format as a WFDB record, so that an
outside QRS detector reads exactly the samples the workstation processes.

Usage: hol2wfdb.py RECORDING.hol OUT_RECORD [--format 212|16]
       hol2wfdb.py --count-beats ANNOTATION_FILE

The recording is a 4096-byte XML header followed by interleaved signed 8-bit
samples, channel 0 first; one sample is (max - min) / 2^resolution mV, zero is
0 mV. OUT_RECORD names the record without extension: OUT_RECORD.hea and
OUT_RECORD.dat are written (every channel, the same rate, gain = 2^resolution /
(max - min) adu/mV, baseline 0, a real checksum so that a reader notices a
short file).

--count-beats prints how many beat annotations (code 1, as a QRS detector
writes them) an MIT-format annotation file holds.
"""
import argparse, os, re, sys

HEADER_SIZE = 4096


def text_of(header, tag):
    m = re.search(r"<%s>([^<]*)</%s>" % (tag, tag), header)
    return m.group(1).strip() if m else ""


def read_recording(path):
    data = open(path, "rb").read()
    if len(data) < HEADER_SIZE:
        sys.exit("%s: shorter than its header" % path)
    header = data[:HEADER_SIZE].split(b"\0", 1)[0].decode("latin-1")
    if "<holterFile" not in header:
        sys.exit("%s: not a recording of this system" % path)
    m = re.search(r'offsetToData="(\d+)"', header)
    offset = int(m.group(1)) if m else HEADER_SIZE
    sample_format = text_of(header, "sampleFormat")
    if sample_format and sample_format != "signed char":
        sys.exit("%s: sample format %r is not read here" % (path, sample_format))
    channels = int(text_of(header, "channels"))
    rate = int(text_of(header, "samplingRate"))
    resolution = int(text_of(header, "resolution") or 8)
    g = re.search(r'<gain min="([-0-9.]+)" max="([-0-9.]+)"', header)
    if channels < 1 or rate < 1 or not g:
        sys.exit("%s: header without channels, rate or gain" % path)
    span = float(g.group(2)) - float(g.group(1))
    samples = data[offset:]
    samples = samples[: len(samples) // channels * channels]  # whole frames only
    names = re.findall(r'<channel id="\d+" name="([^"]*)"', header)
    return dict(channels=channels, rate=rate, resolution=resolution, gain=(1 << resolution) / span,
                samples=samples, names=names)


NEGATIVE = bytes(range(128, 256))  # signed bytes below zero


def signed_sum(stream):
    """Sum of a run of signed bytes."""
    return sum(stream) - 256 * (len(stream) - len(stream.translate(None, NEGATIVE)))


def pack16(stream):
    # Little-endian two's complement: the byte itself, then its sign.
    high = stream.translate(bytes(0xFF if b >= 128 else 0 for b in range(256)))
    out = bytearray(2 * len(stream))
    out[0::2] = stream
    out[1::2] = high
    return out


def pack212(stream):
    # Pairs of 12-bit values in three bytes: the low bytes of both, and the
    # two high nibbles (only the sign here) between them. An odd last value
    # takes two bytes, as the library's own writer leaves it.
    first, second = stream[0::2], stream[1::2]
    low_nibble = first.translate(bytes(0x0F if b >= 128 else 0 for b in range(256)))
    high_nibble = second.translate(bytes(0xF0 if b >= 128 else 0 for b in range(256)))
    pairs = len(second)
    middle = (int.from_bytes(low_nibble[:pairs], "little") | int.from_bytes(high_nibble, "little")).to_bytes(
        pairs, "little")
    out = bytearray(3 * pairs + (2 if len(first) > pairs else 0))
    out[0:3 * pairs:3] = first[:pairs]
    out[1:3 * pairs:3] = middle
    out[2:3 * pairs:3] = second
    if len(first) > pairs:
        out[-2] = first[-1]
        out[-1] = low_nibble[-1]
    return out


def write_record(recording, out_record, fmt):
    rec = read_recording(recording)
    name = os.path.basename(out_record)
    if not re.fullmatch(r"[A-Za-z0-9_~-]+", name):
        sys.exit("%s: a record name takes letters, digits, '_', '~' and '-' only" % name)
    n, stream = rec["channels"], rec["samples"]
    frames = len(stream) // n
    with open(out_record + ".dat", "wb") as f:
        f.write(pack212(stream) if fmt == 212 else pack16(stream))
    lines = ["%s %d %d %d" % (name, n, rec["rate"], frames)]
    for c in range(n):
        chan = stream[c::n]
        first = chan[0] - 256 if chan and chan[0] >= 128 else (chan[0] if chan else 0)
        checksum = signed_sum(chan) & 0xFFFF
        checksum = checksum - 0x10000 if checksum >= 0x8000 else checksum
        desc = rec["names"][c] if c < len(rec["names"]) and rec["names"][c] else "lead %d" % (c + 1)
        lines.append("%s.dat %d %.12g(0)/mV %d 0 %d %d 0 %s"
                     % (name, fmt, rec["gain"], rec["resolution"], first, checksum, desc))
    with open(out_record + ".hea", "w", encoding="latin-1") as f:
        f.write("\n".join(lines) + "\n")
    print("%s: %d leads, %d Hz, %d samples per lead, format %d, gain %.12g adu/mV"
          % (out_record, n, rec["rate"], frames, fmt, rec["gain"]))


def count_beats(path):
    data = open(path, "rb").read()
    beats, i = 0, 0
    while i + 1 < len(data):
        word = data[i] | (data[i + 1] << 8)
        i += 2
        if word == 0:
            break
        code = word >> 10
        if code == 59:      # skip: a 32-bit interval follows
            i += 4
        elif code == 63:    # aux: its bytes follow, padded to a word
            i += ((word & 0x3FF) + 1) & ~1
        elif code == 1:
            beats += 1
    return beats


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("recording", nargs="?")
    ap.add_argument("out_record", nargs="?")
    ap.add_argument("--format", type=int, choices=(16, 212), default=212)
    ap.add_argument("--count-beats", metavar="ANNOTATION_FILE")
    a = ap.parse_args()
    if a.count_beats:
        print(count_beats(a.count_beats))
    elif a.recording and a.out_record:
        write_record(a.recording, a.out_record, a.format)
    else:
        ap.error("give a recording and an output record, or --count-beats")


if __name__ == "__main__":
    main()
