# Front door for a fresh clone: `make run` builds the program and starts
# it, `make test` builds everything and runs every check: the unit and
# end-to-end tests, formatting, clang-tidy and the manual's lint, the
# Windows program cross-compiled and its tests under wine, the web build's
# tests under Node.js and in chromium, the macOS
# program cross-compiled and the host's end-to-end tests on a musl build,
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# fuzzers for a bounded time, and the Debian package with lintian,
# installed and removed once. Each first checks that the part of
# debian/control's Build-Depends it needs is installed (scripts/deps):
# `make deps` installs what `make run` needs, `make dev-deps` everything
# (zig, the cross compiler of the macOS and musl builds, included).
.PHONY: all deps dev-deps build run test unit-test lint windows \
        windows-test windows-package web web-serve web-test macos musl \
        musl-test sanitize-test \
        fuzz bench package \
        try-package clean
# The steps of `make test` run one after another, in the order given.
.NOTPARALLEL:

JOBS ?= $(shell nproc)
export JOBS
# What `make run` builds: the program and the helpers it starts.
PROGRAMS := vornek

all: build

deps:
	scripts/deps install run

dev-deps:
	scripts/deps install test

build:
	scripts/deps ensure test
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run:
	scripts/deps ensure run
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target $(PROGRAMS)
	./build/vornek

unit-test: build
	ctest --preset default -j $(JOBS)

lint: build
	scripts/lint

# The Windows program, cross-compiled with mingw-w64 in build-windows/.
windows:
	scripts/deps ensure test
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# Its tests under wine; the host's build holds their host side.
windows-test: build windows
	ctest --preset windows -j $(JOBS)

windows-package: windows
	scripts/windows-package

# The program for a browser tab, built with emscripten in build-web/, its
# static site in build-web/site/.
web:
	scripts/deps ensure test
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

# Serves the site on a loopback port for a browser to open.
WEB_PORT ?= 8080
web-serve: web
	scripts/web-serve build-web/site $(WEB_PORT)

# Its tests under Node.js and in chromium; the host's build holds their
# host side.
web-test: build web
	ctest --preset web -j $(JOBS)

# The macOS program, cross-compiled with zig for arm64 and x86_64, in
# build-macos/ and build-macos-x86_64/; its print helper compiled against
# the CUPS headers, not linked (no libcups for macOS here).
macos:
	scripts/deps ensure test
	cmake --preset macos
	cmake --build --preset macos -j $(JOBS)
	cmake --preset macos-x86_64
	cmake --build --preset macos-x86_64 -j $(JOBS)

# A static Linux program against musl, cross-compiled with zig, in
# build-musl/; the host's end-to-end tests run on it.
musl:
	scripts/deps ensure test
	cmake --preset musl
	cmake --build --preset musl -j $(JOBS)

musl-test: build musl
	ctest --preset musl -j $(JOBS)

sanitize-test:
	scripts/deps ensure test
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

fuzz:
	scripts/deps ensure test
	scripts/run-fuzzers

bench: build web
	bench/run-benchmark

# Only what dpkg-buildpackage needs; with DEB_BUILD_OPTIONS=nocheck not
# even what the tests need.
package:
	scripts/deps ensure package
	scripts/package

# lintian, then installed, run and removed once.
try-package: package
	scripts/deps ensure test
	scripts/try-package

# Its last lines name what was skipped here, such as the package's
# install without root.
test: unit-test lint windows-test windows-package macos musl-test \
      sanitize-test fuzz try-package web-test
	scripts/test-summary

clean:
	rm -rf build build-sanitize build-fuzz build-deb build-windows \
	  build-macos build-macos-x86_64 build-musl build-web
