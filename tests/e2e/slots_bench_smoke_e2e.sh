# One short run of the floppy slots' benchmark (docs/performance.md) on 20 slots: every step
# must run and give its figure beside its anchor's. The figures themselves are not judged here.
set -euo pipefail
build=$(cd "$1" && pwd)
export PATH="$PATH:/usr/sbin:/sbin"
out=$("$build/slots_bench" --slots 20 --files 10 --runs 1) || { echo "$out"; exit 1; }
for what in 'img list' 'img check' 'img pack' 'img new'; do
  grep -q "^$what .* [0-9.]* s .* [0-9.]* s   ratio " <<<"$out" || { echo "$out"; exit 1; }
done
