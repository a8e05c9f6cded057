#!/usr/bin/env bash
# On a terminal smaller than the screen the librarian asks for the size it needs and waits;
# once the terminal is large enough it shows its screen, and a resize loses nothing.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

size_line() {
  echo "^Please make the terminal at least 80 x 43 \\(now $1 x $2\\)$"
}

start_app zembrava 80 30
wait_for_row 1 "$(size_line 80 30)"
tmux_do resize-window -t "$E2E_SESSION" -x 80 -y 43
pass_to_main_screen

# Too narrow now, while the program waits at the menu; keys typed blind are dropped.
tmux_do resize-window -t "$E2E_SESSION" -x 70 -y 43
wait_for_row 1 "$(size_line 70 43)"
send X
tmux_do resize-window -t "$E2E_SESSION" -x 80 -y 43
wait_for_row 42 'Enter Your Selection'
pane_row 42 | grep -Eq 'Enter Your Selection\? *$' || fail "a key typed blind arrived"

send E Enter
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
