#!/usr/bin/env bash
# Files through the menu: a voice file whose name on disk is in lower case, loaded into bank 4
# by its short name; the directory; one voice renamed and the bank written under a new short
# name, which must give the loaded file back with the new name in its index entry and its
# record and nothing else changed; then the all file from a chosen start bank and the song
# file, whose drum kits then replace those of the voice file.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

make_demo_folder

# Writes TEXT over the bytes of FILE from 1-based POSITION on.
put() {
  printf '%s' "$3" | dd of="$1" bs=1 seek=$(($2 - 1)) conv=notrunc status=none
}
# A voice file of its own, to tell it from bank 0: another header, voice 1 renamed in its
# index entry and its record alike, another first drum kit.
cp ZEMBRAVA.A1V mybank.a1v
put mybank.a1v 17 "lower-case file!"
put mybank.a1v 129 "Lower One "
put mybank.a1v 2177 "Lower One "
put mybank.a1v 34945 "Lower Kit1"

start_librarian

# The listing shows the files as they are named on disk, in pink.
select_command L
ask '^ {21}Which Bank to Load to\? \(0 - 19\)\?$' 4
wait_for_row 2 '(^| )mybank\.a1v( |$)'
expect_row 2 '(^| )ZEMBRAVA\.A1V( |$)'
[[ $(pane_row 2 -e) == $'\e[91m'* ]] || fail "row 2 colours: $(pane_row 2 -e | cat -v)"
ask '^ {20}Which file to Load\?$' mybank
press_past '^ {25}File Loaded to Bank  4 !$'
wait_for_row 2 'Bank: 4   File: MYBANK\.A1V +▒$'
expect_row 1 '▒SAVED: Y▒'
expect_row 4 '^▒ 1  Lower One  -- ▒▒ 33 Lead V2    Ld ▒'

select_command D
ask '^ {10}Enter search string or path \(Example: \*\.a1\*\)\? \?$' '*.A1V'
wait_for_row 24 '^ {25}Press Any Key to Continue\.\.\.$'
expect_row 1 '^\*\.A1V {15}'
listing=$(capture)
[[ $listing == *mybank.a1v*ZEMBRAVA.A1V* && $listing != *DEMO* ]] || fail "the listing is wrong"
send Escape
select_command D
ask 'Enter search string or path \(Example: \*\.a1\*\)\? \?$' '*.xyz'
wait_for_text '^ {31}File Not Found!$'
send Escape

select_command CN
ask 'Enter Voice Number to edit: *$' 3
ask 'Enter new Voice Name \(10 Characters Max\) - \?$' "Bright Pad"
wait_for_row 6 '^▒ 3  Bright Pad Cp ▒'
expect_row 1 '▒SAVED: N▒'

# The short form: eight letters at most, ".A1V" added; no elements were loaded, so no question.
select_command W
wait_for_text '^ {23}Save Voice File Option$'
wait_for_text '^ {17}Or press <ENTER> to enter full Path$'
ask '^ {12}Enter File Name \(8 characters Max\) - \? {9}\.A1V$' written
press_past '^ {17}All Done Writing - Press Any Key to continue$'
wait_for_row 2 'Bank: 4   File: WRITTEN\.A1V +▒$'
expect_row 1 '▒SAVED: Y▒'
[[ -f WRITTEN.A1V ]] || fail "no WRITTEN.A1V: $(ls)"
(($(stat -c %s WRITTEN.A1V) == 36864)) || fail "WRITTEN.A1V has $(stat -c %s WRITTEN.A1V) bytes"
cp mybank.a1v expected
put expected 161 "Bright Pad"
put expected 2689 "Bright Pad"
cmp WRITTEN.A1V expected || fail "WRITTEN.A1V differs: $(cmp -l WRITTEN.A1V expected | head)"

# Three voice sets from bank 17 on: 18 would leave no room and is asked again.
select_command L
ask 'Which Bank to Load to\? \(0 - 19\)\?$' 2
ask 'Which file to Load\?$' demo.a1a
ask '^ {5} 3 sound banks found in file\.\.\.start from which bank \(0 - 17\)\?$' 18
wait_for_text '\(0 - 17\)\? 18$'
ask '\(0 - 17\)\?$' 17
press_past '^ {25}File Loaded to Bank  17 !$'
wait_for_row 2 'Bank: 17   File: DEMO\.A1A {6}'
expect_row 4 '^▒ 1  Init A1    -- ▒▒ 33 Lead A2    Ld ▒'
select_command V
ask 'Select Bank To View \(0 - 19\)\? *$' 19
wait_for_row 2 'Bank: 19   File: DEMO\.A1A {6}'
expect_row 4 '^▒ 1  Init C1    -- ▒▒ 33 Lead C2    Ld ▒'
expect_row 1 '▒SAVED: Y▒'

select_command L
ask 'Which Bank to Load to\? \(0 - 19\)\?$' 5
ask 'Which file to Load\?$' demo.a1s
press_past '^ {25}File Loaded to Bank  5 !$'
wait_for_row 2 'Bank: 5   File: DEMO\.A1S {6}'
expect_row 35 '^▒ 32 Pipe S2    Pi ▒.*▒128 Piano S7   Pf ▒$'
select_command DK
wait_for_text '^ {25}Drum Kit 1 - S Kit One$'
wait_for_text '^ {25}Drum Kit 2 - S Kit Two$'
send Escape

# Every bank matches its file, so "E" does not ask.
select_command E
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
