# Lexigraf - the two commands of the README, and the benchmarks for developers.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DLEXIGRAF_GUI=ON
BENCH_CORPUS ?= $(BUILD_DIR)/bench/corpus-10mb.lsp
ifeq ($(CI),true)
CMAKE_FLAGS += -DLEXIGRAF_WERROR=ON
endif

.PHONY: run test bench deps build clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/app/lexigraf

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Google Benchmark timings, then lexigraf-cli bench on a generated 10 MB text; never part of make test.
bench: build
	$(BUILD_DIR)/bench/lexigraf-corpus $(BENCH_CORPUS) 10
	$(BUILD_DIR)/bench/lexigraf-bench
	$(BUILD_DIR)/cli/lexigraf-cli bench $(BENCH_CORPUS)
	$(BUILD_DIR)/cli/lexigraf-cli bench --regex-lists bench/regex20.ini $(BENCH_CORPUS)
	$(BUILD_DIR)/cli/lexigraf-cli bench --regex-startstop --regex-lists bench/regex-startstop.ini $(BENCH_CORPUS)
	if [ -x $(BUILD_DIR)/bench/lexigraf-app-bench ]; then $(BUILD_DIR)/bench/lexigraf-app-bench; fi

clean:
	rm -rf $(BUILD_DIR)
