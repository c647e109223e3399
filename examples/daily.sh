#!/usr/bin/env bash
# A station's daily batch, as cron runs it once a night: a thin call of qvx-daily, which
# runs the steps, keeps the dated reports and the run log, and prints only failures. A
# cron line, as the station's user (never root):
#   30 4 * * *  DOS_ROOT=/srv/bbs /usr/bin/qvx-daily
# DOS_ROOT is the directory that stands for drive C (it holds \msys); REPORTS (default
# \msys\reports below DOS_ROOT) is where the reports go. Settings beyond these go in a
# file of KEY=VALUE lines (man qvx-daily); its name may follow as --config FILE.
set -u
: "${DOS_ROOT:?set DOS_ROOT to the directory that stands for drive C}"
settings=()
if [ -n "${REPORTS:-}" ]; then
  config=$(mktemp "${TMPDIR:-/tmp}/qvx-daily.XXXXXX")
  trap 'rm -f "$config"' EXIT
  printf 'REPORTS=%s\n' "$REPORTS" >"$config"
  settings=(--config "$config")
fi
qvx-daily "${settings[@]}" "$@"
