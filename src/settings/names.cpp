// Constant and output names: the one table from which every computation takes
// its console name, file names, algorithm lists and digit limit.
#include "settings/settings.h"
#include "settings/settings_params.h"
#include "runtime/runtime.h"

namespace {

// Every list here ends in nullptr, because list_entry finds the end by that alone. The same
// position in a constant's stem, name and menu list stands for the same algorithm index, so
// entries must be added or moved in all three together.
const wchar_t* const STEMS_NEWTON[] = {L"Newton", nullptr};
const wchar_t* const NAMES_NEWTON[] = {L"Newton's Method", nullptr};
const wchar_t* const MENU_NEWTON[] = {L"1st order Newton's Method", nullptr};

// One stem fewer than names: index 2, Compute and Verify, lands on the terminator here and so
// yields a null stem, while NAMES_E still has a text for it.
const wchar_t* const STEMS_E[] = {L"exp(1)", L"exp(-1)", nullptr};
const wchar_t* const NAMES_E[] = {L"Taylor Series of exp(1)", L"Taylor Series of exp(-1)",
                                  L"Compute and Verify", nullptr};
const wchar_t* const MENU_E[] = {L"Taylor Series of exp(1)",
                                 L"Taylor Series of exp(-1)   (same speed)",
                                 L"Compute and Verify using both formulas", nullptr};

// The order is tied to the estimates: memest_pi costs index 0 as Chudnovsky and index 1 as
// Ramanujan, and writes no figures for an index above 1.
const wchar_t* const STEMS_PI[] = {L"Chudnovsky", L"Ramanujan", nullptr};
const wchar_t* const NAMES_PI[] = {L"Chudnovsky Formula", L"Ramanujan's Formula", nullptr};
const wchar_t* const MENU_PI[] = {L"Chudnovsky Formula      (fastest)",
                                  L"Ramanujan's Formula     (~40% slower)", nullptr};

// Log(2) and Log(10) share these stems and names but not their menus, since the formula behind
// "Machin 1" differs between the two constants.
const wchar_t* const STEMS_MACHIN[] = {L"Machin 1", L"Machin 2", nullptr};
const wchar_t* const NAMES_MACHIN[] = {L"Machin 1", L"Machin 2", L"Compute and Verify", nullptr};
// The smallest ArcCoth argument of each entry, 26, 251 and 99, is the one memest_log2 costs for
// index 0, 1 and 2. Reordering the entries would attach the wrong estimate to a formula.
const wchar_t* const MENU_LOG2[] = {
    L"Log(2) =\n\n      18*ArcCoth(26) - 2*ArcCoth(4801) + 8*ArcCoth(8749)\n\n",
    L"Log(2) =\n\n      144*ArcCoth(251) + 54*ArcCoth(449) - 38*ArcCoth(4801) + "
    L"62*ArcCoth(8749)\n\n",
    L"Compute and Verify using: Log(2) =\n\n       72*ArcCoth( 99) - 18*ArcCoth(449) + "
    L"34*ArcCoth(4801) - 10*ArcCoth(8749)\n      144*ArcCoth(251) + 54*ArcCoth(449) - "
    L"38*ArcCoth(4801) + 62*ArcCoth(8749)\n",
    nullptr};
// Here index 0 is the ArcCoth(251) formula and index 1 the ArcCoth(99) one; memest_log10 relies on
// that order and uses 99 for Compute and Verify too.
const wchar_t* const MENU_LOG10[] = {
    L"Log(10) =\n\n    478*ArcCoth(251) + 180*ArcCoth(449) - 126*ArcCoth(4801) + "
    L"206*ArcCoth(8749)\n\n",
    L"Log(10) =\n\n    239*ArcCoth( 99) -  59*ArcCoth(449) + 113*ArcCoth(4801) -  "
    L"33*ArcCoth(8749)\n\n",
    L"Compute and Verify using both formulas", nullptr};

const wchar_t* const STEMS_ZETA3[] = {L"Amdeberhan-Zeiberger 2", L"Amdeberhan-Zeiberger 1",
                                      nullptr};
const wchar_t* const NAMES_ZETA3[] = {L"Amdeberhan-Zeiberger Formula 2",
                                      L"Amdeberhan-Zeiberger Formula 1", nullptr};
const wchar_t* const MENU_ZETA3[] = {L"Amdeberhan-Zeiberger Formula 2      (fastest)",
                                     L"Amdeberhan-Zeiberger Formula 1      (slighly slower)",
                                     nullptr};

// There is no Compute and Verify entry, in line with memest_catalan, which accepts only index 0
// and 1.
const wchar_t* const STEMS_CATALAN[] = {L"Lupas", L"Ramanujan", nullptr};
const wchar_t* const NAMES_CATALAN[] = {L"Lupas Formula", L"Ramanujan's Formula", nullptr};
const wchar_t* const MENU_CATALAN[] = {L"Lupas Formula           (fastest)",
                                       L"Ramanujan's Formula     (~30% slower)", nullptr};

const wchar_t* const STEMS_EULER[] = {L"Brent-McMillan (Refined)", L"Brent-McMillan", nullptr};
const wchar_t* const NAMES_EULER[] = {L"Brent-McMillan with Refinement", L"Brent-McMillan",
                                      L"Compute and Verify", nullptr};
const wchar_t* const MENU_EULER[] = {L"Brent-McMillan with Refinement      (fastest)",
                                     L"Brent-McMillan (alone)              (~30% slower)",
                                     L"Compute and Verify using both formulas", nullptr};

} // namespace

// The row position is the constant id, in the same order as CONSTANT_ESTIMATORS. The first row has
// lists but no names, because those of Sqrt(n) depend on the radicand. The two empty rows have a
// digit limit of 0, so settings_set_digits refuses any positive count for them.
const ConstantNameEntry CONSTANT_NAME_TABLE[CONSTANT_ID_COUNT] = {
    {nullptr, nullptr, nullptr, STEMS_NEWTON, NAMES_NEWTON, MENU_NEWTON, DIGIT_LIMIT_FAST},
    {"Golden Ratio", "Golden Ratio", L"Golden Ratio", STEMS_NEWTON, NAMES_NEWTON, MENU_NEWTON,
     DIGIT_LIMIT_FAST},
    {"e", "e", L"e", STEMS_E, NAMES_E, MENU_E, DIGIT_LIMIT_FAST},
    {"Pi", "Pi", L"Pi", STEMS_PI, NAMES_PI, MENU_PI, DIGIT_LIMIT_FAST},
    {"Log(2)", "Log(2)", L"Log(2)", STEMS_MACHIN, NAMES_MACHIN, MENU_LOG2, DIGIT_LIMIT_FAST},
    {"Log(10)", "Log(10)", L"Log(10)", STEMS_MACHIN, NAMES_MACHIN, MENU_LOG10, DIGIT_LIMIT_FAST},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"Zeta(3) - Apery's Constant", "Zeta(3)", L"Zeta(3) - Apery's Constant", STEMS_ZETA3,
     NAMES_ZETA3, MENU_ZETA3, DIGIT_LIMIT_SLOW},
    {"Catalan's Constant", "Catalan", L"Catalan's Constant", STEMS_CATALAN, NAMES_CATALAN,
     MENU_CATALAN, DIGIT_LIMIT_SLOW},
    {"Euler-Mascheroni Constant", "Euler's Constant", L"Euler-Mascheroni Constant", STEMS_EULER,
     NAMES_EULER, MENU_EULER, DIGIT_LIMIT_SLOW},
};

// Indexed by the mode number; write_mode gives figures for 1 to 3 and leaves the outputs untouched
// for 0.
const wchar_t* const MODE_NAMES[4] = {L"Aggressive Multi-Threading", L"Ram Only", L"Basic Swap",
                                      L"Advanced Swap"};

// The three names of Sqrt(n), built from the radicand in parameter.
static void build_sqrt_names(Heap* heap, ComputeSettings* s) {
    // With a parameter of 2 the results are "Square Root of 2" and "Sqrt(2)", the latter in narrow
    // and wide form.
    ByteTextBuffer long_name, short_name;
    WideTextBuffer wide_name;
    text_bytes_init(heap, &long_name);
    text_bytes_append_str(heap, &long_name, "Square Root of ");
    text_bytes_append_u32(heap, &long_name, s->parameter);
    // The zero is appended by hand because the data is later used as a plain C string.
    text_append_char(heap, &long_name, 0);
    text_bytes_init(heap, &short_name);
    text_bytes_append_str(heap, &short_name, "Sqrt(");
    text_bytes_append_u32(heap, &short_name, s->parameter);
    text_bytes_append_str(heap, &short_name, ")");
    text_append_char(heap, &short_name, 0);
    text_wide_init(heap, &wide_name);
    text_wide_append_str(heap, &wide_name, L"Sqrt(");
    text_append_u32_wide(heap, &wide_name, s->parameter);
    text_wide_append_str(heap, &wide_name, L")");
    text_wide_append_char(heap, &wide_name, 0);
    // Ownership of the three buffers passes to the record, so they are not released here. The old
    // pointers are overwritten, which is why callers run release_constant_names first.
    s->name_long = long_name.data;
    s->name_short = short_name.data;
    s->name_wide = wide_name.data;
}

// The pointers are cleared as well as freed: a constant without names assigns nothing afterwards,
// and a later release or settings_destroy would otherwise free them twice.
static void release_constant_names(ComputeSettings* s) {
    heap_free(s->name_long);
    heap_free(s->name_short);
    heap_free(s->name_wide);
    s->name_long = nullptr;
    s->name_short = nullptr;
    s->name_wide = nullptr;
}

// The output file names still carry the old radicand after this; the caller has to follow with
// settings_build_output_names.
void settings_rebuild_sqrt_names(ComputeSettings* s) {
    release_constant_names(s);
    build_sqrt_names(nullptr, s);
}

// Changes names, lists and digit limit only. The digit count may exceed the new limit until
// settings_normalize runs, and the output names are stale until rebuilt; settings_set_constant
// does both.
void settings_assign_constant_names(Heap* heap, ComputeSettings* s, uint32_t id) {
    release_constant_names(s);
    s->constant_id = id;
    // An index has meaning only within one constant's lists: 2 is valid for e but past the end for
    // Pi.
    s->algorithm = 0;
    // An id outside the table takes the empty row 6, which gives null names and lists and a limit
    // of 0.
    const ConstantNameEntry& entry = CONSTANT_NAME_TABLE[id < CONSTANT_ID_COUNT ? id : 6];
    if (id == CONSTANT_SQRT) {
        build_sqrt_names(heap, s);
    } else if (entry.name_long) {
        // The literals are duplicated because release_constant_names frees whatever the record
        // holds.
        s->name_long = text_dup_narrow(heap, entry.name_long);
        s->name_short = text_dup_narrow(heap, entry.name_short);
        s->name_wide = text_dup_wide(heap, entry.name_wide);
    }
    // Unlike the names, these pointers refer to the static tables and must not be freed.
    s->algorithm_stems = entry.algorithm_stems;
    s->algorithm_names = entry.algorithm_names;
    s->algorithm_menu = entry.algorithm_menu;
    s->digit_limit = entry.digit_limit < DIGIT_LIMIT_CAP ? entry.digit_limit : DIGIT_LIMIT_CAP;
}

// Entry `index` of a null-terminated list, or null past its end.
static const wchar_t* list_entry(const wchar_t* const* list, uint32_t index) {
    if (!list) return nullptr;
    // Each entry before the index is checked, so the walk never passes the terminator. With the
    // two stems of e, index 2 returns the terminator itself and index 3 stops at i = 2.
    for (uint32_t i = 0; i < index; i++)
        if (!list[i]) return nullptr;
    return list[index];
}

const wchar_t* settings_algorithm_stem(const ComputeSettings* s) {
    return list_entry(s->algorithm_stems, s->algorithm);
}

// An empty text replaces null here, so the result can be printed unchecked;
// settings_algorithm_stem does return null, and its callers must test for it.
const wchar_t* settings_algorithm_name(const ComputeSettings* s) {
    const wchar_t* name = list_entry(s->algorithm_names, s->algorithm);
    return name ? name : L"";
}

// Must run after any change of constant, radicand or algorithm, since all of them enter the names.
// Pi with index 0 gives "Pi - Dec - Chudnovsky" and "Pi - Hex - Chudnovsky"; no file extension is
// added.
void settings_build_output_names(Heap* heap, ComputeSettings* s) {
    heap_free(s->output_name_dec);
    heap_free(s->output_name_hex);
    WideTextBuffer dec, hex;
    text_wide_init(heap, &dec);
    text_wide_init(heap, &hex);
    const char* short_name = s->name_short ? s->name_short : "";
    text_wide_append_narrow(heap, &dec, short_name);
    text_wide_append_narrow(heap, &hex, short_name);
    text_wide_append_str(heap, &dec, L" - Dec - ");
    text_wide_append_str(heap, &hex, L" - Hex - ");
    // A compute-and-verify algorithm has no stem: its writers append
    // "Computation" or "Verification" themselves.
    const wchar_t* stem = settings_algorithm_stem(s);
    if (stem) {
        text_wide_append_str(heap, &dec, stem);
        text_wide_append_str(heap, &hex, stem);
    }
    text_wide_append_char(heap, &dec, 0);
    text_wide_append_char(heap, &hex, 0);
    s->output_name_dec = dec.data;
    s->output_name_hex = hex.data;
}
