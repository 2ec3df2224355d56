# The two commands a newcomer types: `make run` and `make test`.
# Each installs what is missing (Debian packages), configures, builds into build/ and runs.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test deps build bench clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	scripts/run-tests $(BUILD)

run: build
	scripts/run-app $(BUILD)

bench:
	scripts/install-deps bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGLYPHWEAVE_BENCH=ON -DGLYPHWEAVE_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	bench/run build-bench

clean:
	rm -rf $(BUILD) build-bench build-asan build-fuzz
