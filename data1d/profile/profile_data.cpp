#include "data1d/profile/profile_data.h"

#include "base/persist/loader.h"

#include <algorithm>
#include <cmath>
#include <utility>

ProfileData::ProfileData() = default;

ProfileData::ProfileData(size_t n) : m_y(n, 0.0)
{
    SetRange();
}

ProfileData::ProfileData(const std::vector<double>& samples)
    : ProfileData(std::vector<double>(samples))
{
}

ProfileData::ProfileData(std::vector<double>&& samples) : m_y(std::move(samples))
{
    SetRange();
    recalcMinMaxSum();
}

void ProfileData::SetRange()
{
    m_xMin = 0.0;
    m_xMax = double(uint32_t(m_y.size()) - 1u);
}

DPoint ProfileData::Value(long i) const
{
    if (m_y.empty()) return DPoint(0, 0);
    const size_t at = i < 0 ? m_y.size() - 1 : std::min(size_t(i), m_y.size() - 1);
    return DPoint(double(at), m_y[at]);
}

void ProfileData::Resize(size_t n)
{
    if (n == m_y.size()) return;
    m_y.resize(n, 0.0);
    SetRange();
    recalcMinMaxSum();
}

void ProfileData::Reverse()
{
    std::reverse(m_x.begin(), m_x.end());
    std::reverse(m_y.begin(), m_y.end());
}

ProfileData& ProfileData::operator-=(const ProfileData& o)
{
    const size_t n = std::min(m_y.size(), o.m_y.size());
    for (size_t i = 0; i < n; ++i)
        m_y[i] -= o.m_y[i];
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
    m_yMin = m_yMax = m_yGap = m_ySum = 0.0;
    double previous = m_y.empty() ? 0.0 : m_y.front();
    for (double y : m_y) {
        m_ySum += y;
        if (y < m_yMin)
            m_yMin = y;
        else if (y > m_yMax)
            m_yMax = y;
        const double d = std::fabs(y - previous);
        if (d != 0) m_yGap = m_yGap == 0 ? d : std::min(m_yGap, d);
        previous = y;
    }
}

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
    if (n < 0 || uint64_t(n) * 8u > loader->Available()) {
        loader->SetError(XERR_BADFORMAT, loader->GetFilename());
        return 0;
    }
    if (n > 0) {
        std::vector<double> y(static_cast<size_t>(n));
        if (!loader->ReadDoubleItem(y.data(), n)) return 0;
        m_y = std::move(y);
        m_x.clear();
    }
    m_xMax = xMax;
    m_xMin = xMin;
    m_yMax = yMax;
    m_yMin = yMin;
    m_yGap = yGap;
    // The sum is not stored: without it the total band of a profile read
    // back would integrate to 0.
    m_ySum = 0.0;
    for (double y : m_y)
        m_ySum += y;
    return 1;
}

int ProfileData::Write(XLoader* loader, void*) const
{
    const int32_t version = 2;
    const double step = 1.0;
    const int32_t n = int32_t(std::min<size_t>(m_y.size(), INT32_MAX));
    return loader->WriteLongItem(&version, 1) && loader->WriteDoubleItem(&m_xMax, 1) &&
                   loader->WriteDoubleItem(&m_xMin, 1) && loader->WriteDoubleItem(&step, 1) &&
                   loader->WriteDoubleItem(&m_yMax, 1) && loader->WriteDoubleItem(&m_yMin, 1) &&
                   loader->WriteDoubleItem(&m_yGap, 1) && loader->WriteLongItem(&n, 1) &&
                   (n == 0 || loader->WriteDoubleItem(m_y.data(), n))
               ? 1
               : 0;
}
