#!/usr/bin/env bash
# FS and TN on a real terminal: a collection holding the demo voice file with three sound bytes
# of its voice 7 changed, scanned by the built zemtool. FS on voice 7 of bank 0 lists that one
# near-copy with its difference and copies it into voice 20; TN then marks voice 20, which is
# within 8 bytes of voice 7, and Undo takes the mark back.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
make_demo_folder

mkdir -p coll
cp ZEMBRAVA.A1V coll/NEAR.A1V
# Voice 7's record starts at byte 2177 + 6 * 256; its sound bytes follow its name and category.
for offset in 20 90 200; do
  printf '\x5a' | dd of=coll/NEAR.A1V bs=1 seek=$((2176 + 6 * 256 + offset)) conv=notrunc status=none
done
HOME=$E2E_WORK env -u XDG_DATA_HOME "$E2E_BUILD/zemtool" scan coll >scan.out 2>&1 ||
  fail "zemtool scan: $(cat scan.out)"

start_librarian
expect_row 43 '^U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  \? More commands *$'
original=$(pane_row 23)

select_command FS
wait_for_text '^ {23}Find Similar Voices in Catalogue$'
ask '^ {27}Voice To Match \(1 - 128\)\?$' 7
# Enter alone: at most 8 bytes.
ask '^ {27}Most Bytes That May Differ \(1 - 32\)\?$' ''
wait_for_row 1 '^ Voices differing from voice 7 in at most 8 bytes: 1$'
expect_row 2 '^  No  Name        Cat File +Set Voice Diff$'
expect_row 3 '^   1  String V1   St  .*/coll/NEAR\.A1V +7    3$'
ask '^ {27}Hit to Copy\?$' 1
ask '^ {27}Voice To Copy To \(Bank 0\)\?$' 20
wait_for_row 23 '^▒ 20 String V1  St ▒'
expect_row 1 '▒SAVED: N▒'

select_command TN
wait_for_text '^ {29}Thin Out Near-Copies$'
ask '^ {27}Most Bytes That May Differ \(1 - 32\)\?$' ''
press_past '^ {21}Near-copies in current bank Marked!$'
wait_for_row 23 '^▒ 20 ---------- -- ▒'
expect_row 10 '^▒ 7  String V1  St ▒'

select_command U
press_past '^ {26}Undone: Thin Near \(bank 0\)$'
wait_for_row 23 '^▒ 20 String V1  St ▒'
[[ $(pane_row 23) != "$original" ]] || fail "the copy into voice 20 is gone too"

select_command E
wait_for_text 'One or More Banks Not Saved!'
answer Y
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
