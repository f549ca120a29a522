// The step list of a series memory plan: a growable array in the general
// allocator, never in the pool whose free bytes the plan measures.
#include <cstring>

#include "constants/series/series.h"
#include "runtime/runtime.h"

void series_plan_init(Heap* heap, SeriesPlan* plan, uint64_t first, uint64_t last) {
    (void)heap;  // the step list never takes memory from the pool it measures
    plan->heap = nullptr;
    plan->first = first;
    plan->last = last;
    plan->count = 0;
    plan->capacity = 4;
    plan->steps = (SeriesPlanStep*)heap_alloc(nullptr, 4 * sizeof(SeriesPlanStep), 8);
}

void series_plan_push(SeriesPlan* plan, const SeriesPlanStep* step) {
    if (plan->count == plan->capacity) {
        uint64_t capacity = plan->capacity * 2;
        SeriesPlanStep* steps =
            (SeriesPlanStep*)heap_alloc(plan->heap, capacity * sizeof(SeriesPlanStep), 8);
        std::memcpy(steps, plan->steps, (size_t)(plan->count * sizeof(SeriesPlanStep)));
        heap_free(plan->steps);
        plan->steps = steps;
        plan->capacity = capacity;
    }
    plan->steps[plan->count++] = *step;
}

void series_plan_release(SeriesPlan* plan) {
    heap_free(plan->steps);  // null and the all-ones pointer are ignored
    plan->steps = nullptr;
}
