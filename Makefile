# Kestrun: the two commands a newcomer needs are `make run` and `make test`.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
ARGS       ?=
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench sanitize asan tsan format clean promo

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
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) $(CTEST_ARGS)

## The local promotion server (resources/promo over HTTP and HTTPS on 127.0.0.1) and the game
## against it through a generated settings file; ARGS pass options to the game.
promo: build
	@bash tools/promo-server/run-promo.sh $(BUILD) $(ARGS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

## Address + undefined-behaviour sanitizers over every test (build-asan/), then the thread
## sanitizer over the tests of cross-thread hand-overs (build-tsan/).
sanitize: asan tsan

asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTRUN_SANITIZE=address
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=fast_unwind_on_malloc=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

## Thread sanitizer over the tests named Threads.* (work handed between threads), in build-tsan/.
tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKESTRUN_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure --no-tests=error -R '^Threads\.' -j $(JOBS)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan build-tsan

# --- Level contact sheet: every board from the real renderer, with the solver's winning shares.
.PHONY: contact-sheet
contact-sheet: build
	./$(BUILD)/tools/level-sheet/level-sheet --game ./$(BUILD)/kestrun --out $(BUILD)/levels-contact-sheet.png
