#!/usr/bin/env bash
# Esc in the middle of a copy changes nothing; Tab completes a file name with one and with
# several candidates, which row 43 lists; a write that fails says why on row 43 until the next
# main screen.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

make_demo_folder
mkdir Banks
start_librarian
expect_row 43 '^U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  \? More commands *$'

# Esc at the last question of a range copy into the blank bank 3.
select_command CR
ask '^ {28}Bank to Copy From\?$' 0
ask '^ {28}Voice to Start from\?$' 1
ask '^ {28}Last Voice to Copy\?$' 4
ask '^ {28}Bank to Copy To\?$' 3
wait_for_text '^ {28}Voice to Start Copy To\?$'
send -l 10
send Escape
select_command V
ask 'Select Bank To View \(0 - 19\)\? *$' 3
wait_for_row 2 'Bank: 3 '
expect_row 1 '▒SAVED: Y▒'
expect_row 13 '^▒ 10 ---------- -- ▒'

# Several candidates: the part they share is completed and row 43 lists them.
select_command L
ask 'Which Bank to Load to\? \(0 - 19\)\?$' 1
wait_for_text '^ {20}Which file to Load\?$'
send -l demo
send Tab
wait_for_text '^ {20}Which file to Load\? DEMO\.A1$'
wait_for_row 43 '^DEMO\.A1A  DEMO\.A1S *$'
[[ $(pane_row 43 -e) == *$'\e[90m'* ]] || fail "row 43 colours: $(pane_row 43 -e | cat -v)"
send -l S
send Enter
press_past '^ {25}File Loaded to Bank  1 !$'
wait_for_row 2 'Bank: 1   File: DEMO\.A1S'
expect_row 43 '^U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  \? More commands *$'

# One candidate, a folder: completed with its "/".
select_command W
ask '^ {12}Enter File Name \(8 characters Max\) - \?' ''
wait_for_text 'Example : C:\\W5FILES\\NEWFILE\.A1V$'
send -l ba
send Tab
wait_for_text '^ {22}Banks/$'
send -l NEW.A1V
send Enter
press_past '^ {17}All Done Writing - Press Any Key to continue$'
[[ -f Banks/NEW.A1V ]] || fail "no Banks/NEW.A1V: $(ls -R)"

# A folder that is not there: the report, and why on row 43.
select_command W
ask '^ {12}Enter File Name \(8 characters Max\) - \?' ''
ask 'Example : C:\\W5FILES\\NEWFILE\.A1V$' /no/such/dir/X.A1V
wait_for_text '^ {7}Error writing Destination File - Disk Full or Invalid path/file\.$'
wait_for_row 43 '^/no/such/dir/X\.A1V: No such file or directory *$'
press_past 'Press Any Key to Continue'
wait_for_row 42 'Enter Your Selection'
expect_row 43 '^U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  \? More commands *$'

# Both banks loaded or written match their files, so "E" does not ask.
select_command E
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
