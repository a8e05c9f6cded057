#!/usr/bin/env bash
# The first start in a folder without a configuration file: the librarian says so, writes the
# default file byte for byte, and then shows the default voice file in bank 0 in the default
# colours, names green, numbers light grey and the frame cyan.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

"$E2E_BUILD/make_demo_files" . || fail "no demo files"
[[ ! -e ZEMBRAVA.ACF ]] || fail "the demo files brought a configuration file"

start_app zembrava 80 43
wait_for_row 1 '^Configuration File Missing\.\.\.Writing New File\.\.\.$'
# The message comes before the file is written: wait for the file while the key wait lasts.
deadline=$((SECONDS + 10))
until cmp -s ZEMBRAVA.ACF <(printf 'ZEMBRAVA.A1V\r\n 2 \r\n 7 \r\n 3 \r\n'); do
  ((SECONDS < deadline)) || fail "ZEMBRAVA.ACF is $(od -c ZEMBRAVA.ACF 2>&1)"
  sleep 0.05
done
pass_to_main_screen

expect_row 2 'Bank: 0   File: ZEMBRAVA\.A1V'
expect_row 4 '^▒ 1  Init V1    -- ▒▒ 33 Lead V2    Ld ▒▒ 65 Piano V4   Pf ▒▒ 97 Pad V5     Pd ▒$'
expect_row 35 '^▒ 32 Pipe V2    Pi ▒▒ 64 Init V4    -- ▒▒ 96 Lead V5    Ld ▒▒128 Piano V7   Pf ▒$'
# The pane's colours as escape sequences: the frame starts row 1 in cyan on black; on row 4
# a number in light grey, a name with its code in green.
row1=$(pane_row 1 -e)
[[ $row1 == $'\e[36m\e[40m▒'* ]] || fail "row 1 colours: $(cat -v <<<"$row1")"
row4=$(pane_row 4 -e)
[[ $row4 == *$'\e[37m 33'* && $row4 == *$'\e[32mLead V2    Ld'* && $row4 == *$'\e[36m ▒▒'* ]] ||
  fail "row 4 colours: $(cat -v <<<"$row4")"

# Nothing was changed, so "E" leaves at once.
send E Enter
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
