#pragma once
// Areas of an image as runs of pixels: a run (ImageLineSegment) is a line
// and its first and last column, both included; a list of runs
// (ImageLineList) shares its data between copies until one writes, and
// keeps the pixel count current while its own operations change it. The
// runs stand in the order they were added until Sort; they may overlap.
// CalcArea is the base of every area processor: it walks the runs of its
// list.

#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class ImageLineSegment
{
public:
    // The empty run: line -1, columns 0 to -1.
    ImageLineSegment() = default;
    ImageLineSegment(int32_t y, int32_t xs, int32_t xe) : m_y(y), m_xs(xs), m_xe(xe) {}

    int32_t GetY() const { return m_y; }
    void SetY(int32_t y) { m_y = y; }
    int32_t GetXs() const { return m_xs; }
    void SetXs(int32_t x) { m_xs = x; }
    int32_t GetXe() const { return m_xe; }
    void SetXe(int32_t x) { m_xe = x; }

    bool IsEmpty() const { return m_xe < m_xs; }
    int32_t GetLength() const { return IsEmpty() ? 0 : m_xe - m_xs + 1; }
    bool operator==(const ImageLineSegment& o) const
    {
        return m_y == o.m_y && m_xs == o.m_xs && m_xe == o.m_xe;
    }
    bool operator!=(const ImageLineSegment& o) const { return !(*this == o); }
    ImageLineSegment& operator+=(const SV::T_POINT<int32_t>& p)
    {
        MoveBy(p.X(), p.Y());
        return *this;
    }
    void MoveBy(int32_t dx, int32_t dy)
    {
        m_y += dy;
        m_xs += dx;
        m_xe += dx;
    }
    // Columns limited to [low, high]; the run may become empty.
    void Bound(int32_t low, int32_t high)
    {
        if (m_xs < low) m_xs = low;
        if (m_xe > high) m_xe = high;
    }
    // The common part on the same line; the empty run on different lines.
    ImageLineSegment GetIntersection(const ImageLineSegment& o) const;

private:
    int32_t m_y = -1;
    int32_t m_xs = 0;
    int32_t m_xe = -1;
};

class ImageLineList
{
public:
    struct Data
    {
        std::vector<ImageLineSegment> runs;
        bool areaCurrent = true;
        // Kept in 64 bits: lists gathered from many large circles (spots of
        // the largest radius, 16383) pass 2^31 pixels.
        int64_t area = 0;
    };
    using iterator = std::vector<ImageLineSegment>::iterator;
    using const_iterator = std::vector<ImageLineSegment>::const_iterator;

    // New empty data.
    ImageLineList();

    void AddLine(const ImageLineSegment& run);
    void AddLine(int32_t y, int32_t xs, int32_t xe) { AddLine(ImageLineSegment(y, xs, xe)); }
    void Remove(int index);
    void Remove(const_iterator position);
    void Clear();
    // The pixel count (a pixel in two runs counts twice), at most 2^31 - 1;
    // recounted when a writer may have changed a run.
    int32_t GetArea() const;
    int GetCount() const { return int(d->runs.size()); }
    int GetSize() const { return GetCount(); }

    ImageLineSegment& operator[](int index) { return changedata()->runs[size_t(index)]; }
    const ImageLineSegment& operator[](int index) const { return d->runs[size_t(index)]; }
    // The writing forms make the data this list's own and mark the area to
    // be counted again; the reading forms do not copy.
    iterator begin() { return changedata()->runs.begin(); }
    iterator end() { return changedata()->runs.end(); }
    const_iterator begin() const { return d->runs.cbegin(); }
    const_iterator end() const { return d->runs.cend(); }

    // By line, then first column, then last column.
    void Sort();
    void MoveBy(int32_t dx, int32_t dy);
    // The rectangle around every run (empty runs included); for an empty
    // list left 0, top 0 and the empty markers.
    SV::T_RECTANGLE<int32_t> CalcBoundRectangle() const;

    bool Shares(const ImageLineList& other) const { return d == other.d; }

private:
    explicit ImageLineList(std::shared_ptr<Data> data) : d(std::move(data)) {}
    Data* uniquedata();
    Data* changedata();
    const Data* data() const { return d.get(); }

    std::shared_ptr<Data> d;
};

class CalcArea
{
public:
    CalcArea() = default;
    explicit CalcArea(const ImageLineList& list) : m_list(list) {}
    virtual ~CalcArea();

    // The first run into the segment; false for an empty list.
    virtual bool GetFirst(ImageLineSegment& segment);
    // The next run; false at the end.
    virtual bool GetNext(ImageLineSegment& segment);

    void SetLineList(const ImageLineList& list) { m_list = list; }
    const ImageLineList& GetLineList() const { return m_list; }

private:
    ImageLineList m_list;
    ImageLineList::iterator m_current;
    ImageLineList::iterator m_end;
    bool m_started = false;
};
