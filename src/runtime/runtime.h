// Runtime support: console output and input, fatal ends, the Heap memory pool,
// threads, timers, the status line, text buffers and system information.
// Every other module builds on this header; it includes no system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------
// Console output and colours
// ---------------------------------------------------------------------------

// One console write converts to at most 2046 bytes, terminator included.
constexpr uint32_t CONSOLE_BUFFER_BYTES = 2048;
constexpr uint32_t CONSOLE_TEXT_LIMIT = CONSOLE_BUFFER_BYTES - 2;

// Converts wide text to UTF-8 and writes it in one write; a text needing more
// than 2046 bytes (terminator included) ends the program.
void console_print(const wchar_t* text);
// Right-aligned in a field of width characters with "," every three digits;
// returns the characters printed, blanks included.
uint32_t console_print_grouped(uint64_t value, uint32_t width);
// A path of any length: one that the console buffer cannot take whole is
// shown as its beginning, "..." and its end.
void console_print_path(const wchar_t* path);
// "\n" then the text in red; colour 7 afterwards.
void console_print_warning(const wchar_t* text);
// mode 0 truncate, 1 round up, -1 raise a count just below a round power of two.
void console_print_bytes(uint64_t bytes, int32_t mode);
void console_print_double(double value);
// The narrow formatted path ("%g", "%0.3f ", "%d"): one write per call, so its
// text keeps its place among console_print texts.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Every console write, status-line drawing and fatal report holds one
// process-wide lock, so the texts of two threads (the Stress Test's two
// testers) never break into each other. A caller whose text takes several
// writes (a line with colour changes) holds it across them; the lock is
// recursive, and a fatal end keeps it until the process is gone.
void console_lock();
void console_unlock();

// Text attributes: 7 normal; 1-6 dark and 9-14 bright blue, green, cyan, red,
// magenta, yellow. They return non-zero (the attribute call's success).
int console_color_normal();
int console_color_blue(int bright);
int console_color_green(int bright);
int console_color_cyan(int bright);
int console_color_red(int bright);
int console_color_magenta(int bright);
int console_color_yellow(int bright);
int console_set_attribute(uint32_t attribute);

// ---------------------------------------------------------------------------
// Console input
// ---------------------------------------------------------------------------

// Prints the prompt, reads an integer typed in bright cyan, asks again until it
// lies in [lowest, highest]; then "\n". End of input ends the program.
uint32_t console_read_option(const wchar_t* prompt, uint32_t lowest, uint32_t highest);
// Reads one line such as "768MB", "2.5GB", "0.1K" (its first 255 characters;
// the rest of the line is dropped); no prompt; saturates at 2^64 - 1.
uint64_t console_read_size();

// Primitives for the program's other readers (digit counts, paths, yes/no).
// One character of standard input (UTF-8 decoded); false at end of input.
// Bytes that are not UTF-8 read as U+FFFD and set *malformed when given.
bool console_getc(wchar_t* c, bool* malformed = nullptr);
// Puts back one character read by console_getc (one level).
void console_ungetc(wchar_t c);
// One line: line ends and zero characters before its first character are
// skipped; it ends at a line end, a zero character or the end of input. Its
// first capacity - 1 characters are kept in out (zero-terminated) and the
// rest of a longer line is read and dropped, so it never answers the next
// question. Returns the length of the whole line. End of input before the
// first character ends the program with console_end_of_input. *malformed,
// when given, tells whether some byte of the line was not UTF-8: a path read
// so would name another file than the one typed.
uint64_t console_read_text_line(wchar_t* out, uint64_t capacity, bool* malformed = nullptr);
// The refusal of such a line: "Error: " and, in bright yellow, "The path is
// not valid UTF-8 text.", "\n".
void console_refuse_not_utf8();
// One line of input read as an unsigned decimal number: blanks around it and
// thousands separators as the program prints them ("1,000,000") are allowed,
// blank lines skipped. Returns 1 with the value, 0 when the line holds
// anything else or the number does not fit 64 bits. The whole line is used
// up either way. End of input ends the program with console_end_of_input.
int console_scan_u64(uint64_t* value);
// A prompt that needs an answer met end of input: red "End of input.", exit 1.
[[noreturn]] void console_end_of_input();
// The wait for a key: "Press any key to continue . . . ", one key, "\n".
// Returns true when a key was read, false at end of input (at once).
bool console_wait_key();

// ---------------------------------------------------------------------------
// Fatal errors and error reports
// ---------------------------------------------------------------------------

// "\n\n", the message in red, colour 7, "\n\n", wait for a key, exit 1.
[[noreturn]] void fatal_error(const wchar_t* message);
// fatal_error("Memory Allocation Failure.").
[[noreturn]] void fatal_allocation_failure();
// Wait for a key, then exit with code (codes above 255 exit with 1).
[[noreturn]] void fatal_pause_exit(uint32_t code);
[[noreturn]] void fatal_assertion(const wchar_t* category, const wchar_t* module,
                                  const wchar_t* message);
[[noreturn]] void fatal_hardware_error();
// Attempt 1 and 2 report and return; 3 reports and ends the program.
void fatal_report_attempt(int32_t attempt);
// Exit without a wait, after flushing the console; safe from any thread.
[[noreturn]] void fatal_exit_now(uint32_t code);

// Prints "Windows Error Code: ", the calling thread's last error, four blanks
// and its text, "\n"; a system error without a Windows number (errno e, held
// as 0x20000000 | e) as "System Error Code: ", e, four blanks and the
// system's reason. No colour change.
void winerr_print_last();
// The calling thread's last error in the Windows numbering (5 Access Denied,
// 8 Not Enough Memory, 29/30 Write/Read Fault, 112 Disk is Full, others
// 0x20000000 | errno).
uint32_t winerr_last();
void winerr_set_last(uint32_t code);
// The text of a code as winerr_print_last prints it (the unknown-code text is
// "Unknown Error, See:\n" and the manual link).
const wchar_t* winerr_text(uint32_t code);

// Checked seek/close of a standard-library stream: failures are fatal with
// "Error Reading File." and "Unable to close file.". Both return 0.
int file_seek_checked(FILE* file, uint64_t position);
int file_close_checked(FILE* file);

// "\n\n", the message and the file's path in red, the Windows error line when
// asked (the last error set by the failed call), "\n\n", wait, exit 1.
[[noreturn]] void fatal_file_error(const wchar_t* message, const wchar_t* path, bool with_error);
// The same for a file that was opened on account of another, the file the
// user named: a "Named file: " line with that path follows the "File: " line
// (none when named is null).
[[noreturn]] void fatal_files_error(const wchar_t* message, const wchar_t* path,
                                    const wchar_t* named, bool with_error);
// A file to be read must be a regular file: a folder or a device (or pipe)
// at the path ends the program as fatal_file_error does, saying which; a
// regular file or nothing at all returns (the caller reports a missing one).
void file_refuse_non_regular(const wchar_t* path);
// A file to be read, opened as raw bytes without ever waiting (as
// platform_fopen_regular does): anything but a regular file is refused as
// file_refuse_non_regular refuses it, also when it appears at the path after
// the look-up; null when the file cannot be opened, with the last error set
// (the caller reports it).
FILE* file_open_regular(const wchar_t* path);
// "File: " and the path (shortened as console_print_path does), "\n".
void console_print_file_line(const wchar_t* path);

// ---------------------------------------------------------------------------
// Files that replace their final name only when complete
// ---------------------------------------------------------------------------

// Written as a temporary file beside the final name, created exclusively and
// removed by any exit until it is renamed over the final name. All functions
// return 0, or -1 with the last error set.
struct StagedFile {
    wchar_t* temp_path; // general allocator
    int32_t cleanup_id;
    std::FILE* stream; // unbuffered writes go here
};
// Creates the empty temporary file in final_path's folder.
int staged_file_create(StagedFile* f, const wchar_t* final_path);
// Syncs the bytes to the disk and closes the stream (closed also on failure).
int staged_file_close(StagedFile* f);
// Renames the closed file over final_path; on failure it stays staged and
// the call may be repeated.
int staged_file_publish(StagedFile* f, const wchar_t* final_path);
// Closes and removes the temporary file.
void staged_file_discard(StagedFile* f);

// A folder of files made beside its final name in the same way.
struct StagedFolder {
    wchar_t* temp_path; // general allocator
    int32_t cleanup_id;
};
int staged_folder_create(StagedFolder* d, const wchar_t* final_path);
// A folder named as a staged one beside final_path that no exit removes: it
// holds files that must outlive any stop (the blocks of an earlier series
// while a new one takes their place). staged_folder_release removes it once
// emptied.
int staged_folder_create_kept(StagedFolder* d, const wchar_t* final_path);
// Renames the folder over final_path when that name is free or an empty
// folder: 0. Returns 1 when final_path is a folder holding files: the caller
// then renames the files in one by one and calls staged_folder_release.
int staged_folder_publish(StagedFolder* d, const wchar_t* final_path);
// Removes the (emptied) staged folder and stops tracking it.
void staged_folder_release(StagedFolder* d);

// ---------------------------------------------------------------------------
// Heap memory pool
// ---------------------------------------------------------------------------

// Guard word written below and above every block's data (never checked here;
// tests and debuggers read it).
#if UINTPTR_MAX == 0xFFFFFFFFu
constexpr uintptr_t HEAP_GUARD = 0x10025523u;
#else
constexpr uintptr_t HEAP_GUARD = 0x5451234810025523ull;
#endif
constexpr uintptr_t HEAP_WORD = sizeof(uintptr_t);
// A zero-byte request returns this address; heap_free ignores it.
#define HEAP_EMPTY_BLOCK ((void*)~(uintptr_t)0)

struct Heap {
    Heap* parent;           // the heap whose block holds this region; null for a root
    uintptr_t base;         // first usable byte
    uintptr_t end;          // one past the region; the block table grows down from here
    uintptr_t next_free;    // one past the highest block (base when empty)
    uintptr_t table_bottom; // lowest table entry (end when empty)
    Heap* fork_children;    // the two child heaps while forked, else null
    uintptr_t fork_next_free;
    uint32_t live_blocks;
    uint32_t peak_blocks;
    uintptr_t peak_address; // highest next_free reached
};

// Entry i lies (i + 1) entries below end; entries are sorted by start.
struct HeapTableEntry {
    uintptr_t start; // raw start of the block (its owner word)
    uintptr_t bytes; // everything the block occupies
};

// A holder for heap_buffer_reset: any record that begins with these two fields.
struct HeapBuffer {
    Heap* heap;
    void* data;
};

// Root heap (parent null) or child region placed in parent. Returns 0.
int heap_init(Heap* parent, Heap* heap, uint64_t bytes);
// Data address of a new block; 0 bytes gives HEAP_EMPTY_BLOCK. heap may be
// null (the general-purpose allocator: large blocks are mappings of their own,
// back with the system once freed). Never returns null.
void* heap_alloc(Heap* heap, uint64_t bytes, uint32_t alignment);
uint32_t* heap_alloc_words(Heap* heap, uint64_t words);
void heap_free(void* data);
// Gives the free memory of the general-purpose allocator back to the system:
// called once a run has freed its general-purpose blocks, so the next run
// starts from what the process held before this one.
void heap_general_trim();
// Splits heap into two children; k = result blocks each half may hand back.
int heap_fork(Heap* heap, uint32_t k);
// The child for the new thread (0) or for the caller (1) of a forked heap.
inline Heap* heap_child(Heap* heap, int index) {
    return heap->fork_children + index;
}
void heap_join(Heap* heap);
void heap_destroy(Heap* heap);
void heap_table_insert(Heap* heap, uint32_t index, uintptr_t start, uintptr_t bytes);
void heap_table_remove(Heap* heap, uint32_t index);
uint32_t heap_table_remove_block(uintptr_t raw_start);
inline HeapTableEntry* heap_table_entry(Heap* heap, uint32_t index) {
    return (HeapTableEntry*)(heap->end - (uintptr_t)(index + 1) * sizeof(HeapTableEntry));
}
// holder: a record beginning {Heap*, void* data} (HeapBuffer or alike).
void heap_buffer_reset(void* holder, uint64_t bytes);
// True when both guard words of a heap_alloc block still hold HEAP_GUARD: a
// debugging aid for tests that look for writes past a buffer's ends.
bool heap_block_guards_intact(const void* data);
// Bytes a block costs beyond its payload: max(a, word) + 8 words.
uint64_t heap_block_overhead(uint32_t alignment);
uint64_t heap_free_bytes(const Heap* heap);
// Moves the block whose data *words points at down over the free gap directly
// below it in its Heap (whole 8-byte steps, so the data keeps its alignment)
// and lowers *words with it, so the pool's free space stays in one piece.
// Null, the empty block, general-allocator blocks and blocks of a forked Heap
// stay where they are. Returns the distance moved in bytes.
uintptr_t heap_block_slide_down(uint32_t** words);

// ---------------------------------------------------------------------------
// Threads
// ---------------------------------------------------------------------------

// A started thread's handle, or THREAD_NOT_STARTED when the routine ran inline.
typedef uintptr_t ThreadSlot;
constexpr ThreadSlot THREAD_NOT_STARTED = ~(ThreadSlot)0;
// Returns 0 for success; any other value ends the program at the join.
typedef uint32_t (*ThreadRoutine)(void* argument);

void thread_start_plain(ThreadSlot* slot, ThreadRoutine routine, void* argument);
// As thread_start_plain at above-normal priority (best effort).
void thread_start(ThreadSlot* slot, ThreadRoutine routine, void* argument);
void thread_join(ThreadSlot* slot);

// ---------------------------------------------------------------------------
// System information and start-up check
// ---------------------------------------------------------------------------

// asctime form of the local time ("Thu Dec 17 04:18:58 2026\n").
void sysinfo_current_time_text(char buffer[32]);
uint32_t sysinfo_logical_processors();
// The same block from the values themselves (0 / empty: "Unable to Detect").
void sysinfo_print_values(const char* brand, uint32_t logical_processors, uint64_t physical_memory,
                          uint64_t frequency_hz);
// Runs before main; ends the program when the native integer is not 32 bits.
void sysinfo_check_word_bits();
// "x64 SSE4.1 - Windows ~ Vireth" and the like, and the whole version text.
const char* sysinfo_build_label();
const char* sysinfo_version_text();
// Set to 17.0 by the start-up check; the memory plan of series C scales by it.
extern double sysinfo_series_c_factor;

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------

// Performance counter (nanoseconds here) and its frequency.
int64_t timer_now();
int64_t timer_frequency();
double timer_seconds_since(int64_t start);
// "%0.3f seconds  ( %0.3f hours )\n"; no colour change.
void timer_print_seconds(double seconds);
// "\n", label in green, ":  ", the time since start in yellow, colour 7.
void timer_print_labeled(const wchar_t* label, int64_t start);
// Milliseconds since the process started (64-bit; never wraps).
int64_t timer_process_ms();

// ---------------------------------------------------------------------------
// Status line
// ---------------------------------------------------------------------------

constexpr uint32_t STATUS_LINE_WIDTH = 78;
constexpr int64_t STATUS_REDRAW_INTERVAL_MS = 1000;

struct StatusLine {
    int64_t phase_start;  // performance counter at timer_phase_start
    int64_t last_redraw;  // process ms of the last throttled drawing
    size_t text_length;   // 0..78
    wchar_t text[80];     // segments one after another, no terminator
    size_t segment_count; // 0..78
    size_t segment_lengths[78];
    char segment_colors[78];
    uint32_t drawn; // 1 once a throttled redraw has drawn in this phase
};

// The calling driver's line. Each thread that runs a driver has a line of its
// own (two drivers run at once in the Stress Test); the drawing takes a lock.
StatusLine* status_line_current();

void timer_phase_start();
void timer_phase_print();
void status_push_text(const wchar_t* text, char color, int32_t redraw);
void status_push_number(int64_t value, char color, int32_t redraw);
void status_push_percent(uint64_t done, uint64_t total);
void status_pop();
void status_redraw();
void status_redraw_now();
void status_clear_line();

// The same with an explicit line; null means the calling driver's line. The
// colour letter of timer_phase_print and status_push_percent is not used.
void timer_phase_start(StatusLine* line);
void timer_phase_print(StatusLine* line, char color = 'T');
void status_push_text(StatusLine* line, const wchar_t* text, char color, int32_t redraw);
void status_push_number(StatusLine* line, int64_t value, char color, int32_t redraw);
void status_push_percent(StatusLine* line, uint64_t done, uint64_t total, char color = 'G',
                         int32_t redraw = 0);
void status_pop(StatusLine* line);
void status_redraw(StatusLine* line);
void status_redraw_now(StatusLine* line);

// ---------------------------------------------------------------------------
// Text buffers
// ---------------------------------------------------------------------------

// {data, length, capacity}; capacity 16 at first, doubled when full; the data
// block comes from heap_alloc (null Heap: the general-purpose allocator). No
// terminator is stored.
struct ByteTextBuffer {
    char* data;
    size_t length;
    size_t capacity;
};

struct WideTextBuffer {
    wchar_t* data;
    size_t length;
    size_t capacity;
};

void text_bytes_init(Heap* heap, ByteTextBuffer* buffer);
void text_wide_init(Heap* heap, WideTextBuffer* buffer);
// record: any record whose first field is a heap_alloc data pointer.
void text_release(void* record);

void text_append_char(Heap* heap, ByteTextBuffer* buffer, char c);
void text_bytes_append_str(Heap* heap, ByteTextBuffer* buffer, const char* text);
void text_bytes_append_wide(Heap* heap, ByteTextBuffer* buffer, const wchar_t* text);
void text_bytes_append_u32(Heap* heap, ByteTextBuffer* buffer, uint32_t value);
void text_bytes_append_u64(Heap* heap, ByteTextBuffer* buffer, uint64_t value);
void text_bytes_append_u64_grouped(Heap* heap, ByteTextBuffer* buffer, uint64_t value);
// The byte count with a unit of a power of 1024; mode 0 truncates, else a run
// of six or more one bits below the top is carried first.
void text_bytes_append_size(Heap* heap, ByteTextBuffer* buffer, uint64_t bytes, int32_t mode);
void text_wide_append_char(Heap* heap, WideTextBuffer* buffer, wchar_t c);
void text_wide_append_str(Heap* heap, WideTextBuffer* buffer, const wchar_t* text);
void text_wide_append_narrow(Heap* heap, WideTextBuffer* buffer, const char* text);
// A typed folder as the start of a path of a file in it: the folder, then "/"
// unless it is empty (the current folder: nothing is added) or already ends
// in "/". Only "/" separates here; a trailing backslash is part of the name.
void text_wide_append_folder(Heap* heap, WideTextBuffer* buffer, const wchar_t* folder);
void text_append_u32_wide(Heap* heap, WideTextBuffer* buffer, uint32_t value);
void text_wide_append_u64_grouped(Heap* heap, WideTextBuffer* buffer, uint64_t value);

char* text_dup_narrow(Heap* heap, const char* text);
wchar_t* text_dup_wide(Heap* heap, const wchar_t* text);
