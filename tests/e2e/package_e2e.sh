#!/usr/bin/env bash
# The Debian package made from the build directory holds both programs and their manual pages,
# depends on the curses libraries, and its librarian starts in an empty folder. The package is
# only unpacked into a scratch root here, never installed.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

mkdir out root run
(cd "$E2E_BUILD" && cpack -G DEB -B "$E2E_WORK/out") >cpack.log 2>&1 ||
  fail "cpack: $(cat cpack.log)"
debs=(out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "packages made: ${debs[*]}"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
for library in libncursesw6 libtinfo6; do
  [[ $depends =~ (^|, )$library( |,|$) ]] || fail "Depends lacks $library: $depends"
done
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer"

dpkg-deb -x "$deb" root
for program in zembrava zemsetup; do
  [[ -x root/usr/bin/$program ]] || fail "no /usr/bin/$program"
  page=root/usr/share/man/man1/$program.1
  [[ -f $page ]] || fail "no manual page $program(1)"
  if command -v groff >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "$program(1): $warnings"
    LC_ALL=C.UTF-8 groff -man -Tutf8 "$page" 2>/dev/null | grep -q "^ *$program - " ||
      fail "$program(1) does not name $program"
  fi
done

# The packaged librarian in an empty folder: it writes its configuration file, then passes its
# start-up screens to the main screen and leaves with "E".
start_shell 80 43
run_in_shell "cd run && '$E2E_WORK/root/usr/bin/zembrava'"
wait_for_text 'Configuration File Missing\.\.\.Writing New File\.\.\.'
pass_to_main_screen
[[ -f run/ZEMBRAVA.ACF ]] || fail "no ZEMBRAVA.ACF written"
send E Enter
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0
