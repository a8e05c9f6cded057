#!/usr/bin/env bash
# A floppy emulator's disk image as a folder: Load File lists DSKA0000.IMG in brackets and
# loads a voice file out of it; Write File writes the bank into it, where mtools then finds
# the new file under its 8.3 name with the bytes written.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
need_image_tools mkfs.fat mcopy
make_demo_folder
# An image of mkfs.fat's in place of the demo maker's.
rm DSKA0000.IMG
mkfs.fat -C --invariant DSKA0000.IMG 1440 >/dev/null || fail "mkfs.fat failed"
mcopy -i DSKA0000.IMG ZEMBRAVA.A1V ::LEAD.A1V || fail "mcopy failed"

start_librarian
select_command L
ask 'Which Bank to Load to\? \(0 - 19\)\?$' 2
wait_for_row 2 '(^| )\[DSKA0000\.IMG\]( |$)'
ask '^ {20}Which file to Load\?$' DSKA0000.IMG/LEAD
press_past '^ {25}File Loaded to Bank  2 !$'
wait_for_row 2 'Bank: 2   File: IMG/LEAD\.A1V +▒$'
expect_row 4 '^▒ 1  Init V1    -- ▒'

select_command W
ask '^ {12}Enter File Name \(8 characters Max\) - \? {9}\.A1V$' ''
wait_for_text '^ {9}Enter full Path and File Name \(Include Extension \.A1V\)$'
wait_for_text 'Example : C:\\W5FILES\\NEWFILE\.A1V$'
answer DSKA0000.IMG/new.a1v
press_past '^ {17}All Done Writing - Press Any Key to continue$'
wait_for_row 2 'Bank: 2   File: \.IMG/NEW\.A1V +▒$'

select_command E
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0

mdir -b -i DSKA0000.IMG :: | grep -qx '::/NEW.A1V' || fail "mdir: $(mdir -b -i DSKA0000.IMG ::)"
# Bank 2 holds LEAD.A1V unchanged, and so writing it gives that file back byte for byte.
mcopy -n -i DSKA0000.IMG ::NEW.A1V written.a1v || fail "mcopy cannot copy NEW.A1V out"
cmp written.a1v ZEMBRAVA.A1V || fail "NEW.A1V differs: $(cmp -l written.a1v ZEMBRAVA.A1V | head)"
[[ -z $(find . -maxdepth 1 -name '.zembrava-*.tmp') ]] || fail "a temporary file was left"
