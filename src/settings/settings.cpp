// Settings operations: the defaults of a record, the setters with their limits
// and messages, the normalisation that keeps the fields consistent, release,
// and the test that a directory can receive files.
#include <cmath>
#include <cstring>
#include <cwchar>

#include "settings/settings.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

// The product is truncated, so the added 1 covers the fraction that was cut off; even 0 decimal
// digits give 1 hexadecimal digit.
uint64_t settings_hex_digits_of(uint64_t decimal_digits) {
    return (uint64_t)((double)decimal_digits * DIGITS_TO_HEX) + 1;
}

// A 32-bit word holds 8 hexadecimal digits. Of the 2 extra words one covers the remainder the
// division drops and the other is spare: 100 digits give 12 + 2 = 14 words, where 13 would hold
// them.
uint64_t settings_precision_of(uint64_t decimal_digits) {
    return settings_hex_digits_of(decimal_digits) / 8 + 2;
}

uint32_t settings_euler_exponent(uint64_t hex_digits) {
    // Least a >= 5 whose series of n = 2^a terms reaches H hexadecimal
    // digits: floor(EULER_TERMS_FACTOR * (8 * 2^a - 20)) >= H.
    uint32_t a = 5;
    // The bracket is 236 for a = 5 and 492 for a = 6, so each step slightly more than doubles the
    // reach. Stopping at 60 keeps the shift within 64 bits, since 8 shifted by 61 would overflow.
    while (a < 60 && (uint64_t)(EULER_TERMS_FACTOR * (double)((8ull << a) - 20)) < hex_digits)
        a++;
    return a;
}

// The 0.01 guards against a root landing just below an integer and being truncated. Rounding up
// too far does no harm, as the square is compared exactly: 9999 gives 100, and 10000 differs from
// 9999. Near the top of the range s can reach 65536, whose square wraps to 0 and still differs
// from n.
bool settings_is_perfect_square(uint32_t n) {
    uint32_t s = (uint32_t)(std::sqrt((double)n) + 0.01);
    return (uint32_t)(s * s) == n;
}

// Finds the least k with 2^k at least the number of logical processors, up to THREAD_EXPONENT_MAX:
// 6 processors ask for k = 3, one processor for k = 0.
uint32_t settings_default_thread_exponent() {
    uint32_t p = sysinfo_logical_processors();
    uint32_t k = 0;
    while (k < THREAD_EXPONENT_MAX && ((uint64_t)1 << k) < p)
        k++;
    return k;
}

// Leading blanks dropped, every run of blanks made one blank, zeros after.
static void compact_brand(char brand[49]) {
    // At most one character is written per character read, so o never exceeds 48 and the last byte
    // stays zero. A trailing run of blanks still leaves one blank: "  A  B  " becomes "A B ".
    char out[49] = {0};
    size_t o = 0;
    bool blank = true; // drops leading blanks
    for (size_t i = 0; i < 48; i++) {
        char c = brand[i];
        if (c == ' ') {
            if (!blank) out[o++] = ' ';
            blank = true;
        } else {
            out[o++] = c;
            blank = false;
        }
    }
    std::memcpy(brand, out, 49);
    brand[48] = 0;
}

// The record is overwritten without freeing anything, so one already in use must go through
// settings_destroy first.
void settings_init(Heap* heap, ComputeSettings* s) {
    // Everything starts zeroed: last_digits is empty until a writer fills it,
    // so a run that produced nothing never shows stale bytes.
    std::memset(s, 0, sizeof *s);
    s->decimal_digits = SETTINGS_DEFAULT_DIGITS;
    s->hex_digits = settings_hex_digits_of(SETTINGS_DEFAULT_DIGITS);
    s->precision_words = s->hex_digits / 8 + 2;
    s->thread_exponent = settings_default_thread_exponent();
    s->output_format = OUTPUT_FORMAT_TEXT;
    s->mode = MODE_RAM;
    s->io_buffer_per_disk = IO_BUFFER_INITIAL;
    s->min_io_size = MIN_IO_SIZE_DEFAULT;
    s->status_level = 1;
    // Needs the zeroed record, because it frees the previous name pointers, and must precede the
    // output names, which are built from the short name and the algorithm stem.
    settings_assign_constant_names(heap, s, CONSTANT_PI);
    settings_build_output_names(heap, s);
    settings_estimate(s);
    s->cpu_seconds = s->wall_seconds = s->total_seconds = 0;
    char brand[49] = {0};
    platform_cpu_brand(brand);
    compact_brand(brand);
    std::memcpy(s->cpu_brand, brand, 49);
    s->logical_processors = sysinfo_logical_processors();
    s->physical_memory = platform_physical_memory();
    s->cpu_hz_init = clock_measure_hz();
    clock_check_nominal_mhz(s);
}

// The setters return null on success and a message for the user on refusal. Here k is an exponent,
// and a refused one leaves the record unchanged. The estimate comes last because
// settings_normalize may still alter the fields.
const wchar_t* settings_set_thread_exponent(ComputeSettings* s, uint32_t k) {
    if (k > THREAD_EXPONENT_MAX) return L"Thread Limit Exceeded";
    s->thread_exponent = k;
    settings_normalize(s);
    settings_estimate(s);
    return nullptr;
}

// The order matters: the assignment installs the new digit limit and resets the algorithm, then
// settings_normalize cuts a digit count that was legal for the previous constant but exceeds the
// new limit.
const wchar_t* settings_set_constant(Heap* heap, ComputeSettings* s, uint32_t id) {
    settings_assign_constant_names(heap, s, id);
    settings_build_output_names(heap, s);
    settings_normalize(s);
    settings_estimate(s);
    return nullptr;
}

// For a constant other than Sqrt(n) the number is ignored without a message. Otherwise the
// constant's names are rebuilt before the output names, which contain the short one.
const wchar_t* settings_set_sqrt_radicand(Heap*, ComputeSettings* s, uint32_t n) {
    if (s->constant_id != CONSTANT_SQRT) {
        settings_build_output_names(nullptr, s);
        return nullptr;
    }
    s->parameter = n;
    if (settings_is_perfect_square(n)) return L"This number is a perfect square.";
    settings_rebuild_sqrt_names(s);
    settings_build_output_names(nullptr, s);
    return nullptr;
}

// The stem of the chosen algorithm is part of the output names, so they are rebuilt. An index
// without a stem leaves them ending in " - ".
const wchar_t* settings_set_algorithm(Heap*, ComputeSettings* s, uint32_t index) {
    s->algorithm = index;
    settings_build_output_names(nullptr, s);
    settings_normalize(s);
    settings_estimate(s);
    return nullptr;
}

const wchar_t* settings_set_digits(ComputeSettings* s, uint64_t d) {
    s->decimal_digits = d;
    s->hex_digits = settings_hex_digits_of(d);
    s->precision_words = s->hex_digits / 8 + 2;
    if (s->precision_words < PRECISION_MIN_WORDS || d > s->digit_limit)
        return L"# of digits is out of range";
    // A new digit count discards I/O sizes chosen earlier, just as settings_normalize does when it
    // has to cut the count.
    s->min_io_size = MIN_IO_SIZE_DEFAULT;
    s->io_buffer_per_disk = IO_BUFFER_DEFAULT;
    settings_normalize(s);
    settings_estimate(s);
    return nullptr;
}

// The text must not be null; settings_set_output_path checks that before calling.
static wchar_t* wide_copy(const wchar_t* text) {
    size_t n = 0;
    while (text[n])
        n++;
    wchar_t* copy = (wchar_t*)heap_alloc(nullptr, (n + 1) * sizeof(wchar_t), 8);
    std::memcpy(copy, text, (n + 1) * sizeof(wchar_t));
    return copy;
}

// The directory is tested before the old path is freed, so a refusal keeps the previous one. A
// null path clears the setting. The argument must not be s->output_path itself, which is freed
// before the copy is made.
const wchar_t* settings_set_output_path(Heap*, ComputeSettings* s, const wchar_t* path) {
    if (settings_test_path(nullptr, path) != 0) return L"Unable to write to path.";
    heap_free(s->output_path);
    s->output_path = path ? wide_copy(path) : nullptr;
    return nullptr;
}

// Gives the highest mode allowed for a size; callers compare with >, so the mode numbers must keep
// rising from Ram Only through Basic to Advanced Swap. A count equal to a threshold already
// permits the larger mode.
static uint32_t mode_limit(uint64_t decimal_digits) {
    if (decimal_digits < BASIC_SWAP_MIN_DIGITS) return MODE_RAM;
    if (decimal_digits < ADVANCED_SWAP_MIN_DIGITS) return MODE_BASIC_SWAP;
    return MODE_ADVANCED_SWAP;
}

// Selecting Advanced Swap again while it is active keeps the memory cap; only entering it from
// another mode resets the cap.
const wchar_t* settings_set_mode(ComputeSettings* s, uint32_t m) {
    if (m > mode_limit(s->decimal_digits)) return L"Computation size is too small for swap";
    // The Advanced Swap memory cap starts from the minimum again.
    if (m == MODE_ADVANCED_SWAP && s->mode != MODE_ADVANCED_SWAP) s->working_memory = 0;
    s->mode = m;
    settings_normalize(s);
    settings_estimate(s);
    return nullptr;
}

// The digit count is clamped first because everything below derives from it. The estimates are not
// refreshed here, so callers follow with settings_estimate.
void settings_normalize(ComputeSettings* s) {
    if (s->decimal_digits > s->digit_limit) {
        s->decimal_digits = s->digit_limit;
        s->io_buffer_per_disk = IO_BUFFER_DEFAULT;
        s->min_io_size = MIN_IO_SIZE_DEFAULT;
    }
    uint64_t h = settings_hex_digits_of(s->decimal_digits);
    // A zero count is preserved rather than recomputed, and the output format checks below then go
    // by the decimal count alone. The precision uses h in either case.
    if (s->hex_digits != 0) s->hex_digits = h;
    s->precision_words = h / 8 + 2;

    // Only Euler's constant derives this field from the digits; for Sqrt(n) the same field holds
    // the radicand and must survive.
    if (s->constant_id == CONSTANT_EULER) s->parameter = settings_euler_exponent(h);

    uint32_t cap = mode_limit(s->decimal_digits);
    if (s->mode > cap) s->mode = cap;

    if (s->decimal_digits < COMPRESSION_MIN_DIGITS ||
        (s->hex_digits != 0 && s->hex_digits < COMPRESSION_MIN_DIGITS)) {
        s->output_format = OUTPUT_FORMAT_TEXT;
    } else if (s->output_format != OUTPUT_FORMAT_TEXT &&
               s->output_format != OUTPUT_FORMAT_ONE_FILE) {
        // Any other format value is measured against the digit count. A value at least as large as
        // the smaller of the two outputs could not split it, so it turns into the one-file format;
        // equality counts too.
        uint64_t smallest = s->hex_digits != 0 ? s->hex_digits : s->decimal_digits;
        if (s->output_format >= smallest) s->output_format = OUTPUT_FORMAT_ONE_FILE;
    }
}

// The array is reallocated for each entry. Existing strings move over by pointer, so only the old
// array is freed, while the new path is copied and stays the caller's.
void swap_disks_append(Heap* heap, SwapDiskList* list, const wchar_t* path) {
    uint32_t count = list->count + 1;
    wchar_t** paths = (wchar_t**)heap_alloc(heap, (uint64_t)count * sizeof(wchar_t*), 8);
    for (uint32_t i = 0; i + 1 < count; i++)
        paths[i] = list->paths[i];
    heap_free(list->paths);
    size_t n = std::wcslen(path);
    wchar_t* copy = (wchar_t*)heap_alloc(heap, (n + 1) * sizeof(wchar_t), 8);
    std::memcpy(copy, path, (n + 1) * sizeof(wchar_t));
    paths[count - 1] = copy;
    list->paths = paths;
    list->count = count;
}

// The strings go before the array that points to them, and the list itself last, so it must be a
// heap allocation and the caller's pointer is dead afterwards.
void swap_disks_release(SwapDiskList* list) {
    if (!list) return;
    if (list->paths) {
        for (uint32_t i = 0; i < list->count; i++)
            heap_free(list->paths[i]);
        heap_free(list->paths);
    }
    heap_free(list);
}

// Frees what the record owns, not the record itself, and clears each pointer so that a second call
// does not free it again. The algorithm lists are static and left alone.
void settings_destroy(ComputeSettings* s) {
    if (s->heap) {
        heap_destroy(s->heap);
        heap_free(s->heap);
        s->heap = nullptr;
    }
    heap_free(s->output_path);
    heap_free(s->name_wide);
    heap_free(s->name_long);
    heap_free(s->name_short);
    heap_free(s->output_name_dec);
    heap_free(s->output_name_hex);
    s->output_path = nullptr;
    s->name_wide = nullptr;
    s->name_long = nullptr;
    s->name_short = nullptr;
    s->output_name_dec = nullptr;
    s->output_name_hex = nullptr;
    swap_disks_release(s->swap_disks);
    s->swap_disks = nullptr;
    s->swap_disk_count = 0;
}

// errno EEXIST as the platform numbers it.
constexpr uint32_t ERROR_FILE_EXISTS_CODE = PLATFORM_ERROR_ERRNO_BIT | 17;
// Other names tried when a user's own "pathcheck.tqp" is in the way.
constexpr uint32_t PATHCHECK_ALTERNATES = 16;

// Proves that the directory is writable by creating, closing and deleting a real file; returns 0
// on success and 1 when none could be created.
int settings_test_path(Heap*, const wchar_t* path) {
    WideTextBuffer name;
    text_wide_init(nullptr, &name);
    // An empty path is the current directory, as for the swap disks: a bare
    // "/" would name the root of the file system here.
    text_wide_append_folder(nullptr, &name, path);
    size_t stem = name.length;
    int fd = -1;
    // Created exclusively, so a file of that name that is already there is
    // never opened, and only the file made here is deleted afterwards.
    for (uint32_t attempt = 0; attempt <= PATHCHECK_ALTERNATES; attempt++) {
        // Cutting back to the folder part removes the previous name and its terminator. The names
        // tried are pathcheck.tqp, then pathcheck1.tqp to pathcheck16.tqp, 17 in all.
        name.length = stem;
        text_wide_append_str(nullptr, &name, L"pathcheck");
        if (attempt > 0) text_append_u32_wide(nullptr, &name, attempt);
        text_wide_append_str(nullptr, &name, L".tqp");
        text_wide_append_char(nullptr, &name, 0);
        fd = platform_file_open(name.data, PLATFORM_OPEN_READ | PLATFORM_OPEN_WRITE |
                                               PLATFORM_OPEN_CREATE | PLATFORM_OPEN_CREATE_NEW);
        // Only a name already taken justifies another attempt; any other error ends the loop. If
        // all names are taken, fd is still negative and the path counts as not writable.
        if (fd >= 0 || platform_last_error() != ERROR_FILE_EXISTS_CODE) break;
    }
    if (fd < 0) {
        text_release(&name);
        return 1;
    }
    // Ctrl-C before the delete below takes the file too.
    int32_t cleanup_id = platform_cleanup_add(name.data, false);
    if (platform_file_close(fd) != 0) fatal_error(L"Unable to close file.");
    // A file that cannot be deleted does not make the path unusable: the delete is repeated after
    // each key press, and gives up only when console_wait_key returns false.
    while (platform_file_delete(name.data) != 0) {
        console_set_attribute(12);
        console_print(L"\n");
        console_print(L"Unable to delete file.");
        console_print(L"\n");
        console_print_file_line(name.data);
        console_print(L"\n");
        winerr_print_last();
        console_print(L"\n");
        console_print(L"Re-attempting...");
        console_print(L"\n");
        console_set_attribute(7);
        if (!console_wait_key()) fatal_error(L"Unable to delete file.");
    }
    // Dropped once the file is gone, so that a later Ctrl-C cannot delete another file created
    // under the same name.
    platform_cleanup_forget(cleanup_id);
    text_release(&name);
    return 0;
}
