/*
 * Lets the user give colours to logic pens, one row with a label and a colour list for each pen.
 * The dialog builds a shared colour table, fills every row's list box from it, and writes the
 * chosen colours back to the pens on OK. The rows keep a pointer to that table, so it must outlive
 * them and stay in the order in which the list boxes were filled.
 */
#include "gui/dlg_colors.h"

#include "gui/color_name.h"
#include "gui/gdi_util.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>

using SV::T_POINT;
using SV::T_SIZE;

ColorBitmapString::ColorBitmapString(unsigned short index)
    : m_color(static_cast<SV::ColorName>(index))
{
    // Bitmap and name are made once per colour and then used by the list boxes of all rows.
    m_bitmap = GdiUtil::CreateColorBitmap(m_color, T_SIZE<short>(10, 10));
    m_name = GuiUtil::ColorGUINameGet(m_color, 2);
}

bool ColorBitmapString::operator==(const ColorBitmapString& other) const
{
    return m_name == other.m_name && m_bitmap == other.m_bitmap && m_color == other.m_color;
}

OneColorLine::OneColorLine(SV::Window* parent, unsigned short labelId, unsigned short listId,
                           short row, const std::vector<ColorBitmapString>& colours, short pen,
                           OneColorLine* first)
    : SV::FixedText(parent, SV::ResId(labelId)), m_listBox(parent, SV::ResId(listId)), m_pen(pen),
      m_colors(&colours), m_firstEntry(m_listBox.GetEntryCount())
{
    // The list box may already hold entries from its resource. m_firstEntry counts them, so colour
    // i sits at position m_firstEntry + i.
    for (const ColorBitmapString& entry : colours)
        m_listBox.InsertEntry(entry.GetName(), entry.GetBitmap());
    if (first && first != this) SetPosition(first, row, 1.5);
}

void OneColorLine::SetPosition(OneColorLine* first, short row, double factor)
{
    if (!first || first == this) return;
    // The step is cut to whole pixels: a height of 15 with factor 1.5 gives 22.
    const T_POINT<short> step(0, static_cast<short>(first->GetSizePixel().Height() * factor));
    GuiUtil::WindowArrangeMatrix(this, first, T_POINT<short>(0, row), step, 15);
    GuiUtil::WindowArrangeMatrix(&m_listBox, &first->m_listBox, T_POINT<short>(0, row), step, 15);
}

void OneColorLine::SetColor(const SV::Color& color)
{
    if (!m_colors) return;
    const auto it = std::find_if(m_colors->begin(), m_colors->end(),
                                 [&](const ColorBitmapString& c) { return c.GetColor() == color; });
    // A colour outside the table leaves the selection unchanged.
    if (it == m_colors->end()) return;
    m_listBox.SelectEntryPos(static_cast<uint16_t>(m_firstEntry + (it - m_colors->begin())));
}

SV::Color OneColorLine::GetColor() const
{
    const SV::Color fallback(SV::COL_DARKRED);
    if (!m_colors) return fallback;
    const uint16_t pos = m_listBox.GetSelectEntryPos();
    // No selection, or one of the entries before the colours, gives the fallback. With
    // m_firstEntry = 2, position 5 is colour 3.
    if (pos == SV::LISTBOX_ENTRY_NOTFOUND || pos < m_firstEntry) return fallback;
    const size_t i = pos - m_firstEntry;
    return i < m_colors->size() ? (*m_colors)[i].GetColor() : fallback;
}

void OneColorLine::Set(short pen, const SV::Color& color, const SV::String& label)
{
    m_pen = pen;
    SetColor(color);
    SetText(label);
}

DlgColors::DlgColors(SV::Window* parent, const SV::String& title, int rows, unsigned short dialogId,
                     bool popContext)
    : SV::ModalDialog(parent, SV::ResId(dialogId)), m_ok(this, SV::ResId(1)),
      m_cancel(this, SV::ResId(1)), m_rowCount(rows)
{
    SetText(title);
    // The table must be filled before the rows, which copy its entries into their list boxes.
    InitColorList();
    const int count = GetNoColsInDlg();
    // Every row is built from the same two resource ids and then moved into place. For row 0,
    // m_rows[0] is still null, so it keeps its resource position. Rows start with pen 0 until
    // InitOneColorLine sets theirs.
    for (int i = 0; i < count; ++i)
        m_rows[i] = std::make_unique<OneColorLine>(this, 1, 1, static_cast<short>(i), m_colors, 0,
                                                   m_rows[0].get());
    m_ok.ChangeClickHdl(LINK(this, DlgColors, OkHdl));
    if (popContext) FreeResource();
}

DlgColors::~DlgColors() = default;

void DlgColors::InitColorList()
{
    // The list shows the bright colours first, so position and colour index differ: red is index
    // 12 but comes at position 0.
    static const unsigned short kOrder[] = {12, 10, 9, 11, 13, 14, 4, 2, 1, 3, 5, 6, 0, 7, 8, 15};
    m_colors.clear();
    for (unsigned short index : kOrder)
        m_colors.emplace_back(index);
}

int DlgColors::GetNoColsInDlg() const
{
    return std::clamp<int32_t>(m_rowCount, 0, kMaxRows);
}

OneColorLine* DlgColors::GetColorLine(int row) const
{
    // Also null for a row within the limit that was not created.
    return row >= 0 && row < kMaxRows ? m_rows[row].get() : nullptr;
}

void DlgColors::InitOneColorLine(int row, short pen, const SV::String& label)
{
    OneColorLine* line = GetColorLine(row);
    if (!line) return;
    line->Set(pen, GetLogicPenColor(pen), label);
}

int32_t DlgColors::OkHdl(SV::Control*)
{
    // If two rows hold the same pen, the later row wins.
    for (const auto& row : m_rows)
        if (row) SetLogicPenColor(row->GetLogicPen(), row->GetColor());
    EndDialog(1);
    return 0;
}
