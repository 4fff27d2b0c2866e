# make run: set up, build a release build and start the program.
# make test: set up, build with ASan + UBSan (+ fuzz targets) and run every test.
# make bench: set up (with the benchmark-only libraries), build a release build
#   and run every benchmark; bench/run.sh runs the side-by-side PDF comparison alone.
JOBS ?= $(shell nproc)
CC_CLANG := CC=clang CXX=clang++

.PHONY: run test build-release build-test setup bench clean

setup:
	@./scripts/setup-debian.sh

build-release: setup
	$(CC_CLANG) cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAVO_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build-release
	./build/release/app/kestravo

build-test: setup
	$(CC_CLANG) cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRAVO_SANITIZE=ON -DKESTRAVO_FUZZ=ON
	cmake --build build/test -j $(JOBS)

test: build-test
	ctest --test-dir build/test --output-on-failure -j $(JOBS)

# Every benchmark program (not the folders beside them); fails if one fails.
bench:
	@./scripts/setup-debian.sh --bench
	@$(MAKE) --no-print-directory build-release
	@status=0; for b in build/release/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$b"; "$$b" || { echo "FAILED: $$b"; status=1; }; \
	done; exit $$status

clean:
	rm -rf build
