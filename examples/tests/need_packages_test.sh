#!/usr/bin/env bash
# tools/need-packages.sh against a fake package database: nothing to do when all is
# installed; as another user, the one apt-get line and a failure; as root, apt-get update,
# then the install of exactly the missing packages.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d "${TMPDIR:-/tmp}/qvx-packages.XXXXXX")
trap 'rm -rf "$fake"' EXIT
failures=0
fail() {
  echo "need_packages_test: $*" >&2
  failures=1
}

# dpkg-query knows the packages listed in $fake/installed; id says $FAKE_UID; apt-get
# records its calls.
cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/sh
for last; do :; done
grep -qx "$last" "$FAKE_DIR/installed" && printf 'install ok installed' && exit 0
exit 1
FAKE
cat >"$fake/id" <<'FAKE'
#!/bin/sh
echo "$FAKE_UID"
FAKE
cat >"$fake/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_DIR/calls"
FAKE
chmod +x "$fake/dpkg-query" "$fake/id" "$fake/apt-get"
export FAKE_DIR=$fake PATH=$fake:$PATH

check() {  # check UID JOB: runs the script; its output in $out, exit code in $code
  set +e
  out=$(FAKE_UID=$1 sh "$top/tools/need-packages.sh" "$2" 2>&1)
  code=$?
  set -e
}

printf '%s\n' cmake g++ make libncurses-dev >"$fake/installed"
check 1000 build
if [ "$code" -ne 0 ] || [ -n "$out" ]; then fail "all installed: exit $code, said: $out"; fi

check 1000 tests
[ "$code" -eq 1 ] || fail "user, missing: exit $code, not 1"
grep -qx '  apt-get install -y libgtest-dev faketime tzdata tmux groff-base strace chromium libxml2-utils imagemagick python3' <<<"$out" ||
  fail "user, missing: no install line: $out"
[ ! -e "$fake/calls" ] || fail "user, missing: apt-get was run"

check 0 tests
[ "$code" -eq 0 ] || fail "root, missing: exit $code"
expected="apt-get update -q
apt-get install -y -q libgtest-dev faketime tzdata tmux groff-base strace chromium libxml2-utils imagemagick python3"
[ "$(cat "$fake/calls")" = "$expected" ] || fail "root, missing: apt-get calls: $(cat "$fake/calls")"

check 1000 everything
[ "$code" -eq 2 ] || fail "unknown job: exit $code, not 2"
exit $failures
