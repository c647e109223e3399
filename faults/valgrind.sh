#!/usr/bin/env bash
# Runs the whole test suite once under valgrind's memcheck: first every ctest test with each
# program it starts running under valgrind (testkit honours QVX_RUN_WRAPPER), then every
# GoogleTest binary itself under valgrind, its programs running natively (they have had
# their turn). Any memcheck error, also one in a run whose test would pass, fails the run.
#
#   faults/valgrind.sh [build-dir]     (default: build-valgrind beside this folder)
#
# The build is an ordinary one: valgrind and the sanitizers do not mix.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-valgrind}
jobs=$(nproc)
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

log_dir=$(mktemp -d)
trap 'rm -rf "$log_dir"' EXIT
mkdir "$log_dir/programs" "$log_dir/binaries"
# Some tests run their programs as an unprivileged user, who must write a log too.
chmod 0755 "$log_dir"
chmod 1777 "$log_dir/programs"
memcheck=(valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite
          --show-leak-kinds=definite)

# What a log holds besides valgrind's notes on calls it does not know (no memcheck errors).
errors_in() {
  grep -v -E '^==[0-9]+== (Warning: noted but unhandled ioctl|   This could cause spurious|   See README_MISSING)' "$1"
}

# Under valgrind a failed exec in posix_spawn is not reported back to the parent (its
# clone is emulated as a fork), so the tests of a command processor that cannot start
# cannot pass there.
declare -A skipped=(
  [z3kscreen_tests]='-ShellTest.AShellThatCannotStartGivesItsDosError'
  [z3k_menu_tests]='-Table/DosShell.RunsTheCommandProcessorAndRedrawsTheMenu/Missing'
)

echo "== build ($build_dir)"
cmake -S "$source_dir" -B "$build_dir" -DQVX_SANITIZE=OFF >/dev/null
cmake --build "$build_dir" -j"$jobs"

status=0

echo "== ctest, the programs under valgrind"
# Each program run writes its own log (%p: its process number); only errors are logged.
if ! QVX_RUN_WRAPPER="${memcheck[*]} --log-file=$log_dir/programs/%p.log" \
     ctest --test-dir "$build_dir" -j"$jobs" --output-on-failure --timeout 900; then
  status=1
fi
program_runs=$(find "$log_dir/programs" -name '*.log' | wc -l)
for log in "$log_dir"/programs/*.log; do
  if errors_in "$log" >/dev/null; then
    echo "memcheck error in a program run:"
    cat "$log"
    status=1
  fi
done
echo "program runs under valgrind: $program_runs"

echo "== the test binaries under valgrind"
mapfile -t binaries < <(find "$build_dir" -name '*_tests' -type f -perm -u+x | sort)
for binary in "${binaries[@]}"; do
  name=$(basename "$binary")
  filter=${skipped[$name]:-*}
  (
    set +e
    cd "$(dirname "$binary")"
    "${memcheck[@]}" --child-silent-after-fork=yes --log-file="$log_dir/binaries/$name.log" \
      "$binary" --gtest_filter="$filter" >"$log_dir/binaries/$name.out" 2>&1
    echo $? >"$log_dir/binaries/$name.rc"
  ) &
  # Half as many at a time as there are processors: the terminal tests wait for their
  # child on a deadline, and valgrind on a crowded machine is slow.
  while [ "$(jobs -rp | wc -l)" -ge "$(( (jobs + 1) / 2 ))" ]; do wait -n || true; done
done
wait
for binary in "${binaries[@]}"; do
  name=$(basename "$binary")
  rc=$(cat "$log_dir/binaries/$name.rc")
  if [ "$rc" = 0 ] && ! errors_in "$log_dir/binaries/$name.log" >/dev/null; then
    echo "ok      $name"
  else
    echo "FAILED  $name (exit code $rc)"
    cat "$log_dir/binaries/$name.log"
    grep -E '^\[  FAILED  \]' "$log_dir/binaries/$name.out" || true
    status=1
  fi
done

if [ "$status" = 0 ]; then
  echo "== valgrind: no error"
else
  echo "== valgrind: errors above"
fi
exit "$status"
