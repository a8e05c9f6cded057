#!/usr/bin/env bash
# The session journal in a real terminal. A rename survives kill -9 and a closed terminal
# (SIGHUP): at the next start Y brings it back, N leaves it in ZEMBRAVA.SE0. A journal cut to
# half its size is kept aside with a clear line, and the librarian starts as usual. The
# farewell takes the journal and its lock away.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

make_demo_folder

# Renames voice 3 of bank 0 and waits until the journal, written while the user reads the
# screen, holds the new name.
rename_voice3() {
  select_command CN
  ask '^ {25}Enter Voice Number to edit: *$' 3
  ask 'Enter new Voice Name \(10 Characters Max\) - \?$' "$1"
  wait_for_row 6 "^▒ 3  $1"
  local deadline=$((SECONDS + 10))
  until grep -aqs "$1" ZEMBRAVA.SES; do
    ((SECONDS < deadline)) || fail "the journal does not hold '$1'"
    sleep 0.05
  done
}

# Ends the librarian of this session in the way given ("kill -9" or "hangup"), and waits until
# it is gone.
end_abruptly() {
  local pid
  pid=$(app_pid)
  if [[ $1 == hangup ]]; then
    tmux_do kill-session -t "$E2E_SESSION"
  else
    kill -9 "$pid"
  fi
  local deadline=$((SECONDS + 10))
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the librarian did not end"
    sleep 0.05
  done
}

# A new start in a new pane; the question comes before the title screens.
start_and_answer() {
  E2E_SESSION=$1
  start_app zembrava 80 43
  wait_for_text '^ {13}A session that did not end normally left unsaved work$'
  wait_for_text '^ +\(1 bank not saved, last change [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}\)\.$'
  ask '^ {31}Restore it\? \(Y/N\) *$' "$2"
  pass_to_main_screen
}

E2E_SESSION=first
start_librarian
rename_voice3 "Journal A"
end_abruptly "kill -9"
[[ -e ZEMBRAVA.SES ]] || fail "kill -9 took the journal away"

start_and_answer restored y
expect_row 6 '^▒ 3  Journal A  Cp ▒'
expect_row 1 '▒SAVED: N▒'

rename_voice3 "Journal B"
end_abruptly "kill -9"
start_and_answer set-aside n
expect_row 6 '^▒ 3  Clav V1    Cp ▒'
grep -aq "Journal B" ZEMBRAVA.SE0 || fail "ZEMBRAVA.SE0 does not hold the rename"

rename_voice3 "Journal C"
end_abruptly hangup
start_and_answer after-hangup y
expect_row 6 '^▒ 3  Journal C  Cp ▒'

rename_voice3 "Journal D"
end_abruptly "kill -9"
half=$(($(stat -c %s ZEMBRAVA.SES) / 2))
truncate -s "$half" ZEMBRAVA.SES
E2E_SESSION=damaged
start_app zembrava 80 43
wait_for_row 5 '^ZEMBRAVA\.SES is damaged and was not restored; it is kept at /'
capture | tr -d '\n' | grep -q "it is kept at $E2E_WORK/ZEMBRAVA\.SES\.damaged" ||
  fail "the line does not say where the journal is kept"
[[ $(stat -c %s ZEMBRAVA.SES.damaged) == "$half" ]] || fail "the damaged journal was not kept"
press_past 'is kept at'
pass_to_main_screen
expect_row 6 '^▒ 3  Clav V1    Cp ▒'

rename_voice3 "Journal E"
select_command E
ask 'Are you sure you want to exit\? \(Y/N\): *$' y
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
[[ ! -e ZEMBRAVA.SES && ! -e ZEMBRAVA.LCK ]] || fail "the farewell left the journal or its lock"
[[ $(stat -c %s ZEMBRAVA.SES.damaged) == "$half" ]] || fail "the damaged journal went"
