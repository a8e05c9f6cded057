#!/usr/bin/env bash
# Print Bank for real: the librarian's `lp` talks to a CUPS scheduler of this test's own
# (private configuration, spool and logs, reached through a unix socket in the test's folder),
# whose raw queue sends each job to an AppSocket printer on loopback that the test plays
# itself. The printer must receive the bank list byte for byte: the default bank, then a
# blank bank with a two-digit number and no file name.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

find_tool() {
  PATH=$PATH:/usr/sbin:/sbin command -v "$1" || true
}
cupsd=$(find_tool cupsd)
lpadmin=$(find_tool lpadmin)
if [[ -z $cupsd || -z $lpadmin || -z $(find_tool lp) ]]; then
  # As root `make deps-test` installs CUPS, so its absence there is a fault of the set-up.
  ((EUID != 0)) || fail "CUPS is not installed (cupsd, lpadmin, lp): run make deps-test"
  echo "SKIP: CUPS is not installed (cupsd, lpadmin, lp) and installing it needs root"
  exit 0
fi

cups=$E2E_WORK/cups
socket=$cups/cups.sock
mkdir -p "$cups"/{etc,spool,cache,state,tmp,log}
# As root the scheduler runs the backend as its own user, which must reach the spool.
chmod 755 "$E2E_WORK" "$cups"
server_pids=()
stop_servers() {
  local pid
  for pid in "${server_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  e2e_cleanup
}
trap stop_servers EXIT
cups_fail() {
  echo "--- CUPS error log ---" >&2
  tail -n 40 "$cups/log/error_log" "$cups/log/cupsd.out" >&2 2>/dev/null || true
  fail "$@"
}

# The printer: takes JOBS connections on a free loopback port, one after another, and keeps
# each job as device-N once the backend has closed the connection.
job_count=2
python3 - "$E2E_WORK/device" "$job_count" <<'EOF' &
import os, socket, sys

prefix, jobs = sys.argv[1], int(sys.argv[2])
server = socket.create_server(("127.0.0.1", 0))
server.settimeout(60)
with open(prefix + ".port.part", "w") as port:
    port.write(str(server.getsockname()[1]))
os.rename(prefix + ".port.part", prefix + ".port")
for job in range(1, jobs + 1):
    connection, _ = server.accept()
    connection.settimeout(30)
    data = b""
    while chunk := connection.recv(65536):
        data += chunk
    connection.close()
    with open(f"{prefix}-{job}.part", "wb") as out:
        out.write(data)
    os.rename(f"{prefix}-{job}.part", f"{prefix}-{job}")
EOF
server_pids+=($!)

cat >"$cups/etc/cupsd.conf" <<EOF
LogLevel info
Listen $socket
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
Printcap $cups/state/printcap
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
EOF
"$cupsd" -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >"$cups/log/cupsd.out" 2>&1 &
server_pids+=($!)

# Waits until FILE exists, for at most SECONDS (10).
wait_for_file() {
  local deadline=$((SECONDS + ${2:-10}))
  until [[ -e $1 ]]; do
    ((SECONDS < deadline)) || cups_fail "no $1"
    sleep 0.05
  done
}
wait_for_file "$E2E_WORK/device.port"
wait_for_file "$socket"
port=$(<"$E2E_WORK/device.port")
# Raw queues are deprecated, and lpadmin says so; they still pass the bytes through untouched.
"$lpadmin" -h "$socket" -p zemtest -E -v "socket://127.0.0.1:$port" -m raw 2>"$cups/log/lpadmin" ||
  cups_fail "lpadmin: $(<"$cups/log/lpadmin")"

# The page as the printer must get it, made from the voice file's bytes (or, for "-", from
# blank voices) and the page layout: heading, 32 rows of four cells, form feed, CR LF lines.
expected_page() {
  python3 - "$@" <<'EOF'
import sys

source, file_name, bank = sys.argv[1], sys.argv[2], int(sys.argv[3])
codes = "-- Pf Cp Or Gt Ba St En Br Rd Pi Ld Pd Fx Et Pc Se Dr Sc Vo Co".split()
if source == "-":
    voices = [(b"----------", 0)] * 128
else:
    data = open(source, "rb").read()
    records = [data[2176 + 256 * v : 2176 + 256 * (v + 1)] for v in range(128)]
    voices = [(record[:10], record[10]) for record in records]

def cell(number):
    name, category = voices[number - 1]
    return b" %d " % number + name + b" " + codes[category].encode()

lines = [b"W5/W7 Voice File List" + b" " * 29 + b"Created by:" + b"Zemi-Brava     ",
         b"File: " + file_name.ljust(12).encode() + b" " * 15 + b"Bank " + b" %d " % bank,
         b" "]
for row in range(1, 33):
    lead = b" " if row < 10 else b""
    lines.append(lead + b"  ".join(cell(row + 32 * column) for column in range(4)))
lines.append(b"\f")
sys.stdout.buffer.write(b"".join(line + b"\r\n" for line in lines))
EOF
}

make_demo_folder
# The scheduler and the queue reach `lp` through the environment of the librarian's shell.
start_shell 80 43
send -l "export CUPS_SERVER='$socket' LPDEST=zemtest"
send Enter
run_in_shell "\$ZEM/zembrava"
pass_to_main_screen

# Prints the bank on show and compares what the printer received as job N with the page.
print_and_compare() {
  local job=$1
  shift
  select_command P
  wait_for_file "$E2E_WORK/device-$job" 30
  wait_for_row 42 '^ {25}Enter Your Selection\?$'
  [[ $(capture) != *'Operation aborted!'* ]] || cups_fail "the librarian says the print failed"
  expected_page "$@" >"expected-$job"
  cmp "$E2E_WORK/device-$job" "expected-$job" ||
    fail "job $job differs: $(cmp -l "$E2E_WORK/device-$job" "expected-$job" | head -5)"
}

print_and_compare 1 ZEMBRAVA.A1V ZEMBRAVA.A1V 0

select_command V
ask 'Select Bank To View \(0 - 19\)\?$' 19
wait_for_row 2 'Bank: 19   File:  {12}'
print_and_compare 2 - "" 19

select_command E
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
