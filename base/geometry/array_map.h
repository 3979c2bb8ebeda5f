#pragma once
// Drawing of sampled curves (profiles, lane scans, image rows) into a pixel
// range of any width: several samples per column are compressed, fewer are
// expanded, as the map's mode flags say.

#include "base/geometry/x_map.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <vector>

namespace SV {
class OutputDevice;
class Pen;
} // namespace SV

class ArrayMap : public XMap
{
public:
    ArrayMap() = default;
    // Columns and sample range from the given rectangles (before any exchange of axes).
    ArrayMap(const SV::T_RECTANGLE<short>& view, const DRectangle& data, int32_t flags);
    explicit ArrayMap(const XMap& map);
    ArrayMap(const ArrayMap&) = default;
    ArrayMap& operator=(const ArrayMap&) = default;

    short ViewStart() const { return m_viewStart; }
    short& ViewStart() { return m_viewStart; }
    short ViewEnd() const { return m_viewEnd; }
    short& ViewEnd() { return m_viewEnd; }
    short ViewOffset() const { return m_viewOffset; }
    short& ViewOffset() { return m_viewOffset; }
    int32_t DataStart() const { return m_dataStart; }
    int32_t& DataStart() { return m_dataStart; }
    int32_t DataEnd() const { return m_dataEnd; }
    int32_t& DataEnd() { return m_dataEnd; }
    double DataOffset() const { return m_dataOffset; }
    double& DataOffset() { return m_dataOffset; }
    short ViewLength() const { return static_cast<short>(m_viewEnd - m_viewStart + 1); }
    int32_t DataLength() const { return m_dataEnd - m_dataStart + 1; }

protected:
    // The map can be drawn: a data range, a view with columns, and samples.
    bool IsDrawable() const;

private:
    short m_viewStart = 0;
    short m_viewEnd = 0;
    short m_viewOffset = 0;
    int32_t m_dataStart = 0;
    int32_t m_dataEnd = 0;
    double m_dataOffset = 0.0;
};

// Instantiated for unsigned char, int32_t and double samples.
template <class T> class ArrayMapT : public ArrayMap
{
public:
    using Points = std::vector<SV::T_POINT<short>>;

    ArrayMapT() = default;
    ArrayMapT(const SV::T_RECTANGLE<short>& view, const DRectangle& data, int32_t flags)
        : ArrayMap(view, data, flags)
    {
    }
    explicit ArrayMapT(const XMap& map) : ArrayMap(map) {}

    // samples addresses the whole array; samples[data start .. data end] are
    // drawn over the columns view start .. view end. The caller guarantees
    // data end + 1 samples.
    virtual void DrawArray(SV::OutputDevice* dev, const T* samples, const SV::Pen& pen,
                           bool fill) const;
    // The view points that DrawArray draws (before any exchange of axes).
    void StretchPoint(const T* samples, Points& out) const;
    // One value per column.
    void StretchT(const T* samples, std::vector<T>& out) const;

protected:
    Points ExtremCompress(const T* samples) const;
    Points MaximumCompress(const T* samples) const;
    Points InterCompress(const T* samples) const;
    Points NoneCompress(const T* samples) const;
    Points ExtremExpand(const T* samples) const;
    Points SimpleExpand(const T* samples) const;
    Points InterExpand(const T* samples) const;
    using XMap::ToViewPoints;
    // Column i of the values; with clip, runs outside the range are pinned
    // 3 pixels beyond the clip rectangle.
    void ToViewPoints(SV::T_POINT<short>* out, const T* values, int count, int clip) const;
};

extern template class ArrayMapT<unsigned char>;
extern template class ArrayMapT<int32_t>;
extern template class ArrayMapT<double>;
