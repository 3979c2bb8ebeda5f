/*
 * Holds a pixel size for each of three image areas, one of them current, and shows it with the
 * bars added, converted to the chosen unit and resolution. The sizes in m_exportSize leave the
 * bars out and are the reference: RefreshSizes writes the fields from them, and typed values come
 * back through ModifyHdl, which keeps the aspect ratio. While code sets the fields, m_refreshing
 * is on and ModifyHdl returns at once. Sizes and ratios have to be filled before SetData, which
 * displays them; GetData hands the settings and the final size to the command.
 */
#include "image/output/export/dlg_dib_export.h"

#include "gui/gdi_util.h"
#include "gui/x_output.h"
#include "image/output/export/dib_export_command.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>
#include <cmath>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3, since the cast itself cuts towards
// zero.
long RoundAway(double v)
{
    return long(v < 0 ? v - 0.5 : v + 0.5);
}

// Both ends belong to the range, so 0 to 511 gives 512; an EMPTY end on either side gives 0.
int32_t Extent(int32_t low, int32_t high)
{
    return low == LRect::EMPTY || high == LRect::EMPTY ? 0 : high - low + 1;
}

// The scale between a field's integer value and its shown number: 2 digits give 100, so a value of
// 254 reads 2.54.
int32_t Power10(int digits)
{
    int32_t s = 1;
    for (int i = 0; i < digits; ++i)
        s *= 10;
    return s;
}

} // namespace

DlgDIBExport::DlgDIBExport(SV::Window* parent, const SV::ResId& resource, long flags)
    : SV::ModalDialog(parent, resource), m_parameter(9), m_flags(flags)
{
    // Ids repeat across control kinds, so a number only identifies a control together with its
    // class; the resource has to use the same pairs.
    m_widthText = new SV::FixedText(this, SV::ResId(1));
    m_heightText = new SV::FixedText(this, SV::ResId(2));
    m_width = new SV::MetricField(this, SV::ResId(1));
    m_height = new SV::MetricField(this, SV::ResId(2));
    m_unit = new SV::ListBox(this, SV::ResId(3));
    m_dpi = new SV::MetricField(this, SV::ResId(3));
    m_original = new SV::PushButton(this, SV::ResId(1));
    m_sizeGroup = new SV::GroupBox(this, SV::ResId(1));
    m_area = new SV::ListBox(this, SV::ResId(1));
    m_pictures = new SV::ListBox(this, SV::ResId(2));
    m_overlays = new SV::CheckBox(this, SV::ResId(1));
    m_underlay = new SV::CheckBox(this, SV::ResId(3));
    m_grayscale = new SV::CheckBox(this, SV::ResId(4));
    m_overexposed = new SV::CheckBox(this, SV::ResId(2));
    m_dataGroup = new SV::GroupBox(this, SV::ResId(2));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    m_width->SetCustomUnitText(SV::String("pixel"));
    m_height->SetCustomUnitText(SV::String("pixel"));
    m_dpi->SetUnit(SV::FUNIT_CUSTOM);
    m_dpi->SetCustomUnitText(SV::String("dpi"));
    m_dpi->SetMin(50);
    m_dpi->SetMax(1000);
    m_dpi->SetSpinSize(10);
    m_unit->ChangeSelectHdl(LINK(this, DlgDIBExport, UnitSelectHdl));
    m_area->ChangeSelectHdl(LINK(this, DlgDIBExport, AreaSelectHdl));
    m_pictures->ChangeSelectHdl(LINK(this, DlgDIBExport, DibSelectHdl));
    for (SV::CheckBox* box : {m_overlays, m_underlay, m_grayscale, m_overexposed})
        box->ChangeClickHdl(LINK(this, DlgDIBExport, ClickHdl));
    for (SV::MetricField* field : {m_width, m_height, m_dpi})
        field->ChangeModifyHdl(LINK(this, DlgDIBExport, ModifyHdl));
    m_original->ChangeClickHdl(LINK(this, DlgDIBExport, OriginalSettingsHdl));
    // Needs the controls created above, as it shows, hides and enables them.
    ApplyFlags();
    GdiUtil::CenterOnParent(*this);
}

DlgDIBExport::~DlgDIBExport()
{
    // Turned on first so that a ModifyHdl call arriving during the deletions returns before it
    // touches a deleted field.
    m_refreshing = true;
    delete m_widthText;
    delete m_heightText;
    delete m_width;
    delete m_height;
    delete m_unit;
    delete m_dpi;
    delete m_original;
    delete m_sizeGroup;
    delete m_area;
    delete m_pictures;
    delete m_overlays;
    delete m_underlay;
    delete m_grayscale;
    delete m_overexposed;
    delete m_dataGroup;
    delete m_ok;
    delete m_cancel;
}

void DlgDIBExport::ApplyFlags()
{
    auto show = [](SV::Window* w, bool on) {
        w->Show(on);
        w->Enable(on);
    };
    show(m_overlays, HasAllFlags(FLAG_OVERLAYS));
    show(m_underlay, HasAllFlags(FLAG_OVERLAYS));
    show(m_grayscale, HasAllFlags(FLAG_GRADBARS));
    show(m_overexposed, HasAllFlags(FLAG_OVEREXPOSED));
    show(m_pictures, HasAllFlags(FLAG_PICTURES));
    // The underlay only matters with overlays, so the enabling done by show above is narrowed here
    // to the current overlay setting.
    if (HasAllFlags(FLAG_OVERLAYS)) m_underlay->Enable(m_parameter.GetWithOverlays());
}

void DlgDIBExport::AddFlags(long flags)
{
    m_flags |= flags;
    ApplyFlags();
}

void DlgDIBExport::ClearFlags(long flags)
{
    m_flags &= ~flags;
    ApplyFlags();
}

// Slot 0 is the raw data area, 1 the full data area and 2 the bounding area with overlays; callers
// have to fill the slots in this order. The ratio is width over height without bars. Other slot
// numbers are ignored.
void DlgDIBExport::SetRatio(int slot, const SV::Fraction& ratio)
{
    if (slot >= 0 && slot < 3) m_ratio[slot] = ratio;
}

void DlgDIBExport::SetOriginalSize(int slot, const LSize& size)
{
    if (slot >= 0 && slot < 3) m_originalSize[slot] = size;
}

void DlgDIBExport::SetExportSize(int slot, const LSize& size)
{
    if (slot >= 0 && slot < 3) m_exportSize[slot] = size;
}

DlgDIBExport::LSize DlgDIBExport::GetExportSize() const
{
    // The stored size has no bars, so they are added on every call and follow the current settings
    // and resolution.
    const LSize& s = m_exportSize[m_areaIndex];
    return LSize(int32_t(s.Width() + m_parameter.GetBarWidthPixel()),
                 int32_t(s.Height() + m_parameter.GetBarHeightPixel()));
}

// Turns the field's scaled integer into pixels. In millimetres with one digit, a value of 254
// means 25.4 mm, which at 100 dpi is 254 * 100 / (10 * 25.4) = 100 pixels. The digits set on the
// field must belong to the unit in the parameter, which UnitSelectHdl ensures by changing both.
long DlgDIBExport::GetPixelValue(SV::MetricField& field) const
{
    const double v = field.GetValue();
    const double s = Power10(field.GetDecimalDigits());
    const double dpi = std::max<int32_t>(m_dpi->GetValue(), 1);
    switch (m_parameter.GetUnit()) {
    case 1:
        return RoundAway(v * dpi / (s * 25.4));
    case 2:
        return RoundAway(v * dpi / (s * 2.54));
    case 3:
        return RoundAway(v * dpi / s);
    default:
        return RoundAway(v / s);
    }
}

// The inverse of GetPixelValue: 100 pixels at 100 dpi in millimetres with one digit give 254. The
// result is rounded to the field's digits, so reading it back may differ slightly from the pixels
// passed in.
void DlgDIBExport::SetPixelValue(SV::MetricField& field, long pixels)
{
    const double p = double(pixels);
    const double s = Power10(field.GetDecimalDigits());
    // At least 1, because the length units divide by it.
    const double dpi = std::max<int32_t>(m_dpi->GetValue(), 1);
    double v;
    switch (m_parameter.GetUnit()) {
    case 1:
        v = p * s * 25.4 / dpi;
        break;
    case 2:
        v = p * s * 2.54 / dpi;
        break;
    case 3:
        v = p * s / dpi;
        break;
    default:
        v = p * s;
        break;
    }
    // The field takes 32 bits, so a larger result is limited instead of wrapping.
    field.SetValue(int32_t(std::clamp<long>(RoundAway(v), INT32_MIN, INT32_MAX)));
}

void DlgDIBExport::RefreshSizes()
{
    // The earlier state is restored rather than cleared, so a caller that has already turned the
    // guard on keeps it.
    const bool was = m_refreshing;
    m_refreshing = true;
    const LSize& s = m_exportSize[m_areaIndex];
    SetPixelValue(*m_width, s.Width() + m_parameter.GetBarWidthPixel());
    SetPixelValue(*m_height, s.Height() + m_parameter.GetBarHeightPixel());
    m_refreshing = was;
}

// Maps the list position to the unit code of the parameter: 0 to 1 (mm), 1 to 2 (cm), 2 to 3
// (inch), anything else to 0 (pixels). The list argument is not used, so other methods call this
// with null after selecting an entry.
int32_t DlgDIBExport::UnitSelectHdl(SV::ListBox*)
{
    SV::FieldUnit unit = SV::FUNIT_CUSTOM;
    uint16_t digits = 0;
    int32_t step = 1;
    short code = 0;
    switch (m_unit->GetSelectEntryPos()) {
    case 0:
        // The step is in scaled units: 10 with one digit is 1.0 mm, as 100 with two digits is 1.00
        // cm or inch.
        unit = SV::FUNIT_MM, digits = 1, step = 10, code = 1;
        break;
    case 1:
        unit = SV::FUNIT_CM, digits = 2, step = 100, code = 2;
        break;
    case 2:
        unit = SV::FUNIT_INCH, digits = 2, step = 100, code = 3;
        break;
    default:
        break;
    }
    m_parameter.SetUnit(code);
    const bool was = m_refreshing;
    m_refreshing = true;
    for (SV::MetricField* f : {m_width, m_height}) {
        f->SetUnit(unit);
        f->SetDecimalDigits(digits);
        f->SetSpinSize(step);
        f->SetMin(0);
        f->SetMax(INT32_MAX);
    }
    m_refreshing = was;
    // Converts from the stored pixels again, so a change of unit alters only the display and not
    // the export size.
    RefreshSizes();
    return 1;
}

int32_t DlgDIBExport::AreaSelectHdl(SV::ListBox*)
{
    if (m_area->GetSelectEntryPos() == 1) {
        m_parameter.SetArea(1);
        m_areaIndex = 0;
    } else {
        m_parameter.SetArea(0);
        // The whole image has two slots, because overlays may reach beyond the image and then the
        // bounding area sets the size.
        m_areaIndex = m_parameter.GetWithOverlays() ? 2 : 1;
    }
    RefreshSizes();
    return 1;
}

int32_t DlgDIBExport::DibSelectHdl(SV::ListBox*)
{
    // The first entry stands for index -1, so entry 1 is picture 0; SetData adds the 1 back.
    m_parameter.SetDibIndex(short(int(m_pictures->GetSelectEntryPos()) - 1));
    return 1;
}

int32_t DlgDIBExport::ClickHdl(SV::CheckBox*)
{
    // Only boxes whose flag is set are read; settings of the other boxes keep the values SetData
    // brought in.
    if (HasAllFlags(FLAG_OVERLAYS)) {
        m_parameter.SetWithOverlays(m_overlays->IsChecked());
        m_parameter.SetUnderlayWhite(m_underlay->IsChecked());
    }
    if (HasAllFlags(FLAG_GRADBARS)) m_parameter.SetGradBars(m_grayscale->IsChecked());
    if (HasAllFlags(FLAG_OVEREXPOSED)) m_parameter.SetWithOverexposed(m_overexposed->IsChecked());
    m_underlay->Enable(m_parameter.GetWithOverlays());
    // Overlays switch between slots 1 and 2 and the grey-scale bar changes the shown size, so slot
    // and fields are worked out again.
    AreaSelectHdl(nullptr);
    return 1;
}

// Takes over a typed value. The ratio applies to the image alone, so the bars are taken off before
// and put back after: with bars of 35 pixels and a ratio of 2, a width of 835 gives (835 - 35) / 2
// + 35 = 435 as height.
int32_t DlgDIBExport::ModifyHdl(SV::MetricField* field)
{
    if (m_refreshing) return 1;
    m_refreshing = true;
    const long bw = m_parameter.GetBarWidthPixel(), bh = m_parameter.GetBarHeightPixel();
    const double r = m_ratio[m_areaIndex].ToDouble();
    long w = GetPixelValue(*m_width), h = GetPixelValue(*m_height);
    if (field == m_width) {
        // A ratio of zero, as an image without width has, leaves the height as it is instead of
        // dividing by it.
        h = r > 0 ? RoundAway(double(w - bw) / r) + bh : h;
        SetPixelValue(*m_height, h);
    } else if (field == m_height) {
        w = RoundAway(double(h - bh) * r) + bw;
        SetPixelValue(*m_width, w);
    } else if (field == m_dpi) {
        // The fields keep their numbers, so in a length unit a new resolution changes the pixel
        // count, while in pixels it stays the same.
        m_parameter.SetDpi(short(std::clamp<int32_t>(m_dpi->GetValue(), 1, 32767)));
        w = GetPixelValue(*m_width);
        h = GetPixelValue(*m_height);
    }
    // Only the current slot takes the new size; an entry smaller than the bars gives 0 rather than
    // a negative size.
    m_exportSize[m_areaIndex] = LSize(int32_t(std::clamp<long>(w - bw, 0, INT32_MAX)),
                                      int32_t(std::clamp<long>(h - bh, 0, INT32_MAX)));
    m_refreshing = false;
    return 1;
}

int32_t DlgDIBExport::OriginalSettingsHdl(SV::PushButton*)
{
    if (m_originalPixelSize.Width() > 0) {
        // The pixel size is in millimetres: 0.254 mm gives 25.4 / 0.254 = 100 dpi, at which the
        // print has the image's real size.
        m_parameter.SetDpi(short(std::floor(25.4 / m_originalPixelSize.Width() + 0.5)));
        const bool was = m_refreshing;
        m_refreshing = true;
        m_dpi->SetValue(m_parameter.GetDpi());
        m_refreshing = was;
    }
    // Position 3 selects pixels, and the explicit handler call sets the field format and the unit
    // code to match.
    m_unit->SelectEntryPos(3);
    UnitSelectHdl(nullptr);
    m_exportSize[m_areaIndex] = m_originalSize[m_areaIndex];
    RefreshSizes();
    return 1;
}

void DlgDIBExport::SetData(const DIBExportParameter& parameter)
{
    m_parameter = parameter;
    const bool was = m_refreshing;
    m_refreshing = true;
    // The resolution goes in before the unit handler at the end, because the conversion to lengths
    // reads this field.
    m_dpi->SetValue(parameter.GetDpi());
    m_refreshing = was;
    m_overlays->Check(parameter.GetWithOverlays());
    m_grayscale->Check(parameter.GetGradBars());
    m_overexposed->Check(parameter.GetWithOverexposed());
    m_underlay->Check(parameter.GetUnderlayWhite());
    ApplyFlags();
    if (parameter.GetArea() == 1) {
        m_area->SelectEntryPos(1);
        m_areaIndex = 0;
    } else {
        m_area->SelectEntryPos(0);
        m_areaIndex = parameter.GetWithOverlays() ? 2 : 1;
    }
    if (m_pictures->GetEntryCount() > 0)
        m_pictures->SelectEntryPos(uint16_t(std::max(parameter.GetDibIndex() + 1, 0)));
    const short unit = parameter.GetUnit();
    m_unit->SelectEntryPos(unit == 1 ? 0 : unit == 2 ? 1 : unit == 3 ? 2 : 3);
    // Comes last: it writes the size fields using the slot, bars and resolution set above.
    UnitSelectHdl(nullptr);
}

void DlgDIBExport::GetData(DIBExportParameter& parameter, DIBExportCommand* command) const
{
    parameter = m_parameter;
    if (command) command->SetExportSize(GetExportSize());
}

void DlgDIBExport::SetData(const XOutput& output, const DIBExportParameter& parameter)
{
    const LRect rects[3] = {output.GetRawDataRect(), output.GetFullDataRect(),
                            output.GetBoundRect()};
    const double p = output.GetPixelSize();
    for (int slot = 0; slot < 3; ++slot) {
        int32_t w = Extent(rects[slot].Left(), rects[slot].Right());
        int32_t h = Extent(rects[slot].Top(), rects[slot].Bottom());
        // This bit of the rotation code exchanges the sides, so ratio and sizes describe the image
        // as it is shown.
        if (output.GetRotOp() & 2) std::swap(w, h);
        // The height is at least 1 to avoid a zero denominator.
        m_ratio[slot] = SV::Fraction(w, std::max(h, 1));
        m_originalSize[slot] = LSize(w, h);
        if (p > 0) {
            const double dpi = parameter.GetDpi();
            // Keeps the real size at the chosen resolution: 512 pixels of 0.127 mm at 100 dpi
            // become 256. Without a known pixel size, the image pixels are taken one to one.
            m_exportSize[slot] = LSize(int32_t(RoundAway(dpi * w * p / 25.4)),
                                       int32_t(RoundAway(dpi * h * p / 25.4)));
        } else {
            m_exportSize[slot] = LSize(w, h);
        }
    }
    m_originalPixelSize = DSize(p, p);
    // The slots have to be filled by now, since this call displays the current one.
    SetData(parameter);
}

void DlgDIBExport::GetData(const XOutput& output, DIBExportParameter& parameter,
                           DIBExportCommand* command) const
{
    // Fills the parameter first, as the bars and the area below are read from it; without a
    // command, nothing more is done.
    GetData(parameter, command);
    if (!command) return;
    const LSize size = GetExportSize();
    const long bw = parameter.GetBarWidthPixel(), bh = parameter.GetBarHeightPixel();
    // The rectangle is inclusive and leaves out the bars to the right and below: a total width of
    // 835 with a bar of 35 gives 799.
    const short right = size.Width() == 0 ? SRect::EMPTY : short(size.Width() - 1 - bw);
    const short bottom = size.Height() == 0 ? SRect::EMPTY : short(size.Height() - 1 - bh);
    SRect dev(0, 0, right, bottom);
    if (parameter.GetArea() == 1) {
        command->SetExportRawRect(output.GetRawDataRect());
    } else {
        command->SetExportRawRect(output.GetFullDataRect());
        if (parameter.GetWithOverlays()) {
            XOutput scratch;
            scratch.SetRotOp(output.GetRotOp());
            // With overlays the bounding area fills the space, so the image takes only part of it;
            // mapping the full data rectangle through the same rotation and scaling finds that
            // part.
            scratch.SetupWorkArea(output.GetBoundRect(), dev, 1, 0);
            dev = scratch.toDevice(output.GetFullDataRect());
        }
    }
    command->SetExportDevRect(dev);
}
