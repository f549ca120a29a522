// Advanced Swap storage: striped swap files (RaidFile) and the record of the
// numbers whose words live in them (SwapFloat); their arithmetic is in
// swapnum/swapnum.h. Included by swap/swap.h.
//
// A RaidFile stripes its bytes over the N swap disks in stripes of S = 256 KiB;
// a row is N stripes, one per disk:
//
//   logical byte x:  row r = x / (N S),  w = x mod (N S)
//                    disk d = w / S,  file offset r S + w mod S
//
// so each disk file holds that disk's stripes of all rows back to back, and a
// transfer runs one thread per disk, each moving up to K of its stripes per
// request through its own slice of a staging area (K = staging / (N S)).
#pragma once

#include <cstdint>

#include "swap/swap.h"

// The unit in which bytes alternate between disks.
constexpr uint64_t RAIDFILE_STRIPE_BYTES = 262144;

struct RaidFile;

// A place in a RaidFile (null file: none).
struct SwapPointer {
    RaidFile* file;
    uint64_t offset; // logical bytes
};

// The parameter block of one disk's transfer thread. All blocks of one
// transfer share raid, offset, bytes, staging and stripes_per_chunk; the
// thread of disk d works in the slice staging + d K S of K S bytes.
struct SwapIoBlock {
    RaidFile* raid;
    uint64_t offset;            // logical start A of the range
    const void* source;         // write: logical byte x from source + (x - A)
    void* destination;          // read: logical byte x to destination + (x - A)
    uint64_t bytes;             // length of the range
    void* staging;              // base of the whole transfer's staging area
    uint64_t stripes_per_chunk; // K >= 1
    uint64_t disk;
};

// One number's (or one pass file's) bytes striped over the swap disks. The
// name, the arrays and the record made by raidfile_create come from the
// general-purpose allocator, never from a Heap.
struct RaidFile {
    wchar_t* name;
    uint64_t total_bytes;
    uint64_t disk_count;   // N
    uint64_t stripe_bytes; // S
    SwapFile* files;       // entry d: the file on disk d
    uint64_t row_bytes;    // R = N S
    uint64_t row_count;    // ceil(total_bytes / R)
    uint64_t file_bytes;   // row_count S, the size of every disk file
    SwapIoBlock* io_blocks;
    ThreadSlot* threads;
};

// ---------------------------------------------------------------------------
// Striped swap files (raidfile.cpp)
// ---------------------------------------------------------------------------

// Makes the record's files (one per disk of `disks`) for total_bytes bytes.
void raidfile_init(RaidFile* raid, uint64_t total_bytes, const SwapDiskList* disks);
// A new record from the general-purpose allocator, initialised; offset 0.
SwapPointer raidfile_create(uint64_t total_bytes, const SwapDiskList* disks);
// Closes and deletes the files, releases name and arrays; the record stays.
void raidfile_close(RaidFile* raid);
// raidfile_close and release of the record; nothing when file is null. The
// SwapPointer keeps its value.
void raidfile_destroy(SwapPointer* pointer);
// Logical bytes [offset, offset + bytes) to or from memory through a staging
// area of at least one row (staging_bytes >= N S), one thread per disk.
// 1. One transfer per RaidFile and per staging area at a time.
void raidfile_write(RaidFile* raid, uint64_t offset, const void* source, uint64_t bytes,
                    void* staging, uint64_t staging_bytes);
void raidfile_read(RaidFile* raid, uint64_t offset, void* destination, uint64_t bytes,
                   void* staging, uint64_t staging_bytes);
void raidfile_write_ptr(SwapPointer location, const void* source, uint64_t bytes, void* staging,
                        uint64_t staging_bytes);
// Thread routines (argument: a SwapIoBlock); each moves its disk's share of
// the block's range and returns 0.
uint32_t raidfile_read_thread(void* block);
uint32_t raidfile_write_thread(void* block);

// ---------------------------------------------------------------------------
// Advanced Swap numbers
// ---------------------------------------------------------------------------

// value = (sign ? 1 : -1) * sum w(i) B^(exponent + i), i < length, w(i) the
// word at byte pointer.offset + 4 i of the RaidFile. Length 0 is zero and owns
// no RaidFile; the zero state is sign 1, exponent 0, length 0, capacity 0.
// offset / 4 + length <= capacity; the words above the number are room for a
// carry. Copying the record moves the ownership of its RaidFile.
struct SwapFloat {
    uint32_t sign;
    int64_t exponent;
    uint64_t length;
    uint64_t capacity; // words the RaidFile holds from its first byte
    SwapPointer pointer;
};
