SHELL := /bin/bash
# The commands people type. Run them inside the project environment:
#   scripts/env make test
BUILD ?= build
JOBS ?= $(shell nproc)
PYTHON ?= python3.14
CMAKE_FLAGS ?=

.PHONY: test lint test-cpp test-asan test-python python-module demo

test: lint test-cpp test-asan test-python fuzz-ci stubtest

# The layering of core/src, as scripts/check_layout.py states it, and the
# one .clang-format of the tree.
lint:
	$(PYTHON) scripts/check_layout.py
	files=$$(git ls-files '*.h' '*.cpp') && test -n "$$files" && clang-format --dry-run --Werror $$files

$(BUILD)/%/build.ninja:
	cmake -S . -B $(BUILD)/$* -G Ninja $(CMAKE_FLAGS) -DMORVANE_WERROR=ON $(if $(filter asan,$*),-DMORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug,-DCMAKE_BUILD_TYPE=RelWithDebInfo)

test-cpp: $(BUILD)/plain/build.ninja
	cmake --build $(BUILD)/plain -j $(JOBS)
	ctest --test-dir $(BUILD)/plain -j $(JOBS) --output-on-failure

test-asan: $(BUILD)/asan/build.ninja
	cmake --build $(BUILD)/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD)/asan -j $(JOBS) --output-on-failure

# The Python package as `pip install .` builds it (one abi3 wheel through
# scikit-build-core), installed into a venv that also sees the environment's
# pytest and scikit-build-core.
VENV = $(BUILD)/venv
$(VENV)/bin/python:
	$(PYTHON) -m venv --system-site-packages $(VENV)

python-module: $(VENV)/bin/python
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) PIP_ROOT_USER_ACTION=ignore $(VENV)/bin/python -m pip install \
	  --no-build-isolation --no-deps --disable-pip-version-check --quiet .

test-python: python-module
	$(VENV)/bin/python -m pytest -q -p no:cacheprovider tests/python

.PHONY: stubtest
# The shipped type stubs against the installed module: every name, and every
# parameter's kind and default as the functions report them at run time.
# Naming the package takes in morvane._morvane too (naming both would load
# its stub twice); mypy's cache dir lands in the build folder.
stubtest: python-module
	cd $(BUILD) && $(abspath $(VENV))/bin/python -m mypy.stubtest morvane

# A short example over one of the shared logs (or the repository's sample).
demo: python-module
	$(VENV)/bin/python scripts/demo.py

.PHONY: bench
# Every benchmark program prints its figures beside a baseline measured in the
# same run; the run ends with the table of targets (bench/targets.py) read
# from its output.
bench:
	cmake -S . -B $(BUILD)/bench -G Ninja $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DMORVANE_BENCH=ON -DMORVANE_TESTS=OFF
	cmake --build $(BUILD)/bench -j $(JOBS)
	$(MAKE) python-module
	set -eo pipefail; { \
	  for b in $(BUILD)/bench/bench/*_bench; do echo "== $$b"; $$b $(BENCH_ARGS); done; \
	  $(VENV)/bin/python bench/python_bench.py $(BUILD)/bench/bench/process_bench; \
	} | tee $(BUILD)/bench/run.log
	$(PYTHON) bench/targets.py $(BUILD)/bench/run.log

.PHONY: fuzz fuzz-ci stress
# Each libFuzzer target runs FUZZ_SECONDS from its seeds in fuzz/corpus/<name>
# (the corpus it grows stays under the build folder); any crash, sanitizer
# report, leak or timeout fails the run.
FUZZ_SECONDS ?= 60
fuzz:
	CXX=clang++ cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON -DMORVANE_SANITIZE=ON -DMORVANE_TESTS=OFF
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	set -e; for t in $(BUILD)/fuzz/fuzz/*_fuzz; do \
	  name=$$(basename $$t _fuzz); mkdir -p $(BUILD)/fuzz-corpus/$$name fuzz/corpus/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  $$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
	    -artifact_prefix=$(BUILD)/fuzz-corpus/$$name- $(BUILD)/fuzz-corpus/$$name fuzz/corpus/$$name 2>&1 | tail -12; \
	  test $${PIPESTATUS[0]} -eq 0; \
	done

# Every target briefly, so that a broken one is caught early.
fuzz-ci:
	$(MAKE) fuzz FUZZ_SECONDS=30

# The Python stress test in its long mode (the quick mode runs with test-python).
stress: python-module
	MORVANE_STRESS=long $(VENV)/bin/python -m pytest -q -p no:cacheprovider -m stress tests/python/test_stress.py

.PHONY: help
# One line per target; tests/python/test_readme.py checks that every target of
# this file is listed, and that the README shows this list as it is.
help:
	@echo 'make test           the whole CI run: lint, test-cpp, test-asan, test-python, fuzz-ci, stubtest'
	@echo 'make lint           check the include directions of core/src and the clang-format layout'
	@echo 'make test-cpp       build in build/plain and run every C++ test through CTest'
	@echo 'make test-asan      the same in build/asan with AddressSanitizer and UndefinedBehaviorSanitizer'
	@echo 'make python-module  build the module as pip does and install it into build/venv'
	@echo 'make test-python    run the pytest suite of tests/python against that module'
	@echo 'make stubtest       check the type stubs against the installed module (mypy stubtest)'
	@echo 'make demo           fold a shared log (or scripts/sample.log) into a report'
	@echo 'make bench          run the benchmarks of build/bench, each beside its baseline, then the table of targets'
	@echo 'make fuzz           run each libFuzzer target for FUZZ_SECONDS (default 60) in build/fuzz'
	@echo 'make fuzz-ci        run each libFuzzer target for 30 s'
	@echo 'make stress         the long run of the Python stress test'
	@echo 'make help           this list'
