// The validation checksum. A text T is signed with two fresh 60-bit salts
// s1, s2 and the hash W0..W3 = SHA-256(F(s1) | F(s2) | T):
//
//   d = W0 ^ W3 ^ t1          t1 = single-precision bits of the computation time
//   e = W1 ^ W2 ^ t2          t2 = the same of the total time
//   A1 = s1 | top4(d)         R1 = low60(d) * b^-s1  (mod p)
//   A2 = s2 | top4(e)         R2 = low60(e) * b^-s2  (mod p)
//   checksum = hex16(~A1) hex16(R1) hex16(~A2) hex16(R2)
//
// The check recovers d = R1 * b^s1 | top4(A1) and passes when d ^ W0 ^ W3 has
// no bit above bit 31, i.e. equals some t1. An edited text changes W0 ^ W3 and
// fails but for a chance of 2^-32. Anyone holding p and b can sign, so this
// detects edits; it does not prove who made the file.
#include <cstring>
#include <ctime>

#include "bench/bench.h"
#include "runtime/runtime.h"

namespace {

constexpr uint64_t LOW60 = (uint64_t(1) << 60) - 1;
constexpr uint64_t TOP4 = ~LOW60;

static_assert(VALIDATE_PRIME > (uint64_t(1) << 60) && VALIDATE_PRIME < (uint64_t(1) << 62),
              "a 61-bit prime keeps every low60 value a residue and 2r + a below 2^63");
static_assert(VALIDATE_BASE > 1 && VALIDATE_BASE < VALIDATE_PRIME, "1 < b < p");

void put_u64_le(uint8_t* out, uint64_t x) {
    for (int i = 0; i < 8; i++) out[i] = (uint8_t)(x >> (8 * i));
}

void hex16(char* out, uint64_t x) {
    static const char digits[] = "0123456789abcdef";
    for (int i = 15; i >= 0; i--, x >>= 4) out[i] = digits[x & 15];
}

uint64_t parse_hex64(const char* text) {
    return (uint64_t)validate_parse_hex32(text) << 32 | validate_parse_hex32(text + 8);
}

// Salts: a splitmix64 stream seeded from the calendar time and the counter,
// so two texts signed in the same second still differ.
uint64_t salt_state = 0;

uint64_t salt_next() {
    uint64_t z = (salt_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t float_bits(double seconds) {
    float f = (float)seconds;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// SHA-256 words of F(s1) | F(s2) | bytes.
void hash_salted(uint64_t s1, uint64_t s2, const char* bytes, uint64_t length, uint64_t W[4]) {
    uint64_t total = 16 + length;
    uint8_t* block = (uint8_t*)heap_alloc(nullptr, total, 8);
    put_u64_le(block, validate_hash_bytes_u64(s1));
    put_u64_le(block + 8, validate_hash_bytes_u64(s2));
    std::memcpy(block + 16, bytes, (size_t)length);
    uint32_t h[8];
    sha256_words(block, total, h);
    heap_free(block);
    for (int i = 0; i < 4; i++) W[i] = h[2 * i] | (uint64_t)h[2 * i + 1] << 32;
}

}  // namespace

uint64_t validate_hash_bytes(const void* bytes, uint64_t length) {
    uint32_t h[8];
    sha256_words(bytes, length, h);
    uint64_t f = 0;
    for (int i = 0; i < 4; i++) f ^= h[2 * i] | (uint64_t)h[2 * i + 1] << 32;
    return f;
}

uint64_t validate_hash_bytes_u64(uint64_t x) {
    uint8_t b[8];
    put_u64_le(b, x);
    return validate_hash_bytes(b, 8);
}

// Double-and-add: r < p < 2^62 keeps 2r and r + a below 2^63, so no 128-bit
// type is needed (tessary-ia32 has none).
uint64_t validate_mulmod(uint64_t a, uint64_t b) {
    a %= VALIDATE_PRIME;
    uint64_t r = 0;
    for (int i = 63; i >= 0; i--) {
        r <<= 1;
        if (r >= VALIDATE_PRIME) r -= VALIDATE_PRIME;
        if ((b >> i) & 1) {
            r += a;
            if (r >= VALIDATE_PRIME) r -= VALIDATE_PRIME;
        }
    }
    return r;
}

uint64_t validate_checksum_pow(uint64_t exponent) {
    if (exponent == 0) return 1;
    int top = 63;
    while (!((exponent >> top) & 1)) top--;
    uint64_t r = VALIDATE_BASE;
    for (int i = top - 1; i >= 0; i--) {
        r = validate_mulmod(r, r);
        if ((exponent >> i) & 1) r = validate_mulmod(r, VALIDATE_BASE);
    }
    return r;
}

void validate_sign_bytes(const char* bytes, uint64_t length, double computation_time,
                         double total_time, char out[65]) {
    salt_state ^= (uint64_t)std::time(nullptr) * 0x2545F4914F6CDD1Dull ^ (uint64_t)timer_now();
    uint64_t s1 = salt_next() & LOW60;
    uint64_t s2 = salt_next() & LOW60;
    uint64_t W[4];
    hash_salted(s1, s2, bytes, length, W);
    uint64_t d = W[0] ^ W[3] ^ float_bits(computation_time);
    uint64_t e = W[1] ^ W[2] ^ float_bits(total_time);
    uint64_t A1 = s1 | (d & TOP4);
    uint64_t A2 = s2 | (e & TOP4);
    uint64_t R1 = validate_mulmod(d & LOW60, validate_checksum_pow(VALIDATE_PRIME - 1 - s1));
    uint64_t R2 = validate_mulmod(e & LOW60, validate_checksum_pow(VALIDATE_PRIME - 1 - s2));
    hex16(out, ~A1);
    hex16(out + 16, R1);
    hex16(out + 32, ~A2);
    hex16(out + 48, R2);
    out[64] = 0;
}

bool validate_check_bytes(const char* bytes, uint64_t length, const char checksum[64]) {
    uint64_t V0 = parse_hex64(checksum), V1 = parse_hex64(checksum + 16);
    uint64_t V2 = parse_hex64(checksum + 32);
    uint64_t A1 = ~V0;
    uint64_t s1 = A1 & LOW60, s2 = ~V2 & LOW60;
    uint64_t d = validate_mulmod(V1, validate_checksum_pow(s1)) | (A1 & TOP4);
    uint64_t W[4];
    hash_salted(s1, s2, bytes, length, W);
    return ((d ^ W[0] ^ W[3]) >> 32) == 0;
}

uint32_t validate_parse_hex32(const char* text) {
    uint32_t v = 0;
    for (int i = 0; i < 8; i++) {
        char c = text[i];
        uint32_t digit = c >= 'a' ? (uint32_t)(c - 'a' + 10) : (uint32_t)(c - '0');
        v = v << 4 | digit;
    }
    return v;
}
