#!/usr/bin/env bash
# Bytes that are no character of the locale (0xFF, a Latin-1 é, the first byte of a UTF-8
# character cut short) never hold back the keys typed after them, in either program; outside a
# UTF-8 locale a byte that is not UTF-8 is its Latin-1 character. Escape followed at once by a
# letter keeps the letter.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

# The editor's first answer: each odd byte followed by a letter, a UTF-8 é, then Enter. Its
# question back shows what it read (é and ÿ as ASCII stand-ins outside UTF-8; Ã has no code
# page 437 byte).
for case in "setup-utf8|C.UTF-8|ABCéD" "setup-c|C|.A.BC.D"; do
  IFS='|' read -r E2E_SESSION E2E_LANG echoed <<<"$case"
  start_app zemsetup 80 43
  wait_for_row 9 'extension - \?'
  send -H ff
  send -l A
  send -H e9
  send -l B
  send -H c3
  send -l C
  send -H c3 a9
  send -l D
  send Enter
  wait_for_row 11 "^You entered $echoed \\.   Is this correct\\? \\(Y/N\\)\\?"
  send C-c
  expect_exit 0
done

# The librarian's menu: C, an odd byte, N and Enter select Change Name (outside UTF-8 the byte
# types ÿ, which Backspace takes away again). Then Escape and W sent together: the W still
# selects Write File.
for case in "librarian-utf8|C.UTF-8|" "librarian-c|C|BSpace"; do
  IFS='|' read -r E2E_SESSION E2E_LANG erase <<<"$case"
  start_librarian
  wait_for_row 42 'Enter Your Selection\?'
  send -l C
  send -H ff
  [[ -z $erase ]] || send "$erase"
  send -H c3
  send -l N
  send Enter
  wait_for_text 'Enter Voice Number to edit:'
  send Enter
  press_past 'Out of Range!'
  wait_for_row 42 'Enter Your Selection\? *$'
  send Escape W
  send Enter
  wait_for_text 'Save Voice File Option'
  send C-c
  wait_for_row 38 'Thank you for Using Zemi-Brava'
  send q
  expect_exit 0
done
