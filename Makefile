# Two build trees: build/ holds the 64-bit deliverables (sse41, sse3) and
# build/ia32/ the 32-bit one; every executable lands in build/.
JOBS ?= $(shell nproc)
CMAKE ?= cmake
HAVE_M32 := $(shell printf 'int main(){}' | g++ -m32 -x c++ - -o /dev/null 2>/dev/null && echo yes)

.PHONY: all run test asan bench clean configure

all: configure
	$(CMAKE) --build build -j$(JOBS) --target tessary-sse41 tessary-sse3
ifeq ($(HAVE_M32),yes)
	$(CMAKE) --build build/ia32 -j$(JOBS) --target tessary-ia32
endif

configure:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DTQ_VARIANTS="sse41;sse3" >/dev/null
ifeq ($(HAVE_M32),yes)
	$(CMAKE) -S . -B build/ia32 -DCMAKE_BUILD_TYPE=Release -DTQ_VARIANTS=ia32 \
	  -DCMAKE_CXX_FLAGS=-m32 -DTQ_OUT_DIR=$(CURDIR)/build >/dev/null
else
	@echo "tessary-ia32: no 32-bit toolchain (install g++-multilib); skipping it."
endif

run: all
	./build/tessary-sse41

test: configure
	$(CMAKE) --build build -j$(JOBS)
	cd build && ctest -j$(JOBS) --output-on-failure
ifeq ($(HAVE_M32),yes)
	$(CMAKE) --build build/ia32 -j$(JOBS)
	cd build/ia32 && ctest -j$(JOBS) --output-on-failure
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
