# Front door for a fresh clone: `make run` builds and starts the program,
# `make test` builds everything and runs every check: formatting and
# clang-tidy, the fuzzers for a bounded time, the unit and end-to-end
# tests, and the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
.PHONY: all build run test lint unit-test sanitize-test fuzz bench package clean

all: build

build:
	cmake --preset default
	cmake --build --preset default -j 2

run: build
	./build/vornek

unit-test: build
	ctest --preset default -j 2

sanitize-test:
	cmake --preset sanitize
	cmake --build --preset sanitize -j 2
	ctest --preset sanitize -j 2

lint: build
	scripts/lint

fuzz:
	scripts/run-fuzzers

bench: build
	bench/run-benchmark

package:
	cmake --preset package
	cmake --build --preset package -j 2
	cpack --preset package

test: lint fuzz unit-test sanitize-test

clean:
	rm -rf build build-sanitize build-fuzz build-package
