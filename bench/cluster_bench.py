#!/usr/bin/env python3
"""Time to a fixed depth for runs of several processes started by mpiexec.

Each configuration (processes x threads per process) searches the first
positions of bench/openings.fen to a fixed depth; each position is run
several times and the best time counts (the shared search is not
deterministic). Prints the total of the best times per configuration and
its speed-up over the first configuration.

usage: bench/cluster_bench.py [--build build] [--depth 12] [--positions 6]
           [--runs 3] [--configs 1x1,2x1,4x1,1x4,2x2] [--tcp]
           [--ini "cluster_depth 8"]

--tcp forces MPICH's UCX transport onto TCP (UCX_TLS=tcp,self), as between
machines. A configuration PxT runs P processes of T threads each.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def search_time(binary, processes, threads, fen, depth, ini, env):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "kelvaro.ini"), "w") as f:
            f.write("mt %d\n%s\n" % (threads, ini.replace(";", "\n")))
        text = "new\nforce\nsetboard %s\nsd %d\ngo\n" % (fen, depth)
        try:
            run = subprocess.run(["mpiexec", "-n", str(processes), binary], input=text,
                                 capture_output=True, text=True, cwd=folder, env=env, timeout=300)
        except subprocess.TimeoutExpired as stuck:
            sys.exit("run stuck (%d processes, %s):\n%s" % (processes, fen, stuck.stdout or ""))
    found = re.search(r"nodes = (\d+) .* time = (\d+)ms", run.stdout)
    splits = re.search(r"splits = (\d+)", run.stdout)
    if run.returncode != 0 or not found:
        sys.exit("run failed (%d processes, %s):\n%s%s" % (processes, fen, run.stdout, run.stderr))
    return int(found.group(2)), int(found.group(1)), int(splits.group(1)) if splits else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--depth", type=int, default=12)
    parser.add_argument("--positions", type=int, default=6)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--configs", default="1x1,2x1,4x1,1x4,2x2")
    parser.add_argument("--tcp", action="store_true")
    parser.add_argument("--ini", default="", help="extra ini lines, separated by ';'")
    args = parser.parse_args()
    binary = os.path.join(args.build, "kelvaro")
    env = dict(os.environ)
    if args.tcp:
        env["UCX_TLS"] = "tcp,self"
    with open(os.path.join(HERE, "openings.fen")) as f:
        fens = [line.strip() for line in f if line.strip()][:args.positions]
    configs = [tuple(int(x) for x in c.split("x")) for c in args.configs.split(",")]
    print("depth %d, %d positions, best of %d runs%s%s" % (
        args.depth, len(fens), args.runs, ", UCX_TLS=tcp,self" if args.tcp else "",
        ", ini: " + args.ini if args.ini else ""))
    print("%-8s %10s %12s %8s %8s" % ("config", "time ms", "nodes", "splits", "speedup"))
    base = None
    for processes, threads in configs:
        total_ms = total_nodes = total_splits = 0
        for fen in fens:
            best = min((search_time(binary, processes, threads, fen, args.depth, args.ini, env)
                        for _ in range(args.runs)), key=lambda r: r[0])
            total_ms += best[0]
            total_nodes += best[1]
            total_splits += best[2]
        base = base or total_ms
        print("%-8s %10d %12d %8d %8.2f" % ("%dx%d" % (processes, threads), total_ms, total_nodes,
                                            total_splits, base / max(total_ms, 1)))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
