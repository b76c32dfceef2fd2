#!/usr/bin/env bash
# Book building on real games: each PGN file of a folder is first cleaned of
# what the builder does not accept (games from set-up positions, NAGs,
# variations) with Debian's pgn-extract, then built into a book of its own;
# the books are merged into book.dat, and the engine shows the book moves of
# the start position and of the position after 1. e4 from it. Prints the
# builder's counts and the wall time of each step.
#
# usage: bench/book_build_real.sh [pgn folder] [half-moves] [path/to/kelvaro]
#        (defaults: data/, the repository's shipped games, 40, build/kelvaro)
# Any folder of PGN files serves; with two files or more, the books of the
# first two are merged.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: bench/book_build_real.sh [pgn folder] [half-moves] [path/to/kelvaro]"
pgn_dir=${1:-$here/data}
[ -d "$pgn_dir" ] || { echo "no folder $pgn_dir"; echo "$usage"; exit 1; }
pgn_dir=$(cd "$pgn_dir" && pwd)
compgen -G "$pgn_dir/*.pgn" >/dev/null || { echo "no .pgn file in $pgn_dir"; echo "$usage"; exit 1; }
half_moves=${2:-40}
engine=${3:-$here/build/kelvaro}
export PATH="$PATH:/usr/games"
command -v pgn-extract >/dev/null || { echo "pgn-extract not installed (apt-get install pgn-extract)"; exit 1; }
[ -x "$engine" ] || { echo "no engine at $engine (build it first: ./run.sh builds build/kelvaro)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "# book benchmark" > "$work/kelvaro.ini"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# The engine's answers after its start-up lines, without the per-game counter.
engine_says() { (cd "$work" && printf '%s\nquit\n' "$1" | "$engine") | tr '\r' '\n' |
  sed -e '1,/^Process \[0\/1\]/d' -e '/^Game [0-9]*\t*$/d' -e '/terminated\.$/d' -e '/^Bye Bye$/d'; }

books=()
for pgn in "$pgn_dir"/*.pgn; do
  name=$(basename "$pgn" .pgn)
  games=$(grep -c '^\[Result ' "$pgn" || true)
  t0=$(now_ms)
  pgn-extract --nosetuptags -N -V -s -o "$work/$name.clean.pgn" "$pgn" 2>/dev/null
  t1=$(now_ms)
  kept=$(grep -c '^\[Result ' "$work/$name.clean.pgn" || true)
  echo "== $name: $games games, $kept kept by pgn-extract ($((t1 - t0)) ms)"
  t0=$(now_ms)
  engine_says "build $name.clean.pgn $name.bin 1000000 $half_moves both"
  t1=$(now_ms)
  echo "build time (engine start to end): $((t1 - t0)) ms"
  books+=("$name.bin")
done

if [ "${#books[@]}" -ge 2 ]; then
  echo "== merge"
  t0=$(now_ms)
  engine_says "merge ${books[0]} ${books[1]} book.dat 1 1"
  t1=$(now_ms)
  echo "merge time: $((t1 - t0)) ms"
else
  cp "$work/${books[0]}" "$work/book.dat"
fi
echo "== book moves of the start position and after 1. e4"
engine_says "$(printf 'book\nforce\ne2e4\nbook')"
