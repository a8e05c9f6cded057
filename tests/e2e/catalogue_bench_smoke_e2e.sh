# One short run of the catalogue benchmark (docs/performance.md) on a small collection: every
# step must run and give its figure. The figures themselves are not judged here.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$("$build/catalogue_bench" --voices 50000 --runs 1 --find-runs 5) || { echo "$out"; exit 1; }
grep -q '^| first scan | voices/s | [0-9]' <<<"$out" || { echo "$out"; exit 1; }
grep -q '^| dups --sound ([1-9][0-9]* groups), query | s | [0-9]' <<<"$out" || { echo "$out"; exit 1; }
grep -q '^| dups --near 8 ([1-9][0-9]* groups), query | s | [0-9]' <<<"$out" || { echo "$out"; exit 1; }
grep -q '^| planted pairs within 8 bytes found (of [1-9][0-9]*) | pairs | [0-9]' <<<"$out" ||
  { echo "$out"; exit 1; }
grep -q '^all goals met: ' <<<"$out"
