# Shared helpers of the end-to-end tests, sourced by each *_e2e.sh, which then calls
# `e2e_init BUILD_DIR`. A test runs the programs in a shell inside its own tmux server, types
# with send-keys and reads the pane; every wait polls the pane up to a deadline, so a test takes
# only as long as the programs do.

set -euo pipefail

# A fresh working directory and a tmux server for this test alone; both go away when the test
# ends, however it ends.
e2e_init() {
  E2E_BUILD=$(cd "$1" && pwd)
  E2E_WORK=$(mktemp -d)
  E2E_SOCKET="zem-$$-$(basename "$0" .sh)"
  E2E_SESSION=main
  export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0"
  trap e2e_cleanup EXIT
  cd "$E2E_WORK"
}

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  rm -rf "$E2E_WORK"
}

fail() {
  echo "FAIL: $*" >&2
  if tmux -L "$E2E_SOCKET" has-session -t "$E2E_SESSION" 2>/dev/null; then
    echo "--- pane of session $E2E_SESSION ---" >&2
    capture >&2
  fi
  exit 1
}

# For tests that make or check disk images: the tools named must be there (make deps-test installs
# dosfstools and mtools), and mtools reads an empty settings file of the test's own.
need_image_tools() {
  export PATH="$PATH:/usr/sbin:/sbin"
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is needed (make deps-test installs dosfstools and mtools)"
  done
  export MTOOLSRC=$E2E_WORK/mtoolsrc
  : >"$MTOOLSRC"
}

# The demo files and the librarian's default settings in the working folder.
make_demo_folder() {
  "$E2E_BUILD/make_demo_files" . >/dev/null || fail "no demo files"
  printf 'ZEMBRAVA.A1V\r\n 2\r\n 7\r\n 3\r\n' >ZEMBRAVA.ACF
}

tmux_do() {
  tmux -L "$E2E_SOCKET" "$@"
}

# The pane's text, one line per row; with -e, with its colours as escape sequences.
capture() {
  tmux_do capture-pane -p "$@" -t "$E2E_SESSION"
}

# Row N of the pane (counted from 1); further arguments go to capture.
pane_row() {
  local row=$1
  shift
  capture "$@" | sed -n "${row}p"
}

# Keys as tmux names them ("E", "Enter", "Escape"; -l for literal text).
send() {
  tmux_do send-keys -t "$E2E_SESSION" "$@"
}

# Waits until the pane matches the extended regular expression, for at most SECONDS (10).
wait_for_text() {
  local pattern=$1 deadline=$((SECONDS + ${2:-10}))
  until capture | grep -Eq -- "$pattern"; do
    ((SECONDS < deadline)) || fail "no /$pattern/ on the pane"
    sleep 0.05
  done
}

# Waits until row N of the pane matches the extended regular expression, for at most SECONDS
# (10).
wait_for_row() {
  local row=$1 pattern=$2 deadline=$((SECONDS + ${3:-10}))
  until pane_row "$row" | grep -Eq -- "$pattern"; do
    ((SECONDS < deadline)) || fail "no /$pattern/ on row $row"
    sleep 0.05
  done
}

# A plain shell in a COLUMNSxROWS pane of session E2E_SESSION, in the working directory, on a
# terminal of type E2E_TERM in locale E2E_LANG; $ZEM in it is the build directory.
start_shell() {
  tmux_do -f /dev/null new-session -d -s "$E2E_SESSION" -x "$1" -y "$2" -c "$E2E_WORK" \
    "env -i PATH=/usr/bin:/bin HOME='$E2E_WORK' TERM=${E2E_TERM:-tmux-256color} \
     LANG=${E2E_LANG:-C.UTF-8} LSAN_OPTIONS='$LSAN_OPTIONS' HISTFILE= PS1='$ ' ZEM='$E2E_BUILD' \
     bash --norc --noprofile"
  wait_for_text '^\$ ?$'
}

# Compiles a terminal description (terminfo source) into $E2E_WORK/terminfo, where a program
# started in the working directory with TERMINFO=terminfo finds it.
add_terminfo() {
  mkdir -p "$E2E_WORK/terminfo"
  tic -o "$E2E_WORK/terminfo" /dev/stdin <<<"$1" || fail "tic refused: $1"
}

# Whether the pane shows its alternate screen (1) or its normal one (0).
alternate_screen() {
  tmux_do display-message -p -t "$E2E_SESSION" '#{alternate_on}'
}

# Types COMMAND into the shell, followed by the printing of its exit status.
run_in_shell() {
  send -l "$1; echo \"exit status \$?\""
  send Enter
}

# Starts BUILD_DIR/PROGRAM in a COLUMNSxROWS pane.
start_app() {
  start_shell "$2" "$3"
  run_in_shell "\$ZEM/$1"
}

# Waits for the command to end with status STATUS and checks that the terminal was given back:
# the shell's own screen, with the command line typed, is back and the status follows it.
expect_exit() {
  wait_for_text '^exit status [0-9]+$'
  local status
  status=$(capture | sed -n 's/^exit status \([0-9]*\)$/\1/p')
  [[ $status == "$1" ]] || fail "exit status $status, expected $1"
  capture | grep -Eq '^\$ .*; echo "exit status \$\?"$' ||
    fail "the shell's screen did not come back"
}

# The process running in the pane's shell (the program started there).
app_pid() {
  pgrep -P "$(tmux_do display-message -p -t "$E2E_SESSION" '#{pane_pid}')"
}

# Presses Escape until the librarian's main screen shows: Escape types nothing, so it only takes
# the program past the start-up messages and title screens, however many there are.
pass_to_main_screen() {
  local deadline=$((SECONDS + ${1:-30})) next_press=$((SECONDS + 1))
  until pane_row 1 | grep -q 'Banks Avail: 20'; do
    ((SECONDS < deadline)) || fail "the main screen did not come"
    if ((SECONDS >= next_press)); then
      send Escape
      next_press=$((SECONDS + 1))
    fi
    sleep 0.05
  done
}

# The librarian on an 80x43 terminal, taken to its main screen.
start_librarian() {
  start_app zembrava 80 43
  pass_to_main_screen
}

# Types TEXT and Enter.
answer() {
  send -l "$1"
  send Enter
}

# Waits for a question matching the extended regular expression, then answers it with TEXT.
ask() {
  wait_for_text "$1"
  answer "$2"
}

# Waits for the librarian's menu prompt on row 42, then types the selection.
select_command() {
  wait_for_row 42 '^ {25}Enter Your Selection\?$'
  answer "$1"
}

# Waits for a message matching the extended regular expression and the "Press Any Key to
# Continue..." pause after it, then ends the pause.
press_past() {
  wait_for_text "$1"
  wait_for_text '^ {25}Press Any Key to Continue\.\.\.$'
  send Escape
}

# Fails unless row N of the pane matches the extended regular expression now.
expect_row() {
  pane_row "$1" | grep -Eq -- "$2" || fail "row $1 is '$(pane_row "$1")', not /$2/"
}
