#!/usr/bin/env bash
# `make` builds the three programs and the demo maker alone and asks only for their build
# packages: its plan names no test package, and its configuration succeeds with GoogleTest and
# Google Benchmark hidden from CMake, defining no test or benchmark. `make test` still builds
# the tests in the same folder, with every package of the tests.
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
e2e_init "$1"

plan=$(make -C "$source_dir" -n build BUILD="$E2E_WORK/light")
for package in libgtest-dev libbenchmark-dev tmux clang clang-tidy libclang-rt-dev lintian \
  cups cups-client strace dosfstools mtools dpkg-dev; do
  ! grep -Eq "[ =]$package( |;|$)" <<<"$plan" || fail "make asks for $package: $plan"
done
grep -q 'libpcre2-dev' <<<"$plan" || fail "make does not ask for libpcre2-dev: $plan"
configure=$(grep -E '^cmake -S \. -B ' <<<"$plan") || fail "no configure step: $plan"
(cd "$source_dir" && eval "$configure -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON" \
  "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON") >configure.log 2>&1 ||
  fail "the light build needs a test package: $(cat configure.log)"
targets=$(cmake --build light --target help | sed -n 's/^\.\.\. //p' | sed 's/ .*//')
for program in zembrava zemsetup zemtool make_demo_files; do
  grep -qx "$program" <<<"$targets" || fail "the light build lacks $program"
done
! grep -E '_(test|bench|probe)$' <<<"$targets" || fail "the light build has test or benchmark targets"

# make test's plan: the tests in the same folder, after every package of the tests.
plan=$(make -C "$source_dir" -n test-plain BUILD="$E2E_WORK/light")
grep -q 'libgtest-dev' <<<"$plan" || fail "make test does not ask for libgtest-dev"
grep -Eq "^cmake -S \. -B $E2E_WORK/light .*-DZEMBRAVA_TESTS=ON" <<<"$plan" ||
  fail "make test does not configure the tests in the folder: $plan"
