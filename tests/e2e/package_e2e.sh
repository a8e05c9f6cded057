#!/usr/bin/env bash
# The Debian package made from the build directory: its fields; its contents (every program
# stripped, with its manual page compressed, the copyright file, the Debian changelog, the demo
# voice files); the same files from `make install`'s step; lintian's verdict; an install with
# dpkg into a scratch root, from which the packaged librarian starts in an empty folder and on
# the demo files; and its removal.
#
# The build directory has the developer's flags, not the distribution's hardening flags: those
# are for `make package`, which builds a package of its own and would take minutes here. So the
# hardening is checked on the package that `make package` left in build-deb/ when there is one,
# and the check itself is shown to catch the build directory's unhardened programs.
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
e2e_init "$1"

mkdir out content demo
(cd "$E2E_BUILD" && cpack -G DEB -B "$E2E_WORK/out") >cpack.log 2>&1 ||
  fail "cpack: $(cat cpack.log)"
debs=(out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "packages made: ${debs[*]}"
deb=${debs[0]}

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
for library in libncursesw6 libtinfo6; do
  [[ $depends =~ (^|, )$library( |,|$) ]] || fail "Depends lacks $library: $depends"
done
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<]*[^\ \<]\ \<[^@\>\ ]+@[^@\>\ ]+\.[^@\>\ ]+\>$ ]] ||
  fail "Maintainer is not 'Name <address>': '$maintainer'"
version=$(field Version)
[[ $version =~ ^[0-9][0-9.]*-[0-9]+$ ]] || fail "Version '$version' has no Debian revision"
[[ $(field Section) == sound && $(field Priority) == optional ]] ||
  fail "Section '$(field Section)', Priority '$(field Priority)'"
# mtools and dosfstools come with the package, as apt installs recommended packages.
[[ $(field Recommends) == "mtools, dosfstools" ]] || fail "Recommends: '$(field Recommends)'"
[[ $(field Suggests) == cups-client ]] || fail "Suggests: '$(field Suggests)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] ||
  fail "Architecture '$(field Architecture)'"
# No maintainer scripts: the control archive holds the fields and the checksums alone.
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx '\./' | sort | tr '\n' ' ')
[[ $control_files == './control ./md5sums ' ]] || fail "control archive: $control_files"

# Owners and modes: everything root's; folders rwxr-xr-x; programs rwxr-xr-x, the rest rw-r--r--.
while read -r mode owner _ _ _ path; do
  [[ $owner == root/root ]] || fail "$path belongs to $owner"
  case $path in
    */) expected=drwxr-xr-x ;;
    ./usr/bin/*) expected=-rwxr-xr-x ;;
    *) expected=-rw-r--r-- ;;
  esac
  [[ $mode == "$expected" ]] || fail "$path has mode $mode, not $expected"
done < <(dpkg-deb -c "$deb")

dpkg-deb -x "$deb" content
doc=content/usr/share/doc/zembrava

# gzip -9n: a valid file whose header keeps neither a name (FLG.FNAME) nor a time (MTIME).
expect_gzip_n() {
  gzip -t "$1" 2>/dev/null || fail "$1 is not gzip data"
  local header
  header=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
  [[ ${header:0:6} == 1f8b08 ]] || fail "$1: header $header"
  (((0x${header:6:2} & 0x08) == 0)) || fail "$1 keeps a file name"
  [[ ${header:8:8} == 00000000 ]] || fail "$1 keeps a time"
}

# Every program of the package, the librarian and the configuration editor among them, is
# stripped and has its manual page, compressed; there is no page that is not compressed.
programs=()
for program in content/usr/bin/*; do programs+=("$(basename "$program")"); done
for required in zembrava zemsetup zemtool; do
  [[ " ${programs[*]} " == *" $required "* ]] || fail "no /usr/bin/$required: ${programs[*]}"
done
for program in "${programs[@]}"; do
  [[ -x content/usr/bin/$program ]] || fail "/usr/bin/$program is not executable"
  sections=$(readelf -SW "content/usr/bin/$program") || fail "/usr/bin/$program is not ELF"
  ! grep -Eq ' \.(symtab|debug_[a-z]+) ' <<<"$sections" || fail "/usr/bin/$program is not stripped"
  page=content/usr/share/man/man1/$program.1.gz
  [[ -f $page ]] || fail "no manual page $program(1)"
  expect_gzip_n "$page"
  if command -v groff >/dev/null; then
    warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [[ -z $warnings ]] || fail "$program(1): $warnings"
    zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 2>/dev/null | grep -q "^ *$program - " ||
      fail "$program(1) does not name $program"
  fi
done
uncompressed=$(find content/usr/share/man -type f ! -name '*.gz')
[[ -z $uncompressed ]] || fail "manual pages not compressed: $uncompressed"

# The copyright file in the machine-readable format, with the licence of LICENSE: its holder
# and year, and its permission notice word for word.
copyright=$doc/copyright
[[ -f $copyright ]] || fail "no /usr/share/doc/zembrava/copyright"
format='Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
[[ $(head -1 "$copyright") == "$format" ]] ||
  fail "copyright's first line: $(head -1 "$copyright")"
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
[[ -n $holder ]] || fail "LICENSE names no copyright holder"
grep -A1 -x 'Files: \*' "$copyright" | grep -qx "Copyright: $holder" ||
  fail "copyright's 'Files: *' paragraph lacks 'Copyright: $holder'"
license=$(sed -n 's/^License: //p' "$copyright" | sort -u)
[[ $license == Expat ]] || fail "copyright's License fields: $license"
notice=$(sed -n '/^Permission/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /')
# The text follows the last "License: Expat", which opens the stand-alone licence paragraph.
text=$(tac "$copyright" | sed '/^License: Expat$/q' | tac | tail -n +2)
[[ -n $notice && $text == "$notice" ]] ||
  fail "copyright's licence text is not LICENSE's"

# The Debian changelog, compressed, for the package's version, by its maintainer.
changelog=$doc/changelog.Debian.gz
[[ -f $changelog ]] || fail "no /usr/share/doc/zembrava/changelog.Debian.gz"
expect_gzip_n "$changelog"
zcat "$changelog" >changelog.txt
entry() { dpkg-parsechangelog -l changelog.txt -S "$1"; }
[[ $(entry Source) == zembrava ]] || fail "changelog of another package: $(entry Source)"
[[ $(entry Version) == "$version" ]] || fail "changelog's version $(entry Version), not $version"
[[ $(entry Maintainer) == "$maintainer" ]] ||
  fail "changelog signed by $(entry Maintainer), not $maintainer"

# The demo voice files: those make_demo_files makes, byte for byte, each named in zembrava(1)
# with their folder.
"$E2E_BUILD/make_demo_files" demo || fail "make_demo_files failed"
[[ -n $(ls demo) ]] || fail "make_demo_files made nothing"
differences=$(diff -r demo content/usr/share/zembrava/demo 2>&1) ||
  fail "demo files differ from make_demo_files': $differences"
manual=$(zcat content/usr/share/man/man1/zembrava.1.gz)
for name in /usr/share/zembrava/demo $(ls demo); do
  grep -qF "$name" <<<"$manual" || fail "zembrava(1) does not name $name"
done

# zemtool's completions, where bash-completion and Debian's zsh look for a package's.
for completion in bash-completion/completions/zemtool zsh/vendor-completions/_zemtool; do
  [[ -f content/usr/share/$completion ]] || fail "no /usr/share/$completion"
done

# The documents, in the package's own folder.
for document in README.md catalogue.md disk_images.md; do
  [[ -f $doc/$document ]] || fail "no /usr/share/doc/zembrava/$document"
done

# `make install`'s step, to another prefix under DESTDIR: the same files as the package but its
# Debian changelog and notes for lintian, under DESTDIR/PREFIX alone, the programs stripped.
DESTDIR=$E2E_WORK/staged cmake --install "$E2E_BUILD" --prefix /opt/zembrava --strip \
  >install.log 2>&1 || fail "cmake --install: $(cat install.log)"
installed=$(cd staged && find . ! -type d | sort)
expected=$(cd content && find . ! -type d ! -path './usr/share/lintian/*' ! -name changelog.Debian.gz |
  sed 's|^\./usr/|./opt/zembrava/|; s|/zsh/vendor-completions/|/zsh/site-functions/|' | sort)
[[ $installed == "$expected" ]] ||
  fail "installed files differ from the package's: $(diff <(echo "$expected") <(echo "$installed"))"
for program in "${programs[@]}"; do
  ! readelf -SW "staged/opt/zembrava/bin/$program" | grep -Eq ' \.(symtab|debug_[a-z]+) ' ||
    fail "installed $program is not stripped"
done

# `make uninstall` takes all of it away again, with the folders of ours it made.
make -s -C "$source_dir" uninstall BUILD="$E2E_BUILD" DESTDIR="$E2E_WORK/staged" \
  PREFIX=/opt/zembrava >uninstall.log 2>&1 || fail "make uninstall: $(cat uninstall.log)"
left=$(cd staged && find . ! -type d)
[[ -z $left ]] || fail "left after make uninstall: $left"
for folder in share/zembrava share/doc/zembrava share/zsh/site-functions/_zemtool; do
  [[ ! -e staged/opt/zembrava/$folder ]] || fail "make uninstall left $folder"
done

# Lintian finds no error and no warning.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >lintian.log 2>&1 || fail "lintian: $(cat lintian.log)"
  ! grep -Eq '^[EW]: ' lintian.log || fail "lintian: $(cat lintian.log)"
else
  echo "lintian is not installed: the package's lint is not checked"
fi

# Hardening: the check passes on `make package`'s package and fails on programs linked without
# BIND_NOW, as the build directory's are unless its flags asked for it.
hardened=("$source_dir"/build-deb/zembrava_*.deb)
if [[ -f ${hardened[0]} ]]; then
  "$source_dir/cmake/check_hardening.sh" "${hardened[0]}" >hardening.log 2>&1 ||
    fail "$(cat hardening.log)"
else
  echo "no package of make package in build-deb/: its hardening is not checked"
fi
if ! grep -Eq '^CMAKE_EXE_LINKER_FLAGS:[A-Z]+=.*-z,?now' "$E2E_BUILD/CMakeCache.txt"; then
  ! "$source_dir/cmake/check_hardening.sh" "$deb" >unhardened.log 2>&1 ||
    fail "the hardening check passed programs linked without -z now: $(cat unhardened.log)"
  grep -q 'no BIND_NOW' unhardened.log || fail "hardening check: $(cat unhardened.log)"
fi

# The package installed by dpkg into a scratch root with an administrative folder of its own.
# dpkg works as root and, with --force-not-root, as any user in a root that user owns: then the
# files belong to that user instead of root, which changes nothing here. Its record of what is
# installed holds only the host's entries for the packages named in Depends, so dpkg checks the
# dependencies against the versions of this machine, whose libraries the program then runs on.
root=$E2E_WORK/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/status"
for dependency in $(sed 's/([^)]*)//g; s/[,|]/\n/g; s/ //g' <<<"$depends" | sort -u); do
  if name=$(dpkg-query -W -f='${binary:Package}' "$dependency" 2>/dev/null); then
    { dpkg-query -s "$dependency" && echo; } >>"$admin/status"
    : >"$admin/info/$name.list"
  fi
done
dpkg_root() {
  local force=()
  [[ $(id -u) == 0 ]] || force=(--force-not-root)
  PATH=/usr/sbin:/sbin:$PATH dpkg --root="$root" --log="$E2E_WORK/dpkg.log" "${force[@]}" "$@"
}
dpkg_root -i "$deb" >dpkg.out 2>&1 || fail "dpkg -i: $(cat dpkg.out)"
status=$(dpkg-query --admindir="$admin" -W -f='${Status} ${Version}' zembrava)
[[ $status == "install ok installed $version" ]] || fail "dpkg says: $status"
if ! verify=$(dpkg_root --verify zembrava 2>&1) || [[ -n $verify ]]; then
  fail "dpkg --verify: $verify"
fi
for program in "${programs[@]}"; do
  cmp -s "content/usr/bin/$program" "$root/usr/bin/$program" ||
    fail "/usr/bin/$program not installed"
done

# The packaged zemtool runs on the libraries it depends on, and lists a demo file.
[[ $("$root/usr/bin/zemtool" --version) == "zemtool ${version%-*}" ]] || fail "packaged zemtool --version"
"$root/usr/bin/zemtool" list "$root/usr/share/zembrava/demo/ZEMBRAVA.A1V" >list.out 2>&1 ||
  fail "packaged zemtool list: $(cat list.out)"

# The packaged librarian in an empty folder: it writes its configuration file, then passes its
# start-up screens to the main screen and leaves with "E".
mkdir run
start_shell 80 43
run_in_shell 'cd run && ../root/usr/bin/zembrava'
wait_for_text 'Configuration File Missing\.\.\.Writing New File\.\.\.'
pass_to_main_screen
[[ -f run/ZEMBRAVA.ACF ]] || fail "no ZEMBRAVA.ACF written"
send E Enter
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0

# On a copy of the installed demo files it loads the demo voice file into bank 0.
cp -r "$root/usr/share/zembrava/demo" run-demo
tmux_do kill-session -t "$E2E_SESSION"
start_shell 80 43
run_in_shell 'cd run-demo && ../root/usr/bin/zembrava'
pass_to_main_screen
expect_row 2 'Bank: 0   File: ZEMBRAVA\.A1V'
send E Enter
wait_for_row 38 'Thank you for Using Zemi-Brava'
send q
expect_exit 0

# Removing the package takes every file of it away again.
dpkg_root -r zembrava >dpkg.out 2>&1 || fail "dpkg -r: $(cat dpkg.out)"
left=$(cd "$root" && find . -path ./var -prune -o ! -type d -print)
[[ -z $left ]] || fail "left after dpkg -r: $left"
