// The status-line segments the series drivers share.
#include "constants/euler/euler_internal.h"

// Leaves three segments to pop, or none when detail is zero or negative.
void euler_status_steps_left(const wchar_t* mark, int32_t detail, uint64_t left) {
    if (detail <= 0) return;
    status_push_text(mark, 'P', 0);
    status_push_number((int64_t)left, 'P', 0);
    status_push_text(L" ", 'P', 0);
}

// A zero or negative n pops nothing.
void euler_status_pop(int32_t n) {
    for (int32_t i = 0; i < n; i++)
        status_pop();
}
