#pragma once
// The drawing and the selection of the replicate plots: visitors that walk
// the evaluation's array and draw, or select in a rectangle, one marker
// per spot (repetition view) or per duplicate pair (pair view); the four
// square markers they share with the whole module; the pairing of a
// probe's two spots; and the probe value cache of one walk.
//
// A duplicate pair is a probe of exactly two spots, its first spot "(a)",
// its second "(b)". Every spot is asked for together with its compare spot
// (GridDot::GetCompareDot).
//
// Decisions kept in this file:
// - The markers are filled squares of side 2s + 1, s a sixth of the height
//   of "A" on the device: kind 0 blue, 1 yellow, 2 red (bad quality), 3
//   magenta (selected). They are made again only when s changes.
// - The selection rectangle is the view rectangle turned into data units
//   through the map (an empty corner taken as the opposite one) and
//   normalised; a point on its edge lies inside.

#include "array/display/elemental_value.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/quality_parameter.h"
#include "base/geometry/d_rectangle.h"
#include "base/geometry/x_map.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class ArrayFeature;
class GridDot;

namespace SV {
class OutputDevice;
} // namespace SV

namespace Replicates {

enum : int
{
    MARKER_NORMAL = 0,
    MARKER_YELLOW = 1,
    MARKER_BAD = 2,
    MARKER_SELECTED = 3,
};

// A sixth of the height of "A" on the device (at least 1).
short MarkerUnit(SV::OutputDevice& device);
// Makes the module's markers for the unit when they have another size;
// true when they were made.
bool PrepareMarkers(short unit);

// The other spot of the duplicate pair the spot belongs to, null when its
// probe is not a pair; first tells whether the spot is the pair's "(a)".
GridDot* PairPartner(const GridDot& dot, bool& first);

// 0 (a value) and 3 (a limited ratio) are values.
inline bool HasValue(int code)
{
    return code == 0 || code == 3;
}

} // namespace Replicates

// A probe getter's answers kept per probe (and compare probe) for one
// walk: every spot of a probe has its probe's value, so a walk asks the
// getter once per probe. A spot without probe is passed to the getter.
class FeatureValueCache : public GetElementalValue
{
public:
    explicit FeatureValueCache(std::shared_ptr<GetElementalValue> getter);
    ~FeatureValueCache() override;

    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;
    // The number of times the getter was asked.
    int32_t GetMisses() const { return m_misses; }

private:
    struct Key
    {
        const ArrayFeature* feature;
        const ArrayFeature* compare;
        bool operator==(const Key& o) const { return feature == o.feature && compare == o.compare; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const;
    };
    struct Answer
    {
        int code;
        double value;
    };

    std::shared_ptr<GetElementalValue> m_getter;
    mutable std::unordered_map<Key, Answer, KeyHash> m_answers;
    mutable int32_t m_misses = 0;
};

// What the replicate visitors share: the device, the graph's data-to-view
// map, the repetition settings and the selection rectangle in data units.
class ReplicatesVisitor : public GridVisitor
{
public:
    ReplicatesVisitor(SV::OutputDevice* device, const XMap& map,
                      const QualityParameter::RepetitionParameter& repetition);
    ~ReplicatesVisitor() override;

    // The view rectangle as the selection rectangle.
    void SetSelectRect(const SV::T_RECTANGLE<short>& rect);
    const DRectangle& GetSelectRect() const { return m_select; }
    // The point lies in the map's data rectangle (drawn), in the selection.
    bool IsInData(double x, double y) const;
    bool IsInSelect(double x, double y) const;
    // The marker of the kind centred on the point of data units.
    void DrawMarker(double x, double y, int kind) const;

protected:
    SV::OutputDevice* m_device;
    XMap m_map;
    QualityParameter::RepetitionParameter m_repetition;
    DRectangle m_select;
    short m_unit = 1;
};

class DuplicatesVisitor : public ReplicatesVisitor
{
public:
    DuplicatesVisitor(SV::OutputDevice* device, const XMap& map,
                      const QualityParameter::RepetitionParameter& repetition,
                      std::shared_ptr<GetElementalValue> value);

    // For the "(a)" spot of a pair with both values: its point and the
    // "(b)" spot.
    bool PairPoint(const GridDot& dot, GridDot*& second, double& x, double& y) const;

protected:
    std::shared_ptr<GetElementalValue> m_value;
};

class DrawDuplicatesVisitor : public DuplicatesVisitor
{
public:
    using DuplicatesVisitor::DuplicatesVisitor;
    int32_t VisitDot(GridDot& dot) override;
};

class SelectDuplicatesVisitor : public DuplicatesVisitor
{
public:
    SelectDuplicatesVisitor(SV::OutputDevice* device, const XMap& map,
                            const QualityParameter::RepetitionParameter& repetition,
                            std::shared_ptr<GetElementalValue> value, uint16_t modifier);
    // 1 for a spot whose selection changed.
    int32_t VisitDot(GridDot& dot) override;

private:
    uint16_t m_modifier;
};

class RepetitionVisitor : public ReplicatesVisitor
{
public:
    // The probe getter is asked through a cache of this walk.
    RepetitionVisitor(SV::OutputDevice* device, const XMap& map,
                      const QualityParameter::RepetitionParameter& repetition,
                      std::shared_ptr<GetElementalValue> value,
                      std::shared_ptr<GetElementalValue> base,
                      std::shared_ptr<GetElementalValue> probe,
                      std::shared_ptr<GetElementalQuality> quality, bool relative);

    // x the probe's value b, y the deviation (a - b) / b or a - b.
    bool Point(const GridDot& dot, double& x, double& y) const;
    // Selected 3, else bad quality 2, else 0.
    int Kind(const GridDot& dot) const;

protected:
    std::shared_ptr<GetElementalValue> m_value;
    std::shared_ptr<GetElementalValue> m_base;
    std::shared_ptr<FeatureValueCache> m_probe;
    std::shared_ptr<GetElementalQuality> m_quality;
    bool m_relative;
};

class DrawRepetitionVisitor : public RepetitionVisitor
{
public:
    using RepetitionVisitor::RepetitionVisitor;
    int32_t VisitDot(GridDot& dot) override;
};

class SelectRepetitionsVisitor : public RepetitionVisitor
{
public:
    SelectRepetitionsVisitor(SV::OutputDevice* device, const XMap& map,
                             const QualityParameter::RepetitionParameter& repetition,
                             std::shared_ptr<GetElementalValue> value,
                             std::shared_ptr<GetElementalValue> base,
                             std::shared_ptr<GetElementalValue> probe,
                             std::shared_ptr<GetElementalQuality> quality, bool relative,
                             uint16_t modifier);
    // 1 for a spot whose selection changed.
    int32_t VisitDot(GridDot& dot) override;

private:
    uint16_t m_modifier;
};
