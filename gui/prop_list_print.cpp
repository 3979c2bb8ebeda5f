/*
 * Lays out name/value lists as tables of one or more columns and splits them over print pages.
 * CalcPageArea sets the font size, wraps long values and stores a line count and a group number in
 * each entry; the group number is the index of its column. FitInPageArea and Draw read these
 * results, so the measuring has to come first. CollectPages measures once in a single column, then
 * alternates FitInPageArea and Clone and hands each finished item to the print list.
 */
#include "gui/prop_list_print.h"

#include "gui/gdi_util.h"
#include "gui/print_job.h"
#include "gui/x_printer.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/printer.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned short TYPE_SEPARATOR = 1;
constexpr unsigned short TYPE_TITLE = 2;
constexpr unsigned short TYPE_MULTILINE = 4;
constexpr unsigned short TYPE_PATH = 7;

// Keeps empty pieces, so there is one piece more than there are line feeds: an empty text gives 1
// and never 0.
std::vector<SV::String> Pieces(const SV::String& text)
{
    std::vector<SV::String> out;
    const std::string& s = text.StdString();
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == '\n') {
            out.emplace_back(std::string_view(s).substr(start, i - start));
            start = i + 1;
        }
    return out;
}

SV::String ToLineFeeds(SV::String text)
{
    // The pair has to go first: replacing single carriage returns before it would turn each CR LF
    // into two line feeds.
    text.SearchAndReplaceAll("\r\n", "\n");
    text.SearchAndReplaceAll('\r', '\n');
    return text;
}

} // namespace

ParameterPrintItem::ParameterPrintItem(bool landscape, int flags)
    : XPrintItem(landscape), m_flags(static_cast<uint32_t>(flags)),
      m_font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, 0))
{
    m_font.ChangeTransparent(true);
}

void ParameterPrintItem::SetParameterList(const PropertyList& list)
{
    m_list = list;
}

void ParameterPrintItem::SetFlags(int mask, bool on)
{
    if (on)
        AddFlags(mask);
    else
        ClearFlags(mask);
}

// Shrinks area to the height the list takes: the rows of the tallest column, the wrapped comment
// and a closing blank line. Wrapped text replaces the multi-line and path values and the comment
// in m_list, so Draw and FitInPageArea need only split at line feeds.
void ParameterPrintItem::CalcPageArea(SV::OutputDevice* device, SV::T_RECTANGLE<short>& area)
{
    if (!device) return;
    m_font.ChangeSize(device->LogicToPixel(SV::T_SIZE<short>(0, m_fontHeight), SV::MAP_POINT));
    {
        const SV::Font old = device->ChangeFont(m_font);
        const SV::T_SIZE<short> x = device->GetTextSize("x");
        m_charWidth = x.Width();
        m_lineHeight = x.Height();
        device->ChangeFont(old);
    }
    const int n = m_list.GetCount();
    const int W = area.GetWidth();
    area.Bottom() = area.Top();
    if (n == 0) {
        m_nameWidth = m_valueWidth = m_columnWidth = m_rows = m_columns = 0;
    } else {
        int nameW = 0, valueW = 0;
        for (Property& p : m_list) {
            const unsigned short t = p.GetType();
            if (t == TYPE_SEPARATOR || t == TYPE_TITLE) {
                p.SetLine(1);
            } else if (t == TYPE_MULTILINE) {
                nameW = std::max<int>(nameW, device->GetTextWidth(p.GetName()));
                const std::vector<SV::String> lines = Pieces(ToLineFeeds(p.GetValue()));
                p.SetLine(static_cast<int>(lines.size()));
                for (const SV::String& l : lines)
                    valueW = std::max<int>(valueW, device->GetTextWidth(l));
            } else {
                // A path is measured here as one unwrapped line; its final line count is set once
                // the column width is known.
                nameW = std::max<int>(nameW, device->GetTextWidth(p.GetName()));
                valueW = std::max<int>(valueW, device->GetTextWidth(p.GetValue()));
                p.SetLine(1);
            }
        }
        // With nameW 100, valueW 180, a character of 10 and W 1000, the name takes 110 and a
        // column 310, so 3 columns fit. Each is then widened to 333, which leaves 333 - 20 - 110 =
        // 203 for the value. A very long value caps the column at W and gives one column.
        m_nameWidth = nameW + m_charWidth;
        m_valueWidth = valueW;
        m_columnWidth = std::min(valueW + 2 * m_charWidth + m_nameWidth, W);
        m_columns =
            (HasAllFlags(SINGLE_COLUMN) || m_columnWidth == 0) ? 1 : std::max(1, W / m_columnWidth);
        m_columnWidth = W / m_columns;
        m_valueWidth = m_columnWidth - 2 * m_charWidth - m_nameWidth;

        const char delimiter = SV::DirEntry::GetAccessDelimiter();
        // Wrapping waits until here because the width left for values depends on the column count.
        // Texts break at spaces, paths at the access delimiter.
        for (Property& p : m_list) {
            const unsigned short t = p.GetType();
            if (t != TYPE_MULTILINE && t != TYPE_PATH) continue;
            const SV::String wrapped = GdiUtil::InsertLineBreaks(
                ToLineFeeds(p.GetValue()), t == TYPE_MULTILINE ? ' ' : delimiter, *device,
                m_valueWidth);
            p.SetValue(wrapped);
            p.SetLine(std::max(1, static_cast<int>(Pieces(wrapped).size())));
        }

        // Groups: runs of entries between entries with an empty name.
        std::vector<int> totals(static_cast<size_t>(std::max(n + 1, m_columns)), 0);
        // An entry with an empty name opens a new group and belongs to it, so n entries can give n
        // + 1 groups; splitting can raise the number to m_columns. totals is sized for the larger
        // of the two.
        int group = 0;
        for (Property& p : m_list) {
            if (p.GetName().IsEmpty()) {
                p.SetType(TYPE_SEPARATOR);
                ++group;
            }
            p.SetGroup(group);
            totals[static_cast<size_t>(group)] += p.GetLine();
        }
        int groups = group + 1;
        // Merge the neighbours with the smallest sum while there are too many.
        while (groups > m_columns) {
            // Only adjacent groups are joined, which keeps the entries in order. Line sums 5, 2,
            // 3, 9 with three columns give pairs of 7, 5 and 12, so the middle pair is joined and
            // 5, 5, 9 remains. With one column everything ends in group 0.
            int best = 0;
            for (int i = 1; i + 1 < groups; ++i)
                if (totals[size_t(i)] + totals[size_t(i + 1)] <
                    totals[size_t(best)] + totals[size_t(best + 1)])
                    best = i;
            totals[size_t(best)] += totals[size_t(best + 1)];
            for (int i = best + 1; i + 1 < groups; ++i)
                totals[size_t(i)] = totals[size_t(i + 1)];
            totals[size_t(groups - 1)] = 0;
            for (Property& p : m_list)
                if (p.GetGroup() > best) p.IncrGroup(-1);
            --groups;
        }
        // Split the largest groups while there are columns to spare.
        int extra = m_columns - groups;
        while (extra > 0) {
            int largest = 0;
            for (int i = 1; i < groups; ++i)
                if (totals[size_t(i)] > totals[size_t(largest)]) largest = i;
            int second = 0;
            for (int i = 0; i < groups; ++i)
                if (i != largest) second = std::max(second, totals[size_t(i)]);
            const int big = totals[size_t(largest)];
            // The largest group is cut in two, or in more while a piece would still exceed second
            // and columns are left. With 12 lines against 3 and 5 spare columns, pieces goes 2, 3,
            // 4 and stops, as 12 / 4 is 3. Each pass uses at least one spare column, so the loop
            // ends.
            int pieces = 2;
            if (big / 2 > second)
                while (pieces <= extra) {
                    ++pieces;
                    if (big / pieces <= second) break;
                }
            pieces = std::min(pieces, extra + 1);
            const int shift = pieces - 1;
            // Runs from the top down, since an upward copy would overwrite sums that have yet to
            // move.
            for (int i = groups - 1; i > largest; --i)
                totals[size_t(i + shift)] = totals[size_t(i)];
            for (Property& p : m_list)
                if (p.GetGroup() > largest) p.IncrGroup(shift);
            for (int k = 0; k < pieces; ++k)
                totals[size_t(largest + k)] = 0;
            // Each entry adds pieces to the counter, and the next piece begins at k * big. Twelve
            // one-line entries in 4 pieces switch at 12, 24 and 36, three entries to a piece.
            int counter = 0, k = 1;
            for (Property& p : m_list) {
                if (p.GetGroup() != largest) continue;
                while (k < pieces && counter >= k * big)
                    ++k;
                counter += pieces;
                p.SetGroup(largest + k - 1);
                totals[size_t(largest + k - 1)] += p.GetLine();
            }
            groups += shift;
            extra -= shift;
        }
        m_rows = *std::max_element(totals.begin(), totals.begin() + groups);
        area.Bottom() = static_cast<short>(area.Top() + m_rows * m_lineHeight);
    }
    if (!HasAllFlags(NO_COMMENT) && !m_list.GetComment().IsEmpty()) {
        const int wc = device->GetTextWidth("Comment");
        int m = 0;
        for (const SV::String& l : Pieces(ToLineFeeds(m_list.GetComment())))
            m = std::max<int>(m, device->GetTextWidth(l));
        // The label and three characters are taken off because Draw starts the text at that
        // offset. A short comment keeps its own width plus one character.
        const int limit = std::min(wc + m + 4 * m_charWidth, W) - wc - 3 * m_charWidth;
        const SV::String wrapped =
            GdiUtil::InsertLineBreaks(ToLineFeeds(m_list.GetComment()), ' ', *device, limit);
        m_list.SetComment(wrapped);
        area.Bottom() = static_cast<short>(area.Bottom() + m_lineHeight / 2 +
                                           std::max(1, static_cast<int>(Pieces(wrapped).size())) *
                                               m_lineHeight);
    }
    area.Bottom() = static_cast<short>(area.Bottom() + m_lineHeight);
}

// With a build handler set, the base class builds the item instead. Font and clip region are put
// back after drawing, so the next item finds the device unchanged. m_usedSpace must be set before.
bool ParameterPrintItem::Build(XPrinter* printer, bool preview)
{
    if (m_buildHdl.IsSet()) return XPrintItem::Build(printer, preview);
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    if (!device) return true;
    const SV::Font oldFont = device->ChangeFont(m_font);
    const SV::Region oldClip = device->ChangeClipRegion(SV::Region(m_usedSpace));
    Draw(device, m_usedSpace);
    device->ChangeClipRegion(oldClip);
    device->ChangeFont(oldFont);
    return true;
}

// Takes the measured widths, line height and column count along, so a continuation item can be
// fitted and drawn without another CalcPageArea. The used space is not copied here and has to be
// set.
ParameterPrintItem* ParameterPrintItem::Clone() const
{
    ParameterPrintItem* item = new ParameterPrintItem(m_landscape, static_cast<int>(m_flags));
    item->m_type = m_type;
    item->m_font = m_font;
    item->m_fontHeight = m_fontHeight;
    item->m_nameWidth = m_nameWidth;
    item->m_valueWidth = m_valueWidth;
    item->m_columnWidth = m_columnWidth;
    item->m_rows = m_rows;
    item->m_columns = m_columns;
    item->m_charWidth = m_charWidth;
    item->m_lineHeight = m_lineHeight;
    item->m_list = m_list;
    return item;
}

void ParameterPrintItem::InitPageArea(XPrintList* list)
{
    if (!list) return;
    SV::T_RECTANGLE<short> area = list->GetRemainderSpace();
    CalcPageArea(list->GetOutput(), area);
    m_usedSpace = area;
}

// Counts the entries as one running column. The first is taken whatever its height, so a caller
// looping over rest makes progress each time. Entries are appended to rest, which should therefore
// come in empty.
void ParameterPrintItem::FitInPageArea(SV::Printer*, const SV::T_RECTANGLE<short>& area,
                                       PropertyList& rest)
{
    const int n = m_list.GetCount();
    if (n == 0 || m_lineHeight <= 0) {
        m_usedSpace = area;
        return;
    }
    const int H = PrintRectHeight(area);
    int budget = H / m_lineHeight - m_list[0].GetLine();
    int y = area.Top() + m_list[0].GetLine() * m_lineHeight;
    int boundary = m_list[0].GetGroup();
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        // boundary becomes the group just completed. If groups 0 and 1 have 3 and 4 one-line
        // entries and 5 lines fit, kept reaches 5 and is then taken back to 3. If the first group
        // alone overflows, boundary is that group and it is cut where the space ends.
        if (m_list[i].GetGroup() != m_list[i - 1].GetGroup()) boundary = m_list[i - 1].GetGroup();
        budget -= m_list[i].GetLine();
        if (budget < 0) break;
        y += m_list[i].GetLine() * m_lineHeight;
        kept = i + 1;
    }
    if (kept < n)
        while (kept > 1 && m_list[kept - 1].GetGroup() != boundary)
            --kept;
    int bottom = y;
    if (kept < n) {
        for (int i = kept; i < n; ++i)
            rest.AddProperty(m_list[i], PropertyList::ADD_APPEND);
        m_list.Resize(kept);
        // The comment moves on with the remaining entries, so it is printed once, under the last
        // part.
        rest.SetComment(m_list.GetComment());
        m_list.SetComment(SV::String());
    } else {
        const SV::String& comment = m_list.GetComment();
        const int pieces = comment.IsEmpty() ? 0 : static_cast<int>(Pieces(comment).size());
        if (pieces > 0) bottom += pieces * m_lineHeight + m_lineHeight / 2;
        if (bottom + m_lineHeight < area.Bottom()) bottom += m_lineHeight;
    }
    m_usedSpace =
        SV::T_RECTANGLE<short>(area.Left(), area.Top(), area.Right(), static_cast<short>(bottom));
}

// One index runs through all columns and only moves forward, so the entries must be in ascending
// group order; one out of order would leave itself and those after it undrawn. The text uses the
// font already set in the device.
void ParameterPrintItem::Draw(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& area)
{
    if (!device) return;
    int lowest = area.Top();
    const int n = m_list.GetCount();
    int i = 0;
    for (int c = 0; c < m_columns && n > 0; ++c) {
        int x = area.Left() + c * m_columnWidth;
        int y = area.Top();
        const int vx = x + m_nameWidth;
        bool first = true;
        while (i < n && m_list[i].GetGroup() == c) {
            const Property& p = m_list[i];
            if (p.GetType() == TYPE_TITLE) {
                SV::Font bold = device->GetFont();
                bold.ChangeWeight(SV::WEIGHT_BOLD);
                const SV::Font old = device->ChangeFont(bold);
                device->DrawText(SV::T_POINT<short>(short(x), short(y)), p.GetName());
                device->ChangeFont(old);
                y += m_lineHeight;
                first = false;
            } else if (p.GetName().IsEmpty()) {
                // A separator costs a blank line except at the top of a column, where there is
                // nothing to separate.
                if (!first) y += m_lineHeight;
            } else {
                device->DrawText(SV::T_POINT<short>(short(x), short(y)), p.GetName() + ":");
                if (p.GetType() == TYPE_MULTILINE || p.GetType() == TYPE_PATH) {
                    const std::vector<SV::String> lines = Pieces(p.GetValue());
                    for (int l = 0; l < p.GetLine() && l < static_cast<int>(lines.size()); ++l) {
                        device->DrawText(SV::T_POINT<short>(short(vx), short(y)), lines[size_t(l)]);
                        y += m_lineHeight;
                    }
                } else {
                    device->DrawText(SV::T_POINT<short>(short(vx), short(y)), p.GetValue());
                    y += m_lineHeight;
                }
                first = false;
            }
            lowest = std::max(lowest, y);
            ++i;
        }
    }
    if (!HasAllFlags(NO_COMMENT) && !m_list.GetComment().IsEmpty()) {
        int x = area.Left();
        int y = lowest + m_lineHeight / 2;
        device->DrawText(SV::T_POINT<short>(short(x), short(y)), "Comment:");
        x += 3 * m_charWidth + device->GetTextWidth("Comment");
        for (const SV::String& l : Pieces(m_list.GetComment())) {
            device->DrawText(SV::T_POINT<short>(short(x), short(y)), l);
            y += m_lineHeight;
        }
    }
}

bool ParameterPageCollector::CollectPages(XPrintList* list)
{
    if (!list) return true;
    SV::OutputDevice* device = list->GetOutput();
    const int h = device ? device->GetTextSize("x").Height() : 0;
    const int count = m_list.GetCount();
    // Keeps a heading from standing nearly alone at the foot of a page. Twelve entries with a
    // title ask for 5 + 4 + 2 = 11 lines.
    int need = (std::min(count, 5) + 4) * h;
    if (!m_title.IsEmpty()) need += 2 * h;
    if (PrintRectHeight(list->GetRemainderSpace()) < need) list->AddNewPage(false);
    if (!m_title.IsEmpty()) list->AddTitle(m_title, list->GetLandscape(), 2);
    if (count == 0) return true;

    ParameterPrintItem* item =
        new ParameterPrintItem(list->GetLandscape(), ParameterPrintItem::SINGLE_COLUMN);
    item->SetParameterList(m_list);
    item->AddSeparator();
    SV::T_RECTANGLE<short> measure = list->GetRemainderSpace();
    item->CalcPageArea(device, measure);
    PropertyList rest;
    SV::Printer* printer = list->GetPrinterA();
    // The first pass only fits the item. While entries are left over, the fitted item goes to the
    // list and a clone takes the rest. rest is emptied and the new page added before the next fit,
    // which appends to the one and reads the remaining space of the other. Without a printer the
    // whole list stays in one item.
    do {
        if (rest.GetCount() > 0) {
            list->AddItem(item);
            ParameterPrintItem* next = item->Clone();
            next->SetParameterList(rest);
            item = next;
            rest = PropertyList();
            list->AddNewPage(false);
        }
        if (printer) item->FitInPageArea(printer, list->GetRemainderSpace(), rest);
    } while (rest.GetCount() > 0);
    SV::T_RECTANGLE<short> used = item->GetUsedSpace();
    if (!used.IsEmpty() && used.Bottom() + h < list->GetRemainderSpace().Bottom()) {
        used.Bottom() = static_cast<short>(used.Bottom() + h);
        item->SetUsedSpace(used);
    }
    list->AddItem(item);
    return true;
}
