#!/usr/bin/env bash
# SIGTERM and SIGHUP end the librarian while it waits for a key, and the terminal is given back
# all the same, with the status of a program ended by that signal. Ctrl-C is a key to it, not a
# signal: at the menu it asks to leave. A fault or another signal that ends a program ends it as
# it would have (status 128 + the signal), but with the terminal given back first. No end but
# kill -9 or a crash leaves the journal's lock file.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

for case in TERM:143 HUP:129; do
  E2E_SESSION=${case%:*}
  start_librarian
  kill -"${case%:*}" "$(app_pid)"
  expect_exit "${case#*:}"
  ! capture | grep -q 'Banks Avail' || fail "the librarian's screen stayed"
  [[ ! -e ZEMBRAVA.LCK ]] || fail "SIG${case%:*} left the journal's lock file"
done

E2E_SESSION=ctrl-c
start_librarian
send C-c
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0

for case in SEGV:139 ABRT:134 QUIT:131 USR1:138; do
  E2E_SESSION=${case%:*}
  start_shell 80 43
  run_in_shell "ulimit -c 0; \$ZEM/zemsetup"
  wait_for_row 9 'extension - \?'
  [[ $(alternate_screen) == 1 ]] || fail "zemsetup did not take the alternate screen"
  kill -"${case%:*}" "$(app_pid)"
  expect_exit "${case#*:}"
  [[ $(alternate_screen) == 0 ]] || fail "the alternate screen stayed after SIG${case%:*}"
done

# Ctrl-C during the opening screens ends the program at once, and its lock file goes with it.
E2E_SESSION=ctrl-c-at-welcome
make_demo_folder
start_app zembrava 80 43
wait_for_text 'WELCOME TO\.\.\.'
[[ -e ZEMBRAVA.LCK ]] || fail "no lock file while the librarian runs"
send C-c
expect_exit 0
[[ ! -e ZEMBRAVA.LCK ]] || fail "Ctrl-C at the opening screens left the journal's lock file"
