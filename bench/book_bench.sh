#!/usr/bin/env bash
# Book-building time against the number of games. Makes PGN files of random
# legal games at run time (bench/random_games.cpp: the engine's own move
# generator, 60 half-moves a game, a fixed seed, so every run reads the
# same games), then builds a book of the first 40 half-moves of each game
# with the engine's "build" command and prints games, positions and
# seconds (wall time of the whole run, engine start-up included: the line
# of 0 games shows that part). Random games reach new positions at nearly
# every move, the hardest case for finding a position's entry.
#
# The reference commit (default c84886c, built by bench/build_ref.sh)
# finds entries by a linear scan; it builds the smaller files only, and its
# books must be byte for byte the same.
#
# usage: bench/book_bench.sh [--games "12500 25000 50000 100000"]
#                            [--ref-games "1000 4000 16000"] [--ref COMMIT]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
games_list="12500 25000 50000 100000"
ref_games="1000 4000 16000"
ref=c84886c
while [ $# -gt 0 ]; do
  case "$1" in
    --games) games_list=$2; shift 2 ;;
    --ref-games) ref_games=$2; shift 2 ;;
    --ref) ref=$2; shift 2 ;;
    *) echo "unknown argument: $1"; exit 2 ;;
  esac
done

[ -f "$here/build/CMakeCache.txt" ] || cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j4 --target kelvaro random_games >/dev/null
engine=$here/build/kelvaro
ref_commit=$(git -C "$here" rev-parse --short "$ref")
ref_engine=""
[ -z "$ref_games" ] || ref_engine=$("$here/bench/build_ref.sh" "$ref_commit")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "# book benchmark" > "$work/kelvaro.ini"

now_ns() { date +%s%N; }

# build ENGINE GAMES BOOK -> "positions seconds"
build() {
  local t0 t1 out
  t0=$(now_ns)
  out=$(cd "$work" && echo "build games$2.pgn $3 20000000 40 both" | "$1" | tr '\r' '\n')
  t1=$(now_ns)
  echo "$out" | grep -q '^Finished$' || { echo "no book built from $2 games:"; echo "$out" | tail -5; exit 1; }
  local w b
  w=$(echo "$out" | sed -n 's/^w_positions //p')
  b=$(echo "$out" | sed -n 's/^b_positions //p')
  echo "$((w + b)) $(awk -v n=$((t1 - t0)) 'BEGIN {printf "%.2f", n / 1e9}')"
}

make_games() {
  [ -f "$work/games$1.pgn" ] || "$here/build/random_games" "$1" 60 1 > "$work/games$1.pgn"
}

printf '%-8s %-8s %10s %10s %12s\n' engine games positions seconds "ms/1000 g"
for n in 0 $games_list; do
  make_games "$n"
  read -r positions seconds <<< "$(build "$engine" "$n" "book$n.dat")"
  printf '%-8s %-8s %10s %10s %12s\n' current "$n" "$positions" "$seconds" \
    "$(awk -v s="$seconds" -v n="$n" 'BEGIN {print n ? sprintf("%.0f", s * 1e6 / n) : "-"}')"
done
for n in $ref_games; do
  make_games "$n"
  read -r positions seconds <<< "$(build "$ref_engine" "$n" "ref$n.dat")"
  printf '%-8s %-8s %10s %10s %12s\n' "$ref_commit" "$n" "$positions" "$seconds" \
    "$(awk -v s="$seconds" -v n="$n" 'BEGIN {printf "%.0f", s * 1e6 / n}')"
  build "$engine" "$n" "book$n.dat" >/dev/null
  if cmp -s "$work/ref$n.dat" "$work/book$n.dat"; then
    echo "         $n games: the two books are byte for byte the same"
  else
    echo "         $n games: the books DIFFER"
    exit 1
  fi
done
