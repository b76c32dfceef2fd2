#!/usr/bin/env python3
"""Plays kelvaro against a Debian engine under xboard and reports the result.

xboard runs without a window (-noGUI, inside xvfb-run), plays the games from
bench/openings.fen (each opening twice, colours reversed), and saves them
to a PGN file with its debug file beside it. xboard stays up after the last
game, so this script watches the PGN file and ends xboard itself once all
games are in, or when no game has ended for too long (a stalled game).

Prints wins, draws and losses from kelvaro's side and every abnormal end:
illegal moves, time forfeits, crashes and disconnects, false claims, found
in the PGN's result comments and in xboard's debug file.

usage: bench/match.py OPPONENT [--games N] [--tc 40/1 | --tc 1+1 | --tc 0:10+0.1]
                      [--ponder] [--engine build/kelvaro] [--processes N] [--out DIR]
                      [--threads N] [--opponent-threads M] [--hash MB]
                      [--ini FILE] [--opponent-ini FILE]
OPPONENT: fairymax, phalanx, gnuchess, glaurung, toga2 (the last three run as
UCI engines through polyglot), or kelvaro (the same program as opponent, with
its own thread count).

Kelvaro plays as a user gets it: with the shipped engine/kelvaro.ini (its
table sizes), and with engine/book.dat and the bitbases of engine/vorn/ when
they are there. --ini plays with another configuration instead (--ini
/dev/null: none, the program's own small tables); --opponent-ini gives the
kelvaro opponent its own (default: the same as --ini). The match's own
lines are added after the file's: resign 1000, and "mt" from --threads
(kelvaro) or --opponent-threads (the kelvaro opponent, and the threads of
glaurung or toga2); --hash adds "ht MB" to both kelvaro configurations.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

OPPONENTS = {
    # name: (command, is_uci)
    "fairymax": ("/usr/games/fairymax", False),
    "phalanx": ("/usr/games/phalanx", False),
    # Debian's gnuchess 6.2.7 aborts in xboard mode ("buffer overflow
    # detected" on its first command); its UCI mode works.
    "gnuchess": ("/usr/games/gnuchess -u", True),
    # Glaurung starts with 7 threads; -smpCores 1 below makes polyglot set
    # its Threads option to 1.
    "glaurung": ("/usr/games/glaurung", True),
    "toga2": ("/usr/games/toga2", True),
    # The engine itself (the --engine program), in a folder of its own.
    "kelvaro": (None, False),
}

# Result comments that mean the game did not end over the board.
ABNORMAL = re.compile(
    r"illegal|forfeit|on time|time ?out|crash|exit|disconnect|false|stall|"
    r"unexpected|connection|killed|aborted|lost contact", re.I)
DEBUG_TROUBLE = re.compile(
    r"Illegal move|illegal move|forfeits|exited unexpectedly|terminated|"
    r"Error \(|crash|segmentation|core dumped|lost connection|overflow", re.I)
# Lines that only show a protocol word one side does not know (phalanx's
# "Illegal move: computer", the second word of "name Fairy-Max 5.0b"):
# noise, unless the word is a move.
UNKNOWN_WORD = re.compile(r"(?:Error \(unknown command\)|Illegal move): (\S+)")
MOVE_WORD = re.compile(r"^[a-h][1-8][a-h][1-8][qrbnQRBN]?$")


def is_trouble(line):
    if not DEBUG_TROUBLE.search(line):
        return False
    unknown = UNKNOWN_WORD.search(line)
    return not unknown or bool(MOVE_WORD.match(unknown.group(1)))


def parse_tc(text):
    """xboard options for a time control: 40/1 (moves/minutes) or base+inc."""
    if "/" in text:
        moves, minutes = text.split("/")
        return ["-mps", moves, "-tc", minutes, "-inc", "-1"]
    base, inc = text.split("+")
    return ["-tc", base, "-inc", inc]


def count_games(pgn_path):
    if not os.path.exists(pgn_path):
        return 0
    with open(pgn_path, errors="replace") as f:
        return len(re.findall(r'^\[Result "', f.read(), re.M))


def games_of(pgn_path):
    """(white, black, result, comment of the result) of each saved game."""
    with open(pgn_path, errors="replace") as f:
        text = f.read()
    games = []
    for block in re.split(r"\n(?=\[Event )", text):
        white = re.search(r'^\[White "([^"]*)"', block, re.M)
        black = re.search(r'^\[Black "([^"]*)"', block, re.M)
        result = re.search(r'^\[Result "([^"]*)"', block, re.M)
        if not (white and black and result):
            continue
        comments = re.findall(r"\{([^}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", block.strip())
        games.append((white.group(1), black.group(1), result.group(1),
                      comments[-1] if comments else ""))
    return games


def write_engine_folder(folder, ini_path, threads, hash_mb):
    """A working folder for kelvaro: the configuration of ini_path with the
    match's lines after it, and the shipped book and bitbases beside it."""
    os.makedirs(os.path.join(folder, "log"), exist_ok=True)
    with open(ini_path, errors="replace") as f:
        text = f.read()
    with open(os.path.join(folder, "kelvaro.ini"), "w") as f:
        f.write(f"# {os.path.abspath(ini_path)}\n{text}\n")
        f.write(f"# match settings\nresign 1000\nmt {threads}\n")
        if hash_mb:
            f.write(f"ht {hash_mb}\n")
    for name in ("book.dat", "vorn"):
        shipped = os.path.join(ROOT, "engine", name)
        if os.path.exists(shipped) and not os.path.lexists(os.path.join(folder, name)):
            os.symlink(shipped, os.path.join(folder, name))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("opponent", choices=sorted(OPPONENTS))
    parser.add_argument("--games", type=int, default=20)
    parser.add_argument("--tc", default="0:10+0.1")
    parser.add_argument("--ponder", action="store_true")
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "kelvaro"))
    parser.add_argument("--processes", type=int, default=1,
                        help="run kelvaro as N processes under mpiexec")
    parser.add_argument("--out", default=None)
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--hash", type=int, default=0,
                        help="megabytes of transposition table per kelvaro thread (ht); "
                        "0 keeps the configuration's")
    parser.add_argument("--ini", default=os.path.join(ROOT, "engine", "kelvaro.ini"),
                        help="kelvaro's configuration (default: the shipped engine/kelvaro.ini)")
    parser.add_argument("--opponent-ini", default=None,
                        help="the kelvaro opponent's configuration (default: as --ini)")
    parser.add_argument("--opponent-threads", type=int, default=1)
    parser.add_argument("--stall", type=int, default=600,
                        help="seconds without a finished game before it counts as stalled")
    parser.add_argument("--report-only", action="store_true",
                        help="only report on the games already in --out")
    args = parser.parse_args()
    if args.report_only:
        report(args, os.path.abspath(args.out), time.time(), False, 0)
        return

    engine = os.path.abspath(args.engine)
    if not os.access(engine, os.X_OK):
        sys.exit(f"no engine at {engine}")
    out = os.path.abspath(args.out or tempfile.mkdtemp(prefix=f"match-{args.opponent}-"))
    os.makedirs(out, exist_ok=True)
    kdir = os.path.join(out, "kelvaro")
    odir = os.path.join(out, "opponent")
    for ini in (args.ini, args.opponent_ini):
        if ini is not None and not os.path.isfile(ini) and ini != os.devnull:
            sys.exit(f"no configuration file {ini}")
    write_engine_folder(kdir, args.ini, args.threads, args.hash)
    os.makedirs(odir, exist_ok=True)
    shutil.copy(os.path.join(HERE, "openings.fen"), os.path.join(out, "openings.fen"))
    pgn = os.path.join(out, "games.pgn")
    debug = os.path.join(out, "debug.txt")

    command, uci = OPPONENTS[args.opponent]
    if args.opponent == "kelvaro":
        command = engine
        write_engine_folder(odir, args.opponent_ini or args.ini, args.opponent_threads, args.hash)
    engine_command = engine if args.processes <= 1 else f"mpiexec -n {args.processes} {engine}"
    xboard = ["xvfb-run", "-a", "/usr/games/xboard", "-noGUI",
              "-fcp", engine_command, "-fd", kdir, "-fn", "Kelvaro",
              "-mg", str(args.games), "-lpf", os.path.join(out, "openings.fen"), "-lpi", "-2",
              "-sgf", pgn, "-debug", "-nameOfDebugFile", debug,
              "-autoCallFlag", "true", "-testClaims", "true", "-matchPause", "1000",
              "-scp", command, "-sd", odir, "-sn", f"Opponent-{args.opponent}",
              "-smpCores", str(args.opponent_threads), "-defaultHashSize", "32",
              "-ponder" if args.ponder else "-xponder",
              "-saveSettingsOnExit", "false"] + parse_tc(args.tc)
    if uci:
        xboard += ["-sUCI"]
    start = time.time()
    env = dict(os.environ, PATH=os.environ.get("PATH", "") + ":/usr/games")
    proc = subprocess.Popen(xboard, cwd=out, env=env, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(out, "xboard-stderr.txt"), "w"),
                            start_new_session=True)
    last_count, last_change, stalled = 0, time.time(), False
    try:
        while proc.poll() is None:
            time.sleep(2)
            n = count_games(pgn)
            if n != last_count:
                last_count, last_change = n, time.time()
            if n >= args.games:
                time.sleep(2)
                break
            if time.time() - last_change > args.stall:
                stalled = True
                break
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGTERM)
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()

    report(args, out, start, stalled, last_count)


def report(args, out, start, stalled, last_count):
    pgn = os.path.join(out, "games.pgn")
    debug = os.path.join(out, "debug.txt")
    wins = draws = losses = 0
    abnormal = []
    games = games_of(pgn) if os.path.exists(pgn) else []
    for i, (white, black, result, comment) in enumerate(games, 1):
        kelvaro_white = white.lower().startswith("kelvaro")
        if result == "1/2-1/2":
            draws += 1
        elif (result == "1-0") == kelvaro_white and result in ("1-0", "0-1"):
            wins += 1
        elif result in ("1-0", "0-1"):
            losses += 1
        if result == "*" or ABNORMAL.search(comment):
            abnormal.append(f"game {i} ({white} - {black}) {result} {{{comment}}}")
    if stalled:
        abnormal.append(f"stalled: no game ended for {args.stall} s after game {last_count}")
    trouble = []
    if os.path.exists(debug):
        with open(debug, errors="replace") as f:
            for line in f:
                if is_trouble(line):
                    trouble.append(line.rstrip()[:200])
    score = wins + draws / 2
    played = wins + draws + losses
    print(f"kelvaro vs {args.opponent} at {args.tc}{' ponder' if args.ponder else ''}: "
          f"+{wins} ={draws} -{losses} of {played} games, score {score}/{played} "
          f"({100 * score / played if played else 0:.0f}%) in {time.time() - start:.0f} s")
    for line in abnormal:
        print("abnormal:", line)
    for line in trouble[:40]:
        print("debug file:", line)
    if not args.report_only:
        print(f"kelvaro's configuration: {os.path.abspath(args.ini)}"
              + (f", the opponent's: {os.path.abspath(args.opponent_ini)}"
                 if args.opponent == "kelvaro" and args.opponent_ini else ""))
    print(f"games and debug file in {out}")


if __name__ == "__main__":
    main()
