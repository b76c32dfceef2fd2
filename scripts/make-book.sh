#!/usr/bin/env bash
# make-book.sh - makes the opening book the engine reads, FOLDER/book.dat,
# from a PGN file of games with the engine's own "build" command, when
# FOLDER holds no book.dat yet. A book.dat that is there (made before, or
# built or merged from other games) is kept: remove it to have it made anew.
# Exits 1, with the engine's message, when the games give no book.
#
# usage: scripts/make-book.sh ENGINE FOLDER PGN
# (./run.sh runs it through the build target book_data: build/kelvaro,
# engine/ and the shipped games data/site-b-games.pgn.)
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 ENGINE FOLDER PGN" >&2
  exit 2
fi
engine=$(realpath "$1")
folder=$2
pgn=$(realpath "$3")
book="$folder/book.dat"
[ -e "$book" ] && exit 0

# The first 39 half-moves of every game, both sides; the table size is far
# above the positions of a few thousand games (memory is taken as they come).
half_moves=40
table_size=200000

# A folder of its own beside the book, so that the finished book is put in
# place with one rename: an empty kelvaro.ini (the engine needs one, and
# FOLDER's own may start threads or keep logs), and the games under a name
# without blanks (the engine cuts its words at blanks).
work=$(mktemp -d "$folder/.book-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "# making the opening book" >"$work/kelvaro.ini"
ln -s "$pgn" "$work/games.pgn"
(cd "$work" && "$engine" build games.pgn book.dat "$table_size" "$half_moves" both quit </dev/null) |
  tr '\r' '\n' | grep -v '^Game ' >"$work/output.txt" || true
if grep -qx 'Finished' "$work/output.txt" && [ -s "$work/book.dat" ]; then
  mv -n "$work/book.dat" "$book"
  echo "Opening book $book made from $3:" $(grep '_positions' "$work/output.txt")
else
  sed -e '1,/^Process \[0\/1\]/d' -e '/terminated\.$/d' -e '/^Bye Bye$/d' "$work/output.txt" >&2
  echo "make-book.sh: no opening book made from $3" >&2
  exit 1
fi
