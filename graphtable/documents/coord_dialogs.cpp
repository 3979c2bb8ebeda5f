/*
 * Three modal dialogs over a CoordinateAxes: its default scales with their logarithm boxes, its
 * grid lines, and its zoomed range. SetFromAxes() fills a dialog and has to come before
 * SetToAxes(), which writes the outcome back. Limits are shown divided by the axis's unit factor
 * and multiplied by it again on the way back. In both scale dialogs m_filling is set while the
 * code itself changes fields, so that the modify handler ends an axis's automatic scaling for the
 * user's edits only. An axis that is still automatic is written back with equal limits, not with
 * the numbers shown.
 */
#include "graphtable/documents/coord_dialogs.h"

#include "graphtable/core/coordinate_axes.h"
#include "graphtable/documents/vlgt_resources.h"
#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/sound.h"

#include <algorithm>
#include <cmath>

namespace {

// The library's resources are current while a dialog is built.
SV::ResId DialogId(uint16_t id)
{
    VlgtResContext context;
    return VlgtResId(id);
}

// Smallest value allowed on a logarithmic axis. RefreshFields() replaces limits below it and
// Validate() rejects them, so both must use the same number.
constexpr double kLogMinimum = 1e-10;

int ScaleDigits(double low, double high, int divisor, int maximum, int otherwise)
{
    // The decimals follow from the scale step s. A step of 0.5 with divisor 10 gives log10(0.05) =
    // -1.3, rounded down to -2, so 2 digits; with divisor 1 it gives 1 digit. A step that needs no
    // decimals, or none above 0, yields otherwise.
    const double s = CoordinateAxes::CalcScaleDelta(low, high, 0);
    if (s > 0) {
        const double r = std::floor(std::log10(s / divisor));
        if (r < 0) return std::min(int(-r), maximum);
    }
    return otherwise;
}

int LogDigits(double v)
{
    if (v <= 0) return 0;
    // Dividing by 100 keeps two digits beyond the leading one: 0.5 gives log10(0.005) = -2.3,
    // rounded down to -3, so 3 digits, while 250 gives 0. Small values stop at 6 digits.
    const double r = std::floor(std::log10(v / 100));
    return r < 0 ? std::min(int(-r), 6) : 0;
}

} // namespace

// ---- DlgCoordScales ----

DlgCoordScales::DlgCoordScales(SV::Window* parent) : SV::ModalDialog(parent, DialogId(RID_DIALOG))
{
    // The context inside DialogId() ended with that call, in the base class initialiser, so the
    // controls need one of their own.
    VlgtResContext context;
    m_groupX = new SV::GroupBox(this, VlgtResId(1));
    m_groupY = new SV::GroupBox(this, VlgtResId(2));
    m_group3d = new SV::GroupBox(this, VlgtResId(3));
    for (int i = 0; i < 8; ++i)
        m_text[i] = new SV::FixedText(this, VlgtResId(uint16_t(i + 1)));
    for (int i = 0; i < 6; ++i)
        m_field[i] = new FloatField(this, VlgtResId(uint16_t(i + 1)));
    m_yLog = new SV::CheckBox(this, VlgtResId(1));
    m_xLog = new SV::CheckBox(this, VlgtResId(2));
    m_xAuto = new SV::CheckBox(this, VlgtResId(10));
    m_yAuto = new SV::CheckBox(this, VlgtResId(11));
    m_ok = new SV::OKButton(this, VlgtResId(1));
    m_cancel = new SV::CancelButton(this, VlgtResId(1));
    m_help = new SV::HelpButton(this, VlgtResId(1));
    FreeResource();
    m_xLog->ChangeClickHdl(LINK(this, DlgCoordScales, LogHdl));
    m_yLog->ChangeClickHdl(LINK(this, DlgCoordScales, LogHdl));
    for (int i = 0; i < 4; ++i)
        m_field[i]->ChangeModifyHdl(LINK(this, DlgCoordScales, ModifyHdl));
    GdiUtil::CenterOnParent(*this);
}

DlgCoordScales::~DlgCoordScales()
{
    delete m_help;
    delete m_cancel;
    delete m_ok;
    delete m_yAuto;
    delete m_xAuto;
    delete m_xLog;
    delete m_yLog;
    for (FloatField* f : m_field)
        delete f;
    for (SV::FixedText* t : m_text)
        delete t;
    delete m_group3d;
    delete m_groupY;
    delete m_groupX;
}

void DlgCoordScales::SetFromAxes(const CoordinateAxes& axes, uint16_t graphFlags)
{
    m_filling = true;
    m_groupX->SetText(axes.GetXLabel());
    m_groupY->SetText(axes.GetYLabel());
    const DRectangle& d = axes.GetDefaultRect();
    // A unit factor of 0 counts as 1 to avoid dividing by zero. With a factor of 1000 a right edge
    // of 5000 is shown as 5.
    const double fx = axes.GetXUnitFactor() != 0 ? axes.GetXUnitFactor() : 1.0;
    const double fy = axes.GetYUnitFactor() != 0 ? axes.GetYUnitFactor() : 1.0;
    m_xMin = d.Left() / fx;
    m_xMax = d.Right() / fx;
    m_yMax = d.Top() / fy;
    m_yMin = d.Bottom() / fy;
    const DRectangle& log = axes.GetLogBound();
    m_logX = log.Left() / fx;
    m_logY = log.Bottom() / fy;
    m_xDigits = ScaleDigits(m_xMin, m_xMax, 10, 4, 0);
    m_yDigits = ScaleDigits(m_yMin, m_yMax, 10, 4, 0);
    // A hidden logarithm box is still checked from the axes below and read by SetToAxes(), so the
    // axis keeps its present state although the user cannot change it.
    if (graphFlags & 0x2) {
        m_yLog->Disable();
        m_yLog->Hide();
    }
    if (graphFlags & 0x1) {
        m_xLog->Disable();
        m_xLog->Hide();
    }
    m_yLog->Check(axes.HasMapFlags(0x10000));
    m_xLog->Check(axes.HasMapFlags(0x1));
    m_xAuto->Check(!(axes.GetAllFlags() & CoordinateAxes::X_FIXED));
    m_yAuto->Check(!(axes.GetAllFlags() & CoordinateAxes::Y_FIXED));
    if (graphFlags & 0x4) {
        m_field[4]->ChangeDigits(0, true);
        m_field[5]->ChangeDigits(0, true);
        m_field[4]->SetValue(axes.Get3DPointRel().X());
        m_field[5]->SetValue(axes.Get3DPointRel().Y());
    } else {
        for (int i = 4; i < 8; ++i)
            m_text[i]->Hide();
        m_field[4]->Hide();
        m_field[5]->Hide();
        m_group3d->Hide();
        // Closes the gap left by the hidden 3D controls. The height is taken from the current
        // size, so every further call would shrink the window again: fill a dialog once.
        const SV::T_SIZE<short> size = GetSizePixel();
        SetSizePixel(SV::T_SIZE<short>(size.Width(), short(size.Height() - HEIGHT_3D)));
    }
    RefreshFields();
    m_filling = false;
}

void DlgCoordScales::ReadFields()
{
    m_xMin = m_field[0]->GetValue();
    m_xMax = m_field[1]->GetValue();
    m_yMin = m_field[2]->GetValue();
    m_yMax = m_field[3]->GetValue();
}

void DlgCoordScales::RefreshFields()
{
    // The former state is restored rather than cleared, because SetFromAxes() calls this in the
    // middle of its own filling.
    const bool filling = m_filling;
    m_filling = true;
    auto show = [](FloatField* field, double value, bool log, double bound, int digits) {
        if (log) {
            // A limit that has no usable logarithm gives way to the axis's bound: 0 with a bound
            // of 0.02 is shown as 0.02 with 4 digits.
            const double v = value < kLogMinimum ? bound : value;
            field->ChangeDigits(LogDigits(v), false);
            field->SetValue(v);
        } else {
            field->ChangeDigits(digits, false);
            field->SetValue(value);
        }
    };
    show(m_field[0], m_xMin, m_xLog->IsChecked(), m_logX, m_xDigits);
    show(m_field[1], m_xMax, m_xLog->IsChecked(), m_logX, m_xDigits);
    show(m_field[2], m_yMin, m_yLog->IsChecked(), m_logY, m_yDigits);
    show(m_field[3], m_yMax, m_yLog->IsChecked(), m_logY, m_yDigits);
    m_filling = filling;
}

int32_t DlgCoordScales::LogHdl(SV::CheckBox*)
{
    // Reading first keeps what the user has typed, as RefreshFields() writes the fields from the
    // members. A limit replaced by the bound is read back too, so it stays when the box is cleared
    // again.
    ReadFields();
    RefreshFields();
    return 0;
}

int32_t DlgCoordScales::ModifyHdl(FloatField* field)
{
    if (m_filling) return 0;
    if (field == m_field[0] || field == m_field[1]) m_xAuto->Check(false);
    if (field == m_field[2] || field == m_field[3]) m_yAuto->Check(false);
    return 0;
}

SV::String DlgCoordScales::Validate()
{
    ReadFields();
    SV::String message;
    // The order of the limits is tested on both axes before any logarithm, so the two kinds of
    // message do not mix. Equal limits on both axes pass this test.
    const bool xBad = m_xMax - m_xMin < 0;
    const bool yBad = m_yMax - m_yMin < 0;
    if (xBad || yBad) {
        if (m_xMax - m_xMin <= 0)
            message += m_groupX->GetText() + " : upper limit is below lower limit\n";
        if (m_yMax - m_yMin <= 0)
            message += m_groupY->GetText() + " : upper limit is below lower limit";
    } else if (m_xLog->IsChecked() && (m_xMin < kLogMinimum || m_xMax < kLogMinimum)) {
        message = m_groupX->GetText() + " : logarithm of non positive number\n";
    } else if (m_yLog->IsChecked() && (m_yMin < kLogMinimum || m_yMax < kLogMinimum)) {
        message = m_groupY->GetText() + " : logarithm of non positive number\n";
    }
    return message;
}

long DlgCoordScales::OK()
{
    SV::String message = Validate();
    if (message.IsEmpty()) return 1;
    SV::Sound::Beep();
    message.ConvertLineEnd();
    SV::MessBox(this, 16, SV::String(), message).Execute();
    return 0;
}

void DlgCoordScales::SetToAxes(CoordinateAxes& axes) const
{
    double xMin = m_field[0]->GetValue(), xMax = m_field[1]->GetValue();
    double yMin = m_field[2]->GetValue(), yMax = m_field[3]->GetValue();
    // An automatic axis is passed on as 0 to 0, whatever its fields show. The fields are read
    // directly because ReadFields() changes members and this method is const.
    if (m_xAuto->IsChecked()) xMin = xMax = 0;
    if (m_yAuto->IsChecked()) yMin = yMax = 0;
    const double fx = axes.GetXUnitFactor(), fy = axes.GetYUnitFactor();
    axes.SetDefaultRect(xMin * fx, yMax * fy, xMax * fx, yMin * fy);
    // The map flag and the pair Y_LOG and Y_LINEAR must change together. SetFromAxes() reads the
    // map flag alone, so a change to just the others would not show in the dialog. The x axis
    // below follows the same rule.
    if (m_yLog->IsChecked()) {
        axes.AddMapFlags(0x10000);
        axes.AddFlags(CoordinateAxes::Y_LOG);
        axes.ClearFlags(CoordinateAxes::Y_LINEAR);
    } else {
        axes.ClearMapFlags(0x10000);
        axes.ClearFlags(CoordinateAxes::Y_LOG);
        axes.AddFlags(CoordinateAxes::Y_LINEAR);
    }
    if (m_xLog->IsChecked()) {
        axes.AddMapFlags(0x1);
        axes.AddFlags(CoordinateAxes::X_LOG);
        axes.ClearFlags(CoordinateAxes::X_LINEAR);
    } else {
        axes.ClearMapFlags(0x1);
        axes.ClearFlags(CoordinateAxes::X_LOG);
        axes.AddFlags(CoordinateAxes::X_LINEAR);
    }
    // The field is visible only if SetFromAxes() was given flag 0x4; for other graphs the 3D point
    // stays as it was.
    if (m_field[4]->IsVisible())
        axes.Set3DPointRel(CoordinateAxes::Point(short(std::lround(m_field[4]->GetValue())),
                                                 short(std::lround(m_field[5]->GetValue()))));
}

// ---- DlgCoordGrid ----

DlgCoordGrid::DlgCoordGrid(SV::Window* parent) : SV::ModalDialog(parent, DialogId(RID_DIALOG))
{
    VlgtResContext context;
    m_horizontal = new SV::GroupBox(this, VlgtResId(1));
    m_vertical = new SV::GroupBox(this, VlgtResId(2));
    for (int i = 0; i < 6; ++i)
        m_button[i] = new SV::RadioButton(this, VlgtResId(uint16_t(i + 1)));
    m_ok = new SV::OKButton(this, VlgtResId(1));
    m_cancel = new SV::CancelButton(this, VlgtResId(1));
    m_help = new SV::HelpButton(this, VlgtResId(1));
    FreeResource();
    GdiUtil::CenterOnParent(*this);
}

DlgCoordGrid::~DlgCoordGrid()
{
    delete m_help;
    delete m_cancel;
    delete m_ok;
    for (SV::RadioButton* b : m_button)
        delete b;
    delete m_vertical;
    delete m_horizontal;
}

void DlgCoordGrid::SetFromAxes(const CoordinateAxes& axes)
{
    auto fill = [&](long grid, long major, int first) {
        // Both flags are tested before the grid flag alone, which they would satisfy too. In each
        // group of three, button 0 stands for no grid, 1 for grid with major flag and 2 for the
        // grid flag alone; a major flag without grid counts as none.
        const int state = axes.HasAllFlags(grid | major) ? 1 : axes.HasAllFlags(grid) ? 2 : 0;
        for (int i = 0; i < 3; ++i)
            m_button[first + i]->Check(i == state);
    };
    fill(CoordinateAxes::Y_GRID, CoordinateAxes::Y_GRID_MAJOR, 0);
    fill(CoordinateAxes::X_GRID, CoordinateAxes::X_GRID_MAJOR, 3);
}

void DlgCoordGrid::SetToAxes(CoordinateAxes& axes) const
{
    auto apply = [&](long grid, long major, int first) {
        if (m_button[first + 1]->IsChecked()) {
            axes.AddFlags(grid | major);
        } else if (m_button[first + 2]->IsChecked()) {
            axes.AddFlags(grid);
            // Without this an axis that had both flags would keep them, and come up as button 1
            // next time.
            axes.ClearFlags(major);
        } else {
            axes.ClearFlags(grid | major);
        }
    };
    apply(CoordinateAxes::Y_GRID, CoordinateAxes::Y_GRID_MAJOR, 0);
    apply(CoordinateAxes::X_GRID, CoordinateAxes::X_GRID_MAJOR, 3);
}

// ---- DlgZoomScales ----

DlgZoomScales::DlgZoomScales(SV::Window* parent) : SV::ModalDialog(parent, DialogId(RID_DIALOG))
{
    VlgtResContext context;
    m_groupX = new SV::GroupBox(this, VlgtResId(1));
    m_groupY = new SV::GroupBox(this, VlgtResId(2));
    for (int i = 0; i < 4; ++i)
        m_text[i] = new SV::FixedText(this, VlgtResId(uint16_t(i + 1)));
    for (int i = 0; i < 4; ++i)
        m_field[i] = new FloatField(this, VlgtResId(uint16_t(i + 1)));
    m_ok = new SV::OKButton(this, VlgtResId(1));
    m_cancel = new SV::CancelButton(this, VlgtResId(1));
    m_help = new SV::HelpButton(this, VlgtResId(1));
    FreeResource();
    for (FloatField* f : m_field)
        f->ChangeModifyHdl(LINK(this, DlgZoomScales, ModifyHdl));
    GdiUtil::CenterOnParent(*this);
}

DlgZoomScales::~DlgZoomScales()
{
    delete m_help;
    delete m_cancel;
    delete m_ok;
    for (FloatField* f : m_field)
        delete f;
    for (SV::FixedText* t : m_text)
        delete t;
    delete m_groupY;
    delete m_groupX;
}

void DlgZoomScales::SetFromAxes(const CoordinateAxes& axes)
{
    m_filling = true;
    m_groupX->SetText(axes.GetXLabel());
    m_groupY->SetText(axes.GetYLabel());
    const DRectangle& d = axes.DataRect();
    const double fx = axes.GetXUnitFactor() != 0 ? axes.GetXUnitFactor() : 1.0;
    const double fy = axes.GetYUnitFactor() != 0 ? axes.GetYUnitFactor() : 1.0;
    const double xMin = d.Left() / fx, xMax = d.Right() / fx;
    const double yMin = d.Bottom() / fy, yMax = d.Top() / fy;
    // Finer defaults than in DlgCoordScales: a step of 0.05 gives 2 digits, up to 8 are allowed,
    // and a step of 20, which needs no decimals, still shows 2.
    m_xDigits = ScaleDigits(xMin, xMax, 1, 8, 2);
    m_yDigits = ScaleDigits(yMin, yMax, 1, 8, 2);
    m_field[0]->ChangeDigits(m_xDigits, false);
    m_field[1]->ChangeDigits(m_xDigits, false);
    m_field[2]->ChangeDigits(m_yDigits, false);
    m_field[3]->ChangeDigits(m_yDigits, false);
    m_field[0]->SetValue(xMin);
    m_field[1]->SetValue(xMax);
    m_field[2]->SetValue(yMin);
    m_field[3]->SetValue(yMax);
    // No control shows this state here: once a limit is edited, the axis stays fixed until the
    // dialog is filled again.
    m_xAuto = !(axes.GetAllFlags() & CoordinateAxes::X_FIXED);
    m_yAuto = !(axes.GetAllFlags() & CoordinateAxes::Y_FIXED);
    m_filling = false;
}

int32_t DlgZoomScales::ModifyHdl(FloatField* field)
{
    if (m_filling) return 0;
    if (field == m_field[0] || field == m_field[1]) m_xAuto = false;
    if (field == m_field[2] || field == m_field[3]) m_yAuto = false;
    return 0;
}

void DlgZoomScales::SetToAxes(CoordinateAxes& axes) const
{
    double xMin = m_field[0]->GetValue(), xMax = m_field[1]->GetValue();
    double yMin = m_field[2]->GetValue(), yMax = m_field[3]->GetValue();
    // Equal limits select the unscaling branches below, so an axis the user has not touched is not
    // fixed to the rounded numbers in its fields.
    if (m_xAuto) xMin = xMax = 0;
    if (m_yAuto) yMin = yMax = 0;
    xMin *= axes.GetXUnitFactor();
    xMax *= axes.GetXUnitFactor();
    yMin *= axes.GetYUnitFactor();
    yMax *= axes.GetYUnitFactor();
    // Typed limits that are equal, such as 3 and 3, unscale as well. With the lower limit above
    // the upper one neither branch applies and the axis is left as it is; the same holds for x.
    if (yMin < yMax)
        axes.ScaleY(yMin, yMax);
    else if (yMin == yMax)
        axes.Unscale();
    if (xMax > xMin)
        axes.ScaleX(xMin, xMax);
    else if (xMin == xMax)
        axes.UnscaleX(-1);
}
