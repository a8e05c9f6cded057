#!/usr/bin/env bash
# A scan stopped by Ctrl-C, SIGTERM or kill -9 keeps every batch it committed: the catalogue
# opens, find works, each file is there whole or not at all, and the next scan reads only the
# files it does not hold yet and ends with the very rows of a scan from zero.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
zemtool=$E2E_BUILD/zemtool

"$E2E_BUILD/catalogue_bench" --voices 120000 --make-only --folder "$E2E_WORK/made" >/dev/null ||
  fail "the collection could not be made"
collection=$E2E_WORK/made/collection

"$zemtool" --db whole.sqlite scan "$collection" >whole.txt || fail "scan from zero failed"
new_files() { sed -n 's/.*: \([0-9]*\) new, .*/\1/p' "$1"; }
all_new=$(new_files whole.txt)
[[ $all_new -gt 0 ]] || fail "scan from zero: $(cat whole.txt)"
"$zemtool" --db whole.sqlite find "" --csv >whole.csv || fail "find on the whole catalogue failed"
"$zemtool" --db whole.sqlite dups --sound --csv >whole-dups.csv || fail "dups failed"

# The voices the catalogue holds, as find's CSV records; nothing when it holds none.
held() {
  local status=0
  "$zemtool" --db stopped.sqlite find "" --csv >held.csv 2>held.err || status=$?
  [[ $status -le 1 ]] || fail "$1: find on the stopped scan's catalogue: $(cat held.err)"
}

# stop SIGNAL MOMENT: a scan into a new catalogue, stopped at once ("start") or once it has
# committed its first batch ("committed"), then scanned again.
stop() {
  local signal=$1 moment=$2
  rm -f stopped.sqlite stopped.sqlite-wal stopped.sqlite-shm
  # A job started in the background ignores Ctrl-C's signal unless it is given back.
  env --default-signal=INT "$zemtool" --db stopped.sqlite scan "$collection" >/dev/null 2>stopped.err &
  local pid=$!
  # Find looks in once the catalogue has its log, where a reader never stands in a writer's
  # way, and only into the first folder walked, which the first batch holds.
  if [[ $moment == committed ]]; then
    for _ in $(seq 500); do
      [[ -e stopped.sqlite-wal ]] && [[ -n $("$zemtool" --db stopped.sqlite find "" --in \
        "$collection/set0/folder0" --csv 2>/dev/null | head -2) ]] && break
      sleep 0.02
    done
    kill -0 "$pid" 2>/dev/null || fail "$signal $moment: the scan ended first: $(cat stopped.err)"
  fi
  kill -s "$signal" "$pid" 2>/dev/null || fail "$signal $moment: the scan ended before the signal"
  local status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  [[ -e stopped.sqlite ]] && held "$signal $moment" || : >held.csv
  local voices files
  voices=$(tail -n +2 held.csv | wc -l)
  files=$(tail -n +2 held.csv | cut -d, -f4 | sort -u | wc -l)
  (( voices % 128 == 0 )) || fail "$signal $moment: $voices voices kept, not whole files"
  if [[ $moment == committed && $status -ne 0 ]]; then
    (( voices > 0 )) || fail "$signal $moment: the committed batch was lost"
  fi
  "$zemtool" --db stopped.sqlite scan "$collection" >resumed.txt || fail "$signal $moment: next scan failed"
  [[ $(( files + $(new_files resumed.txt) )) == "$all_new" ]] ||
    fail "$signal $moment: $files files kept, next scan: $(cat resumed.txt) (from zero: $all_new new)"
  "$zemtool" --db stopped.sqlite find "" --csv | cmp -s - whole.csv ||
    fail "$signal $moment: find differs from the scan from zero"
  "$zemtool" --db stopped.sqlite dups --sound --csv | cmp -s - whole-dups.csv ||
    fail "$signal $moment: dups differs from the scan from zero"
}

stop KILL start
stop KILL committed
stop INT committed
stop TERM committed
echo "ok"
