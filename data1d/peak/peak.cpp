/*
 * Stores one band of a lane's profile: sample limits, positions, measured sums and calibrated
 * values. The fields live in a Data block that copies of a Peak share; writers go through
 * uniquedata, which detaches the block first, so copying is cheap and a change stays within one
 * Peak. BuildPeak measures the band from the profile samples, and the position mode then selects
 * which measured position becomes the stored one. Calibration setters raise flags beside their
 * values, and Registrate uses those flags to choose what is written out; ReadRecord takes the same
 * tags from raw bytes.
 */
#include "data1d/peak/peak.h"

#include "base/geometry/d_point.h"
#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader_codec.h"
#include "calcurves/cali_value_info.h"
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double NOT_SET = std::numeric_limits<double>::infinity();

} // namespace

Peak::Data::Data()
    : qStd(NOT_SET), quantity(NOT_SET), rStd(NOT_SET), runlength(NOT_SET), variance(NOT_SET)
{
}

Peak::Data::Data(int32_t s, int32_t e, int32_t m) : Data()
{
    flags = 0;
    start = s;
    end = e;
    maxPos = m;
    ePos = m;
    pos = m;
}

// Taking max(lo, hi) as the upper limit keeps std::clamp defined when hi is below lo; all four
// fields then become lo. pos loses its fraction here, so 7.9 becomes 7, and ePos is left alone.
void Peak::Data::Bound(int32_t lo, int32_t hi)
{
    start = std::clamp(start, lo, std::max(lo, hi));
    end = std::clamp(end, lo, std::max(lo, hi));
    maxPos = std::clamp(maxPos, lo, std::max(lo, hi));
    pos = double(std::clamp(GeometryRounding::TruncateTowardZero(pos), lo, std::max(lo, hi)));
}

void Peak::Data::Swap()
{
    std::swap(start, end);
}

void Peak::Data::Init()
{
    const int32_t keep = flags;
    ImgProfile* owner = parent;
    *this = Data();
    flags = keep;
    parent = owner;
}

void Peak::Data::BuildPeak(const double* values, const double* base, unsigned count)
{
    id = -1;
    if (count == 0 || !values) return;
    Bound(0, int32_t(std::min<unsigned>(count, INT32_MAX) - 1));
    const int32_t s = start;
    const int32_t e = end;
    height = 0.0;
    variance = 0.0;
    if (e < s) {
        // The profile swaps reversed bands before it builds; a band left
        // reversed measures nothing rather than reading backwards.
        integral = background = 0.0;
        ePos = maxPos;
        return;
    }
    const double m = double(e) - double(s) + 1.0;
    const bool net = base && !(flags & PEAK_FLAG_BKG);

    // One pass gathers the sums of the samples and of the baseline (each
    // added in sample order, as separate passes would) and the middle of the
    // first plateau of the highest raw value.
    double sum = 0.0;
    double b = 0.0;
    double best = values[s];
    int32_t first = s;
    int32_t last = s;
    // open stays true while the highest plateau so far continues. In 1, 5, 5, 3, 5 the plateau
    // covers samples 1 and 2; the 3 closes it, so the last 5 does not stretch it, and the maximum
    // is (1 + 2) / 2 = 1.
    bool open = true;
    sum += values[s];
    if (net) b += base[s];
    for (int32_t i = s + 1; i <= e; ++i) {
        const double v = values[i];
        sum += v;
        if (net) b += base[i];
        if (v > best) {
            best = v;
            first = last = i;
            open = true;
        } else if (v < best) {
            open = false;
        } else if (open) {
            last = i;
        }
    }
    integral = sum;

    double net_sum;
    if (net) {
        background = b;
        net_sum = sum - b;
    } else {
        background = (flags & PEAK_FLAG_BKG) ? sum : 0.0;
        net_sum = sum;
    }

    const double mean = net_sum / m;
    double centroid_sum = 0.0;
    double var = 0.0;
    double h = 0.0;
    for (int32_t i = s; i <= e; ++i) {
        const double d = net ? values[i] - base[i] : values[i];
        var += (d - mean) * (d - mean);
        centroid_sum += double(i) * d;
        h = std::max(h, d);
    }
    height = h;

    maxPos = (first + last) / 2;

    // The centroid is the mean sample index weighted by net value. A sum near or below zero gives
    // no usable weight, and negative samples can push the result outside the band: net values -1
    // and 3 at samples 0 and 1 give 3 / 2 = 1.5, beyond the end, so the maximum is used.
    ePos = net_sum > 1e-10 ? centroid_sum / net_sum : double(maxPos);
    if (ePos < s || ePos > e) ePos = maxPos;

    // The field variance receives the standard deviation with n - 1 as divisor: net values 2, 4, 6
    // have mean 4 and squared deviations summing to 8, so 8 / 2 = 4 and the root 2 is stored. The
    // test avoids dividing by zero for a single sample.
    if (e > s) {
        var /= double(e - s);
        if (var > 0) var = std::sqrt(var);
    }
    variance = var;
}

Peak::Peak() : m_data(std::make_shared<Data>()) {}

Peak::Peak(int32_t start, int32_t end, int32_t maximum)
    : m_data(std::make_shared<Data>(start, end, maximum))
{
}

Peak::~Peak() = default;

// Code that changes fields must take its pointer from here. If another Peak shares the block it is
// copied first; writing through m_data directly would change that Peak as well.
Peak::Data* Peak::uniquedata()
{
    if (m_data.use_count() > 1) m_data = std::make_shared<Data>(*m_data);
    return m_data.get();
}

bool Peak::operator==(const Peak& o) const
{
    return m_data->start == o.m_data->start && m_data->end == o.m_data->end;
}

void Peak::SetQStd(double v)
{
    Data* d = uniquedata();
    d->qStd = v;
    d->flags |= PEAK_FLAG_QSTD;
}

void Peak::SetQuantity(double v)
{
    Data* d = uniquedata();
    d->quantity = v;
    d->flags |= PEAK_FLAG_QCALIBRATED;
}

void Peak::SetRStd(double v)
{
    Data* d = uniquedata();
    d->rStd = v;
    d->flags |= PEAK_FLAG_RSTD;
}

void Peak::SetRunlength(double v)
{
    Data* d = uniquedata();
    d->runlength = v;
    d->flags |= PEAK_FLAG_RCALIBRATED;
}

// Both state flags are cleared before they are set again, so a mark from an earlier calibration
// cannot linger. Bit 0 of the state gives the mark, and a state from CALI_STATE_INVALID upwards
// gives the invalid flag.
void Peak::SetQuantity(const CaliValueInfo& info)
{
    Data* d = uniquedata();
    d->quantity = info.result;
    d->flags &= ~(PEAK_FLAG_QMARKED | PEAK_FLAG_QINVALID);
    if (info.state & 0x1) d->flags |= PEAK_FLAG_QMARKED;
    if (info.state >= CALI_STATE_INVALID) d->flags |= PEAK_FLAG_QINVALID;
    d->flags |= PEAK_FLAG_QCALIBRATED;
}

void Peak::SetRunlength(const CaliValueInfo& info)
{
    Data* d = uniquedata();
    d->runlength = info.result;
    d->flags &= ~(PEAK_FLAG_RMARKED | PEAK_FLAG_RINVALID);
    if (info.state & 0x1) d->flags |= PEAK_FLAG_RMARKED;
    if (info.state >= CALI_STATE_INVALID) d->flags |= PEAK_FLAG_RINVALID;
    d->flags |= PEAK_FLAG_RCALIBRATED;
}

void Peak::ClearQuantity()
{
    Data* d = uniquedata();
    d->quantity = 0.0;
    d->flags &= ~PEAK_FLAG_QCALIBRATED;
}

void Peak::ClearRunlength()
{
    Data* d = uniquedata();
    d->runlength = 0.0;
    d->flags &= ~PEAK_FLAG_RCALIBRATED;
}

void Peak::ClearQStd()
{
    Data* d = uniquedata();
    d->qStd = 0.0;
    d->flags &= ~PEAK_FLAG_QSTD;
}

void Peak::ClearRStd()
{
    Data* d = uniquedata();
    d->rStd = 0.0;
    d->flags &= ~PEAK_FLAG_RSTD;
}

void Peak::SetPeakPositionMode(short mode)
{
    if (HasSomeFlags(PEAK_FLAG_POSFIXED)) return;
    Data* d = uniquedata();
    d->pos = mode == PEAK_POS_CENTROID ? d->ePos : double(d->maxPos);
}

double Peak::GetPeakPosition(short mode) const
{
    double p = -1.0;
    GetPeakPosition(&p, this, mode);
    return p;
}

// A null argument leaves the output untouched, an unknown mode writes -1, and both return false.
// The member overload starts from -1 and so returns that on failure.
bool Peak::GetPeakPosition(double* out, const Peak* peak, short mode)
{
    if (!peak || !out) return false;
    const Data* d = peak->m_data.get();
    switch (mode) {
    case PEAK_POS_MAXIMUM:
        *out = d->maxPos;
        return true;
    case PEAK_POS_CENTROID:
        *out = d->ePos;
        return true;
    case PEAK_POS_START:
        *out = d->start;
        return true;
    case PEAK_POS_END:
        *out = d->end;
        return true;
    case PEAK_POS_STORED:
        *out = d->pos;
        return true;
    default:
        *out = -1.0;
        return false;
    }
}

// Mirrors the band: with n = 9, the last index of ten samples, limits 2 and 5 become 4 and 7.
// Start and end trade places so that start stays the lower one.
void Peak::Reverse(int32_t n)
{
    Data* d = uniquedata();
    const int32_t s = d->start;
    d->start = n - d->end;
    d->end = n - s;
    d->maxPos = n - d->maxPos;
    d->ePos = n - d->ePos;
    d->pos = n - d->pos;
}

void Peak::Offset(int32_t dist)
{
    Data* d = uniquedata();
    d->start += dist;
    d->end += dist;
    d->maxPos += dist;
    d->ePos += dist;
    d->pos += dist;
}

void Peak::MoveTo(int32_t p)
{
    Data* d = uniquedata();
    const int32_t dist = p - d->maxPos;
    d->start += dist;
    d->end += dist;
    d->ePos += dist;
    d->pos += dist;
    d->maxPos = p;
}

// Carries the band to another track through the image: position to point on the first region,
// point to position on the second. The rounded difference shifts the whole band, so its width
// stays; going from 10 to 13.6 shifts it by 4. If either conversion fails the band is unchanged.
bool Peak::Move(const LineLaneRegion& from, const LineLaneRegion& to)
{
    DPoint pt;
    double rel = 0.0;
    const double pos = GetPos();
    if (!from.RelToPt(pos, pt) || !to.PtToRel(pt, rel)) return false;
    Offset(GeometryRounding::RoundHalfAway(rel - pos));
    return true;
}

void Peak::BuildPeak(short mode, const double* values, const double* base, unsigned count)
{
    uniquedata()->BuildPeak(values, base, count);
    SetPeakPositionMode(mode);
}

// The edges win over the inside, and the start over the end. With limits 10 and 20 and tolerance
// 2, position 18 is on the end, but with endExclusive the end edge lies at 21 and 18 counts as
// inside. The 64-bit differences cannot overflow.
short Peak::PtIsOn(int32_t pos, int32_t tolerance, bool endExclusive) const
{
    const Data* d = m_data.get();
    if (d->flags & PEAK_FLAG_EMPTY) return 0;
    const int64_t p = pos;
    const int64_t tol = tolerance;
    if (std::llabs(p - d->start) <= tol) return 1;
    const int64_t e = endExclusive ? int64_t(d->end) + 1 : int64_t(d->end);
    if (std::llabs(p - e) <= tol) return 2;
    if (d->start <= pos && pos <= d->end) return 4;
    return 0;
}

SV::String Peak::TypeString(int32_t flags)
{
    static const struct
    {
        int32_t flag;
        const char* text;
    } types[] = {
        {PEAK_FLAG_BKG, "Bkg"},     {PEAK_FLAG_QSTD, "QStd"},     {PEAK_FLAG_RSTD, "RStd"},
        {PEAK_FLAG_QCTRL, "QCtrl"}, {PEAK_FLAG_RCTRL, "RCtrl"},   {PEAK_FLAG_TOTAL, "Ttl"},
        {PEAK_FLAG_SUM, "Sum"},     {PEAK_FLAG_REMAINDER, "Rem"},
    };
    SV::String text;
    for (const auto& t : types) {
        if (flags & t.flag) {
            text += t.text;
            text += ", ";
        }
    }
    text.EraseTrailingChars(' ');
    text.EraseTrailingChars(',');
    return text;
}

bool Peak::ReadRecord(const unsigned char* bytes, uint32_t n, bool swap, uint32_t& used)
{
    using XLoaderCodec::Get;
    // Works on a copy, so a record rejected half way leaves the band as it was, and fields without
    // an entry keep their values.
    Data d = *m_data;
    uint32_t at = 0;
    for (;;) {
        if (n - at < 12) return false; // cut before its end entry
        const uint16_t tag = Get<uint16_t>(bytes + at, swap);
        const uint16_t type = Get<uint16_t>(bytes + at + 2, swap);
        const uint32_t size = Get<uint32_t>(bytes + at + 4, swap);
        if (type == XLT_END) {
            used = at + 12;
            break;
        }
        // size includes the 12-byte header, so an entry with a 32-bit value has size 16. The lower
        // bound guarantees that the loop advances; the upper one keeps at from passing n, which
        // the unsigned n - at relies on.
        if (size < 12 || size - 12 > n - at - 12) return false;
        const unsigned char* v = bytes + at + 12;
        const uint32_t payload = size - 12;
        int32_t* whole = nullptr;
        double* real = nullptr;
        switch (tag) {
        case 1:
            whole = &d.flags;
            break;
        case 3:
            whole = &d.start;
            break;
        case 4:
            whole = &d.end;
            break;
        case 5:
            whole = &d.maxPos;
            break;
        case 8:
            whole = &d.id;
            break;
        case 6:
            real = &d.ePos;
            break;
        case 7:
            real = &d.pos;
            break;
        case 9:
            real = &d.integral;
            break;
        case 10:
            real = &d.background;
            break;
        case 11:
            real = &d.qStd;
            break;
        case 12:
            real = &d.quantity;
            break;
        case 13:
            real = &d.rStd;
            break;
        case 14:
            real = &d.runlength;
            break;
        case 15:
            real = &d.threshold;
            break;
        case 16:
            real = &d.variance;
            break;
        default:
            break;
        }
        if (tag == 2) {
            // A text: its 16-bit length, then its bytes.
            if (type != XLT_STRING || payload < 2) return false;
            const uint16_t length = Get<uint16_t>(v, swap);
            if (length > payload - 2) return false;
            if (length == 0) {
                d.name = SV::String();
            } else {
                SV::String text{
                    std::string_view(reinterpret_cast<const char*>(v + 2), size_t(length))};
                text.Convert(SV::CHARSET_ANSI, SV::CHARSET_SYSTEM);
                d.name = std::move(text);
            }
        } else if (whole) {
            if (type != XLT_LONG) return false;
            // An entry too short for its one value leaves the field.
            if (payload >= 4) *whole = XLoaderCodec::GetS32(v, swap);
        } else if (real) {
            if (type != XLT_DOUBLE) return false;
            if (payload >= 8) *real = XLoaderCodec::GetF64(v, swap);
        }
        at += size;
    }
    *uniquedata() = std::move(d);
    return true;
}

void Peak::Registrate(XLoadList* list, short mode, void*)
{
    const bool writing = mode == 1 || mode == 2;
    // Writing registers the shared fields as they are; they are not changed.
    Data* d = writing ? m_data.get() : uniquedata();
    list->Registrate(1, &d->flags);
    list->Registrate(2, &d->name);
    list->Registrate(3, &d->start);
    list->Registrate(4, &d->end);
    list->Registrate(5, &d->maxPos);
    list->Registrate(6, &d->ePos);
    list->Registrate(7, &d->pos);
    list->Registrate(8, &d->id);
    list->Registrate(9, &d->integral);
    list->Registrate(10, &d->background);
    list->Registrate(15, &d->threshold);
    list->Registrate(16, &d->variance);
    // A record being written leaves out calibrated values whose flag is off. Otherwise all four
    // are registered, since the flags saying which are present belong to the same record. The tags
    // must match the cases in ReadRecord.
    if (!writing || (d->flags & PEAK_FLAG_QSTD)) list->Registrate(11, &d->qStd);
    if (!writing || (d->flags & PEAK_FLAG_QCALIBRATED)) list->Registrate(12, &d->quantity);
    if (!writing || (d->flags & PEAK_FLAG_RSTD)) list->Registrate(13, &d->rStd);
    if (!writing || (d->flags & PEAK_FLAG_RCALIBRATED)) list->Registrate(14, &d->runlength);
}
