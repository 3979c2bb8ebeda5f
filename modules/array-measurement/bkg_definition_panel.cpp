/*
 * Runs the panel on which the user picks the background method of an array evaluation and sets its
 * parameters. The method's place in kModes links the list box to the stored mode, and each mode
 * uses one of four sub-windows or none. Values travel in a circle: Fill puts the stored
 * BackgroundParameter into the controls, Write reads them back onto a copy, and a command applies
 * that copy to the table. While the panel fills its own controls m_filling is set, so that
 * MethodHdl and ChangeHdl do not take this for input. UpdatePanel and ReadParameter must pick the
 * same sub-window for a mode.
 */
#include "modules/array-measurement/bkg_definition_panel.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/panels/panel_util.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/numeric_ctl.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tool_box.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

using Mode = BackgroundParameter::Mode;

namespace {

constexpr uint16_t kNewRegionMouse = 2018;

// The eleven methods in list order.
constexpr Mode kModes[] = {
    BackgroundParameter::BKGMODE_NONE,
    BackgroundParameter::BKGMODE_CONST_VALUE,
    BackgroundParameter::BKGMODE_GLOBAL_DOTS,
    BackgroundParameter::BKGMODE_WEIGHTED_DOTS,
    BackgroundParameter::BKGMODE_GRID_DOTS,
    BackgroundParameter::BKGMODE_LOWEST_GRID_DOTS,
    BackgroundParameter::BKGMODE_LOCAL_DOT_RING,
    BackgroundParameter::BKGMODE_LOCAL_GRID_RING,
    BackgroundParameter::BKGMODE_NON_SPOT,
    BackgroundParameter::BKGMODE_GLOBAL_REGIONS,
    BackgroundParameter::BKGMODE_WEIGHTED_REGIONS,
};

// The image the evaluation shows in its master window.
const OutputView* MasterView(const XData* data)
{
    // Gives null without data and also when the master document is not an image, so callers test
    // the result before they use it.
    return data ? dynamic_cast<const OutputView*>(data->GetDocData(data->GetMasterId())) : nullptr;
}

// Mode 1 is the median; every other value shows as the mean. ValueMode is the way back and yields
// just 1 or 0.
void CheckValueMode(SV::RadioButton* mean, SV::RadioButton* median, short mode)
{
    (mode == 1 ? median : mean)->Check(true);
}

short ValueMode(const SV::RadioButton* median)
{
    return median->IsChecked() ? 1 : 0;
}

void EnablePair(SV::RadioButton* a, SV::RadioButton* b, bool on)
{
    a->Enable(on);
    b->Enable(on);
}

} // namespace

// --------------------------------------------------------------- CountBkgDots

int32_t CountBkgDots::VisitDot(const GridDot& dot)
{
    ++all;
    // The counters only add up, so each pass over the grid needs a fresh object. With 4 selected
    // dots, 3 background dots and one dot that is both, selectedBkg is 1: there is still a dot to
    // assign (1 < 4) and one to take back (1 > 0).
    const bool isSelected = dot.IsSelected();
    const bool isBkg = dot.IsBkg();
    selected += isSelected ? 1 : 0;
    bkg += isBkg ? 1 : 0;
    selectedBkg += isSelected && isBkg ? 1 : 0;
    empty += dot.IsEmpty() ? 1 : 0;
    return 1;
}

// ---------------------------------------------------------- the sub-windows

PanelDefBackground::BkgDotParam::BkgDotParam(PanelDefBackground& panel, XControl& control)
    : MenuCtlSubWindow(&panel, SV::ResId(1, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(1, control.GetResManager()));
    tools = PanelUtil::AddTools(m_controls, control, 1);
    // Ids count per kind of control, which is why the check box and a fixed text can both have id
    // 1. The fixed texts are added for display only, so their pointers are dropped.
    useEmpty = m_controls.Add<SV::CheckBox>(1);
    (void)m_controls.Add<SV::FixedText>(1);
    mean = m_controls.Add<SV::RadioButton>(11);
    median = m_controls.Add<SV::RadioButton>(12);
    (void)m_controls.Add<SV::FixedText>(2);
    color = m_controls.Add<SV::RadioButton>(21);
    label = m_controls.Add<SV::RadioButton>(22);
    m_controls.EndRecord();
    // The handlers belong to the panel, since it holds the data and the table a command needs. The
    // toolbox acts on dots and has its own handler; the other controls change the parameter and
    // share ChangeHdl.
    tools->ChangeSelectHdl(LINK(&panel, PanelDefBackground, DotToolHdl));
    const SV::Link change = LINK(&panel, PanelDefBackground, ChangeHdl);
    useEmpty->ChangeClickHdl(change);
    for (SV::RadioButton* b : {mean, median, color, label})
        b->ChangeClickHdl(change);
}

PanelDefBackground::BkgDotParam::~BkgDotParam() = default;

void PanelDefBackground::BkgDotParam::Fill(const GridDocData* table, unsigned short editor)
{
    PanelUtil::SetBoxEnabled(tools, table != nullptr);
    useEmpty->Enable(table != nullptr);
    // Without a table the tools and the check box are off and the other controls keep their last
    // state.
    if (!table) return;
    const GridData& grid = table->GetArrayData();
    CountBkgDots count;
    (void)grid.Accept(count);
    // Assigning makes sense while at least one selected dot is not background yet. With nothing
    // selected the test is 0 < 0, so the tool is off.
    tools->EnableItem(TOOL_ASSIGN_SELECTION, count.selectedBkg < count.selected);
    tools->EnableItem(TOOL_REMOVE_SELECTION, count.selectedBkg > 0);
    tools->EnableItem(TOOL_ASSIGN_CLICK, count.all > 0);
    tools->EnableItem(TOOL_REMOVE_CLICK, count.all > 0);
    // The tool of the running click editor appears pressed. The caller passes the table's editor
    // id, or 0 without a table.
    tools->CheckItem(TOOL_ASSIGN_CLICK, editor == TOOL_ASSIGN_CLICK);
    tools->CheckItem(TOOL_REMOVE_CLICK, editor == TOOL_REMOVE_CLICK);
    // This narrows the first setting above: the check box is of use only when the grid has an
    // empty dot.
    useEmpty->Enable(count.empty > 0);
    const BackgroundParameter::BkgByDotsParameter dots =
        grid.GetBackgroundParameter().GetBkgByDotsParameter();
    useEmpty->Check(dots.GetUseEmptyDots());
    CheckValueMode(mean, median, dots.GetValueMode());
    (dots.GetMarkMode() == 1 ? label : color)->Check(true);
}

void PanelDefBackground::BkgDotParam::Write(BackgroundParameter& parameter) const
{
    // The change starts from the stored values, so whatever this sub-window has no control for is
    // kept. The other Write methods work the same way.
    BackgroundParameter::BkgByDotsParameter dots = parameter.GetBkgByDotsParameter();
    dots.SetUseEmptyDots(useEmpty->IsChecked() ? 1 : 0);
    dots.SetValueMode(ValueMode(median));
    dots.SetMarkMode(label->IsChecked() ? BackgroundParameter::BkgByDotsParameter::MARKMODE_1
                                        : BackgroundParameter::BkgByDotsParameter::MARKMODE_0);
    parameter.SetBkgByDotsParameter(dots);
}

PanelDefBackground::BkgLocalParam::BkgLocalParam(PanelDefBackground& panel, XControl& control)
    : MenuCtlSubWindow(&panel, SV::ResId(2, control.GetResManager()))
{
    // One sub-window serves three forms: a constant value, a ring with two lengths, and a single
    // inflate length. The labels and units are therefore set at run time by ShowFields,
    // SetResolution and Fill.
    m_controls.OpenRecord(&panel, SV::ResId(2, control.GetResManager()));
    label1 = m_controls.Add<SV::FixedText>(11);
    field1 = m_controls.Add<NumericField2>(1);
    unit1 = m_controls.Add<SV::FixedText>(12);
    label2 = m_controls.Add<SV::FixedText>(21);
    field2 = m_controls.Add<NumericField2>(2);
    unit2 = m_controls.Add<SV::FixedText>(22);
    (void)m_controls.Add<SV::FixedText>(1);
    mean = m_controls.Add<SV::RadioButton>(11);
    median = m_controls.Add<SV::RadioButton>(12);
    m_controls.EndRecord();
    // Texts 1 to 4 come from the resource strings 2741 to 2744 and are later asked for by these
    // small numbers.
    if (SV::ResMgr* manager = control.GetResManager())
        for (uint16_t i = 1; i <= 4; ++i)
            m_texts[i] = SV::String(manager->GetString(uint16_t(2740 + i)).c_str());
    const SV::Link change = LINK(&panel, PanelDefBackground, ChangeHdl);
    field1->ChangeModifyHdl(change);
    field2->ChangeModifyHdl(change);
    mean->ChangeClickHdl(change);
    median->ChangeClickHdl(change);
}

PanelDefBackground::BkgLocalParam::~BkgLocalParam() = default;

SV::String PanelDefBackground::BkgLocalParam::Text(uint16_t id) const
{
    // Id 0 stands for "no text". Fill passes it for the second field of the constant and inflate
    // forms, and the empty string makes ShowFields hide that group.
    return id >= 1 && id <= 4 ? m_texts[id] : SV::String();
}

void PanelDefBackground::BkgLocalParam::SetResolution(const XLength& length)
{
    // The length is kept because Fill and Write convert between pixels and the shown unit with it.
    // Both must use the same one, or a value would change just by being shown and read back.
    m_length = length;
    const SV::String unit = length.GetUnitString();
    unit1->SetText(unit);
    unit2->SetText(unit);
    const double pixel = (length.GetWidth() + length.GetHeight()) / 2;
    // The digits follow the mean of pixel width and height. A negative count is raised to 0 first,
    // since the cast to an unsigned type would turn -1 into 65535.
    const uint16_t digits = uint16_t(std::max(0, XUnit::GetDecimalDigits(length.GetUnit(), pixel)));
    field1->SetDecimalDigits(digits);
    field2->SetDecimalDigits(digits);
}

void PanelDefBackground::BkgLocalParam::ShowFields(uint16_t text1, uint16_t text2)
{
    const SV::String t1 = Text(text1), t2 = Text(text2);
    label1->SetText(t1);
    label2->SetText(t2);
    // Label, field and unit form one group, shown or hidden together by whether the label has a
    // text.
    for (SV::Window* w : {static_cast<SV::Window*>(label1), static_cast<SV::Window*>(field1),
                          static_cast<SV::Window*>(unit1)})
        w->Show(!t1.IsEmpty());
    for (SV::Window* w : {static_cast<SV::Window*>(label2), static_cast<SV::Window*>(field2),
                          static_cast<SV::Window*>(unit2)})
        w->Show(!t2.IsEmpty());
}

void PanelDefBackground::BkgLocalParam::Fill(Form form, const GridDocData* table,
                                             const SV::T_RECTANGLE<int32_t>* image)
{
    // The ring form uses texts 1 and 3 for its two lengths; the inflate form has text 2 and the
    // constant form text 4, each with the first field alone.
    ShowFields(form == RING ? 1 : form == INFLATE ? 2 : 4, form == RING ? 3 : 0);
    // Half the smaller side, in whole pixels, in the image's unit.
    const int32_t side = image && !image->IsEmpty() ? std::min(image->Right() - image->Left() + 1,
                                                               image->Bottom() - image->Top() + 1)
                                                    : 0;
    // Without the image's size the resource's range.
    const double limit =
        side > 0 ? XUnit::ToUnit(m_length.GetUnit(), double(side / 2), m_length.GetWidth()) : 1000;
    // For an image 100 pixels wide and 50 high the smaller side is 50, so the limit is 25 pixels
    // converted to the image's unit. The division is in whole numbers, so a side of 51 also gives
    // 25.
    GdiUtil::SetDoubleRange(*field1, 0, limit);
    GdiUtil::SetDoubleRange(*field2, 0, limit);
    // Mean and median can be chosen only with both a table and an image.
    EnablePair(mean, median, table && image);
    if (!table) return;
    const BackgroundParameter bkg = table->GetArrayData().GetBackgroundParameter();
    if (form == CONSTANT) {
        const DataUnit& data = table->GetArrayData().GetDataUnit();
        // A typed constant is not worked out from pixels, so there is no mean or median to choose.
        EnablePair(mean, median, false);
        // The digits come from the data unit here and are held within 0 to 9. This replaces the
        // digits and unit set for lengths, which is why the other forms call SetResolution again
        // below.
        const uint16_t digits = uint16_t(std::clamp<short>(data.GetDigits(), 0, 9));
        field1->SetDecimalDigits(digits);
        // A unit without a known maximum (none taken from an image yet)
        // limits nothing: a typed constant is never cut to 0.
        const double maximum =
            data.GetMaxData() > 0 ? data.GetMaxData() : LongToDouble(INT32_MAX, digits);
        GdiUtil::SetDoubleRange(*field1, 0, maximum);
        unit1->SetText(data.GetUnitString());
        GdiUtil::SetDoubleValue(*field1, bkg.GetConstBkgValueParameter().GetValue());
        return;
    }
    // Lengths: the image's unit (the constant form may have shown another).
    SetResolution(m_length);
    // The stored lengths are in pixels. SetPixelValue shows them in the unit of m_length, and
    // GetPixelValue in Write turns them back.
    const BackgroundParameter::BkgByLocalParameter local = bkg.GetBkgByLocalParameter();
    SetPixelValue(*field1, local.GetInflate(), m_length);
    if (form == RING) SetPixelValue(*field2, local.GetWidth(), m_length);
    CheckValueMode(mean, median, local.GetValueMode());
}

void PanelDefBackground::BkgLocalParam::Write(Form form, BackgroundParameter& parameter) const
{
    if (form == CONSTANT) {
        BackgroundParameter::ConstBkgValueParameter constant =
            parameter.GetConstBkgValueParameter();
        // The constant is in the unit of the data, so it is stored as typed, without the pixel
        // conversion used for the lengths.
        constant.SetValue(GdiUtil::GetDoubleValue(*field1));
        parameter.SetConstBkgValueParameter(constant);
        return;
    }
    BackgroundParameter::BkgByLocalParameter local = parameter.GetBkgByLocalParameter();
    // Ring and inflate forms share one stored parameter, so an inflate length set under one method
    // also appears under the other.
    local.SetInflate(GetPixelValue(*field1, m_length));
    // The inflate form hides the second field, whose content may be out of date. Skipping it keeps
    // the stored ring width.
    if (form == RING) local.SetWidth(GetPixelValue(*field2, m_length));
    local.SetValueMode(ValueMode(median));
    parameter.SetBkgByLocalParameter(local);
}

PanelDefBackground::BkgLowestParam::BkgLowestParam(PanelDefBackground& panel, XControl& control)
    : MenuCtlSubWindow(&panel, SV::ResId(4, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(4, control.GetResManager()));
    (void)m_controls.Add<SV::FixedText>(11);
    lowest = m_controls.Add<NumericField2>(1);
    if (SV::FixedText* unit = m_controls.Add<SV::FixedText>(12)) unit->SetText(SV::String("dots"));
    (void)m_controls.Add<SV::FixedText>(1);
    mean = m_controls.Add<SV::RadioButton>(11);
    median = m_controls.Add<SV::RadioButton>(12);
    m_controls.EndRecord();
    // The limits are set before the handlers are connected, so setting them cannot reach
    // ChangeHdl.
    lowest->SetMin(1);
    lowest->SetMax(100);
    const SV::Link change = LINK(&panel, PanelDefBackground, ChangeHdl);
    lowest->ChangeModifyHdl(change);
    mean->ChangeClickHdl(change);
    median->ChangeClickHdl(change);
}

PanelDefBackground::BkgLowestParam::~BkgLowestParam() = default;

void PanelDefBackground::BkgLowestParam::Fill(const GridDocData* table)
{
    EnablePair(mean, median, table != nullptr);
    if (!table) {
        // Without a table the field goes back to its minimum, so no number of an earlier
        // evaluation stays in view.
        lowest->SetValue(1);
        return;
    }
    const BackgroundParameter::BkgByLowestParameter p =
        table->GetArrayData().GetBackgroundParameter().GetBkgByLowestParameter();
    lowest->SetValue(p.GetLowestDots());
    CheckValueMode(mean, median, p.GetValueMode());
}

void PanelDefBackground::BkgLowestParam::Write(BackgroundParameter& parameter) const
{
    BackgroundParameter::BkgByLowestParameter p = parameter.GetBkgByLowestParameter();
    // The field's range of 1 to 100 fits into a short, so the cast loses nothing.
    p.SetLowestDots(short(lowest->SV::NumericFormatter::GetValue()));
    p.SetValueMode(ValueMode(median));
    parameter.SetBkgByLowestParameter(p);
}

PanelDefBackground::BkgRegionParam::BkgRegionParam(PanelDefBackground& panel, XControl& control)
    : MenuCtlSubWindow(&panel, SV::ResId(3, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(3, control.GetResManager()));
    // A mouse mode of the framework: the control draws the new region.
    tools = PanelUtil::AddTools(m_controls, control, 1);
    (void)m_controls.Add<SV::FixedText>(1);
    mean = m_controls.Add<SV::RadioButton>(11);
    median = m_controls.Add<SV::RadioButton>(12);
    m_controls.EndRecord();
    // Only the two buttons report to ChangeHdl. The region tool is not linked to a handler of the
    // panel.
    const SV::Link change = LINK(&panel, PanelDefBackground, ChangeHdl);
    mean->ChangeClickHdl(change);
    median->ChangeClickHdl(change);
}

PanelDefBackground::BkgRegionParam::~BkgRegionParam() = default;

void PanelDefBackground::BkgRegionParam::Fill(const GridDocData* table)
{
    // The tool's pressed state is brought up to date before the test for a table, so it is right
    // without one too.
    PanelUtil::CheckMouseMode(tools, kNewRegionMouse);
    PanelUtil::SetBoxEnabled(tools, table != nullptr);
    EnablePair(mean, median, table != nullptr);
    if (!table) return;
    CheckValueMode(
        mean, median,
        table->GetArrayData().GetBackgroundParameter().GetBkgByRegionsParameter().GetValueMode());
}

void PanelDefBackground::BkgRegionParam::Write(BackgroundParameter& parameter) const
{
    BackgroundParameter::BkgByRegionsParameter regions = parameter.GetBkgByRegionsParameter();
    regions.SetValueMode(ValueMode(median));
    parameter.SetBkgByRegionsParameter(regions);
}

// ---------------------------------------------------------------- the panel

PanelDefBackground::PanelDefBackground(XControl& control) : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_method = Controls().Add<SV::ListBox>(1);
    m_dots = std::make_unique<BkgDotParam>(*this, control);
    m_local = std::make_unique<BkgLocalParam>(*this, control);
    m_regions = std::make_unique<BkgRegionParam>(*this, control);
    m_lowest = std::make_unique<BkgLowestParam>(*this, control);
    Controls().EndRecord();
    m_method->ChangeSelectHdl(LINK(this, PanelDefBackground, MethodHdl));
    // All four start hidden, which matches position 0 selected below: BKGMODE_NONE has no
    // parameters. From then on UpdatePanel decides which one is shown.
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_dots.get()), static_cast<SV::Window*>(m_local.get()),
          static_cast<SV::Window*>(m_regions.get()), static_cast<SV::Window*>(m_lowest.get())})
        w->Hide();
    m_method->SelectEntryPos(0);
}

PanelDefBackground::~PanelDefBackground()
{
    // The click editor runs in the document window and not in the panel, so it would stay active
    // after the panel is gone.
    EndClickEditor();
    // The sub-windows' controls go before the panel's own.
    m_lowest.reset();
    m_regions.reset();
    m_local.reset();
    m_dots.reset();
}

Mode PanelDefBackground::ModeAt(uint16_t position)
{
    // The position is the only link between a list entry and its method, so the entries of the
    // list box must stand in the order of kModes. A position of 11 or more gives BKGMODE_NONE.
    return position < std::size(kModes) ? kModes[position] : BackgroundParameter::BKGMODE_NONE;
}

uint16_t PanelDefBackground::PositionOf(int mode)
{
    // The reverse of ModeAt: BKGMODE_CONST_VALUE is at position 1, and ModeAt(1) gives it back. A
    // mode that is not in kModes gets position 0 and so appears as no background.
    const auto* at = std::find(std::begin(kModes), std::end(kModes), Mode(mode));
    return at == std::end(kModes) ? 0 : uint16_t(at - std::begin(kModes));
}

SV::Window* PanelDefBackground::GetShownParam() const
{
    // UpdatePanel leaves at most one sub-window shown, so the first visible one is the answer. For
    // BKGMODE_NONE there is none and the result is null.
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_dots.get()), static_cast<SV::Window*>(m_local.get()),
          static_cast<SV::Window*>(m_regions.get()), static_cast<SV::Window*>(m_lowest.get())})
        if (w->IsVisible()) return w;
    return nullptr;
}

void PanelDefBackground::ActivateData(XData* data)
{
    // New digits rewrite the fields, which is no change of the user's.
    m_filling = true;
    // The resolution must be set before the base class fills the panel, because filling converts
    // the stored lengths with it. Without an image the earlier resolution stays.
    if (GetGridDocData(data))
        if (const OutputView* view = MasterView(data))
            m_local->SetResolution(view->GetViewResolution());
    if (!GetGridDocData(data)) m_method->SelectEntryPos(0);
    // The flag is a plain bool and does not nest: UpdatePanel sets it and leaves it false. It is
    // therefore cleared here and not held across the base call.
    m_filling = false;
    // Stores the evaluation, enables the panel with a result table only,
    // then fills it.
    ArrCtlPanelWindow::ActivateData(data);
    // GetTable answers for the new evaluation only after the base class has stored it, so this
    // comes last.
    Enable(GetTable() != nullptr);
}

void PanelDefBackground::InitVariant(int variant)
{
    if (variant == ARR_PANEL_SLIDE) m_title->Hide();
}

void PanelDefBackground::EditorChanged(XEditor*)
{
    // The running editor decides which click tool appears pressed, so a change of editor needs a
    // refill.
    UpdatePanel();
}

void PanelDefBackground::UpdatePanel()
{
    m_filling = true;
    const GridDocData* table = GetTable();
    const int mode = table ? int(table->GetArrayData().GetBackgroundParameter().GetMode()) : 0;
    // The stored mode is turned into a position and back by ModeAt in the switch. A mode missing
    // from kModes thus shows the first entry and no sub-window, and list and parameters agree.
    const uint16_t position = PositionOf(mode);
    m_method->SelectEntryPos(position);
    SV::Window* shown = nullptr;
    const OutputView* view = MasterView(GetData());
    // The whole image (an image without one keeps the fields' own range).
    const SV::T_RECTANGLE<int32_t> image =
        view ? view->GetOutput().GetFullDataRect() : SV::T_RECTANGLE<int32_t>();
    switch (ModeAt(position)) {
    case BackgroundParameter::BKGMODE_GLOBAL_DOTS:
    case BackgroundParameter::BKGMODE_WEIGHTED_DOTS:
    case BackgroundParameter::BKGMODE_GRID_DOTS:
        m_dots->Fill(table, table ? table->GetEditorId() : 0);
        shown = m_dots.get();
        break;
    case BackgroundParameter::BKGMODE_CONST_VALUE:
        // Without an image a null pointer is passed and not the empty rectangle, because Fill also
        // uses it to decide whether mean and median are enabled.
        m_local->Fill(BkgLocalParam::CONSTANT, table, view ? &image : nullptr);
        shown = m_local.get();
        break;
    case BackgroundParameter::BKGMODE_LOCAL_DOT_RING:
    case BackgroundParameter::BKGMODE_LOCAL_GRID_RING:
        m_local->Fill(BkgLocalParam::RING, table, view ? &image : nullptr);
        shown = m_local.get();
        break;
    case BackgroundParameter::BKGMODE_NON_SPOT:
        m_local->Fill(BkgLocalParam::INFLATE, table, view ? &image : nullptr);
        shown = m_local.get();
        break;
    case BackgroundParameter::BKGMODE_LOWEST_GRID_DOTS:
        m_lowest->Fill(table);
        shown = m_lowest.get();
        break;
    case BackgroundParameter::BKGMODE_GLOBAL_REGIONS:
    case BackgroundParameter::BKGMODE_WEIGHTED_REGIONS:
        m_regions->Fill(table);
        shown = m_regions.get();
        break;
    default:
        break;
    }
    // The others are hidden before the wanted one is shown, so two sub-windows are not visible at
    // once. One that stays in use is not hidden in between, as happens when changing from one ring
    // method to the other.
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_dots.get()), static_cast<SV::Window*>(m_local.get()),
          static_cast<SV::Window*>(m_regions.get()), static_cast<SV::Window*>(m_lowest.get())})
        if (w != shown) w->Hide();
    if (shown) shown->Show();
    m_filling = false;
}

BackgroundParameter PanelDefBackground::ReadParameter(const BackgroundParameter& stored) const
{
    // The copy carries over the mode and the parameters of all other methods, so changing one
    // method leaves the settings of the rest alone.
    BackgroundParameter parameter = stored;
    // The stored mode decides here, not the list box. A new method needs the same sub-window in
    // this switch as in UpdatePanel, or values would be read from controls that were not filled
    // for it.
    switch (stored.GetMode()) {
    case BackgroundParameter::BKGMODE_GLOBAL_DOTS:
    case BackgroundParameter::BKGMODE_WEIGHTED_DOTS:
    case BackgroundParameter::BKGMODE_GRID_DOTS:
        m_dots->Write(parameter);
        break;
    case BackgroundParameter::BKGMODE_GLOBAL_REGIONS:
    case BackgroundParameter::BKGMODE_WEIGHTED_REGIONS:
        m_regions->Write(parameter);
        break;
    case BackgroundParameter::BKGMODE_NON_SPOT:
        m_local->Write(BkgLocalParam::INFLATE, parameter);
        break;
    case BackgroundParameter::BKGMODE_LOCAL_DOT_RING:
    case BackgroundParameter::BKGMODE_LOCAL_GRID_RING:
        m_local->Write(BkgLocalParam::RING, parameter);
        break;
    case BackgroundParameter::BKGMODE_LOWEST_GRID_DOTS:
        m_lowest->Write(parameter);
        break;
    case BackgroundParameter::BKGMODE_CONST_VALUE:
        m_local->Write(BkgLocalParam::CONSTANT, parameter);
        break;
    default:
        break;
    }
    return parameter;
}

void PanelDefBackground::EndClickEditor()
{
    XData* data = GetData();
    XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    XEditor* editor = window ? window->GetXEditor() : nullptr;
    // Only the two click editors started from this panel are ended; an editor of another tool
    // keeps running.
    if (editor && (editor->Id() == TOOL_ASSIGN_CLICK || editor->Id() == TOOL_REMOVE_CLICK))
        (void)editor->End(false);
}

int32_t PanelDefBackground::MethodHdl(SV::ListBox* list)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    // UpdatePanel selects the list entry itself. Without the test for m_filling that could come
    // back here as a choice of the user.
    if (m_filling || !list || !data || !table) return 1;
    const Mode mode = ModeAt(list->GetSelectEntryPos());
    // The editor ends before the method changes, because the new method may hide the dot tools
    // that show it as active.
    EndClickEditor();
    ChangeBkgModeCommand command(*data, table, mode);
    (void)command.Do();
    // The refill reads the mode back from the table, so the panel shows what is stored after the
    // command and not merely what was picked.
    UpdatePanel();
    return 1;
}

int32_t PanelDefBackground::ChangeHdl(void*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (m_filling || !data || !table) return 1;
    // Only the values of the current method are read, and the mode stays as stored. No refill
    // follows, since the controls already hold the new values and rewriting a field would disturb
    // typing.
    ChangeBackgroundParameterCommand command(
        *data, table, ReadParameter(table->GetArrayData().GetBackgroundParameter()));
    (void)command.Do();
    return 1;
}

int32_t PanelDefBackground::DotToolHdl(SV::ToolBox* box)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!box || !data || !table) return 1;
    const uint16_t id = box->GetCurItemId();
    if (id == TOOL_ASSIGN_SELECTION || id == TOOL_REMOVE_SELECTION) {
        SetBkgAttributeCommand command(*data, table, id == TOOL_ASSIGN_SELECTION);
        (void)command.Do();
        // The enabled tools depend on the counts, so they are worked out again. After assigning 4
        // selected dots selectedBkg equals selected, which turns the assign tool off and the
        // remove tool on.
        UpdatePanel();
    } else if (id == TOOL_ASSIGN_CLICK || id == TOOL_REMOVE_CLICK) {
        // A click tool changes no dot by itself but starts an editor that does so on later clicks.
        // The panel is refilled only if the editor was created, so that its tool appears pressed.
        if (CreateDotClickEditor(id, data)) UpdatePanel();
    }
    return 1;
}
