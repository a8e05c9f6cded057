#!/usr/bin/env bash
# On a terminal smaller than the screen the librarian asks for the size it needs and waits;
# once the terminal is large enough it shows its screen, and a resize at any moment (during an
# animation, at the menu, in the middle of an answer) loses nothing.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

size_line() {
  echo "^Please make the terminal at least 80 x 43 \\(now $1 x $2\\)$"
}

start_app zembrava 80 30
wait_for_row 1 "$(size_line 80 30)"
tmux_do resize-window -t "$E2E_SESSION" -x 80 -y 43
# The key that ends the configuration message is taken, so the report of the missing default
# voice file waits for a key of its own.
wait_for_row 1 '^Configuration File Missing'
send Escape
wait_for_row 5 'Default Voice File Not found'
send Escape

# Too narrow while the welcome animation runs: it waits, then finishes its whole picture.
wait_for_text 'WELCOME'
tmux_do resize-window -t "$E2E_SESSION" -x 70 -y 43
wait_for_row 1 "$(size_line 70 43)"
tmux_do resize-window -t "$E2E_SESSION" -x 80 -y 43
wait_for_row 22 'W5/W7 Voice File Management Program  Version Y2\.D'
expect_row 4 '^ {6}░░'
pass_to_main_screen

# Too narrow in the middle of typing an answer: the answer and the dialogue go on.
select_command CN
wait_for_text 'Enter Voice Number to edit:'
send -l 5
wait_for_text 'Enter Voice Number to edit: 5'
tmux_do resize-window -t "$E2E_SESSION" -x 70 -y 43
wait_for_row 1 "$(size_line 70 43)"
tmux_do resize-window -t "$E2E_SESSION" -x 80 -y 43
wait_for_text 'Enter Voice Number to edit: 5'
send Enter
ask 'Enter new Voice Name \(10 Characters Max\) - \?' Resized
wait_for_row 8 '^. 5  Resized    -- '
expect_row 1 'SAVED: N'

# Too narrow now, while the program waits at the menu; keys typed blind are dropped.
tmux_do resize-window -t "$E2E_SESSION" -x 70 -y 43
wait_for_row 1 "$(size_line 70 43)"
send X
tmux_do resize-window -t "$E2E_SESSION" -x 80 -y 43
wait_for_row 42 'Enter Your Selection'
pane_row 42 | grep -Eq 'Enter Your Selection\? *$' || fail "a key typed blind arrived"

answer E
ask 'Are you sure you want to exit\? \(Y/N\):' y
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
