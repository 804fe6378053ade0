# The commands: `make test`, `make demo`, `make bench` (the benchmark table,
# scripts/bench.sh) and `make sanitize`.
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)

# Sanitizer runs stop at the first finding; leaks are findings. A test that
# preloads a recorder comes before the ASan runtime: that order is wanted.
SAN_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:verify_asan_link_order=0 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
          TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

.PHONY: all deps build fuzz test demo bench sanitize clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_FUZZ_BIN_DIR=$(abspath $(FUZZ_BUILD))/fuzz
	cmake --build $(BUILD) -j $(JOBS)

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_FUZZ=ON \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target all_fuzzers

test: build fuzz
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

demo: build
	@scripts/demo.sh $(BUILD)

bench: build
	@scripts/bench.sh $(BUILD)

# The whole tree with ASan and UBSan, then the threaded deliverables with TSan,
# each running its suites (the fuzzers are already built with ASan and UBSan
# and run from `make test`).
sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SANITIZE=address -DKIV_WERROR=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest -j $(JOBS) --output-on-failure --timeout 600 -LE fuzz
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SANITIZE=thread -DKIV_WERROR=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && $(SAN_ENV) ctest -j $(JOBS) --output-on-failure --timeout 600 -LE fuzz

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
