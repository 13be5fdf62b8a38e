# Two entry points: `make run` builds and starts Orrilo, `make test` builds and runs every test.
.PHONY: run test build build-tests deps test-deps clean

JOBS ?= $(shell nproc)

deps:
	scripts/install-deps

test-deps:
	scripts/install-deps --tests

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	./build/Orrilo.app/Contents/MacOS/orrilo

test: test-deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	scripts/test-session ctest --preset default -j $(JOBS)

clean:
	rm -rf build
