/*
 * Two modal dialogs for a region's integration: one picks a band of grey levels, the other the
 * shape and width of a background frame. In the limits dialog, changes from the fields, the
 * histogram window and the buttons alter the stored limits or the colour choice and then pass
 * through Update, which brings the controls, the look-up table and the image preview into step.
 * The preview is split in two: sampling depends on what the view shows, the mask on the limits, so
 * moving a limit redoes only the mask. Limits set beforehand take effect when SetHistogram is
 * called.
 */
#include "modules/2d-densitometry/integration_dialogs.h"

#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "gui/x_output.h"
#include "image/bitmap/dib_view_interface.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/sampled_levels.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/output_device.h"

#include <algorithm>
#include <functional>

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
    // The ids are counted per kind of control, so the same number recurs for a label, a field and
    // a button.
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
    // Connected only after the radio button has its initial state, so that setting it cannot call
    // back into the half-built dialog.
    m_histoWin->ChangeRangeHdl(LINK(this, IntLimitsDialog, RangeChanged));
    m_lowerField->ChangeModifyHdl(LINK(this, IntLimitsDialog, LowerModified));
    m_upperField->ChangeModifyHdl(LINK(this, IntLimitsDialog, UpperModified));
    m_integrated->ChangeClickHdl(LINK(this, IntLimitsDialog, ColorClicked));
    m_notIntegrated->ChangeClickHdl(LINK(this, IntLimitsDialog, ColorClicked));
    m_fullRange->ChangeClickHdl(LINK(this, IntLimitsDialog, FullRange));
    GdiUtil::PlaceWindowAtMousePos(*this);
}

// The image given to SetPreview must outlive the dialog, as it is still used here. The controls
// are raw pointers owned by the dialog and go in reverse order of creation while their parent
// still exists.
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

// Doubles the factor until the count divided by twice the factor, rounded, fits the height, or
// 0x8000 is reached. For a count of 1000 and a height of 100 the quotients are 500, 250, 125 and
// 63, so the result is 8.
int IntLimitsDialog::ScaleFactor(int64_t highestCount, long height)
{
    int f = 1;
    while (f < 0x8000 && (highestCount + f) / (2 * int64_t(f)) > height)
        f *= 2;
    return f;
}

// Both limits belong to the band: with six levels and limits 2 and 4 the table reads 0 0 1 1 1 0.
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
    // With 256 levels this looks at 1 to 254, so a tall bar at either end does not coarsen the
    // scale. With fewer than three levels the highest count stays 0.
    for (int32_t i = 1; i + 1 < levels; ++i)
        highest = std::max<int64_t>(highest, m_histogram[i]);
    m_scale = ScaleFactor(highest, long(m_histoWin->GetOutputSizePixel().Height()));
    // The window gets the address of the dialog's own copy, so the caller's histogram need not
    // live on.
    m_histoWin->SetHistogram(&m_histogram, m_scale, false);
    Update(true);
}

// Called after every change of a limit or of the colour choice. The handlers of the two fields
// pass false, so that the text being typed is not replaced under the user's hands.
void IntLimitsDialog::Update(bool rewriteFields)
{
    // While this is set, LowerModified and UpperModified return at once, so writing the fields
    // below cannot change the limits again.
    m_updating = true;
    if (rewriteFields) {
        m_lowerField->SetValue(int32_t(m_lower));
        m_upperField->SetValue(int32_t(m_upper));
    }
    m_histoWin->SetRange(m_lower, m_upper);
    // The table is empty until SetHistogram has run, so an earlier call touches only the controls.
    if (m_lookUp.size() > 1) {
        FillLookUp();
        if (m_view) {
            BuildPreview();
            // The new mask reaches the screen only through a repaint, which calls PaintPreview.
            // The image is not null here because SetPreview sets it together with the view.
            m_image->Invalidate();
        }
    }
    m_updating = false;
}

// A null image ends the preview. Nothing is painted here: the marks come with the next paint of
// the view or the next Update.
void IntLimitsDialog::SetPreview(GrayScaleImage* image, const ImageLineList& lines)
{
    // Must come before m_view is replaced, or the old view would keep a handler to this dialog.
    if (m_view) m_view->RemovePaintHdl(LINK(this, IntLimitsDialog, PaintPreview));
    m_image = image;
    m_view = image ? image->getDIBViewInterface() : nullptr;
    m_lines = lines;
    m_sampled = false;
    m_maskValid = false;
    m_anyMarked = false;
    m_markedValid = false;
    m_marked.clear();
    if (m_view) m_view->AddPaintHdl(LINK(this, IntLimitsDialog, PaintPreview));
}

bool IntLimitsDialog::SamplePreview(const XOutput& output)
{
    const std::shared_ptr<GrayScaleImageRawData> raw =
        m_image ? m_image->GetImageRawData() : nullptr;
    const std::shared_ptr<ImageRawAccess> access = raw ? raw->GetRawAccess() : nullptr;
    if (!m_view || !access) return m_sampled = false;
    // The sample stays good while the raw data, the orientation and both rectangles are the same;
    // the limits play no part in it.
    if (m_sampled && m_sampledRaw == access.get() && m_sampledRotOp == output.GetRotOp() &&
        m_sampledWork == output.GetRawWorkRect() && m_sampledData == output.GetDeviceDataRect())
        return true;
    // Both flags fall before anything is recomputed, so an early return below leaves no old sample
    // or mask in use and the next call tries again.
    m_sampled = false;
    m_maskValid = false;
    const int bytes = access->getBytesPerPixel();
    // The picture's own area and the pixels it shows, and where it is
    // painted: the mask lies on it pixel for pixel.
    SV::T_RECTANGLE<int32_t> pixels;
    const SV::T_RECTANGLE<short> device =
        m_view->DeviceOfPixels(output, output.GetDeviceDataRect(), &pixels);
    const GrayStretch::Orientation orient(output.GetRotOp());
    if ((bytes != 1 && bytes != 2) || device.IsEmpty() || pixels.IsEmpty() || !orient.valid)
        return false;
    const int32_t w = device.GetWidth(), h = device.GetHeight();
    if (w <= 0 || h <= 0) return false;
    const SV::T_POINT<short> at = output.GetDeviceDataRect().TopLeft();
    m_picture =
        SV::T_RECTANGLE<short>(at.X(), at.Y(), short(at.X() + w - 1), short(at.Y() + h - 1));
    // The source pixel behind each picture pixel, by the stretch's rule: a
    // line of the picture (a row, or a column when the view is turned by a
    // quarter) shows one source row, position p along it source column
    // column[p].
    const int32_t n = orient.columns ? h : w, m = orient.columns ? w : h;
    // One source index per picture position, so a source pixel repeats when the view enlarges and
    // may be left out when it reduces.
    const std::vector<int32_t> xs = GrayStretch::SampleIndexes(pixels.GetWidth(), n);
    const std::vector<int32_t> ys = GrayStretch::SampleIndexes(pixels.GetHeight(), m);
    std::vector<int32_t> column(size_t(n), 0);
    for (int32_t p = 0; p < n; ++p)
        column[size_t(p)] = pixels.Left() + xs[size_t(orient.reversed ? n - 1 - p : p)];
    // The region's runs within the pixels, by row.
    std::vector<ImageLineSegment> runs;
    runs.reserve(size_t(m_lines.GetCount()));
    for (const ImageLineSegment& run : m_lines) {
        const int32_t a = std::max(run.GetXs(), pixels.Left());
        const int32_t b = std::min(run.GetXe(), pixels.Right());
        if (run.GetY() >= pixels.Top() && run.GetY() <= pixels.Bottom() && a <= b)
            runs.emplace_back(run.GetY(), a, b);
    }
    // Sorted by row so that the runs of a source row lie together and can be found by binary
    // search below.
    std::sort(runs.begin(), runs.end(), [](const ImageLineSegment& l, const ImageLineSegment& r) {
        return l.GetY() != r.GetY() ? l.GetY() < r.GetY() : l.GetXs() < r.GetXs();
    });
    const size_t count = size_t(w) * size_t(h);
    m_levels.assign(count, 0);
    m_inRegion.assign(count, 0);
    m_mask.assign(count, 0);
    const bool reversed = orient.reversed;
    // Each picture line looks up its source row afresh, as several lines can show the same row.
    for (int32_t q = 0; q < m; ++q) {
        const int32_t y = pixels.Top() + ys[size_t(orient.fromEnd ? m - 1 - q : q)];
        auto first =
            std::lower_bound(runs.begin(), runs.end(), y,
                             [](const ImageLineSegment& r, int32_t row) { return r.GetY() < row; });
        // Lines without a run of the region keep the zeros from above and so count as outside it.
        if (first == runs.end() || first->GetY() != y) continue;
        const void* line = access->getLine(y);
        if (!line) continue;
        const auto* p8 = static_cast<const uint8_t*>(line);
        const auto* p16 = static_cast<const uint16_t*>(line);
        for (auto run = first; run != runs.end() && run->GetY() == y; ++run) {
            // The positions along the line whose source column lies in the
            // run (the columns rise along the line, or fall when reversed).
            int32_t p0, p1;
            // Bounds rather than a plain search, because columns repeat or are skipped. If column
            // is 10 10 11 11 12 12, the run 11 to 12 gives p0 = 2 and p1 = 6, the end being
            // exclusive. Reversed, 12 12 11 11 10 10 needs the descending comparison and the run's
            // ends swapped, and gives 0 and 4.
            if (!reversed) {
                p0 = int32_t(std::lower_bound(column.begin(), column.end(), run->GetXs()) -
                             column.begin());
                p1 = int32_t(std::upper_bound(column.begin(), column.end(), run->GetXe()) -
                             column.begin());
            } else {
                p0 = int32_t(std::lower_bound(column.begin(), column.end(), run->GetXe(),
                                              std::greater<int32_t>()) -
                             column.begin());
                p1 = int32_t(std::upper_bound(column.begin(), column.end(), run->GetXs(),
                                              std::greater<int32_t>()) -
                             column.begin());
            }
            for (int32_t p = p0; p < p1; ++p) {
                const int32_t x = column[size_t(p)];
                // The buffers are always stored by picture rows. With w = 4, p = 2 and q = 1 the
                // index is 6, but 9 when the view is turned by a quarter, since p then counts
                // rows.
                const size_t at = orient.columns ? size_t(p) * size_t(w) + size_t(q)
                                                 : size_t(q) * size_t(w) + size_t(p);
                m_levels[at] = bytes == 1 ? uint16_t(p8[x]) : p16[x];
                m_inRegion[at] = 1;
            }
        }
    }
    // The key is recorded only once the sample is complete.
    m_sampledRaw = access.get();
    m_sampledRotOp = output.GetRotOp();
    m_sampledWork = output.GetRawWorkRect();
    m_sampledData = output.GetDeviceDataRect();
    return m_sampled = true;
}

// Needs a sample taken by SamplePreview, which also sizes m_mask. The table has an entry for every
// 16-bit level, so any sampled level is a valid index.
void IntLimitsDialog::BuildMask()
{
    // Per level whether its pixels are marked.
    std::vector<uint8_t> take(0x10000, 0);
    const bool integrated = ColorsIntegrated();
    // With limits 10 to 20 and the integrated area coloured, level 15 gives 1 and level 25 gives
    // 0; with the other area coloured the two are exchanged.
    for (long level = 0; level < long(take.size()); ++level)
        take[size_t(level)] = uint8_t((level >= m_lower && level <= m_upper) == integrated);
    const size_t count = m_levels.size();
    const uint16_t* levels = m_levels.data();
    const uint8_t* in = m_inRegion.data();
    uint8_t* mask = m_mask.data();
    uint8_t any = 0;
    for (size_t i = 0; i < count; ++i) {
        // Both operands are 0 or 1. Membership is applied in either colour mode, so pixels outside
        // the region are never marked.
        mask[i] = uint8_t(in[i] & take[levels[i]]);
        any |= mask[i];
    }
    m_anyMarked = any != 0;
    m_maskValid = true;
}

// Drops the cached runs as well, so GetPreviewRuns follows the new limits. If sampling fails the
// mask stays invalid and PaintPreview builds it later.
void IntLimitsDialog::BuildPreview()
{
    m_markedValid = false;
    m_maskValid = false;
    if (m_image && SamplePreview(m_image->GetOutput())) BuildMask();
}

const std::vector<ImageLineSegment>& IntLimitsDialog::GetPreviewRuns() const
{
    if (m_markedValid) return m_marked;
    m_marked.clear();
    // Set before the early returns, so an empty result is kept too, until BuildPreview or
    // SetPreview clears the flag.
    m_markedValid = true;
    const std::shared_ptr<GrayScaleImageRawData> raw =
        m_image ? m_image->GetImageRawData() : nullptr;
    const std::shared_ptr<ImageRawAccess> access = raw ? raw->GetRawAccess() : nullptr;
    if (!access) return m_marked;
    const int bytes = access->getBytesPerPixel();
    if (bytes != 1 && bytes != 2) return m_marked;
    // The rectangles include their last pixel, hence the minus one. The cut with the image keeps
    // the reads below inside its rows and columns.
    const SV::T_RECTANGLE<int32_t> seen = m_image->GetOutput().GetRawWorkRect().GetIntersection(
        SV::T_RECTANGLE<int32_t>(0, 0, access->getWidth() - 1, access->getHeight() - 1));
    if (seen.IsEmpty()) return m_marked;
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
        // A start of -1 means no run is open. For levels 5 12 14 30 at x = 7 to 10 and limits 10
        // to 20, the run 8 to 9 is stored on reaching x = 10.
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
        // A run still open at the right end has met no unmarked pixel to close it.
        if (start >= 0) m_marked.emplace_back(y, start, xe);
    }
    return m_marked;
}

int32_t IntLimitsDialog::PaintPreview(XOutput* output)
{
    SV::OutputDevice* device = output ? output->GetOutputDevice() : nullptr;
    // Samples for the output being painted, so a scrolled, zoomed or turned view gets a fitting
    // mask without any change of the limits.
    if (!device || !SamplePreview(*output)) return 0;
    if (!m_maskValid) BuildMask();
    if (!m_anyMarked) return 0;
    const SV::Color colour = ColorsIntegrated() ? SV::Color(0, 0x8000, 0) : SV::Color(0xFFFF, 0, 0);
    device->DrawMask(m_picture.TopLeft(),
                     SV::T_SIZE<short>(m_picture.GetWidth(), m_picture.GetHeight()), m_mask.data(),
                     int32_t(m_picture.GetWidth()), colour);
    return 0;
}

int32_t IntLimitsDialog::RangeChanged(HistoWin* window)
{
    m_lower = window->GetLowerLevel();
    m_upper = window->GetUpperLevel();
    Update(true);
    return 0;
}

// The limit cannot pass the upper one: with 200 as the upper limit, an entry of 250 counts as 200.
int32_t IntLimitsDialog::LowerModified(SV::NumericField* field)
{
    if (m_updating) return 0;
    m_lower = std::min<long>(field->GetValue(), m_upper);
    Update(false);
    return 0;
}

// The mirror of LowerModified: an entry below the lower limit counts as the lower limit.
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
    // Takes effect at once for the whole process, whichever button later closes the dialog.
    g_colorIntegrated = button == m_integrated;
    Update(true);
    return 0;
}

// --- local background -------------------------------------------------------------

LocalBkgDlg::LocalBkgDlg(SV::Window* parent) : SV::ModalDialog(parent, SV::ResId(RID_DLG_LOCAL_BKG))
{
    m_shapeGroup = new SV::GroupBox(this, SV::ResId(1));
    for (int i = 0; i < 3; ++i) {
        // The index in m_shapes is the shape number of SetShape and GetShape; the resource ids run
        // one ahead of it.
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
    // Out of range numbers go to the nearest shape: -1 becomes 0 and 7 becomes 2.
    shape = std::clamp(shape, 0, 2);
    for (int i = 0; i < 3; ++i)
        m_shapes[i]->Check(i == shape);
    EnableWidth(shape != 0);
}

// Also 0 when no button is checked.
int LocalBkgDlg::GetShape() const
{
    if (m_shapes[1]->IsChecked()) return 1;
    if (m_shapes[2]->IsChecked()) return 2;
    return 0;
}

// Falls back to the rectangle before the button is disabled. SetShape does not ask whether the
// ellipse is allowed, so call this after it; allowing the ellipse again does not restore an
// earlier choice.
void LocalBkgDlg::AllowEllipse(bool allow)
{
    if (!allow && m_shapes[2]->IsChecked()) SetShape(1);
    m_shapes[2]->Enable(allow);
}

// The unit is only shown; no conversion takes place, so GetWidth answers in the unit used here.
void LocalBkgDlg::SetWidth(double width, const SV::String& unit)
{
    m_width->SetValue(width);
    m_unit->SetText(unit);
}

// Returns the field's value even for shape 0, where the width is disabled, so ask GetShape first.
double LocalBkgDlg::GetWidth() const
{
    return m_width->GetValue();
}

int32_t LocalBkgDlg::ShapeClicked(SV::RadioButton* button)
{
    EnableWidth(button != m_shapes[0]);
    return 0;
}
