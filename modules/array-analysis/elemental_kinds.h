#pragma once
// The three kinds of the elemental display data: a single array on a grey
// image (filter), a two-channel slide, and the comparison of two arrays.
// Each fixes its defaults, takes pixel size, rotation and maximum level
// from its image, computes the statistics of the shown values over the
// spots that are not left out (the colour thresholds derive from them) and
// decides unit, digits and factor of the values. Their update passes are
// those of elemental_doc_data.h with their differences.
//
// Decisions kept in this file:
// - The kind is chosen once, when the document makes the data, and never
//   changes.
// - The product's unit multiplier is kept in 64 bits, so "product/" and its
//   digits stay right beyond 2·10^17; an infinite or not-a-number scaled
//   maximum keeps factor 1 and the plain "product".
// - Statistics of ratios and products are taken on their decimal
//   logarithm (the statistic getter of ElementalData).

#include "array/grid/grid_visitor.h"
#include "base/geometry/statistic_info.h"
#include "modules/array-analysis/elemental_doc_data.h"

#include <memory>

class GetElementalValue;
class GridDotFilter;

class ArrayElementalDocData : public ElementalDocData
{
public:
    ArrayElementalDocData(ElementalDoc* document, short xid, XData* data);
    ~ArrayElementalDocData() override;

    void UpdateData(uint32_t flags) override;
    void CalcStatistic(bool thresholds) override;
    void InitElementalUnit() override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
};

class SlideElementalDocData : public ElementalDocData
{
public:
    SlideElementalDocData(ElementalDoc* document, short xid, XData* data);
    ~SlideElementalDocData() override;

    void UpdateData(uint32_t flags) override;
    void CalcStatistic(bool thresholds) override;
    void InitElementalUnit() override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
};

class CompareElementalDocData : public ElementalDocData
{
public:
    CompareElementalDocData(ElementalDoc* document, short xid, XData* data);
    ~CompareElementalDocData() override;

    void UpdateData(uint32_t flags) override;
    void CalcStatistic(bool thresholds) override;
    void InitElementalUnit() override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    // Master and client have spots.
    bool HasData() const override;
};

// Statistics of the defined values of the spots the filter keeps.
class CalcArrayElementalStatisticVisitor : public ConstGridVisitor
{
public:
    CalcArrayElementalStatisticVisitor(std::shared_ptr<GetElementalValue> getter,
                                       const GridDotFilter& filter);
    int32_t VisitDot(const GridDot& dot) override;

    const SimpleStatisticInfo& GetStatistic() const { return m_statistic; }
    int32_t GetCount() const { return m_count; }

private:
    std::shared_ptr<GetElementalValue> m_getter;
    uint16_t m_types;
    uint16_t m_quality;
    int32_t m_count = 0;
    SimpleStatisticInfo m_statistic;
};

// The same over the spots of the master paired with the client's spot of
// the same logical place; a pair is left out when either spot is.
class CalcSlideElementalStatisticVisitor : public OrientedCompanionVisitor
{
public:
    CalcSlideElementalStatisticVisitor(std::shared_ptr<GetElementalValue> getter,
                                       const GridDotFilter& filter);
    int32_t VisitDot(GridDot& dot, GridDot* companion) override;

    const SimpleStatisticInfo& GetStatistic() const { return m_statistic; }
    int32_t GetCount() const { return m_count; }

private:
    std::shared_ptr<GetElementalValue> m_getter;
    uint16_t m_types;
    uint16_t m_quality;
    int32_t m_count = 0;
    SimpleStatisticInfo m_statistic;
};

class CalcCompareElementalStatisticVisitor : public CalcSlideElementalStatisticVisitor
{
public:
    using CalcSlideElementalStatisticVisitor::CalcSlideElementalStatisticVisitor;
};

namespace ElementalUnits {

// The unit of a product's values: A is the scaled statistic maximum, t the
// larger of the two channels' digits, mean the statistic mean. Sets text,
// digits and factor (before the area factors of kinds 2 and 3).
void ProductUnit(double a, short t, double mean, DataUnit& unit);

} // namespace ElementalUnits
