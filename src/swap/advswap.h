// Advanced Swap storage and numbers: striped swap files (RaidFile) and the
// numbers whose words live in them (SwapFloat), with their arithmetic short
// of full products (sums, differences, multiplication by a word, the
// reciprocal). Included by swap/swap.h.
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

struct BigInt;
struct BigFloat;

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
// Advanced Swap numbers (swapnum_advswap.cpp)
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

// Every transfer of a SwapFloat goes through the run's staging buffer
// (run_io_buffer) on the run's swap disks (run_swap_disks).

// target = sign * source (capacity n + 2); the source's block is freed. An
// empty source gives zero.
void swapnum_store_from_ram_advswap(SwapFloat* target, BigInt* source, uint32_t sign);
// target = source (capacity n + 2); the source's mantissa is released.
void swapnum_move_from_ram_advswap(Heap* heap, SwapFloat* target, BigFloat* source);
void swapnum_set_one_advswap(SwapFloat* target);
// Destroys the RaidFile (when the length is not 0) and sets the zero state.
void swapnum_release_advswap(SwapFloat* x);
// The word of absolute index i (0 outside the stored words).
uint32_t swapnum_read_word_advswap(const SwapFloat* x, int64_t index);
// destination[k] = word first + k for k < count (0 where nothing is stored).
void swapnum_read_words_advswap(const SwapFloat* x, int64_t first, uint64_t count,
                                uint32_t* destination);
// Drops up to 16 zero words at the low end (a warning at the 16th).
void swapnum_trim_low_zeros_advswap(SwapFloat* x);

// ---------------------------------------------------------------------------
// Sums and differences (swapnum_addsub_advswap.cpp)
// ---------------------------------------------------------------------------

// Precision p: a result keeps the words [low, top) with top the higher top of
// the operands and low = max(lower exponent, top - (p + 3)) (a sum one more
// for its carry); operand words below low are dropped. The working buffer is
// the free pool of heap, freed before the return. Results are fresh records
// (overwritten, not released).

// |a| - |b| with sign 1 (a and b non-zero). Returns 1 when |a| < |b| in the
// window (out is zero with no file), else 0.
int32_t swapnum_mag_sub_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                                uint64_t p);
// |a| + |b| with sign 1 (a and b non-zero).
void swapnum_mag_add_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                             uint64_t p);
// a = a - b and a = a + b (b may be a). A zero b leaves a; a zero a with a
// non-zero b ends the program with "GFPs: Zero encountered.".
void swapnum_sub_advswap(Heap* heap, SwapFloat* a, const SwapFloat* b, uint64_t p);
void swapnum_add_advswap(Heap* heap, SwapFloat* a, const SwapFloat* b, uint64_t p);
// out = a - b; two zeros give zero, one zero ends the program as above.
void swapnum_sub_new_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                             uint64_t p);

// ---------------------------------------------------------------------------
// Multiples of a word (swapnum_mul_u32_advswap.cpp)
// ---------------------------------------------------------------------------

// out = a m (capacity length + 2) and a = a m in place (a needs room for a
// carry word above its last word). The chunk buffer takes the free pool.
void swapnum_mul_u32_advswap(Heap* heap, const SwapFloat* a, uint32_t m, SwapFloat* out);
void swapnum_mul_u32_inplace_advswap(Heap* heap, SwapFloat* a, uint32_t m);

// ---------------------------------------------------------------------------
// Reciprocals (swapnum_reciprocal_advswap.cpp)
// ---------------------------------------------------------------------------

// x = 1/x to p words (x positive); x's old RaidFile is released. A level runs
// in RAM below 1000 words or when its RAM reciprocal fits the free pool, else
// as a Newton step on swap numbers. status_level > 0 shows the levels.
void swapnum_reciprocal_advswap(Heap* heap, SwapFloat* x, uint64_t p, int32_t thread_levels,
                                int32_t status_level);
// y = 1/x to p words; x unchanged, y a fresh record.
void swapnum_reciprocal_advswap_rec(Heap* heap, const SwapFloat* x, SwapFloat* y, uint64_t p,
                                    int32_t thread_levels, int32_t status_level);
// a = a b to precision p (the swap product's p + 3 words); b unchanged.
void swapnum_mul_inplace_advswap(Heap* heap, SwapFloat* a, const SwapFloat* b, uint64_t p,
                                 int32_t thread_levels, int32_t status_level);
