// Whether this test process runs under a user-mode emulator (qemu-i386 for
// the 32-bit build on a kernel that cannot run 32-bit programs). CTest sets
// TQ_EXE_WRAPPER, the emulator's path, in every test of such a tree; natively,
// 32-bit included, it is unset.
#pragma once

#include <cstdlib>

inline bool test_under_emulator() { return std::getenv("TQ_EXE_WRAPPER") != nullptr; }
