# Bukira: build, run and test everything from a fresh Debian 12 machine.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
DESKTOP_BUILD := $(BUILD_DIR)/desktop
BIN := $(DESKTOP_BUILD)/bin

# The build's own Node and npm (scripts/node), installed by `make deps`: every
# node and npm below, and the programs they start, run on it.
NODE_DIR := $(abspath $(BUILD_DIR))/node
export PATH := $(NODE_DIR)/node_modules/.bin:$(PATH)

.PHONY: all deps web build run test test-desktop test-sanitize test-web test-e2e test-fuzz fuzz bench clean

all: build

deps:
	@bash scripts/install-deps.sh $(NODE_DIR)

# The front-end build output (app/dist) is embedded into the executable.
web: deps
	@if [ -f app/web/package.json ]; then npm --prefix app/web run build; fi

build: web
	cmake -S app/desktop -B $(DESKTOP_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(DESKTOP_BUILD) -j $(JOBS)

run: build
	$(BIN)/bukira

# Every stage runs whatever became of the ones before it, so that one failure
# hides none of the others; the run fails at its end, naming each that failed.
TEST_STAGES := desktop sanitize web e2e fuzz

test: build
	@failed=''; \
	for stage in $(TEST_STAGES); do \
	  $(MAKE) --no-print-directory test-$$stage || failed="$$failed $$stage"; \
	done; \
	if [ -n "$$failed" ]; then echo "make test: these stages failed:$$failed" >&2; exit 1; fi; \
	echo "make test: every stage passed ($(TEST_STAGES))"

test-desktop:
	ctest --test-dir $(DESKTOP_BUILD) --output-on-failure -j $(JOBS)

# The C++ tests again, built with clang under the address and undefined-behaviour
# sanitizers (undefined behaviour stops the test): scripts/run-sanitize.sh.
# The fuzz targets link the same objects, from the same build folder.
SANITIZE_BUILD := $(BUILD_DIR)/sanitize

test-sanitize: deps
	bash scripts/run-sanitize.sh $(abspath $(SANITIZE_BUILD)) $(JOBS)

test-web: deps
	@if [ -f app/web/package.json ]; then npm --prefix app/web test; fi

test-e2e: deps
	@if [ -f app/e2e/package.json ]; then BUKIRA_BIN=$(abspath $(BIN)/bukira) npm --prefix app/e2e test; fi

# Fuzz targets (app/desktop/fuzz/*_fuzz.cpp), built with clang's libFuzzer in
# the sanitizer build: a minute each with `make fuzz`, a few seconds each in
# `make test`.
fuzz: deps
	bash scripts/run-fuzz.sh 60 $(abspath $(SANITIZE_BUILD)) $(JOBS)

test-fuzz: deps
	bash scripts/run-fuzz.sh 5 $(abspath $(SANITIZE_BUILD)) $(JOBS)

# The engine's benchmarks, then the first screen against its floor (a bare
# GTK and WebKit window), each started on displays of their own, then the
# window under the whole-book export and pull and a three-year report.
# The flat-cost benchmarks also run on a book of a million entries (about
# two minutes to build). The whole-book export and pull run first, in a
# process of their own, as the application holds one book: beside the other
# benchmarks' books, a million-entry one among them, the pull's memory comes
# fresh from the system and it reads about a second slower. They leave their
# figures and their book in $(WINDOW_BENCH) for the window's benchmark, which
# sets the window's times beside them. The pull's floors, SQLite loading the
# rows the pull leaves (through its C interface, and its shell from a .dump),
# run with them and print the pull's time beside each and their ratios.
SYNC_BENCHES = ExportAllForSync|ApplyRemoteChanges|SqliteLoadsThePulledRows
WINDOW_BENCH := $(BUILD_DIR)/bench
bench: build
	mkdir -p $(WINDOW_BENCH)
	BUKIRA_BENCH_BOOK_OUT=$(abspath $(WINDOW_BENCH)/book) $(BIN)/bukira_bench --benchmark_filter='$(SYNC_BENCHES)' \
	  --benchmark_out=$(abspath $(WINDOW_BENCH)/sync.json) --benchmark_out_format=json
	BUKIRA_BENCH_MILLION=1 $(BIN)/bukira_bench --benchmark_filter='-$(SYNC_BENCHES)'
	BUKIRA_BIN=$(abspath $(BIN)/bukira) npm --prefix app/e2e run --silent bench:startup
	BUKIRA_BIN=$(abspath $(BIN)/bukira) WINDOW_BOOK=$(abspath $(WINDOW_BENCH)/book) \
	  WINDOW_RUNNER=$(abspath $(WINDOW_BENCH)/sync.json) npm --prefix app/e2e run --silent bench:window

clean:
	rm -rf $(BUILD_DIR) app/dist
