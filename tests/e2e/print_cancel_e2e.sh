#!/usr/bin/env bash
# Print Bank never hangs on a spooler that never finishes: here an `lp` of our own first on PATH,
# which takes the page and then waits for ever on a child of its own. The message stays on the
# screen while it waits; Ctrl-C gives "Operation aborted!" within a second, says why on row 43
# and leaves no spooler process behind; SIGTERM to the librarian while the spooler runs ends
# the spooler too.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

"$E2E_BUILD/make_demo_files" . || fail "no demo files"
mkdir bin
cat >bin/lp <<EOF
#!/bin/sh
echo \$\$ >>"$E2E_WORK/lp.pids"
cat >"$E2E_WORK/printed"
sleep 1000 &
echo \$! >>"$E2E_WORK/lp.pids"
wait
EOF
chmod +x bin/lp

# Alive, not a zombie waiting for whoever inherited it.
running() {
  [[ -r /proc/$1/stat ]] && [[ $(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) != Z ]]
}

no_spooler_left() {
  local pid deadline=$((SECONDS + 5))
  for pid in $(<lp.pids); do
    while running "$pid"; do
      ((SECONDS < deadline)) || fail "spooler process $pid was left running"
      sleep 0.05
    done
  done
}

# Starts Print Bank and waits until the spooler has read the whole page and started its child.
print_to_hanging_spooler() {
  rm -f lp.pids printed
  select_command P
  local deadline=$((SECONDS + 10))
  until [[ -f lp.pids ]] && (($(wc -l <lp.pids) == 2)); do
    ((SECONDS < deadline)) || fail "the spooler did not start"
    sleep 0.05
  done
  (($(wc -l <printed) == 36)) || fail "the spooler got $(wc -l <printed) lines"
  expect_row 39 '^ {20}Printing Displayed Bank!  Please Wait\.'
}

microseconds() {
  echo "${EPOCHREALTIME/./}"
}

start_shell 80 43
run_in_shell "PATH=$E2E_WORK/bin:\$PATH \$ZEM/zembrava"
pass_to_main_screen

print_to_hanging_spooler
sent=$(microseconds)
send C-c
wait_for_row 40 '^ {30}Operation aborted!' 2
took=$(($(microseconds) - sent))
((took < 1000000)) || fail "Ctrl-C took $((took / 1000)) ms to end the print"
expect_row 43 '^printing cancelled *$'
no_spooler_left
send Escape
wait_for_row 42 '^ {25}Enter Your Selection\?$'

print_to_hanging_spooler
kill -TERM "$(app_pid)"
expect_exit 143
no_spooler_left
