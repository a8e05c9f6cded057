#!/usr/bin/env bash
# Both programs refuse to start, with one clear line and status 1, when standard input and
# output are not a terminal or the terminal type is unknown.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

for program in zembrava zemsetup; do
  status=0
  "$E2E_BUILD/$program" </dev/null >out 2>err || status=$?
  [[ $status == 1 ]] || fail "$program: status $status"
  [[ ! -s out ]] || fail "$program wrote to its output: $(cat out)"
  [[ $(cat err) == "$program: standard input and output must be a terminal" ]] ||
    fail "$program: '$(cat err)'"
done

for program in zembrava zemsetup; do
  E2E_SESSION=$program
  start_shell 80 43
  run_in_shell "TERM=xyz \$ZEM/$program 2>$program.err"
  expect_exit 1
  [[ $(pane_row 2) == "exit status 1" ]] || fail "$program changed the terminal"
  [[ $(cat "$program.err") == "$program: unknown terminal type 'xyz'" ]] ||
    fail "$program: '$(cat "$program.err")'"
done
