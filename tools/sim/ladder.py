#!/usr/bin/env python3
"""The computer's strength ladder: carrom-sim runs on fixed seeds, in parallel, summed into one table.

Against the physics player at difficulties 0, 1 and 2, and in self-play at 2 against 2: boards won with a 95 %
(Wilson) interval, fouls and net pieces per shot, stalled boards, broken invariants and the worst decision time.
The same seeds give the same boards, so a run before and after a change compares like with like.

    tools/sim/ladder.py --sim build/bin/carrom-sim --out DIR [--seeds 12] [--boards 25] [--jobs 8]
"""
import argparse
import json
import math
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor


def wilson(k, n, z=1.96):
    if n == 0:
        return 0.0, 0.0
    p = k / n
    d = 1 + z * z / n
    c = (p + z * z / (2 * n)) / d
    h = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d
    return c - h, c + h


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", default="build/bin/carrom-sim")
    ap.add_argument("--out", required=True, help="folder for the runs' JSON (reused: a run already there is read)")
    ap.add_argument("--seeds", type=int, default=12, help="seeds 1..N per set (default 12)")
    ap.add_argument("--boards", type=int, default=25, help="boards per seed (default 25)")
    ap.add_argument("--self-seeds", type=int, default=20, help="seeds for self-play at 2 against 2 (default 20)")
    ap.add_argument("--jobs", type=int, default=8, help="processes at once, each under nice (default 8)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    sets = {f"physics d{d}": (["--difficulty", str(d), "--opponent", "physics"], args.seeds) for d in (0, 1, 2)}
    sets["self-play 2 v 2"] = (["--difficulty", "2", "--opponent", "computer", "--opponent-difficulty", "2"],
                               args.self_seeds)
    runs = []
    for name, (extra, seeds) in sets.items():
        for s in range(1, seeds + 1):
            path = os.path.join(args.out, name.replace(" ", "_") + f"_s{s}.json")
            runs.append((name, path, ["nice", args.sim, "--boards", str(args.boards), "--seed", str(s)] + extra))

    def run(item):
        name, path, cmd = item
        if not os.path.exists(path):
            with open(path + ".tmp", "w") as f:
                subprocess.run(cmd, stdout=f, stderr=subprocess.DEVNULL, check=False)
            os.replace(path + ".tmp", path)
        with open(path) as f:
            return name, json.load(f)

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(run, runs))

    print(f"{'set':16} {'boards':>6} {'won':>5} {'win %':>6} {'95 % interval':>14} {'fouls/shot':>10} "
          f"{'net/shot':>8} {'kept/shot':>9} {'own/shot':>8} {'stalled':>7} {'breaks':>6} {'worst ms':>8}")
    for name in sets:
        rs = [r for n, r in results if n == name]
        boards = sum(r["boards"] for r in rs)
        won = sum(r["boards_won"]["computer"] for r in rs)
        shots = sum(r["shots"]["computer"] for r in rs)
        fouls = sum(r["computer_foul_rate"] * r["shots"]["computer"] for r in rs)
        net = sum(r["computer_net_per_shot"] * r["shots"]["computer"] for r in rs)
        own = sum(r["computer_pocket_rate"] * r["shots"]["computer"] for r in rs)
        kept = sum(r.get("computer_kept_per_shot", float("nan")) * r["shots"]["computer"] for r in rs)
        stalled = sum(len(r["stalled_boards"]) for r in rs)
        breaks = sum(len(r["invariant_breaks"]) for r in rs)
        worst = max(r["decision_ms"]["worst"] for r in rs)
        lo, hi = wilson(won, boards)
        print(f"{name:16} {boards:6d} {won:5d} {100 * won / max(boards, 1):6.1f} {100 * lo:6.1f}-{100 * hi:5.1f} "
              f"{fouls / max(shots, 1):10.3f} {net / max(shots, 1):8.3f} {kept / max(shots, 1):9.3f} {own / max(shots, 1):8.3f} {stalled:7d} "
              f"{breaks:6d} {worst:8.2f}")


if __name__ == "__main__":
    main()
