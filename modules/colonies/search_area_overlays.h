#pragma once
// The search areas of a colony plate, overlays of the family 4499: a
// circular or rectangular Petri dish and the micro titer plates of 24 and
// 96 wells, whose wells (family 4508) are region shapes of their own. A
// search area answers IsA for its family only, so walks over regions
// (3000) do not see it.
//
// Dishes are shapes of the unit square placed by their transform: the
// circular dish is the circle inscribed in it, divided by diameters at the
// stored angles (radians, atan2(v - 0.5, u - 0.5)); the rectangular dish is
// divided by lines at the stored v (rows) and u (columns) positions, each
// vector 0.0, the inner dividers ascending, 1.0. A plate lives in plate
// units (1.32 x 0.88 by default) placed by its transform; well (i, j) is
// entry i * columns + j, centred on its cell, and its pixels are a disc of
// the plate's well diameter in pixels around its pixel centre.
//
// Stored after the base shape's entries: dish tag 201 (angles or rows),
// 202 (columns); plate tags 100 width, 101 height, 102 rows, 103 columns,
// 104 well diameter, 105 one well each; well tags 100 centre, 101 pixel
// diameter, 102 pixel centre, 103 text, 104 code, then its region record.
// Tags that repeat the region record's numbers are told apart by their
// order, as the loader hands the k-th entry of a tag to the k-th item.
//
// Read values are checked: divider lists are brought back to ascending
// values strictly inside the dish (angles to finite ones), a plate's rows
// and columns to 1 .. 64 (rows x columns at most 1,536) and its lengths to
// finite positive ones, else the plate's own layout; a short well list is
// filled by the layout rule and a long one cut.

#include "data2d/region/local_bkg_region.h"
#include "data2d/region/region_overlay.h"
#include "overlay/shapes/lin_x_overlay.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

enum : OvrType
{
    OVRFAMILY_SEARCH_AREA = 4499,
    OVRTYPE_MICROTITER = 4504,
    OVRTYPE_WELL = 4508,
};

class CircularSearchAreaOverlay : public EllipseOverlay
{
public:
    // More dividers than this are not kept (a read file can hold any number).
    static constexpr size_t MaxDividers = 180;

    CircularSearchAreaOverlay();
    CircularSearchAreaOverlay(const CircularSearchAreaOverlay& other);
    ~CircularSearchAreaOverlay() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override { return type == OVRFAMILY_SEARCH_AREA; }
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    // Edge 2k and 2k + 1 are the two ends of divider k.
    uint32_t GetEdgeCount() const override { return uint32_t(2 * m_dividers.size()); }
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    // Turns divider index / 2 to the angle of the point.
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void RemoveEdge(uint32_t index) override;
    void InsertEdge(uint32_t, const SV::T_POINT<int32_t>&) override {}
    void ExpandToEdge(const SV::T_RECTANGLE<int32_t>&) override {}
    // The first point of the outline, from which the segment label's offset
    // is measured (the edges are the dividers' ends, none on an undivided
    // dish: the label went to the image's corner).
    SV::T_POINT<int32_t> GetLabelAnchor(const XOutput* output) const override;
    // Outline with an empty brush, then the dividers.
    void Draw(XOutput& output) override;
    // The circular dish's editor (drawn across its diameter).
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void SetupAfterLoad() override;
    SV::String GetFamilyString() const override { return SV::String("Circular Petri Dish"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_SEARCH_AREA); }
    SV::String GetTypeString() const override { return SV::String("Circular Petri Dish"); }

    // The angle of the image point (pixels) appended.
    void AddDivider(const SV::T_POINT<int32_t>& point);
    const std::vector<double>& GetDividers() const { return m_dividers; }
    void SetDividers(const std::vector<double>& angles);
    // The angle of an image point about the dish's centre in unit coordinates.
    double AngleOf(const SV::T_POINT<int32_t>& point) const;

private:
    void CheckDividers();

    std::vector<double> m_dividers;
};

class RectangularSearchAreaOverlay : public RectangleOverlay
{
public:
    static constexpr size_t MaxDividers = 256;

    RectangularSearchAreaOverlay();
    RectangularSearchAreaOverlay(const RectangularSearchAreaOverlay& other);
    ~RectangularSearchAreaOverlay() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override { return type == OVRFAMILY_SEARCH_AREA; }
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    // The horizontal dividers first (edges (1, v) and (0, v)), then the
    // vertical ones ((u, 1) and (u, 0)).
    uint32_t GetEdgeCount() const override;
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    // Moves the divider only to a position strictly between its neighbours.
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void RemoveEdge(uint32_t index) override;
    void InsertEdge(uint32_t, const SV::T_POINT<int32_t>&) override {}
    void ExpandToEdge(const SV::T_RECTANGLE<int32_t>&) override {}
    SV::T_POINT<int32_t> GetLabelAnchor(const XOutput* output) const override;
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void SetupAfterLoad() override;
    SV::String GetFamilyString() const override { return SV::String("Rectangular Petri Dish"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_SEARCH_AREA); }
    SV::String GetTypeString() const override { return SV::String("Rectangular Petri Dish"); }

    // A click within 5 pixels of the left or right side adds a row divider
    // at its height, else one within 5 pixels of the top or bottom side a
    // column divider; elsewhere nothing.
    void AddDivider(const SV::T_POINT<int32_t>& point);
    const std::vector<double>& GetRows() const { return m_rows; }
    const std::vector<double>& GetColumns() const { return m_columns; }
    // Inner positions; the ends 0 and 1 are added.
    void SetDividers(const std::vector<double>& rows, const std::vector<double>& columns);

private:
    static void CheckDividers(std::vector<double>& positions);

    std::vector<double> m_rows{0.0, 1.0};
    std::vector<double> m_columns{0.0, 1.0};
};

class WellOverlay : public RegionOverlay
{
public:
    WellOverlay();
    WellOverlay(const WellOverlay& other);
    ~WellOverlay() override;

    // The disc of the pixel diameter around the pixel centre.
    void BuildLineList(ImageLineList& list) override;
    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    void MoveTo(const SV::T_POINT<int32_t>&) override {}
    void MoveBy(const SV::T_POINT<int32_t>&) override {}
    void ScaleBy(double, double, bool, bool) override {}
    void SetEdge(uint32_t, const SV::T_POINT<int32_t>&) override {}
    void RemoveEdge(uint32_t) override {}
    void InsertEdge(uint32_t, const SV::T_POINT<int32_t>&) override {}
    void ExpandToEdge(const SV::T_RECTANGLE<int32_t>&) override {}
    // The right edge of the well.
    SV::T_POINT<int32_t> GetLabelAnchor(const XOutput* output) const override;
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput&, const std::shared_ptr<XOverlayData>&) override
    {
        return nullptr;
    }
    // The bounds from the pixel centre and diameter.
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("Well of Microtiter Plate"); }
    uint16_t GetFamily() const override { return uint16_t(OVRTYPE_WELL); }
    SV::String GetTypeString() const override { return SV::String("Well of Microtiter Plate"); }

    const DPair& GetCenter() const { return m_center; }
    void SetCenter(const DPair& center) { m_center = center; }
    int32_t GetPixelDiameter() const { return m_diameter; }
    SV::T_PAIR<int32_t> GetPixelCenter() const { return m_pixelCenter; }
    // Pixel centre and diameter, then the bounds.
    void SetPixelGeometry(const SV::T_PAIR<int32_t>& center, int32_t diameter);

private:
    DPair m_center{0, 0};
    int32_t m_diameter = 1;
    SV::T_PAIR<int32_t> m_pixelCenter{0, 0};
    SV::String m_text;
    int16_t m_code = 0;
};

class MicrotiterOverlay : public LinXOverlayData
{
public:
    static constexpr int32_t MaxSide = 64;
    static constexpr int32_t MaxWells = 1536;

    MicrotiterOverlay(int32_t rows, int32_t columns);
    MicrotiterOverlay(const MicrotiterOverlay& other);
    ~MicrotiterOverlay() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override { return type == OVRFAMILY_SEARCH_AREA; }
    XOverlayData& operator=(const XOverlayData& other) override;
    // A copy with clones of the wells.
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    uint32_t GetEdgeCount() const override { return 0; }
    // Edge k is the centre of well k: the point (pixels) becomes its centre.
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void RemoveEdge(uint32_t) override {}
    void InsertEdge(uint32_t, const SV::T_POINT<int32_t>&) override {}
    void ExpandToEdge(const SV::T_RECTANGLE<int32_t>&) override {}
    // Outline and wells with an empty brush.
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    // Checks the read layout and brings the wells to rows x columns.
    void SetupAfterLoad() override;
    // The plate's corners, then every well's pixel geometry.
    void recalcBounds() override;
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_SEARCH_AREA); }
    // The name of a well's row and column: "A1" ... ("unknown " past "H").
    static SV::String WellName(int32_t index, int32_t columns);

    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    double GetWellDiameter() const { return m_wellDiameter; }
    const std::vector<std::shared_ptr<WellOverlay>>& GetWells() const { return m_wells; }
    // The centre of well (i, j) by the layout rule, in plate units.
    DPair LayoutCenter(int32_t row, int32_t column) const;
    // Places the plate, unturned, so that its outline (where the cells of
    // its wells end) reaches from the corner `from` (image pixels) to the
    // corner `to`: a plate imaged at another aspect than its 3 : 2 fits its
    // drag, each side scaled on its own. Nothing changes while the drag
    // spans no width or no height.
    void SpanOutline(const DPoint& from, const DPoint& to);

protected:
    // Every well replaced by a copy of its own (a clone owns new wells).
    void CloneWells();

    // The rows and columns the class is made with (4 x 6, 8 x 12).
    int32_t m_defaultRows;
    int32_t m_defaultColumns;

private:
    void Layout();
    // Rows, columns and lengths as read, or the class's own layout.
    void CheckLayout();
    void LoadWell(XLoader* loader, void* user);

    double m_width = 1.32;
    double m_height = 0.88;
    int32_t m_rows;
    int32_t m_columns;
    double m_wellDiameter;
    std::vector<std::shared_ptr<WellOverlay>> m_wells;
};

class MicrotiterSearchArea24 : public MicrotiterOverlay
{
public:
    MicrotiterSearchArea24() : MicrotiterOverlay(4, 6) {}
    MicrotiterSearchArea24(const MicrotiterSearchArea24&) = default;
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    SV::String GetFamilyString() const override { return SV::String("Microtiter Plate 24"); }
    SV::String GetTypeString() const override { return SV::String("Microtiter Plate 24"); }
};

class MicrotiterSearchArea96 : public MicrotiterOverlay
{
public:
    MicrotiterSearchArea96() : MicrotiterOverlay(8, 12) {}
    MicrotiterSearchArea96(const MicrotiterSearchArea96&) = default;
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    SV::String GetFamilyString() const override { return SV::String("Microtiter Plate 96"); }
    SV::String GetTypeString() const override { return SV::String("Microtiter Plate 96"); }
};
