#!/usr/bin/env bash
# The librarian starts on an 80x43 terminal, shows its main screen in code page 437 and colour,
# says farewell after "E" and gives the terminal back with status 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

start_librarian
pane_row 1 | grep -q '^▒Banks Avail: 20 ▒' || fail "row 1: $(pane_row 1)"
# Row 2 is light grey and bright white on real black, not the terminal's default colours.
row2=$(pane_row 2 -e)
[[ $row2 == *$'\e[37mZemi-Brava W5/7'* && $row2 == *$'\e[97m Bank: 0'* ]] ||
  fail "row 2 colours: $(cat -v <<<"$row2")"
capture -e | grep -q $'\e\\[40m' || fail "no black background"
# The terminal's cursor stands where the answer will be typed.
row42=$(pane_row 42)
cursor=$(tmux_do display-message -p -t "$E2E_SESSION" '#{cursor_y} #{cursor_x}')
[[ $cursor == "41 $((${#row42} + 1))" ]] || fail "cursor at $cursor, row 42: '$row42'"

send E Enter
wait_for_row 38 'Thank you for Using Zemi-Brava'
row38=$(pane_row 38)
[[ ${row38:44:10} == Zemi-Brava ]] || fail "farewell not at column 45: '$row38'"

send q
expect_exit 0
! capture | grep -q 'Banks Avail' || fail "the librarian's screen stayed"
