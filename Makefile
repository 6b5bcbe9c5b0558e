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

.PHONY: all deps play test bench fuzz build-test build-play build-fuzz clean format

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

clean:
	rm -rf build

format:
	@find engine game app tests bench -name '*.[ch]pp' | xargs clang-format -i
