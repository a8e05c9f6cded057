#!/usr/bin/env bash
# kill -9 at random moments of writes into a disk image, 50 times: the image is always the old
# one or the whole new one (mtools reads the new file back, fsck.fat finds nothing wrong), and
# no temporary file is left once the next run has started. The writes are made by
# image_write_probe, which writes as Write File does and starts with the librarian's sweep;
# five folders are worked on at once to keep the test short.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
need_image_tools mkfs.fat fsck.fat mcopy
probe=$E2E_BUILD/image_write_probe
LANES=5
ROUNDS=10

mkfs.fat -C --invariant base.img 1440 >/dev/null || fail "mkfs.fat failed"
head -c 36864 /dev/urandom >v0.a1v
head -c 53248 /dev/urandom >v1.a1v
mcopy -i base.img v0.a1v ::OTHER.A1V || fail "mcopy failed"

# How long one whole write takes here: the kills fall from before its start to just after its
# end.
cp base.img timing.img
start=$(date +%s%N)
"$probe" timing.img/TARGET.A1V v1.a1v || fail "the write failed"
window_us=$((($(date +%s%N) - start) * 13 / 10000))

temporary_files() {
  find "$1" -maxdepth 1 -name '.zembrava-*.tmp' -printf '%f\n'
}

# One folder's rounds: each kills a write and says "old" or "new" for what it left.
lane() {
  local folder=$1 round source writer got
  cd "$folder"
  for ((round = 0; round < ROUNDS; round++)); do
    cp DSKA0000.IMG before.img
    source=../v$((round % 2)).a1v
    "$probe" DSKA0000.IMG/TARGET.A1V "$source" &
    writer=$!
    sleep "$(printf '0.%06d' $((RANDOM * window_us / 32767)))"
    kill -9 "$writer" 2>/dev/null || true
    wait "$writer" 2>/dev/null || true
    if cmp -s DSKA0000.IMG before.img; then
      echo old
    else
      [[ $(stat -c %s DSKA0000.IMG) == 1474560 ]] || fail "$folder: the image changed size"
      mcopy -n -i DSKA0000.IMG ::TARGET.A1V got.a1v || fail "$folder: no TARGET.A1V in the image"
      cmp -s got.a1v "$source" || fail "$folder: TARGET.A1V is neither the old nor the new file"
      cmp -s <(mcopy -n -i DSKA0000.IMG ::OTHER.A1V -) ../v0.a1v || fail "$folder: OTHER.A1V changed"
      fsck.fat -n DSKA0000.IMG >/dev/null || fail "$folder: fsck.fat finds the image damaged"
      echo new
    fi
    # A write ended half-way leaves its temporary files for the next start.
    [[ -z $(temporary_files .) ]] || echo midway
    "$probe" || fail "$folder: the sweep failed"
    [[ -z $(temporary_files .) ]] || fail "$folder: the next start left $(temporary_files .)"
  done
}

lanes=()
for lane_number in $(seq 1 "$LANES"); do
  mkdir "lane$lane_number"
  cp base.img "lane$lane_number/DSKA0000.IMG"
  lane "lane$lane_number" >"lane$lane_number.out" &
  lanes+=($!)
done
for lane_number in $(seq 1 "$LANES"); do
  wait "${lanes[lane_number - 1]}" || fail "lane $lane_number failed"
done
olds=$(cat lane*.out | grep -c '^old$' || true)
news=$(cat lane*.out | grep -c '^new$' || true)
midway=$(cat lane*.out | grep -c '^midway$' || true)
echo "kills: $olds left the old image, $news the new one, $midway fell inside the write" \
  "(window ${window_us} us)"
((olds + news == LANES * ROUNDS)) || fail "only $((olds + news)) rounds ended"
((midway > 0)) || fail "no kill fell inside a write"
