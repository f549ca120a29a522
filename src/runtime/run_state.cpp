// The process-wide state of the run in progress: written by run_computation
// before the dispatch, only read while the constant computes.
#include "runtime/run_state.h"

uint32_t run_thread_exponent = 0;
SwapDiskList* run_swap_disks = nullptr;
uint64_t run_min_io_size = MIN_IO_SIZE_DEFAULT;
void* run_io_buffer = nullptr;
uint64_t run_io_buffer_bytes = 0;
