#!/usr/bin/env python3
"""The autopilot over many starts: every career level entered from the level selection, each start with its
own offsets (frames run before the menus, frames run before `autoplay`), headless, in a fresh data folder.
A start that does not reach the level's complete dialog within the time given counts as stalled (or failed,
as the dialog says).

    scripts/autopilot-starts.py PROGRAM [--levels 1-10] [--starts 50] [--jobs 4] [--seconds 1500] [--seed 1]

Prints one line per level (starts, completed, failed, stalled, and the game seconds' spread) and, for each
start that did not complete, the script that replays it. Exit status 1 when any start did not complete.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile


def levels_arg(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def script_for(level, before_menus, before_autoplay, seconds):
    # The levels before it open and the cash of the levels played, as a career that got there has them.
    return "\n".join([
        f"pref unlocklevelno {level}",
        f"pref cash {2500 * (level - 1)}",
        f"frames {before_menus}",
        "scene 3",
        "frames 30",
        f"press LevelSelect({level})",
        "frames 2",
        "press Start",
        f"frames {before_autoplay}",
        "dump",
        f"autoplay {seconds}",
        "dump",
        "",
    ])


def run_one(program, level, before_menus, before_autoplay, seconds):
    script = script_for(level, before_menus, before_autoplay, seconds)
    data = tempfile.mkdtemp(prefix="delvecraft-starts-")
    try:
        p = subprocess.run([program, "--headless", "--data-dir", data, "--script", "-"], input=script,
                           capture_output=True, text=True, timeout=3600)
    except (OSError, subprocess.TimeoutExpired) as e:
        return {"level": level, "script": script, "outcome": "error", "seconds": None, "detail": str(e)}
    finally:
        shutil.rmtree(data, ignore_errors=True)
    dumps = [json.loads(l) for l in p.stdout.splitlines() if l.startswith("{")]
    result = {"level": level, "script": script, "status": p.returncode, "outcome": "stalled", "seconds": None}
    if p.returncode != 0 or not dumps:
        result["outcome"] = "error"
        result["detail"] = p.stderr.strip()[-400:]
        return result
    d = dumps[-1]
    visible = d["hud"]["visible"]
    if "GameCompleteDialoge" in visible:
        result["outcome"] = "complete"
    elif "GameFailDialoge" in visible:
        result["outcome"] = "failed"
    elif "TimeUpDialoge" in visible:
        result["outcome"] = "time up"
    # The level's own game time: from the autopilot's start (the level waits behind its objective dialog).
    result["seconds"] = d["time"] - dumps[0]["time"] if len(dumps) > 1 else d["time"]
    bar = (d.get("level") or {}).get("taskBar") or {}
    result["detail"] = (f"scene {d['scene']}, task bar {bar.get('value')}/{bar.get('max')}, "
                        f"skill {d['autopilot']['skill']!r}")
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("program")
    ap.add_argument("--levels", type=levels_arg, default=list(range(1, 11)))
    ap.add_argument("--starts", type=int, default=50)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seconds", type=float, default=1500)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    runs = []
    for level in args.levels:
        for _ in range(args.starts):
            runs.append((level, rng.randint(0, 120), rng.randint(0, 600)))
    results = {level: [] for level in args.levels}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run_one, args.program, l, a, b, args.seconds) for l, a, b in runs]
        for f in concurrent.futures.as_completed(futures):
            r = f.result()
            results[r["level"]].append(r)
    bad = []
    print("level  starts  complete  failed  stalled  game s: min  median  max")
    for level in args.levels:
        rs = results[level]
        done = [r["seconds"] for r in rs if r["outcome"] == "complete"]
        failed = sum(r["outcome"] in ("failed", "time up") for r in rs)
        stalled = sum(r["outcome"] in ("stalled", "error") for r in rs)
        spread = (f"{min(done):7.1f} {statistics.median(done):7.1f} {max(done):7.1f}" if done else "      -       -       -")
        print(f"{level:5d}  {len(rs):6d}  {len(done):8d}  {failed:6d}  {stalled:7d}  {spread}")
        bad.extend(r for r in rs if r["outcome"] != "complete")
    for r in bad:
        print(f"\nlevel {r['level']}: {r['outcome']} ({r.get('detail', '')}), replay with:\n{r['script']}")
    sys.stdout.flush()
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
