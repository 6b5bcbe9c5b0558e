# Quick start: `make play` to play, `make test` to run the tests.
MAKEFLAGS += --no-print-directory
# Both install what is missing (Debian packages), configure and build first.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
TEST_DIR := build/test
PLAY_DIR := build/release
FUZZ_DIR := build/fuzz
ARGS ?=
# `make fuzz` runs each fuzz target this long, one after another.
FUZZ_SECONDS ?= 60

.PHONY: all deps play test bench screenshots fuzz build-test build-play build-fuzz clean format

all: build-play

deps:
	@./scripts/install-deps.sh

build-test: deps
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DDELVECRAFT_SANITIZE=ON -DDELVECRAFT_BENCH=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

build-play: deps
	@cmake -S . -B $(PLAY_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDELVECRAFT_TESTS=OFF >/dev/null
	@cmake --build $(PLAY_DIR) -j $(JOBS)

# The fuzz targets, built with clang, libFuzzer and the sanitizers.
build-fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DDELVECRAFT_FUZZ=ON -DDELVECRAFT_TESTS=OFF -DDELVECRAFT_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

# The tests, then each fuzz target for a few seconds on its corpus.
test: build-test build-fuzz
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)
	@cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS)

fuzz: build-fuzz
	@./tests/fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

play: build-play
	@./scripts/play.sh $(PLAY_DIR)/app/delvecraft $(ARGS)

bench: build-play
	@cmake --build $(PLAY_DIR) -j $(JOBS) --target benchmarks
	@./scripts/run-benchmarks.sh $(PLAY_DIR)/bench

screenshots: build-play
	@./scripts/screenshots.sh $(PLAY_DIR)/app/delvecraft

clean:
	rm -rf build

format:
	@find engine game app tests bench -name '*.[ch]pp' | xargs clang-format -i

# The game in a browser (WebAssembly, WebGL 2): build/web holds the page. The web toolchain, chromium and
# the libraries built for WebAssembly are installed once into build/web-deps (scripts/install-web-deps.sh).
WEB_DEPS := build/web-deps
WEB_OBJ := build/web-obj
WEB_OUT := build/web
WEB_ADDRESS ?= 127.0.0.1
WEB_PORT ?= 8080
# emcc's optimiser needs acorn from Debian's node module folder.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: web web-deps web-test web-serve web-bench

web-deps:
	@JOBS=$(JOBS) ./scripts/install-web-deps.sh $(WEB_DEPS)

web: web-deps
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_OBJ) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_FIND_ROOT_PATH=$(abspath $(WEB_DEPS))/prefix -DDELVECRAFT_WEB_OUT=$(abspath $(WEB_OUT)) >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_OBJ) -j $(JOBS)

web-test: web
	@NODE_PATH=$(abspath $(WEB_DEPS))/node/node_modules node --test --test-concurrency=1 tests/web/

web-serve: web
	@node tools/web_serve.mjs $(WEB_OUT) $(WEB_ADDRESS) $(WEB_PORT)

# The level scene's frame rate in the browser against the native --gles build, and the page's size.
web-bench: web build-play
	@NODE_PATH=$(abspath $(WEB_DEPS))/node/node_modules node bench/web/level_fps.cjs $(PLAY_DIR)/app/delvecraft
