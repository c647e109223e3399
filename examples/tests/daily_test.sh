#!/usr/bin/env bash
# The daily batch over a sample station: a whole run ends with 0 and prints nothing; a
# station without \msys\pas has q7files fail with a line about it, and every later step
# still runs.
#
# Usage: daily_test.sh BIN_DIR
set -euo pipefail
bin=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qvx-daily.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export PATH=$bin:$PATH
failures=0
fail() {
  echo "daily_test: $*" >&2
  failures=1
}

run_batch() {  # run_batch STATION: runs the batch there; its exit code in $code
  set +e
  DOS_ROOT=$1 REPORTS=$1/reports bash "$top/examples/daily.sh" >"$1.out" 2>"$1.err"
  code=$?
  set -e
}

bash "$top/tools/samplestation.sh" "$bin" "$scratch/whole" 7 >/dev/null
run_batch "$scratch/whole"
[ "$code" -eq 0 ] || fail "whole station: exit code $code: $(cat "$scratch/whole.err")"
if [ -s "$scratch/whole.out" ] || [ -s "$scratch/whole.err" ]; then fail "whole station: not quiet"; fi
[ -f "$scratch/whole/reports/latest/kqtr.txt" ] || fail "whole station: no kqtr.txt in latest"

bash "$top/tools/samplestation.sh" "$bin" "$scratch/nopas" 7 >/dev/null
# q7ftool makes \msys\pas current after each section: without it, it fails as well.
rm -r "$scratch/nopas/msys/pas"
run_batch "$scratch/nopas"
[ "$code" -eq 1 ] || fail "without pas: exit code $code, not 1"
grep -q '^qvx-daily: q7files ended with exit code 3; see .*/reports/log/.*\.log$' "$scratch/nopas.err" ||
  fail "without pas: no word of q7files: $(cat "$scratch/nopas.err")"
[ ! -e "$scratch/nopas/msys/msglist.dat" ] || fail "without pas: msgsplit did not run"
grep -q '^zaptwins 0 ' "$scratch/nopas/reports/last-run" || fail "without pas: zaptwins did not run"
exit $failures
