#!/usr/bin/env bash
# Builds the programs, makes a sample station in a scratch directory and runs the
# station's nightly batch (qvx-daily) over it with DOS_ROOT pointing there, then moves a
# file through z3k (encode, split, combine, decode) and checks that it comes back byte for
# byte.
#
# The Debian packages the build needs are installed first when missing (as root), or
# named. The programs are built without the tests in build-demo, unless BUILD_DIR names
# a build directory that is already set up (CI passes the one its tests were built in).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/need-packages.sh" build
build=${BUILD_DIR:-$top/build-demo}
echo "== building the programs in $build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DQVX_TESTS=OFF
fi
cmake --build "$build" -j"$(nproc)"
bin=$(cd "$build/bin" && pwd)
export PATH=$bin:$PATH

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qvx-demo.XXXXXX")
export DOS_ROOT=$scratch/c
bash "$top/tools/samplestation.sh" "$bin" "$DOS_ROOT" 42
export REPORTS=$scratch/reports

echo
echo "== the nightly batch: qvx-daily (through examples/daily.sh, with --verbose)"
set +e
bash "$top/examples/daily.sh" --verbose >"$scratch/batch.log" 2>&1
batch=$?
set -e
# The first lines each step printed.
awk '/^-- / { print "  " $0; shown = 0; next } shown < 3 { print "  |  " $0; shown++ }' \
  "$scratch/batch.log"
echo "  | ... ($(wc -l <"$scratch/batch.log") lines in $scratch/batch.log)"
[ "$batch" -eq 0 ] || { echo "daily batch failed ($batch)"; exit 1; }
echo
echo "== what monitoring reads ($REPORTS/last-run)"
sed 's/^/  /' "$REPORTS/last-run"
echo "  (without --verbose a good night prints nothing; the run log is $(ls "$REPORTS"/log/*.log))"

echo
echo "== a few lines of the forwarding table ($REPORTS/latest/kqtr.txt)"
sed -n '1,6p' "$REPORTS/latest/kqtr.txt" | tr -d '\r' | cut -c1-79

echo
echo "== z3k: encode, split, combine, decode"
work=$scratch/z3k
mkdir -p "$work/out" "$work/back"
head -c 20000 /dev/urandom >"$work/prog.exe"
(
  cd "$work"
  z3k E prog.exe Y out
  cd out
  z3k S PROG.Z3K 4
  rm PROG.Z3K
  z3k C PROG.001 Y
  z3k D PROG.Z3K Y ../back
) | sed 's/^/  | /'
cmp "$work/prog.exe" "$work/back/PROG.EXE"
echo "  round trip byte-identical: $work/back/PROG.EXE"

echo
echo "Where the results lie:"
echo "  forwarding tables    $REPORTS/latest/kqtr.txt     (history $DOS_ROOT/msys/kqtrhist.qvx)"
echo "  connect reports      $REPORTS/latest/conhist.txt  (history $DOS_ROOT/msys/mconhist.qvx)"
echo "  kwb's report         $REPORTS/latest/kwb.dat"
echo "  heat-map page        $REPORTS/latest/grids.html   (open it in a browser)"
echo "  run log, last run    $REPORTS/log/, $REPORTS/last-run"
echo "  extracted copies     $DOS_ROOT/msys/files/*/ (lists *.lst, deletions *.del)"
echo "  bulletin listing     $DOS_ROOT/msys/a-import.txt"
echo "  message lists        $DOS_ROOT/msys/msglist.bull, msglist.sp"
echo "  call list            $DOS_ROOT/msys/calls.srt (repeats dropped)"
echo "  batch output         $scratch/batch.log"
