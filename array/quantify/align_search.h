#pragma once
// The searches of the single-image alignment that move the dots of a
// spotting matrix one pixel at a time towards the best neighbourhood
// measure (ImageAlignDots, the second pass). The search of a whole
// matrix and the placements from a rating (ImageAlignSpotting,
// ImageAdjustSpotting, ImageAdjustDots) join here with the alignment's
// process record.

#include "array/quantify/align_area.h"

#include <cstdint>

class FilterAlignmentParameter;
class GridSpottingMatrix;

class ImageAlignDots : public ImageCalcSpotting
{
public:
    // The work matrix is moved; the compare matrix (the grid as it was
    // before the alignment, of the same size) bounds the mobility. The
    // align shape of the work matrix's description is the probe.
    ImageAlignDots(const GridSpottingMatrix& compare, GridSpottingMatrix& work,
                   const GrayScaleImageRawData& data);
    ~ImageAlignDots() override;

    // Aligns each dot: true when at least one was accepted; the matrix then
    // gets the Aligned flag and the mean displacement is readable.
    bool Align(const FilterAlignmentParameter& parameter);

    int32_t GetDx() const { return m_count ? m_sumX / m_count : 0; }
    int32_t GetDy() const { return m_count ? m_sumY / m_count : 0; }
    int32_t GetCount() const { return m_count; }

private:
    const GridSpottingMatrix& m_compare;
    GridSpottingMatrix& m_work;
    int32_t m_sumX = 0;
    int32_t m_sumY = 0;
    int32_t m_count = 0;
};
