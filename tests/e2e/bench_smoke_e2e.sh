# One short run of the benchmark (docs/performance.md): the whole script it types must still
# reach every screen it waits for. The figures themselves are not judged here.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$("$build/zem_bench" --runs 1 --idle 0.2) || { echo "$out"; exit 1; }
grep -q '^| redraw after renaming a voice | bytes | [0-9]' <<<"$out" || { echo "$out"; exit 1; }
grep -q '^all goals met: ' <<<"$out"
