#!/usr/bin/env bash
# windows_checks.sh - the checks of the Windows programs under wine, one per
# call (CTest runs each as a test):
#   windows_checks.sh prefix-create | prefix-remove
#   windows_checks.sh start PROGRAM        "protover 2" and perft 5
#   windows_checks.sh same-trees PROGRAM   fixed-depth node counts as on Linux
#   windows_checks.sh threads PROGRAM MAX  "mt 16" and a two-thread search
#   windows_checks.sh move-now PROGRAM     "?" during a search
#   windows_checks.sh analysis PROGRAM     a move and "exit" during analysis
#   windows_checks.sh quit PROGRAM         "quit" during a search
#   windows_checks.sh bitbase PROGRAM      vorndll64.dll from two paths, a KRK probe
#   windows_checks.sh bit-count PROGRAM instruction|software
#                                          the processor's bit count in the code, or none
#   windows_checks.sh table-memory PROGRAM one|per-thread
#                                          the transposition tables "mt 8" counts
#   windows_checks.sh one-write PROGRAM    every output line in one write, the log whole
# The programs run under the Windows test driver, so that they read real
# Windows pipes. Environment: WINE (wine64), WINEPREFIX, KELVARO_W64_DIR
# (the Windows build), KELVARO_LINUX_DIR (the Linux build, the judge) and
# OBJDUMP (MinGW's objdump).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
check="$1"
program="${2:-}"
export WINEDEBUG=-all

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Every folder of a check lives in one, removed when the check ends.
work="$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-w64.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# A folder of its own for one run, with an empty kelvaro.ini.
new_run_dir() {
  local dir
  dir="$(mktemp -d "$work/run.XXXXXX")"
  touch "$dir/kelvaro.ini"
  echo "$dir"
}

windows_path() { echo "Z:${1//\//\\}"; }

# Runs PROGRAM in DIR through the driver (with the driver's options that
# follow) with the script on standard input; the program's lines go to
# standard output.
run_windows() {
  local exe="$1" dir="$2"
  shift 2
  cat > "$dir/driver-script.txt"
  (cd "$dir" && "$WINE" "$KELVARO_W64_DIR/kelvaro_pipe_driver.exe" "$@" \
    "$(windows_path "$KELVARO_W64_DIR/$exe.exe")" driver-script.txt)
}

# Runs the Linux program in DIR with the lines on standard input.
run_linux() {
  local dir="$1"
  (cd "$dir" && "$KELVARO_LINUX_DIR/kelvaro")
}

# A search of five minutes on the engine's move, under way for 1.5 s: a
# move within the driver's minute of waiting comes from what was sent.
long_search='send new
send st 300
send go
sleep 1500'

# The thinking lines and statistics of a search without their times.
search_trace() {
  tr -d '\r' | sed -nE 's/^ *([0-9]+ -?[0-9]+) [0-9]+ ([0-9]+ .*)$/\1 \2/p; s/^(nodes = [0-9]+ <[0-9]+ qnodes>).*/\1/p'
}

case "$check" in
  prefix-create)
    rm -rf "$WINEPREFIX"
    "$WINE" wineboot --init >/dev/null 2>&1
    "${WINE%/*}/wineserver" -w 2>/dev/null || true
    [ -f "$WINEPREFIX/system.reg" ] || fail "no wine prefix in $WINEPREFIX"
    echo "wine prefix ready: $WINEPREFIX"
    ;;

  prefix-remove)
    "${WINE%/*}/wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;

  start)
    dir="$(new_run_dir)"
    out="$(run_windows "$program" "$dir" <<'SCRIPT'
send protover 2
wait feature done=1
send perft 5
wait nodes 
send quit
exit 0
SCRIPT
)" || fail "$program: $out"
    grep -q '^nodes 4865609$' <<<"$out" || fail "$program: perft 5 is not 4865609: $out"
    echo "$program answers protover 2 and counts perft 5 = 4865609"
    ;;

  same-trees)
    dir="$(new_run_dir)"
    cp "$here/same_trees.epd" "$dir/trees.epd"
    linux="$(printf 'sd 8\nrunsearch trees.epd\n' | run_linux "$dir" | search_trace)"
    windows="$(run_windows "$program" "$dir" <<'SCRIPT' | search_trace
send sd 8
send runsearch trees.epd
close
exit 0
SCRIPT
)" || fail "$program did not end its searches"
    [ "$(grep -c '^nodes = ' <<<"$linux")" -eq 4 ] || fail "the Linux program searched no four positions: $linux"
    diff <(echo "$linux") <(echo "$windows") || fail "$program searches other trees than the Linux program"
    echo "$program searches the Linux program's trees:"
    grep '^nodes = ' <<<"$windows"
    ;;

  threads)
    max="$3"
    dir="$(new_run_dir)"
    cp "$here/same_trees.epd" "$dir/trees.epd"
    out="$(run_windows "$program" "$dir" <<'SCRIPT'
send mt 16
send mt 2
send sd 9
send runsearch trees.epd
close
exit 0
SCRIPT
)" || fail "$program: $out"
    started="$(grep -c '^+ Thread [0-9]* started' <<<"$out" || true)"
    [ "$started" -eq $((max - 1)) ] || fail "$program: mt 16 started $started workers, not $((max - 1))"
    # A two-thread search of every position ends with its statistics, and
    # the threads share the work at split points.
    [ "$(grep -c '^lazy_eval = .* splits = ' <<<"$out")" -eq 4 ] || fail "$program: the two-thread searches did not all end: $out"
    grep -q '^lazy_eval = .* splits = [1-9]' <<<"$out" || fail "$program: the two threads made no split point: $out"
    echo "$program: mt 16 runs $max threads; two-thread searches split and end:"
    grep -E '^(nodes|lazy_eval) = ' <<<"$out"
    ;;

  move-now)
    dir="$(new_run_dir)"
    run_windows "$program" "$dir" > "$dir/out.txt" <<SCRIPT || fail "$program: $(cat "$dir/out.txt")"
$long_search
send ?
wait move 
send quit
exit 0
SCRIPT
    echo "$program moves at once on ?: $(grep '^move ' "$dir/out.txt")"
    ;;

  analysis)
    dir="$(new_run_dir)"
    run_windows "$program" "$dir" > "$dir/out.txt" <<'SCRIPT' || fail "$program: $(cat "$dir/out.txt")"
send new
send force
send analyze
sleep 1000
send e2e4
sleep 1000
send .
wait stat01:
send exit
sleep 300
send quit
exit 0
SCRIPT
    # The move restarted the analysis, and no move was played.
    [ "$(grep -c '^nodes = ' "$dir/out.txt")" -ge 2 ] || fail "$program: the move did not restart the analysis: $(cat "$dir/out.txt")"
    ! grep -q '^move ' "$dir/out.txt" || fail "$program played a move in analysis"
    echo "$program analyses on, takes a move and leaves the analysis on exit"
    ;;

  quit)
    dir="$(new_run_dir)"
    run_windows "$program" "$dir" > "$dir/out.txt" <<SCRIPT || fail "$program: $(cat "$dir/out.txt")"
$long_search
send quit
exit 0
SCRIPT
    echo "$program ends with status 0 on quit during a search"
    ;;

  bitbase)
    tables="$(mktemp -d "$work/tables.XXXXXX")"
    "$KELVARO_LINUX_DIR/vorn/vorn_tool" generate "$tables" KRK >/dev/null 2>&1 || fail "no KRK table"
    probe='setboard 8/5k2/8/3K4/8/8/8/7R w - - 0 1
score
setboard 7r/8/8/8/3k4/8/5K2/8 b - - 0 1
score'
    linux_dir="$(new_run_dir)"
    mkdir "$linux_dir/vorn"
    cp "$tables"/*.vbb "$KELVARO_LINUX_DIR/vorn/vornso.so" "$linux_dir/vorn/"
    linux="$(printf '%s\nquit\n' "$probe" | run_linux "$linux_dir" | grep -E 'bitbase_score|VornProbe')"
    [ "$(grep -c '^bitbase_score = ' <<<"$linux")" -eq 2 ] || fail "the Linux library gave no scores: $linux"
    script="$(sed 's/^/send /' <<<"$probe")
send quit
exit 0"
    # The default ./vorn/, and a path with backslashes and no separator at
    # its end.
    for layout in default backslash; do
      dir="$(new_run_dir)"
      if [ "$layout" = default ]; then
        folder="$dir/vorn"
      else
        folder="$dir/tables/w64"
        printf 'vorn_path .\\tables\\w64\n' > "$dir/kelvaro.ini"
      fi
      mkdir -p "$folder"
      cp "$tables"/*.vbb "$KELVARO_W64_DIR/vorndll64.dll" "$folder/"
      windows="$(run_windows "$program" "$dir" <<<"$script" | tr -d '\r' | grep -E 'bitbase_score|VornProbe')" ||
        fail "$program with the $layout path"
      [ "$windows" = "$linux" ] || fail "$program with the $layout path answers '$windows', the Linux library '$linux'"
      echo "$program loads vorndll64.dll from the $layout path: $(tr '\n' ' ' <<<"$windows")"
    done
    ;;

  bit-count)
    # kelvaro-w64-popcnt is built for processors with the population-count
    # instruction; kelvaro-w64 runs on any x86-64 and holds none.
    want="$3"
    [ -n "${OBJDUMP:-}" ] && [ -x "$OBJDUMP" ] || fail "no objdump for the Windows programs: '${OBJDUMP:-}'"
    code="$("$OBJDUMP" -d --no-show-raw-insn "$KELVARO_W64_DIR/$program.exe")" || fail "$OBJDUMP cannot read $program.exe"
    count="$(grep -cE '[[:space:]]popcnt[[:space:]]' <<<"$code" || true)"
    case "$want" in
      instruction) [ "$count" -gt 0 ] || fail "$program holds no popcnt instruction" ;;
      software) [ "$count" -eq 0 ] || fail "$program holds $count popcnt instructions" ;;
      *) fail "bit-count wants instruction or software, not '$want'" ;;
    esac
    echo "$program: $count popcnt instructions"
    ;;

  table-memory)
    # A size of which one transposition table fits into half the physical
    # memory and eight do not (8 x more than a quarter of it). No command
    # clears the tables, so their pages are never touched: the run costs
    # address space, not memory.
    counted="$3"
    kb="$(awk '/^MemTotal:/ {print $2}' /proc/meminfo)"
    [ -n "$kb" ] || fail "no MemTotal in /proc/meminfo"
    mb=1
    while [ $((mb * 2 * 1024)) -le $((kb / 2)) ]; do mb=$((mb * 2)); done
    dir="$(new_run_dir)"
    out="$(run_windows "$program" "$dir" <<SCRIPT | tr -d '\r' | grep -E '^(ht |processors|Error)'
send mt 8
send ht $mb
send ht 1
send mt 1
send ht $mb
send mt 8
send quit
exit 0
SCRIPT
)" || fail "$program: $out"
    table="ht $((mb * 65536)) X 16 = $mb.0 MB"
    case "$counted" in
      one) refused_ht="$table" refused_mt="processors [8]" ;;
      per-thread)
        refused_ht="Error (cannot allocate $mb.0 MB per thread, tables unchanged): ht"
        refused_mt="Error (the tables of every thread would exceed the physical memory, threads unchanged): mt 8" ;;
      *) fail "table-memory wants one or per-thread, not '$counted'" ;;
    esac
    expected="processors [8]
$refused_ht
ht 65536 X 16 = 1.0 MB
processors [1]
$table
$refused_mt"
    diff <(echo "$expected") <(echo "$out") || fail "$program does not count $counted transposition table with ht $mb and mt 8"
    echo "$program counts $counted transposition table: ht $mb with mt 8 in either order:"
    echo "$out"
    ;;

  one-write)
    # Each line the program prints reaches the interface in one write: a
    # reader never waits on half a line, and the program does not spend a
    # system call per character. The log gets the same lines whole.
    dir="$(new_run_dir)"
    mkdir "$dir/log"
    printf 'log on\n' > "$dir/kelvaro.ini"
    long="$(printf 'x%.0s' {1..250})"
    out="$(run_windows "$program" "$dir" --count-writes <<SCRIPT
send protover 2
wait feature done=1
send sd 6
send go
wait move 
send $long
wait Error
send quit
exit 0
SCRIPT
)" || fail "$program: $out"
    grep -q "^[0-9]* Error (unknown command): $long\$" <<<"$out" || fail "$program: no long error line: $out"
    pieces="$(grep -v '^1 ' <<<"$out" || true)"
    [ -z "$pieces" ] || fail "$program writes lines in pieces (writes, line): $pieces"
    log="$dir/log/log000.txt"
    ! grep -q $'\r\r' "$log" || fail "$program doubles the carriage returns of its log"
    for line in "Error (unknown command): $long" "$(grep -m1 '^1 nodes = ' <<<"$out" | cut -c3-)"; do
      grep -qxF "$line"$'\r' "$log" || fail "$program's log lacks the line: $line"
    done
    echo "$program writes each of its $(wc -l <<<"$out") lines in one write, and logs them whole"
    ;;

  *)
    fail "unknown check: $check"
    ;;
esac
