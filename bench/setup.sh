# shellcheck shell=bash
# Sourced by the benchmarks: the checks that the tools and built programs they time are
# there, and the directory they work in. Not a test.
#
#   bench_need SCRIPT TOOL PACKAGE     TOOL on the PATH (or an executable path), else fail
#                                      with the package that brings it
#   bench_programs SCRIPT BIN PROG...  each PROG built in BIN, else fail
#   bench_work_dir                     sets work: WORK_DIR when given (kept), else a
#                                      temporary directory removed at the end

bench_need() {
  local script=$1 tool=$2 package=$3
  if [[ $tool == /* ]]; then
    [[ -x $tool ]] && return 0
  else
    command -v "$tool" >/dev/null 2>&1 && return 0
  fi
  echo "$script: $tool is needed (apt-get install -y $package)" >&2
  exit 1
}

bench_programs() {
  local script=$1 bin=$2 program
  shift 2
  for program in "$@"; do
    [[ -x $bin/$program ]] || { echo "$script: no $bin/$program; build the suite first" >&2; exit 1; }
  done
}

bench_work_dir() {
  if [[ -n ${WORK_DIR:-} ]]; then
    work=$WORK_DIR
    mkdir -p "$work"
  else
    work=$(mktemp -d "${TMPDIR:-/tmp}/qvx-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
  fi
}
