#pragma once
// LaneRegion: the area of an image along which a one-dimensional profile is
// read, either a band around a centre polyline (LineLaneRegion) or a segment
// of a ring between two concentric ellipses (EllipseLaneRegion). A region is
// a small handle on shared data: copies share the data, and every change
// first makes the data of the changing handle its own (copy on write).
//
// Positions along a lane come in two scales. The relative position is the
// coordinate in which the shape computes (profile samples are indexed by
// it); the absolute position is the distance from the lane's start position
// towards its end position.

#include "base/geometry/d_point.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class DEllipse;
class LinXForm;
class ProfileCalculator;
class XOutput;

namespace SV {
class Pen;
}

// Kind codes of the type field, and the codes that Is accepts as questions.
enum : short
{
    LANE_NONE = 0,
    LANE_POLYGON = 1,         // free centre polyline
    LANE_VERTICAL = 2,        // straight, two nodes, along y
    LANE_HORIZONTAL = 3,      // straight, two nodes, along x
    LANE_VERTICAL_POLY = 4,   // polyline running monotonically along y
    LANE_HORIZONTAL_POLY = 5, // polyline running monotonically along x
    LANE_IS_STRAIGHT_VERTICAL = 6,
    LANE_IS_STRAIGHT_HORIZONTAL = 7,
    LANE_RECTANGLE = 9, // rectangle spanned by the first two nodes
    LANE_IS_ANY = 10,   // question: any lane region
    LANE_LINE = 12,     // open polyline from the start node to the end node
    LANE_LINE2 = 13,
    LANE_IS_CURVED = 14, // question: any curved lane region
    LANE_ANGLE = 15,
    LANE_RADIAL = 16,
};

class LaneRegion : public SV::LinkHdl
{
public:
    class Data
    {
    public:
        Data() = default;
        Data(const Data&) = default;
        Data& operator=(const Data&) = default;
        virtual ~Data();
        // A new, unshared copy of the same class.
        virtual Data* clone() const;
        // Of the same class with every field equal.
        virtual bool Equals(const Data& other) const;

        short m_type = LANE_NONE;
        int32_t m_id = -1;
        short m_number = -1;
        double m_maxPixelValue = 0.0;
        int32_t m_flags = 0;
    };

    ~LaneRegion() override;

    // A new region of the same class sharing the data; owned by the caller.
    virtual LaneRegion* Clone() const = 0;
    // Half-width in pixels: the band is 2 · width + 1 pixels wide.
    virtual double GetWidth() const = 0;
    virtual void SetWidth(double width) = 0;
    virtual void Reverse() = 0;
    virtual bool IsNear(const SV::T_POINT<int32_t>& point,
                        const SV::T_SIZE<int32_t>& tolerance) const = 0;
    // The point lies on the lane between two relative positions.
    virtual bool IsInBetween(const SV::T_POINT<int32_t>& point, int32_t from, int32_t to) const = 0;
    virtual bool IsCutting(const SV::T_RECTANGLE<int32_t>& rect) const = 0;
    virtual bool IsOver(const LaneRegion& other) const = 0;
    virtual bool Is(short code) const = 0;
    // geometric false: by type; true: by the geometry.
    virtual bool IsVertical(bool geometric) const = 0;
    virtual bool IsHorizontal(bool geometric) const = 0;
    virtual bool IsRelPosInsideRect(const SV::T_RECTANGLE<int32_t>& rect, double rel) const = 0;
    virtual double GetAbsStartPos() const = 0;
    virtual double GetAbsEndPos() const = 0;
    virtual bool PtToRel(const DPoint& point, double& rel) const = 0;
    // Recomputes positions or length from the geometry; the number of
    // profile samples. The calculator is not used (callers pass null).
    virtual int32_t InitLength(ProfileCalculator* calculator) = 0;
    virtual int32_t RelLength() const = 0;
    virtual double GetMaxValue() const = 0;
    virtual void Translate(const LinXForm& xform) = 0;
    // Fits start and end to the image rectangle (or, for curved lanes, an ellipse).
    virtual void SetExtent(const SV::T_RECTANGLE<int32_t>& image, const DEllipse* ellipse) = 0;
    // Type, id, number, maximum pixel value and flags all equal.
    virtual bool operator==(const LaneRegion& other) const;
    virtual void Draw(XOutput& output, const SV::Pen& pen, short flags) const = 0;
    virtual SV::T_RECTANGLE<int32_t> UnionRect() const = 0;

    bool operator!=(const LaneRegion& other) const { return !(*this == other); }
    // The same data, shared or equal field by field (unlike operator==,
    // which compares the shape only).
    bool HasSameData(const LaneRegion& other) const;
    explicit operator bool() const { return m_data != nullptr; }

    short GetType() const { return m_data ? m_data->m_type : short(LANE_NONE); }
    void SetType(short type) { _uniquedata()->m_type = type; }
    int32_t GetId() const { return m_data ? m_data->m_id : -1; }
    void SetId(int32_t id) { _uniquedata()->m_id = id; }
    short GetNumber() const { return m_data ? m_data->m_number : short(-1); }
    void SetNumber(short number) { _uniquedata()->m_number = number; }
    double GetMaxPixelValue() const { return m_data ? m_data->m_maxPixelValue : 0.0; }
    void SetMaxPixelValue(double value) { _uniquedata()->m_maxPixelValue = value; }
    int32_t GetFlags() const { return m_data ? m_data->m_flags : 0; }
    void SetFlags(int32_t flags) { _uniquedata()->m_flags = flags; }
    void AddFlags(int32_t bits) { _uniquedata()->m_flags |= bits; }
    void ClearFlags(int32_t bits) { _uniquedata()->m_flags &= ~bits; }
    bool HasAllFlags(int32_t bits) const { return (GetFlags() & bits) == bits; }
    bool HasSomeFlags(int32_t bits) const { return (GetFlags() & bits) != 0; }

    // IsNear with the tolerance box (tolerance, tolerance).
    bool IsIn(const SV::T_POINT<int32_t>& point, int tolerance) const;
    // Between the relative scale and the distance from the start position.
    double RelToAbs(double rel) const;
    double AbsToRel(double abs) const;
    // PtToRel, then RelToAbs; abs is untouched when PtToRel fails.
    bool PtToAbs(const DPoint& point, double& abs) const;

    // The data as it is, shared or not.
    const Data* _data() const { return m_data.get(); }
    operator const Data*() const { return m_data.get(); }

protected:
    LaneRegion();
    explicit LaneRegion(std::shared_ptr<Data> data);
    LaneRegion(const LaneRegion& other) = default;
    LaneRegion(LaneRegion&& other) noexcept = default;
    LaneRegion& operator=(const LaneRegion& other) = default;
    LaneRegion& operator=(LaneRegion&& other) noexcept = default;

    // The data after copy on write: a clone when it is shared.
    Data* _uniquedata();
    const std::shared_ptr<Data>& SharedData() const { return m_data; }

private:
    std::shared_ptr<Data> m_data;
};
