# Top-level commands. `make test` and `make run` work on a fresh Debian 12
# machine: each first installs what is missing.
JOBS ?= $(shell nproc)
TEST_DIR  := build-test
BUILD_DIR := build
BENCH_DIR := build-bench
FUZZ_DIR  := build-fuzz
# Seconds each fuzz target runs.
FUZZ_SECONDS ?= 60

.PHONY: setup test run build bench fuzz tsan clean

setup:
	@bash scripts/setup

# The test build also builds every benchmark and smoke-runs it once.
test: setup
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DHOLTER_SANITIZE=ON -DHOLTER_TESTS=ON -DHOLTER_BENCH=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

build: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DHOLTER_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	exec $(BUILD_DIR)/bin/holter

bench: setup
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DHOLTER_TESTS=OFF -DHOLTER_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@set -e; for b in $(BENCH_DIR)/bin/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b"; done
	@echo "== bench/accuracy.sh"; HOLTER_BENCH_BUILD=$(BENCH_DIR) bash bench/accuracy.sh
	@echo "== bench/throughput.sh"; HOLTER_BENCH_BUILD=$(BENCH_DIR) bash bench/throughput.sh

# The file readers under libFuzzer (clang, ASan, UBSan), each for
# FUZZ_SECONDS, seeded from tests/data. Not part of `make test`.
fuzz:
	@bash scripts/setup fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLTER_FUZZ=ON -DHOLTER_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target holter_fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh $(FUZZ_DIR)

# The tests of the threaded libraries and the views under ThreadSanitizer, in build-tsan
# (JOBS=4 unless given). Not part of `make test`.
tsan: setup
	@bash scripts/tsan

clean:
	rm -rf $(TEST_DIR) $(BUILD_DIR) $(BENCH_DIR) $(FUZZ_DIR) build-tsan
