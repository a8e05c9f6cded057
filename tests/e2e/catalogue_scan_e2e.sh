#!/usr/bin/env bash
# zemtool scan as a script and as a user at a terminal meet it: without a terminal on standard
# error only the summary line, on standard output; in a terminal a progress bar drawn in place
# on standard error and cleared before the summary. Then find and dups on what it recorded.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
zemtool=$E2E_BUILD/zemtool

"$E2E_BUILD/make_demo_files" demo >/dev/null || fail "make_demo_files failed"
summary='^5 files, 1 images, 896 voices: 4 new, 0 changed, 0 gone, 0 unreadable$'

"$zemtool" --db piped.sqlite scan demo >out.txt 2>err.txt || fail "scan failed: $(cat err.txt)"
[[ ! -s err.txt ]] || fail "scan wrote to a standard error that is no terminal: $(cat -v err.txt)"
grep -Eq "$summary" out.txt && [[ $(wc -l <out.txt) == 1 ]] || fail "scan printed: $(cat out.txt)"

start_shell 100 20
tmux_do pipe-pane -t "$E2E_SESSION" -o "cat >>'$E2E_WORK/pane.log'"
run_in_shell "\$ZEM/zemtool --db shown.sqlite scan demo"
wait_for_text '^exit status 0$'
capture | grep -Eq "$summary" || fail "no summary on the pane"
# The bar, drawn from the start of the line and cleared there before the summary came.
grep -aq $'\r\\[[#.]*\\] [0-9]*/[0-9]* files' pane.log || fail "no progress bar in the terminal's bytes"
grep -aq $'\r\e\\[K5 files, 1 images' pane.log || fail "the bar was not cleared before the summary"

"$zemtool" --db shown.sqlite find piano --category pf >found.txt || fail "find failed"
[[ $(head -1 found.txt) =~ ^\ *Id\ +Name\ +Cat\ +File\ +Set\ +Voice\ +Fav\ +Tags\ +Rating$ ]] || fail "find: $(head -1 found.txt)"
grep -q 'Piano A1  Pf   .*/demo/DEMO.A1A' found.txt || fail "find: $(cat found.txt)"
status=0
"$zemtool" --db shown.sqlite find zzzz >found.txt || status=$?
[[ $status == 1 && ! -s found.txt ]] || fail "find of nothing: status $status, '$(cat found.txt)'"
