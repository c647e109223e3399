#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a number of seconds, several at once.
#
# Usage: bash fuzz/run.sh [SECONDS] [TARGET...]
#   SECONDS   processor seconds per target (default 30, as CI runs it; 600 for a
#             ten-minute campaign)
#   TARGET    names without "fuzz_" (default: all of them)
# Environment:
#   FUZZ_JOBS   targets run at once (default and most 8)
#   FUZZ_BUILD  the build directory (default build-fuzz)
#   FUZZ_WORK   corpora, logs and reproducers (default FUZZ_BUILD/fuzz-run); the corpora
#               are kept, so that every run starts from what earlier runs found
#
# Exits non-zero when any target found a crash, a leak, undefined behaviour, a hang or
# a failed check; it then prints the target, its report and the reproducer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
build=${FUZZ_BUILD:-$root/build-fuzz}
work=${FUZZ_WORK:-$build/fuzz-run}
jobs=${FUZZ_JOBS:-8}
[ "$jobs" -gt 8 ] && jobs=8

all_targets=(base95 decode combine log_line kqtr_history conhist_history kwb_lines message_header
  control_file stored_message gridmap_input check_inputs
  gridmap_calendar)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

# The longest input each target takes, and the words that help it along.
declare -A max_len=(
  [base95]=4096 [decode]=16384 [combine]=16384 [log_line]=16384 [kqtr_history]=20000
  [conhist_history]=24000 [kwb_lines]=8192 [message_header]=1024 [control_file]=8192
  [stored_message]=16384 [gridmap_input]=20000 [check_inputs]=16384
  [gridmap_calendar]=16384)
declare -A dict=(
  [base95]="" [decode]=codec [combine]=codec [log_line]=log [kqtr_history]=log
  [conhist_history]=log [kwb_lines]=log [message_header]=messages [control_file]=messages
  [stored_message]=messages [gridmap_input]=log [check_inputs]=log
  [gridmap_calendar]=log)

echo "== build the fuzz targets in $build"
command -v "${CXX:-clang++}" >/dev/null ||
  { echo "clang++ is missing (Debian: clang libclang-rt-14-dev)" >&2; exit 1; }
mkdir -p "$build"
CXX=${CXX:-clang++} CC=${CC:-clang} cmake -S "$root" -B "$build" -DQVX_FUZZ=ON -DQVX_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  >"$build/fuzz-configure.log" 2>&1 || { cat "$build/fuzz-configure.log"; exit 1; }
cmake --build "$build" --target fuzz_targets -j"$(nproc)" >"$build/fuzz-build.log" 2>&1 ||
  { tail -n 60 "$build/fuzz-build.log"; exit 1; }

echo "== seed corpora"
mkdir -p "$work"
rm -rf "$work/seeds"
bash "$root/fuzz/make_corpora.sh" "$work/seeds" >/dev/null

# Scratch files of the targets go to memory when it can be had: the history targets
# sync every history they write.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_base=/dev/shm; else scratch_base=$work; fi
scratch=$(mktemp -d "$scratch_base/qvxfuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Runs one target until it has had SECONDS of processor time: on a busy machine a run of
# SECONDS on the clock gets less, so the rest, with a tenth more, is run again (from the
# grown corpus), up to eight rounds. Writes the log, the processor seconds and the exit
# status of the target.
run_target() {
  local target=$1
  local corpus=$work/corpus/$target artifacts=$work/artifacts/$target
  mkdir -p "$corpus" "$artifacts" "$scratch/$target"
  rm -f "$artifacts"/* "$work/$target.log"
  local options=(-timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$target]}"
    -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -n "${dict[$target]}" ] && options+=(-dict="$root/fuzz/dicts/${dict[$target]}.dict")
  local status=0 cpu=0 round remaining
  for round in 1 2 3 4 5 6 7 8; do
    remaining=$(awk -v want="$seconds" -v had="$cpu" -v round="$round" \
      'BEGIN { r = want - had; if (round > 1) r = r * 1.1 + 2; print (r < 5 ? 5 : int(r + 0.999)) }')
    (
      TIMEFORMAT='%U %S'
      time TMPDIR=$scratch/$target "$build/fuzz/fuzz_$target" "${options[@]}" \
        -max_total_time="$remaining" "$corpus" "$work/seeds/$target" >"$work/$target.round.log" 2>&1
    ) 2>"$work/$target.time" || status=$?
    cat "$work/$target.round.log" >>"$work/$target.log"
    cpu=$(awk -v had="$cpu" '{ print had + $1 + $2 }' "$work/$target.time")
    [ "$status" -ne 0 ] && break
    awk -v want="$seconds" -v had="$cpu" 'BEGIN { exit !(had >= want) }' && break
  done
  rm -f "$work/$target.round.log" "$work/$target.time"
  echo "$cpu" >"$work/$target.cpu"
  echo "$status" >"$work/$target.status"
}

echo "== fuzz ${targets[*]}: ${seconds} processor seconds each, $jobs at once"
running=0
for target in "${targets[@]}"; do
  if [ $running -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait || true

failed=0
printf '%-16s %8s %12s %8s %8s\n' target cpu-min executions exec/s rss-mb
for target in "${targets[@]}"; do
  log=$work/$target.log
  status=$(cat "$work/$target.status" 2>/dev/null || echo 1)
  cpu=$(awk '{ printf "%.2f", int($1 / 60 * 100) / 100 }' "$work/$target.cpu" 2>/dev/null || echo "?")
  # Executions summed over the rounds, the rate and the memory of the last.
  executions=$(awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }' "$log")
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
  printf '%-16s %8s %12s %8s %8s\n' "$target" "$cpu" "$executions" \
    "$(stat average_exec_per_sec)" "$(stat peak_rss_mb)"
  if [ "$status" != 0 ]; then
    failed=1
    echo "---- FAILED: fuzz_$target (exit $status)" >&2
    grep -E -A40 '^(==[0-9]+==ERROR|.*runtime error:|fuzz check failed|ALARM|==[0-9]+== ERROR: libFuzzer)' \
      "$log" | head -n 60 >&2 || tail -n 40 "$log" >&2
    for reproducer in "$work/artifacts/$target"/*; do
      [ -e "$reproducer" ] || continue
      echo "reproducer: $reproducer" >&2
      echo "rerun:      $build/fuzz/fuzz_$target $reproducer" >&2
    done
  fi
done
if [ $failed -ne 0 ]; then
  echo "fuzzing found faults (logs in $work)" >&2
  exit 1
fi
echo "no crash, leak, hang or undefined behaviour"
