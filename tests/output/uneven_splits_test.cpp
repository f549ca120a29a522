// Digit text formatted in parts on threads, one per processor of the
// affinity mask (3, 5, 6, 7, 12 or 15 on common machines), in counts that do
// not divide the text: the parts and the text files written through them
// against text made word by word here.
#include <sched.h>

#include <algorithm>
#include <vector>

#include "output/output_internal.h"
#include "harness/processors.h"
#include "output_test_util.h"

namespace {

constexpr uint64_t MIB = uint64_t(1) << 20;
// Processor counts whose parts do not divide a slice of the text.
const uint32_t UNEVEN_COUNTS[] = {3, 5, 6, 7, 12, 15};

// Digit words for the radix (decimal words below 10^9), top word `top`.
std::vector<uint32_t> digit_words(uint64_t length, int32_t radix, uint32_t top) {
    std::vector<uint32_t> w(length);
    uint64_t s = 0x9E3779B97F4A7C15ull;
    for (auto& v : w) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        v = radix == 10 ? uint32_t(s % 1000000000u) : uint32_t(s >> 32);
    }
    w[0] = radix == 10 ? 999999999u : 0xFFFFFFFFu; // the all-nines (all-ones) word
    w[1] = 0;
    w.back() = top;
    return w;
}

// The first `digits` digits of the words from the top word down, word by
// word, then "0" digits.
std::string words_text(const std::vector<uint32_t>& w, int32_t radix, uint64_t digits) {
    const uint32_t per = radix == 10 ? 9 : 8;
    std::string t(digits, '0');
    uint64_t at = 0;
    for (size_t i = w.size(); i-- > 0 && at < digits;) {
        char b[9];
        uint32_t v = w[i];
        for (uint32_t j = per; j-- > 0;) {
            uint32_t d = radix == 10 ? v % 10 : v & 15;
            v = radix == 10 ? v / 10 : v >> 4;
            b[j] = "0123456789abcdef"[d];
        }
        uint64_t take = std::min<uint64_t>(per, digits - at);
        t.replace(at, take, b, take);
        at += take;
    }
    return t;
}

// The first byte at which a and b differ (their common length when none).
size_t first_difference(const char* a, const char* b, size_t n) {
    return size_t(std::mismatch(a, a + n, b).first - a);
}

// The calling thread limited to the first `count` processors of its mask
// for the life of the record (sysinfo_logical_processors() reads the mask).
struct Affinity {
    cpu_set_t saved;
    bool ok = false;
    explicit Affinity(uint32_t count) {
        const std::vector<int> ids = test_processors();
        if (ids.size() < count || sched_getaffinity(0, sizeof saved, &saved) != 0) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (uint32_t i = 0; i < count; i++)
            CPU_SET(ids[i], &set);
        ok = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~Affinity() {
        if (ok) sched_setaffinity(0, sizeof saved, &saved);
    }
};

struct Pool {
    Heap heap;
    explicit Pool(uint64_t bytes) { heap_init(nullptr, &heap, bytes); }
    ~Pool() { heap_destroy(&heap); }
};

} // namespace

// Each part of a slice past 2 MiB, the slice not a multiple of the part
// count: the parts must tile the slice exactly, from any digit position,
// into the words' zero digits past the lowest word too, and write nothing
// outside it.
TEST(DigitFormat, UnevenPartCountsTileTheSlice) {
    struct Case {
        uint32_t parts;
        uint64_t p;     // first digit
        int64_t beyond; // digits of the slice past the lowest word (<= 0: none)
    };
    const Case cases[] = {
        {3, 0, 0},   {5, 4, 0},   {6, 13, 0}, {7, 9 * 1001 + 5, 0},
        {12, 1, 0},  {15, 7, 0},  {7, 0, int64_t(3 * MIB + 11)}, {1, 3, 0},
    };
    for (int32_t radix : {10, 16}) {
        const uint32_t per = radix == 10 ? 9 : 8;
        // Enough words for the longest slice (15 parts of 2 MiB and more).
        const uint64_t words = (15 * (2 * MIB + 64) + 9 * 1001 + 64) / per;
        std::vector<uint32_t> w = digit_words(words, radix, 0x31u);
        const uint64_t all = words * per;
        const std::string text = words_text(w, radix, all + 4 * MIB);
        std::vector<char> out;
        for (const Case& c : cases) {
            // n % parts = parts - 1, each part 2 MiB and more.
            uint64_t n = uint64_t(c.parts) * (2 * MIB + 37) + c.parts - 1;
            uint64_t p = c.beyond > 0 ? all + uint64_t(c.beyond) - n : c.p;
            out.assign(n + 64, '#');
            digits_format_parts(out.data() + 32, w.data(), w.size(), radix, p, n, c.parts);
            size_t at = first_difference(out.data() + 32, text.data() + p, size_t(n));
            EXPECT_EQ(at, n) << "radix " << radix << ", " << c.parts << " parts from digit " << p
                             << ": first difference at byte " << at << " of " << n;
            EXPECT_EQ(std::string(out.data(), 32), std::string(32, '#'));
            EXPECT_EQ(std::string(out.data() + 32 + n, 32), std::string(32, '#'))
                << "radix " << radix << ", " << c.parts << " parts: bytes past the slice";
        }
    }
}

// The writers take their part count from the processors the run may use:
// a decimal and a hexadecimal file written under an affinity mask of each
// uneven count the machine has, with a buffer that holds the whole body, so
// that one slice of count parts of 2 MiB and more, not dividing it, makes
// the file.
TEST(DigitFormat, TextFilesOnUnevenProcessorCounts) {
    const uint64_t longest = 15 * (2 * MIB + 48) + 64;
    const std::string dir = test_dir();
    int ran = 0;
    for (int32_t radix : {10, 16}) {
        const uint32_t per = radix == 10 ? 9 : 8;
        std::vector<uint32_t> w = digit_words(longest / per + 2, radix, 3);
        // The digits after the point: the words below the top word "3".
        const std::string text = words_text(w, radix, longest + 2 * per).substr(per);
        for (uint32_t count : UNEVEN_COUNTS) {
            Affinity mask(count);
            if (!mask.ok) continue;
            ASSERT_EQ(sysinfo_logical_processors(), count);
            // A body of 16 m digits with 16 m mod count != 0: the "3" and the
            // tail of 2 + 5 digits around it.
            uint64_t body = 16 * (uint64_t(count) * (2 * MIB / 16 + 3) + 1);
            uint64_t T = body + 2 + 5;
            Pool pool(2 * body + 4 * MIB);
            std::string path = dir + "uneven.txt";
            int64_t exponent = 1 - int64_t(w.size());
            if (radix == 10) {
                DecimalWords d{w.data(), exponent, w.size()};
                char last[104];
                digits_write_dec_txt(&pool.heap, &d, T, wide(path).c_str(), last, 0);
                EXPECT_EQ(std::string(last), text.substr(T - 1 - 100, 100)) << count;
            } else {
                BigFloat x{};
                x.sign = 1;
                x.exponent = exponent;
                x.mantissa.words = w.data(); // resident: the writer reads it in place
                x.mantissa.length = x.mantissa.capacity = w.size();
                digits_write_hex_txt(&pool.heap, &x, T, wide(path).c_str(), 0);
            }
            std::string got = read_file(path);
            std::string expect = "3." + text.substr(0, T - 1);
            ASSERT_EQ(got.size(), expect.size()) << "radix " << radix << ", " << count;
            size_t at = first_difference(got.data(), expect.data(), got.size());
            EXPECT_EQ(at, got.size()) << "radix " << radix << " on " << count
                                      << " processors: first difference at byte " << at;
            ran++;
        }
    }
    if (ran == 0) GTEST_SKIP() << "no uneven processor count fits this machine's mask";
}

// The compressor packs whole words straight from its text chunks and leaves
// each block's last word to the digit-by-digit path, which closes the block:
// its files must be those of the digit puts, byte for byte, on block sizes
// that are whole words (19 k decimal digits, 16 k hexadecimal ones, such as
// 1,000,000) and ones that are not, from chunks that end inside a word and
// chunks that span whole blocks.
TEST(TqzPacking, ChunkedTextMatchesTheDigitPutsOnEveryBlockSize) {
    struct Case {
        int32_t radix;
        uint64_t blocksize;
        uint64_t chunk;
    };
    const Case cases[] = {
        {10, 19 * 110377, MIB},     {10, 2 * MIB + 5, 999999}, {10, 19 * 110377, 7 * MIB},
        {16, 1000000, MIB},         {16, 2 * MIB, 777777},     {16, 2 * MIB + 3, MIB},
    };
    const std::string dir = test_dir();
    Pool pool(16 * MIB);
    int round = 0;
    for (const Case& c : cases) {
        const uint64_t total = 3 * c.blocksize + 12345; // four blocks, the last short
        std::string text(total, '0');
        uint64_t s = 0x2545F4914F6CDD1Dull + uint64_t(round);
        for (char& ch : text) {
            s ^= s << 13, s ^= s >> 7, s ^= s << 17;
            ch = "0123456789abcdef"[(s >> 40) % uint64_t(c.radix)];
        }
        const std::string first = "3." + text.substr(0, 50);
        const std::string chunked = "c" + std::to_string(round), single = "d" + std::to_string(round);
        round++;
        TqzWriter w;
        tqz_writer_open(&pool.heap, &w, "Test Constant", "T", c.radix, first.c_str(), total,
                        c.blocksize, wide(dir).c_str(), wide(chunked).c_str());
        for (uint64_t at = 0; at < total; at += c.chunk)
            ASSERT_TRUE(tqz_put_digit_chars(&w, text.data() + at, std::min(c.chunk, total - at)));
        c.radix == 10 ? tqz_finish_dec(&w) : tqz_finish(&w);
        tqz_writer_open(&pool.heap, &w, "Test Constant", "T", c.radix, first.c_str(), total,
                        c.blocksize, wide(dir).c_str(), wide(single).c_str());
        for (char ch : text) {
            uint32_t d = ch <= '9' ? uint32_t(ch - '0') : uint32_t(ch - 'a' + 10);
            c.radix == 10 ? tqz_put_dec_digit(&w, d) : tqz_put_hex_digit(&w, d);
        }
        c.radix == 10 ? tqz_finish_dec(&w) : tqz_finish(&w);
        const std::string tag = c.radix == 10 ? " - Dec - " : " - Hex - ";
        for (int block = 0; block < 4; block++) {
            const std::string file = "/T" + tag + std::to_string(block) + ".tqz";
            std::string a = read_file(dir + chunked + file), b = read_file(dir + single + file);
            ASSERT_FALSE(b.empty()) << single + file;
            EXPECT_TRUE(a == b) << "radix " << c.radix << ", blocks of " << c.blocksize
                                << ", chunks of " << c.chunk << ": block " << block << " differs ("
                                << a.size() << " bytes against " << b.size() << ")";
        }
    }
}
