#pragma once
// Spotting descriptions: a matrix description of spots with the spot and
// maximum radius, the widths of the local background zones and the pixel
// shapes (line lists) derived from them, which segmentation and background
// use. A grid keeps its spotting descriptions in a SpottingMatrixInfoList;
// matrices refer to them by shared pointer and, in files, by id.
//
// Every shape is built as a circle (the shape type is stored and compared
// but names no other shape). A radius that is negative, not a number or
// beyond MAX_RADIUS (a spot diameter must fit 16 bits) gives an empty shape.

#include "array/grid/grid_matrix_info.h"
#include "array/grid/matrix_info_list.h"
#include "image/lines/image_line_list.h"

#include <cstdint>
#include <memory>

class GridDot;
class SpottingMatrixInfoList;

class SpottingMatrixInfo : public GridMatrixInfo
{
public:
    static constexpr double MAX_RADIUS = 16383.0;
    static constexpr double DEFAULT_RADIUS = 4.5;

    // GridMatrixInfo(rows, cols), radii 4.5, shape type 0, widths not set,
    // then InitInfo.
    SpottingMatrixInfo(short rows, short cols);
    SpottingMatrixInfo() : SpottingMatrixInfo(1, 1) {}
    // The description's values (not the shapes, not the owner), then
    // InitInfo.
    SpottingMatrixInfo(const SpottingMatrixInfo& other);
    SpottingMatrixInfo& operator=(const SpottingMatrixInfo& other)
    {
        Copy(other);
        return *this;
    }
    ~SpottingMatrixInfo() override;

    // The owner list's largest pattern number; 0 without owner.
    int32_t GetMaxPatternNumber() const override;
    // Radii from -0.5 (a spot of diameter 0) to MAX_RADIUS, widths finite
    // and at most MAX_RADIUS (negative: not set); a radius outside becomes
    // DEFAULT_RADIUS, a width not set.
    bool KeepReadValues() override;
    // After a pattern table's record was read into the list: the lines of
    // the base; a radius without its line ("SpotRadius" or the old
    // "ShapeWidth", "MaxRadius" or "ShapeHeight") is not set (-1), as
    // writers before this version left out a radius that was not set.
    bool TakeRecordLines(const TLoadList& list);
    SpottingMatrixInfoList* GetOwner() const { return m_owner; }

    // GridMatrixInfo::Copy, then radii, widths and shape type; the shapes are
    // not rebuilt.
    void Copy(const SpottingMatrixInfo& other);
    // GridMatrixInfo::IsEqualTo and equal spot radius (unless ignore has
    // DIFF_DERIVED_2), maximum radius (DIFF_DERIVED_3) and shape type
    // (DIFF_DERIVED_1).
    bool IsEqualTo(const SpottingMatrixInfo& other, uint32_t ignore) const;
    bool HasEqualSize(const SpottingMatrixInfo& other) const;

    double GetSpotRadius() const { return m_spotRadius; }
    double GetMaxRadius() const { return m_maxRadius; }
    void SetSpotRadius(double radius) { m_spotRadius = radius; }
    void SetMaxRadius(double radius) { m_maxRadius = radius; }
    short GetShapeType() const { return m_shapeType; }
    void SetShapeType(short type) { m_shapeType = type; }
    // Negative: not set.
    double GetLocalInflateWidth() const { return m_inflateWidth; }
    double GetLocalBkgWidth() const { return m_bkgWidth; }
    double GetLocalRingWidth() const { return m_ringWidth; }
    // The inflate and background widths that InitInfo builds the local
    // shapes from (negative: not set).
    void SetLocalWidths(double inflate, double background)
    {
        m_inflateWidth = inflate;
        m_bkgWidth = background;
    }

    // 2x + 1 rounded half away from zero for x the spot radius, the maximum
    // radius, maximum radius + inflate width, and that + background width.
    short GetSpotDiameter() const;
    short GetMaxDiameter() const;
    short GetInflatedDiameter() const;
    short GetLocalDiameter() const;
    // The number of pixels of the shape.
    int32_t GetDotArea() const { return m_shape.GetArea(); }
    // The rectangle of the spot shape around the dot's centre: the spot
    // radius rounded (d) to each side, one less to the right and bottom for
    // an even spot diameter.
    SV::T_RECTANGLE<int32_t> GetDotBound(const GridDot& dot) const;

    // Shape type 0, spot radius (spot - 1) / 2, maximum radius
    // (maximum - 1) / 2, shape rebuilt.
    void SetDiameter(double spot, double maximum);
    // The size, a new labelling, and an existing repeat or label pattern
    // resized to R·C default entries.
    void SetSize(short rows, short cols);
    // Radii to keep their diameters' ratio at the mean factor, widths times
    // it; then InitInfo.
    void Scale(double fx, double fy);
    // With all resolutions above 0 the spot first keeps its physical size
    // (Scale); then the unit and resolutions are taken over.
    void SetResUnit(const ResUnit& unit);

    const ImageLineList& GetShape() const { return m_shape; }
    const ImageLineList& GetAlignShape() const { return m_alignShape; }
    const ImageLineList& GetInflatedShape() const { return m_inflatedShape; }
    const ImageLineList& GetOuterShape() const { return m_outerShape; }
    // The shape as a circle of the spot radius; the circle builder's result.
    bool InitShape();
    // The align shape: a circle of max(spot radius · factor, 0).
    bool InitAlignInfo(double factor);
    // Inflate width w only: the inflated shape around the maximum radius.
    bool InitInflatedDot(double w);
    // Inflate width w and a background ring of width b outside it.
    bool InitLocalDotBkg(double w, double b);
    // Inflate width w and the ring width of the local spotting background.
    bool InitLocalSpottingBkg(double w, double ring);
    void ClearLocalInfo();
    // Labelling, repeat pattern, the local shapes the widths ask for and the
    // shape; the shape builder's result.
    bool InitInfo();

    // The items of GridMatrixInfo, then "ShapeType" (11), "SpotRadius" (21),
    // "MaxRadius" (22), "LocalInflateWidth" (16), "LocalBkgWidth" (17),
    // "LocalRingWidth" (18), and read only "ShapeWidth" (19, the spot
    // radius) and "ShapeHeight" (20, the maximum radius).
    void TRegistrate(TLoadList* list, int access, void* data);
    void XRegistrate(XLoadList* list, short access, void* data);

private:
    friend class MatrixInfoList<SpottingMatrixInfo, SpottingMatrixInfoList>;
    friend class SpottingMatrixInfoList;

    double m_spotRadius = DEFAULT_RADIUS;
    double m_maxRadius = DEFAULT_RADIUS;
    short m_shapeType = 0;
    double m_inflateWidth = -1;
    double m_bkgWidth = -1;
    double m_ringWidth = -1;
    ImageLineList m_shape;
    ImageLineList m_alignShape;
    ImageLineList m_inflatedShape;
    ImageLineList m_outerShape;
    SpottingMatrixInfoList* m_owner = nullptr;
};

class SpottingMatrixInfoList : public MatrixInfoList<SpottingMatrixInfo, SpottingMatrixInfoList>
{
public:
    SpottingMatrixInfoList() = default;
    SpottingMatrixInfoList(const SpottingMatrixInfoList&) = default;
    SpottingMatrixInfoList& operator=(const SpottingMatrixInfoList&) = default;
    ~SpottingMatrixInfoList() override;

    Entry SpottingById(int32_t id) const { return ById(id); }
    Entry SpottingByName(const SV::String& name) const { return ByName(name); }
    // For a non-empty name the first entry of equal name, rows and columns.
    Entry SpottingByNameEqualSize(const SpottingMatrixInfo& info) const;

    // Entries used by nobody else are removed, the rest numbered 1, 2, 3...,
    // owned by the list and initialised; the most used one becomes the
    // default.
    void Check();
    // One new description merging every entry, for editing them together:
    // the first entry's values, each property in which the entries differ
    // marked in the difference mask (and cleared); id -1.
    std::shared_ptr<SpottingMatrixInfo> CreateCommonSpotting() const;
    // Applies an edited common description to every entry (properties
    // marked in its mask stay as they are); nothing for null.
    void SetCommonSpotting(const std::shared_ptr<SpottingMatrixInfo>& common);
    // Appends other's entries, as new copies when copy is true.
    void Paste(const SpottingMatrixInfoList& other, bool copy);

    bool HasPatternInfo() const;
    bool HasSomePatternFlags(uint16_t mask) const;
    // Every shape rebuilt; false when one failed.
    bool InitIntegration();
    bool InitLocalDotBkg(double w, double b);
    bool InitInflatedDot(double w);
    bool InitLocalSpottingBkg(double w, double ring);
    bool InitAlignInfo(double factor);
    void ClearLocalInfo();

    // "Spotting" items, the layout of the array module's table file
    // arr-spot.tbl at its top level.
    void TRegistrate(TLoadList* list, int access);
    // Writing runs Check first.
    void XRegistrate(XLoadList* list, short access);
};
