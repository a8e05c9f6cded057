# Thin wrapper over CMake and CTest.
BUILD         ?= build
ASAN_BUILD    ?= build-asan
FUZZ_BUILD    ?= build-fuzz
PACKAGE_BUILD ?= build-deb
PREFIX        ?= /usr/local
JOBS          ?= $(shell nproc)
FUZZ_SECONDS  ?= 60
FUZZ_TARGETS  := loader_fuzz config_fuzz answer_fuzz image_fuzz
FUZZ_TARGETS  += journal_fuzz
FUZZ_TARGETS  += voice_file_fuzz voice_set_fuzz settings_text_fuzz
FUZZ_TARGETS  += number_answer_fuzz text_answer_fuzz
# The packages each target needs; `deps-X` installs those of X (as root) or names them.
# The programs and the demo: what `make`, `make run` and `make install` need.
BUILD_PACKAGES   := cmake g++ make pkg-config libncurses-dev zlib1g-dev libsqlite3-dev \
                    libxxhash-dev libcli11-dev nlohmann-json3-dev libpcre2-dev
# The package: the build's, dpkg-shlibdeps and the checks of the package.
PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev file lintian
# The fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES    := $(BUILD_PACKAGES) clang libclang-rt-dev
# The benchmarks: Google Benchmark, and SQLite's shell and GNU time for the catalogue
# benchmark's anchors and peak memory.
BENCH_PACKAGES   := $(BUILD_PACKAGES) libbenchmark-dev sqlite3 time
# Every test: all of the above, GoogleTest, tmux for the end-to-end tests, clang-tidy, a real
# spooler for the printing test, strace, and the disk image tools.
TEST_PACKAGES    := $(sort $(PACKAGE_PACKAGES) $(FUZZ_PACKAGES) $(BENCH_PACKAGES) \
                    libgtest-dev tmux clang-tidy cups cups-client python3 strace dosfstools mtools)
# `make test` builds with the developer warnings, as errors; `make` and the package do not, as
# users' compilers differ.
DEVELOPER_WARNINGS := OFF
test test-build test-plain test-asan test-fuzz test-tidy: DEVELOPER_WARNINGS := ON

DEPS_TARGETS  := $(addprefix deps-,build package fuzz bench test)

# The light configuration of the programs, and the one the tests build in the same folder; each
# with the developer warnings as the target asks (expanded where used).
LIGHT_OPTIONS  = -DZEMBRAVA_TESTS=OFF -DZEMBRAVA_BENCHMARKS=OFF \
                 -DZEMBRAVA_DEVELOPER_WARNINGS=$(DEVELOPER_WARNINGS)
TEST_OPTIONS   = -DZEMBRAVA_TESTS=ON -DZEMBRAVA_BENCHMARKS=ON \
                 -DZEMBRAVA_DEVELOPER_WARNINGS=$(DEVELOPER_WARNINGS)

.PHONY: all build test-build bench run test test-plain test-asan test-fuzz test-tidy fuzz fuzz-build \
        install uninstall package clean $(DEPS_TARGETS)

all: build

# deps-build, deps-test...: the packages of that target.
$(DEPS_TARGETS): deps-%:
	@missing=$$(for p in $($(shell echo $* | tr a-z A-Z)_PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages; run: sudo apt-get update && sudo apt-get install -y "$$missing; \
	    exit 1; \
	  fi; \
	fi

# The three programs and the demo files, nothing else.
build: deps-build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LIGHT_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS)

# The same folder with every test and benchmark (a light build there earlier is built on).
test-build: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TEST_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS)

# The benchmarks of tools/bench, built beside the programs (docs/performance.md runs them).
bench: deps-bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRAVA_BENCHMARKS=ON \
	  -DZEMBRAVA_DEVELOPER_WARNINGS=$(DEVELOPER_WARNINGS)
	cmake --build $(BUILD) -j $(JOBS)

# The demo folder has a configuration file too (the librarian's default one, kept once made), so
# that a first run opens on the welcome screen rather than on the note about a missing file. The
# built programs come first on PATH, so that `zemtool scan` works as Find advises.
run: build
	$(BUILD)/make_demo_files $(BUILD)/demo
	@test -e $(BUILD)/demo/ZEMBRAVA.ACF || printf 'ZEMBRAVA.A1V\r\n 2 \r\n 7 \r\n 3 \r\n' >$(BUILD)/demo/ZEMBRAVA.ACF
	cd $(BUILD)/demo && PATH="$(abspath $(BUILD)):$$PATH" ../zembrava

test: test-plain test-asan test-fuzz test-tidy

test-plain: test-build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZEMBRAVA_SANITIZE=ON $(TEST_OPTIONS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# clang-tidy with the checks of .clang-tidy over every source of ours, when it is installed: the
# programs, tests and tools as the plain build compiles them, the fuzz targets as the fuzz build
# does. Its findings are in $(BUILD)/clang-tidy.log.
test-tidy: test-build fuzz-build
	@if command -v run-clang-tidy >/dev/null; then \
	  echo "clang-tidy: src tests tools"; \
	  { run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '$(CURDIR)/(src|tests|tools)/' && \
	    run-clang-tidy -p $(FUZZ_BUILD) -j $(JOBS) -quiet '$(CURDIR)/tools/fuzz/'; } \
	    >$(BUILD)/clang-tidy.log 2>&1 || \
	    { grep -E "(warning|error):" $(BUILD)/clang-tidy.log; exit 1; }; \
	else \
	  echo "clang-tidy is not installed: the sources were not checked"; \
	fi

# The fuzz targets, built with clang, libFuzzer and the sanitizers; seeds in $(FUZZ_BUILD)/fuzz/seeds.
fuzz-build: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZEMBRAVA_FUZZ=ON $(LIGHT_OPTIONS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS) fuzz_seeds

# Each target for FUZZ_SECONDS, with its dictionary where it has one; what they find stays in
# $(FUZZ_BUILD)/fuzz/corpus, crashes go to $(FUZZ_BUILD)/fuzz/crashes.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/fuzz/crashes
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/fuzz/corpus/$$t && \
	  $(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(FUZZ_BUILD)/fuzz/crashes/$$t- \
	    $$(test -f $(FUZZ_BUILD)/fuzz/seeds/$$t.dict && echo -dict=$(FUZZ_BUILD)/fuzz/seeds/$$t.dict) \
	    $(FUZZ_BUILD)/fuzz/corpus/$$t $(FUZZ_BUILD)/fuzz/seeds/$$t || exit 1; \
	done

# The same targets a fixed number of runs from a fixed seed, from the seeds alone: repeatable.
test-fuzz: fuzz-build
	@rm -rf $(FUZZ_BUILD)/fuzz/smoke
	@for t in $(FUZZ_TARGETS); do \
	  echo "fuzz-smoke: $$t"; \
	  mkdir -p $(FUZZ_BUILD)/fuzz/smoke/$$t && \
	  $(FUZZ_BUILD)/fuzz/$$t -runs=2000 -seed=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/fuzz/smoke/$$t- \
	    $$(test -f $(FUZZ_BUILD)/fuzz/seeds/$$t.dict && echo -dict=$(FUZZ_BUILD)/fuzz/seeds/$$t.dict) \
	    $(FUZZ_BUILD)/fuzz/smoke/$$t $(FUZZ_BUILD)/fuzz/seeds/$$t 2>$(FUZZ_BUILD)/fuzz/smoke/$$t.log || \
	    { cat $(FUZZ_BUILD)/fuzz/smoke/$$t.log; exit 1; }; \
	done

# The programs stripped, their manual pages, the demo voice files and the documents, under
# PREFIX, honouring DESTDIR.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Removes what `make install` put (its list is $(BUILD)/install_manifest.txt), and the folders
# of ours it made that are then empty.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "$(BUILD)/install_manifest.txt: nothing installed from this build"; exit 1; }
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | tr '\n' '\0' | xargs -0 rm -fv --
	@for d in share/zembrava/demo share/zembrava share/doc/zembrava; do \
	  rmdir "$(DESTDIR)$(PREFIX)/$$d" 2>/dev/null || true; done

# The Debian package, in $(PACKAGE_BUILD): a build of its own with the distribution's flags
# (dpkg-buildflags, every hardening feature on: fortify, stack protector, relro, bindnow, PIE;
# build type None so that they alone choose the optimisation), its programs checked for those
# features, and the package checked by lintian, which must report no error or warning.
# The maintainer comes from DEBFULLNAME and DEBEMAIL. DEB_BUILD_MAINT_OPTIONS and dpkg-buildflags'
# other variables (DEB_CXXFLAGS_APPEND...) are honoured.
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS="hardening=+all $(DEB_BUILD_MAINT_OPTIONS)" dpkg-buildflags --get
package: deps-package
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=None $(LIGHT_OPTIONS) \
	  -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f $(PACKAGE_BUILD)/*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	cmake/check_hardening.sh $(PACKAGE_BUILD)/*.deb
	@if command -v lintian >/dev/null; then \
	  echo "lintian $(PACKAGE_BUILD)/"*.deb; \
	  lintian --fail-on error,warning --info $(PACKAGE_BUILD)/*.deb; \
	else \
	  echo "lintian is not installed: the package was not checked"; \
	fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
