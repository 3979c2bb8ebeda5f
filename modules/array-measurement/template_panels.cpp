/*
 * Lets the user pick a grid template, place it over the image, adjust the placement by numbers and
 * measure the result. The selection panel reads the template table and starts the overlay editor
 * with the chosen grid; the edit panel then follows that editor. A changed field becomes a
 * placement in pixels, goes to the editor, and what the editor made of it is shown in the fields
 * again. Two more panels show the grid's name and run alignment and calculation. Pixel sizes are
 * held in millimetres and shown in micrometres; without a resolution, offsets and diameter are in
 * pixels.
 */
#include "modules/array-measurement/template_panels.h"

#include "array/display/grid_template_overlay.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_template_data.h"
#include "array/grid/grid_template_list.h"
#include "base/geometry/rounding.h"
#include "base/persist/file_io.h"
#include "base/string_util.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/files/x_file_commands.h"
#include "framework/panels/panel_util.h"
#include "framework/window/x_doc_win.h"
#include "gui/draw_helpers.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>
#include <cmath>

namespace {

// The definition control shows the template edit panel too.
ArrCtlPanelWindow* MakeDefTemplateEdit(ArrayDefinitionControl& control)
{
    return new PanelEditTemplate(control);
}
// Ties the EDIT_TEMPLATE place to the factory above; no code here calls that factory by name.
const ArrDefPanelRegistration kTemplateEditPlace{ArrDefPanel::EDIT_TEMPLATE, &MakeDefTemplateEdit};

// No resolution: a unit in pixels, or a pixel size of 1 by 1 or 0.
bool IsPixelResolution(const ResUnit& unit)
{
    // One side at 0 is enough, whatever the unit. A size of 1 by 1 counts as missing only in
    // pixels: 1 by 1 in another unit is a real resolution.
    if (unit.GetWidth() == 0 || unit.GetHeight() == 0) return true;
    return unit.GetUnit() == XUNIT_PIXEL && unit.GetWidth() == 1 && unit.GetHeight() == 1;
}

// A resolution in tenths of a micrometre (the field's value), from the mean
// of the pixel width and height.
int32_t ResolutionValue(const ResUnit& unit)
{
    // A resolution keeps its pixel size in millimetres whatever unit it is
    // shown in.
    const double mm = (unit.GetWidth() + unit.GetHeight()) / 2;
    // A pixel of 0.004 by 0.006 mm has the mean 0.005 and gives 50, which a field with one decimal
    // digit shows as 5.0. GetPositionInfo divides by the same 10000 on the way back, so the two
    // factors must change together.
    return GeometryRounding::RoundHalfAway(mm * 10000);
}

// The evaluation's master document with its image output, or null.
OutputView* MasterView(XData* data)
{
    // The cast also gives null when the master document is of a class without image output, so
    // callers need a single null check.
    return data ? dynamic_cast<OutputView*>(data->GetDocData(data->GetMasterId())) : nullptr;
}

} // namespace

// ------------------------------------------------------------ PanelMeaTemplate

PanelMeaTemplate::TextControl::TextControl(SV::Window* parent, const SV::ResId& resId)
    : SV::Control(parent, resId)
{
}

PanelMeaTemplate::TextControl::~TextControl() = default;

// Draws a sunken frame, light at the bottom and right and shadowed at the top and left, then the
// shortened name inside it. The pen is put back before the early returns, so a control too small
// for text leaves no changed pen behind.
void PanelMeaTemplate::TextControl::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short r = short(size.Width() - 1), b = short(size.Height() - 1);
    const SV::Pen keep = GetPen();
    ChangePen(SV::Pen(SV::Color(SV::COL_3DLIGHT)));
    DrawLine(SV::T_POINT<short>(0, b), SV::T_POINT<short>(r, b));
    DrawLine(SV::T_POINT<short>(r, 0), SV::T_POINT<short>(r, b));
    ChangePen(SV::Pen(SV::Color(SV::COL_3DSHADOW)));
    DrawLine(SV::T_POINT<short>(0, 0), SV::T_POINT<short>(short(r - 1), 0));
    DrawLine(SV::T_POINT<short>(0, 0), SV::T_POINT<short>(0, short(b - 1)));
    ChangePen(keep);
    if (r < 10 || b < 10) return;
    const SV::String text = ShownText();
    if (text.Len() == 0) return;
    DrawText(SV::T_RECTANGLE<short>(5, 5, short(r - 5), short(b - 5)), text,
             SV::TEXT_DRAW_WORDBREAK | SV::TEXT_DRAW_TRANSPARENT);
}

// Turns underscores into spaces, which gives the word break places to wrap a long name, and then
// cuts the name until its wrapped lines fit the height. GetText itself stays unchanged.
SV::String PanelMeaTemplate::TextControl::ShownText() const
{
    std::string text = GetText().StdString();
    std::replace(text.begin(), text.end(), '_', ' ');
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    // The same rectangle Paint draws in: r is width - 1 there, so r - 5 equals width - 6 here. If
    // one margin changes without the other, the text is measured for a different space than it is
    // drawn in. A control 40 pixels high leaves 30 for the lines.
    const SV::T_RECTANGLE<short> inner(5, 5, short(size.Width() - 6), short(size.Height() - 6));
    const int height = inner.Bottom() - inner.Top() + 1;
    const auto fits = [&](const std::string& t) {
        const SV::T_RECTANGLE<short> lines =
            GetTextRect(inner, SV::String(t.c_str()), SV::TEXT_DRAW_WORDBREAK);
        return lines.IsEmpty() || lines.Bottom() - lines.Top() + 1 <= height;
    };
    // With no height left nothing could fit, so the name is returned uncut instead of being
    // measured again and again.
    if (text.empty() || height <= 0 || fits(text)) return SV::String(text.c_str());
    // A name longer than the lines hold ends in "..." where it is cut (the
    // whole name is the control's tip).
    size_t keep = text.size();
    // Drops one character per round and measures with the dots included, since these can push the
    // last word onto a new line. If nothing fits, keep reaches 0 and "..." alone remains.
    while (keep > 0 && !fits(text.substr(0, keep) + "..."))
        --keep;
    return SV::String((text.substr(0, keep) + "...").c_str());
}

PanelMeaTemplate::PanelMeaTemplate(XControl& control) : ArrCtlPanelWindow(control, RID)
{
    // The id 1 returns for several controls because ids are counted per control class. EndRecord
    // comes after the last control is added, and the handlers are linked once the controls exist.
    m_title = Controls().Add<SV::FixedText>(1);
    m_name = Controls().Add<TextControl>(1);
    m_tools = PanelUtil::AddTools(Controls(), control, 2);
    m_alignCalc = Controls().Add<SV::PushButton>(1);
    Controls().EndRecord();
    m_tools->ChangeSelectHdl(LINK(this, PanelMeaTemplate, ToolHdl));
    m_alignCalc->ChangeClickHdl(LINK(this, PanelMeaTemplate, AlignCalcHdl));
}

PanelMeaTemplate::~PanelMeaTemplate() = default;

// Without an evaluation or grid the name is emptied and the button disabled, so nothing of the
// previous evaluation stays on show. A grid without entries keeps its name but cannot be aligned.
void PanelMeaTemplate::UpdatePanel()
{
    XData* data = GetData();
    auto* grid = data ? static_cast<GridData*>(data->GetData(XID_ARRAY_RESULTS)) : nullptr;
    m_name->SetText(grid ? grid->GetGridName() : SV::String());
    m_name->SetHelpText(m_name->GetText());
    m_name->Invalidate();
    m_alignCalc->Enable(grid && grid->GetEntryCount(3, 0) > 0);
}

// Returns 1 for the tools it knows, even when the evaluation, document or control they need is
// missing and nothing happens. A null box counts as id 0 and ends in the default branch.
int32_t PanelMeaTemplate::ToolHdl(SV::ToolBox* box)
{
    const uint16_t id = box ? box->GetCurItemId() : 0;
    XApp* app = XApp::Get();
    switch (id) {
    case TOOL_IMPORT_NAMETABLE: {
        XData* data = GetData();
        XDocument* doc = app ? app->XDocAtXId(XID_ARRAY_RESULTS) : nullptr;
        if (data && doc) (void)DoAndDelete(new ImportDocDataCommand(*data, doc, id));
        return 1;
    }
    case TOOL_FIXED_TEMPLATES:
        if (auto* measurement = dynamic_cast<ArrayMeasurementControl*>(
                app ? app->XCtlAtXId(XID_ARRAY_MEASUREMENT) : nullptr))
            (void)measurement->ToggleTemplateSelection(GetData());
        return 1;
    default:
        return 0;
    }
}

int32_t PanelMeaTemplate::AlignCalcHdl(SV::PushButton*)
{
    if (XData* data = GetData()) (void)RunAlignmentAndCalculation(*data);
    return 1;
}

// Aligns the whole grid with its own stored parameters and then calculates it. True means that
// both steps went through; without a grid table it returns false before any command runs.
bool RunAlignmentAndCalculation(XData& data)
{
    GridDocData* table = GetGridDocData(&data);
    if (!table) return false;
    const GridData& grid = table->GetArrayData();
    bool aligned = false;
    if (IsSlideStudy()) {
        // The switches are set on a local copy: the user's other alignment settings apply, while
        // aligning all, positioning and segmentation are forced on for this run.
        SlideAlignmentParameter parameter = grid.GetSlideAlignmentParameter();
        parameter.SetDoAlignAll(true);
        parameter.SetDoPositioning(true);
        parameter.SetDoSegmentation(true);
        ArraySlideAlignmentCommand command(data, table, parameter);
        // MovedNoSpot is asked only after Do returned false. It tells an alignment that had
        // nothing to move from one that failed or was cancelled, so the order of the two calls
        // matters.
        aligned = command.Do() || command.MovedNoSpot();
    } else {
        FilterAlignmentParameter parameter = grid.GetFilterAlignmentParameter();
        parameter.SetAlignAll(true);
        ArrayFilterAlignmentCommand command(data, table, parameter);
        aligned = command.Do() || command.MovedNoSpot();
    }
    // A failed or cancelled alignment left the grid where it was: values
    // calculated there would be those of spots the user never placed. An
    // alignment that found every spot in its place is calculated.
    if (!aligned) return false;
    return ArrayCalculateAllCommand(data, table, false).Do();
}

// --------------------------------------------------------- PanelSelectTemplate

PanelSelectTemplate::PanelSelectTemplate(XControl& control) : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_list = Controls().Add<SV::ListBox>(1);
    m_ok = Controls().Add<SV::OKButton>(1);
    m_cancel = Controls().Add<SV::CancelButton>(1);
    Controls().EndRecord();
    m_ok->ChangeClickHdl(LINK(this, PanelSelectTemplate, OKHdl));
    m_cancel->ChangeClickHdl(LINK(this, PanelSelectTemplate, CancelHdl));
    m_list->ChangeDoubleClickHdl(LINK(this, PanelSelectTemplate, DoubleClickHdl));
    // Must start hidden: Open takes a visible panel for one already filled and returns without
    // reading the table.
    Hide();
}

PanelSelectTemplate::~PanelSelectTemplate() = default;

// Empty on purpose of the flow: a change of evaluation reported here leaves m_data and m_opened as
// Open set them, so the placement stays with the evaluation the list was opened for.
void PanelSelectTemplate::ActivateData(XData*) {}
void PanelSelectTemplate::AddItems(CtlMenuWindow*) {}
void PanelSelectTemplate::RemoveItems(CtlMenuWindow*) {}

void PanelSelectTemplate::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    DrawOut3DRect(*this,
                  SV::T_RECTANGLE<short>(0, 0, short(size.Width() - 1), short(size.Height() - 1)));
}

// Fills the list from the template table and shows the panel. While the panel is visible the call
// changes nothing and returns true, so the data passed then is not taken over. False means that
// the table exists but could not be read; the error has then been shown and the panel stays
// hidden.
bool PanelSelectTemplate::Open(XData* data)
{
    if (!m_templates) m_templates = std::make_unique<GridTemplateList>();
    if (IsVisible()) return true;
    m_opened = data;
    m_data = data;
    const XERROR error = ReadTemplateNames(*m_templates);
    // The file is looked for only after a failed read, to tell a missing table from an unreadable
    // one. The first gives an empty list, the second an error message with the path.
    if (error != XERR_NONE && accessFile(GetGridTablePath(), 0) == XERR_NOTFOUND) {
        // No table yet: no templates.
        *m_templates = GridTemplateList();
    } else if (error != XERR_NONE) {
        XErrorMessage(error, TablePlace(GetGridTablePath()).GetStr());
        return false;
    }
    // The list box outlives each opening, so without this the names would be added again below the
    // old ones.
    m_list->Clear();
    for (int i = 0; i < m_templates->GetCount(); ++i)
        m_list->InsertEntry(m_templates->GetEntry(i)->GetName());
    // Without an evaluation the panel still appears with its names, but disabled.
    Enable(data != nullptr);
    Show();
    return true;
}

// Reads the selected template and starts its placement on the master image of the evaluation given
// to Open, not of the one active now. Returns false when the table, image output or selection is
// missing, when reading fails, or when the editor does not start. The document window may be null;
// it is then merely not focused.
bool PanelSelectTemplate::StartPlacement()
{
    XData* data = m_opened;
    GridDocData* table = GetGridDocData(data);
    OutputView* view = MasterView(data);
    XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    if (!table || !view || !m_templates) return false;
    const uint16_t position = m_list->GetSelectEntryPos();
    if (position == SV::LISTBOX_ENTRY_NOTFOUND) return false;
    // The entry is found by its name rather than by the position just checked, so the name in the
    // list box must match the one in m_templates.
    const GridTemplateList::Entry entry = m_templates->GetEntryWithName(m_list->GetSelectEntry());
    if (!entry) return false;
    if (entry->IsInternTemplate()) {
        GridTemplateData record;
        const XERROR error = ReadInternTemplate(record, entry->GetIdentifier());
        if (error != XERR_NONE) {
            XErrorMessage(error, TablePlace(GetGridTablePath()).GetStr());
            return false;
        }
        // Hidden only after the record was read: a read error leaves the list open for another
        // choice, whereas a placement that does not start leaves it closed. The branch for
        // template files keeps the same order.
        Hide();
        if (!record.EditTemplate(view->GetOutput(), table->GetOverlayHandler(), window))
            return false;
    } else if (entry->IsExternTemplate()) {
        // An imported template file: the whole array of that evaluation.
        GridData grid;
        const XERROR error = ReadTemplateFile(grid, entry->GetFile());
        if (error != XERR_NONE) {
            XErrorMessage(error, entry->GetFile().GetStr());
            return false;
        }
        // The grid takes the name of the list entry, not one derived from its file, and must have
        // it before the placement starts.
        grid.InitTemplate(entry->GetName());
        Hide();
        if (!grid.EditTemplate(view->GetOutput(), table->GetOverlayHandler(), window)) return false;
    } else {
        return false;
    }
    if (window) window->GrabFocus();
    return true;
}

int32_t PanelSelectTemplate::OKHdl(SV::PushButton*)
{
    (void)StartPlacement();
    return 1;
}

int32_t PanelSelectTemplate::DoubleClickHdl(SV::ListBox*)
{
    (void)StartPlacement();
    return 1;
}

// Closes the list and tells the measurement control about it, with the evaluation active at the
// click. The panel is hidden even when there is no application object to send the message through.
int32_t PanelSelectTemplate::CancelHdl(SV::PushButton*)
{
    Hide();
    XApp* app = XApp::Get();
    if (app)
        (void)app->MsgToXId(XID_ARRAY_MEASUREMENT, XID_ARRAY_RESULTS, 1000, 0,
                            app->GetActiveData());
    return 1;
}

// ----------------------------------------------------------- PanelMeaCalculate

PanelMeaCalculate::PanelMeaCalculate(XControl& control) : ArrCtlPanelWindow(control, RID)
{
    m_button = Controls().Add<SV::PushButton>(1);
    Controls().EndRecord();
    m_button->ChangeClickHdl(LINK(this, PanelMeaCalculate, CalculateHdl));
}

PanelMeaCalculate::~PanelMeaCalculate() = default;

// The button is open while calculated spots and entries differ in number: 90 of 96 calculated
// enables it, 96 of 96 disables it. An empty grid compares 0 with 0 and is disabled too, as is the
// panel without a table.
void PanelMeaCalculate::UpdatePanel()
{
    const GridDocData* table = GetTable();
    bool open = false;
    if (table) {
        const GridData& grid = table->GetArrayData();
        open = grid.GetEntryCount(3, 0) != grid.CountDotsWithProperty(&GridDot::IsCalculated);
    }
    Enable(open);
    m_button->Enable(open);
}

// Runs the same command as the last step of RunAlignmentAndCalculation, but on the spots where
// they are now, with no alignment before it.
int32_t PanelMeaCalculate::CalculateHdl(SV::PushButton*)
{
    XData* data = GetData();
    if (GridDocData* table = GetTable()) (void)ArrayCalculateAllCommand(*data, table, false).Do();
    return 1;
}

// ------------------------------------------------------------ SubPanelTemplate

SubPanelTemplate::TemplateField::TemplateField(SV::Window* parent, const SV::ResId& resId)
    : SV::NumericField(parent, resId)
{
}

SubPanelTemplate::TemplateField::~TemplateField() = default;

void SubPanelTemplate::TemplateField::Up()
{
    // Marked before the base class makes the step: if the modify handler runs during it, FieldHdl
    // reaches GetPositionInfo, which asks IsUserEdited and would otherwise drop the new value.
    // Down keeps the same order.
    m_spun = true;
    SV::NumericField::Up();
}

void SubPanelTemplate::TemplateField::Down()
{
    m_spun = true;
    SV::NumericField::Down();
}

// Both marks have to go, the one for typed text and the one for spinning; if either stayed, the
// next change of another field would also write this one back.
void SubPanelTemplate::TemplateField::ClearUserEdited()
{
    ClearModifyFlag();
    m_spun = false;
}

SubPanelTemplate::ResolutionCtl::ResolutionCtl(SV::Window* parent, const SV::ResId& resId)
    : TemplateField(parent, resId)
{
}

SubPanelTemplate::ResolutionCtl::~ResolutionCtl() = default;

void SubPanelTemplate::ResolutionCtl::LoseFocus()
{
    // An empty field (no resolution) stays empty rather than showing the
    // field's minimum.
    if (GetText().Len() == 0)
        SV::SpinField::LoseFocus();
    else
        TemplateField::LoseFocus();
}

SubPanelTemplate::SubPanelTemplate(SV::Window* parent, XControl& control, const SV::Link& change)
    : MenuCtlSubWindow(parent, SV::ResId(RID, control.GetResManager())), m_change(change)
{
    m_controls.OpenRecord(parent, SV::ResId(RID, control.GetResManager()));
    (void)m_controls.Add<SV::FixedText>(1);
    // The ids follow a scheme: field n has its caption at n * 10 + 1 and its unit at n * 10 + 2,
    // so field 3 uses 31 and 32. The arrays start at 0, hence id - 1 throughout.
    for (uint16_t id = FIELD_X_OFFSET; id <= FIELD_DIAMETER; ++id) {
        (void)m_controls.Add<SV::FixedText>(uint16_t(id * 10 + 1));
        if (id == FIELD_IMAGE_RES || id == FIELD_ARRAY_RES)
            m_fields[id - 1] = m_controls.Add<ResolutionCtl>(id);
        else
            m_fields[id - 1] = m_controls.Add<TemplateField>(id);
        m_units[id - 1] = m_controls.Add<SV::FixedText>(uint16_t(id * 10 + 2));
        // One handler serves all the fields; it is told which one changed by the pointer it
        // receives.
        m_fields[id - 1]->ChangeModifyHdl(LINK(this, SubPanelTemplate, FieldHdl));
    }
    m_controls.EndRecord();
    // The byte B5 is the micro sign in Latin-1. The escape ends before "m" only because that is no
    // hexadecimal digit; a letter from a to f there would become part of it. This unit is fixed,
    // unlike that of the offsets and the diameter.
    for (uint16_t id : {FIELD_IMAGE_RES, FIELD_ARRAY_RES})
        m_units[id - 1]->SetText(SV::String("\xB5m"));
}

SubPanelTemplate::~SubPanelTemplate() = default;

// Ids outside the range give null, so callers may pass an unchecked id but must check the result.
SubPanelTemplate::TemplateField* SubPanelTemplate::GetField(uint16_t id) const
{
    return id >= FIELD_X_OFFSET && id <= FIELD_DIAMETER ? m_fields[id - 1] : nullptr;
}

SV::FixedText* SubPanelTemplate::GetUnitText(uint16_t id) const
{
    return id >= FIELD_X_OFFSET && id <= FIELD_DIAMETER ? m_units[id - 1] : nullptr;
}

void SubPanelTemplate::EnableSub(bool on)
{
    Enable(on);
    for (size_t i = 0; i < m_controls.GetCount(); ++i)
        if (SV::Window* window = m_controls.GetControl(i)) window->Enable(on);
}

// The length of one image pixel, used to turn pixel counts into shown values and back. It depends
// on the resolution in m_info, so m_info must hold the placement whose unit is wanted before this
// is called. Both sides of the result carry the same size, the pixel's height or its width.
XLength SubPanelTemplate::DisplayLength(bool vertical) const
{
    if (!m_info || IsPixelResolution(m_info->GetAppliedResolution()))
        return XLength(XUNIT_PIXEL, 0.001, 0.001);
    const ResUnit& image = m_info->GetAppliedResolution();
    const double size = vertical ? image.GetHeight() : image.GetWidth();
    return XLength(XUNIT_UM, size, size);
}

// Shows a placement: copies it, sets ranges and units from its resolution, then writes the values.
// Null disables the panel and leaves the last placement and the texts as they are. The field the
// user is typing in is skipped, because rewriting it would replace the text under the cursor.
void SubPanelTemplate::SetPositionInfo(const TemplatePositionInfo* info)
{
    if (!info) {
        EnableSub(false);
        return;
    }
    // Setting limits and values can run the modify handler. FieldHdl returns at once while this is
    // set; otherwise it would read half-updated fields and send them to the editor as a user's
    // change.
    m_updating = true;
    // Has to precede the two lengths, since DisplayLength reads m_info and would otherwise use the
    // previous placement's resolution.
    m_info = std::make_shared<TemplatePositionInfo>(*info);
    const XLength lx = DisplayLength(false), ly = DisplayLength(true);
    const short unit = lx.GetUnit();
    // The width of ly holds the pixel's height, so this is the mean of both directions and the two
    // offsets get the same number of decimals. A negative digit count is raised to 0.
    const int d = std::max(0, XUnit::GetDecimalDigits(unit, (lx.GetWidth() + ly.GetWidth()) / 2));
    const SV::String label = XUnit::GetUnitString(unit);
    const TemplatePositionInfo::LSize& image = info->GetImageSize();
    const TemplatePositionInfo::LSize& templ = info->GetTemplateSize();

    // The offsets range from the template just off the image's top-left
    // corner to its far edge.
    struct Offset
    {
        TemplateField* field;
        const XLength& length;
        int32_t negative, positive, value;
    } offsets[] = {
        {m_fields[0], lx, templ.Width(), image.Width(), info->GetPosition().X()},
        {m_fields[1], ly, templ.Height(), image.Height(), info->GetPosition().Y()},
    };
    for (const Offset& o : offsets) {
        if (IsTyping(o.field)) continue;
        o.field->SetDecimalDigits(uint16_t(d));
        // For a template 200 pixels wide on an image of 1000 the offset runs from -200 to 1000
        // pixels, converted to the shown unit. The sign is applied after the conversion, so
        // XToUnit gets a positive size.
        o.field->SetMin(-DoubleToLong(o.length.XToUnit(o.negative), d));
        o.field->SetMax(DoubleToLong(o.length.XToUnit(o.positive), d));
        o.field->SetFirst(o.field->GetMin());
        o.field->SetLast(o.field->GetMax());
        SetPixelValue(*o.field, o.value, o.length);
    }
    for (uint16_t id : {FIELD_X_OFFSET, FIELD_Y_OFFSET, FIELD_DIAMETER})
        m_units[id - 1]->SetText(label);

    TemplateField* diameter = m_fields[FIELD_DIAMETER - 1];
    if (!IsTyping(diameter)) {
        diameter->SetDecimalDigits(uint16_t(d));
        diameter->SetMin(DoubleToLong(lx.XToUnit(1), d));
        diameter->SetMax(std::max(DoubleToLong(ly.XToUnit(image.Height()), d),
                                  DoubleToLong(lx.XToUnit(image.Width()), d)));
        diameter->SetFirst(diameter->GetMin());
        diameter->SetLast(diameter->GetMax());
        // A radius leaves out the centre pixel: 4.5 gives 2 * 4.5 + 1 = 10. A radius of -1 gives
        // -1, which is not above 0 and so shows as an empty field.
        const int32_t spot = GeometryRounding::RoundHalfAway(2 * info->GetSpotRadius() + 1);
        // Spots of no common diameter (blocks of different ones) leave the
        // field empty rather than at its one-pixel minimum.
        if (spot > 0)
            SetPixelValue(*diameter, spot, lx);
        else if (diameter->GetText().Len() != 0)
            diameter->SetText(SV::String());
    }

    // A missing resolution shows as an empty field.
    const ResUnit* resolutions[] = {&info->GetAppliedResolution(), &info->GetTemplateResolution()};
    // The loop reaches the array resolution as the field after the image resolution, so the two
    // ids must stay neighbours and in the order of the array above.
    for (int i = 0; i < 2; ++i) {
        TemplateField* field = m_fields[FIELD_IMAGE_RES - 1 + i];
        if (IsTyping(field)) continue;
        if (IsPixelResolution(*resolutions[i])) {
            if (field->GetText().Len() != 0) field->SetText(SV::String());
        } else {
            const int32_t value = ResolutionValue(*resolutions[i]);
            // Written only when the number differs or the field is empty, so a text that already
            // shows the value is not formatted anew. The empty case is tested apart because the
            // stored number may match although nothing is displayed.
            if (value != field->SV::NumericFormatter::GetValue() || field->GetText().Len() == 0)
                field->SV::NumericFormatter::SetValue(value);
        }
    }
    // What is shown now equals m_info, so no field counts as changed by the user, including one
    // skipped because of typing.
    for (TemplateField* field : m_fields)
        field->ClearUserEdited();
    m_updating = false;
    EnableSub(true);
}

// Builds a placement from the fields on top of a copy of m_info, so that values without a field,
// such as the image and template sizes, pass through unchanged. The caller owns the result; m_info
// itself is not touched.
std::unique_ptr<TemplatePositionInfo> SubPanelTemplate::GetPositionInfo() const
{
    auto info = m_info ? std::make_unique<TemplatePositionInfo>(*m_info)
                       : std::make_unique<TemplatePositionInfo>();
    // Taken before a new resolution is stored below: the offsets and the diameter are still
    // written in the unit of the old one and must be read with it.
    const bool imageMissing = IsPixelResolution(info->GetAppliedResolution());
    const XLength lx = DisplayLength(false), ly = DisplayLength(true);
    auto pixels = [&](const TemplateField* field, const XLength& length) {
        if (imageMissing)
            return GeometryRounding::RoundHalfAway(
                LongToDouble(field->SV::NumericFormatter::GetValue(), field->GetDecimalDigits()));
        return GeometryRounding::RoundHalfAway(GetPixelValue(*field, length));
    };
    info->SetPosition(
        TemplatePositionInfo::LPoint(pixels(m_fields[0], lx), pixels(m_fields[1], ly)));

    // A resolution is the field's only once the user changed the field.
    // It is handed on in millimetres, which the placement reads as such
    // whatever it takes the sizes of other units for.
    auto resolution = [](const TemplateField* field, const ResUnit& shown) {
        // An untouched field hands back the stored resolution, because its number has lost detail:
        // 0.0042 by 0.0046 mm shows as 4.4 and would return as a square pixel of 0.0044. An edited
        // value of 50 becomes 0.005 mm on both sides.
        if (!field->IsUserEdited()) return shown;
        const double mm = field->SV::NumericFormatter::GetValue() / 10000.0;
        return ResUnit(XUNIT_MM, mm, mm);
    };
    info->SetAppliedResolution(
        resolution(m_fields[FIELD_IMAGE_RES - 1], info->GetAppliedResolution()));
    info->SetTemplateResolution(
        resolution(m_fields[FIELD_ARRAY_RES - 1], info->GetTemplateResolution()));

    // The spots keep their own diameters unless the user gives them one:
    // the field shows them rounded to its unit, and after a new resolution
    // in the unit before it.
    const TemplateField* diameter = m_fields[FIELD_DIAMETER - 1];
    if (diameter->IsUserEdited() && diameter->GetText().Len() != 0) {
        // In the unit it is shown in, as the offsets.
        const double d = imageMissing ? LongToDouble(diameter->SV::NumericFormatter::GetValue(),
                                                     diameter->GetDecimalDigits())
                                      : GetPixelValue(*diameter, lx);
        // Reverses the step in SetPositionInfo: a diameter of 10 pixels gives (10 - 1) / 2 = 4.5.
        info->SetSpotRadius((d - 1) / 2);
    }
    return info;
}

// Sends a user's change out and shows the answer. The handler behind m_change may overwrite the
// placement it is given, as ChangeHdl does, and the overwritten one is then displayed. The object
// is freed on return, so the receiver must not keep the pointer.
int32_t SubPanelTemplate::FieldHdl(void* field)
{
    if (m_updating) return 1;
    std::unique_ptr<TemplatePositionInfo> info = GetPositionInfo();
    m_change.Call(info.get());
    // The field being typed into keeps the user's text.
    m_typing = static_cast<SV::Edit*>(field);
    SetPositionInfo(info.get());
    // Reset after the refresh, so that the next one, for example from a move in the image, writes
    // this field again.
    m_typing = nullptr;
    return 1;
}

// ----------------------------------------------------------- PanelEditTemplate

PanelEditTemplate::PanelEditTemplate(XControl& control) : PanelEdit(control)
{
    m_sub =
        Controls().Make<SubPanelTemplate>(this, control, LINK(this, PanelEditTemplate, ChangeHdl));
    Controls().EndRecord();
    // The sub-panel gets its place first because the buttons are laid out from it.
    m_sub->SetPosPixel(SV::T_POINT<short>(2, 2));
    m_sub->Show();
    PlaceButtonsBelow(*m_sub);
}

PanelEditTemplate::~PanelEditTemplate() = default;

void PanelEditTemplate::AddItems(CtlMenuWindow*) {}
void PanelEditTemplate::RemoveItems(CtlMenuWindow*) {}

// Shows the panel for a template placement and hides it for other editors or none. Both the
// editor's id and its class must match. Otherwise the base class is given null, so that it does
// not act on an editor this panel cannot show.
void PanelEditTemplate::EditorChanged(XEditor* editor)
{
    auto* placement = dynamic_cast<GridTemplateEditor*>(editor);
    if (editor && editor->Id() == GRID_EDITOR_TEMPLATE && placement) {
        Show();
        PanelEdit::EditorChanged(editor);
        m_sub->SetPositionInfo(static_cast<TemplatePositionInfo*>(placement->GetData()));
        return;
    }
    PanelEdit::EditorChanged(nullptr);
    if (IsVisible()) {
        m_sub->EnableSub(false);
        Hide();
    }
}

void PanelEditTemplate::RefreshFromEditor()
{
    if (auto* placement = dynamic_cast<GridTemplateEditor*>(GetEditor()))
        m_sub->SetPositionInfo(static_cast<TemplatePositionInfo*>(placement->GetData()));
}

void PanelEditTemplate::ActivateData(XData* data)
{
    PanelEdit::ActivateData(data);
    // Limits set anew reformat a field: only when they differ, and the
    // placement shown again after them.
    bool changed = false;
    for (uint16_t id : {SubPanelTemplate::FIELD_IMAGE_RES, SubPanelTemplate::FIELD_ARRAY_RES}) {
        SubPanelTemplate::TemplateField* field = m_sub->GetField(id);
        // With one decimal digit the limits 10 and 10000 stand for 1.0 and 1000.0 micrometres.
        // Fields already set this way are skipped, so activating an evaluation again does not
        // disturb their text.
        if (field->GetDecimalDigits() == 1 && field->GetMin() == 10 && field->GetMax() == 10000)
            continue;
        changed = true;
        field->SetDecimalDigits(1);
        field->SetMin(10);
        field->SetMax(10000);
        field->SetFirst(10);
        field->SetLast(10000);
    }
    if (changed && m_sub->GetShownInfo()) {
        // A copy is needed: SetPositionInfo replaces m_info early and goes on reading its
        // argument, which could be freed midway if it were the shown object itself.
        const TemplatePositionInfo shown = *m_sub->GetShownInfo();
        m_sub->SetPositionInfo(&shown);
    }
}

// Passes the change to the editor and writes the resulting placement back into info, which
// FieldHdl then shows. Without a template editor info keeps the user's values.
int32_t PanelEditTemplate::ChangeHdl(TemplatePositionInfo* info)
{
    auto* placement = dynamic_cast<GridTemplateEditor*>(GetEditor());
    if (!placement || !info) return 1;
    (void)placement->SetData(info);
    // The fields show what the editor made of the change (a new resolution
    // moves the template and rescales its spots), so that the next change
    // starts from the placement as it is.
    if (const auto* placed = static_cast<const TemplatePositionInfo*>(placement->GetData()))
        *info = *placed;
    return 1;
}
