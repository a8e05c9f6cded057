#!/usr/bin/env bash
# The bank commands on the demo bank, one start of the librarian for all of them: rename,
# change a category, kill, copy a voice, compare, thin the duplicate that the copy made, copy
# a range and a bank and view them, the drum kits and the colours. Each change shows in the
# grid after the main loop's redraw; at the end "E" asks because banks are unsaved.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

make_demo_folder

start_librarian
expect_row 1 'SAVED: Y'

select_command CN
ask '^ {25}Enter Voice Number to edit: *$' 3
wait_for_text '^ {24}Current Voice Name - Clav V1$'
ask '^ {13}Enter new Voice Name \(10 Characters Max\) - \?$' "Bright Pad"
wait_for_row 6 '^▒ 3  Bright Pad Cp ▒'
expect_row 1 '▒SAVED: N▒'

select_command CC
ask '^ {24}Enter Number of Voice to Edit: *$' 4
wait_for_text '^  1 Pf    2 Cp    3 Or .*  9 Rd   10 Pi$'
wait_for_text '^ 11 Ld   12 Pd   13 Fx .* 19 Vo   20 Co$'
ask '^ {18}Enter new Voice Catagory Number \(0 - 20\) - *$' 13
wait_for_row 7 '^▒ 4  Organ V1   Fx ▒'

select_command K
ask '^ {24}Enter Number of Voice to Kill: *$' 5
wait_for_row 8 '^▒ 5  ---------- -- ▒'

# Voice 6 copied to voice 40: the two are now the same voice.
select_command C
ask '^ {27}Bank to Copy From\?$' 0
ask '^ {27}Voice to copy from\?$' 6
ask '^ {27}Bank to Copy To\?$' 0
ask '^ {27}Voice To Copy To\?$' 40
wait_for_row 11 '▒▒ 40 Bass V1    Ba ▒▒'

select_command CV
ask '^  Compare Voices in Current Bank, or Between Banks\? \(C or B\)$' c
ask '^Enter First Voice Number \(1 - 128\) - \?$' 6
ask '^Enter Second Voice Number \(1 - 128\) -\?$' 40
press_past '^ {26}Voices  6 and  40 Match!!!$'

select_command CV
ask 'Between Banks\? \(C or B\)$' B
ask '^Enter Bank containing First Voice Number -\?$' 0
ask '^Enter First Voice Number \(1 - 128\) - \?$' 40
ask '^Enter Bank containing Second Voice Number -\?$' 1
ask '^Enter Second Voice Number \(1 - 128\) -\?$' 1
press_past '^ {21}Voices  0- 40 and  1- 1 Do Not Match!$'

# Of the two equal voices the lower one is marked; the killed voice 5 keeps its own sound, so
# it is no duplicate of anything.
select_command T
wait_for_text '^ {27}Thin Out Duplicate Voices$'
ask '^Remove Duplicate Voices in Current bank, or Between banks\? \(C or B\)$' c
press_past '^ {22}Duplicates in current bank Marked!$'
wait_for_row 9 '^▒ 6  ---------- -- ▒'
expect_row 8 '^▒ 5  ---------- -- ▒▒ 37 Perc V2    Pc ▒▒'
expect_row 11 '^▒ 8  Ensmbl V1  En ▒▒ 40 Bass V1    Ba ▒▒'
bank0=$(capture | sed -n '4,35p')

select_command CR
ask '^ {28}Bank to Copy From\?$' 0
ask '^ {28}Voice to Start from\?$' 1
ask '^ {28}Last Voice to Copy\?$' 4
ask '^ {28}Bank to Copy To\?$' 3
ask '^ {28}Voice to Start Copy To\?$' 10
press_past '^ {33}Range Copied!$'

select_command V
ask '^ {25}Select Bank To View \(0 - 19\)\? *$' 3
wait_for_row 2 'Bank: 3   File:  {12} {6}'
expect_row 1 '▒SAVED: N▒'
expect_row 12 '^▒ 9  ---------- -- ▒▒ 41 ---------- -- ▒▒ 73 ---------- -- ▒▒105 ---------- -- ▒$'
expect_row 13 '^▒ 10 Init V1    -- ▒▒'
expect_row 14 '^▒ 11 Piano V1   Pf ▒▒'
expect_row 15 '^▒ 12 Bright Pad Cp ▒▒'
expect_row 16 '^▒ 13 Organ V1   Fx ▒▒'
expect_row 17 '^▒ 14 ---------- -- ▒▒'

select_command CB
ask '^ {28}Bank to Copy From\?$' 0
ask '^ {28}Bank to Copy To\?$' 7
press_past '^ {29}Entire Bank Copied!$'
wait_for_row 2 'Bank: 3 '
select_command V
ask 'Select Bank To View \(0 - 19\)\? *$' 7
wait_for_row 2 'Bank: 7   File: ZEMBRAVA\.A1V {6}'
expect_row 1 '▒SAVED: N▒'
[[ $(capture | sed -n '4,35p') == "$bank0" ]] || fail "bank 7 is not bank 0"

# The kits of the demo file; the wait shows no text and keeps its key for the menu.
select_command DK
wait_for_text '^ {25}Drum Kit 1 - V Kit One$'
wait_for_text '^ {25}Drum Kit 2 - V Kit Two$'
wait_for_text '^ {13}These Drum Kits will be written to any files saved!$'
wait_for_text '^   To change current Drum Kits, load an \.A1V file containing those you want\.$'
send Escape

# White names, numbers cyan (16 is out of range), a red frame.
select_command COLOR
ask '^Select Color for Voice Names \(1-15\) -\?$' 15
ask '^Select Color for Voice Number \(1-15\) -\?$' 16
ask '^Select Color for Border \(1-15\) -\?$' 4
wait_for_row 42 '^ {25}Enter Your Selection\?$'
row1=$(pane_row 1 -e)
[[ $row1 == $'\e[31m\e[40m▒'* ]] || fail "row 1 colours: $(cat -v <<<"$row1")"
row4=$(pane_row 4 -e)
[[ $row4 == *$'\e[36m 33'* && $row4 == *$'\e[97mLead V2    Ld'* && $row4 == *$'\e[31m ▒▒'* ]] ||
  fail "row 4 colours: $(cat -v <<<"$row4")"

# Unsaved banks: "E" asks; N goes back to the menu with everything as it was, y leaves.
screen=$(capture | sed -n '1,36p')
select_command E
wait_for_text '^ {25}One or More Banks Not Saved!$'
ask '^ {20}Are you sure you want to exit\? \(Y/N\): *$' N
wait_for_row 42 '^ {25}Enter Your Selection\?$'
wait_for_row 37 '^  L - Load File      CN- Change Name      C - Copy Voice     V - View Bank$'
[[ $(capture | sed -n '1,36p') == "$screen" ]] || fail "the main screen changed after N"
select_command E
ask 'Are you sure you want to exit\? \(Y/N\): *$' y
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
