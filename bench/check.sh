#!/usr/bin/env bash
# Speed of qvx-check on large logs, beside `tail -n 1` (which also reads from the end) and
# `wc -l` (which reads the whole log), in one hyperfine session per log: with the
# processors the machine gives, and on one processor (`taskset -c 0`). Not a test: it
# prints the times (medians of the runs) and the ratios.
#
# Rows: `log` (the age of the last line), `forward` to anyone (the last forward lies near
# the end), `connects` over a day, and `forward` to a partner the log never names, which
# has to read the whole log backwards: the worst case, to set beside `wc -l`.
# Target: the first three answer in milliseconds whatever the log's size, as `tail -n 1`.
#
# Usage: bench/check.sh [BUILD_DIR]
#   BUILD_DIR  a Release build of the suite (default: build-release beside bench/), e.g.
#              cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQVX_TESTS=OFF
#              cmake --build build-release -j8 --target samplelog qvx-check
# Environment: SIZES (MiB, default "64 256 1024"), PROFILES (default "station hub"), RUNS
# (default 5), SEED (default 42), WORK_DIR (default: a temporary directory, removed at the
# end), ONE_CPU (the processor of the one-processor runs, default 0).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/setup.sh
source "$here/setup.sh"
build=$(cd "${1:-$here/../build-release}" && pwd)
bin=$build/bin
sizes=${SIZES:-64 256 1024}
profiles=${PROFILES:-station hub}
runs=${RUNS:-5}
seed=${SEED:-42}
one_cpu=${ONE_CPU:-0}

bench_need check.sh hyperfine hyperfine
bench_need check.sh mawk mawk
bench_need check.sh taskset util-linux
bench_programs check.sh "$bin" samplelog qvx-check

bench_work_dir

echo "Load before the runs: $(uptime)"
echo "Usable processors: $(nproc)"

# The median time in seconds of a named command in a hyperfine CSV export.
median_of() {  # median_of CSV NAME
  mawk -F, -v name="$2" '$1 == name { print $4 }' "$1"
}

bench_log() {  # bench_log PROFILE SIZE LOG
  local profile=$1 size=$2 log=$3 csv=$work/$1-$2.csv
  # The checks end CRITICAL on an old sample log: that is their answer, not a failure.
  local check="$bin/qvx-check -t 0 --log $log"
  local -a commands=(
    -n "tail -n 1" "tail -n 1 $log"
    -n "wc -l" "wc -l $log"
    -n "log" "$check log -w 1h -c 2h"
    -n "forward" "$check forward -w 1h -c 2h"
    -n "connects" "$check connects -w 5 -c 1 --window 1d"
    -n "forward to no partner" "$check forward --to QX9NONE -w 1h -c 2h"
    -n "1 cpu: tail -n 1" "taskset -c $one_cpu tail -n 1 $log"
    -n "1 cpu: wc -l" "taskset -c $one_cpu wc -l $log"
    -n "1 cpu: log" "taskset -c $one_cpu $check log -w 1h -c 2h"
    -n "1 cpu: forward to no partner" "taskset -c $one_cpu $check forward --to QX9NONE -w 1h -c 2h"
  )
  hyperfine --style none --runs "$runs" --warmup 1 --ignore-failure --export-csv "$csv" \
    "${commands[@]}" >/dev/null 2>>"$work/hyperfine-warnings.txt"
  local tail_s wc_s
  tail_s=$(median_of "$csv" "tail -n 1")
  wc_s=$(median_of "$csv" "wc -l")
  printf '%s log of %s MiB (load %s)\n' "$profile" "$size" "$(cut -d' ' -f1-3 /proc/loadavg)"
  mawk -F, -v tail_s="$tail_s" -v wc_s="$wc_s" 'NR > 1 {
      printf "  %-34s %10.2f ms  %7.2fx tail -n 1  %7.3fx wc -l\n", $1, $4 * 1000, $4 / tail_s, $4 / wc_s
    }' "$csv"
}

for profile in $profiles; do
  for size in $sizes; do
    log=$work/$profile-$size.log
    # A busy station's 20000 lines a day keep even the largest log in the past (it ends in
    # the 1990s), so that every check reads as it does on a live log, never stopping at a
    # stamp in the future.
    "$bin/samplelog" --seed "$seed" --mib "$size" --per-day 20000 --profile "$profile" "$log"
    # Read once, so that every row reads from the page cache.
    cat "$log" >/dev/null
    bench_log "$profile" "$size" "$log"
    rm -f "$log"
  done
done
echo "Load after the runs: $(uptime)"
