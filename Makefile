# Front door for a fresh clone: `make run` builds and starts the program,
# `make test` builds everything and runs every test.
.PHONY: all build run test clean

all: build

build:
	cmake --preset default
	cmake --build --preset default -j 2

run: build
	./build/vornek

test: build
	ctest --preset default -j 2

clean:
	rm -rf build
