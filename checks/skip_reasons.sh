#!/usr/bin/env bash
# Prints, after a ctest run, each skipped test with the reason it gave, so that the summary
# says why a test did not run (ctest itself shows the reason only with -V).
# Usage: skip_reasons.sh BUILD_DIR
set -euo pipefail
# ctest writes the log of the run under way as LastTest.log.tmp and renames it when the
# post-test step is over.
dir="${1:-.}/Testing/Temporary"
log="$dir/LastTest.log.tmp"
[[ -r $log ]] || log="$dir/LastTest.log"
[[ -r $log ]] || exit 0
# GoogleTest prints "FILE:LINE: Skipped", then the reason on the lines up to
# "[  SKIPPED ] NAME (N ms)".
awk '
  / Skipped$/ { reason = ""; collecting = 1; next }
  collecting && /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
    sub(/\r$/, "", reason)
    printf "Skipped: %s: %s\n", $4, (reason == "" ? "(no reason given)" : reason)
    collecting = 0
    next
  }
  collecting && NF > 0 { reason = (reason == "" ? $0 : reason " " $0) }
' "$log"
