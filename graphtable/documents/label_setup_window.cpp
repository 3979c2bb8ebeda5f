/*
 * Lets the user edit the font, alignment and direction of region labels. InitFromXData copies the
 * evaluation's format into m_format and sets the controls from it. Clicks on the tool box change
 * only the check marks, and the configure button opens a dialog on the panel's own format.
 * SaveToXData turns the controls back into a font and draw flags and hands the result over, so
 * nothing reaches the evaluation before that call.
 */
#include "graphtable/documents/label_setup_window.h"

#include "graphtable/documents/dlg_select_columns.h"
#include "gui/gdi_util.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tool_box.h"

#include <cmath>

namespace {

using Point = SV::T_POINT<short>;

// The flag bit of each item that may be removed.
struct ItemBit
{
    uint16_t item;
    int bit;
};
// Item ids and bit numbers do not run in parallel: item 10 belongs to bit 3 and item 7 to bit 8,
// while bit 7 has no item.
constexpr ItemBit kItemBits[] = {{1, 0}, {2, 1}, {3, 2}, {10, 3}, {4, 4},
                                 {5, 5}, {6, 6}, {7, 8}, {8, 9},  {9, 10}};

} // namespace

// The mask clears bit 3, so item 10 is removed from the tool box whatever the caller passes.
LabelSetupWindow::LabelSetupWindow(SV::Window* parent, uint16_t resource, int flags)
    : SV::Window(parent, SV::ResId(resource)), m_flags(flags & ~0x8)
{
    // Ids count separately for each control type, which is why 1 occurs for the bitmap, a text,
    // the list box and others.
    m_controls.OpenRecord(parent, SV::ResId(resource));
    m_bitmap = m_controls.Add<SV::FixedBitmap>(1);
    m_texts[0] = m_controls.Add<SV::FixedText>(1);
    m_texts[1] = m_controls.Add<SV::FixedText>(2);
    m_line = m_controls.Add<SV::FixedLine>(1);
    m_text3 = m_controls.Add<SV::FixedText>(3);
    m_fonts = m_controls.Add<SV::ListBox>(1);
    m_fontText = m_controls.Add<SV::FixedText>(4);
    m_size = m_controls.Add<SV::NumericField>(1);
    m_unitText = m_controls.Add<SV::FixedText>(5);
    m_tools = m_controls.Add<SV::ToolBox>(1);
    m_configure = m_controls.Add<SV::PushButton>(1);
    m_controls.EndRecord();

    // Every scalable font of the device.
    for (uint16_t i = 0; i < GetDevFontCount(); ++i) {
        const SV::Font font = GetDevFont(i);
        if (font.GetSize().Height() == 0) m_fonts->InsertEntry(font.GetName());
    }
    // Items whose bit is not set are taken out: flags 0x3 keep items 1 and 2 of this table and
    // drop the rest.
    for (const ItemBit& b : kItemBits)
        if (!(m_flags & (1 << b.bit))) {
            // Looked up anew for each item, because a removal shifts the positions behind it.
            const uint16_t pos = m_tools->GetItemPos(b.item);
            if (pos != SV::TOOLBOX_ITEM_NOTFOUND) m_tools->RemoveItem(pos);
        }
    // Runs after the removals, which can leave separators side by side.
    GdiUtil::ToolBoxDeleteConsecutiveSeparators(*m_tools);
    m_configure->ChangeClickHdl(LINK(this, LabelSetupWindow, ClickHdl));
    m_tools->ChangeSelectHdl(LINK(this, LabelSetupWindow, ClickHdl));
}

LabelSetupWindow::~LabelSetupWindow() = default;

void LabelSetupWindow::SetColumns(const ReportColumns& columns)
{
    m_columns = columns;
}

void LabelSetupWindow::EnableEditLabel(bool on)
{
    m_configure->Enable(on);
}

SV::String LabelSetupWindow::GetUnitText(const XData&) const
{
    return SV::String("Pt 1:1 print");
}

int32_t LabelSetupWindow::ClickHdl(void* control)
{
    if (control == static_cast<void*>(m_configure)) {
        // The dialog's parent is the nearest enclosing system, work or MDI window, or this panel
        // if there is none.
        SV::Window* parent = this;
        for (SV::Window* w = GetParent(); w; w = w->GetParent())
            if (w->GetType() == SV::WINDOW_SYSTEMWINDOW || w->GetType() == SV::WINDOW_WORKWINDOW ||
                w->GetType() == SV::WINDOW_MDIWINDOW || dynamic_cast<SV::SystemWindow*>(w)) {
                parent = w;
                break;
            }
        DlgSelectColumnsWithFlags::ConfigureRegionLabelFormat(parent, m_columns, m_format);
        return 1;
    }
    if (control != static_cast<void*>(m_tools)) return 0;
    const uint16_t id = m_tools->GetCurItemId();
    auto group = [&](uint16_t first) {
        // One of three is on: a click on an item that is off turns it on
        // and the others off; a click on the item that is on keeps it.
        for (uint16_t i = first; i < first + 3; ++i)
            m_tools->CheckItem(i, i == id);
    };
    // Both ranges rely on the three ids of a group being consecutive. Items outside them, such as
    // bold or italic, simply toggle.
    if (id >= ITEM_LEFT && id <= ITEM_RIGHT)
        group(ITEM_LEFT);
    else if (id >= ITEM_HORIZONTAL && id <= ITEM_VERTICAL)
        group(ITEM_HORIZONTAL);
    else
        m_tools->CheckItem(id, !m_tools->IsItemChecked(id));
    return 1;
}

void LabelSetupWindow::InitFromXData(const XData& data)
{
    m_texts[1]->SetText(SV::String("Label"));
    const RegionLabelFormat& source = GetLabelFormat(data);
    m_format.SetColumnSelection(source.GetColumnSelection());
    m_format.SetLabelFlags(source.GetLabelFlags());
    m_format.SetDrawFlags(source.GetDrawFlags());
    m_format.SetFont(source.GetFont());
    const SV::Font& font = m_format.GetFont();
    // Cleared first, so a font that is not in the list leaves no old selection behind; SaveToXData
    // then keeps the font's name.
    m_fonts->SetNoSelection();
    m_fonts->SelectEntry(font.GetName());
    // The font stores tenths: height 120 is set as 12.
    m_size->SetValue(font.GetSize().Height() / 10);
    m_tools->CheckItem(ITEM_BOLD, font.GetWeight() == SV::WEIGHT_BOLD);
    m_tools->CheckItem(ITEM_ITALIC, font.IsItalic());
    m_tools->CheckItem(ITEM_WHITE_BACKGROUND, !font.IsTransparent());
    m_tools->CheckItem(ITEM_LEFT, m_format.HasDrawFlags(0x1));
    m_tools->CheckItem(ITEM_CENTER, m_format.HasDrawFlags(0x2));
    m_tools->CheckItem(ITEM_RIGHT, m_format.HasDrawFlags(0x4));
    const int o = font.GetLineOrientation();
    // Values from 902 up are folded into 2 to 901 in steps of 900: 1350 becomes 448 + 2 = 450 and
    // shows as oblique, 1799 becomes 897 + 2 = 899 and shows as vertical.
    const int c = o < 902 ? o : ((o - 902) % 900) + 2;
    m_tools->CheckItem(ITEM_HORIZONTAL, c != 899 && c != 450);
    m_tools->CheckItem(ITEM_VERTICAL, c >= 899 && c <= 901);
    m_tools->CheckItem(ITEM_OBLIQUE, c == 450);
    m_unitText->SetText(GetUnitText(data));
}

void LabelSetupWindow::SaveToXData(XData& data)
{
    // Starting from the current font keeps the attributes that have no control here.
    SV::Font font = m_format.GetFont();
    if (m_fonts->GetSelectEntryCount() > 0) font.ChangeName(m_fonts->GetSelectEntry());
    // The field's value is a whole number that includes its decimals: 125 with one digit gives 125
    // * 10 / 10 = 125 tenths, 12 with none gives 120.
    const double scale = std::pow(10.0, m_size->GetDecimalDigits());
    font.ChangeSize(SV::T_SIZE<short>(0, short(std::lround(m_size->GetValue() * 10 / scale))));
    font.ChangeWeight(m_tools->IsItemChecked(ITEM_BOLD) ? SV::WEIGHT_BOLD : SV::WEIGHT_NORMAL);
    font.ChangeItalic(m_tools->IsItemChecked(ITEM_ITALIC));
    font.ChangeTransparent(!m_tools->IsItemChecked(ITEM_WHITE_BACKGROUND));
    // Oblique is asked before vertical, and anything else means 0. InitFromXData recognises 450
    // and 899 again.
    font.ChangeLineOrientation(m_tools->IsItemChecked(ITEM_OBLIQUE)    ? 450
                               : m_tools->IsItemChecked(ITEM_VERTICAL) ? 899
                                                                       : 0);
    font.ChangeCharSet(SV::CHARSET_ANSI);
    // The bits match those read in InitFromXData: 1 left, 2 centre, 4 right.
    m_format.SetDrawFlags(0x2, m_tools->IsItemChecked(ITEM_CENTER));
    m_format.SetDrawFlags(0x1, m_tools->IsItemChecked(ITEM_LEFT));
    m_format.SetDrawFlags(0x4, m_tools->IsItemChecked(ITEM_RIGHT));
    m_format.SetFont(font);
    SetLabelFormat(data, m_format);
}

// Draws a frame, light at the top and left, dark at the right and bottom, whose top edge lies at
// row 20. The last pixel is size minus one, so a width of 200 puts the right edge at 199. Push and
// Pop keep the pen changes local.
void LabelSetupWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short w = size.Width();
    const short h = size.Height();
    Push();
    ChangePen(SV::Pen(SV::Color(SV::COL_3DLIGHT)));
    DrawLine(Point(0, 20), Point(w, 20));
    DrawLine(Point(0, 21), Point(0, h));
    ChangePen(SV::Pen(SV::Color(SV::COL_3DSHADOW)));
    DrawLine(Point(short(w - 1), 21), Point(short(w - 1), h));
    DrawLine(Point(1, short(h - 1)), Point(short(w - 1), short(h - 1)));
    Pop();
}
