#!/usr/bin/env bash
# Search speed against a reference commit on the same trees. Builds the
# engine at the reference commit (default c84886c, by bench/build_ref.sh)
# and at the work tree (build/), then searches the positions of
# bench/speed_positions.epd to a fixed depth on one thread with each,
# alternating the two engines, several rounds. Every thinking line (depth,
# score, nodes, principal variation; not the time) and every statistics
# line must be the same for both engines: a difference is printed and the
# script exits 1. Speed is the user processor time of a whole run, best of
# the rounds, which other work on the machine disturbs less than wall time;
# the ratio is reference time / current time (above 1: faster).
#
# usage: bench/speed.sh [--depth N] [--rounds R] [--ref COMMIT]
#                       [--tables "ht 4 pht 1 eht 1"] [--no-build]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
depth=11
rounds=5
ref=c84886c
tables="ht 4 pht 1 eht 1"
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --depth) depth=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --ref) ref=$2; shift 2 ;;
    --tables) tables=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    *) echo "unknown argument: $1"; exit 2 ;;
  esac
done

ref_commit=$(git -C "$here" rev-parse --short "$ref")
new_engine=$here/build/kelvaro
ref_engine=$here/build-ref/$ref_commit/build/kelvaro
if [ "$build" = 1 ]; then
  ref_engine=$("$here/bench/build_ref.sh" "$ref_commit")
  [ -f "$here/build/CMakeCache.txt" ] || cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$here/build" -j4 --target kelvaro >/dev/null
fi
for e in "$ref_engine" "$new_engine"; do
  [ -x "$e" ] || { echo "no engine at $e"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "# speed benchmark" > "$work/kelvaro.ini"
cp "$here/bench/speed_positions.epd" "$work/positions.epd"
# One command a line: each size command, then the depth and the run.
echo "$tables" | awk '{for (i = 1; i < NF; i += 2) print $i, $(i + 1)}' > "$work/input.txt"
printf 'sd %s\nrunsearch positions.epd\n' "$depth" >> "$work/input.txt"

# Runs one engine once: its output to $2.out, its user seconds to $2.time.
run_once() {
  local engine=$1 name=$2
  ( cd "$work" && TIMEFORMAT=%U && { time "$engine" < input.txt > "$name.out"; } 2> "$name.time" )
}

# The trees as printed: thinking lines without their time field, the node
# and quiescence counts of each statistics line, the position separators.
trees() {
  awk '/^[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ / {$3 = ""; print; next}
       /^nodes = / {print $1, $2, $3, $4, $5; next}
       /^\*+ [0-9]+ \*+$/ {print}' "$1"
}

best_ref=""
best_new=""
status=0
for round in $(seq 1 "$rounds"); do
  # Alternate which engine goes first, so that neither always meets the
  # same moment of the machine's load.
  if [ $((round % 2)) = 1 ]; then order="ref new"; else order="new ref"; fi
  for who in $order; do
    if [ "$who" = ref ]; then run_once "$ref_engine" ref; else run_once "$new_engine" new; fi
  done
  t_ref=$(tail -1 "$work/ref.time")
  t_new=$(tail -1 "$work/new.time")
  trees "$work/ref.out" > "$work/ref.trees"
  trees "$work/new.out" > "$work/new.trees"
  if ! [ -s "$work/ref.trees" ]; then
    echo "round $round: the reference printed no search"; exit 1
  fi
  if ! diff "$work/ref.trees" "$work/new.trees" > "$work/diff.txt"; then
    echo "round $round: the trees differ (< $ref_commit, > current):"
    head -40 "$work/diff.txt"
    status=1
  fi
  printf 'round %d: %s %6.2f s   current %6.2f s\n' "$round" "$ref_commit" "$t_ref" "$t_new"
  best_ref=$(awk -v a="$t_ref" -v b="$best_ref" 'BEGIN {print (b == "" || a < b) ? a : b}')
  best_new=$(awk -v a="$t_new" -v b="$best_new" 'BEGIN {print (b == "" || a < b) ? a : b}')
done

echo
echo "depth $depth, tables: $tables, $(grep -c . "$work/positions.epd") positions, $rounds rounds"
printf '%-4s %12s %10s %10s\n' pos nodes "ms $ref_commit" "ms current"
paste <(grep '^nodes = ' "$work/ref.out") <(grep '^nodes = ' "$work/new.out") |
  awk -F'\t' '{split($1, a, " "); split($2, b, " ");
               printf "%-4d %12s %10s %10s\n", NR, a[3], substr(a[8], 1, length(a[8]) - 2),
                      substr(b[8], 1, length(b[8]) - 2)}'
total_nodes=$(grep '^nodes = ' "$work/new.out" | awk '{n += $3} END {print n}')
echo "total nodes $total_nodes (the same for both: $([ $status = 0 ] && echo yes || echo NO))"
awk -v r="$best_ref" -v n="$best_new" -v nodes="$total_nodes" -v c="$ref_commit" 'BEGIN {
  printf "best user time: %s %.2f s (%.0f nodes/s), current %.2f s (%.0f nodes/s)\n", c, r, nodes / r, n, nodes / n
  printf "speed ratio current / %s: %.3f\n", c, r / n }'
exit $status
