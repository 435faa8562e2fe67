#!/usr/bin/env python3
"""The computer's strength ladder: carrom-sim runs on fixed seeds, in parallel, summed into one table.

Against the physics player at difficulties 0, 1 and 2, and in self-play at 2 against 2: boards won with a 95 %
(Wilson) interval, fouls and net pieces per shot, stalled boards, broken invariants and the worst decision time.
The same seeds give the same boards, so a run before and after a change compares like with like.

    tools/sim/ladder.py --sim build/bin/carrom-sim --out DIR [--seeds 12] [--boards 25] [--jobs 8]

net/shot: own pieces in, less one for a foul and one for each of the opponent's pieces; kept/shot: what the shots
changed once judged (returned and penalty pieces included), own pieces off the board less the opponent's. With
--kinds the runs are traced and the computer's shots are also counted by kind: how often an own piece fell and
how often the shot fouled.
"""
import re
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
    ap.add_argument("--kinds", action="store_true", help="trace the runs and count the computer's shots by kind")
    ap.add_argument("--only", help="run only the sets whose name contains this text")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    sets = {f"physics d{d}": (["--difficulty", str(d), "--opponent", "physics"], args.seeds) for d in (0, 1, 2)}
    sets["self-play 2 v 2"] = (["--difficulty", "2", "--opponent", "computer", "--opponent-difficulty", "2"],
                               args.self_seeds)
    if args.only:
        sets = {n: v for n, v in sets.items() if args.only in n}
    runs = []
    for name, (extra, seeds) in sets.items():
        if args.kinds:
            extra = extra + ["--trace"]
        for s in range(1, seeds + 1):
            path = os.path.join(args.out, name.replace(" ", "_") + f"_s{s}.json")
            runs.append((name, path, ["nice", args.sim, "--boards", str(args.boards), "--seed", str(s)] + extra))

    def run(item):
        name, path, cmd = item
        if not os.path.exists(path):
            with open(path + ".tmp", "w") as f, open(path + ".err", "w") as err:
                subprocess.run(cmd, stdout=f, stderr=err if args.kinds else subprocess.DEVNULL, check=False)
            os.replace(path + ".tmp", path)
        with open(path) as f:
            return name, json.load(f), path + ".err"

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(run, runs))

    print(f"{'set':16} {'boards':>6} {'won':>5} {'win %':>6} {'95 % interval':>14} {'fouls/shot':>10} "
          f"{'net/shot':>8} {'kept/shot':>9} {'own/shot':>8} {'stalled':>7} {'breaks':>6} {'worst ms':>8}")
    for name in sets:
        rs = [r for n, r, _ in results if n == name]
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

    if args.kinds:
        print("\nthe computer's shots by kind: shots, own piece in, foul")
        for name in sets:
            tally = {}
            for n, _, err in results:
                if n != name or not os.path.exists(err):
                    continue
                kind = None
                for line in open(err):
                    m = re.search(r" decision: .*?, plays (\S+)", line)
                    if m:
                        kind = m.group(1)
                        continue
                    if " decision: " in line:
                        kind = "break or none"
                        continue
                    m = re.search(r" computer \S* own=(\d+) .* foul=(\d)", line)
                    if m and kind:
                        t = tally.setdefault(kind, [0, 0, 0])
                        t[0] += 1
                        t[1] += int(m.group(1)) > 0
                        t[2] += int(m.group(2))
                        kind = None
            print(f"  {name}:")
            for kind, (shots, own, foul) in sorted(tally.items(), key=lambda kv: -kv[1][0]):
                print(f"    {kind:16} {shots:6d} {100 * own / shots:6.1f} % {100 * foul / shots:6.1f} %")


if __name__ == "__main__":
    main()
