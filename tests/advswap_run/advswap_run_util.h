// Helpers of the Advanced Swap run tests: swap numbers read back into word
// vectors and the decimal words of a result converted by the Advanced Swap
// table and conversion.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "output/output.h"
#include "swap/swap_test_util.h"

// The words of a RAM BigFloat, lowest first.
inline std::vector<uint32_t> ram_words(const BigFloat& x) {
    return std::vector<uint32_t>(x.mantissa.words, x.mantissa.words + x.mantissa.length);
}

// The decimal words of x (consumed) from the Advanced Swap table and
// conversion; the table and the decimal words' files are released.
inline std::vector<uint32_t> advswap_decimal_words(Heap* heap, SwapFloat* x, uint64_t digits,
                                                   uint32_t k, uint32_t verify = 0,
                                                   int64_t* exponent = nullptr) {
    BaseConversionTable t;
    basetable_build_advswap(heap, x->length, &t, k, 0);
    SwapDecimalNumber d;
    baseconv_to_decimal_advswap(heap, &d, x, digits, &t, verify, k, 0);
    std::vector<uint32_t> w(d.length);
    if (d.length)
        raidfile_read(d.words.file, d.words.offset, w.data(), 4 * d.length, run_io_buffer,
                      run_io_buffer_bytes);
    if (exponent) *exponent = d.exponent;
    swapdec_release_advswap(&d);
    basetable_destroy(&t);
    return w;
}

// The decimal words of a RAM result (consumed) by the Ram Only conversion.
inline std::vector<uint32_t> ram_decimal_words(Heap* heap, BigFloat* x, uint64_t digits, uint32_t k,
                                               uint32_t verify = 0, int64_t* exponent = nullptr) {
    BaseConversionTable t;
    DecimalWords d;
    basetable_build_ram(heap, x, &t, k, 0);
    baseconv_to_decimal_ram(heap, &d, x, digits, &t, verify, k, 0);
    std::vector<uint32_t> w(d.words, d.words + d.length);
    if (exponent) *exponent = d.exponent;
    text_release(&d);
    basetable_release_ram(&t);
    return w;
}

// One RAM BigFloat of the given words (lowest first) in heap.
inline BigFloat ram_number(Heap* heap, const std::vector<uint32_t>& w, int64_t exponent) {
    BigFloat x{};
    x.sign = 1;
    x.exponent = exponent;
    x.mantissa.length = w.size();
    x.mantissa.capacity = w.size() + 2;
    x.mantissa.words = heap_alloc_words(heap, w.size() + 2);
    for (size_t i = 0; i < w.size(); i++)
        x.mantissa.words[i] = w[i];
    return x;
}

// The first n decimal digits of sum w[i] 10^(9 i), top word without its
// leading zeros: results of two modes agree in these while their lowest
// words, below the working precision, may differ.
inline std::string leading_digits(const std::vector<uint32_t>& w, uint64_t n) {
    std::string s;
    for (size_t i = w.size(); i-- > 0 && s.size() < n;) {
        char t[10];
        std::snprintf(t, sizeof t, "%09u", w[i]);
        s += t;
        if (i + 1 == w.size()) s.erase(0, s.find_first_not_of('0'));
    }
    return s.substr(0, n);
}
