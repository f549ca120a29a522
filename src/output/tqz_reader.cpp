// Compressed digit file reader: parses the header of the named .tqz file and
// delivers the digits after the point from any position, switching between
// the block files of a series by rewriting the block number in the path.
//
// A .tqz file is outside input: every header number is checked (digits only,
// no overflow, Blocksize > 0, TotalBlocks consistent with TotalDigits and
// Blocksize, a block number that fits the path, exactly the body words the
// header implies) and refused as "Invalid File". The blocks of a series are
// written by one run: every block opened after the first is read whole and
// must agree with it, or the series is refused as "Mismatching Block File",
// naming both files. A block that is no regular file is refused, never
// waited on.
#include <cstring>
#include <cwchar>

#include "output/output_internal.h"

namespace {

constexpr uint64_t POW10_18 = 1000000000000000000ull;
// Longest header line accepted; a real header line is well below 1 KiB.
constexpr size_t HEADER_LINE_MAX = 1 << 20;

// The header of one block file, as read.
struct HeaderText {
    bool present = false;
    std::string value;
};
struct Header {
    HeaderText file_version, name_long, name_short, first_digits, program, version;
    uint64_t base = 0, total_digits = 0, blocksize = 0, total_blocks = 0, block_id = 0;
    bool have_base = false, have_total = false, have_size = false, have_blocks = false,
         have_id = false;
};

// A text from a file as message text: each byte one character, control
// characters as '?'.
std::wstring plain_wide(const std::string& s) {
    std::wstring w;
    for (unsigned char c : s) w += c < 0x20 || c == 0x7F ? L'?' : wchar_t(c);
    return w;
}

// "Invalid File" with the file, and the detail line when there is one.
[[noreturn]] void invalid_file(const wchar_t* path, const std::wstring& detail = L"") {
    std::wstring m = L"Invalid File";
    if (!detail.empty()) m += L"\n" + detail;
    fatal_file_error(m.c_str(), path, false);
}

// A block file that is not the one the series needs there:
// "<key> <value> in this file, <expected> <where>.", with both files named:
// the one opened (this file) and the one the user named. Either may be the
// stray one.
[[noreturn]] void mismatching_block(const TqzReader* r, const wchar_t* key,
                                    const std::string& here, const std::string& expected,
                                    const std::wstring& where) {
    std::wstring m = L"Mismatching Block File\n";
    m += key;
    m += L" " + plain_wide(here) + L" in this file, " + plain_wide(expected) + L" " + where + L".";
    fatal_files_error(m.c_str(), r->path, r->named_path, false);
}

std::string number_text(uint64_t n) {
    char t[24];
    output_u64_to_text(n, t);
    return t;
}

// Reads one header line (CRs dropped) into line; counts the bytes consumed.
void read_line(std::FILE* f, const wchar_t* path, std::string* line, uint64_t* consumed) {
    line->clear();
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF) invalid_file(path);
        (*consumed)++;
        if (c == '\n') return;
        if (c == '\r') continue;
        if (line->size() >= HEADER_LINE_MAX) invalid_file(path);
        line->push_back(char(c));
    }
}

// Skips to just behind the first 0x00 byte; returns the bytes skipped.
uint64_t skip_header_counted(std::FILE* f) {
    uint64_t n = 0;
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF) {
            console_print(L"Invalid File");
            console_color_normal();
            console_print(L"\n");
            fatal_pause_exit(1);
        }
        n++;
        if (c == 0) return n;
    }
}

// Unsigned decimal of at most `bits` bits; anything else is an invalid file.
uint64_t parse_number(const std::string& v, int bits, const wchar_t* path) {
    if (v.empty()) invalid_file(path);
    uint64_t limit = bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') invalid_file(path);
        uint64_t d = uint64_t(c - '0');
        if (n > (limit - d) / 10) invalid_file(path);
        n = n * 10 + d;
    }
    return n;
}

// Reads the header of the block file at path (the first line not examined,
// other keys dropped, a later line of a key replacing an earlier one) up to
// its 0x00 byte, and checks that it describes a series it belongs to:
// every number there, Blocksize > 0, TotalBlocks = (TotalDigits - 1) /
// Blocksize + 1 and BlockID one of them. Returns the data offset.
uint64_t read_header(std::FILE* f, const wchar_t* path, Header* h) {
    uint64_t consumed = 0;
    std::string line;
    read_line(f, path, &line, &consumed);
    for (;;) {
        read_line(f, path, &line, &consumed);
        if (line.empty()) continue;
        if (line == "EndHeader") break;
        size_t tab = line.find('\t');
        std::string key = tab == std::string::npos ? line : line.substr(0, tab);
        std::string value = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        HeaderText* text = key == "FileVersion:"   ? &h->file_version
                           : key == "NameLong:"    ? &h->name_long
                           : key == "NameShort:"   ? &h->name_short
                           : key == "FirstDigits:" ? &h->first_digits
                           : key == "Program:"     ? &h->program
                           : key == "Version:"     ? &h->version
                                                   : nullptr;
        if (text) *text = HeaderText{true, value};
        else if (key == "Base:") h->base = parse_number(value, 31, path), h->have_base = true;
        else if (key == "TotalDigits:") h->total_digits = parse_number(value, 64, path), h->have_total = true;
        else if (key == "Blocksize:") h->blocksize = parse_number(value, 64, path), h->have_size = true;
        else if (key == "TotalBlocks:") h->total_blocks = parse_number(value, 64, path), h->have_blocks = true;
        else if (key == "BlockID:") h->block_id = parse_number(value, 32, path), h->have_id = true;
    }
    if (!h->have_base || !h->have_total || !h->have_size || !h->have_blocks || !h->have_id)
        invalid_file(path);
    if (h->blocksize == 0 || h->total_blocks == 0) invalid_file(path);
    // (TotalDigits 0 is left to the users, which refuse it themselves.)
    uint64_t expect = h->total_digits ? (h->total_digits - 1) / h->blocksize + 1 : 1;
    if (h->total_blocks != expect || h->block_id >= h->total_blocks) invalid_file(path);
    return consumed + skip_header_counted(f);
}

char* dup_text(Heap* heap, const HeaderText& s) {
    if (!s.present) return nullptr;
    char* t = (char*)heap_alloc(heap, s.value.size() + 1, 8);
    std::memcpy(t, s.value.c_str(), s.value.size() + 1);
    return t;
}

// Writes n as exactly width zero-padded digits ending before index end.
void put_fixed_digits(wchar_t* path, uint64_t end, uint64_t width, uint64_t n) {
    for (uint64_t i = 0; i < width; i++) {
        path[end - 1 - i] = wchar_t(L'0' + n % 10);
        n /= 10;
    }
}

// Reads one body word; a short read is a "Read Fault", and a decimal word of
// 10^19 or more (which would deliver digits above 9) an invalid file.
void read_word(TqzReader* r, uint64_t D) {
    unsigned char b[8];
    if (std::fread(b, 8, 1, r->stream) != 1) fatal_error(L"Read Fault");
    uint64_t w = 0;
    for (int i = 7; i >= 0; i--) w = (w << 8) | b[i];
    if (D == 19 && w > 9999999999999999999ull) invalid_file(r->path);
    r->word = w;
}

// Blocksize * (block + 1), saturated: the position at which the next block
// file begins.
uint64_t block_end(const TqzReader* r) {
    uint64_t next = r->current_block + 1;
    if (next != 0 && r->blocksize > ~uint64_t(0) / next) return ~uint64_t(0);
    return r->blocksize * next;
}

// The open block file must hold exactly the words of its digits behind its
// header: floor(n / D) + 1 words for its n digits (Blocksize, the rest in the
// last file), as the writer closes every block. A header that claims more
// digits than the file holds, or a body of stray words, is refused at once.
void check_body_size(const TqzReader* r) {
    int64_t size = platform_stream_size(r->stream);
    if (size < 0) return;  // unknown: a short read still says "Read Fault"
    // current_block < TotalBlocks, so its first digit lies below TotalDigits.
    uint64_t left = r->total_digits - r->current_block * r->blocksize;
    uint64_t digits = left < r->blocksize ? left : r->blocksize;
    // 16 digits per word in radix 16, 19 in any other.
    uint64_t D = r->base == 16 ? 16 : 19;
    uint64_t bytes = 8 * (digits / D + 1);
    uint64_t have = uint64_t(size) < r->data_offset ? 0 : uint64_t(size) - r->data_offset;
    if (have != bytes)
        invalid_file(r->path, L"Digit bytes: " + plain_wide(number_text(have)) +
                                  L" in this file, " + plain_wide(number_text(bytes)) +
                                  L" by its header.");
}

// A block file opened after the first must belong to its series: the
// first's Base, TotalDigits, Blocksize, TotalBlocks and FirstDigits, and the
// BlockID of the number in its name. Else its digits are another run's.
void check_same_series(const TqzReader* r, const Header& h, uint64_t n) {
    std::wstring first = L"in block " + plain_wide(number_text(r->opened_block));
    auto same = [&](const wchar_t* key, uint64_t here, uint64_t expected) {
        if (here != expected)
            mismatching_block(r, key, number_text(here), number_text(expected), first);
    };
    same(L"Base:", h.base, uint64_t(r->base));
    same(L"TotalDigits:", h.total_digits, r->total_digits);
    same(L"Blocksize:", h.blocksize, r->blocksize);
    same(L"TotalBlocks:", h.total_blocks, r->total_blocks);
    std::string expected = r->first_digits ? r->first_digits : "(none)";
    std::string here = h.first_digits.present ? h.first_digits.value : "(none)";
    if (h.first_digits.present != (r->first_digits != nullptr) || here != expected)
        mismatching_block(r, L"FirstDigits:", here, expected, first);
    if (h.block_id != n)
        mismatching_block(r, L"BlockID:", number_text(h.block_id), number_text(n),
                          L"by its name");
}

// A block file of the series, which must be a regular file: a named pipe
// there must never hold the reader up.
std::FILE* open_block_file(const wchar_t* path) {
    std::FILE* f = file_open_regular(path);
    if (!f) fatal_file_error(L"Unable to open or create file.", path, true);
    return f;
}

void seek_common(TqzReader* r, uint64_t p, uint64_t D) {
    r->position = p;
    if (r->total_blocks != 1) tqz_reader_select_file(r, p / r->blocksize);
    uint64_t q = p % r->blocksize;
    file_seek_checked(r->stream, r->data_offset + 8 * (q / D));
    read_word(r, D);
    uint64_t k = q % D;
    r->digits_left = D - k;
    if (D == 19) {
        for (uint64_t i = 0; i < k; i++) r->word = (r->word % POW10_18) * 10;
    } else {
        r->word = k ? r->word << (4 * k) : r->word;
    }
}

void next_common(TqzReader* r, uint64_t D) {
    if (r->position == r->total_digits) fatal_error(L"No more digits left.");
    if (r->total_blocks != 1 && r->position == block_end(r))
        tqz_reader_select_file(r, r->current_block + 1);
    if (r->digits_left == 0) {
        read_word(r, D);
        r->digits_left = D;
    }
}

// The 19 decimal digits of a word below 10^19 as characters, top digit
// first: 1 + 2 + 8 + 8 digits, the eights converted a word at a time.
void word_dec_chars(uint64_t w, char* out) {
    constexpr uint64_t E8 = 100000000, E16 = E8 * E8;
    uint64_t rest = w % POW10_18;
    uint64_t two = rest / E16, low16 = rest % E16;
    out[0] = char('0' + w / POW10_18);
    out[1] = char('0' + two / 10);
    out[2] = char('0' + two % 10);
    uint64_t a = output_eight_digit_chars(uint32_t(low16 / E8));
    uint64_t b = output_eight_digit_chars(uint32_t(low16 % E8));
    std::memcpy(out + 3, &a, 8);
    std::memcpy(out + 11, &b, 8);
}

void word_hex_chars(uint64_t w, char* out) {
    for (int i = 15; i >= 0; i--, w >>= 4) out[i] = "0123456789abcdef"[w & 15];
}

}  // namespace

void tqz_reader_skip_header(std::FILE* stream) { skip_header_counted(stream); }

void tqz_reader_open(Heap* heap, TqzReader* r, const wchar_t* path) {
    std::memset(r, 0, sizeof(*r));
    r->heap = heap;
    size_t len = std::wcslen(path);
    r->path = (wchar_t*)heap_alloc(heap, (len + 1) * sizeof(wchar_t), 8);
    std::memcpy(r->path, path, (len + 1) * sizeof(wchar_t));
    // Kept as typed: the path's block number is rewritten as blocks are read.
    r->named_path = (wchar_t*)heap_alloc(heap, (len + 1) * sizeof(wchar_t), 8);
    std::memcpy(r->named_path, path, (len + 1) * sizeof(wchar_t));
    r->number_end = len >= 4 ? len - 4 : 0;
    r->stream = open_block_file(path);
    Header h;
    r->data_offset = read_header(r->stream, path, &h);
    r->file_version = dup_text(heap, h.file_version);
    r->name_long = dup_text(heap, h.name_long);
    r->name_short = dup_text(heap, h.name_short);
    r->base = int32_t(h.base);
    r->first_digits = dup_text(heap, h.first_digits);
    r->total_digits = h.total_digits;
    r->program = dup_text(heap, h.program);
    r->version = dup_text(heap, h.version);
    r->blocksize = h.blocksize;
    r->total_blocks = h.total_blocks;
    r->current_block = h.block_id;
    r->opened_block = h.block_id;
    r->number_width = output_decimal_width(r->total_blocks - 1);
    // The block number is rewritten in place before ".tqz": it must fit there.
    if (r->total_blocks != 1 && (len < 4 || r->number_width > r->number_end)) invalid_file(path);
    check_body_size(r);
    // The last block alone shows nothing of a wrong TotalDigits within its
    // last word: block 0, when it is there, must agree with the named one.
    if (r->total_blocks != 1 && r->current_block != 0) {
        uint64_t named = r->current_block;
        put_fixed_digits(r->path, r->number_end, r->number_width, 0);
        bool first_there = platform_path_kind(r->path) == PLATFORM_PATH_FILE;
        put_fixed_digits(r->path, r->number_end, r->number_width, named);
        if (first_there) {
            tqz_reader_select_file(r, 0);
            tqz_reader_select_file(r, named);
        }
    }
}

uint64_t tqz_reader_select_file(TqzReader* r, uint64_t n) {
    r->digits_left = 0;
    if (std::fclose(r->stream) != 0) {
        r->stream = nullptr;
        console_print(L"\nUnable to close file.\n");
        fatal_pause_exit(1);
    }
    r->stream = nullptr;
    r->current_block = n;
    put_fixed_digits(r->path, r->number_end, r->number_width, n);
    r->stream = open_block_file(r->path);
    Header h;
    r->data_offset = read_header(r->stream, r->path, &h);
    check_same_series(r, h, n);
    check_body_size(r);
    return r->data_offset;
}

void tqz_reader_destroy(TqzReader* r) {
    if (r->stream) file_close_checked(r->stream);
    heap_free(r->file_version);
    heap_free(r->name_long);
    heap_free(r->name_short);
    heap_free(r->first_digits);
    heap_free(r->program);
    heap_free(r->version);
    heap_free(r->path);
    heap_free(r->named_path);
}

void tqz_reader_seek_dec(TqzReader* r, uint64_t index) { seek_common(r, index, 19); }

void tqz_reader_seek_hex(TqzReader* r, uint64_t index) { seek_common(r, index, 16); }

uint64_t tqz_reader_next_dec(TqzReader* r) {
    next_common(r, 19);
    uint64_t d = r->word / POW10_18;
    r->word = (r->word % POW10_18) * 10;
    r->position++;
    r->digits_left--;
    return d;
}

uint64_t tqz_reader_next_hex(TqzReader* r) {
    next_common(r, 16);
    uint64_t d = r->word >> 60;
    r->word <<= 4;
    r->position++;
    r->digits_left--;
    return d;
}

uint64_t tqz_reader_take_chars(TqzReader* r, char* out, uint64_t n) {
    const uint64_t D = r->base == 10 ? 19 : 16;
    // Whole words are read this many at a time.
    constexpr uint64_t WORDS = 512;
    uint64_t done = 0;
    while (done < n) {
        next_common(r, D);
        // Digits up to the end of this block file and of the series.
        uint64_t limit = r->total_digits;
        if (r->total_blocks != 1 && block_end(r) < limit) limit = block_end(r);
        uint64_t room = limit - r->position;
        if (room > n - done) room = n - done;
        if (r->digits_left == D && room >= D) {
            // At a word's start: this word, then whole words in bulk.
            uint64_t words = room / D;
            if (words > WORDS) words = WORDS;
            uint64_t w[WORDS];
            w[0] = r->word;
            // The words are little-endian on disk, as on the x86 hosts.
            if (words > 1 && std::fread(w + 1, 8, size_t(words - 1), r->stream) != words - 1)
                fatal_error(L"Read Fault");
            for (uint64_t i = 0; i < words; i++) {
                uint64_t v = w[i];
                if (D == 19) {
                    if (v > 9999999999999999999ull) invalid_file(r->path);
                    word_dec_chars(v, out + done);
                } else {
                    word_hex_chars(v, out + done);
                }
                done += D;
            }
            r->position += words * D;
            r->digits_left = 0;
            continue;
        }
        uint64_t k = r->digits_left < room ? r->digits_left : room;
        for (uint64_t i = 0; i < k; i++) {
            uint64_t d;
            if (D == 19) {
                d = r->word / POW10_18;
                r->word = (r->word % POW10_18) * 10;
            } else {
                d = r->word >> 60;
                r->word <<= 4;
            }
            out[done++] = tqz_digit_char(d);
        }
        r->position += k;
        r->digits_left -= k;
    }
    return done;
}
