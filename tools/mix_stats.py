#!/usr/bin/env python3
"""What a recorded mix measures: peak, RMS, clipped samples, the largest step between two samples, the mean
(DC) and how left and right differ.

The input is what SDL's "disk" audio driver writes: interleaved 32-bit float samples, 48 kHz stereo by
default. Record a run in a window under a virtual X server, for example:

    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/menu.raw \\
        xvfb-run -a -s '-screen 0 1280x720x24' build/release/app/delvecraft --size 1280x720 \\
        --data-dir "$(mktemp -d)" --script menu.txt
    python3 tools/mix_stats.py /tmp/menu.raw

`--last S` measures only the last S seconds (the moment a script played after getting there undrawn),
`--skip S` leaves out the first S seconds; with `--trim` they count from the last sound in the file (the
silence of a closing program left out). `--around-peak B A` measures from B seconds before the loudest
sample to A seconds after it (a blast). `--timeline S` prints the peak and RMS of every S seconds. `--markdown` prints one table row a file, `--json` the figures.
Only the standard library is used.
"""
import argparse
import array
import json
import math
import os
import sys


def db(x):
    return 20.0 * math.log10(x) if x > 0 else float("-inf")


def read(path, channels):
    data = array.array("f")
    with open(path, "rb") as f:
        raw = f.read()
    usable = len(raw) - len(raw) % (4 * channels)
    data.frombytes(raw[:usable])
    if sys.byteorder != "little":
        data.byteswap()
    return data


def measure(samples, rate, channels, silence=1e-6, gap_seconds=0.005):
    frames = len(samples) // channels
    out = {"seconds": frames / rate, "frames": frames}
    if frames == 0:
        return out
    chans = [samples[c::channels] for c in range(channels)]
    peak = 0.0
    clipped = 0
    # the longest run of frames with a sample at or past full scale
    run = longest_run = 0
    for f in range(frames):
        hit = False
        for c in range(channels):
            v = abs(chans[c][f])
            if v > peak:
                peak = v
            if v >= 1.0:
                clipped += 1
                hit = True
        run = run + 1 if hit else 0
        longest_run = max(longest_run, run)
    per = []
    for c, s in enumerate(chans):
        total = math.fsum(s)
        squares = math.fsum(v * v for v in s)
        step = 0.0
        step_at = 0
        for i in range(1, frames):
            d = abs(s[i] - s[i - 1])
            if d > step:
                step, step_at = d, i
        per.append({"mean": total / frames, "rms": math.sqrt(squares / frames), "step": step,
                    "stepAt": step_at / rate})
    out.update({
        "peak": peak,
        "peakDb": db(peak),
        "rmsDb": db(math.sqrt(sum(p["rms"] ** 2 for p in per) / channels)),
        "clipped": clipped,
        "clippedRun": longest_run,
        "step": max(p["step"] for p in per),
        "stepAt": max(per, key=lambda p: p["step"])["stepAt"],
        "mean": [p["mean"] for p in per],
        "rmsDbPerChannel": [db(p["rms"]) for p in per],
    })
    if channels >= 2:
        left, right = chans[0], chans[1]
        identical = all(left[i] == right[i] for i in range(frames))
        ll = math.fsum(v * v for v in left)
        rr = math.fsum(v * v for v in right)
        lr = math.fsum(left[i] * right[i] for i in range(frames))
        out["leftRight"] = {
            "identical": identical,
            "correlation": lr / math.sqrt(ll * rr) if ll > 0 and rr > 0 else None,
            # positive: the left is louder
            "levelDb": db(math.sqrt(ll / frames)) - db(math.sqrt(rr / frames)) if ll > 0 and rr > 0 else None,
        }
    # Gaps: silence of at least gap_seconds inside sound, and how sharp their edges are (the sample before
    # the silence, or the first one after it).
    mono = [max(abs(chans[c][f]) for c in range(channels)) for f in range(frames)]
    gaps = 0
    edge = 0.0
    i = 0
    need = max(1, int(gap_seconds * rate))
    while i < frames:
        if mono[i] > silence:
            i += 1
            continue
        j = i
        while j < frames and mono[j] <= silence:
            j += 1
        if i > 0 and j < frames and j - i >= need:
            gaps += 1
            edge = max(edge, mono[i - 1], mono[j])
        i = j
    out["gaps"] = gaps
    out["gapEdge"] = edge
    return out


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("files", nargs="+")
    p.add_argument("--rate", type=int, default=48000)
    p.add_argument("--channels", type=int, default=2)
    p.add_argument("--last", type=float, help="measure only the last SECONDS")
    p.add_argument("--skip", type=float, default=0.0, help="leave out the first SECONDS")
    p.add_argument("--trim", action="store_true", help="leave out the silence at the end")
    p.add_argument("--timeline", type=float, help="also the peak and RMS of every SECONDS")
    p.add_argument("--around-peak", nargs=2, type=float, metavar=("BEFORE", "AFTER"),
                   help="measure only from BEFORE seconds ahead of the loudest sample to AFTER seconds past it")
    p.add_argument("--json", action="store_true")
    p.add_argument("--markdown", action="store_true")
    a = p.parse_args()
    results = {}
    for path in a.files:
        s = read(path, a.channels)
        frames = len(s) // a.channels
        if a.trim:
            while frames > 0 and all(abs(s[(frames - 1) * a.channels + c]) <= 1e-6 for c in range(a.channels)):
                frames -= 1
            s = s[:frames * a.channels]
        first = min(frames, int(a.skip * a.rate))
        if a.last is not None:
            first = max(first, frames - int(a.last * a.rate))
        s = s[first * a.channels:]
        if a.around_peak and len(s):
            loudest = max(range(len(s)), key=lambda i: abs(s[i])) // a.channels
            lo = max(0, loudest - int(a.around_peak[0] * a.rate))
            hi = loudest + int(a.around_peak[1] * a.rate)
            s = s[lo * a.channels:hi * a.channels]
        results[path] = measure(s, a.rate, a.channels)
        if a.timeline:
            w = max(1, int(a.timeline * a.rate)) * a.channels
            for i in range(0, len(s), w):
                part = s[i:i + w]
                pk = max(abs(v) for v in part)
                rms = math.sqrt(math.fsum(v * v for v in part) / len(part))
                print(f"  {i / a.channels / a.rate:7.2f} s  peak {pk:.3f}  RMS {db(rms):6.1f} dBFS")
    if a.json:
        print(json.dumps(results, indent=1))
        return
    if a.markdown:
        print("| file | seconds | peak | peak dBFS | RMS dBFS | clipped | step | mean L / R | L−R dB | corr |")
        print("|---|---|---|---|---|---|---|---|---|---|")
    for path, r in results.items():
        name = os.path.basename(path)
        if r["frames"] == 0:
            print(f"| {name} | 0 | silence | | | | | | | |" if a.markdown else f"{name}: silence")
            continue
        lr = r.get("leftRight", {})
        corr = lr.get("correlation")
        lvl = lr.get("levelDb")
        mean = " / ".join(f"{m:+.4f}" for m in r["mean"])
        if a.markdown:
            print(f"| {name} | {r['seconds']:.1f} | {r['peak']:.3f} | {r['peakDb']:.1f} | {r['rmsDb']:.1f} | "
                  f"{r['clipped']} | {r['step']:.3f} | {mean} | "
                  f"{'' if lvl is None else f'{lvl:+.1f}'} | {'' if corr is None else f'{corr:.3f}'} |")
        else:
            print(f"{name}: {r['seconds']:.1f} s, peak {r['peak']:.3f} ({r['peakDb']:.1f} dBFS), "
                  f"RMS {r['rmsDb']:.1f} dBFS, clipped {r['clipped']} (longest run {r['clippedRun']} frames), "
                  f"largest step {r['step']:.3f} at {r['stepAt']:.2f} s, mean {mean}, "
                  f"gaps {r['gaps']} (edges up to {r['gapEdge']:.3f}), "
                  f"left/right {'identical' if lr.get('identical') else 'differ'}"
                  f"{'' if lvl is None else f', L-R {lvl:+.1f} dB'}{'' if corr is None else f', corr {corr:.3f}'}")


if __name__ == "__main__":
    main()
