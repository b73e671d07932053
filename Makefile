# Bukira: build, run and test everything from a fresh Debian 12 machine.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
DESKTOP_BUILD := $(BUILD_DIR)/desktop
BIN := $(DESKTOP_BUILD)/bin

.PHONY: all deps web build run test test-desktop test-web test-e2e bench clean

all: build

deps:
	@bash scripts/install-deps.sh

# The front-end build output (app/dist) is embedded into the executable.
web: deps
	@if [ -f app/web/package.json ]; then npm --prefix app/web run build; fi

build: web
	cmake -S app/desktop -B $(DESKTOP_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(DESKTOP_BUILD) -j $(JOBS)

run: build
	$(BIN)/bukira

test: build
	$(MAKE) --no-print-directory test-desktop test-web test-e2e

test-desktop:
	ctest --test-dir $(DESKTOP_BUILD) --output-on-failure -j $(JOBS)

test-web:
	@if [ -f app/web/package.json ]; then npm --prefix app/web test; fi

test-e2e:
	@if [ -f app/e2e/package.json ]; then BUKIRA_BIN=$(abspath $(BIN)/bukira) npm --prefix app/e2e test; fi

bench: build
	$(BIN)/bukira_bench

clean:
	rm -rf $(BUILD_DIR) app/dist
