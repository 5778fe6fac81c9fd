# The README's commands. Both install what they need on a fresh Debian machine, then build
# incrementally in build/.
BUILD   := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
PACKAGES := g++ cmake make ninja-build libncurses-dev libgtest-dev libsqlite3-dev libhamlib-utils
SUDO    := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS    ?= 2
# CI turns warnings into errors (WERROR=ON); a developer's build only shows them.
WERROR  ?= OFF
FUZZ_TARGETS := adif cabrillo contest-lines dbf index
FUZZ_TARGET  ?= $(FUZZ_TARGETS)
FUZZ_SECONDS ?= 60

.PHONY: all deps deps-browser configure build test test-plain test-sanitize fuzz run bench clean

all: build

# Installs the Debian packages of the list given that are missing.
install_missing = missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

deps:
	@$(call install_missing,$(PACKAGES))

# Optional: a headless browser for the chart pictures' screenshot check (skipped without
# one). Kept out of PACKAGES, so CI does not install a browser on every run.
BROWSER_PACKAGES := chromium fonts-dejavu-core
deps-browser:
	@$(call install_missing,$(BROWSER_PACKAGES))

# Ninja keeps both cores busy across the library boundaries; make is the fallback.
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The tests include one tiny run of every benchmark (so the benchmarks are built too) and a
# replay of the fuzz seeds; then the same tests under the sanitizers, in their own build
# folder (`make test-plain` or `make test-sanitize` runs one of the two).
test:
	$(MAKE) test-plain
	$(MAKE) test-sanitize

test-plain: configure
	cmake -DTALVO_WERROR=$(WERROR) $(BUILD) >/dev/null
	cmake --build $(BUILD) -j$(JOBS) --target all talvo_benchmarks
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_SANITIZE=ON

# AddressSanitizer and UndefinedBehaviorSanitizer over every test (the benchmarks left out).
test-sanitize: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake -DTALVO_WERROR=$(WERROR) $(ASAN_BUILD) >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_SANITIZE=ON \
	  -DTALVO_FUZZ_COVERAGE=ON

# The readers under guided mutation, FUZZ_SECONDS each (make fuzz FUZZ_TARGET=adif
# FUZZ_SECONDS=600); what it finds lands in fuzz-found/.
fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target talvo_fuzz
	@for t in $(FUZZ_TARGET); do $(FUZZ_BUILD)/bin/talvo_fuzz $$t $(FUZZ_SECONDS) || exit 1; done

run: configure
	cmake --build $(BUILD) -j$(JOBS) --target talvo talvo-exchange talvo_make_demo
	./tools/run-demo.sh $(BUILD)

bench: build
	cmake --build $(BUILD) -j$(JOBS) --target talvo_benchmarks
	@for b in $(BUILD)/bin/talvo_bench*; do echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
