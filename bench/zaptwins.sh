#!/usr/bin/env bash
# Times zaptwins against uniq on sorted files of several sizes and profiles, in the same
# hyperfine sessions, each row also on one core; both read the same copy of the file and
# write the lines that stay to a file. Not a test: it prints the ratios (least and median
# of three repeats) against the target, at most 1.0, checks that both keep the same lines
# byte for byte, and prints the peak memory of a run (target under 16 MiB).
#
#   bench/zaptwins.sh [BUILD_DIR]    (default build-release; a Release build is meant)
#
# SIZES (lines, default "100000 1000000"), RUNS (timings a command, default 5), BASELINE (a
# bin directory of an earlier build: its zaptwins is timed in the same sessions, on all cores
# and on one, and its ratios to the peer printed beside the build's).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/compare.sh
source "$here/compare.sh"
bin=$(compare_bin zaptwins.sh "${1:-build-release}" zaptwins)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Sorted DOS text lines without empty ones (uniq would drop a repeated empty line, which
# zaptwins keeps). "bulletins": message-list lines, a few in a hundred repeated; "calls":
# short call signs, most of them repeated.
make_lines() {  # profile count
  case $1 in
    bulletins)
      awk -v n="$2" 'BEGIN { srand(2); for (i = 0; i < n; i++)
        printf "%06d B$ 1200 ALL    QK%dAB  QK3MB  1219 News bulletin %d\r\n",
          int(rand() * n * 0.7), int(rand() * 9), int(rand() * 3) }' ;;
    calls)
      awk -v n="$2" 'BEGIN { srand(3); for (i = 0; i < n; i++)
        printf "QK%dX%04d\r\n", int(rand() * 10), int(rand() * n / 40) }' ;;
  esac | LC_ALL=C sort
}

for lines in ${SIZES:-100000 1000000}; do
  for profile in bulletins calls; do
    make_lines "$profile" "$lines" >"$profile-$lines.txt"
    cp "$profile-$lines.txt" in.txt
    peak=$(/usr/bin/time -f %M "$bin/zaptwins" in.txt 2>&1 >/dev/null | tail -1)
    LC_ALL=C uniq "$profile-$lines.txt" >uniq.txt
    if ! cmp -s in.txt uniq.txt; then
      echo "zaptwins.sh: zaptwins and uniq keep different lines of $profile-$lines.txt" >&2
      exit 1
    fi
    echo "$lines lines, profile $profile: $(wc -l <uniq.txt) kept, peak $((peak / 1024)) MiB (target under 16)"

    fresh="cp '$work/$profile-$lines.txt' '$work/in.txt'"
    compare_reset
    compare_add zaptwins "$fresh" "cd '$work' && '$bin/zaptwins' in.txt"
    compare_add uniq "$fresh" "LC_ALL=C uniq '$work/in.txt' >'$work/uniq.txt'"
    compare_add "zaptwins, one core" "$fresh" "cd '$work' && taskset -c 0 '$bin/zaptwins' in.txt"
    compare_add "uniq, one core" "$fresh" "LC_ALL=C taskset -c 0 uniq '$work/in.txt' >'$work/uniq.txt'"
    if [[ -n ${BASELINE:-} ]]; then
      compare_add baseline "$fresh" "cd '$work' && '$BASELINE/zaptwins' in.txt"
      compare_add "baseline, one core" "$fresh" "cd '$work' && taskset -c 0 '$BASELINE/zaptwins' in.txt"
    fi
    compare_run "$work/times-$profile-$lines"
    compare_ratio zaptwins uniq 1.0
    compare_ratio "zaptwins, one core" "uniq, one core" 1.0
    if [[ -n ${BASELINE:-} ]]; then
      compare_ratio baseline uniq 1.0
      compare_ratio "baseline, one core" "uniq, one core" 1.0
    fi
  done
done
