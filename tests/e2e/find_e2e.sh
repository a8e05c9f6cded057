#!/usr/bin/env bash
# Find on a catalogue made by the built zemtool: a collection of a voice file and a disk image
# holding another, scanned into the user's data folder; F lists the two voices named "Zither"
# with their files, copies one into the bank on show, and Undo takes the copy back.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
need_image_tools mkfs.fat mcopy
make_demo_folder

# Writes TEXT over the bytes of FILE from 1-based POSITION on.
put() {
  printf '%s' "$3" | dd of="$1" bs=1 seek=$(($2 - 1)) conv=notrunc status=none
}
# Voice N of a voice file renamed in its index entry and its record alike.
rename_voice() {
  put "$1" $((129 + ($2 - 1) * 16)) "$3"
  put "$1" $((2177 + ($2 - 1) * 256)) "$3"
}
mkdir -p coll
cp ZEMBRAVA.A1V coll/LEADS.A1V
rename_voice coll/LEADS.A1V 3 "Zither One"
cp ZEMBRAVA.A1V lead.a1v
rename_voice lead.a1v 5 "Zither Two"
mkfs.fat -C --invariant coll/DSKA0000.IMG 1440 >/dev/null || fail "mkfs.fat failed"
mcopy -i coll/DSKA0000.IMG lead.a1v ::LEAD.A1V || fail "mcopy failed"
rm lead.a1v

# The shell of the test has HOME in the working folder and no XDG_DATA_HOME.
HOME=$E2E_WORK env -u XDG_DATA_HOME "$E2E_BUILD/zemtool" scan coll >scan.out 2>&1 ||
  fail "zemtool scan: $(cat scan.out)"
[[ -f .local/share/zembrava/catalogue.sqlite ]] || fail "no catalogue in the data folder"

start_librarian
expect_row 43 '^U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  \? More commands *$'
original=$(pane_row 13)

select_command F
wait_for_text '^ {27}Find Voice in Catalogue$'
ask '^ {10}Part of the Name to Find\? ?$' zither
wait_for_row 1 '^ Voices with "zither" in their names: 2$'
expect_row 2 '^  No  Name        Cat File +Set Voice$'
# The file column holds 48 characters and keeps the end of a longer path.
expect_row 3 '^   1  Zither Two  ..  .*/coll/DSKA0000\.IMG/LEAD\.A1V +5$'
expect_row 4 '^   2  Zither One  ..  .*/coll/LEADS\.A1V +3$'
leads="$E2E_WORK/coll/LEADS.A1V"
((${#leads} > 48)) || [[ $(pane_row 4) == *"  $leads "* ]] ||
  fail "row 4 does not name the whole path: $(pane_row 4)"
ask '^ {27}Hit to Copy\?$' 2
ask '^ {27}Voice To Copy To \(Bank 0\)\?$' 10
wait_for_row 13 '^▒ 10 Zither One .. ▒'
expect_row 1 '▒SAVED: N▒'

select_command U
wait_for_text '^ {29}Undone: Find \(bank 0\)$'
# The bank as it was put back stands above the report.
expect_row 1 '▒SAVED: Y▒'
[[ $(pane_row 13) == "$original" ]] || fail "row 13 is '$(pane_row 13)', not '$original'"
press_past '^ {29}Undone: Find \(bank 0\)$'

select_command E
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
