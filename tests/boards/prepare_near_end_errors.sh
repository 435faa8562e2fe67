#!/bin/sh
# The helper turns bad command lines and unusable data folders down with a clear message and a non-zero exit, and
# leaves what a folder already holds as it was.
#   prepare_near_end_errors.sh HELPER WORKDIR
set -u
helper=$1 work=$2
rm -rf "$work"
mkdir -p "$work/used"
printf 'settings of a real player' > "$work/used/Sound.dat"
: > "$work/plain-file"
failures=0

# expect_failure MESSAGE ARGS...: the helper exits non-zero and says MESSAGE on its error output.
expect_failure() {
  message=$1
  shift
  if out=$("$helper" "$@" 2>&1 >/dev/null); then
    echo "FAIL: prepare_near_end $* succeeded; wanted: $message"
    failures=$((failures + 1))
  elif ! printf '%s\n' "$out" | grep -qF -- "$message"; then
    echo "FAIL: prepare_near_end $* said: $out"
    echo "      wanted: $message"
    failures=$((failures + 1))
  fi
}

expect_failure "--data-dir is needed"
expect_failure "--data-dir needs a value" --data-dir
expect_failure "unknown option: --colour" --data-dir "$work/a" --colour white
expect_failure "--rules: not standard or freestyle: network" --data-dir "$work/a" --rules network
expect_failure "--totals needs two whole numbers" --data-dir "$work/a" --totals 3
expect_failure "--totals needs two whole numbers" --data-dir "$work/a" --totals 3 -1
expect_failure "--seed: not a whole number: 7x" --data-dir "$work/a" --seed 7x
expect_failure "--script and --out go together" --data-dir "$work/a" --script x.txt
expect_failure "cannot read the script template $work/missing.txt" --data-dir "$work/a" --script "$work/missing.txt" --out "$work/out.txt"
expect_failure "cannot use the data folder $work/plain-file" --data-dir "$work/plain-file"
expect_failure "cannot use the data folder $work/plain-file/data" --data-dir "$work/plain-file/data"
expect_failure "already holds Sound.dat" --data-dir "$work/used"

if [ "$(cat "$work/used/Sound.dat")" != "settings of a real player" ]; then
  echo "FAIL: the settings already in the folder were changed"
  failures=$((failures + 1))
fi
if [ -e "$work/a/PlayerInfo.dat" ] || [ -e "$work/out.txt" ]; then
  echo "FAIL: a refused command line left files behind"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
