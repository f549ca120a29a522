// Compressed digit files: the header byte for byte, word packing, block
// series, the reader, and a table of corrupt files.
#include <map>
#include <vector>

#include "output_test_util.h"

namespace {

// The result doubles as an offset: the tests compare it with the start of a file and take its size
// as the position of the first digit word. The version comes from tqz_version_text(), so a version
// change needs no edit here.
std::string expected_header(const std::string& name_long, const std::string& name_short,
                            int base, const std::string& first, uint64_t total, uint64_t blocksize,
                            uint64_t blocks, uint64_t id) {
    std::string h = "#Compressed Digit File\r\n\r\nFileVersion:\t1.0.0\r\n\r\n";
    h += "NameLong:\t" + name_long + "\r\nNameShort:\t" + name_short + "\r\n";
    h += "Base:\t" + std::to_string(base) + "\r\nFirstDigits:\t" + first + "\r\n";
    h += "TotalDigits:\t" + std::to_string(total) + "\r\n\r\n";
    h += "Program:\ttessary\r\nVersion:\t" + std::string(tqz_version_text()) + "\r\n\r\n";
    h += "Blocksize:\t" + std::to_string(blocksize) + "\r\nTotalBlocks:\t" + std::to_string(blocks);
    h += "\r\n\r\nBlockID:\t" + std::to_string(id) + "\r\n\r\nEndHeader\r\n\r\n";
    // The NUL after the final blank line is appended as a char, because a "\0" literal would be
    // taken as an empty C string and add nothing.
    h += '\0';
    return h;
}

// Shifting writes the low byte first whatever the machine's own byte order: 0x0102 gives the bytes
// 02 01 and then six zeros.
std::string le64(uint64_t w) {
    std::string s;
    for (int i = 0; i < 8; i++) s += char(w >> (8 * i));
    return s;
}

// Writes `digits` (characters) as a series in `dir` under `name`.
void write_series(const std::string& dir, const std::string& name, int radix,
                  const std::string& digits, uint64_t blocksize) {
    TqzWriter w;
    // substr() stops at the end of the text, so a series of 19 digits gets "3." and 19 digits here
    // instead of 50. Callers build their expected FirstDigits by the same rule.
    std::string first = "3." + digits.substr(0, 50);
    tqz_writer_open(nullptr, &w, "Test Constant", "T", radix, first.c_str(), digits.size(),
                    blocksize, wide(dir).c_str(), wide(name).c_str());
    for (char c : digits) {
        // Letters sort above '9' in ASCII, so one comparison separates the two ranges: '7' gives 7
        // and 'c' gives 12.
        uint32_t v = c <= '9' ? uint32_t(c - '0') : uint32_t(c - 'a' + 10);
        if (radix == 10) tqz_put_dec_digit(&w, v);
        else tqz_put_hex_digit(&w, v);
    }
    if (radix == 10) tqz_finish_dec(&w);
    else tqz_finish(&w);
}

// Reads `count` digits starting at the zero-based digit `from` and returns them in the characters
// write_series() takes, so the two can be compared directly. The radix comes from the opened
// header, not from the caller. Asking for more digits than remain ends the process with "No more
// digits left.", which CorruptFilesAreRefused relies on.
std::string read_series(const std::string& path, uint64_t from, uint64_t count) {
    TqzReader r;
    tqz_reader_open(nullptr, &r, wide(path).c_str());
    if (r.base == 10) tqz_reader_seek_dec(&r, from);
    else tqz_reader_seek_hex(&r, from);
    std::string s;
    for (uint64_t i = 0; i < count; i++) {
        uint64_t d = r.base == 10 ? tqz_reader_next_dec(&r) : tqz_reader_next_hex(&r);
        s += char(d < 10 ? '0' + d : 'a' + d - 10);
    }
    tqz_reader_destroy(&r);
    return s;
}

// A linear congruential generator that wraps at 2^32: the same length, radix and seed give the
// same digits on each run, so a failure can be repeated.
std::string pattern(size_t n, int radix, uint32_t seed) {
    std::string s;
    uint32_t x = seed;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the digit is taken from
        // the upper 16 bits.
        uint32_t d = (x >> 16) % uint32_t(radix);
        s += char(d < 10 ? '0' + d : 'a' + d - 10);
    }
    return s;
}

}  // namespace

TEST(TqzWriter, HeaderAndWordPacking) {
    std::string d = test_dir();
    std::string digits = "1415926535897932384626433832795028841971693993751058209749445923";  // 64
    std::string first = "3." + digits.substr(0, 50);
    // With a blocksize equal to the digit count there is one block, and it is written as pi.tqz
    // directly in the directory, not in a folder named after the series.
    write_series(d, "pi", 10, digits, 64);
    std::string f = read_file(d + "pi.tqz");
    std::string h = expected_header("Test Constant", "T", 10, first, 64, 64, 1, 0);
    // This has to be an ASSERT: once it holds, the file is at least h.size() bytes long, and the
    // substr() for the body below cannot throw.
    ASSERT_EQ(f.substr(0, h.size()), h);
    // 64 digits: three full words of 19 and a last word of 7 digits * 10^12.
    std::string body = le64(1415926535897932384ull) + le64(6264338327950288419ull) +
                       le64(7169399375105820974ull) + le64(9445923ull * 1000000000000ull);
    EXPECT_EQ(f.substr(h.size()), body);

    std::string hex = "243f6a8885a308d313198a2e037073";  // 30 digits: one word and 14 digits
    write_series(d, "hex", 16, hex, 30);
    std::string g = read_file(d + "hex.tqz");
    std::string hh = expected_header("Test Constant", "T", 16, "3." + hex.substr(0, 50), 30, 30, 1, 0);
    ASSERT_EQ(g.substr(0, hh.size()), hh);
    // A word holds 16 hexadecimal digits. The 14 left over are aligned to the top of the second
    // word, so 13198a2e037073 is followed by two zero digits.
    EXPECT_EQ(g.substr(hh.size()), le64(0x243f6a8885a308d3ull) + le64(0x13198a2e03707300ull));

    // A block of exactly 19 digits ends with an all-zero word.
    write_series(d, "nineteen", 10, digits.substr(0, 19), 19);
    std::string n19 = read_file(d + "nineteen.tqz");
    // A block takes n / 19 + 1 words, so 19 digits take two words, or 16 bytes, after the header.
    EXPECT_EQ(n19.size(), expected_header("Test Constant", "T", 10, "3." + digits.substr(0, 19), 19,
                                          19, 1, 0)
                                  .size() +
                              16);
    EXPECT_EQ(n19.substr(n19.size() - 8), le64(0));
}

TEST(TqzWriter, BlockSeriesNamesAndSizes) {
    std::string d = test_dir();
    // Block numbers are padded to the width of the last number, not of the block count. 100 digits
    // by 10 make ten blocks, 0 to 9, with one-digit names; 110 digits make eleven, 00 to 10, with
    // two-digit names.
    struct Case {
        uint64_t total, blocksize;
        std::vector<std::string> names;
    } cases[] = {{100, 10, {"0", "5", "9"}}, {110, 10, {"00", "09", "10"}}, {101, 100, {"0", "1"}}};
    int round = 0;
    for (const Case& c : cases) {
        std::string name = "series" + std::to_string(round++);
        std::string digits = pattern(c.total, 10, 5);
        write_series(d, name, 10, digits, c.blocksize);
        // Division rounded up: 100 digits by 10 give 99 / 10 + 1 = 10 blocks, and 101 by 100 give
        // 100 / 100 + 1 = 2.
        uint64_t blocks = (c.total - 1) / c.blocksize + 1;
        uint64_t files = 0;
        // The names below are only samples, so counting the directory entries is what catches a
        // missing or surplus block.
        for (auto& e : std::filesystem::directory_iterator(d + name)) {
            (void)e;
            files++;
        }
        EXPECT_EQ(files, blocks);
        for (const std::string& num : c.names) {
            std::string path = d + name + "/T - Dec - " + num + ".tqz";
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            uint64_t id = std::stoull(num);
            // The last block holds only the remainder: in the 101-digit case block 1 has min(100,
            // 101 - 100) = 1 digit, which still takes a whole word.
            uint64_t n = std::min(c.blocksize, c.total - id * c.blocksize);
            std::string h = expected_header("Test Constant", "T", 10, "3." + digits.substr(0, 50),
                                            c.total, c.blocksize, blocks, id);
            EXPECT_EQ(std::filesystem::file_size(path), h.size() + 8 * (n / 19 + 1)) << path;
        }
        // Any block names the series; reading crosses every block boundary.
        std::string any = d + name + "/T - Dec - " + c.names.back() + ".tqz";
        EXPECT_EQ(read_series(any, 0, c.total), digits);
        // The read starts three digits before the first boundary and runs past it. Blocks of 10
        // give digits 7 to 13; in the 101-digit case only 101 - 97 = 4 digits remain, so the span
        // shrinks from 7 to 4.
        uint64_t span = std::min<uint64_t>(7, c.total - (c.blocksize - 3));
        EXPECT_EQ(read_series(any, c.blocksize - 3, span), digits.substr(c.blocksize - 3, span));
    }
}

TEST(TqzReader, HeaderValuesAndDigits) {
    std::string d = test_dir();
    std::string hex = pattern(1000, 16, 9);
    write_series(d, "h", 16, hex, 1000);
    TqzReader r;
    tqz_reader_open(nullptr, &r, wide(d + "h.tqz").c_str());
    EXPECT_EQ(r.base, 16);
    EXPECT_EQ(r.total_digits, 1000u);
    EXPECT_STREQ(r.name_long, "Test Constant");
    EXPECT_STREQ(r.program, "tessary");
    EXPECT_EQ(std::string(r.first_digits), "3." + hex.substr(0, 50));
    // Positions are zero-based, so 999 is the last of the 1000 digits and the seek must land
    // inside the final, partly filled word.
    tqz_reader_seek_hex(&r, 999);
    uint64_t last = tqz_reader_next_hex(&r);
    EXPECT_EQ(char(last < 10 ? '0' + last : 'a' + last - 10), hex[999]);
    tqz_reader_destroy(&r);
    EXPECT_EQ(read_series(d + "h.tqz", 0, 1000), hex);
    // Digit 987 is the twelfth digit of its word (61 * 16 + 11), so this read starts inside a word
    // and ends with the last digit of the file.
    EXPECT_EQ(read_series(d + "h.tqz", 987, 13), hex.substr(987));
    // Extra keys, empty lines and carriage returns are ignored.
    std::string f = read_file(d + "h.tqz");
    size_t at = f.find("Base:");
    // The insertion also moves the digit words, so the reader has to find them from the header's
    // actual end. The 20 digits read back cross a word boundary at digit 512.
    f.insert(at, "Unknown:\tvalue\r\n\r\n\r\n");
    write_file(d + "extra.tqz", f);
    EXPECT_EQ(read_series(d + "extra.tqz", 500, 20), hex.substr(500, 20));
}

TEST(TqzReader, CorruptFilesAreRefused) {
    std::string d = test_dir();
    write_series(d, "good", 10, pattern(200, 10, 3), 200);
    std::string good = read_file(d + "good.tqz");
    // The "truncated" case cuts 20 bytes before this point, which leaves the file ending in
    // "TotalBlocks:" with no value, no BlockID and no end mark.
    size_t end = good.find("EndHeader");
    // Edits a copy of the good file at the first match. `from` must occur in it: a failed find()
    // returns npos, and replace() then throws.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        s.replace(at, from.size(), to);
        return s;
    };
    // The good file has 200 / 19 + 1 = 11 words. "short" drops two of them, and "badword" puts
    // 2^64 - 1 in the first, more than 19 decimal digits can express. "widepath" claims 200 blocks
    // of one digit, which agrees with its 200 digits, so the counts alone do not give it away. Its
    // second replace may use an offset found in `good` because Blocksize stands before
    // TotalBlocks, and the first edit does not move it.
    struct Case {
        std::string name, bytes, text;
        int code;
    } cases[] = {
        {"truncated", good.substr(0, end - 20), "Invalid File", 1},
        {"nozero", good.substr(0, good.find('\0')), "Invalid File", 1},
        {"blocksize0", with("Blocksize:\t200", "Blocksize:\t0"), "Invalid File", 1},
        {"blockshuge", with("TotalBlocks:\t1", "TotalBlocks:\t18446744073709551615"), "Invalid File", 1},
        {"overflow", with("TotalDigits:\t200", "TotalDigits:\t99999999999999999999999"), "Invalid File", 1},
        {"notanumber", with("TotalDigits:\t200", "TotalDigits:\t2x0"), "Invalid File", 1},
        {"nokey", with("Blocksize:\t200\r\n", ""), "Invalid File", 1},
        {"widepath", with("TotalBlocks:\t1", "TotalBlocks:\t200").replace(good.find("Blocksize:\t200"), 14, "Blocksize:\t1"),
         "Invalid File", 1},
        {"badid", with("BlockID:\t0", "BlockID:\t7"), "Invalid File", 1},
        {"short", good.substr(0, good.size() - 16), "Invalid File", 1},
        {"badword", good.substr(0, good.find('\0') + 1) + le64(~uint64_t(0)) + good.substr(good.find('\0') + 9),
         "Invalid File", 1},
        {"radix", with("Base:\t10", "Base:\t7"), "Unrecognized Radix", 1},
    };
    for (const Case& c : cases) {
        write_file(d + "c.tqz", c.bytes);
        auto run = [&] {
            // A relative path of one character before ".tqz": a block number
            // of three digits cannot be written into it.
            std::filesystem::current_path(d);
            TqzReader r;
            tqz_reader_open(nullptr, &r, L"c.tqz");
            if (r.base != 10 && r.base != 16) fatal_error(L"Unrecognized Radix");
            tqz_reader_seek_dec(&r, 0);
            // Reading to the end and one digit beyond means that a corruption nobody notices ends
            // in "No more digits left." instead of the expected text, and the case fails.
            for (uint64_t i = 0; i < r.total_digits; i++) tqz_reader_next_dec(&r);
            tqz_reader_next_dec(&r);  // one too many
        };
        SCOPED_TRACE(c.name);
        EXPECT_EXIT_OUTPUT(run(), "", c.code, c.text);
    }
    // A header that claims more digits than the file holds words for is
    // refused at the opening (no 10^15 "Total Digits" shown, no late fault);
    // the good file opens.
    auto open_only = [&](const std::string& bytes) {
        write_file(d + "c.tqz", bytes);
        std::filesystem::current_path(d);
        TqzReader r;
        tqz_reader_open(nullptr, &r, L"c.tqz");
    };
    EXPECT_EXIT_OUTPUT(open_only(with("TotalDigits:\t200", "TotalDigits:\t1000000000000000")
                                     .replace(good.find("Blocksize:\t200"), 14,
                                              "Blocksize:\t1000000000000000")),
                       "", 1, "Invalid File");
    EXPECT_EXIT_OUTPUT(open_only(good.substr(0, good.size() - 8)), "", 1, "Invalid File");
    // The control for the cases above: the same steps on an undamaged file must succeed, so those
    // refusals are due to the damage and not to the setup.
    EXPECT_EXIT_OUTPUT(open_only(good), "", 0, "");
    // And the good file reads to its end and stops there.
    auto past = [&] { read_series(d + "good.tqz", 0, 201); };
    EXPECT_EXIT_OUTPUT(past(), "", 1, "No more digits left.");
}
// A series is one run's: a block whose header disagrees with the block first
// opened, carries another number, or holds other words than its header
// implies is refused with the file named, whichever block names the series.
TEST(TqzReader, BlocksOfAnotherSeriesAreRefused) {
    std::string d = test_dir();
    // Blocks of 250, 250 and 100 digits (14, 14 and 6 words).
    std::string digits = pattern(600, 10, 11);
    write_series(d, "s", 10, digits, 250);
    // The untouched bytes of each block, used both as the source of the edited copies and to
    // restore the series after each case.
    std::map<int, std::string> good;
    for (int b = 0; b < 3; b++) good[b] = read_file(d + "s/T - Dec - " + std::to_string(b) + ".tqz");
    // Block 1 of a longer series in the same blocks.
    write_series(d, "o", 10, pattern(700, 10, 12), 250);
    // 700 digits by 250 also make three blocks, and block 1 is full in both series. Block count,
    // block number and body size therefore agree, and the foreign block shows itself by
    // TotalDigits and FirstDigits.
    std::string foreign = read_file(d + "o/T - Dec - 1.tqz");
    auto with = [&](int block, const std::string& from, const std::string& to) {
        std::string s = good[block];
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Most edits keep a block consistent with itself, so that only the comparison with the named
    // block can find them. Blocksizes 249 and 251 still give three blocks of 600 digits and 14
    // words in a full block. With 601 digits the last block would hold 101, which is 6 words just
    // as 100 is. The "Digit bytes" figures are words times 8: 14 words are 112 bytes, and one word
    // less or more gives 104 or 120.
    struct Case {
        std::string name;
        int block, named;  // the mutated block and the one the reader is given
        std::string bytes, text;
    } cases[] = {
        {"digits+1", 1, 0, with(1, "TotalDigits:\t600", "TotalDigits:\t601"),
         "TotalDigits: 601 in this file, 600 in block 0."},
        {"digits-1", 1, 0, with(1, "TotalDigits:\t600", "TotalDigits:\t599"),
         "TotalDigits: 599 in this file, 600 in block 0."},
        // The last block alone cannot show it (one more digit, same words):
        // block 0 is checked when the last block names the series.
        {"lastdigits+1", 2, 2, with(2, "TotalDigits:\t600", "TotalDigits:\t601"),
         "TotalDigits: 600 in this file, 601 in block 2."},
        // Another series' block named: block 0, checked against it, is the
        // file that disagrees, and both are named.
        {"foreign", 1, 1, foreign, "TotalDigits: 600 in this file, 700 in block 1."},
        {"blocksize-1", 1, 0, with(1, "Blocksize:\t250", "Blocksize:\t249"),
         "Blocksize: 249 in this file, 250 in block 0."},
        {"blocksize+1", 0, 2, with(0, "Blocksize:\t250", "Blocksize:\t251"),
         "Blocksize: 251 in this file, 250 in block 2."},
        {"blockid", 1, 0, with(1, "BlockID:\t1", "BlockID:\t2"), "BlockID: 2 in this file, 1 by its name."},
        {"copied", 2, 0, good[1], "BlockID: 1 in this file, 2 by its name."},
        {"base", 1, 0, with(1, "Base:\t10", "Base:\t16"), "Base: 16 in this file, 10 in block 0."},
        {"firstdigits", 1, 0, with(1, "FirstDigits:\t3.", "FirstDigits:\t2."),
         "FirstDigits: 2." + digits.substr(0, 50) + " in this file, 3." + digits.substr(0, 50) +
             " in block 0."},
        // Disagreeing with its own TotalDigits and Blocksize.
        {"totalblocks", 1, 0, with(1, "TotalBlocks:\t3", "TotalBlocks:\t4"), "Invalid File"},
        {"shortbody", 1, 0, good[1].substr(0, good[1].size() - 8),
         "Digit bytes: 104 in this file, 112 by its header."},
        {"longbody", 1, 0, good[1] + le64(0), "Digit bytes: 120 in this file, 112 by its header."},
        {"longlast", 2, 0, good[2] + le64(0), "Digit bytes: 56 in this file, 48 by its header."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string block = "s/T - Dec - " + std::to_string(c.block) + ".tqz";
        write_file(d + block, c.bytes);
        auto run = [&] {
            std::filesystem::current_path(d);
            std::wstring named = wide("s/T - Dec - " + std::to_string(c.named) + ".tqz");
            TqzReader r;
            tqz_reader_open(nullptr, &r, named.c_str());
            tqz_reader_seek_dec(&r, 0);
            char out[600];
            // Taking all 600 digits from position 0 leads through the three blocks, so a damaged
            // block is reached whichever block was named.
            tqz_reader_take_chars(&r, out, 600);
            tqz_reader_destroy(&r);
        };
        // The file refused follows: the mutated one, or block 0 when the
        // mutated block names the series; a block that disagrees with the
        // named file names that one too.
        int refused = c.block == c.named ? 0 : c.block;
        std::string files = "\nFile: s/T - Dec - " + std::to_string(refused) + ".tqz\n";
        // rfind() with position 0 tests for a prefix. "Invalid File" and "Digit bytes" judge a
        // file by its own header, so no second file is named; the other messages, BlockID
        // included, also give the named file.
        if (c.text != "Invalid File" && c.text.rfind("Digit bytes", 0) != 0)
            files += "Named file: s/T - Dec - " + std::to_string(c.named) + ".tqz\n";
        EXPECT_EXIT_OUTPUT(run(), "", 1, c.text + files);
        // Without this restore the next case would meet two damaged blocks, and the reads after
        // the loop would fail.
        write_file(d + block, good[c.block]);
    }
    // The whole series, named by any block, reads as written.
    for (int b = 0; b < 3; b++)
        EXPECT_EQ(read_series(d + "s/T - Dec - " + std::to_string(b) + ".tqz", 0, 600), digits);
}


TEST(TqzWriter, RamWritersAndFirstDigits) {
    std::string d = test_dir();
    Heap heap;
    heap_init(nullptr, &heap, 4 << 20);
    // Decimal: 3.(141592653 589793238 ...) as base-10^9 words, 150 digits in
    // blocks of 100.
    std::vector<uint32_t> w = {462643383u, 589793238u, 141592653u, 3u};
    // Words are stored lowest first, so the 20 filler words go in front and become the digits
    // after the 27 known ones, while the 3 stays on top.
    std::vector<uint32_t> many(20, 123456789u);
    many.insert(many.end(), w.begin(), w.end());
    // 24 words with exponent -23 put the top word in the units place, which makes the value
    // 3.141592653...
    DecimalWords dw{many.data(), -int64_t(many.size() - 1), many.size()};
    std::string expect = "141592653589793238462643383";
    for (int i = 0; i < 20; i++) expect += "123456789";
    expect = expect.substr(0, 150);
    char last[104];
    tqz_write_dec(&heap, &dw, "Pi", "Pi", 150, 100, wide(d).c_str(), L"dec", last, 0);
    // The writer hands back the last 100 digits as a terminated string: digits 50 to 149, which
    // span both blocks.
    EXPECT_EQ(std::string(last), expect.substr(50));
    EXPECT_EQ(read_series(d + "dec/Pi - Dec - 1.tqz", 0, 150), expect);
    // Room for "3.", 50 digits and the terminating NUL.
    char first[53];
    tqz_first_digits_dec(first, dw.words, dw.exponent, dw.length);
    EXPECT_EQ(std::string(first), "3." + expect.substr(0, 50));
    // Hexadecimal from a BigFloat below 1, fewer words than FirstDigits needs.
    BigFloat x{};
    x.sign = 1;
    // Two 32-bit words with exponent -2 lie wholly after the point: the value is
    // 0x0123456789ABCDEF / 2^64. The leading zero digit of the top word has to be kept, and the 16
    // digits present are filled up with 34 zeros to reach 50.
    x.exponent = -2;
    x.mantissa.length = 2;
    x.mantissa.capacity = 4;
    x.mantissa.words = heap_alloc_words(&heap, 4);
    x.mantissa.words[0] = 0x89ABCDEFu;
    x.mantissa.words[1] = 0x01234567u;
    tqz_first_digits_hex(first, &x);
    EXPECT_EQ(std::string(first), "0.0123456789abcdef" + std::string(34, '0'));
    // A blocksize above the digit count gives a single file, hex.tqz, with no folder.
    tqz_write_hex(&heap, &x, "Small", "S", 120, ~uint64_t(0), wide(d).c_str(), L"hex");
    EXPECT_EQ(read_series(d + "hex.tqz", 0, 120), "0123456789abcdef" + std::string(104, '0'));
    // The words came from this heap, so they are released before it is destroyed.
    mantissa_release(&x.mantissa);
    heap_destroy(&heap);
    // 99 digits are one short of the 100 that the writer returns in `out`. The refusal must also
    // leave no few.tqz behind, which is checked after it.
    auto too_few = [&] {
        char out[104];
        tqz_write_dec(nullptr, &dw, "Pi", "Pi", 99, 100, wide(d).c_str(), L"few", out, 0);
    };
    EXPECT_EXIT_OUTPUT(too_few(), "", 1, "Too few digits to compress.");
    EXPECT_FALSE(std::filesystem::exists(d + "few.tqz"));
    auto out_of_range = [&] {
        // Exponent 0 makes all 24 words integer digits, a number of 1 + 23 * 9 = 208 digits before
        // the point. The count of 100 digits meets the minimum, so the range is what gets refused.
        DecimalWords big{many.data(), 0, many.size()};
        char out[104];
        tqz_write_dec(nullptr, &big, "Pi", "Pi", 100, 100, wide(d).c_str(), L"big", out, 0);
    };
    EXPECT_EXIT_OUTPUT(out_of_range(), "", 1, "Number is out of range.");
}
