#pragma once
// The distance measurements: MeaDistanceOverlay, a distance line of the
// measurement family (type 1501) whose length text follows the
// evaluation's distance unit, and OriginSetterDistanceOverlay, the origin
// line of an image plate (type 1504), the same line without the length
// text. Both draw, hit-test and store as DistanceOverlay does; what they
// add is their editor, MeaDistanceOverlayEditor, which keeps the distance
// edit panel in step with the line and lets the user type its length.

#include "modules/measurement-common/measurement_variant.h"
#include "overlay/editors/overlay_editor.h"
#include "overlay/shapes/distance_overlay.h"

#include <cstdint>
#include <memory>

class DistEditPanel;

class MeaDistanceOverlay : public DistanceOverlay
{
public:
    explicit MeaDistanceOverlay(OvrType type = MEATYPE_DISTANCE);
    MeaDistanceOverlay(const MeaDistanceOverlay& other);
    ~MeaDistanceOverlay() override;

    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    // The overlay's point snapper moves to the editor: the overlay keeps none.
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
};

class OriginSetterDistanceOverlay : public MeaDistanceOverlay
{
public:
    // Type 1504 with the length text suppressed (option 0x40000, stored with the line).
    OriginSetterDistanceOverlay();
    OriginSetterDistanceOverlay(const OriginSetterDistanceOverlay& other);
    ~OriginSetterDistanceOverlay() override;

    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
};

class MeaDistanceOverlayEditor : public XEditorWithHandles
{
public:
    MeaDistanceOverlayEditor(XOutput& output, const OverlayPtr& overlay);
    ~MeaDistanceOverlayEditor() override;

    // 1501, also for an origin line.
    uint16_t Id() const override { return MEAEDITOR_DISTANCE; }
    void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta) override;
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    // Asks the control to attach its edit panels again, then the base.
    void StartDown(XMouse* mouse) override;
    // A new line of a drag shorter than a click's jitter (a few screen
    // pixels), or whose two ends snapped onto one point, is not made: the
    // editor ends and the status bar says why.
    bool LeftUp(XMouse* mouse) override;
    // Screen pixels a click may move and still be a click.
    static constexpr int CLICK_TOLERANCE = 3;
    // The base, then the bounds taken anew (the text changes the extension).
    void Show() override;
    // While creating, a drag moves the second end.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void NextEditMode() override { m_mode = OVREDIT_EDGES; }

    // Attaches the panel (null detaches) and shows it the unit and the length.
    void SetPanel(DistEditPanel* panel);
    DistEditPanel* GetEditPanel() const { return m_panel; }
    SV::Window* GetPanel() const override;
    // The line's unit (distance units only), then the panel again.
    void SetUnit(short unit);
    // The length in the effective unit: the line's, or pixels while the
    // output has no pixel size.
    double GetDistanceValue() const;
    short GetEffectiveUnit() const;
    // Gives the line that length in the effective unit, about its midpoint
    // and in its direction. Values typed within the 250 ms of one key action
    // share the midpoint and direction taken at its start.
    int32_t SetDistanceValue(double value);

    const DPoint& GetDirection() const { return m_direction; }
    const DPoint& GetMidpoint() const { return m_midpoint; }

private:
    DistanceOverlay* Line() const;
    void ShowLength() const;

    DistEditPanel* m_panel = nullptr;
    SV::T_POINT<short> m_downPoint;
    DPoint m_direction;
    DPoint m_midpoint;
};
