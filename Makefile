# Lexigraf - the two commands of the README, installing and packaging, and the benchmarks and fuzzing for developers.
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
# newLISP's own modules, 10 MB of them, when the newlisp package is there (make bench-peers installs it);
# otherwise a generated text of the same size.
BENCH_REAL_CORPUS ?= $(BUILD_DIR)/bench/newlisp-10mb.lsp
BENCH_GENERATED_CORPUS ?= $(BUILD_DIR)/bench/corpus-10mb.lsp
# A keyword list the one-pass keyword path does not take: the default lists plus a duplicate entry.
BENCH_GENERAL_LISTS ?= bench/general-path.ini
# make install: where to (DESTDIR, when set, is put in front of it, as for a package's staging tree).
PREFIX ?= /usr/local
ifeq ($(CI),true)
CMAKE_FLAGS += -DLEXIGRAF_WERROR=ON
SAN_CMAKE_FLAGS += -DLEXIGRAF_WERROR=ON
endif

.PHONY: run test bench bench-peers fuzz deps build sanitize-build clean install uninstall deb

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

# The programs, man pages, completion, desktop entry, file type and icons under PREFIX; the list of what went
# where is kept for make uninstall.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/install_manifest.txt >$(BUILD_DIR)/installed-files.txt

uninstall:
	cmake -DMANIFEST=$(BUILD_DIR)/installed-files.txt -P packaging/Uninstall.cmake

# The Debian package (CPack, dependencies by dpkg-shlibdeps): $(BUILD_DIR)/lexigraf_VERSION_ARCH.deb.
deb: build
	cd $(BUILD_DIR) && cpack -G DEB

# Google Benchmark timings, then lexigraf-cli bench (scan and html MB/s, instructions per byte) on 10 MB of
# newLISP code for the default lists, 20 keyword expressions and a list off the fast paths; never part of
# make test.
bench: build
	bash scripts/newlisp-corpus.sh $(BENCH_REAL_CORPUS) 2>/dev/null || $(BUILD_DIR)/bench/lexigraf-corpus $(BENCH_GENERATED_CORPUS) 10
	$(BUILD_DIR)/bench/lexigraf-bench
	corpus=$$([ -f $(BENCH_REAL_CORPUS) ] && echo $(BENCH_REAL_CORPUS) || echo $(BENCH_GENERATED_CORPUS)); echo "Text: $$corpus"; \
	$(BUILD_DIR)/cli/lexigraf-cli bench $$corpus && \
	$(BUILD_DIR)/cli/lexigraf-cli bench --regex-lists bench/regex20.ini $$corpus && \
	$(BUILD_DIR)/cli/lexigraf-cli bench --lists $(BENCH_GENERAL_LISTS) $$corpus && \
	$(BUILD_DIR)/cli/lexigraf-cli bench --regex-startstop --regex-lists bench/regex-startstop.ini $$corpus
	if [ -x $(BUILD_DIR)/bench/lexigraf-app-bench ]; then $(BUILD_DIR)/bench/lexigraf-app-bench; fi

# lexigraf-cli against kate-syntax-highlighter and pygmentize on the newLISP text (installs them first).
bench-peers: build
	bash scripts/bench-peers.sh $(BUILD_DIR)

# Each libFuzzer target for FUZZ_SECONDS on its seed corpus (clang); never part of make test.
fuzz:
	bash scripts/fuzz.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
