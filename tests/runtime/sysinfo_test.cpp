// System information: the block's lines, the time text and the processor data.
#include "helper.h"

#include "platform/platform.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>
#include <cstring>

// Fixed machine data goes through the block printer in a subprocess, whose standard output is then
// compared byte for byte. The version text is checked directly against the variant being built.
// What is read from the real machine is held to bounds, since its values differ from one machine
// to the next.
HELPER_CASE(sysinfo_block) {
    // 17,179,869,184 - 5,242,880 = 17,174,626,304 bytes, about 15.995 GB, so the one decimal has
    // to round up to 16.0.
    sysinfo_print_values("Test CPU @ 3.60GHz", 8, (16ull << 30) - (5ull << 20), 3600000000ull);
    sysinfo_print_values("", 0, 0, 0);
}

TEST(Sysinfo, BlockLines) {
    HelperResult r = run_helper("sysinfo_block");
    EXPECT_EQ(r.code, 0);
    std::string version = std::string("Version:          ") + sysinfo_version_text() + "\n";
    EXPECT_EQ(r.out, version +
                         "Processor(s):     Test CPU @ 3.60GHz\n"
                         "Logical Cores:    8\n"
                         "Physical Memory:  17,174,626,304 ( 16.0 GB )\n"
                         "CPU Frequency:    3,600,000,000 Hz  (frequency may be inaccurate)\n" +
                         version +
                         "Processor(s):     Unable to Detect\n"
                         "Logical Cores:    Unable to Detect\n"
                         "Physical Memory:  Unable to Detect\n"
                         "CPU Frequency:    Unable to Detect\n");
}

TEST(Sysinfo, VersionTextPerDeliverable) {
    std::string v = sysinfo_version_text();
    std::string variant = TQ_VARIANT;
    // A variant other than sse41 and sse3 expects the ia32 text.
    const char* expected =
        variant == "sse41"  ? "0.5.2 Build 9040 Alpha 2 (x64 SSE4.1 - Windows ~ Vireth)"
        : variant == "sse3" ? "0.5.2 Build 9040 Alpha 2 (tessary-sse3 - Windows)"
                            : "0.5.2 Build 9040 Alpha 2 (tessary-ia32 - Windows)";
    EXPECT_EQ(v, expected);
}

TEST(Sysinfo, TimeTextAndMachineData) {
    char t[32];
    // With no zero byte left in the buffer, strlen gives 25 only if the call writes its own
    // terminator.
    memset(t, 'z', sizeof t);
    sysinfo_current_time_text(t);
    EXPECT_EQ(strlen(t), 25u); // 24 characters and a line break
    EXPECT_EQ(t[24], '\n');
    EXPECT_GE(sysinfo_logical_processors(), 1u);
    EXPECT_GT(platform_physical_memory(), 0u);
    EXPECT_EQ(sysinfo_series_c_factor, 17.0); // set by the start-up check
    char brand[49];
    platform_cpu_brand(brand);
    EXPECT_LE(strlen(brand), 48u);
}
