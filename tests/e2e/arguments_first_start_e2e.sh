#!/usr/bin/env bash
# --help, --version and an unknown argument: what each program prints, on which stream, with
# which status, and that none of them writes a file or switches the terminal's screen. Then the
# first start in an empty folder: after the configuration note, the note about the missing
# default voice file stays until a key of its own, with the reason on row 43.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

# Clears the shell's screen and waits until only its prompt is left.
clear_pane() {
  send -l clear
  send Enter
  local deadline=$((SECONDS + 10))
  until [[ $(capture | grep -v '^$') == '$' ]]; do
    ((SECONDS < deadline)) || fail "the screen was not cleared"
    sleep 0.05
  done
}

mkdir run
start_shell 80 43
# Every byte the programs send to the terminal, to look for a switch to the alternate screen.
tmux_do pipe-pane -t "$E2E_SESSION" -o "cat >>'$E2E_WORK/pane.log'"
send -l "cd run"
send Enter
clear_pane

for program in zembrava zemsetup; do
  for help in --help -h; do
    run_in_shell "\$ZEM/$program $help 2>/dev/null"
    expect_exit 0
    expect_row 2 "^Usage: $program \[(--no-intro \| )?--help \| --version\]\$"
    capture | grep -q "^The manual: man $program\$" || fail "no manual line"
    clear_pane
  done
  run_in_shell "\$ZEM/$program --version 2>/dev/null"
  expect_exit 0
  expect_row 2 "^$program [0-9]+\.[0-9]+\$"
  clear_pane
  # The unknown argument is named on standard error alone.
  run_in_shell "\$ZEM/$program -x 2>&1 >/dev/null"
  expect_exit 2
  expect_row 2 "^$program: unknown argument '-x' \(try --help\)\$"
  expect_row 3 '^exit status 2$'
  clear_pane
done
[[ -z $(ls -A run) ]] || fail "files were written: $(ls -A run)"
# The log lags behind the pane: wait for the last program's last line to reach it.
deadline=$((SECONDS + 10))
until grep -q "zemsetup: unknown argument" "$E2E_WORK/pane.log"; do
  ((SECONDS < deadline)) || fail "the log missed the programs' output"
  sleep 0.05
done
grep -q 'Usage: zembrava' "$E2E_WORK/pane.log" || fail "the log missed the help"
! grep -q $'\e\\[?1049h' "$E2E_WORK/pane.log" || fail "a program switched to the alternate screen"
tmux -L "$E2E_SOCKET" kill-server

# The first start in an empty folder, on a server of its own: a new one under the old name could
# meet the old one still on its way out.
E2E_SOCKET="$E2E_SOCKET-first"
cd run
start_app zembrava 80 43
wait_for_row 1 '^Configuration File Missing\.\.\.Writing New File\.\.\.$'
send Escape
wait_for_row 5 '^ {10}Default Voice File Not found - run installation program\.\.\.$'
wait_for_row 8 '^ {25}Press Any Key to Continue\.\.\.$'
wait_for_row 43 '^ZEMBRAVA\.A1V: No such file or directory *$'
# It stays: only a key of its own ends it.
sleep 0.5
expect_row 5 'Default Voice File Not found'
send Escape
wait_for_text 'WELCOME'
pass_to_main_screen
expect_row 43 '^U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  \? More commands *$'
send E Enter
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
