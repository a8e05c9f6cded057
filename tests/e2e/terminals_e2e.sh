#!/usr/bin/env bash
# The main screen on lesser terminals: with 8 colours bright text is bold, without colours the
# characters still stand in their places, and outside UTF-8 every cell holds an ASCII stand-in.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

# session | TERM | LANG | what row 1 must begin with | a pattern that row 2 with its colours
# must match ("!" in front: must not match)
cases=(
  "eight|screen|C.UTF-8|▒Banks Avail: 20 ▒|"$'\e\\[1m Bank: 0'
  "mono|xterm-mono|C.UTF-8|▒Banks Avail: 20 ▒|!"$'\e\\[(3|4|9)[0-7]m'
  "ascii|tmux-256color|C|#Banks Avail: 20 #|"$'\e\\[97m Bank: 0'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r E2E_SESSION E2E_TERM E2E_LANG row1 row2 <<<"$entry"
  start_librarian
  [[ $(pane_row 1) == "$row1"* ]] || fail "row 1: $(pane_row 1)"
  if [[ $row2 == !* ]]; then
    ! pane_row 2 -e | grep -Eq -- "${row2#!}" || fail "row 2: $(pane_row 2 -e | cat -v)"
  else
    pane_row 2 -e | grep -Eq -- "$row2" || fail "row 2: $(pane_row 2 -e | cat -v)"
  fi
  send E Enter
  wait_for_row 38 'Thank you for Using Zemi-Brava'
  send q
  expect_exit 0
done
