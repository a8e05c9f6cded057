#!/usr/bin/env bash
# A name sort of the default bank shows in the grid in its new order, and Print Bank hands the
# page of the sorted bank to the print spooler: here an `lp` of our own first on PATH, which
# keeps what it is given. A spooler that refuses the job gives "Operation aborted!" with the
# first line of its complaint on row 43; nothing else the spooler says reaches the screen.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

"$E2E_BUILD/make_demo_files" . || fail "no demo files"
mkdir bin
spooler() {
  printf '#!/bin/sh\n[ "$#" -eq 1 ] && [ "$1" = "-s" ] || exit 3\n%s\n%s\n%s\n' \
    'echo "request id is zem-1"' 'printf "lp: spooler noise\n  more noise\n" >&2' "$1" >bin/lp
  chmod +x bin/lp
}
spooler "exec cat > \"$E2E_WORK/printed\""

start_shell 80 43
run_in_shell "PATH=$E2E_WORK/bin:\$PATH \$ZEM/zembrava"
pass_to_main_screen

send S Enter
wait_for_row 39 'Sort Type \(A=Alph C=Catagory\)\?$'
send a Enter
wait_for_row 38 '^ {29}Bank Sorted By Name!'
send Escape
wait_for_row 4 '^▒ 1  Bass V1    Ba ▒▒ 33 Effect V3  Fx ▒▒ 65 Lead V4    Ld ▒▒ 97 Pipe V5    Pi ▒$'
pane_row 35 | grep -q '▒128 Voice V6   Vo ▒$' || fail "row 35: $(pane_row 35)"
pane_row 1 | grep -q 'SAVED: N' || fail "row 1: $(pane_row 1)"

send P Enter
deadline=$((SECONDS + 10))
until [[ -s printed ]] && (($(wc -l <printed) == 36)); do
  ((SECONDS < deadline)) || fail "the spooler got no page"
  sleep 0.05
done
wait_for_row 42 'Enter Your Selection\?$'
[[ $(sed -n 1p printed) == "W5/W7 Voice File List$(printf '%29s')Created by:Zemi-Brava     "$'\r' ]] ||
  fail "line 1: $(sed -n 1p printed | cat -v)"
[[ $(sed -n 2p printed) == "File: ZEMBRAVA.A1V$(printf '%15s')Bank  0 "$'\r' ]] ||
  fail "line 2: $(sed -n 2p printed | cat -v)"
[[ $(sed -n 4p printed) == "  1 Bass V1    Ba   33 Effect V3  Fx   65 Lead V4    Ld   97 Pipe V5    Pi"$'\r' ]] ||
  fail "line 4: $(sed -n 4p printed | cat -v)"
[[ $(sed -n 35p printed) == " 32 Effect V2  Fx   64 Lead V3    Ld   96 Pipe V4    Pi   128 Voice V6   Vo"$'\r' ]] ||
  fail "line 35: $(sed -n 35p printed | cat -v)"
[[ $(sed -n 36p printed) == $'\f\r' ]] || fail "line 36: $(sed -n 36p printed | cat -v)"
(($(grep -c $'\r$' printed) == 36)) || fail "not every line ends in CR LF"

spooler "cat > /dev/null; exit 1"
send P Enter
wait_for_row 40 '^ {30}Operation aborted!'
expect_row 43 '^lp: spooler noise *$'
! capture | grep -Eq 'request id|more noise' || fail "the spooler's output reached the screen"
send Escape
wait_for_row 42 'Enter Your Selection\?$'

send E Enter
wait_for_text 'Are you sure you want to exit\? \(Y/N\):'
send Y Enter
wait_for_text 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
