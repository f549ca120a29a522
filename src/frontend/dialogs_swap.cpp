// The mode and swap-disk dialogs, and the three Advanced Swap memory dialogs
// (memory cap, Min I/O Size, I/O buffer per disk).
#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

// "Bytes: " in bright cyan, the size typed in bright yellow.
static uint64_t read_bytes_answer() {
    print_colored(11, L"Bytes: ");
    // Set after the prompt because print_colored returns to attribute 7, which would undo an
    // earlier change.
    console_set_attribute(14);
    uint64_t value = console_read_size();
    console_set_attribute(7);
    return value;
}

// Works out the needs of each offered mode afresh, since the figures held in the record describe
// the current mode. The record stays unchanged until settings_set_mode at the end.
void menu_select_mode(ComputeSettings* s) {
    console_print(L"Select a Mode:");
    console_print(L"\n\n");
    console_print(L"Option      Mode                Memory    Disk Memory");
    console_print(L"\n\n");
    uint64_t n = settings_precision_of(s->decimal_digits);
    uint32_t k = s->thread_exponent;
    // These bytes do not depend on the mode, so they are summed once and added to each row.
    // Saturating sums keep an enormous size at the maximum instead of wrapping to a small one.
    uint64_t fixed = saturating_add(saturating_add(s->twiddle_bytes, s->overhead_bytes),
                                    settings_process_bytes(k));
    // Every mode the size allows is offered, whatever the constant: a mode
    // the constant cannot run is refused by the settings screen's Start row
    // with the constant's own text.
    uint32_t rows = 1;
    // The offered modes run from 1 up to rows without gaps, so the same number bounds the loop and
    // the accepted answer. A size that reaches the second limit gets all three rows.
    if (s->decimal_digits >= BASIC_SWAP_MIN_DIGITS) rows = 2;
    if (s->decimal_digits >= ADVANCED_SWAP_MIN_DIGITS) rows = 3;
    for (uint32_t r = 1; r <= rows; r++) {
        uint64_t memory = 0, disk = 0;
        // The row number doubles as the mode number given to the estimator.
        memest_by_precision(s->constant_id, n, (int32_t)s->algorithm, k, (int32_t)r, &memory,
                            &disk);
        memory = saturating_add(memory, fixed);
        if (r == 3) {
            // With no disks listed, one disk at the default path is used, so the buffer minimum is
            // worked out for one.
            uint64_t disks = s->swap_disk_count > 0 ? s->swap_disk_count : 1;
            // Advanced Swap also needs its smallest working buffer and the I/O buffers of the
            // disks. The buffer minimum is called with the same arguments as in
            // menu_advswap_memory_cap, so the two must be kept alike for this row to agree with
            // that dialog.
            memory = saturating_add(
                memory, advswap_min_buffer_bytes(s->precision_words, k, disks, s->min_io_size));
            memory = saturating_add(
                memory, saturating_disks_times(s->swap_disk_count, s->io_buffer_per_disk));
        }
        console_set_attribute(10);
        // Entry 0 is a filler that lets the mode number index the table directly.
        static const wchar_t* const ROW_TEXT[4] = {nullptr, L" 1      Ram Only                ",
                                                   L" 2      Basic Disk Swapping     ",
                                                   L" 3      Advanced Disk Swapping  "};
        console_print(ROW_TEXT[r]);
        console_set_attribute(14);
        console_print_bytes(memory, 0);
        // The Ram Only row has no disk column, so its disk figure is not printed.
        if (r == 2) {
            console_print(L"    ");
            console_print_bytes(disk, 0);
        } else if (r == 3) {
            console_print(L"*   ");
            console_print_bytes(disk, 0);
            console_set_attribute(11);
            console_print(L"  (beta)");
            console_print(L"\n\n");
            console_print(L"*Memory usage in Advanced Swap Mode can be adjusted (up or down).");
        }
        console_print(L"\n");
    }
    console_set_attribute(7);
    console_print(L"\n");
    uint32_t mode = console_read_option(L"option: ", 1, rows);
    (void)settings_set_mode(s, mode); // every offered row fits the size
}

void menu_enter_swap_disks(ComputeSettings* s) {
    // The old list is dropped before the first question, so entering this dialog means typing the
    // paths again. Clearing the pointer and the count together leaves the record in the
    // default-path state.
    swap_disks_release(s->swap_disks);
    s->swap_disks = nullptr;
    s->swap_disk_count = 0;

    console_print(L"Enter the # of disks you wish to use:");
    console_print(L"\n\n");
    console_set_attribute(12);
    console_print(L"Note that in Advanced Swap mode, adding additional swapdisks will also\n"
                  L"increase memory usage.");
    console_set_attribute(7);
    console_print(L"\n\n");
    // An answer of 0 skips the path loop below and keeps the null list and zero count set above,
    // which the settings screen shows as the default path.
    uint32_t c = console_read_option(L"Disks (zero will use one disk at the default path): ", 0,
                                     4294967295u);
    console_print(L"Please enter the paths of each disk: (e.g. \"C:\" or \"C:/temp\" )\n"
                  L"Note: For maximum efficiency:\n"
                  L"        1 - The paths MUST be on separate physical disks.\n"
                  L"        2 - Each disk should be identical. (speed, size, brand...)\n"
                  L"        3 - Ideally, (though not required), the disks should be empty.\n");
    console_print(L"\n");
    wchar_t path[OUTPUT_PATH_MAX_CHARS + 1];
    // The index has no step in the loop header because it moves on after an accepted path alone. A
    // refused path is asked for again under the same number, and numbering starts at 0.
    for (uint32_t i = 0; i < c;) {
        console_print(L"Path ");
        run_print_u32(i);
        console_print(L": ");
        if (!read_writable_path(path)) continue;
        // Two disks in one folder would give their files one path: the
        // second disk's file of every swap number would meet the first's.
        uint32_t same = 0;
        // Searches the paths accepted so far and stops at the first match; same equal to i means
        // no match. For the first disk i is 0, so the bound fails before the still null list is
        // touched.
        while (same < i && !platform_same_folder(s->swap_disks->paths[same], path))
            same++;
        if (same < i) {
            console_print(L"Error: ");
            console_set_attribute(14);
            console_print(L"This folder is already Path ");
            run_print_u32(same);
            console_print(L".");
            console_set_attribute(7);
            console_print(L"\n");
            continue;
        }
        // The list is created with the first accepted path, so the pointer stays null when there
        // are no disks. Its fields are set here so that swap_disks_append starts from an empty
        // list.
        if (!s->swap_disks) {
            s->swap_disks = (SwapDiskList*)heap_alloc(nullptr, sizeof(SwapDiskList), 8);
            s->swap_disks->count = 0;
            s->swap_disks->paths = nullptr;
        }
        swap_disks_append(nullptr, s->swap_disks, path);
        // The record's own count is what the screen and the memory estimates here read, so it has
        // to grow with the list.
        s->swap_disk_count++;
        i++;
    }
    console_print(L"\n");
}

// Turns a cap on total memory into the working memory stored in the record. Suppose base is 100MB,
// the five-step buffer 50MB and the three-step buffer 80MB. The minimum is then 150MB and the
// recommendation 100 + max(2 * 50, 80) = 200MB. A typed 220MB stores 120MB of working memory,
// while 120MB is raised to 150MB and stores 50MB.
void menu_advswap_memory_cap(ComputeSettings* s) {
    uint64_t disks = s->swap_disk_count > 0 ? s->swap_disk_count : 1;
    // Everything in the total that the cap cannot shrink: I/O buffers, twiddle bytes, overhead and
    // the process's own memory for this thread count.
    uint64_t base = saturating_add(
        saturating_add(saturating_disks_times(s->swap_disk_count, s->io_buffer_per_disk),
                       s->twiddle_bytes),
        saturating_add(s->overhead_bytes, settings_process_bytes(s->thread_exponent)));
    uint64_t five =
        advswap_min_buffer_bytes(s->precision_words, s->thread_exponent, disks, s->min_io_size);
    uint64_t three =
        advswap_three_step_bytes(s->precision_words, s->thread_exponent, disks, s->min_io_size);
    uint64_t minimum = saturating_add(base, five);
    // Doubling stops at the largest 64-bit value when five is more than half of it, where a plain
    // product would wrap.
    uint64_t twice = five > ~(uint64_t)0 / 2 ? ~(uint64_t)0 : 2 * five;
    // Takes the larger of the two, so the recommendation covers the three-step buffer and is not
    // below the minimum.
    uint64_t recommended = saturating_add(base, twice > three ? twice : three);

    console_print(L"\n\n");
    print_colored(13, L"Advanced Swap Memory Options:");
    console_print(L"\n\n");
    print_colored(11, L"Please Select a Memory Cap:");
    console_print(L"\n");
    console_print(L"Generally speaking, the more memory you allow, the faster it will run.");
    console_print(L"\n\n");
    print_colored(10, L"Minimum     (5-step convolution):   ");
    console_set_attribute(14);
    console_print_bytes(minimum, 0);
    console_set_attribute(7);
    console_print(L"\n");
    print_colored(10, L"Recommended (3-step convolution):   ");
    console_set_attribute(14);
    console_print_bytes(recommended, 1);
    console_set_attribute(7);
    console_print(L"\n\n");
    console_print(L"Note that if the minimum here is already too high, you may wish to\nmodify the "
                  L"\"I/O buffer\" and \"Min I/O Size\" options.\n\nBe aware that severe "
                  L"performance degradation may occur if either one\nof those settings are set "
                  L"too low.\n");
    console_print(L"\n\n");
    console_print(L"Enter a memory limit: (e.g. 768MB, 2.5GB, etc...)");
    console_print(L"\n");
    uint64_t value = read_bytes_answer();
    console_print(L"\n\n");
    // A cap that is too low is raised without asking again. It also protects the subtraction
    // below: minimum is at least base, so value - base cannot wrap below zero.
    if (value < minimum) value = minimum;
    s->working_memory = value - base;
    // Brings the memory figures in line with the new working memory.
    settings_estimate(s);
}

// Stores the size and leaves the estimate to the next pass of the settings loop. The value feeds
// the buffer sizes used by menu_advswap_memory_cap, so changing it can move the minimum and the
// recommendation shown there.
void menu_advswap_min_io_size(ComputeSettings* s) {
    console_print(L"\n\n");
    print_colored(13, L"Advanced Swap I/O Buffer:");
    console_print(L"\n\n");
    console_print(L"This setting controls the minimum sequential access block when\nperforming "
                  L"non-sequential access to disk.");
    console_print(L"\n\n");
    print_colored(14, L"  This setting is used to determine when the program should trade disk "
                      L"seeks\nfor more I/Os. This setting only matters on extremely large "
                      L"computations\nwhere disk access becomes extremely non-sequential.");
    console_print(L"\n\n");
    console_print(L"  Generally speaking, you want this value to be as small as possible "
                  L"without\nincurring significant seek penalty.\n\n  If you are using SSDs "
                  L"(Solid State Disks), feel free to decrease this\nvalue (to its minimum of "
                  L"256KB). Note that the use of SSDs is not recommended\ndue to the amount of "
                  L"write-wear that this program may subject them to.\n");
    console_print(L"\n");
    print_colored(12, L"  Unless you know what you are doing, it's best to leave this option at "
                      L"its\ndefault. Nevertheless, it can be tuned to increase performance.");
    console_print(L"\n\n");
    console_print(L"Current Size: ");
    console_set_attribute(14);
    console_print_bytes(s->min_io_size, 0);
    console_set_attribute(7);
    console_print(L"\n");
    console_print(L"Enter a minimum sequential access size: (e.g. 32MB, 64MB, etc...)");
    console_print(L"\n");
    uint64_t value = read_bytes_answer();
    console_print(L"\n\n");
    // A smaller answer is raised to the minimum without a message, unlike the I/O buffer dialog,
    // which refuses it and asks again.
    s->min_io_size = value > MIN_IO_SIZE_MINIMUM ? value : MIN_IO_SIZE_MINIMUM;
}

// The size is per disk, so the total grows with the number of disks: 256KB on four disks comes to
// 1MB. That total is part of the fixed base in menu_advswap_memory_cap, so a larger buffer raises
// the minimum cap.
void menu_advswap_io_buffer(ComputeSettings* s) {
    console_print(L"\n\n");
    print_colored(13, L"Advanced Swap I/O Buffer:");
    console_print(L"\n\n");
    console_print(L"Advanced Swap Mode uses an I/O buffer to manage all swap operations.\nThe "
                  L"larger this buffer is, the higher the efficiency of I/Os.\n\nThe default "
                  L"value is 256KB per swap disk.");
    console_print(L"\n\n");
    print_colored(12,
                  L"Be aware that setting this buffer too small can lead to severe\nperformance "
                  L"degradation when OS buffering is disabled.\n\nSetting this buffer too "
                  L"large can confuse the OS prefetcher and lead\nto a 4x slowdown for "
                  L"non-sequential writes.\n\nUnless you plan on tweaking the OS's buffering "
                  L"settings, it's usually\nbest to leave this option at its default 256KB.");
    console_print(L"\n\n");
    console_print(L"Enter a buffer size per swapdisk: (e.g. 32MB, 1.5GB, etc...)");
    console_print(L"\n");
    for (;;) {
        uint64_t value = read_bytes_answer();
        // The one way out of the loop. The record is written after this test, so a refused size
        // leaves the earlier setting in place.
        if (value >= IO_BUFFER_MINIMUM) {
            console_print(L"\n\n");
            s->io_buffer_per_disk = value;
            return;
        }
        print_colored(12, L"Below Minimum");
        console_print(L"\n\n");
    }
}
