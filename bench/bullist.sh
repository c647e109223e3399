#!/usr/bin/env bash
# Times bullist against `grep -r -c '$'` over the same message backups, in the same
# hyperfine sessions, on generated trees of several sizes, each row also on one core. Not a
# test: it prints the ratios (least and median of three repeats) against the target, at
# most 1.0, and the peak memory of a run (target under 16 MiB).
#
#   bench/bullist.sh [BUILD_DIR]     (default build-release; a Release build is meant)
#
# SIZES ("DIRSxMESSAGES ...", default "20x1000 100x1000"), RUNS (timings a command, default 5),
# BASELINE (a bin directory of an earlier build: its bullist is timed in the same sessions,
# on all cores and on one, and its ratios to the peer printed beside the build's).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/compare.sh
source "$here/compare.sh"
bin=$(compare_bin bullist.sh "${1:-build-release}" bullist sampletree)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for size in ${SIZES:-20x1000 100x1000}; do
  dirs=${size%x*}
  messages=${size#*x}
  root="$work/$size/c"
  compare_sample_tree "$bin" "$size" "$root"
  backups="$root/msys/mail.bak"
  peak=$(/usr/bin/time -f %M setsid -w "$bin/bullist" 2>&1 >/dev/null | tail -1)
  listed=$(($(wc -l <"$root/msys/a-import.txt") - 5))
  echo "tree $size ($((dirs * messages)) messages): $listed bulletins listed, peak $((peak / 1024)) MiB (target under 16)"

  # setsid: without a controlling terminal bullist writes its screen lines to standard
  # output, which hyperfine discards, as it does grep's.
  compare_reset
  compare_add bullist true "setsid -w '$bin/bullist'"
  compare_add "grep -r" true "grep -r -c '\$' '$backups'"
  compare_add "bullist, one core" true "taskset -c 0 setsid -w '$bin/bullist'"
  compare_add "grep -r, one core" true "taskset -c 0 grep -r -c '\$' '$backups'"
  if [[ -n ${BASELINE:-} ]]; then
    compare_add "baseline" true "setsid -w '$BASELINE/bullist'"
    compare_add "baseline, one core" true "taskset -c 0 setsid -w '$BASELINE/bullist'"
  fi
  compare_run "$work/$size/times"
  compare_ratio bullist "grep -r" 1.0
  compare_ratio "bullist, one core" "grep -r, one core" 1.0
  if [[ -n ${BASELINE:-} ]]; then
    compare_ratio baseline "grep -r" 1.0
    compare_ratio "baseline, one core" "grep -r, one core" 1.0
  fi
done
