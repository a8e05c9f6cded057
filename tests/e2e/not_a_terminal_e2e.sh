#!/usr/bin/env bash
# Both programs refuse to start, with one clear line and status 1, when standard input and
# output are not a terminal, the terminal type is unknown, or the terminal cannot place the
# cursor (dumb, hardcopy); they leave the terminal untouched.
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

add_terminfo 'zem-hardcopy|a terminal that prints on paper, hc, am, cols#80, bel=^G, cr=\r, ind=\n,'
add_terminfo 'zem-generic|a line of no particular terminal, gn, am, cols#80, cr=\r, ind=\n,'
refusals=(
  "zembrava|xyz|unknown terminal type 'xyz'"
  "zemsetup|xyz|unknown terminal type 'xyz'"
  "zembrava|dumb|the terminal type 'dumb' cannot place the cursor"
  "zemsetup|dumb|the terminal type 'dumb' cannot place the cursor"
  "zembrava|zem-hardcopy|the terminal type 'zem-hardcopy' cannot place the cursor"
  "zembrava|zem-generic|unknown terminal type 'zem-generic'"
)
for entry in "${refusals[@]}"; do
  IFS='|' read -r program type message <<<"$entry"
  E2E_SESSION=$program-$type
  # Wide enough for the command line on one row.
  start_shell 132 43
  run_in_shell "TERMINFO=terminfo TERM=$type \$ZEM/$program 2>$program.err"
  expect_exit 1
  [[ $(pane_row 2) == "exit status 1" ]] || fail "$program changed the terminal of type $type"
  [[ $(cat "$program.err") == "$program: $message" ]] || fail "$program: '$(cat "$program.err")'"
done
