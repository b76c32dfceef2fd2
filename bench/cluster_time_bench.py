#!/usr/bin/env python3
"""Move times of runs of several processes started by mpiexec, as a GUI
sees them: from the line "go" to the line "move".

overrun: every position of bench/openings.fen (the first --positions) is
    searched at "st --st" by each configuration PxT (P processes of T
    threads); prints the largest and the mean overrun of the fixed time,
    and how many runs did not end within 30 s of "quit".
peers: process 0 beside tests' lagging_peer (silent, slow, refusing):
    the worst move time at "st 2" over the positions, the time from "?"
    to the move (searches at "st 60", "?" after 1.5 s), and the time from
    "quit" to the end of the run.

usage: bench/cluster_time_bench.py overrun [--engine build/kelvaro]
           [--configs 4x1,2x2] [--positions 12] [--st 5] [--ini "..."]
       bench/cluster_time_bench.py peers [--engine build/kelvaro]
           [--peer build/tests/lagging_peer] [--positions 4] [--delay 8000]
"""
import argparse
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


class Run:
    """One mpiexec run with its output lines time-stamped as they come."""

    def __init__(self, command, ini):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "kelvaro.ini"), "w") as f:
            f.write(ini.replace(";", "\n") + "\n")
        self.process = subprocess.Popen(command, cwd=self.folder.name, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, bufsize=1)
        self.lines = queue.Queue()
        self.started = False
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put((time.monotonic(), line))
        self.lines.put((time.monotonic(), None))

    def set_up(self, text):
        """Sends "new", "force" and text once the run has started, and gives
        the engine time to take them (clearing the tables takes a while), so
        that the time of "go" is the search's own."""
        if not self.started:
            self.started = self.wait_for("Process [0/") is not None
        self.send("new\nforce\n" + text)
        time.sleep(1.0)

    def send(self, text):
        self.process.stdin.write(text)
        self.process.stdin.flush()
        return time.monotonic()

    def wait_for(self, start, timeout=120):
        """The time at which a line beginning with start came, or None."""
        limit = time.monotonic() + timeout
        while True:
            try:
                at, line = self.lines.get(timeout=max(0.01, limit - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            if line.startswith(start):
                return at

    def quit(self, timeout=30):
        """Seconds from "quit" to the end of the run, or None if it hung."""
        sent = self.send("quit\n")
        try:
            self.process.wait(timeout=timeout)
            return time.monotonic() - sent
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        finally:
            self.folder.cleanup()


def fens(count):
    with open(os.path.join(HERE, "openings.fen")) as f:
        return [line.strip() for line in f if line.strip()][:count]


def overrun(args):
    print("st %d, %d positions, ini: %s" % (args.st, args.positions, args.ini or "-"))
    print("%-6s %12s %12s %10s" % ("config", "max over s", "mean over s", "end hangs"))
    for config in args.configs.split(","):
        processes, threads = (int(x) for x in config.split("x"))
        overs, hangs = [], 0
        for fen in fens(args.positions):
            run = Run(["mpiexec", "-n", str(processes), args.engine],
                      "mt %d;%s" % (threads, args.ini))
            run.set_up("setboard %s\nst %d\n" % (fen, args.st))
            sent = run.send("go\n")
            moved = run.wait_for("move ", timeout=args.st + 120)
            if moved is None:
                sys.exit("no move (%s, %s)" % (config, fen))
            overs.append(moved - sent - args.st)
            if args.verbose:
                print("  %.3f  %s" % (overs[-1], fen))
            if run.quit() is None:
                hangs += 1
        print("%-6s %12.3f %12.3f %10d" % (config, max(overs), sum(overs) / len(overs), hangs))
        sys.stdout.flush()


def peers(args):
    print("process 0 (mt 1, cluster_depth 2) beside lagging_peer; slow answers after %d ms"
          % args.delay)
    print("%-9s %16s %16s %10s" % ("peer", "worst st 2 s", "worst ? to move s", "quit s"))
    for mode in ("silent", "slow", "refusing"):
        run = Run(["mpiexec", "-n", "1", args.engine, ":", "-n", "1", args.peer, mode,
                   str(args.delay)], "cluster_depth 2")
        worst_move = worst_now = 0.0
        for fen in fens(args.positions):
            run.set_up("setboard %s\nst 2\n" % fen)
            sent = run.send("go\n")
            moved = run.wait_for("move ")
            if moved is None:
                sys.exit("no move at st 2 (%s, %s)" % (mode, fen))
            worst_move = max(worst_move, moved - sent)
            run.set_up("setboard %s\nst 60\n" % fen)
            run.send("go\n")
            time.sleep(1.5)
            asked = run.send("?\n")
            moved = run.wait_for("move ")
            if moved is None:
                sys.exit("no move after ? (%s, %s)" % (mode, fen))
            worst_now = max(worst_now, moved - asked)
        ended = run.quit()
        print("%-9s %16.3f %16.3f %10s" % (mode, worst_move, worst_now,
                                          "hung" if ended is None else "%.3f" % ended))
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["overrun", "peers"])
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "kelvaro"))
    parser.add_argument("--peer", default=os.path.join(ROOT, "build", "tests", "lagging_peer"))
    parser.add_argument("--configs", default="4x1,2x2")
    parser.add_argument("--positions", type=int, default=None)
    parser.add_argument("--st", type=int, default=5)
    parser.add_argument("--delay", type=int, default=8000)
    parser.add_argument("--ini", default="", help="extra ini lines, separated by ';'")
    parser.add_argument("--verbose", action="store_true", help="the overrun of every position")
    args = parser.parse_args()
    # The runs start in folders of their own.
    args.engine = os.path.abspath(args.engine)
    args.peer = os.path.abspath(args.peer)
    if args.what == "peers" and not os.access(args.peer, os.X_OK):
        # A test program: ./run.sh does not build it.
        sys.exit("no test peer at %s (build it: cmake --build build --target lagging_peer)"
                 % args.peer)
    if args.what == "overrun":
        args.positions = args.positions or 12
        overrun(args)
    else:
        args.positions = args.positions or 4
        peers(args)


if __name__ == "__main__":
    main()
