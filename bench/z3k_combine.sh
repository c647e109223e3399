#!/usr/bin/env bash
# Speed of z3k C against cat of the same pieces, in one hyperfine session: about 81 MiB
# of encoded random bytes split into about 830 pieces of 99 K. Every row is measured as
# the machine gives it and on one core (taskset -c 0), REPEATS times (default 3), the
# order of the two commands turned round every other time; it prints the median time
# ratio z3k / cat of each repeat and checks that the combined text is the one split.
# Not a test.
#
# Usage: bench/z3k_combine.sh [BUILD_DIR]   (default: build-release beside bench/)
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQVX_TESTS=OFF
#   cmake --build build-release -j6 --target z3k
# Environment: MB (bytes encoded, in millions, default 65), REPEATS, RUNS (default 7),
# WORK_DIR (default: a temporary directory, removed at the end).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/setup.sh
source "$here/setup.sh"
build=$(cd "${1:-$here/../build-release}" && pwd)
z3k=$build/bin/z3k
mb=${MB:-65}
repeats=${REPEATS:-3}
runs=${RUNS:-7}
bench_need z3k_combine.sh hyperfine hyperfine
bench_need z3k_combine.sh taskset util-linux
bench_need z3k_combine.sh mawk mawk
[ -x "$z3k" ] || { echo "z3k_combine.sh: no $z3k; build z3k first" >&2; exit 1; }

bench_work_dir
cd "$work"
export DOS_ROOT=$work
mkdir -p out

head -c $((mb * 1000000)) /dev/urandom >big.bin
"$z3k" E big.bin Y >/dev/null
"$z3k" S BIG 99 >/dev/null 2>&1
pieces=(BIG.[0-9][0-9][0-9])
echo "$(du -m BIG.Z3K | cut -f1) MiB in ${#pieces[@]} pieces"

median_ratio() {  # hyperfine JSON export: z3k's median over cat's
  mawk '/"command"/ { z = index($0, "z3k") > 0 } /"median"/ { gsub(/[^0-9.e-]/, "", $2); if (z) a = $2; else b = $2 }
        END { printf "%.2f", a / b }' "$1"
}

for core in all one; do
  prefix=""
  [ "$core" = one ] && prefix="taskset -c 0 "
  for ((r = 1; r <= repeats; r++)); do
    echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
    cat_cmd="${prefix}cat ${pieces[*]} > out/cat.txt"
    z3k_cmd="${prefix}$z3k C BIG Y out"
    if ((r % 2)); then
      hyperfine -N -w 1 -r "$runs" --export-json run.json "$z3k_cmd" "sh -c '$cat_cmd'" >/dev/null
    else
      hyperfine -N -w 1 -r "$runs" --export-json run.json "sh -c '$cat_cmd'" "$z3k_cmd" >/dev/null
    fi
    cmp -s out/BIG.Z3K BIG.Z3K || { echo "z3k_combine.sh: the combined text differs" >&2; exit 1; }
    echo "$core core(s), repeat $r: z3k C / cat = $(median_ratio run.json) (target <= 1.5)"
  done
done
