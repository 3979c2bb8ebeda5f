/*
 * Holds the item tables of the 1D and 2D settings types as constant data, with two small lookups
 * over them. A GlpFamily points at a row table whose leading rows belong to every type of the
 * family; a GlpLayout adds a type's own items and its listing. Storage order comes from the row
 * tables and the OWN_ arrays, listing order from the LIST_ arrays, and the two differ in places.
 * GlpFamily::Row answers for a whole family, GlpLayout::Has for one type.
 */
#include "modules/audit-trail/glp_items.h"

#include <algorithm>

// Indexed by the item's value: the bit worth 2 gives the word before the slash, the bit worth 1
// the word after it. Value 1, the default of GLP_L0, gives "no/yes:".
const char* const GLP_VALUE_PREFIX[4] = {"no/no:\t", "no/yes:\t", "yes/no:\t", "yes/yes:\t"};

namespace {

// clang-format off

// The 1D types: the common items and those of lanes, peaks and background
// in storage order, then the calibration and sample items of the types.
constexpr GlpItemRow ROWS_1D[] = {
    {GLP_C0, "c0", "Image attributes", 3, 2},
    {GLP_C1, "c1", "Import template", 3, 3},
    {GLP_C2, "c2", "Automatic export setting", 1, 26},
    {GLP_C3, "c3", "Create annotations", 1, 17},
    {GLP_C4, "c4", "Delete annotations", 3, 18},
    {GLP_C5, "c5", "Change annotations", 3, 19},
    {GLP_L0, "l0", "Create lanes", 1, 4},
    {GLP_L2, "l2", "Delete lanes", 3, 5},
    {GLP_L1, "l1", "Change lanes", 3, 6},
    {GLP_L4, "l4", "Lane number ", 1, 7},
    {GLP_L3, "l3", "Lane name", 1, 8},
    {GLP_L5, "l5", "Lane integration mode", 1, 9},
    {GLP_L6, "l6", "Create peaks", 1, 10},
    {GLP_L8, "l8", "Delete peaks", 3, 11},
    {GLP_L7, "l7", "Change peaks", 3, 12},
    {GLP_L9, "l9", "Peak name", 1, 13},
    {GLP_L10, "l10", "Create Bkg", 1, 14},
    {GLP_L12, "l12", "Delete Bkg", 3, 15},
    {GLP_L11, "l11", "Change Bkg", 3, 16},
    {GLP_Q0, "q0", "Quantity standard list", 3, 21},
    {GLP_Q1, "q1", "Quantity equation", 3, 20},
    {GLP_Q2, "q2", "Create quantity standard", 1, 22},
    {GLP_Q3, "q3", "Delete quantity standard", 3, 23},
    {GLP_Q4, "q4", "Change quantity standard", 3, 24},
    {GLP_R0, "r0", "Runlength method", 3, 28},
    {GLP_R1, "r1", "Runlength equation", 3, 29},
    {GLP_R2, "r2", "Create runlength standard", 1, 30},
    {GLP_R3, "r3", "Delete runlength standard", 3, 31},
    {GLP_R4, "r4", "Change runlength standard", 3, 32},
    {GLP_T0, "t0", "Create TLC sample", 1, 33},
    {GLP_T1, "t1", "Change TLC sample", 3, 35},
    {GLP_T2, "t2", "Delete TLC smaple", 3, 34},
};

// The 2D types: the common items and those of the underlying picture,
// regions and calibration in storage order, then the 2D TLC samples.
constexpr GlpItemRow ROWS_2D[] = {
    {GLP_C0, "c0", "Image attributes", 3, 2},
    {GLP_C1, "c1", "Import template", 3, 3},
    {GLP_C2, "c2", "Automatic export setting", 1, 21},
    {GLP_D0, "d0", nullptr, 3, 26},
    {GLP_D1, "d1", "Create regions", 1, 4},
    {GLP_D2, "d2", "Delete regions", 3, 5},
    {GLP_D3, "d3", "Change regions", 3, 6},
    {GLP_D5, "d5", "Integration limts", 1, 8},
    {GLP_D4, "d4", "Background settings", 1, 7},
    {GLP_D6, "d6", "Region groups", 1, 9},
    {GLP_D7, "d7", "Region numbers", 1, 10},
    {GLP_D8, "d8", "Region names", 1, 11},
    {GLP_C3, "c3", "Create annotations", 1, 12},
    {GLP_C4, "c4", "Delete annotations", 3, 13},
    {GLP_C5, "c5", "Change annotations", 3, 14},
    {GLP_D9, "d9", "Calibration method", 1, 15},
    {GLP_D10, "d10", "Calibration equation", 3, 16},
    {GLP_D11, "d11", "Create standards", 3, 17},
    {GLP_D12, "d12", "Delete standards", 3, 18},
    {GLP_D13, "d13", "Change standards", 3, 19},
    {GLP_S0, "s0", "Create TLC sample", 1, 23},
    {GLP_S1, "s1", "Delete TLC sample", 3, 24},
    {GLP_S2, "s2", "Change TLC sample", 3, 25},
};

constexpr GlpItem OWN_D1_DENSITOMETRY[] = {GLP_Q0, GLP_Q1, GLP_Q2, GLP_Q3, GLP_Q4};
// GLP_T2 is the delete item and GLP_T1 the change item, so this order is create, delete, change,
// as in the tags 33, 34, 35. In the 2D family GLP_S1 deletes and GLP_S2 changes.
constexpr GlpItem OWN_D1_TLC[] = {GLP_Q0, GLP_Q1, GLP_Q2, GLP_Q3, GLP_Q4,
                                  GLP_T0, GLP_T2, GLP_T1};
constexpr GlpItem OWN_D1_RUNLENGTH[] = {GLP_R0, GLP_R1, GLP_R2, GLP_R3, GLP_R4};
// Run-length items are stored ahead of the quantity items, while LIST_D1_EVALUATION lists quantity
// first.
constexpr GlpItem OWN_D1_EVALUATION[] = {GLP_R0, GLP_R1, GLP_R2, GLP_R3, GLP_R4,
                                         GLP_Q0, GLP_Q1, GLP_Q2, GLP_Q3, GLP_Q4};
constexpr GlpItem OWN_D2_TLC[] = {GLP_S0, GLP_S1, GLP_S2};

constexpr uint8_t A = GlpListLine::ALWAYS;
// Used only on GLP_C2, in LIST_D1_TLC, LIST_D1_RUNLENGTH and LIST_D2; the other listings show
// GLP_C2 for every study version.
constexpr uint8_t V3 = GlpListLine::FROM_VERSION_3;

// The macros hold runs of lines that several listings share. They end without a comma, so the
// listing that uses one supplies it.
#define GLP_LINES_1D_BODY                                                                     \
    {GLP_L0, A, nullptr}, {GLP_L2, A, nullptr}, {GLP_L1, A, nullptr}, {GLP_L4, A, nullptr},   \
    {GLP_L3, A, nullptr}, {GLP_L5, A, nullptr}, {GLP_L6, A, nullptr}, {GLP_L8, A, nullptr},   \
    {GLP_L7, A, nullptr}, {GLP_L9, A, nullptr}
#define GLP_LINES_BKG {GLP_L10, A, nullptr}, {GLP_L12, A, nullptr}, {GLP_L11, A, nullptr}
#define GLP_LINES_ANNOTATIONS {GLP_C3, A, nullptr}, {GLP_C4, A, nullptr}, {GLP_C5, A, nullptr}
#define GLP_LINES_QUANTITY                                                                    \
    {GLP_Q0, A, nullptr}, {GLP_Q1, A, nullptr}, {GLP_Q2, A, nullptr}, {GLP_Q3, A, nullptr},   \
    {GLP_Q4, A, nullptr}
#define GLP_LINES_RUNLENGTH                                                                   \
    {GLP_R0, A, nullptr}, {GLP_R1, A, nullptr}, {GLP_R2, A, nullptr}, {GLP_R3, A, nullptr},   \
    {GLP_R4, A, nullptr}
// Lists GLP_D4 before GLP_D5, although ROWS_2D has GLP_D5 first in storage order.
#define GLP_LINES_REGIONS                                                                     \
    {GLP_D1, A, nullptr}, {GLP_D2, A, nullptr}, {GLP_D3, A, nullptr}, {GLP_D4, A, nullptr},   \
    {GLP_D5, A, nullptr}, {GLP_D6, A, nullptr}, {GLP_D7, A, nullptr}, {GLP_D8, A, nullptr}
#define GLP_LINES_CALIBRATION                                                                 \
    {GLP_D9, A, nullptr}, {GLP_D10, A, nullptr}, {GLP_D11, A, nullptr},                       \
    {GLP_D12, A, nullptr}, {GLP_D13, A, nullptr}

constexpr GlpListLine LIST_D1_DENSITOMETRY[] = {
    {GLP_C0, A, nullptr}, {GLP_C1, A, nullptr}, {GLP_C2, A, nullptr},
    GLP_LINES_1D_BODY, GLP_LINES_BKG, GLP_LINES_ANNOTATIONS, GLP_LINES_QUANTITY};

constexpr GlpListLine LIST_D1_TLC[] = {
    {GLP_C0, A, nullptr}, {GLP_C1, A, nullptr}, {GLP_C2, V3, nullptr},
    GLP_LINES_1D_BODY, GLP_LINES_BKG, GLP_LINES_ANNOTATIONS, GLP_LINES_QUANTITY,
    {GLP_T0, A, nullptr}, {GLP_T2, A, nullptr}, {GLP_T1, A, nullptr}};

constexpr GlpListLine LIST_D1_RUNLENGTH[] = {
    {GLP_C0, A, nullptr}, {GLP_C1, A, nullptr}, {GLP_C2, V3, nullptr},
    GLP_LINES_1D_BODY, GLP_LINES_BKG, GLP_LINES_ANNOTATIONS, GLP_LINES_RUNLENGTH};

// Spells out the background lines instead of using GLP_LINES_BKG, to give them other texts: the
// row of GLP_L10 says "Create Bkg", this listing "Create background".
constexpr GlpListLine LIST_D1_EVALUATION[] = {
    {GLP_C0, A, nullptr}, {GLP_C1, A, nullptr}, {GLP_C2, A, nullptr},
    GLP_LINES_1D_BODY,
    {GLP_L10, A, "Create background"}, {GLP_L12, A, "Delete background"},
    {GLP_L11, A, "Change background"},
    GLP_LINES_ANNOTATIONS, GLP_LINES_QUANTITY, GLP_LINES_RUNLENGTH};

// GLP_D0 has no line here or in LIST_D2_TLC, yet it is one of the common rows, so the 2D types
// still have and store it.
constexpr GlpListLine LIST_D2[] = {
    {GLP_C0, A, nullptr}, {GLP_C1, A, nullptr}, {GLP_C2, V3, nullptr},
    GLP_LINES_REGIONS, GLP_LINES_ANNOTATIONS, GLP_LINES_CALIBRATION};

constexpr GlpListLine LIST_D2_TLC[] = {
    {GLP_C0, A, nullptr}, {GLP_C1, A, nullptr}, {GLP_C2, A, nullptr},
    GLP_LINES_REGIONS, GLP_LINES_ANNOTATIONS,
    {GLP_S0, A, nullptr}, {GLP_S1, A, nullptr}, {GLP_S2, A, nullptr},
    GLP_LINES_CALIBRATION};

#undef GLP_LINES_1D_BODY
#undef GLP_LINES_BKG
#undef GLP_LINES_ANNOTATIONS
#undef GLP_LINES_QUANTITY
#undef GLP_LINES_RUNLENGTH
#undef GLP_LINES_REGIONS
#undef GLP_LINES_CALIBRATION

// clang-format on

} // namespace

// The 19 common rows run from GLP_C0 to GLP_L11. A row added to or taken from that part must
// change the count too, or Has would misjudge the row at its edge. The flags, texts and stamp tags
// 1, 25 and 27 fit between the row tags: together they use 1 to 35 once each.
const GlpFamily GLP_FAMILY_1D{ROWS_1D, 19, 1, 25, 27};
// The 20 common rows end with GLP_D13. The second 20 is the texts tag and has nothing to do with
// that count; here the tags run from 1 to 26, again without a duplicate.
const GlpFamily GLP_FAMILY_2D{ROWS_2D, 20, 1, 20, 22};

const GlpLayout GLP_LAYOUT_D1_DENSITOMETRY{GLP_FAMILY_1D, OWN_D1_DENSITOMETRY,
                                           LIST_D1_DENSITOMETRY};
const GlpLayout GLP_LAYOUT_D1_TLC{GLP_FAMILY_1D, OWN_D1_TLC, LIST_D1_TLC};
const GlpLayout GLP_LAYOUT_D1_RUNLENGTH{GLP_FAMILY_1D, OWN_D1_RUNLENGTH, LIST_D1_RUNLENGTH};
const GlpLayout GLP_LAYOUT_D1_EVALUATION{GLP_FAMILY_1D, OWN_D1_EVALUATION, LIST_D1_EVALUATION};
const GlpLayout GLP_LAYOUT_D2{GLP_FAMILY_2D, {}, LIST_D2};
const GlpLayout GLP_LAYOUT_D2_TLC{GLP_FAMILY_2D, OWN_D2_TLC, LIST_D2_TLC};

// Searches the whole family, so it also finds items that a given type lacks: GLP_T0 has a row in
// GLP_FAMILY_1D, though only the 1D TLC layout has the item. The result points into the static
// table.
const GlpItemRow* GlpFamily::Row(GlpItem item) const
{
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [item](const GlpItemRow& r) { return r.item == item; });
    return it == rows.end() ? nullptr : &*it;
}

// Looks at the common rows, then at the type's own items. GLP_Q0 under GLP_LAYOUT_D1_RUNLENGTH is
// in neither and gives false, even though the family has a row for it.
bool GlpLayout::Has(GlpItem item) const
{
    for (size_t i = 0; i < family.commonCount; ++i)
        if (family.rows[i].item == item) return true;
    return std::find(own.begin(), own.end(), item) != own.end();
}
