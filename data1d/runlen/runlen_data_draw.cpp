// The run-length standards marked in graphs (standard bands at their value
// and position, vertical lines at the standards' positions with their
// values) and the texts of the standards and lanes.
#include "data1d/runlen/runlen_data.h"

#include "data1d/lane/lane.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "data1d/profile/pro_map.h"

#include "base/geometry/rounding.h"
#include "graphtable/core/coordinate_axes.h"
#include "graphtable/core/x_column.h"
#include "gui/draw_helpers.h"
#include "gui/x_pen.h"
#include "platform/sv/color.h"
#include "platform/sv/output_device.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Until XPen is initialised the caller's fixed colour stands in, so marks can be drawn without the
// pen table.
SV::Color PenColor(XPEN pen, SV::ColorName fallback)
{
    return XPen::IsInitialised() ? XPen::GetColor(pen) : SV::Color(fallback);
}

// The digits count decimals: 12.345 with 1 gives "12.3". snprintf cuts longer results to 63
// characters plus the terminator.
SV::String ValueText(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*lf", digits, value);
    return SV::String(text);
}

} // namespace

void RunlenData::DrawStdPeaks(int index, SV::OutputDevice* device, const XMap& map) const
{
    const RecordPtr r = GetRLaneByRIndex(index);
    if (!device || !r || !r->GetLane()) return;
    // With two colours or fewer the selection can't be shown by colour, so all marks share one.
    const bool twoColours = device->GetColorCount() <= 2;
    // Every early return lies before this Push, so the Pop after the loops always matches it and
    // the caller gets its clip region back.
    device->Push();
    device->IntersectClipRegion(map.ViewRect());
    for (const Lane::ProfilePtr& p : *r->GetLane()) {
        if (!p) continue;
        const PeakList& bands = p->GetPeakList();
        for (PeakIndex i = 0; i < PeakIndex(bands.size()); ++i) {
            const Peak& band = bands.GetPeakAt(i);
            if (!band.IsRStd()) continue;
            // Magenta needs both the record and the band to be selected; a selected band in an
            // unselected lane stays red.
            const SV::Color color = twoColours ? SV::Color(SV::ColorName(8))
                                    : r->IsSelected() && band.IsSelected()
                                        ? PenColor(XPEN_MAGENTA_11, SV::COL_MAGENTA)
                                        : PenColor(XPEN_RED_3, SV::COL_RED);
            DrawMarker(*device, map.ToViewPoint(p->GetRStdPoint(i)), color);
        }
    }
    device->Pop();
}

// The values come from the combined table of the current direction, while the record supplies the
// lane's own positions for them.
void RunlenData::DrawStdLines(int index, SV::OutputDevice* device, const ProMap& map) const
{
    if (index < 0) return;
    const RecordPtr r = GetRLaneByRIndex(index);
    if (!r) return;
    const XYArray& table = Dir(0).table;
    // The smaller of count and vector size bounds the copy, so the iterator can't run past the end
    // of the X values.
    const size_t n = std::min<size_t>(table.GetCount(), table.GetX().size());
    const std::vector<double> values(table.GetX().begin(), table.GetX().begin() + ptrdiff_t(n));
    r->DrawStdLines(device, map, values, GetCali().GetStdDigits());
}

void RunlenData::DrawStdLines(SV::OutputDevice* device, CoordinateAxes* axes) const
{
    if (!device || !axes) return;
    const XYArray& table = Dir(0).table;
    const size_t n = std::min<size_t>(table.GetCount(), table.GetX().size());
    const std::vector<double> values(table.GetX().begin(), table.GetX().begin() + ptrdiff_t(n));
    std::vector<double> positions;
    // Values are turned back into positions by the calibration's present curve; if that fails, no
    // line is drawn at all. The loop below relies on one position per value.
    if (GetCali().Calculate(table, values, positions) != 0) return;
    for (size_t i = 0; i < n; ++i) {
        // Written as a negated comparison so that NaN is skipped too; a plain >= test would let it
        // through to the rounding.
        if (!(std::fabs(positions[i]) < RLEN_UNKNOWN)) continue;
        // The added 0.1 shifts the rounding limit down: 7.45 becomes 7.55 and is drawn at 8, while
        // 7.35 becomes 7.45 and stays at 7.
        const int32_t x = GeometryRounding::RoundHalfAway(positions[i] + 0.1);
        const SV::String text = ValueText(values[i], GetCali().GetStdDigits());
        axes->DrawVerticalLine(device, x, text.GetStr());
    }
}

SV::String RunlenData::GetStdLabel(int index) const
{
    const XYArray& table = GetApply() == RLEN_HORIZONTAL ? m_horizontal.table : m_vertical.table;
    // The negative test comes first, as the casts to unsigned would turn -1 into a huge index.
    if (index < 0 || uint32_t(index) >= table.GetCount() || size_t(index) >= table.GetX().size())
        return SV::String();
    return ValueText(table.X(uint32_t(index)), GetCali().GetStdDigits());
}

SV::String RunlenData::GetLabelText(const XColumn* column, int index) const
{
    const std::shared_ptr<Lane> lane = GetLaneByRIndex(index);
    if (!lane || !column) return SV::String();
    switch (column->Id()) {
    case 1:
        return lane->GetName();
    case 2:
    case 29:
        // Record indices start at 0, the shown number at 1.
        return SV::String(long(index + 1));
    default: {
        const Lane::ProfilePtr& p = lane->GetImgProfile(0);
        return p ? p->GetLabelText(column) : SV::String();
    }
    }
}
