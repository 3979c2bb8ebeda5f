/*
 * Provides two panels for aligning slide spots: a settings page for the segmentation and its
 * diameters, and a process panel that runs or resets the alignment. The settings page shows stored
 * diameters in the unit of the master image; an edit is read back into a copy of the parameters,
 * goes through a command and is followed by a refill. Each diameter field remembers the stored
 * number behind its display, so that rounding alone changes nothing. Circle editors started from
 * the tool boxes write into the same fields, and must end before those fields are destroyed.
 */
#include "modules/array-measurement/slide_alignment_panels.h"

#include "array/grid/grid_data.h"
#include "array/quantify/multi_image_align.h"
#include "base/geometry/rounding.h"
#include "base/string_util.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/panels/panel_util.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/numeric_ctl.h"
#include "gui/x_output.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/pick_editors.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>

namespace {

// Without an image the largest diameter a field takes, in pixels.
constexpr double kNoImageMaxPixels = 1000;

// Null without data or when the master document is not an OutputView; UpdatePanel then takes the
// resolution from the grid.
const OutputView* SlideMasterView(const XData* data)
{
    return data ? dynamic_cast<const OutputView*>(data->GetDocData(data->GetMasterId())) : nullptr;
}

// Gives 0 as soon as the data, its master window or the editor is absent, so callers need no
// checks of their own.
unsigned short SlideEditorId(const XData* data)
{
    XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    const XEditor* editor = window ? window->GetXEditor() : nullptr;
    return editor ? editor->Id() : 0;
}

// Relies on the ids of the four slide diameter editors lying together, with the fixed one first
// and the minimum last; a new id placed between them would count as one of them.
bool IsSlideDiameterEditor(unsigned short id)
{
    return id >= PICK_SLIDE_FIXED_DIAMETER && id <= PICK_SLIDE_MIN_DIAMETER;
}

ArrCtlPanelWindow* MakeSlideAlignmentPanel(ArrayDefinitionControl& control)
{
    return new PanelSlideAlignmentParameter(control);
}

const ArrDefPanelRegistration kSlideAlignmentPlace{ArrDefPanel::SLIDE_ALIGNMENT,
                                                   &MakeSlideAlignmentPanel};

ArrCtlPanelWindow* MakeSlideAlignmentProcess(ArrayMeasurementControl& control)
{
    return new PanelSlideAlignmentProcess(control);
}

const ArrMeaPanelRegistration kSlideAlignmentProcessPlace{ArrMeaPanel::SLIDE_ALIGNMENT,
                                                          &MakeSlideAlignmentProcess};

} // namespace

// ------------------------------------------------------------- the sub-windows

PanelSlideAlignmentParameter::FixDiameterSeparation::FixDiameterSeparation(
    PanelSlideAlignmentParameter& panel, XControl& control)
    : SV::Window(&panel, SV::ResId(1, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(1, control.GetResManager()));
    (void)m_controls.Add<SV::FixedText>(1);
    diameter.field = m_controls.Add<NumericField2>(1);
    diameter.unit = m_controls.Add<SV::FixedText>(11);
    diameter.tools = PanelUtil::AddTools(m_controls, control, 1);
    m_controls.EndRecord();
    // Both handlers live in the panel, because storing a diameter needs the table and the other
    // controls, which this window does not hold.
    diameter.field->ChangeModifyHdl(LINK(&panel, PanelSlideAlignmentParameter, ChangeHdl));
    diameter.tools->ChangeSelectHdl(LINK(&panel, PanelSlideAlignmentParameter, FixedToolHdl));
}

PanelSlideAlignmentParameter::FixDiameterSeparation::~FixDiameterSeparation() = default;

PanelSlideAlignmentParameter::AdaptedDiameterSeparation::AdaptedDiameterSeparation(
    PanelSlideAlignmentParameter& panel, XControl& control)
    : SV::Window(&panel, SV::ResId(2, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(2, control.GetResManager()));
    // The order here is that of the control numbers: 1 is the diameter, 2 the maximum, 3 the
    // minimum. Swapping two entries would tie a field to the wrong parameter.
    DiameterCtl* ctls[] = {&diameter, &maximum, &minimum};
    for (uint16_t i = 1; i <= 3; ++i) {
        DiameterCtl& ctl = *ctls[i - 1];
        (void)m_controls.Add<SV::FixedText>(i);
        ctl.field = m_controls.Add<NumericField2>(i);
        // The unit texts are numbered 11, 21 and 31 for the fields 1, 2 and 3.
        ctl.unit = m_controls.Add<SV::FixedText>(uint16_t(i * 10 + 1));
        ctl.tools = PanelUtil::AddTools(m_controls, control, i);
    }
    m_controls.EndRecord();
    for (DiameterCtl* ctl : ctls) {
        ctl->field->ChangeModifyHdl(LINK(&panel, PanelSlideAlignmentParameter, ChangeHdl));
        ctl->tools->ChangeSelectHdl(LINK(&panel, PanelSlideAlignmentParameter, AdaptedToolHdl));
    }
}

PanelSlideAlignmentParameter::AdaptedDiameterSeparation::~AdaptedDiameterSeparation() = default;

// ------------------------------------------------------------- the settings page

PanelSlideAlignmentParameter::PanelSlideAlignmentParameter(XControl& control)
    : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_local = Controls().Add<SV::CheckBox>(1);
    (void)Controls().Add<SV::FixedText>(2);
    m_list = Controls().Add<SV::ListBox>(1);
    m_fixed = std::make_unique<FixDiameterSeparation>(*this, control);
    m_adapted = std::make_unique<AdaptedDiameterSeparation>(*this, control);
    Controls().EndRecord();
    m_list->Clear();
    // The sub-windows' own titles serve as list entries, so both windows must exist by now. The
    // order has to match ENTRY_FIXED and ENTRY_ADAPTED, as entries are selected and read by
    // position.
    m_list->InsertEntry(m_fixed->GetText());
    m_list->InsertEntry(m_adapted->GetText());
    m_list->ChangeSelectHdl(LINK(this, PanelSlideAlignmentParameter, SegmentationHdl));
    m_local->ChangeClickHdl(LINK(this, PanelSlideAlignmentParameter, ChangeHdl));
    ShowSegmentation(ENTRY_FIXED);
}

PanelSlideAlignmentParameter::~PanelSlideAlignmentParameter()
{
    // A running circle editor writes into the sub-windows' fields: it ends
    // before they go.
    ::EndClickEditor();
    m_adapted.reset();
    m_fixed.reset();
}

void PanelSlideAlignmentParameter::InitVariant(int variant)
{
    if (variant == ARR_PANEL_SLIDE) m_title->Hide();
}

void PanelSlideAlignmentParameter::EditorChanged(XEditor*)
{
    // A cancelled circle leaves its field showing the circle's whole
    // pixels: with no circle running the fields show the stored values
    // again, so that the next change of another field does not store them.
    if (!IsSlideDiameterEditor(SlideEditorId(GetData())))
        UpdatePanel();
    else
        CheckTools();
}

double PanelSlideAlignmentParameter::ToPixels(const GridData& grid, int32_t stored)
{
    // The whole pixels the segmentation takes (it truncates), not the
    // micrometres' exact share of a pixel, which the field would round.
    return double(SlideDiameterInPixels(grid, stored));
}

int32_t PanelSlideAlignmentParameter::FromPixels(const GridData& grid, double pixels)
{
    const double mm = GridData::PixelSizeInMillimetres(grid.GetResUnit());
    return GeometryRounding::RoundHalfAway(mm > 0 ? pixels * 1000.0 * mm : pixels);
}

void PanelSlideAlignmentParameter::ShowSegmentation(uint16_t entry)
{
    m_list->SelectEntryPos(entry);
    m_fixed->Show(entry == ENTRY_FIXED);
    m_adapted->Show(entry != ENTRY_FIXED);
}

// Makes the tool boxes follow the editor that is really running, so a circle that has ended or
// been replaced also loses its check mark.
void PanelSlideAlignmentParameter::CheckTools()
{
    const unsigned short id = SlideEditorId(GetData());
    m_fixed->diameter.tools->CheckItem(TOOL_DIAMETER, id == PICK_SLIDE_FIXED_DIAMETER);
    m_adapted->diameter.tools->CheckItem(TOOL_DIAMETER, id == PICK_SLIDE_ADAPTED_DIAMETER);
    m_adapted->maximum.tools->CheckItem(TOOL_MAX_DIAMETER, id == PICK_SLIDE_MAX_DIAMETER);
    m_adapted->minimum.tools->CheckItem(TOOL_MIN_DIAMETER, id == PICK_SLIDE_MIN_DIAMETER);
}

// Sets up the field in the current unit and records what it then displays. The steps depend on
// each other: the maximum is converted with the digits just set, and the displayed number can be
// recorded only once the value is in.
void PanelSlideAlignmentParameter::Show(DiameterCtl& ctl, int32_t stored, const GridData& grid,
                                        double maxPixels)
{
    const short unit = m_length.GetUnit();
    // The digits follow the mean of pixel width and height. The clamp keeps a negative count from
    // turning into a huge one in the cast to uint16_t.
    const int digits = std::clamp(
        XUnit::GetDecimalDigits(unit, (m_length.GetWidth() + m_length.GetHeight()) / 2), 0, 9);
    ctl.field->SetDecimalDigits(uint16_t(digits));
    ctl.unit->SetText(m_length.GetUnitString(false));
    ctl.field->SetMax(DoubleToLong(XUnit::ToUnit(unit, maxPixels, m_length.GetWidth()), digits));
    SetPixelValue(*ctl.field, ToPixels(grid, stored), m_length);
    // Taken back from the field rather than computed, so that it includes whatever rounding the
    // field did; Read compares through the same base-class call.
    ctl.shown = ctl.field->SV::NumericFormatter::GetValue();
    ctl.stored = stored;
    ctl.filled = true;
}

// An untouched field returns the stored number, not a conversion of its display. With pixels of 10
// micrometres a stored 125 is shown as 12 whole pixels, which would convert back to 120; without
// the comparison, editing one field would alter the others too.
int32_t PanelSlideAlignmentParameter::Read(const DiameterCtl& ctl, const GridData& grid) const
{
    if (ctl.filled && ctl.field->SV::NumericFormatter::GetValue() == ctl.shown) return ctl.stored;
    return FromPixels(grid, GetPixelValue(*ctl.field, m_length));
}

void PanelSlideAlignmentParameter::UpdatePanel()
{
    m_filling = true;
    const GridDocData* table = GetTable();
    if (table) {
        const GridData& grid = table->GetArrayData();
        const SlideAlignmentParameter& parameter = grid.GetSlideAlignmentParameter();
        m_local->Check(parameter.GetLocalPositioning());
        const short segmentation = parameter.GetSegmentation();
        // Both 2 and 3 show the adapted window, anything else the fixed one. ChangeHdl leaves the
        // segmentation alone, so a stored 3 survives edits of the diameters; a choice in the list
        // writes 2 or 1.
        ShowSegmentation(segmentation == 2 || segmentation == 3 ? ENTRY_ADAPTED : ENTRY_FIXED);
        double maxPixels = kNoImageMaxPixels;
        if (const OutputView* view = SlideMasterView(GetData())) {
            // Kept as a member because Read and StartEdit must convert with the same resolution
            // the fields were filled with.
            m_length = view->GetViewResolution();
            const SV::T_RECTANGLE<int32_t>& image = view->GetOutput().GetFullDataRect();
            // The largest diameter is half the shorter image side. The edges are inclusive, hence
            // the + 1: columns 0 to 1023 and rows 0 to 511 give 512 and 256, so 256 applies.
            if (!image.IsEmpty())
                maxPixels = std::min((image.Right() - image.Left() + 1) / 2,
                                     (image.Bottom() - image.Top() + 1) / 2);
        } else {
            m_length = grid.GetResUnit();
        }
        // The fixed and the adapted window show the same stored spot diameter, so it carries over
        // when the segmentation changes.
        Show(m_fixed->diameter, parameter.GetSpotDiameter(), grid, maxPixels);
        Show(m_adapted->diameter, parameter.GetSpotDiameter(), grid, maxPixels);
        Show(m_adapted->minimum, parameter.GetMinDiameter(), grid, maxPixels);
        Show(m_adapted->maximum, parameter.GetMaxDiameter(), grid, maxPixels);
    } else {
        ShowSegmentation(ENTRY_FIXED);
        // Without a table the remembered numbers are void; clearing the flag keeps Read from
        // returning a diameter of the previous table.
        for (DiameterCtl* ctl :
             {&m_fixed->diameter, &m_adapted->diameter, &m_adapted->minimum, &m_adapted->maximum})
            ctl->filled = false;
    }
    CheckTools();
    m_filling = false;
}

// Starts from the stored parameters, so whatever the visible controls do not cover is kept: with
// the fixed window chosen, the minimum and maximum diameters stay as stored.
SlideAlignmentParameter
PanelSlideAlignmentParameter::ReadParameter(const SlideAlignmentParameter& stored) const
{
    SlideAlignmentParameter parameter = stored;
    const GridDocData* table = GetTable();
    if (!table) return parameter;
    const GridData& grid = table->GetArrayData();
    parameter.SetLocalPositioning(m_local->IsChecked());
    if (m_list->GetSelectEntryPos() != ENTRY_FIXED) {
        parameter.SetSpotDiameter(Read(m_adapted->diameter, grid));
        parameter.SetMinDiameter(Read(m_adapted->minimum, grid));
        parameter.SetMaxDiameter(Read(m_adapted->maximum, grid));
    } else {
        parameter.SetSpotDiameter(Read(m_fixed->diameter, grid));
    }
    return parameter;
}

int32_t PanelSlideAlignmentParameter::SegmentationHdl(SV::ListBox* list)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (m_filling || !list || !data || !table) return 1;
    SlideAlignmentParameter parameter = table->GetArrayData().GetSlideAlignmentParameter();
    parameter.SetSegmentation(list->GetSelectEntryPos() != ENTRY_FIXED ? 2 : 1);
    ChangeSlideAlignmentParameterCommand command(*data, table, parameter);
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// Serves the check box and all four diameter fields, hence the untyped sender, which is not used.
// The whole visible state is read each time, and the refill then shows the diameters as stored, in
// whole pixels.
int32_t PanelSlideAlignmentParameter::ChangeHdl(void*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (m_filling || !data || !table) return 1;
    ChangeSlideAlignmentParameterCommand command(
        *data, table, ReadParameter(table->GetArrayData().GetSlideAlignmentParameter()));
    (void)command.Do();
    UpdatePanel();
    return 1;
}

void PanelSlideAlignmentParameter::StartEdit(DiameterCtl& ctl, uint16_t id)
{
    // The circle running ends first (cancelled, it leaves its field at its
    // whole pixels) and the fields show the stored values again.
    if (IsSlideDiameterEditor(SlideEditorId(GetData()))) {
        ::EndClickEditor();
        UpdatePanel();
    }
    if (StartDiameterValueEdit(GetData(), *ctl.field, m_length, id)) CheckTools();
}

// Both sub-windows use TOOL_DIAMETER for their spot diameter, so separate handlers are what tells
// the fixed editor from the adapted one.
int32_t PanelSlideAlignmentParameter::FixedToolHdl(SV::ToolBox* box)
{
    if (!box || !GetData() || !GetTable()) return 1;
    if (box->GetCurItemId() == TOOL_DIAMETER)
        StartEdit(m_fixed->diameter, PICK_SLIDE_FIXED_DIAMETER);
    return 1;
}

int32_t PanelSlideAlignmentParameter::AdaptedToolHdl(SV::ToolBox* box)
{
    if (!box || !GetData() || !GetTable()) return 1;
    switch (box->GetCurItemId()) {
    case TOOL_DIAMETER:
        StartEdit(m_adapted->diameter, PICK_SLIDE_ADAPTED_DIAMETER);
        break;
    case TOOL_MAX_DIAMETER:
        StartEdit(m_adapted->maximum, PICK_SLIDE_MAX_DIAMETER);
        break;
    case TOOL_MIN_DIAMETER:
        StartEdit(m_adapted->minimum, PICK_SLIDE_MIN_DIAMETER);
        break;
    default:
        break;
    }
    return 1;
}

// ------------------------------------------------------------- the process panel

PanelSlideAlignmentProcess::PanelSlideAlignmentProcess(XControl& control)
    : ArrCtlPanelWindow(control, RID)
{
    (void)Controls().Add<SV::FixedText>(1);
    (void)Controls().Add<SV::FixedText>(2);
    m_positioning = Controls().Add<SV::CheckBox>(BOX_POSITIONING);
    m_segmentation = Controls().Add<SV::CheckBox>(BOX_SEGMENTATION);
    m_restrict = Controls().Add<SV::CheckBox>(BOX_RESTRICT);
    m_align = Controls().Add<SV::PushButton>(BUTTON_ALIGN);
    m_reset = Controls().Add<SV::PushButton>(BUTTON_RESET);
    Controls().EndRecord();
    for (SV::CheckBox* box : {m_positioning, m_segmentation, m_restrict})
        box->ChangeClickHdl(LINK(this, PanelSlideAlignmentProcess, BoxHdl));
    m_align->ChangeClickHdl(LINK(this, PanelSlideAlignmentProcess, AlignHdl));
    m_reset->ChangeClickHdl(LINK(this, PanelSlideAlignmentProcess, ResetHdl));
}

PanelSlideAlignmentProcess::~PanelSlideAlignmentProcess() = default;

void PanelSlideAlignmentProcess::UpdatePanel()
{
    m_filling = true;
    const GridDocData* table = GetTable();
    for (SV::CheckBox* box : {m_positioning, m_segmentation, m_restrict})
        box->Enable(table != nullptr);
    if (table) {
        const GridData& grid = table->GetArrayData();
        const SlideAlignmentParameter& parameter = grid.GetSlideAlignmentParameter();
        m_positioning->Check(parameter.GetDoPositioning());
        m_segmentation->Check(parameter.GetDoSegmentation());
        // The box means the opposite of the stored flag: checked restricts the run, so DoAlignAll
        // is false. ReadBoxes inverts it again.
        m_restrict->Check(!parameter.GetDoAlignAll());
        const bool spots = grid.HasLevel(3, true);
        m_align->Enable(spots);
        // Reset asks for more than alignment does: besides the level tested above, something must
        // be selected.
        m_reset->Enable(spots && grid.SelCount(1) > 0);
    } else {
        m_align->Enable(false);
        m_reset->Enable(false);
    }
    m_filling = false;
}

SlideAlignmentParameter
PanelSlideAlignmentProcess::ReadBoxes(const SlideAlignmentParameter& stored) const
{
    SlideAlignmentParameter parameter = stored;
    parameter.SetDoAlignAll(!m_restrict->IsChecked());
    parameter.SetDoPositioning(m_positioning->IsChecked());
    parameter.SetDoSegmentation(m_segmentation->IsChecked());
    return parameter;
}

// Stores the boxes straight into the grid data, without a command as the settings page uses. The
// table therefore has to be marked as changed here by hand.
int32_t PanelSlideAlignmentProcess::BoxHdl(SV::CheckBox*)
{
    GridDocData* table = GetTable();
    if (m_filling || !table) return 1;
    GridData& grid = table->GetArrayData();
    grid.SetSlideAlignmentParameter(ReadBoxes(grid.GetSlideAlignmentParameter()));
    table->SetDirty();
    return 1;
}

int32_t PanelSlideAlignmentProcess::AlignHdl(SV::PushButton*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!data || !table) return 1;
    // The boxes are read into a copy, which reaches the table by way of the command rather than
    // being set here.
    SlideAlignmentParameter parameter =
        ReadBoxes(table->GetArrayData().GetSlideAlignmentParameter());
    parameter.SetLocalPositioning(m_positioning->IsChecked());
    ArraySlideAlignmentCommand command(*data, table, parameter);
    (void)command.Do();
    UpdatePanel();
    return 1;
}

int32_t PanelSlideAlignmentProcess::ResetHdl(SV::PushButton*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!data || !table) return 1;
    ArrayResetCommand command(*data, table, false);
    (void)command.Do();
    // The refill updates the buttons, whose state depends on the grid's levels and selection after
    // the command.
    UpdatePanel();
    return 1;
}
