#!/usr/bin/env bash
# check_hardening.sh PACKAGE.deb: fails unless every program in the package was built with the
# distribution's hardening flags (dpkg-buildflags with hardening=+all), as `make package` builds
# them: relocations read-only (GNU_RELRO) and bound at start (BIND_NOW), position-independent,
# the stack protector (__stack_chk_fail) and fortified functions (__*_chk). The checks read the
# programs with readelf; where devscripts' hardening-check is installed, it must agree.
set -euo pipefail

[[ $# == 1 && -f $1 ]] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$1" "$root"

checked=0 failed=0
for program in "$root"/usr/bin/*; do
  [[ -f $program ]] || continue
  name=${program#"$root"}
  problems=()
  readelf -lW "$program" | grep -q ' GNU_RELRO ' || problems+=("no GNU_RELRO segment")
  readelf -dW "$program" | grep -Eq '\(FLAGS\).* BIND_NOW|\(FLAGS_1\).* NOW|\(BIND_NOW\)' ||
    problems+=("no BIND_NOW")
  readelf -hW "$program" | grep -Eq '^ *Type: +DYN ' || problems+=("not position-independent")
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q ' __stack_chk_fail@' <<<"$symbols" || problems+=("no stack protector (__stack_chk_fail)")
  # Fortified calls show as the C library's checking variants, __memcpy_chk, __fprintf_chk...
  grep -Eq ' __[a-z0-9_]+_chk@' <<<"$symbols" || problems+=("no fortified functions (__*_chk)")
  if command -v hardening-check >/dev/null; then
    report=$(hardening-check "$program" 2>&1) || problems+=("hardening-check: $report")
  fi
  checked=$((checked + 1))
  if ((${#problems[@]})); then
    failed=$((failed + 1))
    for problem in "${problems[@]}"; do echo "$name: $problem" >&2; done
  else
    echo "$name: hardened (relro, bindnow, pie, stack protector, fortify)"
  fi
done
((checked > 0)) || { echo "$1: no programs in /usr/bin" >&2; exit 1; }
((failed == 0))
