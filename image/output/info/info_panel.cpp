/*
 * Lays out and draws a table of names and values in two passes that must agree: CalcArea counts
 * the rows and measures the columns, and Paint later walks the same list with the same row height
 * and the same path wrapping. In between, a caller may impose common columns through
 * SetWidthPixel, as LayoutInfoPages does for a set of panels. m_nameWidth carries the column
 * position from measuring to drawing, and m_commentLabel decides whether a label is drawn below
 * the rows. The comment text itself is shown by a child edit control, which Paint does not touch.
 */
#include "image/output/info/info_panel.h"

#include "platform/sv/control.h"
#include "platform/sv/res_mgr.h"

#include "platform/sv/edit.h"
#include "platform/sv/font.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tab_control.h"

#include <algorithm>

using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

namespace {

bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Window coordinates are 16-bit here, so sums made in wider integers saturate instead of wrapping
// round: 40000 becomes 32767.
short Clamp16(int64_t v)
{
    return short(std::clamp<int64_t>(v, -32768, 32767));
}

} // namespace

InfoPanel::InfoPanel(SV::Window* parent) : SV::Window(parent)
{
    m_commentEdit = std::make_unique<SV::MultiLineEdit>(this, SV::WB_BORDER);
    Construct();
}

InfoPanel::InfoPanel(SV::Window* parent, const SV::ResId& resId) : SV::Window(parent, resId)
{
    // The edit is a child of the panel's own record.
    const SV::ResEntry* record = SV::Control::ImplFindRecord(parent, resId, SV::RSC_WINDOW);
    SV::ResMgr* mgr = resId.GetManager();
    // The panel's record becomes the current resource context just while the edit is built, so
    // that id 1 is looked up among the panel's own children.
    if (record && mgr) mgr->PushContext(record, static_cast<const SV::Window*>(this));
    m_commentEdit = std::make_unique<SV::MultiLineEdit>(this, SV::ResId(1, mgr));
    // Popped under the same conditions as the push, so the two stay paired, and only while the
    // manager still exists.
    if (record && mgr && SV::ResMgr::IsAlive(mgr))
        mgr->PopContext(static_cast<const SV::Window*>(this));
    Construct();
}

// Last step of both constructors, since it needs the edit to exist. The edit stays hidden until
// CalcArea finds a comment, but the label starts out set, so that a first CalcArea with keepLabel
// has a label to keep.
void InfoPanel::Construct()
{
    m_commentEdit->SetReadOnly(true);
    m_commentEdit->Hide();
    m_commentLabel = SV::String(COMMENT_LABEL);
}

InfoPanel::~InfoPanel() = default;

// ---------------------------------------------------------------- texts

std::vector<SV::String> InfoPanel::SplitLines(const SV::String& value)
{
    SV::String text(value);
    // One form of line end first, so that splitting at a single character is enough: "a", CR, LF,
    // "b" gives the two lines "a" and "b".
    text.ConvertLineEnd(SV::LINEEND_LF);
    std::vector<SV::String> lines;
    const uint16_t n = text.GetTokenCount('\n');
    for (uint16_t i = 0; i < n; ++i) {
        SV::String line = text.GetToken(i, '\n');
        line.EraseAllChars('\r');
        lines.push_back(line);
    }
    // The result has at least one line, so an empty multi-line property still takes a row in both
    // CalcArea and Paint.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

std::vector<SV::String> InfoPanel::SplitPath(const SV::String& path)
{
    std::vector<SV::String> parts;
    const std::string& s = path.StdString();
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (IsPathSeparator(s[i])) {
            // The length i + 1 - start takes the separator along, so "C:\data\a.img" becomes
            // "C:\", "data\" and "a.img", and joining the parts gives the path back unchanged.
            parts.emplace_back(std::string_view(s).substr(start, i + 1 - start));
            start = i + 1;
        }
    if (start < s.size()) parts.emplace_back(std::string_view(s).substr(start));
    return parts;
}

std::vector<SV::String> InfoPanel::WrapPath(const SV::String& path, const SV::OutputDevice& device,
                                            int32_t width)
{
    std::vector<SV::String> lines;
    SV::String line;
    for (const SV::String& part : SplitPath(path)) {
        SV::String longer = line + part;
        // The test for an empty line keeps a first part that is too wide from pushing an empty
        // line ahead of itself. It also means that a width of zero or less still ends, with one
        // part on each line.
        if (!line.IsEmpty() && device.GetTextWidth(longer) > width) {
            lines.push_back(line);
            line = part;
        } else {
            line = longer;
        }
    }
    // The last line is added even when nothing was collected, so an empty path gives one empty
    // line and keeps its row.
    lines.push_back(line);
    return lines;
}

// ---------------------------------------------------------------- layout

bool InfoPanel::CalcArea(SRect& area, bool keepLabel)
{
    const int32_t xw = GetTextWidth(SV::String("X"));
    const int32_t xh = GetTextHeight();
    const int32_t rowHeight = RowHeight(xh);

    const bool hasComment = !m_propertyList.GetComment().IsEmpty();
    // A comment brings its label back; the label sits in the name column,
    // which is made wide enough for it so that the edit does not cover it.
    if (hasComment) m_commentLabel = m_commentCaption;
    const bool labelShown = !m_commentLabel.IsEmpty() && (hasComment || keepLabel);
    // Reset rather than grown, so a column widened earlier by SetWidthPixel does not survive a new
    // measurement.
    m_nameWidth = labelShown ? GetTextWidth(m_commentLabel) : 0;
    for (const Property& p : m_propertyList)
        m_nameWidth = std::max(m_nameWidth, GetTextWidth(p.GetName()));
    m_valueWidth = 0;
    // The room right of the value column's start, the same 2 * xw + m_nameWidth that Paint uses.
    // Paths must wrap at the same width in both places, or the rows counted here would not match
    // those drawn.
    const int32_t avail = int32_t(area.GetWidth()) - 2 * xw - m_nameWidth;

    // rows counts content and extraRows counts separators and nameless entries. Both take up
    // height, but only rows can make the panel worth showing, so a list of nothing but separators
    // stays hidden.
    int32_t rows = 0, extraRows = 0;
    for (const Property& p : m_propertyList) {
        switch (p.GetType()) {
        case TYPE_MULTILINE:
            for (const SV::String& line : SplitLines(p.GetValue())) {
                m_valueWidth = std::max(m_valueWidth, GetTextWidth(line));
                ++rows;
            }
            break;
        case TYPE_PATH:
            for (const SV::String& line : WrapPath(p.GetValue(), *this, avail)) {
                m_valueWidth = std::max(m_valueWidth, GetTextWidth(line));
                ++rows;
            }
            break;
        default:
            if (p.GetType() == TYPE_SEPARATOR || p.GetName().IsEmpty()) {
                ++extraRows;
            } else {
                m_valueWidth = std::max(m_valueWidth, GetTextWidth(p.GetValue()));
                ++rows;
            }
            break;
        }
    }
    // Decided before the comment or label adds its rows below: a label held by keepLabel reserves
    // space but does not by itself make the panel show.
    const bool result = rows > 0 || hasComment;

    if (hasComment) {
        SV::String comment(m_propertyList.GetComment());
        // Trailing line ends would only add blank lines at the bottom of the edit.
        while (!comment.IsEmpty() && (comment.GetChar(uint16_t(comment.Len() - 1)) == '\n' ||
                                      comment.GetChar(uint16_t(comment.Len() - 1)) == '\r'))
            comment.Erase(uint16_t(comment.Len() - 1), 1);
        comment.ConvertLineEnd();
        m_commentEdit->SetText(comment);
        m_commentEdit->Show();
    } else {
        m_commentEdit->Hide();
        if (!keepLabel) m_commentLabel = SV::String();
    }

    if (m_commentEdit->IsVisible()) {
        // Without values to measure the edit takes the room there is.
        const int32_t width = m_valueWidth > 0 ? m_valueWidth : std::max(avail, int32_t(1));
        // The edit starts level with the label that Paint draws after the last row. With a text
        // height of 16 a row is 20 high, so three rows put both at y = 3 * 20 + 16 = 76.
        m_commentEdit->SetPosSizePixel(
            SPoint(Clamp16(2 * xw + m_nameWidth), Clamp16((rows + extraRows) * rowHeight + xh)),
            SSize(Clamp16(width), Clamp16(4 * xh)));
        rows += 4;
    } else if (!m_commentLabel.IsEmpty()) {
        rows += 1;
    }

    if (rows != 0) {
        // One text height of margin above and below the rows: with a text height of 16 and three
        // rows, the bottom lies 3 * 20 + 32 = 92 below the top. The width below only grows, since
        // the area's own width is the minimum.
        area.Bottom() = Clamp16(int32_t(area.Top()) + (rows + extraRows) * rowHeight + 2 * xh);
        area.Right() =
            Clamp16(int32_t(area.Left()) +
                    std::max(int32_t(area.GetWidth()), m_valueWidth + 4 * xw + m_nameWidth));
        SetPosSizePixel(area.TopLeft(), area.GetSize());
    }
    if (result) {
        Show();
    } else {
        Hide();
        area.Bottom() = area.Top();
    }
    return result;
}

void InfoPanel::SetWidthPixel(const SSize& size, short nameWidth, short valueWidth)
{
    if (m_commentEdit->IsVisible()) {
        const SSize w = GetTextSize(SV::String("W"));
        SPoint pos = m_commentEdit->GetPosPixel();
        // The edit moves by the change in the name column, so this has to run before m_nameWidth
        // takes its new value. The size then fills what the new panel leaves, less a margin, and
        // is at least 1 by 1.
        pos.X() = Clamp16(int32_t(pos.X()) + nameWidth - m_nameWidth);
        const int32_t width = int32_t(size.Width()) - 2 * w.Width() - pos.X();
        const int32_t height = int32_t(size.Height()) - w.Height() - pos.Y();
        m_commentEdit->SetPosSizePixel(pos, SSize(Clamp16(std::max(width, int32_t(1))),
                                                  Clamp16(std::max(height, int32_t(1)))));
    }
    m_nameWidth = nameWidth;
    m_valueWidth = valueWidth;
    SetSizePixel(size);
}

// ---------------------------------------------------------------- drawing

void InfoPanel::Paint(const SRect&)
{
    const int32_t xw = GetTextWidth(SV::String("X"));
    const int32_t xh = GetTextHeight();
    const int32_t rowHeight = RowHeight(xh);
    const int32_t valueX = 2 * xw + m_nameWidth;
    int32_t y = xh;
    const auto at = [](int32_t x, int32_t yy) { return SPoint(Clamp16(x), Clamp16(yy)); };

    for (const Property& p : m_propertyList) {
        if (p.GetType() == TYPE_TITLE) {
            SV::Font bold = GetFont();
            bold.ChangeWeight(SV::WEIGHT_BOLD);
            // The old font comes back right after the title, because the rows that follow are
            // wrapped and drawn with the current font.
            const SV::Font old = ChangeFont(bold);
            DrawText(at(xw, y), p.GetName());
            ChangeFont(old);
            y += rowHeight;
            continue;
        }
        // The colon is not part of the measured name width; it goes into the gap of one "X"
        // between the two columns.
        if (!p.GetName().IsEmpty()) DrawText(at(xw, y), p.GetName() + ":");
        switch (p.GetType()) {
        case TYPE_MULTILINE:
            for (const SV::String& line : SplitLines(p.GetValue())) {
                DrawText(at(valueX, y), line);
                y += rowHeight;
            }
            break;
        case TYPE_PATH: {
            const int32_t width = int32_t(GetOutputSizePixel().Width()) - valueX;
            for (const SV::String& line : WrapPath(p.GetValue(), *this, width)) {
                DrawText(at(valueX, y), line);
                y += RowHeight(GetTextSize(line).Height());
            }
            break;
        }
        default:
            DrawText(at(valueX, y), p.GetValue());
            y += rowHeight;
            break;
        }
    }
    // y now stands just below the last row, which is where CalcArea placed the edit.
    if (!m_commentLabel.IsEmpty()) DrawText(at(xw, y), m_commentLabel);
}

void LayoutInfoPages(SV::Window& dialog, SV::TabControl& tabs,
                     const std::vector<InfoPanel*>& panels, SV::Window& button, short width,
                     short height, short nameWidth, short valueWidth)
{
    using SPoint = SV::T_POINT<short>;
    using SSize = SV::T_SIZE<short>;
    const short bar = tabs.GetTabBarHeight();
    const SSize page(width, short(height + 10));
    // The tab control gets only the height of its bar; the panels are placed below it as windows
    // of their own.
    tabs.SetPosSizePixel(SPoint(10, 10), SSize(page.Width(), bar));
    const SPoint pageTop(10, short(10 + bar));
    for (InfoPanel* panel : panels) {
        // All pages start hidden, so the caller has to show the first one.
        panel->Hide();
        panel->SetWidthPixel(page, nameWidth, valueWidth);
        panel->SetPosPixel(pageTop);
    }
    const SSize tabsSize(page.Width(), short(bar + page.Height()));
    const SSize size = button.GetSizePixel();
    // The 20 stands for the two side margins of 10: with pages 400 wide and a button 80 wide, x is
    // (400 - 80 + 20) / 2 = 170, the middle of a dialog 420 wide.
    button.SetPosPixel(
        SPoint(short((tabsSize.Width() - size.Width() + 20) / 2), short(tabsSize.Height() + 24)));
    dialog.SetOutputSizePixel(
        SSize(short(tabsSize.Width() + 20), short(tabsSize.Height() + size.Height() + 34)));
}
