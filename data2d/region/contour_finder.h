#pragma once
// The automatic contour finder: traces the outline of the area around a
// seed pixel whose levels lie at most a tolerance below the seed's level
// (inside: L - v <= delta, as signed integers; pixels beyond the image are
// outside). The 2D and the colony modules answer an auto-contour region's
// request (ContourData) with it: ContourFinder::Create picks the instance
// for the image's pixel type, FindContour traces once.
//
// The trace starts from the first outside pixel on city-block rings of
// radius 1 to 49 around the seed, keeps the inside on its left (on the
// screen the outer outline runs counter-clockwise) and joins inside pixels
// only through their edges. It ends when it reaches its start corner
// heading in its first direction again: an outline may pass its start
// corner once before (at a pinch between two diagonal pixels), and ending
// there would cut it short. No memory is taken per pixel: the code's
// 65,520 bytes are reserved once, and each step reads the one or two
// pixels ahead of it through the image's line access.
//
// Results in ContourData::status: 0 traced, 1 no contour found (seed
// outside the image or of level 0, no outside pixel within 49 rings, a
// line that cannot be read), 2 too many points (more than 262,080 steps),
// 3 the code could not be started or stored. A failed search changes
// nothing but the status.

#include "data2d/region/contour_region.h"

class GrayScaleData;
class ImageRawAccess;

class ContourFinder
{
public:
    ContourFinder() = default;
    ContourFinder(const ContourFinder&) = delete;
    ContourFinder& operator=(const ContourFinder&) = delete;
    virtual ~ContourFinder();

    // True exactly when the request's status is 0.
    virtual bool FindContour(ContourData& request) = 0;

    // Whether the pixel (x, y) is darker, by more than delta, than the
    // median level of both square rings of radius 16 and 32 around it (the
    // parts of them within the image): a click on a dark spot of up to
    // about 15 pixels' radius, around which a contour follows the
    // background. Levels as FindContour reads them.
    virtual bool IsDarkerThanAround(int32_t x, int32_t y, int32_t delta) const = 0;

    // The finder for the image's format (the caller owns it), the same rule
    // for every caller: photometric 0 or 1 with 1 or 2 bytes a pixel gives
    // the 8- or 16-bit grey finder, photometric 2 with 1 or 2 bytes a
    // sample the 8- or 16-bit colour finder; null for every other format,
    // without raw data, or when the lines are too short for the pixel type.
    static ContourFinder* Create(const GrayScaleData& image);

    static constexpr int32_t MaxRings = 49;
};

// T is unsigned char, unsigned short, BYTE_RGB or USHORT_RGB; colour
// pixels have the level (299 r + 587 g + 114 b) / 1000, cut to the sample
// width. Levels are the stored ones, turned round (the highest level less
// the stored one) when the image is read inverted (its measured values
// fall as the stored levels rise), so that a contour always encloses what
// the evaluation measures as signal.
template <class T> class ContourFinderImp : public ContourFinder
{
public:
    // The image's raw access, held without a reference: the image keeps it
    // alive, and a finder never outlives its image.
    explicit ContourFinderImp(const GrayScaleData& image);
    // Over an access of T pixels directly (null: no access).
    // (flip: the highest level when the levels are turned round, else -1.)
    explicit ContourFinderImp(const ImageRawAccess* access, int32_t flip = -1)
        : m_access(access), m_flip(flip)
    {
    }
    ~ContourFinderImp() override;

    bool FindContour(ContourData& request) override;
    bool IsDarkerThanAround(int32_t x, int32_t y, int32_t delta) const override;

private:
    const ImageRawAccess* m_access = nullptr;
    int32_t m_flip = -1;
};
