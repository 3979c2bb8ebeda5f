#include "data1d/profile/profile_data.h"

#include "base/persist/loader.h"
#include "base/persist/loader_codec.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

ProfileData::ProfileData() = default;

ProfileData::ProfileData(size_t n)
    : m_y(n ? std::make_shared<std::vector<double>>(n, 0.0) : nullptr)
{
    SetRange();
}

ProfileData::ProfileData(const std::vector<double>& samples)
    : ProfileData(std::vector<double>(samples))
{
}

ProfileData::ProfileData(std::vector<double>&& samples)
    : m_y(samples.empty() ? nullptr : std::make_shared<std::vector<double>>(std::move(samples)))
{
    SetRange();
    recalcMinMaxSum();
}

const std::vector<double>& ProfileData::NoSamples()
{
    static const std::vector<double> none;
    return none;
}

std::vector<double>& ProfileData::MutableY()
{
    // A sum still to be added up is of the samples as they are now.
    if (m_sumPending) SumSamples();
    if (!m_y)
        m_y = std::make_shared<std::vector<double>>();
    else if (m_y.use_count() > 1)
        m_y = std::make_shared<std::vector<double>>(*m_y);
    return *m_y;
}

void ProfileData::SetRange()
{
    m_xMin = 0.0;
    m_xMax = double(uint32_t(GetCount()) - 1u);
}

DPoint ProfileData::Value(long i) const
{
    const std::vector<double>& y = Y();
    if (y.empty()) return DPoint(0, 0);
    const size_t at = i < 0 ? y.size() - 1 : std::min(size_t(i), y.size() - 1);
    return DPoint(double(at), y[at]);
}

void ProfileData::Resize(size_t n)
{
    if (n == GetCount()) return;
    const bool wasEmpty = !HasValues();
    MutableY().resize(n, 0.0);
    SetRange();
    if (wasEmpty)
        m_yMin = m_yMax = m_yGap = m_ySum = 0.0; // what a pass over zeros finds
    else
        recalcMinMaxSum();
}

void ProfileData::Reverse()
{
    std::reverse(m_x.begin(), m_x.end());
    if (GetCount() > 1) {
        std::vector<double>& y = MutableY();
        std::reverse(y.begin(), y.end());
    }
}

ProfileData& ProfileData::operator-=(const ProfileData& o)
{
    const size_t n = std::min(GetCount(), o.GetCount());
    if (n > 0) {
        // o may share this stage's samples: it is read before they are copied.
        const std::vector<double>& b = o.Y();
        const std::shared_ptr<std::vector<double>> keep = o.m_y;
        std::vector<double>& y = MutableY();
        for (size_t i = 0; i < n; ++i)
            y[i] -= b[i];
    }
    recalcMinMaxSum();
    return *this;
}

ProfileData ProfileData::operator-(const ProfileData& o) const
{
    ProfileData d(*this);
    d -= o;
    return d;
}

void ProfileData::recalcMinMaxSum()
{
    // Gathered in a local, which the samples cannot alias: the loop keeps it
    // in registers.
    Statistics st;
    for (double y : Y())
        st.Add(y);
    m_yMin = st.min;
    m_yMax = st.max;
    m_yGap = st.gap;
    m_ySum = st.sum;
    m_sumPending = false;
}

void ProfileData::SetSamples(std::vector<double>&& samples, const Statistics& statistics)
{
    m_y = samples.empty() ? nullptr : std::make_shared<std::vector<double>>(std::move(samples));
    SetRange();
    m_yMin = statistics.min;
    m_yMax = statistics.max;
    m_yGap = statistics.gap;
    m_ySum = statistics.sum;
    m_sumPending = false;
}

void ProfileData::SumSamples() const
{
    double sum = 0.0;
    for (double y : Y())
        sum += y;
    m_ySum = sum;
    m_sumPending = false;
}

namespace {

// Stored samples decoded one by one from their bytes in the file's order,
// as an iterator that an array is filled from.
struct Samples
{
    using iterator_category = std::random_access_iterator_tag;
    using value_type = double;
    using difference_type = ptrdiff_t;
    using pointer = const double*;
    using reference = double;

    const unsigned char* at;
    bool swap;

    double operator*() const { return XLoaderCodec::GetF64(at, swap); }
    double operator[](difference_type i) const { return XLoaderCodec::GetF64(at + 8 * i, swap); }
    Samples& operator++()
    {
        at += 8;
        return *this;
    }
    Samples operator++(int)
    {
        Samples before = *this;
        at += 8;
        return before;
    }
    Samples& operator--()
    {
        at -= 8;
        return *this;
    }
    Samples& operator+=(difference_type d)
    {
        at += 8 * d;
        return *this;
    }
    Samples& operator-=(difference_type d)
    {
        at -= 8 * d;
        return *this;
    }
    Samples operator+(difference_type d) const { return Samples{at + 8 * d, swap}; }
    difference_type operator-(const Samples& o) const { return (at - o.at) / 8; }
    bool operator==(const Samples& o) const { return at == o.at; }
    bool operator!=(const Samples& o) const { return at != o.at; }
    bool operator<(const Samples& o) const { return at < o.at; }
};

} // namespace

int ProfileData::Read(XLoader* loader, void*)
{
    int32_t version = 0;
    double step = 1.0;
    double xMax = 0, xMin = 0, yMax = 0, yMin = 0, yGap = 0;
    int32_t n = 0;
    if (!loader->ReadLongItem(&version, 1) || !loader->ReadDoubleItem(&xMax, 1) ||
        !loader->ReadDoubleItem(&xMin, 1) || !loader->ReadDoubleItem(&step, 1) ||
        !loader->ReadDoubleItem(&yMax, 1) || !loader->ReadDoubleItem(&yMin, 1) ||
        !loader->ReadDoubleItem(&yGap, 1) || !loader->ReadLongItem(&n, 1))
        return 0;
    // The count drives the allocation: it must fit the rest of the entry.
    // The range and every sample must be numbers: the graph maps and the
    // band positions are made from them.
    const auto finite = [](double v) { return std::isfinite(v); };
    if (n < 0 || uint64_t(n) * 8u > loader->Available() || !finite(xMax) || !finite(xMin) ||
        !finite(yMax) || !finite(yMin) || !finite(yGap)) {
        loader->SetError(XERR_BADFORMAT, loader->GetFilename());
        return 0;
    }
    if (n > 0) {
        // In blocks onto the end of the array: the samples are written once,
        // not zeroed first, decoded from the loader's window where it holds
        // them.
        auto y = std::make_shared<std::vector<double>>();
        y->reserve(static_cast<size_t>(n));
        const bool swap = loader->NeedsSwab();
        unsigned char bytes[4096];
        for (int32_t done = 0; done < n;) {
            // A piece of the window decoded straight onto the array's end;
            // past the window, 512 samples at a time through a buffer.
            int32_t k = std::min<int32_t>(n - done, 4096);
            uint32_t length = uint32_t(k) * 8u;
            const unsigned char* from = loader->Peek(length);
            if (from) {
                if (!loader->SeekOK(loader->Tell() + int32_t(length))) return 0;
            } else {
                k = std::min<int32_t>(k, 512);
                length = uint32_t(k) * 8u;
                if (!loader->ReadOK(bytes, length)) return 0;
                from = bytes;
            }
            const size_t at = y->size();
            y->insert(y->end(), Samples{from, swap}, Samples{from + length, swap});
            if (!std::all_of(y->begin() + ptrdiff_t(at), y->end(), finite)) {
                loader->SetError(XERR_BADFORMAT, loader->GetFilename());
                return 0;
            }
            done += k;
        }
        m_y = std::move(y);
        m_x.clear();
    }
    m_xMax = xMax;
    m_xMin = xMin;
    m_yMax = yMax;
    m_yMin = yMin;
    m_yGap = yGap;
    // The sum is not stored: without it the total band of a profile read
    // back would integrate to 0. It is the samples' sum in sample order,
    // added up where it is first needed (a stored count of 0 keeps the
    // samples, and it is theirs).
    m_sumPending = true;
    return 1;
}

int ProfileData::Write(XLoader* loader, void*) const
{
    const int32_t version = 2;
    const double step = 1.0;
    const int32_t n = int32_t(std::min<size_t>(GetCount(), INT32_MAX));
    return loader->WriteLongItem(&version, 1) && loader->WriteDoubleItem(&m_xMax, 1) &&
                   loader->WriteDoubleItem(&m_xMin, 1) && loader->WriteDoubleItem(&step, 1) &&
                   loader->WriteDoubleItem(&m_yMax, 1) && loader->WriteDoubleItem(&m_yMin, 1) &&
                   loader->WriteDoubleItem(&m_yGap, 1) && loader->WriteLongItem(&n, 1) &&
                   (n == 0 || loader->WriteDoubleItem(YValues(), n))
               ? 1
               : 0;
}
