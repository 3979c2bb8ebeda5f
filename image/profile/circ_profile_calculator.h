#pragma once
// Profiles around and across ring-segment lanes. The ring segment's pixels
// (a polygon of its two arcs filled as runs) are binned by their position in
// the frame where the ring's outer ellipse is the unit circle: by angle for
// an angle lane (CircProfileCalculator), by radius for a radial lane
// (CircProfileByRadiusCalculator). Normalize turns the bin sums into the
// profile values.

#include "image/lines/image_line_list.h"
#include "image/profile/image_get_1d.h"

#include <cstdint>
#include <vector>

class EllipseLaneRegion;
class AngleLaneRegion;
class RadialLaneRegion;

class TCircProfile_MoraAdapter : public ImageGet1DInt
{
public:
    // ownBuffer: the calculator keeps a result buffer of its own when
    // calculate is given none.
    TCircProfile_MoraAdapter(EllipseLaneRegion& lane, const GrayScaleImageRawData& data,
                             const XOutput& output, bool ownBuffer);
    TCircProfile_MoraAdapter(const TCircProfile_MoraAdapter&) = delete;
    TCircProfile_MoraAdapter& operator=(const TCircProfile_MoraAdapter&) = delete;
    ~TCircProfile_MoraAdapter() override;

    // N, computed once from the lane; -1 (error 57 shown) when the lane's
    // profile would be empty or longer than 16000 points.
    int32_t GetNData() override;
    // The profile into buffer (N values, or a buffer of the calculator's own
    // when null); false when N is -1.
    bool calculate(double* buffer, XProgress* progress);
    // Appends the ring segment's pixels.
    void GetLineList(ImageLineList& list) const;
    // The result buffer of the last calculation.
    const double* GetData() const { return m_result; }
    // calculate into the array (its first count values; a shorter array gets
    // the profile's first values), then N.
    int32_t GetImageData(LaneRegion& lane, double* values, int32_t count,
                         XProgress* progress) override;

    // Statistics of the normalised bins.
    double GetMaxValue() const { return m_maxValue; }
    double GetMinPositiveValue() const { return m_minValue; }
    double GetSumOfValues() const { return m_sumValues; }
    int32_t GetPixelCount() const { return m_pixelCount; }

protected:
    virtual void Normalize() = 0;
    // One pixel at (x, y) with its activity.
    virtual void ProcessPixel(double x, double y, double activity) = 0;
    // The pixels of columns x0 .. x1 - 1 of line y with their activities;
    // pixel by pixel through ProcessPixel unless a calculator does better.
    virtual void ProcessLine(int32_t y, int32_t x0, int32_t x1, const double* activities);

    // Adds the activity to the bin (ignored outside 0 .. N - 1).
    void AddToBin(int32_t bin, double activity)
    {
        if (bin < 0 || bin >= m_n) return;
        ++m_counts[size_t(bin)];
        ++m_pixelCount;
        m_result[bin] += activity;
    }
    // Tracks the statistics of a normalised value.
    void Track(double v)
    {
        if (v > m_maxValue) m_maxValue = v;
        if (v > 0 && v < m_minValue) m_minValue = v;
        m_sumValues += v;
    }

    EllipseLaneRegion& m_lane;
    const GrayScaleImageRawData& m_data;
    const XOutput& m_output;
    int32_t m_n = -1;
    double m_nDouble = -1.0;
    double* m_result = nullptr;
    bool m_ownBuffer;
    std::vector<double> m_ownResult;
    std::vector<int32_t> m_counts;
    int32_t m_pixelCount = 0;
    double m_maxValue = 0.0;
    double m_minValue = 1e100;
    double m_sumValues = 0.0;
    double m_m[6] = {1, 0, 0, 0, 1, 0}; // image point -> outer ellipse's unit-circle frame
    // index(r) = N (r - offset) / scale; index(a) = N (a - offset) / scale.
    double m_radiusOffset = 0.0, m_radiusScale = 1.0;
    double m_startAngle = 0.0;
    double m_angleOffset = 0.0, m_angleScale = 1.0;
};

// The profile by angle: bin = N (a - a0) / (a1 - a0), the mean activity of
// each bin scaled by the mean number of pixels per bin.
class CircProfileCalculator : public TCircProfile_MoraAdapter
{
public:
    CircProfileCalculator(AngleLaneRegion& lane, const GrayScaleImageRawData& data,
                          const XOutput& output, bool ownBuffer);
    ~CircProfileCalculator() override;

    int32_t GetImageData(LaneRegion& lane, double* values, int32_t count,
                         XProgress* progress) override;

protected:
    void Normalize() override;
    void ProcessPixel(double x, double y, double activity) override;
    void ProcessLine(int32_t y, int32_t x0, int32_t x1, const double* activities) override;

private:
    // The bin of the point (u, v) of the unit-circle frame by its angle.
    int32_t ExactBin(double u, double v) const;
    // Directions of the bin boundaries (N + 1), for the quick test of
    // whether a pixel stays in the bin of its neighbour.
    std::vector<double> m_cos, m_sin;
    double m_tableOffset = 0.0, m_tableSpan = 0.0;
};

// The profile by radius: bin = N (r - f) / (1 - f), the mean activity of
// each bin scaled by the area of its ring.
class CircProfileByRadiusCalculator : public TCircProfile_MoraAdapter
{
public:
    CircProfileByRadiusCalculator(RadialLaneRegion& lane, const GrayScaleImageRawData& data,
                                  const XOutput& output, bool ownBuffer);
    ~CircProfileByRadiusCalculator() override;

    int32_t GetImageData(LaneRegion& lane, double* values, int32_t count,
                         XProgress* progress) override;

protected:
    void Normalize() override;
    void ProcessPixel(double x, double y, double activity) override;
    void ProcessLine(int32_t y, int32_t x0, int32_t x1, const double* activities) override;

private:
    // N (r - f) / (1 - f) of the point (u, v) of the unit-circle frame.
    double RadiusIndex(double u, double v) const;
};
