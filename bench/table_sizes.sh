#!/usr/bin/env bash
# Time to depth for several table sizes: searches the positions of
# bench/speed_positions.epd to a fixed depth on one thread ("sd N",
# "runsearch") with each set of sizes, the sets in turn, several rounds,
# and prints for each set the best user and wall time of a round and the
# nodes searched. Larger tables change the trees (more is remembered), so
# the nodes differ from set to set; the time to reach the depth is what
# counts. One set a word list in quotes; "" keeps the program's own small
# tables.
#
# usage: bench/table_sizes.sh [--depth 12] [--rounds 3] [--engine build/kelvaro]
#                             ["" "ht 16 pht 1 eht 1" "ht 64 pht 4 eht 4" ...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
depth=12
rounds=3
engine=$here/build/kelvaro
while [ $# -gt 0 ]; do
  case "$1" in
    --depth) depth=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --engine) engine=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  set -- "" "ht 16 pht 1 eht 1" "ht 64 pht 4 eht 4" "ht 256 pht 16 eht 16"
fi
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/bench/speed_positions.epd" "$work/positions.epd"
printf 'sd %s\nrunsearch positions.epd\n' "$depth" > "$work/input.txt"

declare -A best_user best_wall nodes
for round in $(seq 1 "$rounds"); do
  for tables in "$@"; do
    # The sizes go into kelvaro.ini, one command a line, as a user sets them.
    { echo "# table sizes"; echo "$tables" | awk '{for (i = 1; i < NF; i += 2) print $i, $(i + 1)}'; } \
      > "$work/kelvaro.ini"
    start=$(date +%s.%N)
    ( cd "$work" && TIMEFORMAT=%U && { time "$engine" < input.txt > run.out; } 2> run.time )
    wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {print b - a}')
    user=$(tail -1 "$work/run.time")
    if grep -q '^Error' "$work/run.out"; then grep '^Error' "$work/run.out"; exit 1; fi
    n=$(grep '^nodes = ' "$work/run.out" | awk '{n += $3} END {print n + 0}')
    key=${tables:-none}
    nodes[$key]=$n
    best_user[$key]=$(awk -v a="$user" -v b="${best_user[$key]:-}" 'BEGIN {print (b == "" || a < b) ? a : b}')
    best_wall[$key]=$(awk -v a="$wall" -v b="${best_wall[$key]:-}" 'BEGIN {print (b == "" || a < b) ? a : b}')
    printf 'round %d  %-24s user %7.2f s  wall %7.2f s  nodes %s\n' "$round" "$key" "$user" "$wall" "$n"
  done
done

echo
echo "depth $depth, $(grep -c . "$work/positions.epd") positions, one thread, best of $rounds rounds"
printf '%-24s %10s %10s %12s %12s\n' tables "user s" "wall s" nodes "speed-up"
first=""
for tables in "$@"; do
  key=${tables:-none}
  [ -n "$first" ] || first=${best_user[$key]}
  printf '%-24s %10.2f %10.2f %12s %12.2f\n' "$key" "${best_user[$key]}" "${best_wall[$key]}" \
    "${nodes[$key]}" "$(awk -v a="$first" -v b="${best_user[$key]}" 'BEGIN {print a / b}')"
done
