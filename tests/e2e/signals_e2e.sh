#!/usr/bin/env bash
# SIGTERM and SIGHUP end the librarian while it waits for a key, and the terminal is given back
# all the same, with the status of a program ended by that signal. Ctrl-C is a key to it, not a
# signal: at the menu it asks to leave.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

for case in TERM:143 HUP:129; do
  E2E_SESSION=${case%:*}
  start_librarian
  kill -"${case%:*}" "$(app_pid)"
  expect_exit "${case#*:}"
  ! capture | grep -q 'Banks Avail' || fail "the librarian's screen stayed"
done

E2E_SESSION=ctrl-c
start_librarian
send C-c
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
