/*
 * Refreshes the TLC definition panels from the data and turns their clicks into commands. A
 * derived constructor adds its controls between the OpenRecord of TlcPanel and its own EndRecord.
 * UpdatePanel reads the data through virtual hooks and sets fields, lists or tools; the click and
 * select handlers go the other way, calling a command hook and refreshing according to its result.
 * The flag m_updating separates values written by a refresh from typed edits, which enable
 * m_apply.
 */
#include "modules/tlc-common/tlc_panels.h"

#include "base/geometry/d_direction.h"
#include "base/geometry/rounding.h"
#include "base/geometry/transformation.h"
#include "base/geometry/x_angle.h"
#include "base/string_util.h"
#include "data2d/region/roi_overlay.h"
#include "gui/numeric_ctl.h"
#include "image/display/gray_scale_image.h"
#include "overlay/lanes/direction_util.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

#include <algorithm>
#include <cmath>

namespace TlcCommon {

void FillDirections(SV::ListBox& box, DIRECTION mask, bool names)
{
    if (names) DirectionUtil::NamesListSetup();
    DirectionUtil::ListBoxInsertDirections(mask, &box);
}

DIRECTION SelectedDirection(const SV::ListBox& box)
{
    if (box.GetSelectEntryCount() == 0) return 0;
    const std::string text = box.GetSelectEntry().StdString();
    // "Right -> Left": the third word names the direction.
    size_t begin = 0;
    // Each pass skips one word and the blanks after it. For "Right -> Left" begin moves from 0 to
    // 6 ("->") and then to 9 ("Left"); a text with fewer than three words gives 0.
    for (int word = 0; word < 2; ++word) {
        begin = text.find(' ', begin);
        if (begin == std::string::npos) return 0;
        begin = text.find_first_not_of(' ', begin);
        if (begin == std::string::npos) return 0;
    }
    const size_t end = text.find(' ', begin);
    const std::string third = text.substr(begin, end == std::string::npos ? end : end - begin);
    return DirectionUtil::GetDirectionFromName(SV::String(std::string_view(third)));
}

DIRECTION ShownDirection(DIRECTION direction, short rotOp)
{
    DDirection d{direction};
    d.Transform(ROrientationTrafo(rotOp));
    return DIRECTION(d);
}

// The cross product only supplies the sign, the distance is always taken from Q. With A = Q =
// (0,0) and B = (10,0), P = (3,4) gives c = -40 and the result 5, while P = (3,-4) gives c = 40
// and -5. A point P exactly on the line through A and B gives 0, however far it is from Q.
double SignedDistance(const DPoint& p, const DPoint& q, const DPoint& a, const DPoint& b)
{
    const double c = (p.X() - a.X()) * (b.Y() - a.Y()) - (p.Y() - a.Y()) * (b.X() - a.X());
    if (c == 0) return 0;
    const double length = (p - q).Length();
    return c > 0 ? -length : length;
}

// For example, 0.5 radians are 28.648 degrees and give 286.
int32_t AngleTenths(double radians)
{
    return GeometryRounding::RoundHalfAway(radians * 180 / 3.14159265 * 10);
}

} // namespace TlcCommon

// ------------------------------------------------------------------ TlcPanel

TlcPanel::TlcPanel(SV::Window* parent, const SV::ResId& resId, XControl* control)
    : CtlPanelWindow(parent, resId), m_control(control)
{
    // The record stays open here; each derived constructor must close it with EndRecord after
    // adding its controls.
    Controls().OpenRecord(parent, resId);
}

TlcPanel::~TlcPanel() = default;

GrayScaleImage* TlcPanel::Image() const
{
    return TlcCommon::ImageOf(GetData());
}

bool TlcPanel::UpdateUnit()
{
    const GrayScaleImage* image = Image();
    if (!image) return false;
    const ResUnit& unit = static_cast<const OutputView&>(*image).GetViewResolution();
    m_unit.SetUnit(unit.GetUnit(), unit.GetWidth(), unit.GetHeight());
    return true;
}

void TlcPanel::ShowUnit(bool decimals)
{
    const SV::String name = m_unit.GetUnitString();
    for (SV::FixedText* label : m_unitLabels)
        if (label) label->SetText(name);
    // Pixels need not be square, so the digits follow the mean of width and height.
    const double pixelSize = (m_unit.GetWidth() + m_unit.GetHeight()) * 0.5;
    const int digits = decimals ? XUnit::GetDecimalDigits(m_unit.GetUnit(), pixelSize) : 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        SV::NumericField* field = m_fields[i];
        if (!field) continue;
        // The digits must be set before the range, which is computed below from the field's own
        // digit count.
        if (decimals) field->SetDecimalDigits(uint16_t(std::clamp(digits, 0, 6)));
        // The range covers 32000 pixels in the unit shown, and never less
        // than 32000 of its last digit.
        const double limit = std::fabs(m_unit.XToUnit(TlcCommon::FIELD_PIXELS));
        // Limits count in the field's last digit: if 32000 pixels come to 3200 of the unit, two
        // decimals give 320000. A limit that is not finite becomes 0 and so ends at the lower
        // bound of 32000.
        const double raw =
            std::isfinite(limit) ? limit * std::pow(10.0, field->GetDecimalDigits()) : 0.0;
        // The cap of 2e9 keeps both max and -max within int32_t.
        const int32_t max = int32_t(std::clamp(std::ceil(raw), 32000.0, 2e9));
        field->SetMax(max);
        field->SetMin(m_signed[i] ? -max : 0);
        field->SetFirst(field->GetMin());
        field->SetLast(max);
    }
}

// The order of the calls fixes the index under which GetField, Pixels and ShowPixels find a field.
// m_fields and m_signed must grow together, since ShowUnit reads both with one index. The range
// set here is that of whole pixels and holds until ShowUnit replaces it.
SV::NumericField* TlcPanel::AddLength(uint16_t field, uint16_t unitLabel, bool isSigned)
{
    SV::NumericField* f = Controls().Add<SV::NumericField>(field);
    f->ChangeModifyHdl(LINK(this, TlcPanel, ModifyHdl));
    f->SetDecimalDigits(0);
    f->SetMin(isSigned ? -32000 : 0);
    f->SetMax(32000);
    m_fields.push_back(f);
    m_signed.push_back(isSigned);
    SV::FixedText* label = Controls().Add<SV::FixedText>(unitLabel);
    label->SetText(XUnit::GetUnitString(XUNIT_PIXEL));
    m_unitLabels.push_back(label);
    return f;
}

SV::PushButton* TlcPanel::AddApply(uint16_t id)
{
    m_apply = Controls().Add<SV::PushButton>(id);
    m_apply->Disable();
    return m_apply;
}

SV::FixedText* TlcPanel::AddText(uint16_t id)
{
    SV::FixedText* text = Controls().Add<SV::FixedText>(id);
    m_texts.push_back(text);
    return text;
}

int32_t TlcPanel::ModifyHdl(void*)
{
    // Panels without an "Apply!" button leave m_apply null.
    if (!m_updating && m_apply) m_apply->Enable();
    return 1;
}

// The caller passes the unit because "Apply!" may read the fields in another unit than m_unit. A
// missing field counts as 0.
double TlcPanel::Pixels(size_t field, const XLength& unit) const
{
    const SV::NumericField* f = GetField(field);
    return f ? GetPixelValue(*f, unit) : 0.0;
}

void TlcPanel::ShowPixels(size_t field, double pixels)
{
    SV::NumericField* f = GetField(field);
    if (!f) return;
    m_updating = true;
    // An empty field shows its value again only when it is set anew.
    if (f->GetText().Len() == 0) f->SV::NumericFormatter::SetValue(f->GetMin() - 1);
    SetPixelValue(*f, pixels, m_unit);
    m_updating = false;
}

// Covers only the fields added by AddLength, so a control such as the plate's angle must be
// handled by the caller. It clears m_updating at its end, and a caller that writes more fields
// afterwards has to set the flag again.
void TlcPanel::EnableFields(bool on, bool empty)
{
    m_updating = true;
    for (SV::NumericField* f : m_fields) {
        if (!f) continue;
        if (empty) f->SetText(SV::String());
        f->Enable(on);
    }
    for (SV::FixedText* t : m_unitLabels)
        if (t) t->Enable(on);
    for (SV::FixedText* t : m_texts)
        if (t) t->Enable(on);
    m_updating = false;
    if (m_apply) m_apply->Disable();
}

void TlcPanel::EnableWindow(bool ownInEdit, int32_t editState)
{
    // The window stays usable while the panel's own object is in edit, even though editState is
    // then not 0.
    if (ownInEdit) return;
    Enable(editState == 0);
}

// ------------------------------------------------------------ TlcSamplePanel

TlcSamplePanel::TlcSamplePanel(SV::Window* parent, const SV::ResId& resId, XControl* control)
    : TlcPanel(parent, resId, control)
{
    (void)AddText(1);
    m_tools = Controls().Add<SV::ToolBox>(1);
    m_tools->ChangeSelectHdl(LINK(this, TlcSamplePanel, SelectHdl));
    Controls().EndRecord();
}

TlcSamplePanel::~TlcSamplePanel() = default;

int32_t TlcSamplePanel::SelectHdl(SV::ToolBox* box)
{
    // Without a box the item is 0, which runs no command and is treated like a failed one.
    RunItem(box ? box->GetCurItemId() : 0);
    return 1;
}

void TlcSamplePanel::RunItem(uint16_t item)
{
    bool done = false;
    if (item == ITEM_SET)
        done = CreatePlate();
    else if (item == ITEM_DELETE)
        done = DeletePlate();
    if (!done && RefreshOnFailure()) UpdatePanel();
}

void TlcSamplePanel::UpdatePanel()
{
    if (!m_tools) return;
    // While something is in edit, a plate can be neither set nor deleted.
    if (!GetData() || !HasTlc() || EditState() != 0) {
        m_tools->EnableItem(ITEM_SET, false);
        m_tools->EnableItem(ITEM_DELETE, false);
        return;
    }
    // A shown plate rules out setting another, and it can be deleted only while selected.
    if (const RoiOverlay* plate = ShownPlate()) {
        m_tools->EnableItem(ITEM_SET, false);
        m_tools->EnableItem(ITEM_DELETE, plate->IsSelected());
        return;
    }
    // A plate placed but not shown leaves the tools as they are.
    if (RoiIsSet()) return;
    m_tools->EnableItem(ITEM_SET, true);
    m_tools->EnableItem(ITEM_DELETE, false);
}

// ------------------------------------------------------------- TlcPlatePanel

TlcPlatePanel::TlcPlatePanel(SV::Window* parent, const SV::ResId& resId, XControl* control,
                             bool unitAtClick)
    : TlcPanel(parent, resId, control), m_unitAtClick(unitAtClick)
{
    // The title, "A", "x", "y", "Dimensions", the two side names, "Angle".
    for (uint16_t id = 1; id <= 8; ++id)
        (void)AddText(id);
    // Corner A may lie left of or above the image.
    (void)AddLength(1, 11, true);
    (void)AddLength(2, 12, true);
    (void)AddLength(3, 13, false);
    (void)AddLength(4, 14, false);
    // Not part of m_fields, so UpdatePanel writes and enables it separately. Its values count in
    // tenths of a degree: 3600 is 360.0.
    m_angle = Controls().Add<SV::NumericField>(5);
    m_angle->SetDecimalDigits(1);
    m_angle->SetMin(0);
    m_angle->SetMax(3600);
    m_angle->ChangeModifyHdl(LINK(this, TlcPanel, ModifyHdl));
    (void)AddText(15); // "°"
    AddApply(1)->ChangeClickHdl(LINK(this, TlcPlatePanel, ApplyHdl));
    Controls().EndRecord();
}

TlcPlatePanel::~TlcPlatePanel() = default;

void TlcPlatePanel::UpdatePanel()
{
    // Done first because the return for a plate with fewer than four nodes leaves the rest of the
    // panel as it was.
    if (m_apply) m_apply->Disable();
    if (!GetData() || !HasTlc()) {
        EnableFields(false, true);
        m_updating = true;
        m_angle->SetText(SV::String());
        m_angle->Disable();
        m_updating = false;
        return;
    }
    const RoiOverlay* plate = StoredPlate();
    if (!plate || plate->DPoints().size() < 4) return;
    (void)UpdateUnit();
    // Digits and range have to fit the unit before the lengths are written into the fields.
    ShowUnit(true);
    const std::vector<DPoint>& n = plate->DPoints();
    // Nodes (10,20), (110,20), (110,70), (10,70) show x 10, y 20 and the sides 100 and 50.
    ShowPixels(FIELD_X, n[0].X());
    ShowPixels(FIELD_Y, n[0].Y());
    ShowPixels(FIELD_SIDE1, (n[1] - n[0]).Length());
    ShowPixels(FIELD_SIDE2, (n[3] - n[0]).Length());
    // ShowPixels has cleared the flag, so it is set again for the angle, whose changes also reach
    // ModifyHdl.
    m_updating = true;
    if (m_angle->GetText().Len() == 0) m_angle->SV::NumericFormatter::SetValue(-1);
    const int32_t tenths = TlcCommon::AngleTenths(TlcCommon::PlateAngle(*plate));
    // An angle that already stands in the field is not written again.
    if (tenths != m_angle->SV::NumericFormatter::GetValue())
        m_angle->SV::NumericFormatter::SetValue(tenths);
    m_angle->Enable();
    m_updating = false;
    EnableFields(true, false);
    EnableWindow(PlateInEdit(), EditState());
}

// On false the output is left untouched and ApplyHdl must not read the lengths.
bool TlcPlatePanel::ApplyUnit(XLength& unit) const
{
    if (!m_unitAtClick) {
        unit = m_unit;
        return true;
    }
    const GrayScaleImage* image = Image();
    if (!image) return false;
    unit = static_cast<const OutputView&>(*image).GetViewResolution();
    return true;
}

int32_t TlcPlatePanel::ApplyHdl(SV::PushButton*)
{
    XLength unit;
    if (!GetData() || !ApplyUnit(unit)) return 0;
    TlcCommon::PlateRequest request;
    request.posX = Pixels(FIELD_X, unit);
    request.posY = Pixels(FIELD_Y, unit);
    request.sideLength1 = Pixels(FIELD_SIDE1, unit);
    request.sideLength2 = Pixels(FIELD_SIDE2, unit);
    // The field is read in degrees, the request takes radians.
    request.angle = GdiUtil::GetDoubleValue(*m_angle) * TlcCommon::PANEL_RADIANS_PER_DEGREE;
    // When the command fails, the refresh replaces the typed values with those of the stored
    // plate.
    if (!ChangePlate(request)) UpdatePanel();
    return 1;
}

// ------------------------------------------------------ TlcRunDirectionPanel

TlcRunDirectionPanel::TlcRunDirectionPanel(SV::Window* parent, const SV::ResId& resId,
                                           XControl* control, size_t runs)
    : TlcPanel(parent, resId, control)
{
    for (uint16_t id = 1; id <= runs; ++id)
        (void)AddText(id);
    for (uint16_t id = 1; id <= runs; ++id)
        m_lists.push_back(Controls().Add<SV::ListBox>(id));
    Controls().EndRecord();
    for (size_t run = 0; run < m_lists.size(); ++run) {
        // Mask 15 is 1 + 2 + 4 + 8, all four directions. The side names are read once, with the
        // first list, and serve the later lists too.
        TlcCommon::FillDirections(*m_lists[run], DIRECTION(15), run == 0);
        m_lists[run]->ChangeSelectHdl(LINK(this, TlcRunDirectionPanel, SelectHdl));
    }
}

TlcRunDirectionPanel::~TlcRunDirectionPanel() = default;

int32_t TlcRunDirectionPanel::SelectHdl(SV::ListBox* box)
{
    XData* data = GetData();
    if (!data || !box) return 0;
    // The hook gets the chosen list as well, so that it can tell which run the user changed.
    if (ChangeDirections(*data, *box)) UpdatePanel();
    return 1;
}

void TlcRunDirectionPanel::UpdatePanel()
{
    const bool hasTlc = HasTlc();
    // Both conditions are needed: the hook takes the image by reference, and
    // TlcRunDirectionPanelOf dereferences its TLC data there without a check.
    if (const GrayScaleImage* image = Image(); hasTlc && image) ShowDirections(*image);
    const bool on = hasTlc && !RoiIsSet();
    for (SV::ListBox* list : m_lists)
        list->Enable(on);
}
