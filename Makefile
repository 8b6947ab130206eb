# Lexigraf - the two commands of the README, and the benchmarks and fuzzing for developers.
BUILD_DIR ?= build
# The core tests and lexigraf-cli again, under AddressSanitizer and UndefinedBehaviorSanitizer.
SAN_BUILD_DIR ?= build-asan
SAN_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DLEXIGRAF_SANITIZE=ON -DLEXIGRAF_GUI=OFF -DLEXIGRAF_BENCH=OFF
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
          UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DLEXIGRAF_GUI=ON
BENCH_CORPUS ?= $(BUILD_DIR)/bench/corpus-10mb.lsp
ifeq ($(CI),true)
CMAKE_FLAGS += -DLEXIGRAF_WERROR=ON
SAN_CMAKE_FLAGS += -DLEXIGRAF_WERROR=ON
endif

.PHONY: run test bench fuzz deps build sanitize-build clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/app/lexigraf

sanitize-build: deps
	cmake -S . -B $(SAN_BUILD_DIR) $(SAN_CMAKE_FLAGS)
	cmake --build $(SAN_BUILD_DIR) -j $(JOBS)

# Every test, then the whole core suite and lexigraf-cli (with the fuzzers' regression inputs) under the
# sanitizers; any report fails the run.
test: build sanitize-build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(SAN_BUILD_DIR) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# Google Benchmark timings, then lexigraf-cli bench on a generated 10 MB text; never part of make test.
bench: build
	$(BUILD_DIR)/bench/lexigraf-corpus $(BENCH_CORPUS) 10
	$(BUILD_DIR)/bench/lexigraf-bench
	$(BUILD_DIR)/cli/lexigraf-cli bench $(BENCH_CORPUS)
	$(BUILD_DIR)/cli/lexigraf-cli bench --regex-lists bench/regex20.ini $(BENCH_CORPUS)
	$(BUILD_DIR)/cli/lexigraf-cli bench --regex-startstop --regex-lists bench/regex-startstop.ini $(BENCH_CORPUS)
	if [ -x $(BUILD_DIR)/bench/lexigraf-app-bench ]; then $(BUILD_DIR)/bench/lexigraf-app-bench; fi

# Each libFuzzer target for FUZZ_SECONDS on its seed corpus (clang); never part of make test.
fuzz:
	bash scripts/fuzz.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
