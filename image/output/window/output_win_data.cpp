#include "image/output/window/output_win_data.h"

#include "base/persist/load_list.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "image/bitmap/output_view.h"
#include "image/output/window/output_doc_window.h"
#include "platform/sv/fraction.h"
#include "platform/sv/window.h"

#include <cmath>
#include <limits>

namespace {

// The zoom scale of the view from its stored number: n:1 or 1:n. Scales are
// powers of two, so the nearest whole factor is exact; a number that is no
// usable scale (zero from a state without zoom, negative, not finite, out
// of range) gives an invalid fraction.
SV::Fraction ZoomFraction(double zoom)
{
    if (!std::isfinite(zoom) || zoom <= 0.0) return SV::Fraction(0, 0);
    const double limit = double(std::numeric_limits<int32_t>::max());
    if (zoom >= 1.0) {
        const double n = std::floor(zoom + 0.5);
        return n <= limit ? SV::Fraction(int32_t(n), 1) : SV::Fraction(0, 0);
    }
    const double d = std::floor(1.0 / zoom + 0.5);
    return d <= limit ? SV::Fraction(1, int32_t(d)) : SV::Fraction(0, 0);
}

// Coordinates of a view lie within this many pixels of the origin: the
// work area's centre and extent are then computed without overflow.
constexpr int32_t kMaxCoordinate = 1 << 28;

// An empty rectangle (its edges are markers), or ordered edges in range.
template <class T> bool SoundRect(const SV::T_RECTANGLE<T>& r, int32_t low)
{
    if (r.IsEmpty()) return true;
    const auto in = [low](int64_t v) { return v >= low && v <= kMaxCoordinate; };
    return in(r.Left()) && in(r.Top()) && in(r.Right()) && in(r.Bottom()) &&
           r.Left() <= r.Right() && r.Top() <= r.Bottom();
}

} // namespace

// ---------------------------------------------------------------- geometry

int OutputGeometry::Registrate(XLoadList* list, int base)
{
    list->Registrate(base + 1, &m_devWork);
    list->Registrate(base + 2, &m_rawWork);
    list->Registrate(base + 3, &m_fullData);
    list->Registrate(base + 4, &m_bound);
    list->Registrate(base + 5, &m_devW);
    list->Registrate(base + 6, &m_devH);
    list->Registrate(base + 7, &m_rawW);
    list->Registrate(base + 8, &m_rawH);
    list->Registrate(base + 9, &m_pixelSize);
    list->Registrate(base + 10, &m_fullWork);
    list->Registrate(base + 11, &m_devData);
    list->Registrate(base + 12, &m_rawData);
    return base + 51;
}

// ---------------------------------------------------------------- state

bool OutputWinData::operator==(const OutputWinData& other) const
{
    return m_size == other.m_size && m_zoomScale == other.m_zoomScale &&
           m_scrollState == other.m_scrollState && m_rotOp == other.m_rotOp && m_pos == other.m_pos;
}

bool OutputWinData::IsSound() const
{
    const XOutput0& g = m_outputGeometry;
    return m_rotOp >= 0 && m_rotOp <= 7 && SoundRect(g.GetRawWorkRect(), -kMaxCoordinate) &&
           SoundRect(g.GetDeviceWorkRect(), 0);
}

void OutputWinData::RegistrateWithoutXId(XLoadList* list, short access)
{
    if (!list) return;
    if (access == 1 || access == 2) m_saved = true;
    // A stored state that no window can have (a damaged file) is not put
    // back: the window opens as for a new evaluation.
    if (access == 0 || access == 3)
        list->RegistrateNotify(XLoadList::RegisterLink([this](XLoadList*, short, void*) {
            if (!IsSound()) m_saved = false;
        }));
    list->Registrate(TAG_SIZE, &m_size);
    list->Registrate(TAG_POS, &m_pos);
    list->Registrate(TAG_ZOOM, &m_zoomScale);
    list->Registrate(TAG_SAVED, &m_saved);
    list->Registrate(TAG_OPEN, &m_open);
    list->Registrate(TAG_ROTOP, &m_rotOp);
    m_outputGeometry.Registrate(list, TAG_GEOMETRY_BASE);
}

void OutputWinData::Save(const SV::Window* window, const XScroller*, const XOutput* output,
                         const OutputView* view)
{
    if (window) {
        SetPos(window->GetPosPixel());
        SetSize(window->GetSizePixel());
    }
    if (output) m_outputGeometry = static_cast<const XOutput0&>(*output);
    if (view) {
        m_rotOp = view->GetOutput().GetRotOp();
        m_zoomScale = view->GetZoomScale().ToDouble();
    }
}

void OutputWinData::Restore(SV::Window* window, XScroller*, XOutput0* output,
                            OutputView* view) const
{
    // The window goes back exactly where it was taken from: positions here
    // are those of the window's frame in the MDI client area both ways, so
    // no caption height is taken off (that moved the window up at every
    // save and restore).
    if (!IsSound()) return;
    if (window) window->SetPosSizePixel(GetPos(), GetSize());
    if (output)
        output->SetupWorkArea(m_outputGeometry.GetRawWorkRect(),
                              m_outputGeometry.GetDeviceWorkRect(), 1, 0);
    if (view) {
        view->GetOutput().SetRotOp(m_rotOp);
        const SV::Fraction zoom = ZoomFraction(m_zoomScale);
        if (zoom.IsValid() && zoom.GetNumerator() > 0) view->ZoomToScale(zoom);
    }
}

// ---------------------------------------------------------------- part

OutputDocWinData::OutputDocWinData(XAppExtension* extension, short xid, XData* data)
    : XDocWinData(extension, xid, data), m_winData(std::make_unique<OutputWinData>())
{
}

OutputDocWinData::~OutputDocWinData() = default;

void OutputDocWinData::Refresh()
{
    if (!m_winData) return;
    XData* data = GetXData();
    XDocWin* window = data ? data->GetDocWindow(short(XId() - XID_OFFSET)) : nullptr;
    if (auto* output = dynamic_cast<OutputDocWindow*>(window)) {
        output->SetToDocWinData(this);
        m_winData->SetOpen(true);
    } else {
        m_winData->SetOpen(false);
    }
}

void OutputDocWinData::Registrate(XLoadList* list, short access, void*)
{
    if (!m_winData) return;
    if (access == 1 || access == 2) Refresh();
    m_winData->RegistrateWithoutXId(list, access);
}

void OutputDocWinData::Save(const SV::Window* window, const XScroller* scroller,
                            const XOutput* output, const OutputView* view)
{
    if (m_winData) m_winData->Save(window, scroller, output, view);
}

void OutputDocWinData::Restore(SV::Window* window, XScroller* scroller, XOutput0* output,
                               OutputView* view) const
{
    if (m_winData) m_winData->Restore(window, scroller, output, view);
}

bool OutputDocWinData::operator==(const OutputDocWinData& other) const
{
    if (!m_winData || !other.m_winData) return !m_winData && !other.m_winData;
    return *m_winData == *other.m_winData;
}
