#!/usr/bin/env bash
# Speed and memory of z3k encode and decode against coreutils base64 and sharutils
# uuencode/uudecode, all run in the same hyperfine session on the same files: 64 MiB of
# random bytes, of text and of zeros, and a 10 KiB file for the start-up cost. Not a
# test: it prints the times, the ratios, the output sizes, the peak memory and whether
# each target is met, from the median times. Every run writes a new output file, as
# base64 > file does.
#
# Usage: bench/z3k.sh [BUILD_DIR]
#   BUILD_DIR  a Release build of the suite (default: build-release beside bench/), e.g.
#              cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQVX_TESTS=OFF
#              cmake --build build-release -j6 --target z3k
# Environment: MIB (size of the large files, default 64), RUNS (default 10), WORK_DIR
# (default: a temporary directory, removed at the end).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-release}" && pwd)
z3k=$build/bin/z3k
mib=${MIB:-64}
runs=${RUNS:-10}

need() {
  command -v "$1" >/dev/null 2>&1 || { echo "z3k.sh: $1 is needed ($2)" >&2; exit 1; }
}
need hyperfine "apt-get install -y hyperfine"
need uuencode "apt-get install -y sharutils"
need mawk "apt-get install -y mawk"
[ -x /usr/bin/time ] || { echo "z3k.sh: /usr/bin/time is needed (apt-get install -y time)" >&2; exit 1; }
[ -x "$z3k" ] || { echo "z3k.sh: no $z3k; build z3k first" >&2; exit 1; }

if [ -n "${WORK_DIR:-}" ]; then
  work=$WORK_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"

bytes=$((mib * 1024 * 1024))
echo "Making the files ($mib MiB each) in $work"
head -c "$bytes" /dev/urandom >random.bin
head -c "$bytes" /dev/zero >zeros.bin
# Lines of words of a packet-radio flavour, from a fixed seed.
mawk -v size="$bytes" 'BEGIN {
  srand(42); split("QK0QVX de bulletin the packet radio station 73 mail forward and BBS of to node", w, " ")
  while (n < size) { line = ""; while (length(line) < 64) line = line w[int(rand() * 15) + 1] " "
    printf "%s\r\n", line; n += length(line) + 2 }
}' | head -c "$bytes" >text.bin
head -c 10240 /dev/urandom >small.bin

# ---------------------------------------------------------------------------------------
# Helpers

# The median time in seconds of a named command in a hyperfine CSV export (command, mean,
# stddev, median, ...): on a shared machine it moves less with other work than the mean.
median_of() {  # median_of CSV NAME
  mawk -F, -v name="$2" '$1 == name { print $4 }' "$1"
}

ratio() {  # ratio A B
  mawk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}

mbps() {  # mbps BYTES SECONDS
  mawk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / s / 1e6 }'
}

report() {  # report LABEL VALUE LIMIT UNIT [ge]: "met" when VALUE <= LIMIT (>= with ge)
  local verdict
  verdict=$(mawk -v v="$2" -v l="$3" -v ge="${5:-}" \
    'BEGIN { ok = (ge == "ge") ? (v >= l) : (v <= l); print ok ? "met" : "MISSED" }')
  local sign="<="
  [ "${5:-}" = ge ] && sign=">="
  printf '  %-40s %10s %-5s (target %s %s) %s\n' "$1" "$2" "$4" "$sign" "$3" "$verdict"
}

peak_kib() {  # peak_kib COMMAND...: peak resident memory of one run, in KiB
  /usr/bin/time -f %M -o "$work/peak.txt" "$@" >/dev/null
  tail -n 1 "$work/peak.txt"
}

size_of() { stat -c %s "$1"; }

# ---------------------------------------------------------------------------------------
# Runs

bench_kind() {  # bench_kind KIND: encode and decode of KIND.bin
  local kind=$1 file=$1.bin upper
  # shellcheck disable=SC2018,SC2019 # z3k upper-cases the ASCII letters of a name, no others
  upper=$(echo "$1" | tr a-z A-Z)
  rm -rf "out-$kind" "back-$kind"
  mkdir -p "out-$kind" "back-$kind"
  echo
  echo "== $kind ($(size_of "$file") bytes)"

  hyperfine --style basic --runs "$runs" --warmup 2 --export-csv "enc-$kind.csv" \
    --prepare "rm -f out-$kind/$upper.Z3K $kind.b64 $kind.uu" \
    -n z3k "$z3k E $file Y out-$kind" \
    -n base64 "base64 $file > $kind.b64" \
    -n uuencode "uuencode $file $file > $kind.uu" >/dev/null
  # The runs of each command removed the others' outputs: make them once more.
  "$z3k" E "$file" Y "out-$kind" >/dev/null
  base64 "$file" >"$kind.b64"
  uuencode "$file" "$file" >"$kind.uu"
  hyperfine --style basic --runs "$runs" --warmup 2 --export-csv "dec-$kind.csv" \
    --prepare "rm -f back-$kind/$upper.BIN $kind.from-b64 $kind.from-uu" \
    -n z3k "$z3k D out-$kind/$upper.Z3K Y back-$kind" \
    -n 'base64 -d' "base64 -d $kind.b64 > $kind.from-b64" \
    -n uudecode "uudecode -o $kind.from-uu $kind.uu" >/dev/null
  "$z3k" D "out-$kind/$upper.Z3K" Y "back-$kind" >/dev/null
  cmp "$file" "back-$kind/$upper.BIN" || { echo "z3k.sh: $kind did not come back" >&2; exit 1; }

  local z3k_enc b64_enc uu_enc z3k_dec b64_dec uu_dec size
  z3k_enc=$(median_of "enc-$kind.csv" z3k)
  b64_enc=$(median_of "enc-$kind.csv" base64)
  uu_enc=$(median_of "enc-$kind.csv" uuencode)
  z3k_dec=$(median_of "dec-$kind.csv" z3k)
  b64_dec=$(median_of "dec-$kind.csv" 'base64 -d')
  uu_dec=$(median_of "dec-$kind.csv" uudecode)
  size=$(size_of "$file")
  printf '  %-10s %10s %10s %10s\n' "MB/s" z3k base64 uu
  printf '  %-10s %10s %10s %10s\n' encode "$(mbps "$size" "$z3k_enc")" \
    "$(mbps "$size" "$b64_enc")" "$(mbps "$size" "$uu_enc")"
  printf '  %-10s %10s %10s %10s\n' decode "$(mbps "$size" "$z3k_dec")" \
    "$(mbps "$size" "$b64_dec")" "$(mbps "$size" "$uu_dec")"
  printf '  %-10s %10s %10s %10s\n' "out bytes" "$(size_of "out-$kind/$upper.Z3K")" \
    "$(size_of "$kind.b64")" "$(size_of "$kind.uu")"
  report "encode throughput / base64" "$(ratio "$b64_enc" "$z3k_enc")" 0.6 x ge
  report "decode throughput / base64 -d" "$(ratio "$b64_dec" "$z3k_dec")" 2 x ge
  report "encode throughput / uuencode" "$(ratio "$uu_enc" "$z3k_enc")" 0 x ge
  report "decode throughput / uudecode" "$(ratio "$uu_dec" "$z3k_dec")" 0 x ge
  rm -f "back-$kind/$upper.BIN"
  report "peak memory, encode" "$(peak_kib "$z3k" E "$file" Y "out-$kind")" 8192 KiB
  report "peak memory, decode" "$(peak_kib "$z3k" D "out-$kind/$upper.Z3K" Y "back-$kind")" 8192 KiB
}

bench_small() {
  rm -rf out-small && mkdir out-small
  echo
  echo "== small (10240 bytes): start-up and buffers"
  hyperfine --style basic --runs $((runs * 20)) --warmup 20 --export-csv small.csv \
    --prepare 'rm -f out-small/SMALL.Z3K small.b64' \
    -n z3k "$z3k E small.bin Y out-small" \
    -n base64 "base64 small.bin > small.b64" >/dev/null
  local z3k_small b64_small
  z3k_small=$(median_of small.csv z3k)
  b64_small=$(median_of small.csv base64)
  printf '  encode: z3k %.2f ms, base64 %.2f ms\n' "$(mawk -v s="$z3k_small" 'BEGIN { print s * 1000 }')" \
    "$(mawk -v s="$b64_small" 'BEGIN { print s * 1000 }')"
  report "10 KiB encode time / base64" "$(ratio "$z3k_small" "$b64_small")" 1.5 x
}

for kind in random text zeros; do bench_kind "$kind"; done
bench_small
