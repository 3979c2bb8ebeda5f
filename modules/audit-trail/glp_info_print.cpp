/*
 * Prints the settings of an evaluation type, either as a complete yes/no table or as lists of the
 * items that are switched on, one for each phase. Constant tables give the rows, their grouping
 * and the two columns; GlpPrintLayoutOf picks the set for a settings layout. AddPrintItems only
 * reserves areas and leaves build handlers in the print list. DrawCompleteTable or
 * DrawPositiveList draws later, when the page is built, and reads the items and the study version
 * at that time. The settings object must therefore outlive the print list's use of those items.
 */
#include "modules/audit-trail/glp_info_print.h"

#include "gui/print_item.h"
#include "gui/print_job.h"
#include "modules/audit-trail/audit_trail_print_info.h"
#include "modules/audit-trail/glp_info.h"
#include "platform/sv/output_device.h"

#include <cstdlib>

namespace {

using SRect = SV::T_RECTANGLE<short>;
using SPoint = SV::T_POINT<short>;

// --- the rows ---------------------------------------------------------------------

// clang-format off
constexpr GlpPrintRow ROWS_BASE_1D[] = {
    {GLP_C0, "Image attributes", nullptr}, {GLP_C1, "Import template", nullptr},
    {GLP_C2, "Automatic export setting", nullptr, 3}};
// A row holds the item, its text, the words whose width sets the text in, and the lowest major
// study version that prints it. Here the picture row needs major version 4 and the export row 3.
constexpr GlpPrintRow ROWS_BASE_2D[] = {
    {GLP_C0, "Image attributes", nullptr}, {GLP_D0, "Underlying picture", nullptr, 4},
    {GLP_C1, "Import template", nullptr}, {GLP_C2, "Automatic export setting", nullptr, 3}};
// The order matters beyond the printing: 1D densitometry cuts this table into its first three and
// last three rows. A row added here has to keep the create, modify and delete rows in front.
constexpr GlpPrintRow ROWS_LANES[] = {
    {GLP_L0, "Lane create", nullptr}, {GLP_L1, "modify", "Lane "}, {GLP_L2, "delete", "Lane "},
    {GLP_L4, "Lane number", nullptr}, {GLP_L3, "Lane name", nullptr},
    {GLP_L5, "Lane integration mode", nullptr}};
// Cut in the same way, into the first three rows and the name row at the end.
constexpr GlpPrintRow ROWS_PEAKS[] = {
    {GLP_L6, "Peak create", nullptr}, {GLP_L7, "modify", "Peak "}, {GLP_L8, "delete", "Peak "},
    {GLP_L9, "Peak name", nullptr}};
constexpr GlpPrintRow ROWS_BACKGROUND[] = {
    {GLP_L10, "Background create", nullptr}, {GLP_L11, "modify", "Background "},
    {GLP_L12, "delete", "Background "}};
// Printed as create, modify, delete, which is not the order of the item numbers; each text has to
// stay with its own item.
constexpr GlpPrintRow ROWS_ANNOTATIONS[] = {
    {GLP_C3, "Annotation create", nullptr}, {GLP_C5, "modify", "Annotation "},
    {GLP_C4, "delete", "Annotation "}};
constexpr GlpPrintRow ROWS_QUANTITY[] = {
    {GLP_Q0, "Quantity standard list", nullptr}, {GLP_Q1, "Quantity equation", nullptr}};
constexpr GlpPrintRow ROWS_QUANTITY_STD[] = {
    {GLP_Q2, "Quantity Std. create", nullptr}, {GLP_Q4, "modify", "Quantity Std. "},
    {GLP_Q3, "delete", "Quantity Std. "}};
constexpr GlpPrintRow ROWS_RUNLENGTH[] = {
    {GLP_R0, "Runlength method", nullptr}, {GLP_R1, "Runlength equation", nullptr}};
// The positive lists have always spelt the standards so, the complete
// table right.
constexpr GlpPrintRow ROWS_RUNLENGTH_STD_LIST[] = {
    {GLP_R2, "Runlenght Std. create", nullptr}, {GLP_R4, "modify", "Runlenght Std. "},
    {GLP_R3, "delete", "Runlenght Std. "}};
constexpr GlpPrintRow ROWS_RUNLENGTH_STD[] = {
    {GLP_R2, "Runlength Std. create", nullptr}, {GLP_R4, "modify", "Runlength Std. "},
    {GLP_R3, "delete", "Runlength Std. "}};
constexpr GlpPrintRow ROWS_TLC_1D[] = {
    {GLP_T0, "TLC sample create", nullptr}, {GLP_T1, "modify", "TLC sample "},
    {GLP_T2, "delete", "TLC sample "}};
constexpr GlpPrintRow ROWS_REGIONS[] = {
    {GLP_D1, "Region create", nullptr}, {GLP_D3, "modify", "Region "},
    {GLP_D2, "delete", "Region "}};
// "limts" in the positive lists, as above.
constexpr GlpPrintRow ROWS_REGION_ATTR_LIST[] = {
    {GLP_D4, "Background settings", nullptr}, {GLP_D5, "Integration limts", nullptr},
    {GLP_D6, "Region groups", nullptr}, {GLP_D7, "Region numbers", nullptr},
    {GLP_D8, "Region names", nullptr}};
constexpr GlpPrintRow ROWS_REGION_ATTR[] = {
    {GLP_D4, "Background settings", nullptr}, {GLP_D5, "Integration limits", nullptr},
    {GLP_D6, "Region groups", nullptr}, {GLP_D7, "Region numbers", nullptr},
    {GLP_D8, "Region names", nullptr}};
constexpr GlpPrintRow ROWS_CALIBRATION[] = {
    {GLP_D9, "Calibration method", nullptr}, {GLP_D10, "Calibration equation", nullptr}};
constexpr GlpPrintRow ROWS_STANDARDS[] = {
    {GLP_D11, "Standard create", nullptr}, {GLP_D13, "modify", "Standard "},
    {GLP_D12, "delete", "Standard "}};
constexpr GlpPrintRow ROWS_TLC_2D[] = {
    {GLP_S0, "TLC sample create", nullptr}, {GLP_S2, "modify", "TLC sample "},
    {GLP_S1, "delete", "TLC sample "}};

// 1D densitometry groups the lanes and peaks finer.
constexpr GlpPrintRows ROWS_LANE_EDIT = GlpPrintRows(ROWS_LANES).first(3);
// The first and last parts must together cover the table without overlap, or rows go missing from
// the positive lists or appear twice.
constexpr GlpPrintRows ROWS_LANE_ATTR = GlpPrintRows(ROWS_LANES).last(3);
constexpr GlpPrintRows ROWS_PEAK_EDIT = GlpPrintRows(ROWS_PEAKS).first(3);
constexpr GlpPrintRows ROWS_PEAK_NAME = GlpPrintRows(ROWS_PEAKS).last(1);

// The blocks of the complete table.
constexpr GlpPrintRows PRINT_LEFT_1D[] = {ROWS_BASE_1D, ROWS_LANES, ROWS_PEAKS, ROWS_BACKGROUND};
constexpr GlpPrintRows PRINT_LEFT_2D[] = {ROWS_BASE_2D, ROWS_REGIONS, ROWS_REGION_ATTR};
// Starts with the 1D base rows, so the TLC form has no row for the underlying picture.
constexpr GlpPrintRows PRINT_LEFT_2D_TLC[] = {ROWS_BASE_1D, ROWS_REGIONS, ROWS_REGION_ATTR};
constexpr GlpPrintRows PRINT_RIGHT_D1_DENSITOMETRY[] = {ROWS_ANNOTATIONS, ROWS_QUANTITY,
                                                        ROWS_QUANTITY_STD};
constexpr GlpPrintRows PRINT_RIGHT_D1_TLC[] = {ROWS_ANNOTATIONS, ROWS_TLC_1D, ROWS_QUANTITY,
                                               ROWS_QUANTITY_STD};
constexpr GlpPrintRows PRINT_RIGHT_D1_RUNLENGTH[] = {ROWS_ANNOTATIONS, ROWS_RUNLENGTH,
                                                     ROWS_RUNLENGTH_STD};
constexpr GlpPrintRows PRINT_RIGHT_D1_EVALUATION[] = {ROWS_ANNOTATIONS, ROWS_QUANTITY,
                                                      ROWS_QUANTITY_STD, ROWS_RUNLENGTH,
                                                      ROWS_RUNLENGTH_STD};
constexpr GlpPrintRows PRINT_RIGHT_D2[] = {ROWS_ANNOTATIONS, ROWS_CALIBRATION, ROWS_STANDARDS};
constexpr GlpPrintRows PRINT_RIGHT_D2_TLC[] = {ROWS_ANNOTATIONS, ROWS_TLC_2D, ROWS_CALIBRATION,
                                               ROWS_STANDARDS};

// The print groups of the positive lists.
constexpr GlpPrintGroup PRINT_GROUPS_D1_DENSITOMETRY[] = {
    {ROWS_BASE_1D, true}, {ROWS_LANE_EDIT, false}, {ROWS_LANE_ATTR, false},
    {ROWS_PEAK_EDIT, false}, {ROWS_PEAK_NAME, false}, {ROWS_BACKGROUND, false},
    {ROWS_ANNOTATIONS, false}, {ROWS_QUANTITY, true}, {ROWS_QUANTITY_STD, false}};
// The flag marks groups that keep their rows in the positive list even when none of their items
// has the phase bit. The order here is the printing order, and the column split is an index into
// it.
constexpr GlpPrintGroup PRINT_GROUPS_D1_TLC[] = {
    {ROWS_BASE_1D, true}, {ROWS_LANES, false}, {ROWS_PEAKS, false}, {ROWS_BACKGROUND, false},
    {ROWS_ANNOTATIONS, false}, {ROWS_TLC_1D, false}, {ROWS_QUANTITY, true},
    {ROWS_QUANTITY_STD, false}};
constexpr GlpPrintGroup PRINT_GROUPS_D1_RUNLENGTH[] = {
    {ROWS_BASE_1D, true}, {ROWS_LANES, false}, {ROWS_PEAKS, false}, {ROWS_BACKGROUND, false},
    {ROWS_ANNOTATIONS, false}, {ROWS_RUNLENGTH, true}, {ROWS_RUNLENGTH_STD_LIST, false}};
constexpr GlpPrintGroup PRINT_GROUPS_D1_EVALUATION[] = {
    {ROWS_BASE_1D, true}, {ROWS_LANES, false}, {ROWS_PEAKS, false}, {ROWS_BACKGROUND, false},
    {ROWS_ANNOTATIONS, false}, {ROWS_QUANTITY, true}, {ROWS_QUANTITY_STD, false},
    {ROWS_RUNLENGTH, true}, {ROWS_RUNLENGTH_STD_LIST, false}};
constexpr GlpPrintGroup PRINT_GROUPS_D2[] = {
    {ROWS_BASE_2D, true}, {ROWS_REGIONS, false}, {ROWS_REGION_ATTR_LIST, true},
    {ROWS_ANNOTATIONS, false}, {ROWS_CALIBRATION, true}, {ROWS_STANDARDS, false}};
constexpr GlpPrintGroup PRINT_GROUPS_D2_TLC[] = {
    {ROWS_BASE_1D, true}, {ROWS_REGIONS, false}, {ROWS_REGION_ATTR_LIST, true},
    {ROWS_ANNOTATIONS, false}, {ROWS_TLC_2D, false}, {ROWS_CALIBRATION, true},
    {ROWS_STANDARDS, false}};

// Left blocks, right blocks, the groups of the positive lists, and whether the type belongs to the
// 2D family, which sets the table's height and label width.
constexpr GlpPrintLayout PRINT_D1_DENSITOMETRY{PRINT_LEFT_1D, PRINT_RIGHT_D1_DENSITOMETRY,
                                               PRINT_GROUPS_D1_DENSITOMETRY, false};
constexpr GlpPrintLayout PRINT_D1_TLC{PRINT_LEFT_1D, PRINT_RIGHT_D1_TLC, PRINT_GROUPS_D1_TLC,
                                      false};
constexpr GlpPrintLayout PRINT_D1_RUNLENGTH{PRINT_LEFT_1D, PRINT_RIGHT_D1_RUNLENGTH,
                                            PRINT_GROUPS_D1_RUNLENGTH, false};
constexpr GlpPrintLayout PRINT_D1_EVALUATION{PRINT_LEFT_1D, PRINT_RIGHT_D1_EVALUATION,
                                             PRINT_GROUPS_D1_EVALUATION, false};
constexpr GlpPrintLayout PRINT_D2{PRINT_LEFT_2D, PRINT_RIGHT_D2, PRINT_GROUPS_D2, true};
constexpr GlpPrintLayout PRINT_D2_TLC{PRINT_LEFT_2D_TLC, PRINT_RIGHT_D2_TLC, PRINT_GROUPS_D2_TLC,
                                      true};
// clang-format on

bool IsRowPrinted(const GlpPrintRow& row, uint16_t major)
{
    return major >= row.fromMajor;
}

// The item's data word of a positive list: the phase low, the group that
// begins the second column high.
void* PositiveListWord(int group, uint8_t phase)
{
    // Group 3 with phase 2 gives 3 * 65536 + 2 = 196610. DrawPositiveList takes the word apart
    // again, so both sides must keep to the same packing.
    return reinterpret_cast<void*>(uintptr_t(uint32_t(group) * 65536u + phase));
}

} // namespace

// Layouts are told apart by address, not by content: a copy of a layout would not be recognised.
// Whatever matches none of the five gets the plain 2D layout, so a new layout needs its own line
// here.
const GlpPrintLayout& GlpPrintLayoutOf(const GlpLayout& layout)
{
    if (&layout == &GLP_LAYOUT_D1_DENSITOMETRY) return PRINT_D1_DENSITOMETRY;
    if (&layout == &GLP_LAYOUT_D1_TLC) return PRINT_D1_TLC;
    if (&layout == &GLP_LAYOUT_D1_RUNLENGTH) return PRINT_D1_RUNLENGTH;
    if (&layout == &GLP_LAYOUT_D1_EVALUATION) return PRINT_D1_EVALUATION;
    if (&layout == &GLP_LAYOUT_D2_TLC) return PRINT_D2_TLC;
    return PRINT_D2;
}

// --- the settings' print items ----------------------------------------------------

void GlpInfo::DrawItemRow(SV::OutputDevice& device, int row, const SV::String& text, uint8_t item,
                          short top, short xText, short xEvaluation, short xAfterwards, short h)
{
    // Multiplied before it is divided, so rounding does not add up from row to row: with h = 15
    // the rows stand at 0, 22 and 45 below the top.
    const short y = short(top + row * h * 3 / 2);
    device.DrawText(SPoint(xText, y), text);
    device.DrawText(SPoint(xEvaluation, y), SV::String(item & PHASE_EVALUATION ? "yes" : "no"));
    device.DrawText(SPoint(xAfterwards, y), SV::String(item & PHASE_AFTERWARDS ? "yes" : "no"));
}

void GlpInfo::DrawHeading(SV::OutputDevice& device, int row, const SV::String& text, bool draw,
                          short x, short top, short h)
{
    // The caller counts the row on either way, so a text that is not drawn leaves its place blank.
    if (draw) device.DrawText(SPoint(x, short(top + row * h * 3 / 2)), text);
}

// The counts are in the order of the layout's groups, and AddPrintItems uses their index as the
// group number of the split. The study version plays no part in them.
std::vector<int> GlpInfo::CountPositiveRows(uint8_t phase) const
{
    const GlpPrintLayout& print = GlpPrintLayoutOf(GetLayout());
    std::vector<int> counts;
    counts.reserve(print.groups.size());
    for (const GlpPrintGroup& group : print.groups) {
        int n = 0;
        // The underlying picture is left out of the count, though DrawPositiveList does print it.
        for (const GlpPrintRow& row : group.rows)
            n += row.item != GLP_D0 && (GetItem(row.item) & phase) != 0;
        counts.push_back(n);
    }
    return counts;
}

bool GlpInfo::AddPrintItems(XPrintList& list, const AuditTrailPrintInfo& info)
{
    // Any other mode adds nothing and still counts as success.
    const short mode = info.GetLists();
    if (mode != AuditTrailPrintInfo::LISTS_COMPLETE && mode != AuditTrailPrintInfo::LISTS_POSITIVE)
        return true;
    const GlpPrintLayout& print = GlpPrintLayoutOf(GetLayout());
    const bool landscape = info.GetLandscape();
    // Serves only to measure the font on the list's output device; it is not added to the list.
    FontPrintItem probe(info.GetFont(), landscape);
    const short h = probe.GetCharSize(list.GetOutput()).Height();
    if (mode == AuditTrailPrintInfo::LISTS_COMPLETE) {
        SRect area = list.GetRemainderSpace();
        // In line heights, while a row takes one and a half. The longest 2D left column has 12
        // rows, the last one at 16.5 h; the note below it starts at 19 h and ends at 20 h. The 1D
        // left column has 16 rows, and its note starts at 25 h.
        area.Bottom() = short(area.Top() + (print.family2d ? 20 : 28) * h);
        auto* item = new FontPrintItem(info.GetFont(), landscape);
        item->SetBuildHdl(LINK(this, GlpInfo, DrawCompleteTable), area);
        list.AddItem(item);
        return true;
    }
    // Each phase gets its own heading and list, 'Evaluation' first.
    for (const uint8_t phase : {uint8_t(PHASE_EVALUATION), uint8_t(PHASE_AFTERWARDS)}) {
        const std::vector<int> counts = CountPositiveRows(phase);
        int sum = 0;
        for (int n : counts)
            sum += n;
        // A phase without any counted item gets neither heading nor list, even if the layout has
        // groups that are otherwise kept.
        if (sum == 0) continue;
        SRect area = list.GetRemainderSpace();
        area.Bottom() = short(area.Top() + 2 * h);
        list.AddItem(new TextPrintItem(SV::String(phase == PHASE_EVALUATION
                                                      ? "Trail 'Evaluation' in"
                                                      : "Trail 'Changes Afterwards' in"),
                                       info.GetFont(), area, landscape));
        int split = 0, total = 0;
        // Finds the first group with which the running total passes half the sum; that group
        // begins the second column. Counts of 3, 3, 3, 3, 1, 3, 3, 2, 3 make 24: after four groups
        // the total is 12, not more than half, so the fifth group (index 4) is the split and the
        // total is 13. As the sum is not 0 here, the loop does reach such a group.
        for (size_t g = 0; g < counts.size(); ++g) {
            total += counts[g];
            split = int(g);
            if (total > sum / 2) break;
        }
        // Asked for again, as the heading just added has taken part of the free space.
        area = list.GetRemainderSpace();
        // The total includes the group that begins the second column, and one row is added: a
        // total of 13 gives 14 rows, or 21 h.
        area.Bottom() = short(area.Top() + h * (total + 1) * 3 / 2);
        auto* item = new FontPrintItem(info.GetFont(), landscape);
        item->SetBuildHdl(LINK(this, GlpInfo, DrawPositiveList), area);
        // The build handler receives only the print item, so the split and the phase travel in its
        // data word.
        item->SetData(PositiveListWord(split, phase));
        list.AddItem(item);
    }
    return true;
}

int32_t GlpInfo::DrawCompleteTable(XPrintItem* item)
{
    auto* fontItem = dynamic_cast<FontPrintItem*>(item);
    SV::OutputDevice* device = item ? item->GetOutput() : nullptr;
    // A missing item, one of another type or one without an output device draws nothing.
    if (!fontItem || !device) return 0;
    // Set before anything is measured, as the widths and heights below depend on the font. The old
    // font is put back before returning.
    const SV::Font old = device->ChangeFont(fontItem->GetFont());
    const GlpPrintLayout& print = GlpPrintLayoutOf(GetLayout());
    const uint16_t major = GetStudyMajorVersion();
    const SV::T_SIZE<short> x = device->GetTextSize(SV::String("x"));
    const short w = x.Width(), h = x.Height();
    const SRect& r = item->GetUsedSpace();
    // The yes/no columns are placed by the width of this one label. In the 2D family the export
    // row is printed only from major version 3 on, so below that a shorter label sets the width.
    const short widest = short(device->GetTextWidth(SV::String(
        !print.family2d || major >= 3 ? "Automatic export setting" : "Background settings")));
    // Draws the segments one below the other without a gap and returns the index of the last row,
    // which is -1 if nothing was printed. The row number runs on across segments.
    auto block = [&](std::span<const GlpPrintRows> segments, short xText, short xEvaluation,
                     short xAfterwards) {
        int row = 0;
        for (const GlpPrintRows& rows : segments)
            for (const GlpPrintRow& p : rows) {
                // A row left out for its version takes no space; the next one moves up.
                if (!IsRowPrinted(p, major)) continue;
                // Sets "modify" in by the width of "Lane ", so that it stands under "create" of
                // "Lane create" and the shared word is not repeated.
                const short indent =
                    p.indent ? short(device->GetTextWidth(SV::String(p.indent))) : short(0);
                DrawItemRow(*device, row, SV::String(p.text), GetItem(p.item), r.Top(),
                            short(xText + indent), xEvaluation, xAfterwards, h);
                ++row;
            }
        return row - 1;
    };
    const short left = r.Left();
    const int last = block(print.left, short(left + 4 * w), short(left + 8 * w + widest),
                           short(left + 12 * w + widest));
    // Two and a half line heights below the top of the last left row: with last = 15 this is h *
    // 50 / 2, or 25 h.
    device->DrawText(SPoint(short(left + 4 * w), short(r.Top() + h * (3 * last + 5) / 2)),
                     SV::String("First entry for 'Evaluation', second entry for 'Changes "
                                "Afterwards'"));
    // The right block starts at the middle without the margin of 4 w, but keeps the same distances
    // between text and yes/no columns as the left one.
    const short middle = short(left + std::abs(r.Right() - r.Left()) / 2);
    (void)block(print.right, middle, short(middle + 4 * w + widest),
                short(middle + 8 * w + widest));
    (void)device->ChangeFont(old);
    return 0;
}

int32_t GlpInfo::DrawPositiveList(XPrintItem* item)
{
    auto* fontItem = dynamic_cast<FontPrintItem*>(item);
    SV::OutputDevice* device = item ? item->GetOutput() : nullptr;
    if (!fontItem || !device) return 0;
    const SV::Font old = device->ChangeFont(fontItem->GetFont());
    const GlpPrintLayout& print = GlpPrintLayoutOf(GetLayout());
    const uint16_t major = GetStudyMajorVersion();
    const uint32_t word = uint32_t(reinterpret_cast<uintptr_t>(item->GetData()));
    // Undoes PositiveListWord: 196610 gives phase 2 here and group 3 below.
    const uint8_t phase = uint8_t(word & 0xFFFF);
    const size_t split = word >> 16;
    const SV::T_SIZE<short> x = device->GetTextSize(SV::String("x"));
    const short w = x.Width(), h = x.Height();
    const SRect& r = item->GetUsedSpace();
    short column = short(r.Left() + 4 * w);
    int row = 0;
    for (size_t g = 0; g < print.groups.size(); ++g) {
        const GlpPrintGroup& group = print.groups[g];
        // A split of 0 means the first group alone holds more than half; it already stands at the
        // top of the first column, so the list then stays in one column.
        if (g >= 1 && g == split) {
            column = short(r.Left() + std::abs(r.Right() - r.Left()) / 2 + 4 * w);
            // The second column starts again at the top of the area.
            row = 0;
        }
        bool any = group.always;
        // One item with the phase bit is enough to keep the whole group.
        for (const GlpPrintRow& p : group.rows)
            any = any || (GetItem(p.item) & phase) != 0;
        // A group that is dropped takes no rows, so the following one closes up.
        if (!any) continue;
        for (const GlpPrintRow& p : group.rows) {
            if (!IsRowPrinted(p, major)) continue;
            const short indent =
                p.indent ? short(device->GetTextWidth(SV::String(p.indent))) : short(0);
            // Within a kept group, rows without the phase bit stay blank but are counted. With
            // only modify and delete switched on for lanes, the first row is empty and the other
            // two keep their places and their indent.
            DrawHeading(*device, row, SV::String(p.text), (GetItem(p.item) & phase) != 0,
                        short(column + indent), r.Top(), h);
            ++row;
        }
    }
    (void)device->ChangeFont(old);
    return 0;
}
