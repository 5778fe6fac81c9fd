# The README's commands. Both install what they need on a fresh Debian machine, then build
# incrementally in build/.
BUILD   := build
PACKAGES := g++ cmake make ninja-build libncurses-dev libgtest-dev libsqlite3-dev libhamlib-utils
SUDO    := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS    ?= 2

.PHONY: all deps configure build test run bench clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# Ninja keeps both cores busy across the library boundaries; make is the fallback.
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The tests include one tiny run of every benchmark, so the benchmarks are built too.
test: configure
	cmake --build $(BUILD) -j$(JOBS) --target all talvo_benchmarks
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

run: configure
	cmake --build $(BUILD) -j$(JOBS) --target talvo talvo_make_demo
	./tools/run-demo.sh $(BUILD)

bench: build
	cmake --build $(BUILD) -j$(JOBS) --target talvo_benchmarks
	@for b in $(BUILD)/bin/talvo_bench*; do echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf $(BUILD)
