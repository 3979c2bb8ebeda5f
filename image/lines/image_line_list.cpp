/*
 * Keeps runs of pixels in data shared between list copies, and walks them for area processors.
 * Methods that change runs first call uniquedata, which copies the data if another list holds it;
 * those that may alter lengths unseen go through changedata, which also marks the area as out of
 * date. GetArea then recounts on demand, while adding and removing adjust the sum directly.
 */
#include "image/lines/image_line_list.h"

#include "base/geometry/rectangle_helpers.h"

#include <algorithm>
#include <limits>

ImageLineSegment ImageLineSegment::GetIntersection(const ImageLineSegment& o) const
{
    if (m_y != o.m_y) return ImageLineSegment();
    // Runs that do not meet give a last column before the first: 0 to 4 and 7 to 9 give 7 to 4, an
    // empty run that keeps its line.
    return ImageLineSegment(m_y, std::max(m_xs, o.m_xs), std::min(m_xe, o.m_xe));
}

ImageLineList::ImageLineList() : d(std::make_shared<Data>()) {}

ImageLineList::Data* ImageLineList::uniquedata()
{
    if (d.use_count() > 1) d = std::make_shared<Data>(*d);
    return d.get();
}

ImageLineList::Data* ImageLineList::changedata()
{
    Data* data = uniquedata();
    data->areaCurrent = false;
    return data;
}

void ImageLineList::AddLine(const ImageLineSegment& run)
{
    Data* data = uniquedata();
    data->runs.push_back(run);
    // If the area is already marked out of date, this sum is meaningless but harmless, as GetArea
    // counts from zero.
    data->area += run.GetLength();
}

void ImageLineList::Remove(int index)
{
    Data* data = uniquedata();
    data->area -= data->runs[size_t(index)].GetLength();
    data->runs.erase(data->runs.begin() + index);
}

void ImageLineList::Remove(const_iterator position)
{
    // Turned into an index first, because Remove may switch to a copy of the data, where the
    // iterator would not belong.
    const ptrdiff_t index = position - d->runs.cbegin();
    Remove(int(index));
}

void ImageLineList::Clear()
{
    Data* data = uniquedata();
    data->runs.clear();
    data->area = 0;
    data->areaCurrent = true;
}

int32_t ImageLineList::GetArea() const
{
    if (!d->areaCurrent) {
        int64_t area = 0;
        for (const ImageLineSegment& s : d->runs)
            area += s.GetLength();
        // Counting stores the count: the data changes only in its cache.
        Data* data = const_cast<Data*>(d.get());
        // Lists sharing the data see this count too, and it holds for them because their runs are
        // the same.
        data->area = area;
        data->areaCurrent = true;
    }
    return int32_t(std::min<int64_t>(d->area, std::numeric_limits<int32_t>::max()));
}

void ImageLineList::Sort()
{
    Data* data = changedata();
    std::sort(data->runs.begin(), data->runs.end(),
              [](const ImageLineSegment& a, const ImageLineSegment& b) {
                  if (a.GetY() != b.GetY()) return a.GetY() < b.GetY();
                  if (a.GetXs() != b.GetXs()) return a.GetXs() < b.GetXs();
                  return a.GetXe() < b.GetXe();
              });
}

void ImageLineList::MoveBy(int32_t dx, int32_t dy)
{
    for (ImageLineSegment& s : changedata()->runs)
        s.MoveBy(dx, dy);
}

SV::T_RECTANGLE<int32_t> ImageLineList::CalcBoundRectangle() const
{
    const std::vector<ImageLineSegment>& runs = d->runs;
    SV::T_RECTANGLE<int32_t> r(0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                               SV::T_RECTANGLE<int32_t>::EMPTY);
    if (runs.empty()) return r;
    r = SV::T_RECTANGLE<int32_t>(runs[0].GetXs(), runs[0].GetY(), runs[0].GetXe(), runs[0].GetY());
    for (size_t i = 1; i < runs.size(); ++i) {
        UnionRectangle(r, SV::T_POINT<int32_t>(runs[i].GetXs(), runs[i].GetY()));
        UnionRectangle(r, SV::T_POINT<int32_t>(runs[i].GetXe(), runs[i].GetY()));
    }
    return r;
}

CalcArea::~CalcArea() = default;

bool CalcArea::GetFirst(ImageLineSegment& segment)
{
    // m_list is not const, so this begin() detaches it from other lists first; end() then refers
    // to the same runs.
    m_current = m_list.begin();
    m_end = m_list.end();
    m_started = true;
    if (m_current == m_end) return false;
    segment = *m_current;
    return true;
}

bool CalcArea::GetNext(ImageLineSegment& segment)
{
    // Testing for the end before stepping lets further calls after the last run keep returning
    // false.
    if (!m_started || m_current == m_end) return false;
    if (++m_current == m_end) return false;
    segment = *m_current;
    return true;
}
