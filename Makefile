# Front door for a fresh clone: `make run` builds and starts the program,
# `make test` builds everything and runs every test: the unit and
# end-to-end tests, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzzers for a bounded time.
.PHONY: all build run test unit-test sanitize-test fuzz clean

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

fuzz:
	scripts/run-fuzzers

test: fuzz unit-test sanitize-test

clean:
	rm -rf build build-sanitize build-fuzz
