#include "modules/2d-densitometry/integration_dialogs.h"

#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "gui/x_output.h"
#include "image/bitmap/dib_view_interface.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/raw/image_raw_access.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>

namespace {

// Whether the dialog colours the integrated area; kept for the process.
bool g_colorIntegrated = true;

} // namespace

// --- limits ------------------------------------------------------------------------

void IntLimitsDialog::LimitsWin::drawLines()
{
    HistoWin::drawLines();
}

IntLimitsDialog::IntLimitsDialog(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_INT_LIMITS))
{
    m_histoWin = new LimitsWin(this, SV::ResId(1));
    m_lowerLabel = new SV::FixedText(this, SV::ResId(1));
    m_lowerField = new SV::NumericField(this, SV::ResId(1));
    m_upperLabel = new SV::FixedText(this, SV::ResId(2));
    m_upperField = new SV::NumericField(this, SV::ResId(2));
    m_colorGroup = new SV::GroupBox(this, SV::ResId(1));
    m_integrated = new SV::RadioButton(this, SV::ResId(1));
    m_notIntegrated = new SV::RadioButton(this, SV::ResId(2));
    m_fullRange = new SV::PushButton(this, SV::ResId(1));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    m_lowerField->SetMin(0);
    m_upperField->SetMin(0);
    (g_colorIntegrated ? m_integrated : m_notIntegrated)->Check(true);
    m_histoWin->ChangeRangeHdl(LINK(this, IntLimitsDialog, RangeChanged));
    m_lowerField->ChangeModifyHdl(LINK(this, IntLimitsDialog, LowerModified));
    m_upperField->ChangeModifyHdl(LINK(this, IntLimitsDialog, UpperModified));
    m_integrated->ChangeClickHdl(LINK(this, IntLimitsDialog, ColorClicked));
    m_notIntegrated->ChangeClickHdl(LINK(this, IntLimitsDialog, ColorClicked));
    m_fullRange->ChangeClickHdl(LINK(this, IntLimitsDialog, FullRange));
    GdiUtil::PlaceWindowAtMousePos(*this);
}

IntLimitsDialog::~IntLimitsDialog()
{
    // The preview goes with the dialog: the view is painted without it.
    if (m_view) m_view->RemovePaintHdl(LINK(this, IntLimitsDialog, PaintPreview));
    if (m_image && m_view) m_image->Invalidate();
    delete m_cancel;
    delete m_ok;
    delete m_fullRange;
    delete m_notIntegrated;
    delete m_integrated;
    delete m_colorGroup;
    delete m_upperField;
    delete m_upperLabel;
    delete m_lowerField;
    delete m_lowerLabel;
    delete m_histoWin;
}

bool IntLimitsDialog::ColorsIntegrated()
{
    return g_colorIntegrated;
}

int IntLimitsDialog::ScaleFactor(int64_t highestCount, long height)
{
    int f = 1;
    while (f < 0x8000 && (highestCount + f) / (2 * int64_t(f)) > height)
        f *= 2;
    return f;
}

void IntLimitsDialog::FillLookUp()
{
    for (size_t i = 0; i < m_lookUp.size(); ++i)
        m_lookUp[i] = long(i) >= m_lower && long(i) <= m_upper ? 1 : 0;
}

void IntLimitsDialog::SetHistogram(const Histogram& histogram)
{
    m_histogram = histogram;
    const int32_t levels = m_histogram.GetLevels();
    m_lookUp.assign(size_t(std::max<int32_t>(levels, 0)), 0);
    m_upper = std::min<long>(m_upper, long(levels) - 1);
    m_lowerField->SetMax(int32_t(m_upper));
    m_upperField->SetMax(int32_t(m_upper));
    FillLookUp();
    // The highest count leaves out the lowest and the highest level.
    int64_t highest = 0;
    for (int32_t i = 1; i + 1 < levels; ++i)
        highest = std::max<int64_t>(highest, m_histogram[i]);
    m_scale = ScaleFactor(highest, long(m_histoWin->GetOutputSizePixel().Height()));
    m_histoWin->SetHistogram(&m_histogram, m_scale, false);
    Update(true);
}

void IntLimitsDialog::Update(bool rewriteFields)
{
    m_updating = true;
    if (rewriteFields) {
        m_lowerField->SetValue(int32_t(m_lower));
        m_upperField->SetValue(int32_t(m_upper));
    }
    m_histoWin->SetRange(m_lower, m_upper);
    if (m_lookUp.size() > 1) {
        FillLookUp();
        if (m_view) {
            BuildPreview();
            m_image->Invalidate();
        }
    }
    m_updating = false;
}

void IntLimitsDialog::SetPreview(GrayScaleImage* image, const ImageLineList& lines)
{
    if (m_view) m_view->RemovePaintHdl(LINK(this, IntLimitsDialog, PaintPreview));
    m_image = image;
    m_view = image ? image->getDIBViewInterface() : nullptr;
    m_lines = lines;
    m_marked.clear();
    if (m_view) m_view->AddPaintHdl(LINK(this, IntLimitsDialog, PaintPreview));
}

void IntLimitsDialog::BuildPreview()
{
    m_marked.clear();
    const std::shared_ptr<GrayScaleImageRawData> raw =
        m_image ? m_image->GetImageRawData() : nullptr;
    const std::shared_ptr<ImageRawAccess> access = raw ? raw->GetRawAccess() : nullptr;
    if (!access) return;
    const int bytes = access->getBytesPerPixel();
    if (bytes != 1 && bytes != 2) return;
    // Only the visible part of the region is marked: a marker move costs
    // the pixels on the screen, not the region's.
    const SV::T_RECTANGLE<int32_t> seen = m_image->GetOutput().GetRawWorkRect().GetIntersection(
        SV::T_RECTANGLE<int32_t>(0, 0, access->getWidth() - 1, access->getHeight() - 1));
    if (seen.IsEmpty()) return;
    const bool integrated = ColorsIntegrated();
    const long lower = m_lower, upper = m_upper;
    for (const ImageLineSegment& run : m_lines) {
        const int32_t y = run.GetY();
        if (y < seen.Top() || y > seen.Bottom()) continue;
        const int32_t xs = std::max(run.GetXs(), seen.Left());
        const int32_t xe = std::min(run.GetXe(), seen.Right());
        if (xe < xs) continue;
        const void* line = access->getLine(y);
        if (!line) continue;
        const auto* p8 = static_cast<const uint8_t*>(line);
        const auto* p16 = static_cast<const uint16_t*>(line);
        int32_t start = -1;
        for (int32_t x = xs; x <= xe; ++x) {
            const long level = bytes == 1 ? long(p8[x]) : long(p16[x]);
            const bool marked = (level >= lower && level <= upper) == integrated;
            if (marked && start < 0) start = x;
            if (!marked && start >= 0) {
                m_marked.emplace_back(y, start, x - 1);
                start = -1;
            }
        }
        if (start >= 0) m_marked.emplace_back(y, start, xe);
    }
}

int32_t IntLimitsDialog::PaintPreview(XOutput* output)
{
    SV::OutputDevice* device = output ? output->GetOutputDevice() : nullptr;
    if (!device || m_marked.empty()) return 0;
    const SV::Color colour = ColorsIntegrated() ? SV::Color(0, 0x8000, 0) : SV::Color(0xFFFF, 0, 0);
    const SV::Pen pen = device->ChangePen(SV::Pen(SV::PEN_NULL));
    const SV::Brush brush = device->ChangeFillInBrush(SV::Brush(colour));
    for (const ImageLineSegment& run : m_marked) {
        // The run's pixels from their top-left corners to the corner after
        // the last one.
        const SV::T_POINT<short> a =
            output->toDevice(SV::T_POINT<int32_t>(run.GetXs(), run.GetY()));
        const SV::T_POINT<short> b =
            output->toDevice(SV::T_POINT<int32_t>(run.GetXe() + 1, run.GetY() + 1));
        device->DrawRect(SV::T_RECTANGLE<short>(std::min(a.X(), b.X()), std::min(a.Y(), b.Y()),
                                                short(std::max(a.X(), b.X()) - 1),
                                                short(std::max(a.Y(), b.Y()) - 1)));
    }
    (void)device->ChangeFillInBrush(brush);
    (void)device->ChangePen(pen);
    return 0;
}

int32_t IntLimitsDialog::RangeChanged(HistoWin* window)
{
    m_lower = window->GetLowerLevel();
    m_upper = window->GetUpperLevel();
    Update(true);
    return 0;
}

int32_t IntLimitsDialog::LowerModified(SV::NumericField* field)
{
    if (m_updating) return 0;
    m_lower = std::min<long>(field->GetValue(), m_upper);
    Update(false);
    return 0;
}

int32_t IntLimitsDialog::UpperModified(SV::NumericField* field)
{
    if (m_updating) return 0;
    m_upper = std::max<long>(field->GetValue(), m_lower);
    Update(false);
    return 0;
}

int32_t IntLimitsDialog::FullRange(SV::PushButton*)
{
    m_lower = 0;
    m_upper = long(m_histogram.GetLevels()) - 1;
    Update(true);
    return 0;
}

int32_t IntLimitsDialog::ColorClicked(SV::RadioButton* button)
{
    g_colorIntegrated = button == m_integrated;
    Update(true);
    return 0;
}

// --- local background -------------------------------------------------------------

LocalBkgDlg::LocalBkgDlg(SV::Window* parent) : SV::ModalDialog(parent, SV::ResId(RID_DLG_LOCAL_BKG))
{
    m_shapeGroup = new SV::GroupBox(this, SV::ResId(1));
    for (int i = 0; i < 3; ++i) {
        m_shapes[i] = new SV::RadioButton(this, SV::ResId(uint16_t(i + 1)));
        m_shapes[i]->ChangeClickHdl(LINK(this, LocalBkgDlg, ShapeClicked));
    }
    m_widthGroup = new SV::GroupBox(this, SV::ResId(2));
    m_width = new FloatField(this, SV::ResId(1));
    m_unit = new SV::FixedText(this, SV::ResId(1));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    GdiUtil::PlaceWindowAtMousePos(*this);
}

LocalBkgDlg::~LocalBkgDlg()
{
    delete m_cancel;
    delete m_ok;
    delete m_unit;
    delete m_width;
    delete m_widthGroup;
    for (SV::RadioButton* b : m_shapes)
        delete b;
    delete m_shapeGroup;
}

void LocalBkgDlg::EnableWidth(bool on)
{
    m_width->Enable(on);
    m_unit->Enable(on);
    m_widthGroup->Enable(on);
}

void LocalBkgDlg::SetShape(int shape)
{
    shape = std::clamp(shape, 0, 2);
    for (int i = 0; i < 3; ++i)
        m_shapes[i]->Check(i == shape);
    EnableWidth(shape != 0);
}

int LocalBkgDlg::GetShape() const
{
    if (m_shapes[1]->IsChecked()) return 1;
    if (m_shapes[2]->IsChecked()) return 2;
    return 0;
}

void LocalBkgDlg::AllowEllipse(bool allow)
{
    if (!allow && m_shapes[2]->IsChecked()) SetShape(1);
    m_shapes[2]->Enable(allow);
}

void LocalBkgDlg::SetWidth(double width, const SV::String& unit)
{
    m_width->SetValue(width);
    m_unit->SetText(unit);
}

double LocalBkgDlg::GetWidth() const
{
    return m_width->GetValue();
}

int32_t LocalBkgDlg::ShapeClicked(SV::RadioButton* button)
{
    EnableWidth(button != m_shapes[0]);
    return 0;
}
