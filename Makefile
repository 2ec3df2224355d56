# The two commands a newcomer types: `make run` and `make test`.
# Each installs what is missing (Debian packages), configures, builds into build/ and runs.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
# Paths under the tree are hashed relative to it, so that clones and work trees share the cache.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: run test deps build bench fuzz soak killtest monkey clean install package

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	scripts/run-tests $(BUILD)

run: build
	scripts/run-app $(BUILD)

# Both programs, the menu entry, the icon, the manual pages and bash completion under PREFIX
# (DESTDIR, when set, is put before it).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package (build-package/glyphweave_VERSION_ARCH.deb), built without the tests.
package:
	scripts/install-deps package
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHWEAVE_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB

bench:
	scripts/install-deps bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGLYPHWEAVE_BENCH=ON -DGLYPHWEAVE_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	bench/run build-bench

# The fuzz targets against libFuzzer, with AddressSanitizer and UBSan; fuzz/run runs one.
fuzz:
	scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHWEAVE_FUZZ=ON \
	  -DGLYPHWEAVE_SANITIZE=ON -DGLYPHWEAVE_GUI=OFF -DGLYPHWEAVE_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target bmp_fuzzer jpeg_fuzzer png_fuzzer webp_fuzzer exif_fuzzer \
	  convert_fuzzer text_fuzzer

# The long forms of the abuse tests (CI runs short ones): a 300-cycle soak of the window and
# 1,000 tool runs in a loop; the kill test with many runs.
LARGE_JPEG ?= /usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg
CORPUS ?= ../shared/corpus
soak: build
	scripts/install-deps photos
	scripts/x-session $(BUILD)/tests/app/glyphweave_soak 300 30 $(LARGE_JPEG) samples/sample.bmp 25
	tests/cli/run_loop.sh $(BUILD)/cli/glyphweave-cli 1000 1 samples $(CORPUS)

killtest: build
	tests/cli/kill_test.py $(BUILD)/cli/glyphweave-cli --runs 500 --pictures samples $(CORPUS) --most 20

# The window monkey, long: the real windows under random input for MONKEY_SECONDS, in the
# sanitizer build (as CI configures it), on a private X server with a window manager. The seed
# is random unless MONKEY_SEED is given; it is printed first, and the actions are logged in
# build-asan/monkey-SEED.log.
MONKEY_SECONDS ?= 600
MONKEY_SEED ?=
monkey: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHWEAVE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS) --target glyphweave_monkey
	scripts/monkey build-asan $(MONKEY_SECONDS) "$(MONKEY_SEED)" $(CORPUS)

clean:
	rm -rf $(BUILD) build-bench build-asan build-fuzz build-package
