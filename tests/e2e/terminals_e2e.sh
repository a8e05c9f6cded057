#!/usr/bin/env bash
# The main screen on lesser terminals: with 8 colours bright text is bold, without colours the
# characters still stand in their places, and outside UTF-8 the shades are the terminal's own
# line-drawing characters (tmux shows them as their letters, the checker board as "a", after a
# shift-out), or ASCII stand-ins where the terminal has none.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
add_terminfo 'zem-noacs|tmux without line drawing, acsc@, smacs@, rmacs@, enacs@, use=tmux-256color,'

# Fails unless the text matches the extended regular expression ("!" in front: must not match).
expect_match() {
  local what=$1 pattern=$2 text=$3
  if [[ $pattern == !* ]]; then
    ! grep -Eq -- "${pattern#!}" <<<"$text" || fail "$what: $(cat -v <<<"$text")"
  else
    grep -Eq -- "$pattern" <<<"$text" || fail "$what: $(cat -v <<<"$text")"
  fi
}

# session | TERM | LANG | what row 1 must begin with | patterns that rows 1 and 2 with their
# colours must match
cases=(
  "eight|screen|C.UTF-8|▒Banks Avail: 20 ▒|.|"$'\e\\[1m Bank: 0'
  "mono|xterm-mono|C.UTF-8|▒Banks Avail: 20 ▒|.|!"$'\e\\[(3|4|9)[0-7]m'
  "acs|tmux-256color|C|aBanks Avail: 20 a|"$'\x0ea|\e\\[97m Bank: 0'
  "ascii|zem-noacs|C|#Banks Avail: 20 #|!"$'\x0e|\e\\[97m Bank: 0'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r E2E_SESSION type E2E_LANG row1 coloured1 coloured2 <<<"$entry"
  start_shell 80 43
  run_in_shell "TERMINFO=terminfo TERM=$type \$ZEM/zembrava"
  pass_to_main_screen
  [[ $(pane_row 1) == "$row1"* ]] || fail "row 1: $(pane_row 1)"
  expect_match "row 1" "$coloured1" "$(pane_row 1 -e)"
  expect_match "row 2" "$coloured2" "$(pane_row 2 -e)"
  send E Enter
  wait_for_row 38 'Thank you for Using Zemi-Brava'
  send q
  expect_exit 0
done
