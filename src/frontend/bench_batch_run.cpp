// Batch Benchmark Pi runs: the runner walks its family from the starting to
// the ending size; each size runs its trials through run_computation, checks
// the last ten digits where the family knows them, and ends with a report and
// the validation file of its fastest trial.
#include "bench/bench.h"
#include "bignum/bignum.h"
#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "runtime/runtime.h"

double bench_batch_run_one(ValidationText* text, uint64_t digits, uint32_t k, int64_t expected) {
    ComputeSettings s;
    settings_init(nullptr, &s);
    // A trial on settings other than the ones asked for (a size past the
    // digit limit, a folder that takes no files) would not be this size's
    // benchmark: it is reported and skipped, and the program's exit code says
    // that the batch did not run whole.
    if (const wchar_t* refusal = bench_pi_configure(&s, digits, k)) {
        console_print_warning(refusal);
        console_print(L"\n");
        console_print(L"Skipping ");
        console_print_grouped(digits, 0);
        console_print(L" digits.");
        console_print(L"\n\n");
        settings_destroy(&s);
        run_exit_code = 1;
        return -1.0;
    }
    s.hex_digits = 0;
    // Each trial counts only its own corrected errors: an error redone in an
    // earlier trial says nothing about this one.
    mul_error_count = 0;
    double seconds = run_computation(&s);
    console_print(L"\n");
    if (expected != -1) {
        bench_pi_verdict(&s, expected, false);
        console_print(L"\n\n");
    }
    validate_build_text(text, &s);
    settings_destroy(&s);
    return seconds;
}

bool bench_batch_trials(const BatchSettings* b, uint64_t digits, int64_t expected, BatchTrial trial,
                        ValidationText* kept, BatchSizeResult* result) {
    double seconds = trial(kept, digits, b->thread_exponent, expected);
    if (seconds < 0) return false;
    result->trials = 1;
    result->total_seconds = seconds;
    result->best_seconds = seconds;
    while (result->trials < b->max_iterations) {
        if (!(result->total_seconds < (double)b->stop_seconds)) break;
        ValidationText next;
        seconds = trial(&next, digits, b->thread_exponent, expected);
        if (seconds < 0) break;
        // Strictly faster only: of equal times the first trial's text stays.
        if (seconds < result->best_seconds) {
            result->best_seconds = seconds;
            validate_text_free(kept);
            *kept = next;
        } else {
            validate_text_free(&next);
        }
        result->total_seconds += seconds;
        result->trials++;
    }
    return true;
}

static void print_rule() {
    console_set_attribute(14);
    console_print(L"================================================================\n\n");
}

void bench_batch_report_size(uint64_t digits, uint64_t trials, double total_seconds,
                             double best_seconds, const ValidationText* kept) {
    print_rule();
    console_set_attribute(6);
    console_print(L"Benchmark Size: ");
    console_print_grouped(digits, 0);
    console_print(L"\n");
    console_print(L"Total Trials:   ");
    console_print_grouped(trials, 0);
    console_print(L"\n");
    console_print(L"Total Time:     ");
    console_printf("%g", total_seconds);
    console_print(L"\n");
    console_print(L"Best Time:      ");
    console_printf("%g", best_seconds);
    console_print(L"\n\n");
    validate_write_file(kept);
    console_print(L"\n\n");
    print_rule();
    console_set_attribute(7);
}

// The sizes of the family from the starting to the ending size, in order.
static void run_family(const BatchSettings* b, uint32_t batch_type) {
    const BatchFamily* f = bench_batch_family(batch_type);
    const uint32_t last = f->last_option();
    uint32_t option = f->first_option;
    while (option <= last && f->digits(option) != b->start_digits)
        option++;
    if (option > last || b->start_digits > b->end_digits) return;
    for (; option <= last && f->digits(option) <= b->end_digits; option++) {
        uint64_t digits = f->digits(option);
        ValidationText kept;
        BatchSizeResult r;
        if (!bench_batch_trials(b, digits, f->expected(option), bench_batch_run_one, &kept, &r))
            continue;
        bench_batch_report_size(digits, r.trials, r.total_seconds, r.best_seconds, &kept);
        validate_text_free(&kept);
    }
}

void bench_batch_run_standard(const BatchSettings* b) {
    run_family(b, BATCH_STANDARD);
}
void bench_batch_run_duopi(const BatchSettings* b) {
    run_family(b, BATCH_DUOPI);
}
void bench_batch_run_dense(const BatchSettings* b) {
    run_family(b, BATCH_DENSE);
}
