# Thin wrapper around CMake. `make run` builds and starts zemra, `make run-conf` zemraconf; `make test`
# builds and runs every test, then each fuzzer for a few seconds; `make test-sanitize` runs the tests
# under AddressSanitizer and UndefinedBehaviorSanitizer; `make fuzz` runs each fuzzer for FUZZ_S seconds.
BUILD   ?= build
BUILD_SANITIZE ?= build-sanitize
BUILD_FUZZ ?= build-fuzz
FUZZ_S  ?= 60
FUZZ_SMOKE_S ?= 3
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
DEB_PACKAGES = cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libcups2-dev tmux clang clang-format groff-base nano ncurses-term nlohmann-json3-dev dpkg-dev bash-completion \
  libchafa-dev libglib2.0-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev

all: build

deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the programs (zemra, zemraconf, zemra-tool): the tests and benchmarks are built by
# `make test` and `make`.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zemra zemraconf zemra-tool zemra-frames

run: programs
	@./$(BUILD)/zemra $(ARGS)

run-conf: programs
	@./$(BUILD)/zemraconf

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-smoke

test-sanitize: deps
	@cmake -S . -B $(BUILD_SANITIZE) -G "Unix Makefiles" -DZM_SANITIZE=ON -DZM_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_SANITIZE) -j $(JOBS)
	cd $(BUILD_SANITIZE) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The fuzzers are built with clang into their own tree.
fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G "Unix Makefiles" -DZM_FUZZ=ON -DZM_TESTS=OFF -DZM_BENCH=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)

fuzz: fuzz-build
	@$(MAKE) --no-print-directory fuzz-run FUZZ_RUN_S=$(FUZZ_S)

fuzz-smoke: fuzz-build
	@$(MAKE) --no-print-directory fuzz-run FUZZ_RUN_S=$(FUZZ_SMOKE_S)

# Each fuzzer writes its seeds into its corpus, then runs; any crash fails the target.
fuzz-run:
	@set -e; found=0; for f in $(BUILD_FUZZ)/fuzz/*_fuzz; do \
	  [ -x "$$f" ] || continue; found=1; \
	  corpus="$$f"_corpus; mkdir -p "$$corpus"; \
	  ZM_FUZZ_WRITE_SEEDS="$$corpus" "$$f" -runs=0 >"$$f".log 2>&1 || { tail -n 40 "$$f".log; \
	    echo "fuzz: $$(basename $$f) could not write its seeds"; exit 1; }; \
	  echo "fuzz: $$(basename $$f) for $(FUZZ_RUN_S) s"; \
	  "$$f" -max_total_time=$(FUZZ_RUN_S) -print_final_stats=0 -artifact_prefix="$$f"- "$$corpus" \
	    >"$$f".log 2>&1 || { tail -n 40 "$$f".log; echo "fuzz: $$(basename $$f) FAILED (log: $$f.log)"; exit 1; }; \
	done; [ $$found = 1 ] || { echo "fuzz: no fuzzers built"; exit 1; }

install: programs
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package of the programs, their manual pages, the README and the bash completion,
# from an optimised build of its own: $(BUILD_DEB)/zemra_VERSION_ARCH.deb.
BUILD_DEB ?= build-deb
deb: deps
	@cmake -S . -B $(BUILD_DEB) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DZM_TESTS=OFF -DZM_BENCH=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DEB) -j $(JOBS)
	@cd $(BUILD_DEB) && cpack -G DEB >/dev/null && ls "$$PWD"/zemra_*.deb

# The tree's formatting (.clang-format): format-check lists what differs, format mends it.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)
format-check:
	@clang-format --dry-run --Werror $(FORMAT_FILES)

format:
	@clang-format -i $(FORMAT_FILES)

# The optimised build with warnings as errors, and its tests.
BUILD_RELEASE ?= build-release
test-release: deps
	@cmake -S . -B $(BUILD_RELEASE) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DZM_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS)
	cd $(BUILD_RELEASE) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_SANITIZE) $(BUILD_FUZZ) $(BUILD_RELEASE) $(BUILD_DEB)
