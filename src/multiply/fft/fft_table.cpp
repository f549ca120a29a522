// Transform lengths and point widths by operand size. The widths leave
// room for the round-off of the double-precision transform: the worst error
// measured per row with all-ones operands (the largest convolution sums) is
// at most 0.125, against the 0.5 at which a point rounds wrong (tests/fft,
// and the round-off probe of fft_inverse.cpp).
#include "multiply/fft/fft.h"

// Every deliverable uses this one table. A 32-bit table one to two bits wider
// per point (22 bits at 64 points, 21 at 512, 20 at 2048) reaches round-off
// of 0.5 with all-ones operands and gives wrong products; the scalar kernels
// of tessary-ia32 do the same IEEE operations as the vector ones, so this
// table's margins hold there too.
const FftSizeRow FFT_SIZE_TABLE[FFT_SIZE_ROWS] = {
    {21ull * 64, 24, 21},        // 0: 21 words, 64 points
    {42ull * 64, 28, 21},        // 1: 42 words, 128 points
    {60ull * 64, 30, 20},        // 2: 60 words, 192 points
    {80ull * 64, 32, 20},        // 3: 80 words, 256 points
    {100ull * 64, 33, 20},       // 4: 100 words, 320 points
    {120ull * 64, 34, 20},       // 5: 120 words, 384 points
    {152ull * 64, 36, 19},       // 6: 152 words, 512 points
    {190ull * 64, 37, 19},       // 7: 190 words, 640 points
    {228ull * 64, 38, 19},       // 8: 228 words, 768 points
    {304ull * 64, 40, 19},       // 9: 304 words, 1024 points
    {380ull * 64, 41, 19},       // 10: 380 words, 1280 points
    {456ull * 64, 42, 19},       // 11: 456 words, 1536 points
    {576ull * 64, 44, 18},       // 12: 576 words, 2048 points
    {720ull * 64, 45, 18},       // 13: 720 words, 2560 points
    {864ull * 64, 46, 18},       // 14: 864 words, 3072 points
    {1152ull * 64, 48, 18},      // 15: 1152 words, 4096 points
    {1360ull * 64, 49, 17},      // 16: 1360 words, 5120 points
    {1632ull * 64, 50, 17},      // 17: 1632 words, 6144 points
    {2176ull * 64, 52, 17},      // 18: 2176 words, 8192 points
    {2720ull * 64, 53, 17},      // 19: 2720 words, 10240 points
    {3264ull * 64, 54, 17},      // 20: 3264 words, 12288 points
    {4352ull * 64, 56, 17},      // 21: 4352 words, 16384 points
    {5120ull * 64, 57, 16},      // 22: 5120 words, 20480 points
    {6528ull * 64, 58, 17},      // 23: 6528 words, 24576 points
    {8192ull * 64, 60, 16},      // 24: 8192 words, 32768 points
    {10240ull * 64, 61, 16},     // 25: 10240 words, 40960 points
    {12288ull * 64, 62, 16},     // 26: 12288 words, 49152 points
    {16384ull * 64, 64, 16},     // 27: 16384 words, 65536 points
    {19200ull * 64, 65, 15},     // 28: 19200 words, 81920 points
    {24576ull * 64, 66, 16},     // 29: 24576 words, 98304 points
    {30720ull * 64, 68, 15},     // 30: 30720 words, 131072 points
    {38400ull * 64, 69, 15},     // 31: 38400 words, 163840 points
    {46080ull * 64, 70, 15},     // 32: 46080 words, 196608 points
    {61440ull * 64, 72, 15},     // 33: 61440 words, 262144 points
    {71680ull * 64, 73, 14},     // 34: 71680 words, 327680 points
    {86016ull * 64, 74, 14},     // 35: 86016 words, 393216 points
    {114688ull * 64, 76, 14},    // 36: 114688 words, 524288 points
    {143360ull * 64, 77, 14},    // 37: 143360 words, 655360 points
    {172032ull * 64, 78, 14},    // 38: 172032 words, 786432 points
    {229376ull * 64, 80, 14},    // 39: 229376 words, 1048576 points
    {266240ull * 64, 81, 13},    // 40: 266240 words, 1310720 points
    {319488ull * 64, 82, 13},    // 41: 319488 words, 1572864 points
    {425984ull * 64, 84, 13},    // 42: 425984 words, 2097152 points
    {532480ull * 64, 85, 13},    // 43: 532480 words, 2621440 points
    {638976ull * 64, 86, 13},    // 44: 638976 words, 3145728 points
    {851968ull * 64, 88, 13},    // 45: 851968 words, 4194304 points
    {983040ull * 64, 89, 12},    // 46: 983040 words, 5242880 points
    {1179648ull * 64, 90, 12},   // 47: 1179648 words, 6291456 points
    {1572864ull * 64, 92, 12},   // 48: 1572864 words, 8388608 points
    {1966080ull * 64, 93, 12},   // 49: 1966080 words, 10485760 points
    {2359296ull * 64, 94, 12},   // 50: 2359296 words, 12582912 points
    {3145728ull * 64, 96, 12},   // 51: 3145728 words, 16777216 points
    {3604480ull * 64, 97, 11},   // 52: 3604480 words, 20971520 points
    {4325376ull * 64, 98, 11},   // 53: 4325376 words, 25165824 points
    {5767168ull * 64, 100, 11},  // 54: 5767168 words, 33554432 points
    {7208960ull * 64, 101, 11},  // 55: 7208960 words, 41943040 points
    {8650752ull * 64, 102, 11},  // 56: 8650752 words, 50331648 points
    {11534336ull * 64, 104, 11}, // 57: 11534336 words, 67108864 points
    {13107200ull * 64, 105, 10}, // 58: 13107200 words, 83886080 points
    {15728640ull * 64, 106, 10}, // 59: 15728640 words, 100663296 points
    {20971520ull * 64, 108, 10}, // 60: 20971520 words, 134217728 points
    {26214400ull * 64, 109, 10}, // 61: 26214400 words, 167772160 points
    {31457280ull * 64, 110, 10}, // 62: 31457280 words, 201326592 points
    {37748736ull * 64, 112, 9},  // 63: 37748736 words, 268435456 points
    {47185920ull * 64, 113, 9},  // 64: 47185920 words, 335544320 points
    {56623104ull * 64, 114, 9},  // 65: 56623104 words, 402653184 points
    {75497472ull * 64, 116, 9},  // 66: 75497472 words, 536870912 points
    {94371840ull * 64, 117, 9},  // 67: 94371840 words, 671088640 points
    {113246208ull * 64, 118, 9}, // 68: 113246208 words, 805306368 points
    {134217728ull * 64, 120, 8}, // 69: 134217728 words, 1073741824 points
    {167772160ull * 64, 121, 8}, // 70: 167772160 words, 1342177280 points
    {201326592ull * 64, 122, 8}, // 71: 201326592 words, 1610612736 points
    {268435456ull * 64, 124, 8}, // 72: 268435456 words, 2147483648 points
};

uint64_t fft_code_length(uint32_t code) {
    uint32_t s = code >> 2;
    switch (code & 3) {
    case 0:
        return uint64_t(1) << s;
    case 2:
        return uint64_t(3) << (s - 1);
    case 1:
        return uint64_t(5) << (s - 2);
    default:
        return uint64_t(7) << (s - 2);
    }
}

int32_t fft_row_find(uint64_t x) {
    uint32_t lo = 0, hi = FFT_SIZE_ROWS;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (FFT_SIZE_TABLE[mid].key < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < FFT_SIZE_ROWS ? int32_t(lo) : -1;
}
