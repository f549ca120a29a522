// Plain text digit files and the buffered writer: the layout byte for byte,
// the digit count rule and the read-back of the last digits.
#include <vector>

#include "output_test_util.h"

namespace {

struct Pool {
    Heap heap;
    explicit Pool(uint64_t bytes = uint64_t(4) << 20) { heap_init(nullptr, &heap, bytes); }
    ~Pool() { heap_destroy(&heap); }
};

BigFloat hex_number(Heap* heap, std::vector<uint32_t> w, int64_t exponent) {
    BigFloat x{};
    x.sign = 1;
    x.exponent = exponent;
    x.mantissa.length = w.size();
    x.mantissa.capacity = w.size() + 2;
    x.mantissa.words = w.empty() ? nullptr : heap_alloc_words(heap, w.size() + 2);
    for (size_t i = 0; i < w.size(); i++) x.mantissa.words[i] = w[i];
    return x;
}

std::string write_hex(Heap* heap, std::vector<uint32_t> w, int64_t exponent, uint64_t T,
                      const std::string& path) {
    BigFloat x = hex_number(heap, w, exponent);
    digits_write_hex_txt(heap, &x, T, wide(path).c_str(), 0);
    mantissa_release(&x.mantissa);
    return read_file(path);
}

std::string write_dec(Heap* heap, std::vector<uint32_t> w, int64_t exponent, uint64_t T,
                      const std::string& path, std::string* last = nullptr) {
    DecimalWords d{w.data(), exponent, w.size()};
    char tail[104] = "unchanged";
    digits_write_dec_txt(heap, &d, T, wide(path).c_str(), tail, 0);
    if (last) *last = tail;
    return read_file(path);
}

}  // namespace

TEST(TextWriters, Layouts) {
    Pool pool;
    std::string p = test_dir() + "x.txt";
    Heap* h = &pool.heap;
    // Pi with 5 decimal digits after the point: T = 5 + 1 integer digit.
    std::string last;
    EXPECT_EQ(write_dec(h, {141592653u, 3u}, -1, 6, p, &last), "3.14159");
    EXPECT_EQ(last, "14159");
    EXPECT_EQ(write_dec(h, {693147180u}, -1, 5, p, &last), "0.69314");
    EXPECT_EQ(last, "69314");
    // Leading zeros after the point are written, not counted.
    EXPECT_EQ(write_dec(h, {1230000u}, -1, 3, p, &last), "0.00123");
    EXPECT_EQ(last, "00123");
    // T = 0: "0." below 1; the integer part and point still for I = 1.
    EXPECT_EQ(write_dec(h, {693147180u}, -1, 0, p), "0.");
    EXPECT_EQ(write_dec(h, {141592653u, 3u}, -1, 0, p), "3.");
    // Zero is "0" and leaves the last digits alone.
    EXPECT_EQ(write_dec(h, {}, 0, 10, p, &last), "0");
    EXPECT_EQ(last, "unchanged");
    // Other I: power form with the whole top word, leading zeros included;
    // counting starts at its first non-zero digit.
    EXPECT_EQ(write_dec(h, {5u, 7u}, 0, 10, p), "1000000000^2 * 0.000000007000000005");
    EXPECT_EQ(write_hex(h, {0xABCu, 0x1Fu}, 0, 10, p), "4294967296^2 * 0.0000001f00000abc");
    EXPECT_EQ(write_hex(h, {0xDEADBEEFu}, -2, 4, p), "4294967296^-1 * 0.deadbeef");
    // Beyond the words: "0" digits up to T.
    EXPECT_EQ(write_hex(h, {0x80000000u, 0x1u}, -1, 12, p), "1.80000000000");
    EXPECT_EQ(write_hex(h, {0x9E3779B9u, 1u}, -1, 9, p), "1.9e3779b9");
}

TEST(TextWriters, LongBodyAndReadBackOfTheLast100) {
    Pool pool;
    std::string p = test_dir() + "long.txt";
    std::vector<uint32_t> w(1000);
    for (size_t i = 0; i < w.size(); i++) w[i] = uint32_t((i * 123456789u) % 1000000000u);
    w.back() = 2;
    std::string last;
    std::string text = write_dec(&pool.heap, w, -999, 8000 + 1, p, &last);
    ASSERT_EQ(text.size(), 2 + 8000u);
    EXPECT_EQ(text.substr(0, 2), "2.");
    EXPECT_EQ(last, text.substr(text.size() - 100));
    // Digits of word i (below the top) sit at 9*(998 - i) after the point.
    char word[10];
    std::snprintf(word, sizeof word, "%09u", w[500]);
    EXPECT_EQ(text.substr(2 + 9 * (998 - 500), 9), word);
}

// Long files, whose body is formatted in slices on threads (from 1 MiB a
// thread) and crosses full-buffer writes (a 5 MiB pool gives a buffer of
// about 2.5 MiB, 1.9 MiB beside the hexadecimal words), against
// the words printed one by one with printf; every form of the head, bodies
// that end inside a word, at a word's end and past the last word.
TEST(TextWriters, LongFilesMatchTheWordsPrintedOneByOne) {
    Pool pool(5 << 20);
    std::string p = test_dir() + "big.txt";
    const size_t n = 500000; // 4.5 million decimal, 4 million hex digits
    std::vector<uint32_t> dec(n), hex(n);
    uint64_t s = 88172645463325252ull;
    for (size_t i = 0; i < n; i++) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        dec[i] = uint32_t(s % 1000000000u);
        hex[i] = uint32_t(s >> 32);
    }
    dec[0] = 999999999u; // the all-nines and all-ones words, and a zero one
    hex[0] = 0xFFFFFFFFu;
    dec[1] = hex[1] = 0;
    auto words_text = [&](const std::vector<uint32_t>& w, bool is_hex) {
        std::string t;
        char b[12];
        for (size_t i = w.size(); i-- > 0;) {
            std::snprintf(b, sizeof b, is_hex ? "%08x" : "%09u", w[i]);
            t += b;
        }
        return t;
    };
    struct Case {
        bool is_hex;
        uint32_t top;     // the top word
        int64_t exponent; // below the point: -(length - 1) for I = 1, -length for I = 0
        int64_t beyond;   // digits asked past the last word (negative: fewer)
    };
    const std::string dec_rest = words_text(dec, false).substr(9);
    const std::string hex_rest = words_text(hex, true).substr(8);
    const Case cases[] = {
        {false, 3u, -int64_t(n - 1), -5},    {false, 3u, -int64_t(n - 1), 0},
        {false, 3u, -int64_t(n - 1), 37},    {false, 1234u, -int64_t(n), -1000001},
        {false, 7u, 1 - int64_t(n) + 1, -8}, {true, 1u, -int64_t(n - 1), -3},
        {true, 0xABCu, -int64_t(n), 21},     {true, 0x1Fu, 2 - int64_t(n), 0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> w = c.is_hex ? hex : dec;
        w.back() = c.top;
        const uint32_t per = c.is_hex ? 8 : 9;
        char top_text[12];
        std::snprintf(top_text, sizeof top_text, c.is_hex ? "%08x" : "%09u", c.top);
        std::string all = top_text + (c.is_hex ? hex_rest : dec_rest);
        int64_t I = c.exponent + int64_t(n);
        // The digits after the point the file holds, and the expected bytes.
        std::string expect;
        uint64_t T;
        if (I == 1) {
            std::string top = all.substr(0, per);
            top = top.substr(top.find_first_not_of('0'));
            uint64_t after = uint64_t(int64_t(per) * int64_t(n - 1) + c.beyond);
            T = top.size() + after;
            std::string frac = all.substr(per) + std::string(c.beyond > 0 ? c.beyond : 0, '0');
            expect = top + "." + frac.substr(0, after);
        } else if (I == 0) {
            size_t lead = all.find_first_not_of('0');
            uint64_t after = uint64_t(int64_t(per) * int64_t(n) + c.beyond);
            T = after - lead;
            expect = "0." + (all + std::string(c.beyond > 0 ? c.beyond : 0, '0')).substr(0, after);
        } else {
            uint64_t after = uint64_t(int64_t(per) * int64_t(n) + c.beyond);
            T = after - all.find_first_not_of('0');
            expect = std::string(c.is_hex ? "4294967296^" : "1000000000^") + std::to_string(I) +
                     " * 0." +
                     (all + std::string(c.beyond > 0 ? c.beyond : 0, '0')).substr(0, after);
        }
        std::string got = c.is_hex ? write_hex(&pool.heap, w, c.exponent, T, p)
                                   : write_dec(&pool.heap, w, c.exponent, T, p);
        ASSERT_EQ(got.size(), expect.size())
            << "hex " << c.is_hex << " I " << I << " beyond " << c.beyond;
        size_t at = std::mismatch(got.begin(), got.end(), expect.begin()).first - got.begin();
        EXPECT_EQ(at, got.size()) << "first difference at byte " << at << ", hex " << c.is_hex
                                  << " I " << I << " beyond " << c.beyond;
    }
}

TEST(TextReader, OffsetsCountsAndSeek) {
    Pool pool;
    std::string d = test_dir();
    struct Case {
        std::string bytes;
        uint64_t offset, count;
    } cases[] = {{"3.14159", 2, 5}, {"1.5.25", 4, 2}, {"1000000000^2 * 0.0123", 17, 4}, {"7.", 2, 0},
                 {std::string(62, '1') + ".9", 63, 1}};
    for (const Case& c : cases) {
        write_file(d + "r.txt", c.bytes);
        TxtDigitReader r;
        digits_txt_reader_open(&pool.heap, &r, wide(d + "r.txt").c_str());
        EXPECT_EQ(r.data_offset, c.offset) << c.bytes;
        EXPECT_EQ(r.digit_count, c.count) << c.bytes;
        std::string got;
        for (uint64_t i = 0; i < c.count; i++) got += digits_txt_reader_next(&r);
        EXPECT_EQ(got, c.bytes.substr(c.offset));
        if (c.count) {
            digits_txt_reader_seek(&r, c.count - 1);
            EXPECT_EQ(digits_txt_reader_next(&r), c.bytes.back());
        }
        digits_txt_reader_close(&r);
    }
    write_file(d + "short.txt", "3.14159");
    TxtDigitReader r;
    digits_txt_reader_open(&pool.heap, &r, wide(d + "short.txt").c_str());
    EXPECT_EQ(std::string(r.head, 7), "3.14159");
    EXPECT_EQ((unsigned char)r.head[62], 0xFFu);
    digits_txt_reader_close(&r);
}

TEST(TextReader, Failures) {
    std::string d = test_dir();
    write_file(d + "nopoint.txt", std::string(63, '1') + ".5");
    write_file(d + "ok.txt", "3.14159");
    struct Case {
        std::string path, text;
    } cases[] = {{d + "missing.txt", "Path does not exist."},
                 {d, "The path names a folder, not a file."},
                 {"/dev/null", "The path names a device or other special file, not a file."},
                 {d + "nopoint.txt", "A decimal place was not found within the first 63 bytes"}};
    for (const Case& c : cases) {
        auto run = [&] {
            Heap h;
            heap_init(nullptr, &h, 1 << 20);
            TxtDigitReader r;
            digits_txt_reader_open(&h, &r, wide(c.path).c_str());
        };
        EXPECT_EXIT_OUTPUT(run(), "", 1, c.text);
    }
    // Reading past the end of the digits is a read fault, not a wild read.
    auto past_end = [&] {
        Heap h;
        heap_init(nullptr, &h, 1 << 20);
        TxtDigitReader r;
        digits_txt_reader_open(&h, &r, wide(d + "ok.txt").c_str());
        for (int i = 0; i < 6; i++) digits_txt_reader_next(&r);
    };
    EXPECT_EXIT_OUTPUT(past_end(), "", 1, "Read Fault");
}

TEST(BufferedFile, PutsAndTruncation) {
    std::string d = test_dir();
    std::string p = d + "f.txt";
    write_file(p, std::string(5000, 'x'));
    BufferedOutFile f;
    digits_file_create(nullptr, &f, wide(p).c_str());
    EXPECT_EQ(f.capacity, 512u);
    std::string expect;
    for (int i = 0; i < 1300; i++) {
        digits_file_put_byte(&f, uint8_t('a' + i % 26));
        expect += char('a' + i % 26);
    }
    digits_file_put_string(&f, "");
    digits_file_put_int(&f, 0);
    digits_file_put_int(&f, -5);
    digits_file_put_int(&f, INT64_MIN);
    digits_file_close(&f);
    EXPECT_EQ(read_file(p), expect + "0-5-9223372036854775808");
    BufferedOutFile e;
    digits_file_create(nullptr, &e, wide(p).c_str());
    digits_file_close(&e);
    EXPECT_EQ(read_file(p), "");
}

TEST(BufferedFile, UnopenablePathRetriesUntilInputEnds) {
    std::string p = test_dir() + "no/such/dir/f.txt";
    auto run = [&] {
        BufferedOutFile f;
        digits_file_create(nullptr, &f, wide(p).c_str());
    };
    EXPECT_EXIT_OUTPUT(run(), "", 1, "Unable to open or create file.");
}

TEST(BufferedFile, TooSmallPoolIsRefused) {
    std::string p = test_dir() + "f.txt";
    auto run = [&] {
        Heap h;
        heap_init(nullptr, &h, 256);
        heap_alloc(&h, 120, 8);
        BufferedOutFile f;
        digits_file_create(&h, &f, wide(p).c_str());
    };
    EXPECT_EXIT_OUTPUT(run(), "", 1, "Memory Allocation Failure.");
}
