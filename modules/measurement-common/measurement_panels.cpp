/*
 * Builds the measurement panels and keeps three things in step: the widgets, the MeasurementData
 * of the shown evaluation, and the editor active in the image window. A refresh runs from the data
 * to the widgets. A user's change to a unit or the label font runs the other way, through a
 * handler that stores it in the data, marks the data dirty, passes it to a matching editor and
 * redraws the image. Values typed into the edit panels go straight to the attached editor, and
 * panel and editor point at each other, so Attach, ForgetEditor and the destructors must keep both
 * ends matched. Flags raised while the code itself writes a field stop the modify handlers from
 * taking that write for typing.
 */
#include "modules/measurement-common/measurement_panels.h"

#include "base/geometry/rounding.h"
#include "base/phys_quantity.h"
#include "base/string_util.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/draw_helpers.h"
#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "modules/measurement-common/angle_overlay.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "modules/measurement-common/measurement_data.h"
#include "overlay/text/font_dialog.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/sound.h"

#include <cmath>
#include <memory>
#include <tuple>

namespace {

void EnableBox(XToolBox* box, bool on)
{
    if (!box) return;
    if (on)
        box->Enable();
    else
        box->Disable();
}

void CheckMouseItems(XToolBox* box)
{
    if (box)
        if (XApp* app = XApp::Get()) box->CheckUncheckMouseItems(app);
}

// Does nothing when there is no data or the image has no open window, so handlers can call it
// without checking.
void InvalidateImage(XData* data)
{
    if (XDocWin* window = data ? data->GetDocWindow(MEA_IMAGE_XID) : nullptr)
        window->InvalidateDocWin();
}

} // namespace

// ------------------------------------------------------------------ MeaValueField

MeaValueField::MeaValueField(SV::Window* parent, const SV::ResId& resId)
    : SV::NumericField(parent, resId)
{
}

MeaValueField::~MeaValueField() = default;

void MeaValueField::LoseFocus()
{
    // The base class goes first, so whatever the handler writes into the field comes after the
    // base's own focus handling.
    SV::NumericField::LoseFocus();
    if (m_loseFocus.IsSet()) (void)m_loseFocus.Call(this);
}

// ------------------------------------------------------------------ MeaEditPanel

MeaEditPanel::MeaEditPanel(SV::Window* parent, const SV::ResId& resId) : SV::Window(parent, resId)
{
    // The children must be added between OpenRecord and EndRecord. Id 1 is used twice, once for a
    // text and once for the value field.
    m_controls.OpenRecord(parent, resId);
    m_title = m_controls.Add<SV::FixedText>(1);
    m_label = m_controls.Add<SV::FixedText>(2);
    m_field = m_controls.Add<MeaValueField>(1);
    m_controls.EndRecord();
    // The panel stays hidden until Attach is given an editor of its kind.
    Hide();
}

MeaEditPanel::~MeaEditPanel() = default;

void MeaEditPanel::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    // The rectangle holds corner positions, not sizes: a window of 100 by 40 pixels is framed from
    // 0,0 to 99,39.
    DrawIn3DRect(*this,
                 SV::T_RECTANGLE<short>(0, 0, short(size.Width() - 1), short(size.Height() - 1)));
}

// Both brackets are kept, so the unit can be replaced again later. With "Angle [degree]" and the
// name "radian", the first part ends after "[" and the last begins at "]", giving "Angle
// [radian]". A label without a "[" followed by a "]" is left as it is.
void MeaEditPanel::SetLabelUnit(const SV::String& name)
{
    const std::string text = m_label->GetText().StdString();
    const size_t open = text.find('[');
    const size_t close = text.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    const std::string changed = text.substr(0, open + 1) + name.StdString() + text.substr(close);
    m_label->SetText(SV::String(changed.c_str()));
}

// ---------------------------------------------------------------- AngleEditPanel

AngleEditPanel::AngleEditPanel(SV::Window* parent, const SV::ResId& resId)
    : MeaEditPanel(parent, resId)
{
    m_field->ChangeModifyHdl(LINK(this, AngleEditPanel, ModifyHdl));
    m_field->ChangeLoseFocusHdl(LINK(this, AngleEditPanel, LoseFocusHdl));
}

AngleEditPanel::~AngleEditPanel()
{
    // The editor may outlive the panel, so its pointer to this panel is cleared here.
    if (m_editor) m_editor->SetPanel(nullptr);
}

void AngleEditPanel::Attach(XEditor* editor)
{
    // A null editor and an editor of another class both come out of the cast as null, which takes
    // the detach path below.
    auto* angle = dynamic_cast<AngleOverlayEditor*>(editor);
    // The class alone does not decide: an editor of this class with a different id is treated as
    // not belonging here.
    if (angle && angle->Id() != MEAEDITOR_ANGLE) angle = nullptr;
    // The previous editor is released before its pointer is overwritten. Attaching the same editor
    // again skips this step and just repeats SetPanel and Show.
    if (m_editor && m_editor != angle) m_editor->SetPanel(nullptr);
    m_editor = angle;
    if (!m_editor) {
        Hide();
        return;
    }
    // Neither a unit nor a value is written here; they reach the field through SetUnit and
    // ShowAngle.
    m_editor->SetPanel(this);
    Show();
}

void AngleEditPanel::ForgetEditor(const AngleOverlayEditor* editor)
{
    // A call from an editor that has already been replaced must not detach its successor. SetPanel
    // is not called back, because the caller is the editor that is ending.
    if (editor != m_editor) return;
    m_editor = nullptr;
    Hide();
}

void AngleEditPanel::SetUnit(short unit)
{
    SetLabelUnit(SV::String(unit == XUNIT_RADIAN ? "radian" : "degree"));
    // Changing digits or limits can alter the field, and ModifyHdl must not pass that on to the
    // editor as a typed angle.
    m_writing = true;
    if (unit == XUNIT_RADIAN) {
        m_field->SetDecimalDigits(4);
        // Limits are whole numbers counted in the last decimal. A full turn of 6.283185 with four
        // digits becomes 62831.85, rounded to 62832, so the field runs from -6.2832 to 6.2832.
        m_field->SetMin(-GeometryRounding::RoundHalfAway(2 * M_PI * 1e4));
        m_field->SetMax(GeometryRounding::RoundHalfAway(2 * M_PI * 1e4));
    } else {
        m_field->SetDecimalDigits(2);
        // With two digits, 36000 stands for 360.00 degrees. Any unit other than radian ends up in
        // this branch.
        m_field->SetMin(-36000);
        m_field->SetMax(36000);
    }
    m_writing = false;
}

void AngleEditPanel::ShowAngle(double value)
{
    m_writing = true;
    // A magnitude of 1e100 or more marks an angle as undefined, and text is shown in place of a
    // number.
    if (value >= 1e100 || value <= -1e100)
        m_field->SetText(SV::String("not def."));
    else
        GdiUtil::SetDoubleValue(*m_field, value);
    m_writing = false;
}

// Passes typed angles to the editor as they are entered. Returns 0 when the change was ignored and
// 1 when it was handed on.
int32_t AngleEditPanel::ModifyHdl(SV::Edit*)
{
    if (m_writing || !m_editor) return 0;
    int32_t value = 0;
    // This conversion is just a test that the text is a number; its result is dropped and the
    // value is read from the field again as a double.
    if (!m_field->TextToValue(m_field->GetText(), value)) return 0;
    (void)m_editor->SetAngleValue(GdiUtil::GetDoubleValue(*m_field));
    return 1;
}

int32_t AngleEditPanel::LoseFocusHdl(SV::Window*)
{
    // Writes the editor's own value back, so unfinished or unaccepted text does not stay in the
    // field once typing is over.
    if (m_editor) ShowAngle(m_editor->GetAngleValue());
    return 1;
}

// ----------------------------------------------------------------- DistEditPanel

DistEditPanel::DistEditPanel(SV::Window* parent, const SV::ResId& resId)
    : MeaEditPanel(parent, resId)
{
    m_field->ChangeModifyHdl(LINK(this, DistEditPanel, ModifyHdl));
    m_field->ChangeLoseFocusHdl(LINK(this, DistEditPanel, LoseFocusHdl));
}

DistEditPanel::~DistEditPanel()
{
    if (m_editor) m_editor->SetPanel(nullptr);
}

// Follows the same steps as AngleEditPanel::Attach, with the distance editor's class and id.
void DistEditPanel::Attach(XEditor* editor)
{
    auto* line = dynamic_cast<MeaDistanceOverlayEditor*>(editor);
    if (line && line->Id() != MEAEDITOR_DISTANCE) line = nullptr;
    if (m_editor && m_editor != line) m_editor->SetPanel(nullptr);
    m_editor = line;
    if (!m_editor) {
        Hide();
        return;
    }
    m_editor->SetPanel(this);
    Show();
}

void DistEditPanel::ForgetEditor(const MeaDistanceOverlayEditor* editor)
{
    // As in the angle panel, an editor that is no longer the attached one is ignored.
    if (editor != m_editor) return;
    m_editor = nullptr;
    Hide();
}

void DistEditPanel::SetUnit(short unit, double pixelLength, int digits)
{
    SetLabelUnit(XUnit::GetUnitString(unit, false));
    m_writing = true;
    m_field->SetDecimalDigits(uint16_t(digits));
    m_field->SetMax(2147483647);
    // The pixel length is converted with the same digits as the field, because the limits are
    // counted in its last decimal.
    m_field->SetMin(DoubleToLong(pixelLength, digits));
    m_writing = false;
}

// Reads the number of decimals from the field, so SetUnit has to run first when the unit changes.
void DistEditPanel::ShowDistance(double value)
{
    m_writing = true;
    // The field stores a 32-bit whole number counted in the last decimal. With two digits the
    // bound is 0.01 * 2147483647 = 21474836.47; a length at or above it is shown as text.
    if (value < std::pow(10.0, -double(m_field->GetDecimalDigits())) * 2147483647.0)
        GdiUtil::SetDoubleValue(*m_field, value);
    else
        m_field->SetText(SV::String("overflow"));
    m_writing = false;
}

int32_t DistEditPanel::ModifyHdl(SV::Edit*)
{
    // Writes made by SetUnit and ShowDistance stop here, as do changes while no editor is
    // attached.
    if (m_writing || !m_editor) return 0;
    int32_t value = 0;
    if (!m_field->TextToValue(m_field->GetText(), value)) return 0;
    (void)m_editor->SetDistanceValue(GdiUtil::GetDoubleValue(*m_field));
    return 1;
}

int32_t DistEditPanel::LoseFocusHdl(SV::Window*)
{
    if (m_editor) ShowDistance(m_editor->GetDistanceValue());
    return 1;
}

// ---------------------------------------------------------------------- MeaPanel

MeaPanel::MeaPanel(DistControl* control, const SV::ResId& resource)
    : CtlPanelWindow(control->GetWindow(), resource), m_control(control)
{
    // Opens the resource record that derived constructors add their children to; each of them must
    // close it with EndResource.
    Controls().OpenRecord(control->GetWindow(), resource);
}

MeaPanel::~MeaPanel() = default;

// Null when the evaluation has no measurement data, so callers test the result before using it.
MeasurementData* MeaPanel::GetMeasurement() const
{
    return DistControl::GetMeasurement(GetData());
}

XToolBox* MeaPanel::MakeToolBox(unsigned short id)
{
    XToolBox* box = Controls().Add<XToolBox>(id);
    m_control->SetToolBoxHdl(box);
    return box;
}

// --------------------------------------------------------- GeneralMeasureSection

GeneralMeasureSection::GeneralMeasureSection(DistControl* control, const SV::ResId& resource)
    : GeneralMeasureSection(control, resource, false)
{
}

GeneralMeasureSection::GeneralMeasureSection(DistControl* control, const SV::ResId& resource,
                                             bool titled)
    : MeaPanel(control, resource)
{
    // The two layouts differ in their children: the titled one has a text, the other a report box.
    // m_report therefore stays null in the titled panel and is tested before use.
    if (titled) (void)Controls().Add<SV::FixedText>(1);
    m_tools = MakeToolBox(2);
    if (!titled) m_report = Controls().Add<XToolBox>(3);
    m_degrees = Controls().Add<SV::RadioButton>(1);
    m_radians = Controls().Add<SV::RadioButton>(2);
    (void)Controls().Add<SV::GroupBox>(1);
    m_units = Controls().Add<SV::ListBox>(1);
    (void)Controls().Add<SV::GroupBox>(2);
    m_font = Controls().Add<SV::PushButton>(1);
    // The edit panels are resources nested in this one, so they are made before EndResource closes
    // the record.
    m_anglePanel = Controls().Make<AngleEditPanel>(this, SV::ResId(1, Controls().GetManager()));
    m_distPanel = Controls().Make<DistEditPanel>(this, SV::ResId(2, Controls().GetManager()));
    EndResource();
    if (XApp* app = XApp::Get()) {
        m_tools->ChangeOptionHdl(LINK(app, XApp, MouseOptionHdl));
        app->SetBoxHdl(m_tools);
    }
    if (m_report) m_report->ChangeSelectHdl(LINK(this, GeneralMeasureSection, ReportHdl));
    // One link serves all three buttons; ButtonHdl tells them apart by the sender's address.
    const SV::Link button = LINK(this, GeneralMeasureSection, ButtonHdl);
    m_degrees->ChangeClickHdl(button);
    m_radians->ChangeClickHdl(button);
    m_font->ChangeClickHdl(button);
    m_units->ChangeSelectHdl(LINK(this, GeneralMeasureSection, UnitSelectHdl));
    CheckMouseItems(m_tools);
}

GeneralMeasureSection::~GeneralMeasureSection() = default;

XEditor* GeneralMeasureSection::CurrentEditor() const
{
    return DistControl::ImageEditor(GetData());
}

// Both panels are offered the same editor, and each accepts a different editor id, so at most one
// of them is visible afterwards.
void GeneralMeasureSection::AttachEditPanels(XEditor* editor)
{
    m_anglePanel->Attach(editor);
    m_distPanel->Attach(editor);
}

void GeneralMeasureSection::AttachEditPanels()
{
    AttachEditPanels(CurrentEditor());
}

void GeneralMeasureSection::DetachEditPanels()
{
    m_anglePanel->Attach(nullptr);
    m_distPanel->Attach(nullptr);
}

void GeneralMeasureSection::FillFromData()
{
    const MeasurementData* measurement = GetMeasurement();
    if (!measurement) return;
    m_units->Clear();
    // Without a known pixel size the list offers pixels alone. The loop below relies on the unit
    // constants from pixel to Angstrom being consecutive.
    const short last = measurement->DistantUnitKnown() ? XUNIT_ANGSTROM : XUNIT_PIXEL;
    for (short unit = XUNIT_PIXEL; unit <= last; ++unit)
        m_units->InsertEntry(XUnit::GetUnitString(unit, false));
    // A unit the image cannot show (mm without a pixel size) is shown as
    // what the lengths are given in: pixels.
    const short unit = measurement->GetDistanceUnit();
    // List position and unit differ by one, so pixel, the first entry, must have the value 1.
    // UnitSelectHdl reverses this mapping, and the two must change together.
    m_units->SelectEntryPos(unit >= XUNIT_PIXEL && unit <= last ? uint16_t(unit - 1) : 0);
    m_degrees->Check(measurement->GetAngleUnit() == XUNIT_DEGREE);
    m_radians->Check(measurement->GetAngleUnit() == XUNIT_RADIAN);
    AttachEditPanels();
}

void GeneralMeasureSection::UpdatePanel()
{
    if (GetMeasurement()) {
        Enable();
        FillFromData();
    } else {
        Disable();
        // Without measurement data the edit panels must let go of their editor, or they would stay
        // visible and keep writing to it.
        DetachEditPanels();
    }
    CheckMouseItems(m_tools);
}

// The caller must have checked that measurement data exists, as ButtonHdl does. The data is
// changed before the editor and the redraw, so both find the new unit in place.
void GeneralMeasureSection::SetAngleUnit(short unit)
{
    MeasurementData* measurement = GetMeasurement();
    measurement->SetAngleUnit(unit);
    measurement->SetDirty();
    // When a distance or nothing is being edited the cast gives null, and just the stored unit
    // changes.
    if (auto* editor = dynamic_cast<AngleOverlayEditor*>(CurrentEditor())) editor->SetUnit(unit);
    InvalidateImage(GetData());
}

int32_t GeneralMeasureSection::ButtonHdl(void* button)
{
    if (!GetMeasurement()) return 0;
    if (button == static_cast<void*>(m_degrees)) {
        SetAngleUnit(XUNIT_DEGREE);
    } else if (button == static_cast<void*>(m_radians)) {
        SetAngleUnit(XUNIT_RADIAN);
    } else if (button == static_cast<void*>(m_font)) {
        return ChangeLabelFont();
    }
    return 1;
}

int32_t GeneralMeasureSection::UnitSelectHdl(SV::ListBox* list)
{
    MeasurementData* measurement = GetMeasurement();
    if (!measurement || !list) return 0;
    const uint16_t position = list->GetSelectEntryPos();
    // Without a selection there is no position to turn into a unit, so the data stays untouched.
    if (position == SV::LISTBOX_ENTRY_NOTFOUND) return 0;
    // Position 0 gives unit 1, the pixel entry, matching the order in which FillFromData fills the
    // list.
    const short unit = short(position + 1);
    measurement->SetDistanceUnit(unit);
    measurement->SetDirty();
    if (auto* editor = dynamic_cast<MeaDistanceOverlayEditor*>(CurrentEditor()))
        editor->SetUnit(unit);
    InvalidateImage(GetData());
    return 1;
}

int32_t GeneralMeasureSection::ChangeLabelFont()
{
    MeasurementData* measurement = GetMeasurement();
    if (!measurement) return 0;
    std::unique_ptr<XFontDialog> dialog(XFontDialog::Create(SV::Application::GetAppWindow()));
    // Having no dialog, or the user cancelling it, still returns 1 but leaves the font and the
    // dirty state alone.
    if (!dialog) return 1;
    GdiUtil::PlaceWindowAtMousePos(*dialog);
    dialog->ChangeFont(measurement->GetList().GetLabelFont(), measurement->DistantUnitKnown());
    if (!dialog->Execute()) return 1;
    const SV::Font font = dialog->GetFont();
    measurement->GetList().SetLabelFont(font);
    measurement->SetDirty();
    XEditor* editor = CurrentEditor();
    // The list's font does not by itself reach the overlay being edited, so its editor is given
    // the font too. The id test leaves editors of other overlay kinds out.
    if (auto* overlayEditor = dynamic_cast<XOverlayEditor*>(editor))
        if (overlayEditor->Id() == MEAEDITOR_DISTANCE || overlayEditor->Id() == MEAEDITOR_ANGLE)
            (void)overlayEditor->ChangeFont(font);
    InvalidateImage(GetData());
    return 1;
}

int32_t GeneralMeasureSection::ReportHdl(SV::ToolBox* box)
{
    // Other items of the box are reported as not handled.
    if (!box || box->GetCurItemId() != MEAMODE_DISTANCE_REPORT) return 0;
    if (XData* data = GetData())
        if (XApp* app = XApp::Get()) (void)app->ShowDocData(MEA_DISTANCE_DOC_XID, data);
    return 1;
}

// -------------------------------------------------------------- PanelMeasurement

PanelMeasurement::PanelMeasurement(DistControl* control)
    : GeneralMeasureSection(control, SV::ResId(RID), true)
{
}

PanelMeasurement::~PanelMeasurement() = default;

void PanelMeasurement::ActivateData(XData* data)
{
    // Stored first, so that the test and the filling below work on the new evaluation.
    m_data = data;
    if (GetMeasurement()) {
        Enable();
        FillFromData();
    } else {
        Disable();
        DetachEditPanels();
    }
    CheckMouseItems(m_tools);
}

// Unlike the base version, this does not refill the unit list or the edit panels; ActivateData
// does that when the evaluation changes.
void PanelMeasurement::UpdatePanel()
{
    if (!GetData()) {
        EnableBox(m_tools, false);
        return;
    }
    EnableBox(m_tools, true);
    XApp* app = XApp::Get();
    // Without an application the mode is 0, which matches neither tool, so both are shown
    // unchecked.
    const unsigned short mode = app ? app->GetMouseMode() : 0;
    m_tools->CheckItem(MEAMODE_DISTANCE, mode == MEAMODE_DISTANCE);
    m_tools->CheckItem(MEAMODE_ANGLE, mode == MEAMODE_ANGLE);
}

// ------------------------------------------------------ ImagePlateMeasureSection

ImagePlateMeasureSection::ImagePlateMeasureSection(DistControl* control, const SV::ResId& resource)
    : MeaPanel(control, resource)
{
    m_tools = MakeToolBox(2);
    for (uint16_t id = 1; id <= 3; ++id)
        (void)Controls().Add<SV::FixedText>(id);
    m_distance = Controls().Add<NumericCtl>(2);
    m_waveLength = Controls().Add<NumericCtl>(3);
    EndResource();
    // The plate distance in mm, the wavelength in Angstrom, with the digits
    // of the resource and a step of one last digit (one mm for the distance).
    for (auto [field, unit, step] : {std::tuple{m_distance, short(XUNIT_MM), 10},
                                     std::tuple{m_waveLength, short(XUNIT_ANGSTROM), 1}}) {
        // Digits and value are read before ChangeLength and written back after it, so the
        // resource's settings survive the change of unit.
        const uint16_t digits = field->GetDecimalDigits();
        const int32_t value = field->GetValue();
        (void)field->ChangeLength(XLength(unit, 1.0, 1.0));
        field->SetDecimalDigits(digits);
        // The step is counted in the last digit: with one decimal, 10 moves the field by 1.0.
        field->SetSpinSize(step);
        field->SetValue(value);
    }
    // The handlers are connected last, so the values set above are not reported as typed ones.
    m_distance->ChangeModifyHdl(LINK(this, ImagePlateMeasureSection, DistanceModifyHdl));
    m_waveLength->ChangeModifyHdl(LINK(this, ImagePlateMeasureSection, WaveLengthModifyHdl));
}

ImagePlateMeasureSection::~ImagePlateMeasureSection() = default;

void ImagePlateMeasureSection::UpdatePanel()
{
    CheckMouseItems(m_tools);
    // The plate fields serve the crystallography data alone.
    const bool plate = GetData() && GetData()->GetDocData(MEA_CRYSTALLO_XID);
    for (NumericCtl* field : {m_distance, m_waveLength})
        if (plate)
            field->Enable();
        else
            field->Disable();
    // The disabled fields keep their last contents, since there is no crystallography data to ask.
    if (!plate) return;
    // What the fields show is what the evaluation's angles use.
    ShowQuantity(*m_distance, MEACMD_PLATE_DISTANCE);
    ShowQuantity(*m_waveLength, MEACMD_WAVE_LENGTH);
}

// Fetches a quantity by command, converts it to the field's unit and writes it if it differs from
// what the field holds.
void ImagePlateMeasureSection::ShowQuantity(NumericCtl& field, int command)
{
    XApp* app = XApp::Get();
    RPhysicalQuantity q;
    // The receiver fills q through the pointer passed as a parameter; bit 0 of the result says
    // whether it did.
    if (!app || !(app->CmdToAny(command, reinterpret_cast<XParam>(&q), GetData()) & 1)) return;
    double value = 0;
    short unit = XUNIT_NONE;
    PhysQuanXUnit::ToXUnit(value, unit, q);
    if (!XUnit::IsDistanceUnit(unit)) return;
    // The value goes through millimetres: 1.5 Angstrom becomes 1.5e-7 mm and then 1.5 again in an
    // Angstrom field. The comparison that follows is made in last digits, so with one decimal
    // 100.04 rounds to 1000 and equals a field already showing 100.0.
    const double shown =
        XUnit::ToUnit(field.GetLength().GetUnit(), XUnit::ToMillimeter(unit, value));
    // An unchanged value is left alone: the field may be being typed in.
    if (std::lround(shown * std::pow(10.0, field.GetDecimalDigits())) == field.GetValue()) return;
    // Raised just around the write, so the modify handlers do not send the fetched value back as a
    // typed one.
    m_showing = true;
    field.SetDoubleValue(shown);
    m_showing = false;
}

int32_t ImagePlateMeasureSection::DistanceModifyHdl(SV::Edit*)
{
    if (m_showing) return 1;
    XDocData* crystallo = GetData() ? GetData()->GetDocData(MEA_CRYSTALLO_XID) : nullptr;
    // The callback may be null in a module's variant; the typed distance then goes nowhere.
    if (crystallo && m_control->GetVariant().plateValueChanged)
        m_control->GetVariant().plateValueChanged(*crystallo, false, m_distance->GetDoubleValue(),
                                                  m_distance->GetLength().GetUnit());
    return 1;
}

int32_t ImagePlateMeasureSection::WaveLengthModifyHdl(SV::Edit*)
{
    if (m_showing) return 1;
    const short unit = m_waveLength->GetLength().GetUnit();
    // A field whose unit is not a length cannot give a wavelength, so the change is refused with a
    // beep before the data is looked up.
    if (!XUnit::IsDistanceUnit(unit)) {
        SV::Sound::Beep();
        return 1;
    }
    XDocData* crystallo = GetData() ? GetData()->GetDocData(MEA_CRYSTALLO_XID) : nullptr;
    if (crystallo && m_control->GetVariant().plateValueChanged)
        m_control->GetVariant().plateValueChanged(*crystallo, true, m_waveLength->GetDoubleValue(),
                                                  unit);
    return 1;
}

// -------------------------------------------------------- CrystSpotSetterSection

CrystSpotSetterSection::CrystSpotSetterSection(DistControl* control, const SV::ResId& resource)
    : MeaPanel(control, resource)
{
    (void)Controls().Add<SV::FixedText>(1);
    m_points = MakeToolBox(259);
    m_search = MakeToolBox(260);
    EndResource();
}

CrystSpotSetterSection::~CrystSpotSetterSection() = default;

void CrystSpotSetterSection::UpdatePanel()
{
    // The panel works on measurement data, so without it everything is disabled and the tools'
    // check marks are left as they were.
    if (!GetMeasurement()) {
        Disable();
        return;
    }
    Enable();
    CheckMouseItems(m_points);
    CheckMouseItems(m_search);
}
