# Two build trees: build/ holds the 64-bit deliverables (sse41, sse3) and
# build/ia32/ the 32-bit one; every executable lands in build/.
JOBS ?= $(shell nproc)
CMAKE ?= cmake
HAVE_M32 := $(shell printf 'int main(){}' | g++ -m32 -x c++ - -o /dev/null 2>/dev/null && echo yes)
# Some kernels build 32-bit programs but cannot run them; the ia32 tests then
# run under qemu-i386 when it is there, and are skipped with a note when not.
RUN_M32 := $(shell f=$$(mktemp); printf 'int main(){}' | g++ -m32 -x c++ - -o $$f 2>/dev/null && $$f 2>/dev/null && echo yes; rm -f $$f)
QEMU_I386 := $(shell command -v qemu-i386 2>/dev/null)
ifeq ($(RUN_M32),yes)
IA32_RUNNER :=
IA32_TESTS := yes
else ifneq ($(QEMU_I386),)
IA32_RUNNER := -DCMAKE_CROSSCOMPILING_EMULATOR=$(QEMU_I386)
IA32_TESTS := yes
else
IA32_RUNNER :=
IA32_TESTS := no
endif

.PHONY: all run test run-built test-built tools asan bench clean configure

# `make run` and `make test` first see to the build tools (installed when run
# as root, else the one apt-get line to run), then go on in a fresh make, so
# the checks below see the tools just installed.
TOOLS := bash .ci/build-tools.sh
run:
	@$(TOOLS)
	@$(MAKE) --no-print-directory run-built

test:
	@$(TOOLS)
	@$(MAKE) --no-print-directory test-built

tools:
	@$(TOOLS)

all: configure
	$(CMAKE) --build build -j$(JOBS) --target tessary-sse41 tessary-sse3
ifeq ($(HAVE_M32),yes)
	$(CMAKE) --build build/ia32 -j$(JOBS) --target tessary-ia32
endif

configure:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DTQ_VARIANTS="sse41;sse3" >/dev/null
ifeq ($(HAVE_M32),yes)
	$(CMAKE) -S . -B build/ia32 -DCMAKE_BUILD_TYPE=Release -DTQ_VARIANTS=ia32 \
	  -DCMAKE_CXX_FLAGS=-m32 -DTQ_OUT_DIR=$(CURDIR)/build $(IA32_RUNNER) >/dev/null
else
	@echo "tessary-ia32: no 32-bit toolchain (install g++-multilib); skipping it."
endif

run-built: all
	./build/tessary-sse41

test-built: configure
	$(CMAKE) --build build -j$(JOBS)
	cd build && ctest -j$(JOBS) --output-on-failure
ifeq ($(HAVE_M32),yes)
ifeq ($(IA32_TESTS),yes)
	$(CMAKE) --build build/ia32 -j$(JOBS)
	cd build/ia32 && ctest -j$(JOBS) --output-on-failure
else
	$(CMAKE) --build build/ia32 -j$(JOBS) --target tessary-ia32
	@echo "tessary-ia32: this kernel cannot run 32-bit programs and qemu-i386 is missing; its tests are skipped."
endif
endif

# Tests under AddressSanitizer and UndefinedBehaviorSanitizer (sse41 only).
asan:
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_VARIANTS=sse41 -DTQ_SANITIZE=ON >/dev/null
	$(CMAKE) --build build-asan -j$(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest -j$(JOBS) --output-on-failure

bench: configure
	$(CMAKE) --build build -j$(JOBS)

clean:
	rm -rf build build-asan
