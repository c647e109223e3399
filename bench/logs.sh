#!/usr/bin/env bash
# Speed and memory of the log programs (kqtr, conhist and kwb's complete report), each
# against `wc -l` on the same generated log in one hyperfine session: with all the
# threads the machine gives, and on one processor (`taskset -c 0`). Not a test: it prints
# the times (medians of the runs), the ratios and whether each target is met.
#
# Targets: each program at most 1.0x the time of `wc -l`, for the sample station's log
# and a hub's log (a quarter of its lines forwardings), of 256 MiB and 1 GiB; the cost
# linear in the size; peak memory under 16 MiB whatever the size; on one processor no
# slower than the build in BASELINE (when given), whose outputs must be the same bytes.
#
# Usage: bench/logs.sh [BUILD_DIR] [PROGRAM...]
#   BUILD_DIR  a Release build of the suite (default: build-release beside bench/), e.g.
#              cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQVX_TESTS=OFF
#              cmake --build build-release -j8 --target samplelog kqtr conhist kwb
#   PROGRAM    kqtr, conhist, kwb (default: all three)
# Environment: SIZES (MiB, default "256 1024"), PROFILES (default "station hub"), RUNS
# (default 3), SEED (default 42), WORK_DIR (default: a temporary directory, removed at
# the end), BASELINE (the bin directory of an earlier build, for the one-processor
# comparison and the check of the outputs), ONE_CPU (the processor of the one-processor
# runs, default 0).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-release}" && pwd)
shift || true
bin=$build/bin
sizes=${SIZES:-256 1024}
profiles=${PROFILES:-station hub}
runs=${RUNS:-3}
seed=${SEED:-42}
baseline=${BASELINE:-}
one_cpu=${ONE_CPU:-0}
if [ $# -gt 0 ]; then programs=("$@"); else programs=(kqtr conhist kwb); fi

need() {
  command -v "$1" >/dev/null 2>&1 || { echo "logs.sh: $1 is needed ($2)" >&2; exit 1; }
}
need hyperfine "apt-get install -y hyperfine"
need mawk "apt-get install -y mawk"
need taskset "apt-get install -y util-linux"
[ -x /usr/bin/time ] || { echo "logs.sh: /usr/bin/time is needed (apt-get install -y time)" >&2; exit 1; }
[ -x "$bin/samplelog" ] || { echo "logs.sh: no $bin/samplelog; build the suite first" >&2; exit 1; }

if [ -n "${WORK_DIR:-}" ]; then
  work=$WORK_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

echo "Load before the runs: $(uptime)"
echo "Usable processors: $(nproc)"

# ---------------------------------------------------------------------------------------
# Helpers

# The command line of one run of a program in its directory, and the files it writes.
run_line() {  # run_line PROGRAM BIN_DIR
  case $1 in
    kwb) echo "$2/kwb <keys.txt >/dev/null" ;;
    *) echo "$2/$1 report.txt" ;;
  esac
}
written_files() {  # written_files PROGRAM
  case $1 in
    kqtr) echo "kqtrhist.qvx report.txt" ;;
    conhist) echo "mconhist.qvx report.txt" ;;
    kwb) echo "kwb.dat" ;;
  esac
}

# The median time in seconds of a named command in a hyperfine CSV export.
mean_of() {  # mean_of CSV NAME
  mawk -F, -v name="$2" '$1 == name { print $4 }' "$1"
}


ratio() {  # ratio A B
  mawk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}

# Prints a figure against its target: "met" when VALUE <= LIMIT.
report() {  # report LABEL VALUE LIMIT UNIT
  local verdict
  verdict=$(mawk -v v="$2" -v l="$3" 'BEGIN { print (v <= l) ? "met" : "MISSED" }')
  printf '  %-44s %10s %-4s (target <= %s) %s\n' "$1" "$2" "$4" "$3" "$verdict"
}

# The fastest of RUNS runs of two command lines, run by turns so that the load that other
# users put on the processor falls on both alike: "SECONDS_A SECONDS_B".
fastest_by_turns() {  # fastest_by_turns CLEAN COMMAND_A COMMAND_B
  local i best_a=1e9 best_b=1e9 start end
  for ((i = 0; i < runs + 1; i++)); do
    eval "$1"
    start=$(date +%s%N); eval "$2"; end=$(date +%s%N)
    [ "$i" -gt 0 ] && best_a=$(mawk -v b="$best_a" -v t="$((end - start))" 'BEGIN { t /= 1e9; print (t < b) ? t : b }')
    eval "$1"
    start=$(date +%s%N); eval "$3"; end=$(date +%s%N)
    [ "$i" -gt 0 ] && best_b=$(mawk -v b="$best_b" -v t="$((end - start))" 'BEGIN { t /= 1e9; print (t < b) ? t : b }')
  done
  echo "$best_a $best_b"
}

# Peak resident memory in KiB of one run of a command line in the current directory.
peak_kib() {  # peak_kib COMMAND_LINE
  local out=$work/peak.txt
  /usr/bin/time -f %M -o "$out" sh -c "$1"
  tail -n 1 "$out"
}

# ---------------------------------------------------------------------------------------

declare -A per_mib  # program,profile,size -> ms per MiB, for the linearity check

bench_one() {  # bench_one PROGRAM PROFILE SIZE LOG
  local program=$1 profile=$2 size=$3 log=$4
  local dir=$work/$program-$profile-$size csv=$work/$program-$profile-$size.csv
  rm -rf "$dir"
  mkdir -p "$dir"
  ln -s "$log" "$dir/msys.log"
  # The keys of a kwb session that writes the complete report and leaves.
  printf '  msys.log\n2\n7\n 7\n' >"$dir/keys.txt"
  local clean
  clean="rm -f $(written_files "$program")"
  local commands=(-n 'wc -l' 'wc -l msys.log'
    -n "$program" "$(run_line "$program" "$bin")"
    -n "$program on one processor" "taskset -c $one_cpu $(run_line "$program" "$bin")")
  (cd "$dir" && hyperfine --style none --runs "$runs" --warmup 1 --export-csv "$csv" \
    --prepare "$clean" "${commands[@]}" >/dev/null 2>>"$work/hyperfine-warnings.txt")
  local wc_mean mean one_mean
  wc_mean=$(mean_of "$csv" 'wc -l')
  mean=$(mean_of "$csv" "$program")
  one_mean=$(mean_of "$csv" "$program on one processor")
  per_mib[$program,$profile,$size]=$(mawk -v t="$mean" -v s="$size" 'BEGIN { printf "%.4f", t * 1000 / s }')

  printf '%s, %s log of %s MiB: wc -l %.1f ms, %s %.1f ms, on one processor %.1f ms\n' \
    "$program" "$profile" "$size" "$(mawk -v t="$wc_mean" 'BEGIN { print t * 1000 }')" \
    "$program" "$(mawk -v t="$mean" 'BEGIN { print t * 1000 }')" \
    "$(mawk -v t="$one_mean" 'BEGIN { print t * 1000 }')"
  report "$program / wc -l" "$(ratio "$mean" "$wc_mean")" 1.0 x
  echo "  $program on one processor / wc -l: $(ratio "$one_mean" "$wc_mean") x"
  if [ -n "$baseline" ]; then
    local times
    times=$(cd "$dir" && fastest_by_turns "$clean" \
      "taskset -c $one_cpu $(run_line "$program" "$bin")" \
      "taskset -c $one_cpu $(run_line "$program" "$baseline")")
    # shellcheck disable=SC2086 # the two times, split into the positional parameters
    set -- $times
    printf '  on one processor, fastest of %s by turns: %.1f ms, baseline %.1f ms\n' "$runs" \
      "$(mawk -v t="$1" 'BEGIN { print t * 1000 }')" "$(mawk -v t="$2" 'BEGIN { print t * 1000 }')"
    report "one processor / baseline on one processor" "$(ratio "$1" "$2")" 1.0 x
    # The same bytes as the baseline writes.
    local same=same file
    (cd "$dir" && eval "$clean" && eval "$(run_line "$program" "$baseline")")
    for file in $(written_files "$program"); do cp "$dir/$file" "$dir/$file.baseline"; done
    (cd "$dir" && eval "$clean" && eval "$(run_line "$program" "$bin")")
    for file in $(written_files "$program"); do
      cmp -s "$dir/$file" "$dir/$file.baseline" || same="DIFFERENT ($file)"
    done
    echo "  outputs against the baseline: $same"
  fi
  local peak
  peak=$(cd "$dir" && eval "$clean" && peak_kib "$(run_line "$program" "$bin")")
  report "peak memory" "$peak" 16384 KiB
}

for profile in $profiles; do
  for size in $sizes; do
    log=$work/$profile-$size.log
    "$bin/samplelog" --seed "$seed" --mib "$size" --profile "$profile" "$log"
    echo
    echo "== $profile log, $size MiB: $(wc -l <"$log") lines ($(uptime | sed 's/.*load/load/'))"
    for program in "${programs[@]}"; do
      bench_one "$program" "$profile" "$size" "$log"
    done
    rm -f "$log"
  done
done

# The cost per MiB should not grow with the size.
# shellcheck disable=SC2086 # the sizes, one a word
set -- $sizes
if [ $# -ge 2 ]; then
  first=$1
  shift $(($# - 1))
  last=$1
  echo
  echo "== Cost per MiB, $last MiB against $first MiB"
  for profile in $profiles; do
    for program in "${programs[@]}"; do
      report "$program, $profile log" \
        "$(ratio "${per_mib[$program,$profile,$last]}" "${per_mib[$program,$profile,$first]}")" 1.25 x
    done
  done
fi
echo
echo "Load after the runs: $(uptime)"
