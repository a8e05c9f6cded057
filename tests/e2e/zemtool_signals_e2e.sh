#!/usr/bin/env bash
# zemtool ended by SIGTERM, SIGHUP or SIGINT in the middle of a build into a disk image (held
# there by strace at its one fsync, that of the new image, written whole beside the old one
# and about to take its place) leaves the image as it was and no temporary file; what kill -9
# leaves there is swept by the next build into that folder.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
need_image_tools mkfs.fat mcopy
command -v strace >/dev/null || fail "strace is needed (make deps installs it)"
zemtool=$E2E_BUILD/zemtool

"$E2E_BUILD/make_demo_files" demo >/dev/null || fail "make_demo_files failed"
mkdir disks
mkfs.fat -C --invariant disks/DSKA0000.IMG 1440 >/dev/null || fail "mkfs.fat failed"
cp disks/DSKA0000.IMG before.img

temporary_files() {
  find disks -maxdepth 1 -name '.zembrava-*.tmp' -printf '%f\n'
}

# Starts a build held at its fsync and gives the pid of zemtool itself once the new image is
# there whole: then it is the one temporary file (mtools worked on a copy of its own with an
# empty configuration beside it, both gone by now).
held_build() {
  strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=3000000:when=1 \
    "$zemtool" build disks/DSKA0000.IMG/NEW.A1V demo/ZEMBRAVA.A1V:1 2>/dev/null &
  tracer=$!
  local deadline=$((SECONDS + 10))
  until [[ $(find disks -maxdepth 1 -name '.zembrava-*.tmp' -size 1474560c | wc -l) == 1 &&
    $(temporary_files | wc -l) == 1 ]]; do
    ((SECONDS < deadline)) || fail "the build made no new image: $(temporary_files)"
    sleep 0.05
  done
  writer=$(pgrep -P "$tracer" -x zemtool) || fail "no zemtool under strace"
}

# Background jobs keep SIGINT only with job control on.
set -m
for signal in TERM HUP INT; do
  held_build
  kill -"$signal" "$writer"
  wait "$tracer" && fail "SIG$signal: the build ended well"
  [[ -z $(temporary_files) ]] || fail "SIG$signal left $(temporary_files)"
  cmp -s disks/DSKA0000.IMG before.img || fail "SIG$signal changed the image"
done

held_build
kill -9 "$writer"
wait "$tracer" || true
[[ -n $(temporary_files) ]] || fail "kill -9 left no temporary file"
"$zemtool" build disks/DSKA0000.IMG/NEW.A1V demo/ZEMBRAVA.A1V:1 || fail "the next build failed"
[[ -z $(temporary_files) ]] || fail "the next build left $(temporary_files)"
mcopy -n -i disks/DSKA0000.IMG ::NEW.A1V new.a1v || fail "no NEW.A1V in the image"
