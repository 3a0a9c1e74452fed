# Front door. `make demo` builds the native and the i386 flavours and runs numroots on the
# example systems in both; `make test` builds every flavour and runs every test. Both install
# missing Debian packages.

# The builds' own make runs (cmake --build) inherit this: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory

JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps deps-octave deps-python venv python test-python build native i386 octave ggev asan tsan openblas-serial openblas-pthread \
        demo test test-native test-i386 test-octave test-ggev test-asan test-tsan \
        test-openblas test-fuzz check-format bench bench-python dist test-dist clean

all: build

deps:
	bash scripts/install-deps.sh base i386 octave blas

# What the Octave flavour alone needs: no 32-bit tool chain, valgrind or clang.
deps-octave:
	bash scripts/install-deps.sh octave

build: native i386 octave

# The Python package: a venv of Debian's python3 that sees its numpy, scipy, pybind11, pytest
# and mpmath (--system-site-packages), the package installed into it offline from this tree
# with pip, as Python users install it, and its pytest suite run from outside the tree.
PYTHON ?= /usr/bin/python3
VENV ?= $(BUILD)/venv
VENV_PYTHON = $(abspath $(VENV))/bin/python

deps-python:
	bash scripts/install-deps.sh python

venv: deps-python
	@test -x $(VENV_PYTHON) || $(PYTHON) -m venv --system-site-packages $(VENV)

# In place: python/numroots/_core*.so beside the sources (PYTHONPATH=python to use it).
python: venv
	NUMROOTS_BUILD_JOBS=$(JOBS) $(VENV_PYTHON) setup.py -q build_ext --inplace

test-python: venv
	NUMROOTS_BUILD_JOBS=$(JOBS) $(VENV_PYTHON) -m pip install -q --no-build-isolation --no-index \
	  --no-cache-dir .
	cd $(BUILD) && $(VENV_PYTHON) -m pytest -q -p no:cacheprovider $(CURDIR)/python/tests

# configure-and-build NAME EXTRA-CMAKE-ARGS
define flavour
	cmake -S . -B $(BUILD)/$(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(2) $(CMAKE_FLAGS) > $(BUILD)/$(1).configure.log \
	  || { cat $(BUILD)/$(1).configure.log; exit 1; }
	cmake --build $(BUILD)/$(1) -j $(JOBS)
endef

native: deps
	@mkdir -p $(BUILD)
	$(call flavour,native,)

i386: deps
	@mkdir -p $(BUILD)
	$(call flavour,i386,-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i386.cmake)

# The Octave plug-ins, their tests and the Octave package (build/octave/octave/).
octave: deps-octave
	@mkdir -p $(BUILD)
	$(call flavour,octave,-DNR_WITH_OCTAVE=ON)

# The native suite again with the newer generalized eigenvalue drivers forced.
ggev: deps
	@mkdir -p $(BUILD)
	$(call flavour,ggev,-DNR_FORCE_GGEV=ON)

# The native suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	@mkdir -p $(BUILD)
	$(call flavour,asan,-DNR_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug)

# The concurrency test under ThreadSanitizer.
tsan: deps
	@mkdir -p $(BUILD)
	$(call flavour,tsan,-DNR_SANITIZE=thread)

# The native suite against OpenBLAS, single-threaded and threaded.
openblas-serial: deps
	@mkdir -p $(BUILD)
	$(call flavour,openblas-serial,-DNR_BLAS_FLAVOUR=openblas-serial)
openblas-pthread: deps
	@mkdir -p $(BUILD)
	$(call flavour,openblas-pthread,-DNR_BLAS_FLAVOUR=openblas-pthread)

demo:
	@echo "make demo: builds the native and the i386 (32-bit) flavours in $(BUILD)/native and" \
	  "$(BUILD)/i386, then runs numroots on examples/systems.txt in both stand-in hosts"
	@$(MAKE) native i386
	bash scripts/demo.sh $(BUILD)

define run_ctest
	ctest --test-dir $(BUILD)/$(1) --output-on-failure -j $(JOBS) $(2)
endef

test-native: native
	$(call run_ctest,native,)
test-i386: i386
	$(call run_ctest,i386,)
# The Octave tests, the package's among them: pkg install of the tarball into a fresh prefix
# with no cmake on the PATH, then the shipped tests of every function in it.
test-octave: octave
	$(call run_ctest,octave,-R octave)
test-ggev: ggev
	$(call run_ctest,ggev,)
test-asan: asan
	ASAN_OPTIONS=detect_leaks=1 $(call run_ctest,asan,)

test-tsan: tsan
	$(call run_ctest,tsan,-R Concurrency)
test-openblas: openblas-serial openblas-pthread
	$(call run_ctest,openblas-serial,)
	$(call run_ctest,openblas-pthread,)

# Each fuzz target for a bounded time (FUZZ_SECONDS), seeded with the stored corpus.
FUZZ_SECONDS ?= 60
test-fuzz: deps
	NR_FUZZ_BUILD=$(CURDIR)/$(BUILD)/fuzz bash fuzz/run.sh gateways $(FUZZ_SECONDS)
	NR_FUZZ_BUILD=$(CURDIR)/$(BUILD)/fuzz bash fuzz/run.sh kernels $(FUZZ_SECONDS)

# The bounded fuzz runs go first, so that the run closes on the test suites.
test: check-format test-fuzz test-native test-python test-i386 test-octave test-dist test-ggev test-asan test-tsan test-openblas

# The release bundle $(BUILD)/dist/numroots-bundle-VERSION.tar.gz: the 32-bit plug-ins with
# their debug information split off, their help texts, the Octave package, README, licence
# and SHA256SUMS (VERSION: the project version in CMakeLists.txt).
dist: i386 octave
	bash scripts/make-dist.sh --i386 $(BUILD)/i386 --octave $(BUILD)/octave --out $(BUILD)/dist

# The bundle unpacked and checked (checksums, binary contract, the call tables through the
# 32-bit mexhost), and damaged copies of it refused.
test-dist: dist
	bash scripts/check-dist.sh --mexhost $(BUILD)/i386/bin/mexhost $(BUILD)/dist/numroots-bundle-*.tar.gz
	bash tests/host/dist_refusals.sh --mexhost $(BUILD)/i386/bin/mexhost $(BUILD)/dist/numroots-bundle-*.tar.gz

# Every tracked C++ source as .clang-format writes it (clang-format from Debian).
check-format: deps
	git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror

# Benchmarks and the performance report (docs/performance.md and its plots).
bench:
	bash scripts/install-deps.sh base octave bench
	bash scripts/bench.sh --jobs $(JOBS) --build-root $(BUILD)

# The Python package beside scipy: the block "python" of docs/performance.md (about 2 minutes).
bench-python: venv
	NUMROOTS_BUILD_JOBS=$(JOBS) $(VENV_PYTHON) -m pip install -q --no-build-isolation --no-index \
	  --no-cache-dir .
	cd $(BUILD) && $(VENV_PYTHON) $(CURDIR)/bench/python_bench.py --doc $(CURDIR)/docs/performance.md

clean:
	rm -rf $(BUILD)
