#pragma once
// Profiles of grey images along lanes: one value per position along the
// lane, each the activity summed across the lane there. ImageGet1DInt is the
// interface the evaluation modules hold (made by CreateGetter for the lane's
// kind); ImageGet1D reads line lanes in raw or display coordinates and gives
// rectangular band sums around a point.
//
// Every array a getter writes is passed with its length: positions of a
// lane that fall outside the array are dropped, never written.

#include "overlay/lanes/profile_calculator.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <vector>

class GrayScaleImageRawData;
class LaneRegion;
class LineLaneRegion;
class XOutput;
class XProgress;

class ImageGet1DInt : public ProfileCalculator
{
public:
    ~ImageGet1DInt() override;

    // A line lane gives an ImageGet1D, an angle lane a profile by angle, a
    // radial lane a profile by radius; any other lane none. The getter is the
    // caller's; data and output must outlive it.
    static ImageGet1DInt* CreateGetter(LaneRegion& lane, const GrayScaleImageRawData& data,
                                       const XOutput& output);

    int32_t GetNData() override = 0;
    // The profile of the lane into values[0 .. count - 1], which the caller
    // sized to the lane's length and filled with zeros. The result is the
    // number of profile positions (line lanes: the last node's position + 1),
    // 0 when the work memory cannot be had.
    virtual int32_t GetImageData(LaneRegion& lane, double* values, int32_t count,
                                 XProgress* progress) = 0;
};

class ImageGet1D : public ImageGet1DInt
{
public:
    ImageGet1D(const XOutput& output, const GrayScaleImageRawData& data,
               const LineLaneRegion& lane);
    ImageGet1D(const ImageGet1D&) = delete;
    ImageGet1D& operator=(const ImageGet1D&) = delete;
    ~ImageGet1D() override;

    // The stored length of the lane given at construction.
    int32_t GetNData() override;
    // The raw-image profile of a line lane (any other lane gives 0): each
    // value the mean activity across the lane times its nominal width
    // 2 W + 1, averaged over the samples along the lane that fall on it.
    int32_t GetImageData(LaneRegion& lane, double* values, int32_t count,
                         XProgress* progress) override;
    // One lane of GetImageDataOfLanes: the region and the array its profile
    // goes into, as GetImageData takes them, and what GetImageData gives.
    struct LaneJob
    {
        LaneRegion* lane = nullptr;
        double* values = nullptr;
        int32_t count = 0;
        int32_t result = 0;
    };
    // The profiles of several lanes of one image, each sample equal to what
    // GetImageData gives the lane alone. The segments that sum a cross line
    // at each sample (lanes running down the image) are read in one pass over
    // the image lines, each line once for every lane crossing it; segments
    // along the lines are walked lane by lane. False (every result 0) when
    // the work memory cannot be had; lanes other than line lanes give 0.
    static bool GetImageDataOfLanes(const GrayScaleImageRawData& data, std::vector<LaneJob>& jobs,
                                    XProgress* progress);
    // Tests only: every segment down or up the image walked sample by
    // sample, its cross line summed run by run (the kernels' reference).
    static void UseGeneralPathForTests(bool on);

    // The same in display coordinates of the output (the lane converted by
    // LineLaneRegionToVirtual); the result is the running position + 1.5,
    // truncated.
    int32_t GetDisplayData(LaneRegion& lane, double* values, int32_t count);

    // Band sums around a centre over the window centre ± (hx, hy) clipped to
    // the image (display forms: to the output's data or work rectangle).
    // The horizontal forms write 2 hy + 1 row sums, the vertical ones 2 hx + 1
    // column sums; entries outside the image stay 0. The result is the
    // number of rows (columns) inside.
    int32_t GetImageHorzSum(const SV::T_POINT<int32_t>& centre, int32_t hx, int32_t hy,
                            double* out);
    int32_t GetImageVertSum(const SV::T_POINT<int32_t>& centre, int32_t hx, int32_t hy,
                            double* out);
    int32_t GetDisplayHorzSum(const SV::T_POINT<short>& centre, int32_t hx, int32_t hy,
                              double* out);
    int32_t GetDisplayVertSum(const SV::T_POINT<short>& centre, int32_t hx, int32_t hy,
                              double* out);

    // The activity of a raw pixel (0 outside the image).
    double GetRawValue(const SV::T_POINT<int32_t>& point) const;
    // The activity of the raw pixel under a display point.
    double GetDisplayValue(const SV::T_POINT<short>& point) const;

private:
    // The raw image as a rectangle, the empty marks for an empty image.
    SV::T_RECTANGLE<int32_t> ImageRect() const;
    bool Inside(int32_t x, int32_t y) const
    {
        return x >= m_clip.Left() && x <= m_clip.Right() && y >= m_clip.Top() &&
               y <= m_clip.Bottom();
    }
    // Sums over the window, by rows (horizontal) or columns, of the value
    // get(x, y) inside the rectangle.
    template <class Get>
    int32_t BandSum(const SV::T_RECTANGLE<int32_t>& clip, int32_t cx, int32_t cy, int32_t hx,
                    int32_t hy, double* out, bool horizontal, Get&& get) const;

    // The line walkers' callbacks of the display profile.
    void AddDisplayPoint(int32_t x, int32_t y);
    void AddCrossPoint(int32_t x, int32_t y);

    const GrayScaleImageRawData& m_data;
    const XOutput& m_output;
    const LineLaneRegion& m_lane;
    SV::T_RECTANGLE<int32_t> m_clip;
    SV::T_POINT<int32_t> m_p0, m_p1, m_p2, m_p3;
    double* m_work = nullptr; // the array the walk adds into
    int32_t m_workCount = 0;  // its length
    int32_t m_alongPos = 0;   // the along position being written
    int32_t m_startPos = 0;   // where each inner walk starts
    XProgress* m_progress = nullptr;
    int32_t m_progressCount = 0;
    double m_position = 0.0; // the running position along the lane
};
