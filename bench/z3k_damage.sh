#!/usr/bin/env bash
# What z3k, base64 and uuencode make of the same mail damage: each file is encoded, the
# text is damaged as a mail hop or a capture would damage it, and decoded again. Prints
# one row per damage and data: "same" (exit 0, byte for byte the file), "error" (the
# decoder said so), or "WRONG" (exit 0 with other bytes: the damage went unnoticed). Not
# a test and not timed; its table stands in bench/z3k.md.
#
# Usage: bench/z3k_damage.sh [BUILD_DIR]   (default: build beside bench/)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
z3k=$build/bin/z3k
[ -x "$z3k" ] || { echo "z3k_damage.sh: no $z3k; build z3k first" >&2; exit 1; }
for tool in base64 uuencode uudecode mawk; do
  command -v "$tool" >/dev/null 2>&1 || { echo "z3k_damage.sh: $tool is needed (apt-get install -y coreutils sharutils mawk)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export DOS_ROOT=$work

head -c 65536 /dev/urandom >random.bin
mawk 'BEGIN { srand(7); split("QK0QVX de bulletin the packet radio station 73 mail", w, " ")
  while (n < 65536) { line = ""; while (length(line) < 64) line = line w[int(rand() * 9) + 1] " "
    printf "%s\r\n", line; n += length(line) + 2 } }' | head -c 65536 >text.bin
: >zeros.bin
for i in 1 2 3 4 5 6 7 8; do
  head -c 6000 /dev/urandom >>zeros.bin
  head -c $((1500 + 300 * i)) /dev/zero >>zeros.bin
done

# Each damage reads a text on standard input and writes the damaged text; the encoded
# texts have CR LF (z3k) or LF (base64, uuencode) line ends.
damage() {
  case $1 in
    stripped) sed -e 's/ *\r\{0,1\}$//' ;;
    cr-only) tr -d '\r' | tr '\n' '\r' ;;
    cr-stripped) sed -e 's/ *\r\{0,1\}$//' | tr '\n' '\r' ;;
    char-lost) mawk 'NR == 20 { $0 = substr($0, 1, 30) substr($0, 32) } { print }' ;;
    line-lost) mawk 'NR != 20 { print }' ;;
    line-doubled) mawk '{ print } NR == 20 { print }' ;;
  esac
}

outcome() {  # exit code, decoded file, original file
  if [ "$1" -ne 0 ]; then
    echo error
  elif cmp -s "$2" "$3"; then
    echo same
  else
    echo WRONG
  fi
}

printf '%-13s %-7s %-7s %-7s %-9s\n' damage data z3k base64 uuencode
for data in random text zeros; do
  cp "$data.bin" in.bin
  "$z3k" E in.bin Y >/dev/null
  base64 in.bin >in.b64
  uuencode in.bin in.bin >in.uu
  for kind in stripped cr-only cr-stripped char-lost line-lost line-doubled; do
    rm -rf out out.b64 out.uu
    mkdir out
    damage "$kind" <IN.Z3K >X.Z3K
    set +e
    "$z3k" D X.Z3K Y out >/dev/null 2>&1
    z=$(outcome $? out/IN.BIN "$data.bin")
    damage "$kind" <in.b64 | base64 -d >out.b64 2>/dev/null
    b=$(outcome $? out.b64 "$data.bin")
    damage "$kind" <in.uu | uudecode -o out.uu 2>/dev/null
    u=$(outcome $? out.uu "$data.bin")
    set -e
    printf '%-13s %-7s %-7s %-7s %-9s\n' "$kind" "$data" "$z" "$b" "$u"
  done
done
