#!/usr/bin/env bash
# The built zemtool as a script runs it: --version, list of the demo files, a build that gives
# the demo voice file back byte for byte and is not repeated over it without --force, bad
# arguments in its own words, standard input, names in another case, scan's status; an output
# that cannot be written; then --help in a real terminal, which it leaves on its normal screen.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
zemtool=$E2E_BUILD/zemtool

"$E2E_BUILD/make_demo_files" demo >/dev/null || fail "make_demo_files failed"

[[ $("$zemtool" --version) =~ ^zemtool\ [0-9]+\.[0-9]+$ ]] || fail "--version: $("$zemtool" --version)"

# list: Print Bank's form, then one CSV record a voice for every set of the all file.
"$zemtool" list demo/ZEMBRAVA.A1V >list.txt 2>list.err || fail "list: $(cat list.err)"
[[ $(head -1 list.txt) == "File: demo/ZEMBRAVA.A1V" && $(wc -l <list.txt) == 34 && ! -s list.err ]] ||
  fail "list printed: $(head -3 list.txt)"
"$zemtool" list demo/DEMO.A1A --csv >all.csv || fail "list --csv failed"
sets=$(grep -c '^File: ' < <("$zemtool" list demo/DEMO.A1A))
((sets > 1)) || fail "the demo all file has $sets sets"
[[ $(wc -l <all.csv) == $((1 + 128 * sets)) && $(head -1 all.csv) == $'name,category,file,image_path,set,position\r' ]] ||
  fail "list --csv: $(head -2 all.csv)"

# build from a list of every voice in order: the same file, byte for byte.
for voice in $(seq 128); do echo "demo/ZEMBRAVA.A1V:$voice"; done >picks.txt
"$zemtool" build copy.A1V --from picks.txt || fail "build failed"
cmp copy.A1V demo/ZEMBRAVA.A1V || fail "the rebuilt file differs from its source"
# Not again over it without --force; with it, a file of one voice and blanks.
status=0
"$zemtool" build copy.A1V demo/DEMO.A1S:1 2>build.err || status=$?
[[ $status == 2 && $(cat build.err) == "zemtool: copy.A1V: already there (--force replaces it)" ]] ||
  fail "build over a file: status $status, '$(cat build.err)'"
cmp copy.A1V demo/ZEMBRAVA.A1V || fail "a refused build changed the file"
"$zemtool" build --force copy.A1V demo/DEMO.A1S:1 || fail "build --force failed"
[[ $("$zemtool" list copy.A1V --csv | sed -n 3p) == $'----------,--,copy.A1V,,,2\r' ]] ||
  fail "after the pick: $("$zemtool" list copy.A1V --csv | sed -n 3p)"

# Bad arguments: status 2, one line on standard error, nothing on standard output.
for arguments in "--frobnicate" "list" "build new.A1V demo/ZEMBRAVA.A1V:0" "list demo/ZEMBRAVA.A1V --csv --json"; do
  status=0
  # shellcheck disable=SC2086 # the arguments are split on purpose
  "$zemtool" $arguments >out.txt 2>err.txt || status=$?
  [[ $status == 2 && ! -s out.txt && $(wc -l <err.txt) == 1 && $(cat err.txt) == zemtool:\ * ]] ||
    fail "'$arguments': status $status, out '$(cat out.txt)', err '$(cat err.txt)'"
done
[[ ! -e new.A1V ]] || fail "a bad pick wrote a file"

# The lines of a wrong command line, word for word.
expect_error() {
  local status=0
  "$zemtool" "${@:2}" >out.txt 2>err.txt || status=$?
  [[ $status == 2 && ! -s out.txt && $(cat err.txt) == "$1" ]] ||
    fail "'${*:2}': status $status, err '$(cat err.txt)', not '$1'"
}
expect_error "zemtool: find: unexpected argument 'frob' (try zemtool find --help)" find piano frob
expect_error "zemtool: unknown command 'dpus' (did you mean 'dups'?)" dpus
expect_error "zemtool: find: unknown option '--jsn' (did you mean '--json'?)" find piano --jsn
expect_error "zemtool: find: TEXT is missing (try zemtool find --help)" find

# Standard input as "-": the voices of a file piped in, one JSON object a line, null where a
# voice has no value; the name of a file in another case, as the librarian takes it.
"$zemtool" list - --jsonl <demo/DEMO.A1S >piped.jsonl || fail "list - failed"
[[ $(wc -l <piped.jsonl) == 128 && $(head -1 piped.jsonl) ==   '{"name":"Init S1","category":"--","file":"-","image_path":null,"set":null,"position":1}' ]] ||
  fail "list - --jsonl: $(head -1 piped.jsonl)"
"$zemtool" list demo/dska0000.img/lead.a1v >lead.txt || fail "list of a name in another case"
[[ $(head -1 lead.txt) == "File: demo/DSKA0000.IMG/lead.a1v" ]] || fail "list: $(head -1 lead.txt)"

# scan's status: 1 while a file cannot be read, and --verbose says which and why.
mkdir coll
cp demo/ZEMBRAVA.A1V coll/
head -c 3000 demo/ZEMBRAVA.A1V >coll/CUT.A1V
status=0
"$zemtool" --db c.sqlite scan coll --verbose >scan.txt || status=$?
[[ $status == 1 && $(head -1 scan.txt) == "$E2E_WORK/coll/CUT.A1V: cut short in its voices: 3000 of 34944 bytes" ]] ||
  fail "scan of an unreadable file: status $status, $(cat scan.txt)"
rm coll/CUT.A1V
"$zemtool" --db c.sqlite scan coll --quiet >scan.txt || fail "scan of readable files: status $?"
[[ ! -s scan.txt ]] || fail "scan --quiet printed $(cat scan.txt)"

# An output that cannot be written is an error too, not a silent success.
status=0
"$zemtool" list demo/ZEMBRAVA.A1V >/dev/full 2>err.txt || status=$?
[[ $status == 2 && $(cat err.txt) == "zemtool: standard output: writing failed" ]] ||
  fail "list into a full disk: status $status, '$(cat err.txt)'"

# --help in a terminal: printed on the shell's screen, no switch to the alternate screen.
start_shell 80 43
tmux_do pipe-pane -t "$E2E_SESSION" -o "cat >>'$E2E_WORK/pane.log'"
run_in_shell "\$ZEM/zemtool --help"
expect_exit 0
capture | grep -q '^Usage: zemtool \[OPTIONS\] \[SUBCOMMAND\]$' || fail "no usage line on the pane"
run_in_shell "\$ZEM/zemtool build --help"
wait_for_text '^Usage: zemtool build \[OPTIONS\] OUT \[PICK\.\.\.\]$'
deadline=$((SECONDS + 10))
until grep -q 'OUT may be inside a disk image' "$E2E_WORK/pane.log"; do
  ((SECONDS < deadline)) || fail "the log missed the help"
  sleep 0.05
done
! grep -q $'\e\\[?1049h' "$E2E_WORK/pane.log" || fail "zemtool switched to the alternate screen"
