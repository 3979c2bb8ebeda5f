#include "modules/2d-densitometry/integration_dialogs.h"

#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"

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
    if (m_lookUp.size() > 1) FillLookUp();
    m_updating = false;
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
