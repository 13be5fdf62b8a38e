# The scripts' entry points for those who have make: `make run` builds and starts Orrilo, `make test`
# builds and runs every test.
.PHONY: run test build deps test-deps format format-check clean

JOBS ?= $(shell nproc)

deps:
	scripts/install-deps

test-deps:
	scripts/install-deps --tests

build:
	JOBS=$(JOBS) scripts/build

run:
	JOBS=$(JOBS) scripts/run

test:
	JOBS=$(JOBS) scripts/test

# Source files under version control, formatted by the house style in .clang-format.
FORMATTED = git ls-files -z '*.cpp' '*.h'

format: test-deps
	$(FORMATTED) | xargs -0 clang-format -i

format-check: test-deps
	$(FORMATTED) | xargs -0 clang-format --dry-run --Werror

clean:
	rm -rf build
