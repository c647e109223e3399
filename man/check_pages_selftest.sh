#!/bin/sh
# Shows that check_pages.sh passes a sound page and rejects each fault it is there to catch,
# naming the fault, so that a checker that passes everything cannot go unnoticed.
#
# Usage: check_pages_selftest.sh PATH/TO/check_pages.sh

checker=$1
if [ -z "$checker" ] || [ ! -r "$checker" ]; then
  echo "usage: check_pages_selftest.sh PATH/TO/check_pages.sh" >&2
  exit 1
fi

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

cat >"$scratch/sound.1" <<'EOF'
.TH DEMO 1 2026-12-20 "qvxsuite 1.0" "BBS Station Utilities"
.SH NAME
demo \- a page that passes every check
.SH SYNOPSIS
.B demo
.SH DESCRIPTION
Reads \emsys\email.bak.
.SH FILES
None.
.SH ENVIRONMENT
.B DOS_ROOT
.SH "EXIT STATUS"
.B 0
.SH EXAMPLES
.EX
demo
.EE
.SH "SEE ALSO"
.BR kqtr (1)
EOF

failures=0
case_number=0

# expect LABEL SED-SCRIPT EXPECTED-STATUS EXPECTED-TEXT: checks the sound page changed by
# SED-SCRIPT; EXPECTED-TEXT must appear in what the checker prints.
expect() {
  case_number=$((case_number + 1))
  dir="$scratch/case$case_number"
  mkdir "$dir"
  sed -e "$2" "$scratch/sound.1" >"$dir/demo.1"
  output=$(sh "$checker" "$dir/demo.1" 2>&1)
  status=$?
  if [ "$status" -ne "$3" ]; then
    printf 'FAIL %s: exit %s, expected %s\n%s\n' "$1" "$status" "$3" "$output" >&2
    failures=$((failures + 1))
  elif [ -n "$4" ] && ! printf '%s\n' "$output" | grep -qF -- "$4"; then
    printf 'FAIL %s: output lacks "%s":\n%s\n' "$1" "$4" "$output" >&2
    failures=$((failures + 1))
  fi
}

expect "sound page" '' 0 ''
expect "DOS path at a line start" 's/^Reads .*/.msys\\email.bak/' 1 "groff reports"
expect "warning shown only with -ww" 's/^None\./.sp 1z/' 1 "scale indicator"
expect "long line" "s/^None\\./$(printf '%0120d' 0)/" 1 "groff reports"
expect "escape groff swallows" 's/^Reads .*/Reads \\dos\\data./' 1 "backslash that is not a known escape"
expect "font escape" 's/^Reads .*/Reads \\files./' 1 "backslash that is not a known escape"
expect "escaped backslash" 's/^Reads .*/Reads C:\\\\dos./' 0 ''
# shellcheck disable=SC2016 # sed expressions: $ is sed's end of the text
expect "missing section" '/^\.SH EXAMPLES/,$d' 1 "missing section(s): EXAMPLES"
# shellcheck disable=SC2016 # sed expressions: $ is sed's end of the text
expect "no SEE ALSO" '/^\.SH "SEE ALSO"/,$d' 1 "missing section(s): SEE ALSO"
expect "two missing sections" '/^\.SH FILES/,/^\.B DOS_ROOT/d' 1 "missing section(s): FILES, ENVIRONMENT"
expect "other program" 's/^\.TH DEMO/.TH OTHER/' 1 ".TH names"
expect "NAME line" 's/^demo \\- .*/demo does things/' 1 "NAME line"
expect "not ASCII" "s/^None\\./$(printf 'Non\303\251.')/" 1 "outside ASCII"

# A page that does not exist, and no groff on the path.
output=$(sh "$checker" "$scratch/none.1" 2>&1)
if [ $? -ne 1 ] || ! printf '%s\n' "$output" | grep -qF "cannot be read"; then
  printf 'FAIL missing page:\n%s\n' "$output" >&2
  failures=$((failures + 1))
fi
output=$(PATH=/nonexistent /bin/sh "$checker" "$scratch/sound.1" 2>&1)
if [ $? -ne 1 ] || ! printf '%s\n' "$output" | grep -qF "groff is not installed"; then
  printf 'FAIL without groff:\n%s\n' "$output" >&2
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "all $((case_number + 2)) cases passed"
