#!/usr/bin/env bash
# kill -9 at random moments of `zemtool img renumber` and `zemtool img pack`: afterwards every
# image is whole (fsck.fat finds nothing wrong) and findable, under its old or its new name, and
# a second run completes the work: the slots run without gaps in their old order, and every
# file packed is in exactly one image, byte for byte. Half the renumbering kills fall at a
# random moment of the whole run, half once its plan file has appeared.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
need_image_tools mkfs.fat fsck.fat mcopy mdir
zemtool=$E2E_BUILD/zemtool
ROUNDS=16
IMAGES=30
FILES=50

microseconds() {
  local start
  start=$(date +%s%N)
  "$@" >/dev/null || fail "$* failed"
  echo $((($(date +%s%N) - start) / 1000))
}

# When the kills fall: from the program's start-up (a run that does nothing) to just after the
# end of a whole run (the quickest of three, each made ready by the function given before it),
# as "START SPAN" in microseconds.
window_of() {
  local ready=$1 idle whole=0 took run
  shift
  mkdir -p idle
  idle=$(microseconds "$zemtool" img list idle)
  for run in 1 2 3; do
    "$ready"
    took=$(microseconds "$@")
    ((whole == 0 || took < whole)) && whole=$took
  done
  # On a busy machine the start-up alone may have been measured slower than the whole run.
  ((whole < idle)) && whole=$idle
  echo "$idle $(((whole - idle) * 13 / 10))"
}

kill_at_random() {
  local start=${1% *} span=${1#* } pid delay
  shift
  "$@" >/dev/null 2>&1 &
  pid=$!
  delay=$((start + RANDOM * span / 32767))
  sleep "$((delay / 1000000)).$(printf '%06d' $((delay % 1000000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The same, the delay counted from the moment the file appears (the plan: the renaming has
# begun), so that kills fall inside the renaming however long the start-up takes.
kill_after_file() {
  local file=$1 span=${2#* } pid delay
  shift 2
  "$@" >/dev/null 2>&1 &
  pid=$!
  while [[ ! -e $file ]] && kill -0 "$pid" 2>/dev/null; do :; done
  delay=$((RANDOM * span / 32767 / 2))
  sleep "$((delay / 1000000)).$(printf '%06d' $((delay % 1000000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Slots 1, 3, 4, 8, ... each holding a file of its own, so that each image can be told.
mkdir base
for ((i = 0; i < IMAGES; i++)); do
  slot=$((i * 3 / 2 + 1))
  "$zemtool" img new base --slot "$slot" --label "DISK$i" >/dev/null || fail "img new failed"
  printf 'image %d\n' "$i" >mark.txt
  mcopy -i "base/$(printf 'DSKA%04d.IMG' "$slot")" mark.txt ::MARK.TXT || fail "mcopy failed"
done
# Every image's hash, in slot order.
hashes() {
  find "$1" -maxdepth 1 \( -name 'DSKA*.IMG' -o -name '.zembrava-swap-*' \) -print0 |
    xargs -0 md5sum | awk '{print $1}' | sort
}
ordered_hashes() {
  find "$1" -maxdepth 1 -name 'DSKA*.IMG' -print0 | sort -z | xargs -0 md5sum | awk '{print $1}'
}
all_images=$(hashes base)
ordered=$(ordered_hashes base)

fresh_timing() { rm -rf timing && cp -r base timing; }
renumber_window=$(window_of fresh_timing "$zemtool" img renumber timing)
midway=0
for ((round = 0; round < ROUNDS; round++)); do
  rm -rf stick && cp -r base stick
  if ((round % 2 == 0)); then
    kill_at_random "$renumber_window" "$zemtool" img renumber stick
  else
    kill_after_file stick/.zembrava-slots.plan "$renumber_window" "$zemtool" img renumber stick
  fi
  [[ $(hashes stick) == "$all_images" ]] || fail "renumber round $round: an image was lost or changed"
  [[ -e stick/.zembrava-slots.plan ]] && midway=$((midway + 1))
  "$zemtool" img renumber stick >/dev/null || fail "renumber round $round: the second run failed"
  [[ ! -e stick/.zembrava-slots.plan ]] || fail "renumber round $round: the plan is left"
  [[ $(ordered_hashes stick) == "$ordered" ]] || fail "renumber round $round: the order changed"
  [[ -e stick/$(printf 'DSKA%04d.IMG' $((IMAGES - 1))) ]] || fail "renumber round $round: gaps left"
done
echo "renumber: $midway of $ROUNDS kills fell inside the renaming (start, span: ${renumber_window} us)"
((midway > 0)) || fail "no kill fell inside a renumbering"

mkdir files
for ((i = 0; i < FILES; i++)); do
  { printf '#A0147VCE'; head -c 36855 /dev/urandom; } >"files/V$i.A1V"
done
fresh_timing_pack() { rm -rf timing_pack && mkdir timing_pack; }
pack_window=$(window_of fresh_timing_pack "$zemtool" img pack files/*.A1V --into timing_pack --size 720K)
partial=0
for ((round = 0; round < ROUNDS; round++)); do
  rm -rf stick && mkdir stick
  kill_at_random "$pack_window" "$zemtool" img pack files/*.A1V --into stick --size 720K
  for image in stick/DSKA*.IMG; do
    [[ -e $image ]] || continue
    fsck.fat -n "$image" >/dev/null || fail "pack round $round: fsck.fat finds $image damaged"
  done
  # A kill before the first image was made leaves none: the pattern then stands for itself.
  written=$(for image in stick/DSKA*.IMG; do
    [[ -e $image ]] || continue
    mdir -b -i "$image" ::
  done | wc -l)
  ((written < FILES)) && partial=$((partial + 1))
  "$zemtool" img pack files/*.A1V --into stick --size 720K >/dev/null || fail "pack round $round: the second run failed"
  "$zemtool" img check stick || fail "pack round $round: the check finds problems"
  for ((i = 0; i < FILES; i++)); do
    found=0
    for image in stick/DSKA*.IMG; do
      if mcopy -n -i "$image" "::V$i.A1V" got.a1v 2>/dev/null; then
        cmp -s got.a1v "files/V$i.A1V" || fail "pack round $round: V$i.A1V in $image differs"
        found=$((found + 1))
      fi
    done
    ((found == 1)) || fail "pack round $round: V$i.A1V is in $found images"
  done
  [[ -z $(find stick -name '.zembrava-*.tmp') ]] || fail "pack round $round: temporary files left"
done
echo "pack: $partial of $ROUNDS kills fell inside the packing (start, span: ${pack_window} us)"
((partial > 0)) || fail "no kill fell inside a packing"
