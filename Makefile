# Kestrun: the two commands a newcomer needs are `make run` and `make test`.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
ARGS       ?=
CMAKE_FLAGS ?=
# A test that hangs fails after this many seconds instead of holding the run.
TEST_TIMEOUT ?= 600

.PHONY: all deps configure build run test bench sanitize asan tsan format format-check clean promo clang-test fuzz fuzz-build

all: build

deps:
	@bash deps/install.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

## Installs what is missing, builds and starts the game (ARGS="--level 3" passes options).
run: build
	./$(BUILD)/kestrun $(ARGS)

## Builds and runs every test through CTest; fails when no test ran.
test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error --timeout $(TEST_TIMEOUT) -j $(JOBS) $(CTEST_ARGS)

## The local promotion server (resources/promo over HTTP and HTTPS on 127.0.0.1) and the game
## against it through a generated settings file; ARGS pass options to the game.
promo: build
	@bash tools/promo-server/run-promo.sh $(BUILD) $(ARGS)

## Every benchmark, then the figure each one is judged by (BENCH_SOLVER=0 skips the solver).
bench: build
	@bench/run_all.sh $(BUILD)

## Address + undefined-behaviour sanitizers over every test (build-asan/), then the thread
## sanitizer over the tests of cross-thread hand-overs (build-tsan/).
sanitize: asan tsan

asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTRUN_SANITIZE=address
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=fast_unwind_on_malloc=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure --no-tests=error --timeout $(TEST_TIMEOUT) -j $(JOBS)

## Thread sanitizer over the tests named Threads.* (work handed between threads), in build-tsan/.
tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKESTRUN_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan.supp \
	  ctest --output-on-failure --no-tests=error --timeout $(TEST_TIMEOUT) -R '^Threads\.' -j $(JOBS)

## The same build and tests with clang++ (the Android NDK's compiler), in build-clang/.
clang-test: deps
	CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	cmake --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure --no-tests=error --timeout $(TEST_TIMEOUT) -j $(JOBS) $(CTEST_ARGS)

## libFuzzer targets (tests/fuzz) in build-fuzz/: each runs for FUZZ_SECONDS on a corpus in
## build-fuzz/corpus/<target>, seeded from the shipped files; a crash stops with its input saved
## as build-fuzz/crash-*. FUZZ_FLAGS passes more libFuzzer options (e.g. -jobs=2 -workers=2).
FUZZ_SECONDS ?= 60
FUZZ_FLAGS   ?=
FUZZ_TARGETS := fuzz_level_file fuzz_level_record fuzz_prefs fuzz_settings fuzz_input_script \
                fuzz_analytics_outbox fuzz_url_guard fuzz_level_sources fuzz_video_file

fuzz-build: deps
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	@bash tests/fuzz/seed-corpora.sh build-fuzz/corpus
	@set -e; for t in $(FUZZ_TARGETS); do \
	  echo "== $$t for $(FUZZ_SECONDS) s"; \
	  (cd build-fuzz && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
	    ./tests/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=4096 \
	    -print_final_stats=1 -close_fd_mask=2 $(FUZZ_FLAGS) corpus/$$t); \
	done

## Formats the project's own C++ sources, the files git tracks (never build folders), with
## .clang-format. CLANG_FORMAT picks the binary; CI uses Debian 12's clang-format (14).
CLANG_FORMAT ?= clang-format
format:
	@git rev-parse --git-dir > /dev/null && \
	  git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' | xargs -0 -r -n 40 -P $(JOBS) $(CLANG_FORMAT) -i

## Fails listing the tracked C++ files that `make format` would change.
format-check:
	@CLANG_FORMAT=$(CLANG_FORMAT) bash .ci/format-check

clean:
	rm -rf $(BUILD) build-asan build-tsan build-clang build-fuzz

# --- Level contact sheet: every board from the real renderer, with the solver's winning shares.
.PHONY: contact-sheet
contact-sheet: build
	./$(BUILD)/tools/level-sheet/level-sheet --game ./$(BUILD)/kestrun --out $(BUILD)/levels-contact-sheet.png

# --- Installing and packaging (build-package/, RelWithDebInfo, stripped, prefix /usr).
.PHONY: install package
PACKAGE_BUILD ?= build-package

## Installs the game under PREFIX (default /usr/local): binary, data, icons, desktop entry.
install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

## Builds the Debian package into $(PACKAGE_BUILD)/ (kestrun_<version>_<arch>.deb).
package: deps
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target kestrun kestrun_sprites kestrun_audio
	cd $(PACKAGE_BUILD) && cpack -G DEB
