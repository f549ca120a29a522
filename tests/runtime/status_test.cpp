// Timers and the status line: the duration text, segments, the 78-character
// limit, the redraw throttle and the drawing itself.
#include "helper.h"

#include "runtime/runtime.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>

static std::wstring line_text(StatusLine* s) {
    return std::wstring(s->text, s->text_length);
}

TEST(Status, NumberAndPercentSegments) {
    timer_phase_start();
    StatusLine* s = status_line_current();
    struct Case {
        int64_t v;
        const wchar_t* text;
    } numbers[] = {{0, L"( 0 )"},
                   {1234567, L"( 1,234,567 )"},
                   {-1000, L"( -1,000 )"},
                   {999, L"( 999 )"},
                   {INT64_MIN, L"( -9,223,372,036,854,775,808 )"}};
    for (const Case& c : numbers) {
        status_push_number(c.v, 'Y', 0);
        EXPECT_EQ(line_text(s), c.text);
        EXPECT_EQ(s->segment_count, 1u);
        EXPECT_EQ(s->segment_colors[0], 'Y');
        status_pop();
        EXPECT_EQ(s->text_length, 0u);
    }
    struct Percent {
        uint64_t done, total;
        const wchar_t* text;
    } percents[] = {{1, 3, L"33%"}, {3, 3, L"100%"}, {0, 5, L"0%"}};
    for (const Percent& p : percents) {
        status_push_percent(p.done, p.total);
        EXPECT_EQ(line_text(s), p.text);
        EXPECT_EQ(s->segment_count, 1u);
        EXPECT_EQ(s->segment_colors[0], 'G');
        status_pop();
    }
    status_pop(); // a pop on an empty line changes nothing
    EXPECT_EQ(s->segment_count, 0u);
    EXPECT_EQ(s->text_length, 0u);
}

TEST(Status, SegmentsOf40And38FitExactly) {
    timer_phase_start(nullptr);
    status_push_text(nullptr, std::wstring(40, L'a').c_str(), 'W', 0);
    status_push_text(nullptr, std::wstring(38, L'b').c_str(), 'G', 0);
    StatusLine* s = status_line_current();
    EXPECT_EQ(s->text_length, 78u);
    EXPECT_EQ(s->segment_lengths[0], 40u);
    EXPECT_EQ(s->segment_lengths[1], 38u);
    status_pop(nullptr);
    status_pop(nullptr);
}

HELPER_CASE(status_overflow) {
    timer_phase_start();
    status_push_text(std::wstring(40, L'a').c_str(), 'W', 0);
    status_push_text(std::wstring(38, L'b').c_str(), 'G', 0);
    status_push_text(L"c", 'G', 0);
}

TEST(Status, OneMoreCharacterIsAStackOverflow) {
    HelperResult r = run_helper("status_overflow");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Critical Algorithmic Failure: Status Printing\n\nStack Overflow"),
              std::string::npos);
}

HELPER_CASE(status_draw) {
    timer_phase_start();
    status_redraw_now(); // no segments: blanks between two carriage returns
    console_print(L"|");
    status_push_text(L"Summing...  ", 'W', 0);
    status_push_percent(1, 4);
    status_push_text(L"0", 'G', 1); // first throttled redraw after the start draws
    status_push_text(L"1", 'G', 1); // within the second: no drawing
    status_clear_line();
    console_print(L"|");
    status_redraw_now(); // forced redraws always draw
}

TEST(Status, DrawingErasingAndThrottle) {
    HelperResult r = run_helper("status_draw");
    EXPECT_EQ(r.code, 0);
    const std::string erase = "\r" + std::string(78, ' ') + "\r";
    EXPECT_EQ(r.out,
              erase + "|" + erase + "Summing...  25%0" + erase + "|" + erase + "Summing...  25%01");
}

TEST(Status, ThrottleByProcessClock) {
    timer_phase_start();
    StatusLine* s = status_line_current();
    EXPECT_EQ(s->drawn, 0u);
    // Drawing goes to the test's standard output; only the record is checked.
    status_redraw();
    EXPECT_EQ(s->drawn, 1u);
    // Well inside the second (a loaded machine may lose a few milliseconds
    // between these lines): no drawing, nothing changes.
    s->last_redraw = timer_process_ms() - 900;
    int64_t before = s->last_redraw;
    status_redraw();
    EXPECT_EQ(s->last_redraw, before);
    int64_t now = timer_process_ms();
    s->last_redraw = now - 1000;
    status_redraw(); // 1000 ms: draws
    EXPECT_GE(s->last_redraw, now);
    // A forced redraw neither looks at nor moves the throttle.
    int64_t kept = s->last_redraw;
    status_redraw_now();
    EXPECT_EQ(s->last_redraw, kept);
    // A new phase draws at its first throttled redraw.
    timer_phase_start();
    status_redraw();
    EXPECT_EQ(s->drawn, 1u);
}

TEST(Status, EachDriverThreadHasItsOwnLine) {
    timer_phase_start();
    status_push_text(L"main", 'W', 0);
    struct Other {
        size_t seen_before, after_push;
    } other{};
    ThreadSlot slot;
    thread_start_plain(
        &slot,
        [](void* p) -> uint32_t {
            Other* o = (Other*)p;
            o->seen_before = status_line_current()->text_length;
            timer_phase_start();
            status_push_text(L"second tester", 'Y', 0);
            o->after_push = status_line_current()->text_length;
            return 0;
        },
        &other);
    thread_join(&slot);
    EXPECT_EQ(other.seen_before, 0u);
    EXPECT_EQ(other.after_push, 13u);
    EXPECT_EQ(line_text(status_line_current()), L"main");
    status_pop();
}

HELPER_CASE(timer_texts) {
    timer_print_seconds(0);
    timer_print_seconds(3600);
    timer_print_seconds(12.3456);
    int64_t t = timer_now();
    double s = timer_seconds_since(t);
    console_printf("%d\n", s >= 0.0); // never negative
    timer_print_labeled(L"Compute", timer_now());
    timer_phase_start();
    timer_phase_print();
}

TEST(Timers, DurationTexts) {
    HelperResult r = run_helper("timer_texts");
    EXPECT_EQ(r.code, 0);
    const std::string erase = "\r" + std::string(78, ' ') + "\r";
    // The measured times are near zero; on a slow machine the last digit may move.
    std::string out = std::regex_replace(
        r.out, std::regex("(Compute:  |Time:    )[0-9]+\\.[0-9]{3} seconds  \\( 0\\.00[0-9]"),
        "$010.00x seconds  ( 0.00x");
    EXPECT_EQ(out, "0.000 seconds  ( 0.000 hours )\n"
                   "3600.000 seconds  ( 1.000 hours )\n"
                   "12.346 seconds  ( 0.003 hours )\n"
                   "1\n"
                   "\nCompute:  0.00x seconds  ( 0.00x hours )\n" +
                       erase + "Time:    0.00x seconds  ( 0.00x hours )\n");
}

TEST(Timers, ProcessClockIs64Bit) {
    int64_t a = timer_process_ms();
    EXPECT_GE(a, 0);
    static_assert(sizeof(timer_process_ms()) == 8, "no wrap after 24.8 days");
    static_assert(sizeof(StatusLine{}.last_redraw) == 8, "the throttle compares 64-bit times");
    EXPECT_EQ(timer_frequency(), 1000000000);
}
