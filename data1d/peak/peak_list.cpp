/*
 * Holds the bands of a profile in shared data that is copied on write, together with a selection
 * anchor and a threshold. Reads use the data as it is, while changes go through uniquedata, which
 * first detaches this list from other copies. Adding and reversing sort the bands by position, and
 * the binary search, the merging of duplicates and the overlap check count on that order.
 * Selection calls return how many bands changed or whether one was handled. Saving and loading
 * share one set of tags, with each band read through LoadPeak.
 */
#include "data1d/peak/peak_list.h"

#include "base/geometry/d_point.h"
#include "base/geometry/file_coordinates.h"
#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>

namespace {

// One static empty vector for lists without data, so that begin() and end() come from the same
// container and can be compared.
const PeakList::Peaks& NoPeaks()
{
    static const PeakList::Peaks none;
    return none;
}

// Both ranges include their ends: 10 to 20 overlaps 20 to 30 but not 21 to 30.
bool Overlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2)
{
    return !(b2 < a1) && !(a2 < b1);
}

} // namespace

PeakList::PeakList() : m_data(std::make_shared<Data>()) {}

// Leaves the list without data. The first call of uniquedata creates it, so code that reads m_data
// directly must check it or the size first.
PeakList::PeakList(std::nullptr_t) {}

PeakList::~PeakList() = default;

// Gives data that belongs to this list alone: created if there is none, copied if shared, else
// returned as is. References taken before the call may still point into the old data, so fetch
// them again afterwards. The copied bands go on sharing their own values until one is written.
PeakList::Data* PeakList::uniquedata()
{
    if (!m_data)
        m_data = std::make_shared<Data>();
    else if (m_data.use_count() > 1)
        m_data = std::make_shared<Data>(*m_data);
    return m_data.get();
}

PeakList::const_iterator PeakList::begin() const
{
    return m_data ? m_data->bands.cbegin() : NoPeaks().cbegin();
}

PeakList::const_iterator PeakList::end() const
{
    return m_data ? m_data->bands.cend() : NoPeaks().cend();
}

PeakList::iterator PeakList::erase(const_iterator first, const_iterator last)
{
    // The iterators may belong to shared data: translate them by index.
    const auto a = first - begin();
    // Both indices must be known before uniquedata runs, since after it begin() may belong to a
    // different vector.
    const auto b = last - begin();
    Peaks& bands = uniquedata()->bands;
    return bands.erase(bands.begin() + a, bands.begin() + b);
}

// Bands compare by start and end alone, so lists with the same extents in the same order are equal
// even if names, flags or measured values differ.
bool PeakList::operator==(const PeakList& o) const
{
    if (size() != o.size()) return false;
    return std::equal(begin(), end(), o.begin());
}

// An index outside the list removes nothing.
void PeakList::RemovePeakAt(PeakIndex index)
{
    Peaks& bands = uniquedata()->bands;
    if (index >= 0 && size_t(index) < bands.size()) bands.erase(bands.begin() + index);
}

// The sort may place the new band anywhere, so indices held by the caller can be out of date
// afterwards. Among equal positions it comes last.
void PeakList::AddPeak(const Peak& peak)
{
    uniquedata()->bands.push_back(peak);
    Resort();
}

// Needed after changes to positions that may break the order. The sort is stable, so bands at the
// same position keep their sequence.
void PeakList::Resort()
{
    Peaks& bands = uniquedata()->bands;
    std::stable_sort(bands.begin(), bands.end(),
                     [](const Peak& a, const Peak& b) { return a.GetPos() < b.GetPos(); });
}

PeakIndex PeakList::FindPeakIndex(const Peak& peak) const
{
    for (auto it = begin(); it != end(); ++it)
        if (*it == peak) return indexOf(it);
    return PEAK_NONE;
}

PeakIndex PeakList::FindPeakIndexAtMaxPos(int32_t pos) const
{
    for (auto it = begin(); it != end(); ++it)
        if (it->GetMaxPos() == pos) return indexOf(it);
    return PEAK_NONE;
}

// Start and end both belong to the band. Where bands overlap, the first in the list wins.
PeakIndex PeakList::FindPeakIndexAtPosition(int32_t pos) const
{
    for (auto it = begin(); it != end(); ++it)
        if (it->GetStart() <= pos && pos <= it->GetEnd()) return indexOf(it);
    return PEAK_NONE;
}

// A band must carry all the given bits; flags of 0 therefore match the first band.
PeakIndex PeakList::FindPeakIndexWithFlags(int32_t flags) const
{
    for (auto it = begin(); it != end(); ++it)
        if (it->HasAllFlags(flags)) return indexOf(it);
    return PEAK_NONE;
}

Peak PeakList::GetPeakAtPosition(int32_t pos, PeakIndex from) const
{
    // The start index is limited to the list: a negative one searches from the first band, one
    // past the end finds nothing and gives an empty band. The comparison is exact, so a band at
    // 12.4 is not found for 12.
    for (auto it = begin() + std::clamp<ptrdiff_t>(from, 0, ptrdiff_t(size())); it != end(); ++it)
        if (it->GetPos() == double(pos)) return *it;
    return Peak();
}

// A binary search, valid only while the bands are sorted by position. It compares positions
// exactly and ignores the extents.
bool PeakList::Search(const Peak& peak) const
{
    const double p = peak.GetPos();
    auto it =
        std::lower_bound(begin(), end(), p, [](const Peak& a, double v) { return a.GetPos() < v; });
    return it != end() && it->GetPos() == p;
}

PeakIndex PeakList::GetFirstSelectedIndex() const
{
    for (auto it = begin(); it != end(); ++it)
        if (it->IsSelected()) return indexOf(it);
    // Without a selected band the result is the size of the list, not PEAK_NONE as in the Find
    // methods.
    return PeakIndex(size());
}

int32_t PeakList::GetSelCount() const
{
    return int32_t(std::count_if(begin(), end(), [](const Peak& p) { return p.IsSelected(); }));
}

// The index is not checked and must lie in the list. Returns 1 if the state changed and 0 if not,
// so callers can add up the results.
int32_t PeakList::SetSelect(size_t index, bool on)
{
    Peak& p = uniquedata()->bands[index];
    if (p.IsSelected() == on) return 0;
    p.SetSelected(on);
    return 1;
}

int32_t PeakList::SelectAll()
{
    int32_t changed = 0;
    for (size_t i = 0; i < size(); ++i)
        changed += SetSelect(i, true);
    if (m_data) m_data->anchor = -1;
    return changed;
}

int32_t PeakList::UnselectAll()
{
    int32_t changed = 0;
    for (size_t i = 0; i < size(); ++i)
        changed += SetSelect(i, false);
    if (m_data) m_data->anchor = -1;
    return changed;
}

int32_t PeakList::SelectRange(PeakIndex first, PeakIndex last)
{
    int32_t changed = 0;
    const int32_t n = int32_t(size());
    // The range is cut to the list: -3 to 100 on five bands selects 0 to 4, and a last before
    // first selects nothing. Bands outside the range keep their state.
    for (int32_t i = std::max<int32_t>(first, 0); i <= last && i < n; ++i)
        changed += SetSelect(size_t(i), true);
    return changed;
}

// Selects from the first band up to index for a direction of 0 or less, else from index to the
// last band. The band at index is included both ways.
int32_t PeakList::SelectAll(PeakIndex index, int direction)
{
    uniquedata()->anchor = index;
    if (direction <= 0) return SelectRange(0, index);
    return SelectRange(index, PeakIndex(size() - 1));
}

int32_t PeakList::ToggleSelect(PeakIndex index)
{
    // The anchor is recorded before the range check, so an index outside the list replaces the old
    // anchor as well.
    uniquedata()->anchor = index;
    if (index < 0 || size_t(index) >= size()) return 0;
    SetSelect(size_t(index), !m_data->bands[size_t(index)].IsSelected());
    return 1;
}

int32_t PeakList::ExtentSelect(PeakIndex index, int mode)
{
    const int32_t n = int32_t(size());
    // d stays good through the SetSelect calls below because the data is already this list's own
    // and is not copied again.
    Data* d = uniquedata();
    // n stands for no usable anchor. The test against n in the range mode also catches an anchor
    // past the end, left from a time when the list was longer.
    const int32_t previous = d->anchor < 0 ? n : d->anchor;
    d->anchor = index;
    // An index outside the list clears the selection, whatever the mode.
    if (index < 0 || index >= n) {
        int32_t changed = 0;
        for (int32_t i = 0; i < n; ++i)
            changed += SetSelect(size_t(i), false);
        return changed;
    }
    const size_t at = size_t(index);
    switch (mode) {
    // Selects exactly the stretch between the old anchor and index: with anchor 2 and index 5,
    // bands 2 to 5 are selected and all others cleared. The anchor is now 5, so the next call
    // extends from there. Without an anchor only index is selected.
    case 0x1000: {
        int32_t lo = index;
        int32_t hi = index;
        if (previous < n) {
            lo = std::min<int32_t>(index, previous);
            hi = std::max<int32_t>(index, previous);
        }
        int32_t changed = 0;
        for (int32_t i = 0; i < n; ++i)
            changed += SetSelect(size_t(i), i >= lo && i <= hi);
        return changed;
    }
    case 0x2000:
        SetSelect(at, !d->bands[at].IsSelected());
        return 1;
    // A band that is already selected leaves the whole selection alone; otherwise it becomes the
    // only one. The result is 1 in both cases, not a count of changes.
    case 0x3000:
        if (d->bands[at].IsSelected()) return 1;
        for (int32_t i = 0; i < n; ++i)
            SetSelect(size_t(i), size_t(i) == at);
        return 1;
    case 0x4000:
        return SetSelect(at, true);
    default: {
        int32_t changed = 0;
        for (int32_t i = 0; i < n; ++i)
            changed += SetSelect(size_t(i), size_t(i) == at);
        return changed;
    }
    }
}

int32_t PeakList::SelectPeaksInRange(int32_t from, int32_t to)
{
    int32_t changed = 0;
    for (size_t i = 0; i < size(); ++i) {
        const Peak& p = m_data->bands[i];
        // Sets the state of each band, so those that do not touch the range are deselected. The
        // result counts changes in both directions.
        changed += SetSelect(i, Overlap(p.GetStart(), p.GetEnd(), from, to));
    }
    return changed;
}

int32_t PeakList::DeleteSelected()
{
    // Returning here keeps shared data from being copied when there is nothing to delete.
    if (GetSelCount() == 0) return 0;
    Peaks& bands = uniquedata()->bands;
    // The stable partition moves the selected bands to the back and keeps the others in order, so
    // no new sort is needed.
    const auto keep = std::stable_partition(bands.begin(), bands.end(),
                                            [](const Peak& p) { return !p.IsSelected(); });
    const int32_t removed = int32_t(bands.end() - keep);
    bands.erase(keep, bands.end());
    return removed;
}

int32_t PeakList::PeakCount(int32_t flags, bool all) const
{
    return int32_t(std::count_if(begin(), end(), [&](const Peak& p) {
        // With flags of 0 the flag test passes for each band, which makes this a plain count of
        // all or of the selected bands.
        return (all || p.IsSelected()) && p.HasAllFlags(flags);
    }));
}

int32_t PeakList::GetPeakFlags(bool all) const
{
    int32_t f = 0;
    for (const Peak& p : *this)
        if (all || p.IsSelected()) f |= p.GetFlags();
    return f;
}

int32_t PeakList::AddPeakFlags(int32_t flags, bool all)
{
    int32_t changed = 0;
    for (size_t i = 0; i < size(); ++i) {
        const Peak& p = m_data->bands[i];
        if ((all || p.IsSelected()) && !p.HasAllFlags(flags)) {
            // uniquedata is called only for a band that really changes, so a call without effect
            // copies nothing. It may replace the data, which is why p is fetched anew in each
            // round and not used after this line.
            uniquedata()->bands[i].AddFlags(flags);
            ++changed;
        }
    }
    return changed;
}

int32_t PeakList::ClearPeakFlags(int32_t flags, bool all)
{
    int32_t changed = 0;
    for (size_t i = 0; i < size(); ++i) {
        const Peak& p = m_data->bands[i];
        // One of the given bits is enough for a band to count as changed, whereas AddPeakFlags
        // looks for a missing bit.
        if ((all || p.IsSelected()) && p.HasSomeFlags(flags)) {
            uniquedata()->bands[i].ClearFlags(flags);
            ++changed;
        }
    }
    return changed;
}

int32_t PeakList::SumStart() const
{
    if (size() == 0) return 0;
    int32_t s = begin()->GetStart();
    for (const Peak& p : *this)
        s = std::min(s, p.GetStart());
    return s;
}

int32_t PeakList::SumEnd() const
{
    if (size() == 0) return -1;
    // The widths are added in 64 bits and limited only at the end, so many wide bands cannot
    // overflow on the way.
    int64_t e = SumStart();
    for (const Peak& p : *this)
        e += int64_t(p.GetEnd()) - p.GetStart() + 1;
    return int32_t(std::clamp<int64_t>(e, INT32_MIN, INT32_MAX));
}

double PeakList::SumIntegral() const
{
    double s = 0.0;
    for (const Peak& p : *this)
        s += p.GetIntegral();
    return s;
}

double PeakList::SumBackground() const
{
    double s = 0.0;
    for (const Peak& p : *this)
        s += p.GetBackground();
    return s;
}

double PeakList::SumQStd() const
{
    double s = 0.0;
    for (const Peak& p : *this)
        if (p.IsQStd()) s += p.GetQStd();
    return s;
}

double PeakList::SumRStd() const
{
    double s = 0.0;
    for (const Peak& p : *this)
        if (p.IsRStd()) s += p.GetRStd();
    return s;
}

double PeakList::SumQuantity() const
{
    double s = 0.0;
    // A quantity that the calibration flagged as not computable is left out of the total even if
    // the band carries the calibrated flag.
    for (const Peak& p : *this)
        if (p.IsQCalibrated() && !p.HasSomeFlags(PEAK_FLAG_QINVALID)) s += p.GetQuantity();
    return s;
}

double PeakList::SumRunlength() const
{
    double s = 0.0;
    for (const Peak& p : *this)
        if (p.IsRCalibrated() && !p.HasSomeFlags(PEAK_FLAG_RINVALID)) s += p.GetRunlength();
    return s;
}

// 0 means either an index outside the list or a band without a standard; the result does not tell
// them apart.
double PeakList::GetQStd(PeakIndex index) const
{
    if (index < 0 || size_t(index) >= size()) return 0.0;
    return m_data->bands[size_t(index)].GetQStd();
}

double PeakList::GetRStd(PeakIndex index) const
{
    if (index < 0 || size_t(index) >= size()) return 0.0;
    return m_data->bands[size_t(index)].GetRStd();
}

bool PeakList::SetQStd(PeakIndex index, double value)
{
    if (index < 0 || size_t(index) >= size()) return false;
    const Peak& p = m_data->bands[size_t(index)];
    // True is returned only for a real change. A band without a standard that is given 0 counts as
    // one, because it gains the flag.
    if (p.IsQStd() && p.GetQStd() == value) return false;
    uniquedata()->bands[size_t(index)].SetQStd(value);
    return true;
}

bool PeakList::SetRStd(PeakIndex index, double value)
{
    if (index < 0 || size_t(index) >= size()) return false;
    const Peak& p = m_data->bands[size_t(index)];
    if (p.IsRStd() && p.GetRStd() == value) return false;
    uniquedata()->bands[size_t(index)].SetRStd(value);
    return true;
}

// Gives the band the chosen entry of values and hands the neighbouring entries to the bands on
// both sides. With five bands of distinct maxima, band 2, value 1 and values 100, 200, 300, bands
// 1, 2 and 3 get 100, 200 and 300, and bands 0 and 4 are cleared.
void PeakList::SetRStdList(PeakIndex band, PeakIndex value, const std::vector<double>& values)
{
    const int32_t n = int32_t(size());
    if (band < 0 || band >= n) return;
    Peaks& bands = uniquedata()->bands;
    const int32_t nv = int32_t(values.size());
    if (value >= 0 && value < nv)
        bands[size_t(band)].SetRStd(values[size_t(value)]);
    else
        bands[size_t(band)].ClearRStd();

    // Down from the band, then up; a band at the maximum of the band just
    // assigned is skipped and keeps the value for the next one.
    for (int step : {-1, 1}) {
        // Runs in step with the bands but moves only when a value is given out. A value of -1
        // clears the band itself, and the bands above it then start with entry 0.
        int32_t v = int32_t(value) + step;
        int32_t lastMax = bands[size_t(band)].GetMaxPos();
        for (int32_t i = band + step; i >= 0 && i < n; i += step) {
            Peak& p = bands[size_t(i)];
            if (p.GetMaxPos() == lastMax || v < 0 || v >= nv) {
                p.ClearRStd();
                continue;
            }
            p.SetRStd(values[size_t(v)]);
            lastMax = p.GetMaxPos();
            v += step;
        }
    }
}

// Fills both arrays with matching pairs from the front and returns their number. The caller
// provides the room: up to one entry for each band.
int PeakList::GetQStds(double* stds, double* values) const
{
    int n = 0;
    for (const Peak& p : *this) {
        if (!p.IsQStd()) continue;
        stds[n] = p.GetQStd();
        values[n] = p.GetIntegralMinusBkg();
        ++n;
    }
    return n;
}

void PeakList::BuildPeaks(short mode, const double* values, const double* base, unsigned count)
{
    if (size() == 0) return;
    for (Peak& p : uniquedata()->bands)
        p.BuildPeak(mode, values, base, count);
}

void PeakList::SetPeakPositionMode(short mode)
{
    if (size() == 0) return;
    for (Peak& p : uniquedata()->bands)
        p.SetPeakPositionMode(mode);
}

void PeakList::BoundPeaks(int32_t lo, int32_t hi)
{
    if (size() == 0) return;
    for (Peak& p : uniquedata()->bands)
        p.Bound(lo, hi);
}

void PeakList::Offset(int32_t d)
{
    if (size() == 0) return;
    for (Peak& p : uniquedata()->bands)
        p.Offset(d);
}

void PeakList::Reverse(int32_t n)
{
    if (size() == 0) return;
    for (Peak& p : uniquedata()->bands)
        p.Reverse(n);
    // Mirroring turns the order of positions round, so the list has to be sorted again.
    Resort();
}

void PeakList::MovePeaks(const LineLaneRegion& from, const LineLaneRegion& to)
{
    if (size() == 0) return;
    const int32_t length = to.GetLength();
    Peaks& bands = uniquedata()->bands;
    for (size_t i = 0; i < bands.size();) {
        const double pos = bands[i].GetPos();
        DPoint pt;
        double rel = 0.0;
        // A band is kept only if its position can be carried over through the image point and
        // lands within the target lane, from 0 up to but not including its length.
        if (from.RelToPt(pos, pt) && to.PtToRel(pt, rel) && rel >= 0 && rel < length) {
            // The shift is a whole number of samples: from position 10 to 14.6 the difference of
            // 4.6 moves the band by 5.
            bands[i].Offset(GeometryRounding::RoundHalfAway(rel - pos));
            ++i;
        } else {
            // The next band slides into place i after the erase, so i is not advanced here.
            bands.erase(bands.begin() + ptrdiff_t(i));
        }
    }
}

// Makes room for a band whose extent was edited and returns its index afterwards, which is lower
// if bands before it were removed. Only neighbours in list order are looked at. Background bands
// may overlap others and are left alone when edited.
PeakIndex PeakList::AvoidOverlap(PeakIndex index)
{
    const int32_t n = int32_t(size());
    if (index < 0 || index >= n || n == 1) return index;
    const Peak& edited = m_data->bands[size_t(index)];
    if (edited.IsBkg()) return index;
    // Plain copies of the extent, because the erasing below moves bands within the vector.
    const int32_t s = edited.GetStart();
    const int32_t e = edited.GetEnd();
    auto overlaps = [&](const Peak& q) { return Overlap(s, e, q.GetStart(), q.GetEnd()); };
    const bool left = index > 0 && overlaps(m_data->bands[size_t(index - 1)]);
    const bool right = index + 1 < n && overlaps(m_data->bands[size_t(index + 1)]);
    if (!left && !right) return index;

    Peaks& bands = uniquedata()->bands;
    // A neighbour within the edited band, or enclosing it, goes; one that
    // sticks out on one side only is trimmed.
    auto swallowed = [&](const Peak& q) {
        const int32_t qs = q.GetStart();
        const int32_t qe = q.GetEnd();
        // With an edited band of 10 to 20, neighbours at 12 to 18, 5 to 20 and 10 to 25 are
        // removed. One at 5 to 12 is trimmed to 5 to 9, and one at 15 to 25 to 21 to 25.
        return (qs >= s && qe <= e) || (qs < s && qe >= e) || (qs == s && qe > e);
    };
    auto trim = [&](Peak& q) {
        if (!overlaps(q)) return;
        if (q.GetStart() < s)
            q.SetEnd(s - 1);
        else if (q.GetEnd() > e)
            q.SetStart(e + 1);
    };
    int32_t at = index;
    // After a removal the next band becomes the neighbour and is checked too, until one is trimmed
    // or clear. Each removal on this side also shifts the edited band down by one.
    while (at > 0) {
        Peak& q = bands[size_t(at - 1)];
        if (swallowed(q)) {
            bands.erase(bands.begin() + (at - 1));
            --at;
            continue;
        }
        trim(q);
        break;
    }
    while (at + 1 < int32_t(bands.size())) {
        Peak& q = bands[size_t(at + 1)];
        if (swallowed(q)) {
            bands.erase(bands.begin() + (at + 1));
            continue;
        }
        trim(q);
        break;
    }
    return PeakIndex(at);
}

void PeakList::DeleteDup()
{
    if (size() < 2) return;
    Peaks& bands = uniquedata()->bands;
    for (size_t i = 1; i < bands.size();) {
        // Only adjacent bands are compared, so equal positions must already stand together, as
        // they do in a sorted list. The earlier band keeps its other values and takes in the
        // extent of both: 10 to 20 and 15 to 30 become 10 to 30. i stays put after a merge so that
        // longer runs collapse as well.
        if (bands[i].GetPos() == bands[i - 1].GetPos()) {
            Peak& keep = bands[i - 1];
            keep.SetStart(std::min(keep.GetStart(), bands[i].GetStart()));
            keep.SetEnd(std::max(keep.GetEnd(), bands[i].GetEnd()));
            bands.erase(bands.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void PeakList::AddPeakCheckingOverlap(int32_t start, int32_t end, double value)
{
    // The sum is formed in 64 bits so that large positions cannot overflow. The division drops the
    // half: 10 to 21 gives 15.
    const int32_t maximum = int32_t((int64_t(start) + end) / 2);
    Peaks& bands = uniquedata()->bands;
    for (Peak& p : bands) {
        // Only a band at exactly this middle position is widened and given the new threshold. One
        // that overlaps elsewhere does not count, and the new band is added beside it.
        if (p.GetPos() == double(maximum)) {
            p.SetStart(std::min(p.GetStart(), start));
            p.SetEnd(std::max(p.GetEnd(), end));
            p.SetThreshold(value);
            return;
        }
    }
    Peak p(start, end, maximum);
    p.SetThreshold(value);
    AddPeak(p);
}

short PeakList::GetPeakDragParamMode(const SV::T_POINT<int32_t>& pos,
                                     const SV::T_SIZE<int32_t>& tolerance) const
{
    // The first band in list order that is hit decides the result, and only the x coordinate is
    // tested.
    for (const Peak& p : *this)
        if (short hit = p.PtIsOn(pos.X(), tolerance.Width(), true)) return hit;
    return 0;
}

// Called through the link set up in Registrate for a stored band. Bands are appended in the order
// they are read.
void PeakList::LoadPeak(XLoader* loader, void*)
{
    Peak p;
    // A band whose places along the profile are no coordinates (a damaged
    // file) is bad data: it would be drawn and measured nowhere.
    const auto take = [&](Peak&& band) {
        if (FileCoordinates::IsCoordinate(band.GetPos()) &&
            FileCoordinates::IsCoordinate(band.GetEPos()))
            uniquedata()->bands.push_back(std::move(band));
        else if (loader->IsOK())
            loader->SetError(XERR_BADDATA, loader->GetFilename());
    };
    // A band's record decoded from one view of its bytes; anything the
    // record holds beyond what it reads straight goes the loader's way.
    const int32_t at = loader->Tell();
    const uint32_t n = loader->Available();
    uint32_t used = 0;
    if (const unsigned char* bytes = loader->Peek(n)) {
        if (p.ReadRecord(bytes, n, loader->NeedsSwab(), used) &&
            loader->SeekOK(at + int32_t(used))) {
            take(std::move(p));
            return;
        }
    }
    // The slower way through the loader. When ReadRecord refused the bytes it left p unchanged, so
    // the same empty band can be filled here.
    if (loader->Read(&p) == XERR_NONE) take(std::move(p));
}

void PeakList::Registrate(XLoadList* list, short mode, void*)
{
    // Modes 1 and 2 write, other modes read. Both branches must use the same tags, or stored lists
    // could not be read back. Tag 3 repeats, once for each band.
    if (mode == 1 || mode == 2) {
        // Writing reads the shared data and changes nothing.
        Data* d = m_data ? m_data.get() : uniquedata();
        list->Registrate(1, &d->reserved);
        list->Registrate(4, &d->threshold);
        for (Peak& p : d->bands)
            list->Registrate(3, static_cast<XLoadData*>(&p));
        return;
    }
    // Loading fills these fields, so the data must first belong to this list alone; otherwise
    // other copies would change with it.
    Data* d = uniquedata();
    list->Registrate(1, &d->reserved);
    list->Registrate(4, &d->threshold);
    list->Registrate(3, XLoadList::LoaderLink(this, &PeakList::LoadPeak));
}
