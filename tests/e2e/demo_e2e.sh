#!/usr/bin/env bash
# The README's first session on the demo folder: `make run` puts the built programs on PATH;
# `zemtool scan` catalogues the demo files and the floppy image DSKA0000.IMG that the demo maker
# builds; `zembrava --no-intro` comes to the main screen with no key pressed, Find lists the
# voices of the image and copies one, and Load File loads the song file out of it.
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
e2e_init "$1"

run_plan=$(make -C "$source_dir" -n run BUILD="$E2E_BUILD")
grep -qF "PATH=\"$E2E_BUILD:\$PATH\" ../zembrava" <<<"$run_plan" ||
  fail "make run does not put the programs on PATH: $run_plan"

mkdir demo
(cd demo && make_demo_folder)
[[ $(stat -c %s demo/DSKA0000.IMG) == 1474560 ]] || fail "DSKA0000.IMG is no 1.44 MB floppy"

start_shell 80 43
run_in_shell 'cd demo && PATH=$ZEM:$PATH && zemtool scan'
expect_exit 0
tmux_do kill-session -t "$E2E_SESSION"
start_shell 80 43
run_in_shell 'cd demo && PATH=$ZEM:$PATH && zembrava --no-intro'
wait_for_row 1 'Banks Avail: 20'
expect_row 2 'Bank: 0   File: ZEMBRAVA\.A1V'

select_command F
ask '^ {10}Part of the Name to Find\? ?$' 'piano l'
wait_for_row 1 '^ Voices with "piano l" in their names: 7$'
expect_row 3 '^   1  Piano L1    Pf  .*/demo/DSKA0000\.IMG/LEAD\.A1V +2$'
ask '^ {27}Hit to Copy\?$' 1
ask '^ {27}Voice To Copy To \(Bank 0\)\?$' 10
wait_for_row 13 '^▒ 10 Piano L1   Pf ▒'

select_command L
ask 'Which Bank to Load to\? \(0 - 19\)\?$' 3
wait_for_row 2 '(^| )\[DSKA0000\.IMG\]( |$)'
ask '^ {20}Which file to Load\?$' dska0000.img/ballad.a1s
press_past 'Loaded to Bank  3'
wait_for_row 2 'Bank: 3   File: .*BALLAD\.A1S'

select_command E
ask 'Are you sure you want to exit\? \(Y/N\):' Y
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
