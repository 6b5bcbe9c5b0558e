# Quick start: `make play` to play, `make test` to run the tests.
MAKEFLAGS += --no-print-directory
# Both install what is missing (Debian packages), configure and build first.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
TEST_DIR := build/test
PLAY_DIR := build/release
ARGS ?=

.PHONY: all deps play test bench screenshots build-test build-play clean format

all: build-play

deps:
	@./scripts/install-deps.sh

build-test: deps
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DDELVECRAFT_SANITIZE=ON -DDELVECRAFT_BENCH=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

build-play: deps
	@cmake -S . -B $(PLAY_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDELVECRAFT_TESTS=OFF >/dev/null
	@cmake --build $(PLAY_DIR) -j $(JOBS)

test: build-test
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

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
