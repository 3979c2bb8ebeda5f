#pragma once
// Series of x/y value pairs; either coordinate may be absent and is then the
// index. Stored in the binary tagged format, sorted, merged, searched and
// interpolated.

#include "base/geometry/d_point.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class XLoader;

constexpr int32_t XY_X_VALUES = 0x1;
constexpr int32_t XY_Y_VALUES = 0x2;
constexpr int32_t XY_X_RANGE = 0x4;
constexpr int32_t XY_Y_RANGE = 0x8;

class XYArray : public SV::LinkHdl
{
public:
    explicit XYArray(int32_t flags = 0);
    XYArray(unsigned n, int32_t flags);
    XYArray(const std::vector<double>& ys, int32_t flags);
    XYArray(const std::vector<double>& xs, const std::vector<double>& ys, int32_t flags);
    XYArray(const XYArray&) = default;
    XYArray& operator=(const XYArray&) = default;
    void CopyValues(const XYArray& o) { *this = o; }

    bool operator==(const XYArray& o) const { return m_x == o.m_x && m_y == o.m_y; }
    bool operator!=(const XYArray& o) const { return !(*this == o); }

    uint32_t size() const { return m_count; }
    uint32_t GetCount() const { return m_count; }
    // Resizes the stored vectors (new values 0) or sets the implicit ranges.
    uint32_t Dim(uint32_t n);
    uint32_t Dim(uint32_t n, int32_t flags);
    // As Dim, keeping the leading values; nothing when n is the count.
    uint32_t Redim(uint32_t n);
    // A null array clears that coordinate (it becomes the index).
    void SetInitialData(const double* xs, const double* ys, uint32_t n);
    void SetX(const std::vector<double>& xs) { m_x = xs; }
    void SetY(const std::vector<double>& ys) { m_y = ys; }
    // An explicit range, returned by XMin/XMax from then on.
    void SetX(double min, double max, double gap);
    void SetY(double min, double max, double gap);
    // Removes indices first .. last - 1 (last excluded) from both stored vectors.
    void Delete(uint32_t first, uint32_t last);

    double X(uint32_t i) const { return m_x[i]; }
    double& X(uint32_t i) { return m_x[i]; }
    double Y(uint32_t i) const { return m_y[i]; }
    double& Y(uint32_t i) { return m_y[i]; }
    double* XValues(uint32_t i) { return m_count && i < m_x.size() ? &m_x[i] : nullptr; }
    double* YValues(uint32_t i) { return m_count && i < m_y.size() ? &m_y[i] : nullptr; }
    const std::vector<double>& GetX() const { return m_x; }
    const std::vector<double>& GetY() const { return m_y; }
    double XGap() const { return m_xGap; }
    double YGap() const { return m_yGap; }
    bool HasXValues() const { return !m_x.empty(); }
    bool HasYValues() const { return !m_y.empty(); }
    int32_t GetFlags() const { return m_flags; }
    void AddFlags(int32_t f) { m_flags |= f; }
    void ClearFlags(int32_t f) { m_flags &= ~f; }
    bool HasAllFlags(int32_t f) const { return (m_flags & f) == f; }

    // Pair i (0xFFFFFFFF: the last); an absent coordinate is the index.
    DPOINT Value(uint32_t i) const;
    void Reverse();
    void MakeUnique() {}

    double XMin() const;
    double XMax() const;
    double YMin() const;
    double YMax() const;
    double XMin(uint32_t first, uint32_t last) const;
    double XMax(uint32_t first, uint32_t last) const;
    double YMin(uint32_t first, uint32_t last) const;
    double YMax(uint32_t first, uint32_t last) const;
    bool SearchX(double x, unsigned& i) const;
    bool SearchY(double y, unsigned& i) const;
    // Interpolated y at x in a series with monotonic x (x at y likewise).
    double YAtX(double x, unsigned hint) const;
    double XAtY(double y, unsigned hint) const;
    int IsMonoton() const;
    double Integrate(uint32_t first, uint32_t last) const;
    XYArray& operator-=(const XYArray& o);
    void SortX(int order);
    void SortY(int order);
    uint32_t MeanDupX();
    uint32_t MeanDupY();

    // Payload of an owner-coded entry; 1 on success, 0 on failure.
    int Read(XLoader* loader, void* user);
    int Write(XLoader* loader, void* user);

private:
    uint32_t DimImpl(uint32_t n, bool keepOnFailure);
    // The count, limited to the length of each stored vector.
    uint32_t Limit() const;

    std::vector<double> m_x;
    std::vector<double> m_y;
    int32_t m_flags = 0;
    uint32_t m_count = 0;
    double m_xMin = 0.0, m_xMax = 0.0, m_xGap = 0.0;
    double m_yMin = 0.0, m_yMax = 0.0, m_yGap = 0.0;
};

// Sorts the pairs by key, ascending for order 1, else descending.
void SortValues(double* keys, double* others, int count, int order);
// Merges runs of equal adjacent keys into one pair with the mean other value;
// returns the new count.
int MeanDuplicate(double* keys, double* others, int count);
// Search in a monotonic vector starting near hint; see the series' YAtX.
int32_t Floor(const std::vector<double>& v, double x, unsigned hint);
int32_t Ceil(const std::vector<double>& v, double x, unsigned hint);
// The smallest element above x (x itself when none).
double MinAbove(const std::vector<double>& v, double x);
// Index of the first / last element above x; the size / -1 when none.
int32_t FirstAbove(const std::vector<double>& v, double x);
int32_t LastAbove(const std::vector<double>& v, double x);
