// Text buffers: growth by doubling, appenders, owners across heaps, copies.
#include "runtime/runtime.h"

#include <gtest/gtest.h>
#include <string>

// A buffer starts on a heap, or on null, is filled by appenders that are handed a heap again on
// each call, and is released at the end. Its length counts no terminator, so this helper builds
// the string from data and length, which also keeps zero bytes in the comparison. The live block
// counts show whether growth and release gave old blocks back, and a heap is destroyed after its
// blocks are freed.
static std::string bytes(const ByteTextBuffer& b) {
    return std::string(b.data, b.length);
}

TEST(Text, WideGrowthKeepsCharacters) {
    Heap h;
    heap_init(nullptr, &h, 1 << 16);
    WideTextBuffer w;
    text_wide_init(&h, &w);
    EXPECT_EQ(w.capacity, 16u);
    // Sixteen characters fill the first block exactly; growth waits for the seventeenth.
    for (int i = 0; i < 16; ++i)
        text_wide_append_char(&h, &w, (wchar_t)(L'a' + i));
    EXPECT_EQ(w.capacity, 16u);
    wchar_t* before = w.data;
    text_wide_append_str(&h, &w, L""); // empty: nothing changes
    EXPECT_EQ(w.data, before);
    EXPECT_EQ(w.length, 16u);
    text_wide_append_char(&h, &w, L'q');
    EXPECT_EQ(w.capacity, 32u);
    EXPECT_EQ(std::wstring(w.data, w.length), L"abcdefghijklmnopq");
    // One block after growing from 16 to 32 means the old block went back to the heap.
    EXPECT_EQ(h.live_blocks, 1u);
    text_release(&w);
    EXPECT_EQ(h.live_blocks, 0u);
    heap_destroy(&h);
}

TEST(Text, ByteAppenders) {
    ByteTextBuffer b;
    text_bytes_init(nullptr, &b);
    text_bytes_append_u32(nullptr, &b, 0);
    text_append_char(nullptr, &b, ' ');
    text_bytes_append_u32(nullptr, &b, 4294967295u);
    text_append_char(nullptr, &b, ' ');
    text_bytes_append_u64(nullptr, &b, ~0ull);
    text_append_char(nullptr, &b, ' ');
    // 999 and 1000 sit on either side of the first comma.
    for (uint64_t v : {0ull, 999ull, 1000ull, 50000000ull, ~0ull}) {
        text_bytes_append_u64_grouped(nullptr, &b, v);
        text_append_char(nullptr, &b, '/');
    }
    // U+0142 is cut to 0x42, which is 'B'.
    text_bytes_append_wide(nullptr, &b, L"A\u0142"); // low 8 bits of each character
    text_bytes_append_str(nullptr, &b, "\r\n");
    // A zero is stored and counted like other characters, so the expected string ends with one.
    text_append_char(nullptr, &b, 0);
    EXPECT_EQ(bytes(b), std::string("0 4294967295 18446744073709551615 "
                                    "0/999/1,000/50,000,000/18,446,744,073,709,551,615/AB\r\n") +
                            std::string(1, '\0'));
    text_release(&b);
}

// The unit changes at 1000, not at 1024: 1000 / 1024 = 0.976 reads 0.97 KB, cut rather than
// rounded. For 2^30 - 4096 bytes mode 0 cuts to 0.99 GB, while mode -1 gives 1.00 GB.
TEST(Text, SizeAppender) {
    struct Case {
        uint64_t bytes;
        int32_t mode;
        const char* text;
    } cases[] = {{999, 0, "999 bytes"},
                 {1000, 0, "0.97 KB"},
                 {1024, 0, "1.00 KB"},
                 {102400, 0, "100 KB"},
                 {1048575, 0, "0.99 MB"},
                 {1ull << 33, 0, "8.00 GB"},
                 {(1ull << 30) - 4096, -1, "1.00 GB"},
                 {(1ull << 30) - 4096, 0, "0.99 GB"},
                 {(7ull << 30) / 2, -1, "3.50 GB"}};
    for (const Case& c : cases) {
        ByteTextBuffer b;
        text_bytes_init(nullptr, &b);
        text_bytes_append_size(nullptr, &b, c.bytes, c.mode);
        EXPECT_EQ(bytes(b), c.text);
        text_release(&b);
    }
}

TEST(Text, WideNumbersAndNarrow) {
    WideTextBuffer w;
    text_wide_init(nullptr, &w);
    text_wide_append_str(nullptr, &w, L"Validation - Pi - ");
    text_wide_append_u64_grouped(nullptr, &w, 1000000);
    // The byte 0xE9 becomes the single character U+00E9; it is not decoded as UTF-8.
    text_wide_append_narrow(nullptr, &w, ".txt\xe9");
    text_append_u32_wide(nullptr, &w, 42);
    EXPECT_EQ(std::wstring(w.data, w.length), L"Validation - Pi - 1,000,000.txt\u00e942");
    text_release(&w);
}

// A typed folder before a file name: only "/" separates, so a trailing
// backslash is part of the folder's name and gets its "/" like any other.
TEST(Text, FolderBeforeAFileName) {
    const struct {
        const wchar_t* folder;
        const wchar_t* path;
    } cases[] = {{nullptr, L"f"},        {L"", L"f"},         {L"sw", L"sw/f"},
                 {L"sw/", L"sw/f"},      {L"/", L"/f"},       {L"sw\\", L"sw\\/f"},
                 {L"C:\\tmp", L"C:\\tmp/f"}};
    for (const auto& c : cases) {
        WideTextBuffer w;
        text_wide_init(nullptr, &w);
        text_wide_append_folder(nullptr, &w, c.folder);
        text_wide_append_str(nullptr, &w, L"f");
        // The path is read back as a C string below, so the terminator has to be appended by hand.
        text_wide_append_char(nullptr, &w, 0);
        EXPECT_EQ(std::wstring(w.data), c.path) << (c.folder ? c.folder : L"(null)");
        text_release(&w);
    }
}

TEST(Text, GrowthTakesFromTheGivenHeapAndFreesToTheOwner) {
    Heap a, b;
    heap_init(nullptr, &a, 1 << 14);
    heap_init(nullptr, &b, 1 << 14);
    ByteTextBuffer t;
    text_bytes_init(&a, &t);
    EXPECT_EQ(a.live_blocks, 1u);
    // The 17th character no longer fits in 16: the new block comes from b and the old one returns
    // to a, its owner.
    for (int i = 0; i < 17; ++i)
        text_append_char(&b, &t, 'x'); // grows through b
    EXPECT_EQ(a.live_blocks, 0u);
    EXPECT_EQ(b.live_blocks, 1u);
    // 17 + 16 = 33 characters pass the capacity of 32, so the last one moves the text out of b.
    for (int i = 0; i < 16; ++i)
        text_append_char(nullptr, &t, 'y'); // and through null
    EXPECT_EQ(b.live_blocks, 0u);
    EXPECT_EQ(bytes(t), std::string(17, 'x') + std::string(16, 'y'));
    text_release(&t);
    heap_destroy(&a);
    heap_destroy(&b);
}

TEST(Text, Copies) {
    Heap h;
    heap_init(nullptr, &h, 1 << 12);
    char* e = text_dup_narrow(&h, "");
    EXPECT_EQ(e[0], 0);
    wchar_t* w = text_dup_wide(&h, L"path/\u00e9");
    EXPECT_EQ(std::wstring(w), L"path/\u00e9");
    EXPECT_EQ(h.live_blocks, 2u);
    heap_free(e);
    heap_free(w);
    char* n = text_dup_narrow(nullptr, "abc");
    EXPECT_STREQ(n, "abc");
    // heap_free is given no heap, so the same call serves blocks from h and from null.
    heap_free(n);
    heap_destroy(&h);
}
