#!/usr/bin/env python3
"""vorn_crosscheck.py - compares the bitbase tables with stockfish.

"vorn_tool sample DATA N SEED" draws N random legal positions of every table
with the table's distance to mate in plies (odd: the side to move wins, even:
it loses) or "draw"; N more are drawn among the draws and the mates within
--short plies, which stockfish can confirm at a modest depth. Stockfish searches each ("go depth D") and its last score
is compared:
  - a win in n plies should be "mate (n+1)/2", a loss in n plies "mate -n/2";
    a mate stockfish finds shorter than the table's, or for the wrong side,
    or in a position the table calls a draw, is an error;
  - a longer mate for the same side counts as "longer", no mate at all
    within the depth as "no mate": stockfish did not see the shortest line
    (long mates need more depth than a sampling run gives).
Exit status 0 without errors, 1 with any, 2 on a setup error.
"""
import argparse
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


class Stockfish:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     universal_newlines=True, bufsize=1)
        self.send("uci")
        self.read_until("uciok")
        self.send("setoption name Threads value 1")
        self.send("isready")
        self.read_until("readyok")

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def read_until(self, prefix):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def score(self, fen, depth):
        """("mate", N) or ("cp", N) of the last score line."""
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("go depth %d" % depth)
        last = None
        for line in self.read_until("bestmove"):
            words = line.split()
            if "score" in words:
                i = words.index("score")
                last = (words[i + 1], int(words[i + 2]))
        return last

    def close(self):
        self.send("quit")
        self.proc.wait()


def verdict(table_value, score):
    """'agree', 'longer', 'no mate' or an error text."""
    kind, n = score
    if table_value == "draw":
        if kind == "mate":
            return "error: table says draw, stockfish mate %d" % n
        return "agree"
    plies = int(table_value)
    if plies % 2 == 1:
        want = (plies + 1) // 2
        if kind != "mate":
            return "no mate"
        if n <= 0 or n < want:
            return "error: table says win in %d plies (mate %d), stockfish mate %d" % (plies, want, n)
        return "agree" if n == want else "longer"
    want = plies // 2
    if kind != "mate":
        return "no mate"
    if plies == 0:
        return "agree" if n == 0 else "error: table says mated, stockfish mate %d" % n
    if n > 0 or -n < want:
        return "error: table says loss in %d plies (mate -%d), stockfish mate %d" % (plies, want, n)
    return "agree" if -n == want else "longer"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--stockfish", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--positions", type=int, default=12, help="positions per table (default 12)")
    parser.add_argument("--depth", type=int, default=25, help="stockfish depth (default 25)")
    parser.add_argument("--short", type=int, default=21, help="longest mate in plies of the second sample (default 21)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=3, help="stockfish processes (default 3)")
    args = parser.parse_args()

    sample = ""
    for extra in ([], [str(args.short)]):
        sample += subprocess.run([args.tool, "sample", args.data, str(args.positions), str(args.seed)] + extra,
                                 stdout=subprocess.PIPE, universal_newlines=True, check=True).stdout
    rows = [line.split("\t") for line in sample.splitlines() if line]
    if not rows:
        print("no table files in %s" % args.data, file=sys.stderr)
        return 2

    engines = [Stockfish(args.stockfish) for _ in range(max(1, args.jobs))]

    def check(job):
        k, (name, fen, value) = job
        return name, fen, value, verdict(value, engines[k % len(engines)].score(fen, args.depth))

    # One stockfish per worker: rows are dealt out by their number.
    results = []
    with ThreadPoolExecutor(max_workers=len(engines)) as pool:
        chunks = [[(k, rows[i]) for i in range(k, len(rows), len(engines))] for k in range(len(engines))]
        for part in pool.map(lambda chunk: [check(job) for job in chunk], chunks):
            results.extend(part)
    for e in engines:
        e.close()

    tables = {}
    errors = 0
    for name, fen, value, v in results:
        t = tables.setdefault(name, {"agree": 0, "longer": 0, "no mate": 0, "error": 0})
        if v.startswith("error"):
            t["error"] += 1
            errors += 1
            print("%s  %s  %s" % (name, fen, v))
        else:
            t[v] += 1
    for name in sorted(tables, key=lambda n: (len(n), n)):
        t = tables[name]
        print("%-5s agree %3d  longer %3d  no mate %3d  errors %d"
              % (name, t["agree"], t["longer"], t["no mate"], t["error"]))
    print("positions %d: agree %d, longer %d, no mate %d, errors %d"
          % (len(results), sum(t["agree"] for t in tables.values()), sum(t["longer"] for t in tables.values()),
             sum(t["no mate"] for t in tables.values()), errors))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
