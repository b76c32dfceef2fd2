#!/usr/bin/env python3
"""Scores a "runsearch" output against the bm/am moves of its EPD file.

The engine's choice for a position is the first move of the last thinking
line before that position's statistics; the EPD's moves are in standard
algebraic notation and are matched by piece, destination, promotion and any
disambiguation they carry.

usage: wac_score.py suite.epd output.txt
"""
import re
import sys


def parse_san(san):
    """(piece, from_file, from_rank, to, promotion) of a SAN move."""
    san = san.rstrip("+#!?")
    if san.startswith("O-O-O") or san.startswith("0-0-0"):
        return ("K", "e", None, "c?", None)
    if san.startswith("O-O") or san.startswith("0-0"):
        return ("K", "e", None, "g?", None)
    promotion = None
    if "=" in san:
        san, promotion = san.split("=")[0], san.split("=")[1][:1]
    elif san[-1] in "QRBN" and san[0].islower():
        san, promotion = san[:-1], san[-1]
    piece = san[0] if san[0] in "KQRBN" else "P"
    body = san[1:] if piece != "P" else san
    body = body.replace("x", "").replace("-", "")
    to = body[-2:]
    hint = body[:-2]
    from_file = next((c for c in hint if c in "abcdefgh"), None)
    from_rank = next((c for c in hint if c in "12345678"), None)
    return (piece, from_file, from_rank, to, promotion)


def parse_lan(lan):
    """(piece, from, to, promotion) of the engine's long algebraic move."""
    m = re.match(r"([KQRBN]?)([a-h][1-8])[-x]([a-h][1-8])(?:=([QRBN]))?", lan)
    if not m:
        return None
    return (m.group(1) or "P", m.group(2), m.group(3), m.group(4))


def same_move(san, lan):
    s = parse_san(san)
    e = parse_lan(lan)
    if e is None:
        return False
    piece, from_file, from_rank, to, promotion = s
    if piece != e[0] or (promotion or None) != (e[3] or None):
        return False
    if to.endswith("?"):  # castling: the king's two-square move
        return e[1][0] == "e" and e[2][0] == to[0] and e[1][1] == e[2][1]
    if to != e[2]:
        return False
    if from_file and e[1][0] != from_file:
        return False
    if from_rank and e[1][1] != from_rank:
        return False
    return True


def main():
    epd_lines = [l for l in open(sys.argv[1]) if l.strip()]
    output = open(sys.argv[2]).read().split("\n")
    choices = []
    last = None
    thinking = re.compile(r"^-?\d+ -?\d+ \d+ \d+  (\S+)")
    for line in output:
        m = thinking.match(line)
        if m:
            last = m.group(1)
        elif line.startswith("********** "):
            choices.append(last)
            last = None
    solved = 0
    for i, line in enumerate(epd_lines):
        ident = re.search(r'id "([^"]*)"', line)
        ident = ident.group(1) if ident else str(i + 1)
        bm = re.search(r"\bbm ([^;]*);", line)
        am = re.search(r"\bam ([^;]*);", line)
        choice = choices[i] if i < len(choices) else None
        ok = False
        if choice:
            if bm:
                ok = any(same_move(s, choice) for s in bm.group(1).split())
            elif am:
                ok = not any(same_move(s, choice) for s in am.group(1).split())
        if ok:
            solved += 1
        else:
            want = ("bm " + bm.group(1)) if bm else ("am " + am.group(1) if am else "?")
            print(f"missed {ident}: played {choice}, {want}")
    print(f"solved {solved} of {len(epd_lines)}")


if __name__ == "__main__":
    main()
