#!/usr/bin/env python3
"""Search speed at one thread: kelvaro's nodes per second on fixed positions
(from its statistics line) beside glaurung's and toga2's on the same
positions in the same run (from their last UCI "info ... nps" line), and
the ratios.

usage: bench/nps.py [--seconds 5] [--engine build/kelvaro]
"""
import argparse
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

POSITIONS = [
    ("start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
    ("middlegame", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 9"),
    ("endgame", "8/5pk1/6p1/3R4/5P2/r5PP/5K2/8 w - - 0 40"),
    ("pawns", "8/pp3k2/2p1p3/3pPp2/3P1P2/2P3K1/PP6/8 w - - 0 30"),
]

UCI = {
    "glaurung": ("/usr/games/glaurung", "Threads"),
    "toga2": ("/usr/games/toga2", "Number of Threads"),
}


def kelvaro_nps(engine, seconds):
    work = tempfile.mkdtemp(prefix="nps-")
    with open(os.path.join(work, "kelvaro.ini"), "w") as f:
        f.write("# speed\n")
    with open(os.path.join(work, "positions.epd"), "w") as f:
        for _, fen in POSITIONS:
            f.write(" ".join(fen.split()[:4]) + "\n")
    # No "quit": a line sent after "runsearch" would be read while it searches.
    out = subprocess.run([engine], cwd=work, input=f"st {seconds}\nrunsearch positions.epd\n",
                         capture_output=True, text=True).stdout
    return [int(n) for n in re.findall(r"^nodes = \d+ <\d+ qnodes> time = \d+ms nps = (\d+)$",
                                       out, re.M)]


def uci_nps(command, threads_option, fen, seconds):
    p = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    p.stdin.write(f"uci\nsetoption name {threads_option} value 1\nisready\n"
                  f"position fen {fen}\ngo movetime {seconds * 1000}\n")
    p.stdin.flush()
    nps = None
    for line in p.stdout:
        m = re.search(r"\bnps (\d+)", line)
        if m:
            nps = int(m.group(1))
        if line.startswith("bestmove"):
            break
    p.stdin.write("quit\n")
    p.stdin.flush()
    p.wait()
    return nps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "kelvaro"))
    args = parser.parse_args()
    kel = kelvaro_nps(os.path.abspath(args.engine), args.seconds)
    print(f"{'position':12} {'kelvaro':>10} {'glaurung':>10} {'toga2':>10} {'k/g':>6} {'k/t':>6}")
    totals = {"kelvaro": 0, "glaurung": 0, "toga2": 0}
    for i, (name, fen) in enumerate(POSITIONS):
        k = kel[i] if i < len(kel) else 0
        g = uci_nps(*UCI["glaurung"], fen, args.seconds) or 0
        t = uci_nps(*UCI["toga2"], fen, args.seconds) or 0
        totals["kelvaro"] += k
        totals["glaurung"] += g
        totals["toga2"] += t
        print(f"{name:12} {k:>10} {g:>10} {t:>10} {k / g if g else 0:>6.2f} {k / t if t else 0:>6.2f}")
    k, g, t = totals["kelvaro"], totals["glaurung"], totals["toga2"]
    print(f"{'sum':12} {k:>10} {g:>10} {t:>10} {k / g if g else 0:>6.2f} {k / t if t else 0:>6.2f}")


if __name__ == "__main__":
    main()
