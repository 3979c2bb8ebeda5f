#pragma once
// Placing an array template over an image: the template's grid shown as an
// overlay, rescaled from the template's resolution to the image's, turned
// into the orientation in which the image is displayed, and placed by the
// user at an offset from the image corner that is top-left on the display.
// The module's placement dialog exchanges the placement with the template
// editor as a TemplatePositionInfo (GetData, SetData).
//
// Decisions kept in this file:
// - Resolutions are compared and spot sizes derived in millimetres: a
//   resolution in another length unit is converted first, one in pixels
//   counts as none. Without a resolution the slide settings take the spot
//   diameter in pixels, as GridData::DataChanged does.
// - Rescaling and new spot diameters change copies of the descriptions, so
//   descriptions the template shares with a grid stay as they were.
// - A placement at the resolutions it has is not rescaled again (an offset
//   typed moves the template and changes nothing else), and a new scale
//   keeps the slide settings (micrometres) and the spots' diameters unless
//   the user gives a diameter: a pixel size typed for an image without one
//   gives the template a stored resolution gives.

#include "array/display/array_overlays.h"
#include "array/display/grid_editors.h"
#include "base/x_unit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

class GridArray;

class TemplatePositionInfo
{
public:
    using LPoint = SV::T_POINT<int32_t>;
    using LSize = SV::T_SIZE<int32_t>;

    // The resolution the template was scaled to, and the template's own.
    const ResUnit& GetAppliedResolution() const { return m_applied; }
    void SetAppliedResolution(const ResUnit& unit) { m_applied = unit; }
    const ResUnit& GetTemplateResolution() const { return m_template; }
    void SetTemplateResolution(const ResUnit& unit) { m_template = unit; }
    // The offset of the template's rectangle from the image corner that is
    // top-left on the display (SetData of the editor: before it is placed).
    const LPoint& GetPosition() const { return m_position; }
    void SetPosition(const LPoint& p) { m_position = p; }
    // Both sizes count both edges and are exchanged for a display turned by
    // a quarter.
    const LSize& GetImageSize() const { return m_imageSize; }
    void SetImageSize(const LSize& s) { m_imageSize = s; }
    const LSize& GetTemplateSize() const { return m_templateSize; }
    void SetTemplateSize(const LSize& s) { m_templateSize = s; }
    // (spot diameter - 1) / 2; -0.5 when the spots have no common diameter.
    double GetSpotRadius() const { return m_spotRadius; }
    void SetSpotRadius(double r) { m_spotRadius = r; }

private:
    ResUnit m_applied{XUNIT_PIXEL, 0.0, 0.0};
    ResUnit m_template{XUNIT_PIXEL, 0.0, 0.0};
    LPoint m_position{0, 0};
    LSize m_imageSize{0, 0};
    LSize m_templateSize{0, 0};
    double m_spotRadius = -0.5;
};

class GridTemplateOverlay : public GridAlignOverlay
{
public:
    using LRect = SV::T_RECTANGLE<int32_t>;

    // The array's root field matrix shown at the level; a placement with
    // every default.
    GridTemplateOverlay(const std::shared_ptr<GridArray>& array, short level);
    GridTemplateOverlay(const GridTemplateOverlay& other);
    ~GridTemplateOverlay() override;

    // From another template overlay also its array and placement (shared);
    // the current array's features are dropped.
    XOverlayData& operator=(const XOverlayData& other) override;
    // A clone of the array with every entry selected, in the same outline,
    // sharing the placement.
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    SV::String GetFamilyString() const override { return SV::String("Array Template"); }
    // The outline carried into the whole array (when it is not the
    // identity), then an empty outline.
    void TransformOverlay() override;

    // The template turned by rotation operation a composed with the inverse
    // of display operation b (with transform set, in a size); the aligned
    // mark cleared on every entry.
    void OrientTemplate(short rotOp, short displayOp, const DSize& size, bool transform);
    // The array takes the target resolution; unless either resolution is
    // unknown the overlay (with scale set), the settings and the
    // descriptions are scaled by the ratio; the placement's spot radius
    // follows the common spotting.
    void ApplyResolution(const ResUnit& from, const ResUnit& to, bool scale);
    // The placement's resolutions become those of the info: unless they are
    // the same, the previous scaling undone and the new one applied (the
    // slide settings, lengths in micrometres, kept); true when rescaled.
    bool Rescale(const TemplatePositionInfo& to);
    // Rescaled to the info's resolutions; spot diameters and slide settings
    // from the info's spot radius where it differs from the placement's
    // (a diameter the user gave), else the spots keep theirs; the overlay
    // moved to the position (absolute here) and the template size recorded.
    void ApplyPosition(const std::shared_ptr<TemplatePositionInfo>& info);

    const std::shared_ptr<GridArray>& GetArray() const { return m_array; }
    const std::shared_ptr<TemplatePositionInfo>& GetPositionInfo() const { return m_position; }

    // The offset of a rectangle from the image corner that is top-left in
    // the display operation, and the top-left corner at which a rectangle
    // of that size lies at an offset (its exact inverse).
    static LPoint OffsetFromImageCorner(short op, const LRect& image, const LRect& rect);
    static LPoint PlaceFromImageCorner(short op, const LRect& image, const LRect& rect,
                                       const LPoint& offset);

private:
    // The placement's spot radius from the common spotting of the matrix.
    void RefreshSpotRadius();
    // The spots' radii (spot, maximum) by description id, taken once while
    // they are in the template's own units.
    void KeepOwnSpots();
    // The placement's scale from the template's units to the image's (1
    // when either has no resolution).
    double OwnScale() const;

    std::shared_ptr<TemplatePositionInfo> m_position;
    std::shared_ptr<GridArray> m_array;
    std::shared_ptr<const std::map<int32_t, std::pair<double, double>>> m_ownSpots;
};

class GridTemplateEditor : public GridAlignEditor
{
public:
    GridTemplateEditor(XOutput& output, const OverlayPtr& overlay);
    ~GridTemplateEditor() override;

    uint16_t Id() const override { return 4505; }
    // The overlay's placement brought up to date (offset, image and template
    // size in display terms); owned by the overlay.
    void* GetData() override;
    // A TemplatePositionInfo whose offset is placed from the image corner
    // and applied; a null one changes nothing. True. New resolutions with
    // the offset unchanged place the template as a placement at them
    // starts: where its own coordinates put it (a move onto the image
    // undone first), or at the image's corner when that lies off the image.
    bool SetData(void* data) override;
    // The start of a placement: the template moved to the image's corner
    // when its own place lies off the image (the move remembered).
    void MoveOntoImage();

    GridTemplateOverlay* GetTemplateOverlay() const;

private:
    using LPoint = SV::T_POINT<int32_t>;
    // The move onto the image made at the start or at a new resolution,
    // and the offset the editor last placed the template at.
    LPoint m_homeShift{0, 0};
    LPoint m_lastPlaced{0, 0};
};
