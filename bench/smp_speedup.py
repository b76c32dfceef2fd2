#!/usr/bin/env python3
"""Time to a fixed depth with 1, 2, 4 and 8 threads ("mt"), on middlegame
and endgame positions: each position is searched by "sd DEPTH" and
"runsearch" several times per thread count, the best time of each is kept,
and the speed-up over one thread (time to depth and nodes per second) is
printed, with the splits and the share of splits stopped by a fail-high.
Runs alternate between thread counts so that a change of load on the
machine touches all of them alike.

usage: bench/smp_speedup.py [--engine build/kelvaro] [--depth 13]
                            [--runs 3] [--threads 1,2,4,8] [--hash 64]
"""
import argparse
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

POSITIONS = [
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 9",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2q1rk1/pp1bbppp/2n1pn2/3p4/3P4/2PBPN2/PP1N1PPP/R2QK2R w KQ - 0 10",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PN2/PB1NBPPP/2RQ1RK1 w - - 0 12",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/5pk1/6p1/3R4/5P2/r5PP/5K2/8 w - - 0 40",
    "8/pp3k2/2p1p3/3pPp2/3P1P2/2P3K1/PP6/8 w - - 0 30",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 1",
    "2r3k1/1p3ppp/p3p3/3n4/3P4/P4N2/1P3PPP/2R3K1 w - - 0 25",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 14",
]

STATS = re.compile(r"^nodes = (\d+) <\d+ qnodes> time = (\d+)ms nps = \d+$", re.M)
SPLITS = re.compile(r"^lazy_eval = \d+ splits = (\d+) badsplits = (\d+)", re.M)


def run(engine, work, threads, depth, hash_mb):
    # The same table in all: each thread holds its share of it.
    share = max(1, hash_mb // threads)
    text = f"mt {threads}\nht {share}\nsd {depth}\nrunsearch positions.epd\n"
    out = subprocess.run([engine], cwd=work, input=text, capture_output=True, text=True,
                         timeout=3600).stdout
    stats = [(int(n), int(t)) for n, t in STATS.findall(out)]
    splits = [(int(s), int(b)) for s, b in SPLITS.findall(out)]
    if len(stats) != len(POSITIONS):
        raise SystemExit(f"mt {threads}: {len(stats)} of {len(POSITIONS)} searches finished")
    return stats, splits


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", default=os.path.join(ROOT, "build", "kelvaro"))
    ap.add_argument("--depth", type=int, default=13)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--threads", default="1,2,4,8")
    ap.add_argument("--hash", type=int, default=64,
                    help="megabytes of transposition table in all, shared out over the threads")
    args = ap.parse_args()
    args.engine = os.path.abspath(args.engine)
    counts = [int(t) for t in args.threads.split(",")]
    work = tempfile.mkdtemp(prefix="smp-")
    with open(os.path.join(work, "kelvaro.ini"), "w") as f:
        f.write("# thread speed-up\n")
    with open(os.path.join(work, "positions.epd"), "w") as f:
        for fen in POSITIONS:
            f.write(" ".join(fen.split()[:4]) + "\n")

    best = {t: [None] * len(POSITIONS) for t in counts}  # (ms, nodes) per position
    split_sum = {t: [0, 0] for t in counts}
    for _ in range(args.runs):
        for t in counts:
            stats, splits = run(args.engine, work, t, args.depth, args.hash)
            for i, (nodes, ms) in enumerate(stats):
                if best[t][i] is None or ms < best[t][i][0]:
                    best[t][i] = (max(ms, 1), nodes)
            for s, b in splits:
                split_sum[t][0] += s
                split_sum[t][1] += b

    base = best[counts[0]]
    print(f"depth {args.depth}, best of {args.runs} runs, {len(POSITIONS)} positions, "
          f"{args.hash} MB of table, {os.cpu_count()} processors")
    print("threads  time(ms)  speed-up  nodes/1-thread  nps-scaling  splits  bad-splits")
    base_ms = sum(ms for ms, _ in base)
    base_nodes = sum(n for _, n in base)
    for t in counts:
        ms = sum(m for m, _ in best[t])
        nodes = sum(n for _, n in best[t])
        nps_scale = (nodes / ms) / (base_nodes / base_ms)
        s, b = split_sum[t]
        bad = f"{100.0 * b / s:.1f}%" if s else "-"
        print(f"{t:7d} {ms:9d} {base_ms / ms:9.2f} {nodes / base_nodes:15.2f} {nps_scale:12.2f} "
              f"{s:7d} {bad:>11}")
    print("per position, speed-up of each thread count over one thread:")
    for i, fen in enumerate(POSITIONS):
        row = " ".join(f"{base[i][0] / best[t][i][0]:5.2f}" for t in counts)
        print(f"  {row}   {fen}")


if __name__ == "__main__":
    main()
