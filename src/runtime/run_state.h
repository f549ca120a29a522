// The process-wide state of the run in progress, below the arithmetic that
// reads it: written by run_computation before the dispatch, only read while
// the constant computes.
#pragma once

#include <cstdint>

// The configured swap disks: count paths in the order typed, disk 0 first.
// The record, its array and each path are general-allocator blocks
// (heap_alloc with a null Heap). Null or a count of 0: one disk at the
// current directory.
struct SwapDiskList {
    uint32_t count;
    wchar_t** paths;
};

constexpr uint64_t MIN_IO_SIZE_DEFAULT = 2097152;

extern uint32_t run_thread_exponent;
extern SwapDiskList* run_swap_disks;
extern uint64_t run_min_io_size;
extern void* run_io_buffer; // Advanced Swap staging buffer, 16-byte aligned
extern uint64_t run_io_buffer_bytes;
