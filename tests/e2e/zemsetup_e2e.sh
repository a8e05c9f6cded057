#!/usr/bin/env bash
# The configuration editor in a real terminal: every question answered, the file it wrote
# checked byte for byte; a file that cannot be written and Ctrl-C; then the librarian's
# welcome and title screens on the way to its main screen.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

# The whole dialogue, with the name refused once.
start_app zemsetup 80 43
wait_for_row 9 '^Enter the entire file name, including the \.A1V extension - \?'
answer "intvoice.a1v"
wait_for_row 11 '^You entered intvoice\.a1v \.   Is this correct\? \(Y/N\)\?'
answer n
wait_for_row 12 '^Zemi-Brava {37}Configuration File Editor'
wait_for_row 20 '^Enter the entire file name'
answer "ZEMBRAVA.A1V"
wait_for_row 22 '^You entered ZEMBRAVA\.A1V \.   Is this correct\? \(Y/N\)\?'
answer y
wait_for_row 6 '^Select Color for Voice Names \(1-15\) - \(Green works well\) - \?'
answer 0
wait_for_row 8 '^Select Color for Voice Number \(1-15\) - \(Give Lt\.Grey a try\) - \?'
answer 12
wait_for_row 10 '^Select Color for Border \(1-15\) - \(Cyan is my fave!\) - \?'
answer 2.5
wait_for_row 12 '^ {29}Saving ZemBrava\.ACF'
wait_for_row 14 '^ {35}SAVED!!!'
cmp ZEMBRAVA.ACF <(printf 'ZEMBRAVA.A1V\r\n 3\r\n 12\r\n 2.5\r\n') ||
  fail "ZEMBRAVA.ACF is $(od -c ZEMBRAVA.ACF)"
send Escape
expect_exit 0
tmux -L "$E2E_SOCKET" kill-server

# Ctrl-C at a question ends the editor at once and writes nothing.
rm ZEMBRAVA.ACF
start_app zemsetup 80 43
wait_for_row 9 'extension - \?'
answer "A.A1V"
answer Y
wait_for_row 6 '^Select Color for Voice Names'
send C-c
expect_exit 0
[[ ! -e ZEMBRAVA.ACF ]] || fail "Ctrl-C left a configuration file"
tmux -L "$E2E_SOCKET" kill-server

# A configuration file that cannot be created: one clear line on the restored terminal.
mkdir ZEMBRAVA.ACF
start_app zemsetup 80 43
wait_for_row 9 'extension - \?'
answer "A.A1V"
answer Y
for colour in 2 7 3; do answer $colour; done
wait_for_text '^zemsetup: cannot write ZEMBRAVA\.ACF'
expect_exit 1
rmdir ZEMBRAVA.ACF
tmux -L "$E2E_SOCKET" kill-server

# The librarian reads that file: welcome screen, title screen, then the main screen. Keys
# pressed while a screen still animates wait for later readers, so keep pressing until the
# next screen shows.
"$E2E_BUILD/make_demo_files" "$E2E_WORK" >/dev/null
printf 'ZEMBRAVA.A1V\r\n 2\r\n 7\r\n 3\r\n' >ZEMBRAVA.ACF
start_app zembrava 80 43
wait_for_row 22 '^ {13} W5/W7 Voice File Management Program  Version Y2\.D'
wait_for_row 2 '^ {5} WELCOME TO\.\.\. *$'
press_until_row() {
  local row=$1 pattern=$2 deadline=$((SECONDS + 20))
  until pane_row "$row" | grep -Eq -- "$pattern"; do
    ((SECONDS < deadline)) || fail "no /$pattern/ on row $row"
    send Escape
    sleep 0.5
  done
}
press_until_row 1 '^       Zemi-Brava for the\.\.\.'
wait_for_row 21 '^ {29} \*\*\* ZEMI-BRAVA! \*\*\*$'
press_until_row 1 'Banks Avail: 20'
answer E
wait_for_text 'Thank you for Using Zemi-Brava'
send Escape
expect_exit 0
