#!/usr/bin/env bash
# Marks with the built programs: zemtool makes a voice's sound a favourite, MK tags another
# voice of the bank on show, Find's filters list them (a star behind the favourite), and
# zemtool finds the tag MK wrote.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
make_demo_folder

# The shell of the test has HOME in the working folder and no XDG_DATA_HOME.
zemtool() { HOME=$E2E_WORK env -u XDG_DATA_HOME "$E2E_BUILD/zemtool" "$@"; }
zemtool scan . >scan.out 2>&1 || fail "zemtool scan: $(cat scan.out)"
zemtool fav ZEMBRAVA.A1V:2 || fail "zemtool fav failed"
favourite=$(zemtool find "" --fav --csv | sed -n 2p | cut -d, -f2)
[[ -n $favourite ]] || fail "no favourite found"

start_librarian
select_command MK
wait_for_text '^ {27}Mark Voice in Catalogue$'
ask 'Voice To Mark \(1 - 128\)\?' 3
ask 'Favourite \(Y/N\), Tag, Rating or Note\?' 'T pad'
wait_for_text ': tags pad$'
expect_row 1 '▒SAVED: Y▒'
press_past ': tags pad$'

select_command F
ask '^ {10}Part of the Name to Find\? ?$' 'fav:'
wait_for_row 1 '^ Voices with "fav:" in their names: [1-9]'
expect_row 3 "^   1  $favourite *\\* "
wait_for_text '^ {27}Hit to Copy\?$'
send Escape
select_command F
ask '^ {10}Part of the Name to Find\? ?$' 'tag:PAD'
wait_for_row 1 '^ Voices with "tag:PAD" in their names: [1-9]'
wait_for_text '^ {27}Hit to Copy\?$'
send Escape

select_command E
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
zemtool find "" --tag pad --csv | grep -q ',pad,' || fail "zemtool does not find the tag MK wrote"
