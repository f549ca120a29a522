// Swap storage: the files that hold the words of big numbers on the
// configured swap disks and the Basic Swap stores that keep a copy of one
// mantissa split over those disks (the striped files of Advanced Swap numbers
// in swap/advswap.h). The arithmetic on swap numbers is in swapnum/swapnum.h.
//
// Every swap file is named "tqx_" + hexadecimal digits + ".sf", created
// exclusively (an existing file of that name is never opened, changed or
// deleted: a taken name is replaced by the next candidate), sized once,
// registered with the exit's removal list and deleted when its owner closes
// it. A transfer that fails or falls short is reported with the system's
// error, "Re-attempting..." and a wait for a key, then repeated; at the end of
// input the program ends instead, with exit code 1.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/runtime.h"

struct SwapDiskList; // runtime/run_state.h: the configured swap disks

// The largest byte count of one read or write request of a swap transfer.
constexpr uint64_t SWAP_IO_MAX_CALL_BYTES = 2147483648ull;

// ---------------------------------------------------------------------------
// Swap files (swap_file.cpp)
// ---------------------------------------------------------------------------

// One open swap file. The records live in the files arrays of their owners.
struct SwapFile {
    wchar_t* path;      // the full path, a copy owned by the record
    int32_t handle;     // descriptor, open for reading and writing
    uint32_t keep;      // 0: deleted when closed (always 0)
    int32_t cleanup_id; // entry in the exit's removal list, or -1
    uint64_t bytes;     // its size, counted in swap_bytes_held while it is open
};

// Characters of a generated name with its terminator: 16 hexadecimal digits
// of a 64-bit address, 8 of a 32-bit one.
constexpr uint32_t SWAP_FILE_NAME_CHARS = sizeof(void*) == 8 ? 24 : 16;

// Times a swap file's valid data length could not be set (the warning is
// shown for the first four only).
extern uint64_t swap_valid_data_warnings;

// A new name from heap (null: the general-purpose allocator): "tqx_", the
// address of its own storage in lower-case hexadecimal, ".sf". The caller
// releases it with heap_free.
wchar_t* swap_file_name_make(Heap* heap);
// Rewrites the digits of name with candidate `attempt` (0 is the address):
// the names that replace one already taken on a disk.
void swap_file_name_candidate(wchar_t* name, uint64_t attempt);
// disk path, "/" unless the path is empty or ends in "/", name; a text from
// heap (null: general-purpose allocator), released with text_release.
void swap_file_path_make(Heap* heap, WideTextBuffer* path, const wchar_t* disk,
                         const wchar_t* name);

// Creates the file at path exclusively and gives it size bytes. Returns 0
// when it is open (the record filled, the path copied from heap), 1 when a
// file of that name exists (nothing created or changed). Any other failure is
// reported and retried after a key.
[[nodiscard]] uint32_t swapio_file_open(Heap* heap, SwapFile* file, uint64_t size,
                                        const wchar_t* path);
// Closes and deletes the file and releases the path copy; null is ignored.
void swapio_file_close(SwapFile* file);

// One file of `bytes` bytes per disk of `disks` (count of them), all under
// name, disk 0 first; a name taken on any disk is replaced by the next
// candidate and every file tried again, and when every candidate of a bounded
// search is taken the run ends with a message naming the file in the way.
// swap_files_close closes files [0, count), disk 0 first.
void swap_files_open(Heap* heap, SwapFile* files, uint64_t count, wchar_t* name, uint64_t bytes,
                     const SwapDiskList* disks);
void swap_files_close(SwapFile* files, uint64_t count);

// The disk paths of a list, with a null list or a count of 0 standing for one
// disk at the empty path (the current directory).
uint32_t swap_disk_count(const SwapDiskList* disks);
const wchar_t* swap_disk_path(const SwapDiskList* disks, uint32_t index);

// Bytes moved by the transfers below since the start (the swap traffic of a
// run, for the benchmarks and tests).
extern std::atomic<uint64_t> swap_bytes_read;
extern std::atomic<uint64_t> swap_bytes_written;

// Bytes of the swap files open now, summed over the disks, and the most held
// at once since the start or the last swap_bytes_peak_reset: what a run asked
// of its disks, against the Disk Needed of its estimate. A file is sized once,
// at its creation, so the count changes only at creation and at deletion.
extern std::atomic<uint64_t> swap_bytes_held;
extern std::atomic<uint64_t> swap_bytes_peak;
// Starts a new peak from the bytes held now.
void swap_bytes_peak_reset();

// Whole transfers of one swap file at a file offset, in requests of at most
// SWAP_IO_MAX_CALL_BYTES; a failed or short request reports "Read Fault" or
// "Write Fault" with the system's error and repeats the whole transfer after a
// key.
void swapio_file_read(SwapFile* file, uint64_t offset, void* destination, uint64_t bytes);

// Test hook: when set and it answers true, a swap-file read request fails as
// a read fault would (reported, then retried after a key).
typedef bool (*SwapReadFaultHook)();
extern SwapReadFaultHook swap_read_fault_hook;
void swapio_file_write(SwapFile* file, uint64_t offset, const void* source, uint64_t bytes);

// ---------------------------------------------------------------------------
// Basic Swap stores (swap_store.cpp)
// ---------------------------------------------------------------------------

struct SwapStoreIoBlock {
    struct SwapFile* file;
    uint64_t file_offset;
    void* destination;  // read
    const void* source; // write
    uint64_t bytes;
};

// The Basic Swap copy of one mantissa: N files, file j holding the store
// bytes [j P, (j + 1) P), P = ceil(total / N). Name, arrays and path copies
// come from the Heap given to swapio_store_init.
struct SwapStore {
    wchar_t* name;
    uint64_t total_bytes;
    uint64_t part_bytes; // P
    uint64_t file_count; // N
    SwapFile* files;
    SwapStoreIoBlock* io_blocks;
    ThreadSlot* threads;
};

// A place in a store, the shape of the last two fields of a Mantissa.
struct SwapStoreLocation {
    SwapStore* store;
    uint64_t offset; // bytes
};

// Makes the store's files (one per disk of `disks`) for total_bytes bytes.
void swapio_store_init(Heap* heap, SwapStore* store, uint64_t total_bytes,
                       const SwapDiskList* disks);
// Closes and deletes every file, releases the name and arrays; the record
// itself stays with its owner.
void swapio_store_close(SwapStore* store);
// Store bytes [offset, offset + bytes) to or from memory, one thread per
// touched file. 1. offset + bytes <= N P. 2. One transfer per store at a time.
void swapio_store_read(SwapStoreLocation location, void* destination, uint64_t bytes);
void swapio_store_write(SwapStoreLocation location, const void* source, uint64_t bytes);
uint32_t swapio_store_read_thread(void* block);  // SwapStoreIoBlock*
uint32_t swapio_store_write_thread(void* block); // SwapStoreIoBlock*

// A store record and its files from heap (null: the general-purpose
// allocator) on the run's swap disks; swap_store_destroy closes it and frees
// the record.
SwapStore* swap_store_create(Heap* heap, uint64_t total_bytes);
void swap_store_destroy(SwapStore* store);

#include "swap/advswap.h"
