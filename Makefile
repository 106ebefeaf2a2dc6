# The two set-up commands: `make run` and `make test`. Both install missing Debian packages (as root),
# configure and build as needed.
BUILD       ?= build
RUN_BUILD   ?= build-run
PACKAGE_BUILD ?= build-package
BENCH_BUILD ?= build-bench
JOBS        ?= $(shell nproc)

.PHONY: all deps build run test package bench fuzz format clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DENABLE_SANITIZERS=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# `make run` runs what a user runs: a release build of its own, without sanitizers or tests.
$(RUN_BUILD)/build.ninja: | deps
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_BUILD_TESTS=OFF

run: deps $(RUN_BUILD)/build.ninja
	cmake --build $(RUN_BUILD) -j $(JOBS)
	@tools/run.sh $(RUN_BUILD)/bin

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# `make package`: vexa-keyboard_<version>_amd64.deb here, from a release build installed under /usr,
# checked file by file and by lintian.
$(PACKAGE_BUILD)/build.ninja: | deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr

package: deps $(PACKAGE_BUILD)/build.ninja
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack
	@tools/check-package.sh $(PACKAGE_BUILD)/vexa-keyboard_*_amd64.deb $(PACKAGE_BUILD)
	cp $(PACKAGE_BUILD)/vexa-keyboard_*_amd64.deb .

$(BENCH_BUILD)/build.ninja: | deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=ON

bench: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@tools/run-bench.sh $(BENCH_BUILD)

fuzz: build
	cd $(BUILD) && VEXA_FUZZ_LONG=1 ctest -L fuzz-long --output-on-failure

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(PACKAGE_BUILD) $(BENCH_BUILD)
