#!/usr/bin/env python3
"""perft_crosscheck.py - compares kelvaro's move-tree counts with stockfish's.

Positions: the start position and the positions of tests/data/perft_standard.epd,
each followed by a seeded random game of a random length (the legal moves come
from stockfish's "go perft 1"); the FEN of every reached position is read back
with stockfish's "d". Each position is then counted to the given depth by
stockfish ("go perft N") and by kelvaro's own "perft" command ("setboard FEN"
then "perft N" per position, reading the "nodes N" line it prints), which walks
the tree through the search's move picker; the two counts must agree.

Exit status 0 when every count agrees, 1 on any difference, 2 on a setup error.
"""
import argparse
import os
import random
import subprocess
import sys

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


class Stockfish:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     universal_newlines=True, bufsize=1)
        self.send("uci")
        self.read_until(lambda line: line == "uciok")
        self.send("isready")
        self.read_until(lambda line: line == "readyok")

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def read_until(self, done):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended unexpectedly")
            line = line.rstrip("\n")
            lines.append(line)
            if done(line):
                return lines

    def perft(self, fen, depth):
        """Total count and the per-move counts of "go perft depth"."""
        self.send("position fen " + fen)
        self.send("go perft %d" % depth)
        lines = self.read_until(lambda line: line.startswith("Nodes searched"))
        divide = {}
        for line in lines:
            if ": " in line and not line.startswith("Nodes"):
                move, count = line.split(": ", 1)
                divide[move.strip()] = int(count)
        return int(lines[-1].split(":")[1]), divide

    def legal_moves(self, fen):
        return sorted(self.perft(fen, 1)[1].keys())

    def fen_after(self, fen, move):
        self.send("position fen %s moves %s" % (fen, move))
        self.send("d")
        lines = self.read_until(lambda line: line.startswith("Checkers"))
        for line in lines:
            if line.startswith("Fen: "):
                return line[5:].strip()
        raise RuntimeError("no Fen line from stockfish")

    def close(self):
        self.send("quit")
        self.proc.wait()


def reference_fens(epd_path):
    fens = [START_FEN]
    if epd_path and os.path.exists(epd_path):
        with open(epd_path) as f:
            for line in f:
                fen = line.split(";")[0].strip()
                if fen:
                    fens.append(fen)
    return fens


def random_positions(sf, seeds, count, max_plies, rng):
    """count positions, each the end of a random game from one of the seeds."""
    out = []
    while len(out) < count:
        fen = rng.choice(seeds)
        for _ in range(rng.randint(0, max_plies)):
            moves = sf.legal_moves(fen)
            if not moves:
                break
            fen = sf.fen_after(fen, rng.choice(moves))
        out.append(fen)
    return out


def counts_from_engine(engine_binary, workdir, jobs):
    """Counts from the engine's "perft" command (prints "nodes N")."""
    script = "".join("setboard %s\nperft %d\n" % (fen, depth) for fen, depth in jobs) + "quit\n"
    result = subprocess.run([engine_binary], input=script, cwd=workdir, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, universal_newlines=True)
    counts = [int(line.split()[1]) for line in result.stdout.splitlines()
              if line.startswith("nodes ") and len(line.split()) == 2]
    if len(counts) != len(jobs):
        sys.stderr.write(result.stdout[-2000:])
        raise RuntimeError("the engine printed %d counts for %d positions" % (len(counts), len(jobs)))
    return counts


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--positions", type=int, default=300)
    ap.add_argument("--depth", type=int, default=3)
    ap.add_argument("--max-plies", type=int, default=80, help="longest random game")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--stockfish", default="stockfish")
    ap.add_argument("--engine-binary", default=os.path.join(root, "build", "kelvaro"))
    ap.add_argument("--engine-dir", default=os.path.join(root, "engine"),
                    help="working directory of the engine (holds kelvaro.ini)")
    ap.add_argument("--epd", default=os.path.join(root, "tests", "data", "perft_standard.epd"))
    args = ap.parse_args()

    rng = random.Random(args.seed)
    try:
        sf = Stockfish(args.stockfish)
    except OSError as e:
        print("cannot start stockfish (%s): %s" % (args.stockfish, e))
        return 2
    fens = random_positions(sf, reference_fens(args.epd), args.positions, args.max_plies, rng)
    jobs = [(fen, args.depth) for fen in fens]
    expected = [sf.perft(fen, depth)[0] for fen, depth in jobs]

    try:
        got = counts_from_engine(args.engine_binary, args.engine_dir, jobs)
    except (OSError, RuntimeError) as e:
        print("kelvaro counts unavailable: %s" % e)
        sf.close()
        return 2

    bad = 0
    for (fen, depth), want, have in zip(jobs, expected, got):
        if want != have:
            bad += 1
            print("MISMATCH depth %d: stockfish %d, kelvaro %d\n  %s" % (depth, want, have, fen))
            # One level down, to point at the move whose subtree differs.
            _, divide = sf.perft(fen, depth)
            print("  stockfish per move: %s" % " ".join("%s:%d" % kv for kv in sorted(divide.items())))
    sf.close()
    total = sum(expected)
    print("%d positions, depth %d, %d leaves: %s" % (len(jobs), args.depth, total,
                                                    "all agree" if bad == 0 else "%d differ" % bad))
    return 0 if bad == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
