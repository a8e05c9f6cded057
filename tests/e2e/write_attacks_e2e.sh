#!/usr/bin/env bash
# Write File under attack: temporary files of runs ended by force are swept at the next start
# (one that another program holds is not); kill -9 at random moments of a write always leaves
# the old file or the complete new one; SIGTERM in the middle of a write (held there by
# strace) leaves the old file and no temporary file. Each run has a folder and a terminal of
# its own, and all start at once: the title screens take seconds that no key can shorten.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
command -v strace >/dev/null || fail "strace is needed (make deps-test installs it)"

KILLS=20
"$E2E_BUILD/make_demo_files" . >/dev/null || fail "no demo files"
# Bank 0 holds ZEMBRAVA.A1V unchanged, and writing it gives that file back byte for byte.
cp ZEMBRAVA.A1V "$E2E_WORK/new.ref"
cp DEMO.A1S "$E2E_WORK/old.ref"

sessions=(sweep term)
for i in $(seq 1 "$KILLS"); do sessions+=("kill$i"); done
for session in "${sessions[@]}"; do
  mkdir "$session"
  cp ZEMBRAVA.A1V "$session/"
  cp old.ref "$session/TARGET.A1V"
  printf 'ZEMBRAVA.A1V\r\n 2\r\n 7\r\n 3\r\n' >"$session/ZEMBRAVA.ACF"
done

# A stale temporary file goes at start; one that another program holds locked stays.
printf 'left by a run ended by force' >sweep/.zembrava-111.tmp
printf 'held' >sweep/.zembrava-222.tmp
exec 9<sweep/.zembrava-222.tmp
flock 9

# strace holds the first fsync, the only one (no configuration file is written): that of the
# temporary file, once it holds the whole bank.
for session in "${sessions[@]}"; do
  E2E_SESSION=$session
  start_shell 80 43
  if [[ $session == term ]]; then
    run_in_shell "cd $session && strace -f -qq -o /dev/null -e trace=fsync \
      -e inject=fsync:delay_enter=3000000:when=1 \$ZEM/zembrava"
  else
    run_in_shell "cd $session && \$ZEM/zembrava"
  fi
done

# A key that types nothing, now and then, until every run shows its main screen.
deadline=$((SECONDS + 60))
waiting=("${sessions[@]}")
while ((${#waiting[@]} > 0)); do
  ((SECONDS < deadline)) || fail "no main screen in ${waiting[*]}"
  still=()
  for session in "${waiting[@]}"; do
    E2E_SESSION=$session
    if ! pane_row 1 | grep -q 'Banks Avail: 20'; then
      send F5
      still+=("$session")
    fi
  done
  waiting=("${still[@]}")
  sleep 0.1
done

temporary_files() {
  find "$1" -maxdepth 1 -name '.zembrava-*.tmp' -printf '%f\n'
}

# Write File of bank 0 in session E2E_SESSION, up to the name question.
ask_write() {
  select_command W
  wait_for_text '^ {12}Enter File Name \(8 characters Max\) - \?'
}

E2E_SESSION=sweep
[[ ! -e sweep/.zembrava-111.tmp ]] || fail "the stale temporary file stayed"
[[ -e sweep/.zembrava-222.tmp ]] || fail "a held temporary file was removed"
exec 9<&-

E2E_SESSION=term
ask_write
answer TARGET
deadline=$((SECONDS + 10))
until [[ -n $(temporary_files term) ]]; do
  ((SECONDS < deadline)) || fail "the write made no temporary file"
  sleep 0.05
done
kill -TERM "$(pgrep -P "$(app_pid)")"
wait_for_text '^exit status [0-9]+$'
[[ -z $(temporary_files term) ]] || fail "SIGTERM left $(temporary_files term)"
cmp -s term/TARGET.A1V old.ref || fail "SIGTERM in the middle of the write changed TARGET.A1V"

# The kill is on its way, 0 to 15 ms late, as the name's Enter is: before, in or after the write.
for i in $(seq 1 "$KILLS"); do
  E2E_SESSION=kill$i
  ask_write
  send -l TARGET
  librarian=$(app_pid)
  (
    sleep "$(printf '0.%03d' $((RANDOM % 16)))"
    kill -9 "$librarian"
  ) &
  send Enter
  wait $!
  until ! kill -0 "$librarian" 2>/dev/null; do sleep 0.01; done
  cmp -s "kill$i/TARGET.A1V" old.ref || cmp -s "kill$i/TARGET.A1V" new.ref ||
    fail "kill $i left TARGET.A1V as neither file ($(stat -c %s "kill$i/TARGET.A1V") bytes)"
done
