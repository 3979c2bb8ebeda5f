/*
 * Builds a settings page from resource controls and carries its values between the grid document
 * and those controls. The constructor has to create the controls first, since the other methods
 * use the member pointers unchecked. On loading, ShowLabelParameter spreads the stored label
 * parameter over switches, font list, size field and tool box; on saving, ReadLabelParameter lays
 * the control values over a copy of the stored one, so settings without a control survive. The
 * result goes to the grid document and, by command 1005, to the elemental part. Only the image
 * page also loads and stores the two background switches.
 */
#include "modules/array-measurement/grid_overlay_setup.h"

#include "array/grid/draw_label_parameter.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

namespace {

// Ids of the two font style items in the tool box; toggling, showing and reading must agree on
// them.
constexpr uint16_t kBold = 1;
constexpr uint16_t kItalic = 2;
// The bitmap of the page's icon in the module's resources.
constexpr uint16_t kIcon = 1100;

// Whether the evaluation's master part has a positive resolution.
bool MasterHasResolution(const XData& data)
{
    // The cast gives null for a missing part as well as for one of another type, so the unchecked
    // second lookup is reached only with an existing part.
    const auto* view = dynamic_cast<const OutputView*>(data.GetDocData(data.GetMasterId()));
    if (!view || !data.GetDocData(data.GetMasterId())->HasData()) return false;
    const ResUnit& r = view->GetViewResolution();
    return r.GetWidth() > 0 && r.GetHeight() > 0;
}

} // namespace

GridOverlaySetup::GridOverlaySetup(SV::Window* parent, const SV::ResId& resId)
    : DlgPanelWindow(parent, resId, false)
{
    // The controls are created between OpenRecord and EndRecord, and ids count per kind of
    // control: id 1 serves the bitmap, a text, a radio button, a line and a check box at once.
    Controls().OpenRecord(parent, resId);
    m_bitmap = Controls().Add<SV::FixedBitmap>(1);
    m_caption = Controls().Add<SV::FixedText>(1);
    m_group = Controls().Add<SV::FixedText>(2);
    for (int i = 0; i < 3; ++i) {
        m_levels[i] = Controls().Add<SV::RadioButton>(uint16_t(i + 1));
        // Switch mode lets each level be turned on and off by itself, where plain radio buttons
        // would exclude one another.
        m_levels[i]->SetSwitchMode(true);
    }
    m_separator1 = Controls().Add<SV::FixedLine>(1);
    m_fontText = Controls().Add<SV::FixedText>(10);
    m_fonts = Controls().Add<SV::ListBox>(10);
    m_sizeText = Controls().Add<SV::FixedText>(11);
    m_size = Controls().Add<SV::NumericField>(11);
    m_unitText = Controls().Add<SV::FixedText>(12);
    m_tools = Controls().Add<XToolBox>(10);
    m_separator2 = Controls().Add<SV::FixedLine>(2);
    m_bkgRegions = Controls().Add<SV::CheckBox>(1);
    m_bkgGrey = Controls().Add<SV::CheckBox>(2);
    Controls().EndRecord();
    // The page's icon, also its tool-box item.
    m_icon = SV::Bitmap(SV::ResId(kIcon, Controls().GetManager()));
    // The scalable fonts of the device.
    for (uint16_t i = 0; i < GetDevFontCount(); ++i) {
        // Fonts reporting a fixed height are left out, because the size is chosen separately in
        // the numeric field.
        const SV::Font font = GetDevFont(i);
        if (font.GetSize().Height() == 0) m_fonts->InsertEntry(font.GetName());
    }
    m_tools->ChangeSelectHdl(LINK(this, GridOverlaySetup, ToolSelectHdl));
}

GridOverlaySetup::~GridOverlaySetup() = default;

void GridOverlaySetup::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short w = size.Width(), h = size.Height();
    // The pen is kept so that the last step can put it back after the two frame colours.
    const SV::Pen previous = GetPen();
    using P = SV::T_POINT<short>;
    ChangePen(SV::Pen(SV::Color(SV::COL_3DLIGHT), 0, SV::PEN_SOLID));
    DrawLine(P(0, 20), P(w, 20));
    DrawLine(P(0, 21), P(0, h));
    ChangePen(SV::Pen(SV::Color(SV::COL_3DSHADOW), 0, SV::PEN_SOLID));
    // The last visible column is w - 1: a page 100 pixels wide has its right edge drawn at x = 99.
    DrawLine(P(short(w - 1), 21), P(short(w - 1), h));
    DrawLine(P(1, short(h - 1)), P(short(w - 1), short(h - 1)));
    ChangePen(previous);
}

bool GridOverlaySetup::InsertToolBoxItem(SV::ToolBox* box, uint16_t id, uint16_t position)
{
    if (!box) return false;
    box->InsertItem(id, m_icon, SV::String(), 0, position);
    return true;
}

int32_t GridOverlaySetup::ToolSelectHdl(SV::ToolBox* box)
{
    if (!box) return 0;
    const uint16_t id = box->GetCurItemId();
    // The check marks are flipped by hand here, and they are the only record of bold and italic
    // until ReadLabelParameter asks for them.
    if (id == kBold || id == kItalic) box->CheckItem(id, !box->IsItemChecked(id));
    return 1;
}

// Starts from the four low bits and adds one bit per checked level: fields and spots without
// blocks give 15 + 16 + 64 = 95.
short GridOverlaySetup::LabelFlags() const
{
    short flags = LABEL_BASE;
    if (m_levels[0]->IsChecked()) flags |= LABEL_FIELDS;
    if (m_levels[1]->IsChecked()) flags |= LABEL_BLOCKS;
    if (m_levels[2]->IsChecked()) flags |= LABEL_SPOTS;
    return flags;
}

void GridOverlaySetup::ShowLabelParameter(const DrawLabelParameter& parameter)
{
    const short mode = parameter.GetMode();
    // The reverse of LabelFlags: mode 95 checks the first and third switch and clears the second.
    m_levels[0]->Check((mode & LABEL_FIELDS) != 0);
    m_levels[1]->Check((mode & LABEL_BLOCKS) != 0);
    m_levels[2]->Check((mode & LABEL_SPOTS) != 0);
    const SV::Font font = parameter.GetFont();
    // A name the device does not list (a Windows name such as "Arial" that
    // the platform maps onto an installed family) is offered too, so that
    // the box shows the font the labels are drawn in.
    if (!font.GetName().IsEmpty() &&
        m_fonts->GetEntryPos(font.GetName()) == SV::LISTBOX_ENTRY_NOTFOUND)
        m_fonts->InsertEntry(font.GetName(), 0);
    // Selecting comes after the insertion above, so that a name the device does not list can be
    // found too.
    m_fonts->SelectEntry(font.GetName());
    m_size->SetValue(font.GetSize().Height());
    m_tools->CheckItem(kBold, font.GetWeight() == SV::WEIGHT_BOLD);
    m_tools->CheckItem(kItalic, font.IsItalic());
}

DrawLabelParameter GridOverlaySetup::ReadLabelParameter(const DrawLabelParameter& from) const
{
    DrawLabelParameter parameter = from;
    parameter.SetMode(LabelFlags());
    SV::Font font = parameter.GetFont();
    // With nothing selected in the list the font keeps the name it had in the given parameter.
    if (m_fonts->GetSelectEntryCount() > 0) font.ChangeName(m_fonts->GetSelectEntry());
    font.ChangeSize(SV::T_SIZE<short>(0, short(m_size->GetValue())));
    font.ChangeWeight(m_tools->IsItemChecked(kBold) ? SV::WEIGHT_BOLD : SV::WEIGHT_NORMAL);
    font.ChangeItalic(m_tools->IsItemChecked(kItalic));
    font.ChangeCharSet(SV::CHARSET_ANSI);
    parameter.SetFont(font);
    return parameter;
}

// ------------------------------------------------------------ image page

void GridImageOverlaySetup::InitFromXData(const XData& data)
{
    GridDocData* table = GetGridDocData(&data);
    if (!table) return;
    ShowLabelParameter(table->GetArrayData().GetDrawLabelParameter());
    // Only the enabled state is set here; a level the grid lacks keeps the check mark that the
    // stored mode gave it.
    for (short level = 1; level <= 3; ++level)
        GetLevelButton(level)->Enable(table->HasLevel(level));
    m_unitText->SetText(MasterHasResolution(data) ? SV::String("Pt (1:1 print)")
                                                  : SV::String("Image Pixel"));
    m_bkgRegions->Check(table->HasDrawFlags(GridData::DRAW_BKG_MARKS));
    // A slide study has no grey filling, so the switch is cleared and hidden; saving then stores
    // the flag as off.
    if (IsSlideStudy()) {
        m_bkgGrey->Check(false);
        m_bkgGrey->Hide();
    } else {
        m_bkgGrey->Show();
        m_bkgGrey->Check(table->HasDrawFlags(GridData::DRAW_MODULE));
    }
}

void GridImageOverlaySetup::SaveToXData(XData& data)
{
    GridDocData* table = GetGridDocData(&data);
    if (!table) return;
    // Read into a local first, because both the document and the command below take the same
    // values. The command gets its address, so it must live until that call returns.
    const DrawLabelParameter parameter =
        ReadLabelParameter(table->GetArrayData().GetDrawLabelParameter());
    table->SetDrawLabelInfo(parameter);
    table->SetDrawFlags(GridData::DRAW_BKG_MARKS, m_bkgRegions->IsChecked());
    // A hidden switch counts as off, whatever its check mark says.
    table->SetDrawFlags(GridData::DRAW_MODULE, m_bkgGrey->IsVisible() && m_bkgGrey->IsChecked());
    data.CmdToXId(XID_ARRAY_ELEMENTAL, 1005, reinterpret_cast<XParam>(&parameter));
}

// ---------------------------------------------------------- compare page

void ArrayImageOverlaySetup::InitFromXData(const XData& data)
{
    GridDocData* table = GetGridDocData(&data);
    if (!table) return;
    ShowLabelParameter(table->GetArrayData().GetDrawLabelParameter());
    for (short level = 1; level <= 3; ++level)
        if (!table->HasLevel(level)) {
            // Unlike the image page, a missing level is also unchecked, so LabelFlags leaves its
            // bit out on saving.
            GetLevelButton(level)->Check(false);
            GetLevelButton(level)->Enable(false);
        }
    const XDocData* compare = data.GetDocData(XID_ARRAY_COMPARE);
    const auto* view = dynamic_cast<const OutputView*>(compare);
    // The unit follows the resolution of the compare document itself, not that of the master part.
    const bool resolution = view && view->GetViewResolution().GetWidth() > 0 &&
                            view->GetViewResolution().GetHeight() > 0;
    m_unitText->SetText(resolution ? SV::String("Pt (1:1 print)") : SV::String("Image Pixel"));
    // The background settings do not belong to this page, and its SaveToXData leaves the draw
    // flags untouched.
    m_separator2->Hide();
    m_bkgRegions->Hide();
    m_bkgGrey->Hide();
}

void ArrayImageOverlaySetup::SaveToXData(XData& data)
{
    GridDocData* table = GetGridDocData(&data);
    // Without a grid document the control values are laid over a default parameter made with -1
    // and only the command is sent.
    const DrawLabelParameter parameter = ReadLabelParameter(
        table ? table->GetArrayData().GetDrawLabelParameter() : DrawLabelParameter(-1));
    if (table) table->SetDrawLabelInfo(parameter);
    data.CmdToXId(XID_ARRAY_ELEMENTAL, 1005, reinterpret_cast<XParam>(&parameter));
}
