#!/usr/bin/env bash
# A terminal that goes away under the programs (its window closed, the connection dropped) ends
# them at once with the status of SIGHUP: whether SIGHUP comes or only reads fail, and whatever
# their parent did with SIGHUP. They never go on running, spinning, without a terminal.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
export TERM=xterm-256color LANG=C.UTF-8

for mode in blocked ignored detached; do
  for entry in "zembrava|Configuration File Missing" "zemsetup|Default Voice File"; do
    IFS='|' read -r program text <<<"$entry"
    mkdir "$mode-$program"
    result=$(cd "$mode-$program" && "$E2E_BUILD/hang_up_probe" "$mode" "$text" "$E2E_BUILD/$program") ||
      fail "$program, SIGHUP $mode: $result"
    [[ $result == "exit status 129" ]] || fail "$program, SIGHUP $mode: $result"
  done
done
