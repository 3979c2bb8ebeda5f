#pragma once
// Lengths picked on the image for the alignment and rating panels: a circle
// put on the centre of the evaluation's image window, sized like the value
// of a numeric field of the panel; dragging the circle writes the field,
// typing into the field resizes the circle. The field, not the circle,
// carries the result: when a drag ends the field's own modify handler (the
// panel's) runs and applies the value. The circle is a temporary overlay of
// its editor, never stored in the evaluation, and ending its edit makes no
// undo step.
//
// - StartDiameterPercentEdit: the field is a percentage of the grid's dot
//   diameter.
// - StartDiameterValueEdit: the field is a diameter shown in a length unit.
// - StartMobilityEdit: the field is the mobility radius; the circle's
//   diameter is 2 x radius + 1 pixels.
// - StartThresholdPick: a spot click editor that integrates a clicked spot
//   not yet integrated before it hands it to the panel.
//
// Every start function reports false, starting nothing, when the
// evaluation, its master window, its image or (where used) its grid or
// result data is missing, or when the editor does not start.
//
// A drag handler lives from its editor's start to the editor's end (event
// OVREVT_EDITOR_END), which deletes it; only while it lives does it own the
// field's modify handler, which it gives back then.

#include "array/display/circle_overlay.h"
#include "base/x_unit.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class GridData;
class XAppExtension;
class XData;

namespace SV {
class Edit;
class NumericField;
} // namespace SV

// The temporary circles; only their family text is their own.
class AlignmentDiameterOverlay : public CircleOverlay
{
public:
    AlignmentDiameterOverlay(uint16_t id, double diameter, const SV::T_POINT<int32_t>& center);
    AlignmentDiameterOverlay(const AlignmentDiameterOverlay& other) = default;
    AlignmentDiameterOverlay& operator=(const AlignmentDiameterOverlay& other) = default;
    ~AlignmentDiameterOverlay() override;

    SV::String GetFamilyString() const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
};

class AlignmentMobilityOverlay : public CircleOverlay
{
public:
    AlignmentMobilityOverlay(uint16_t id, double diameter, const SV::T_POINT<int32_t>& center);
    AlignmentMobilityOverlay(const AlignmentMobilityOverlay& other) = default;
    AlignmentMobilityOverlay& operator=(const AlignmentMobilityOverlay& other) = default;
    ~AlignmentMobilityOverlay() override;

    SV::String GetFamilyString() const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
};

// The editor of the temporary circles: a drag that moved the circle ends
// with OVREVT_CHANGED; ending the edit with the changes kept reports
// OVREVT_CHANGED once more when the circle changed since (cursor keys) and
// records nothing in the undo history.
class AlignmentCircleEditor : public CircleOverlayEditor
{
public:
    AlignmentCircleEditor(uint16_t id, XOutput& output,
                          const std::shared_ptr<XOverlayData>& overlay);
    ~AlignmentCircleEditor() override;

    bool LeftUp(XMouse* mouse) override;

protected:
    bool SaveData() override;

private:
    double CurrentDiameter() const;
    void ReportChanged();

    double m_reported;
};

// What the three drag handlers share: the field, its previous modify
// handler, the editor while one runs. The deriving handler converts between
// the circle's diameter and the field's value.
class CircleCtlDragger : public EventHdl, public SV::LinkHdl
{
public:
    CircleCtlDragger(XData& data, SV::NumericField& field);
    ~CircleCtlDragger() override;

    // The editor's events (OVREVT_LABEL_FONT start, OVREVT_OVERLAY drag,
    // OVREVT_CHANGED drag finished, OVREVT_EDITOR_END, OVREVT_EDITOR_CANCEL);
    // 1 when handled.
    int32_t EventHandler(OverlayEvent* event);
    // The field's modify handler while the circle is shown.
    int32_t FieldHandler(SV::Edit* edit);

    CircleOverlayEditor* GetEditor() const { return m_editor; }

protected:
    // The field from a circle diameter.
    virtual void ShowDiameter(double diameter) = 0;
    // The circle diameter the field's value stands for.
    virtual double FieldDiameter() const = 0;
    // Whether a drag, its end and a reset write the field (false for a
    // percentage of a grid without dot diameter).
    virtual bool CanDrag() const { return true; }
    virtual bool CanFinish() const { return true; }
    virtual bool CanReset() const { return true; }

    XData& m_data;
    SV::NumericField& m_field;

private:
    void Show(double diameter);

    CircleOverlayEditor* m_editor = nullptr;
    SV::Link m_previous;
    bool m_linked = false;
    bool m_writing = false;
};

class DiameterCtlDragger : public CircleCtlDragger
{
public:
    DiameterCtlDragger(XData& data, const GridData& grid, SV::NumericField& percent);

protected:
    void ShowDiameter(double diameter) override;
    double FieldDiameter() const override;
    bool CanDrag() const override { return m_dotDiameter >= 1; }
    bool CanFinish() const override { return m_dotDiameter > 0; }
    bool CanReset() const override { return m_dotDiameter >= 1; }

private:
    double m_dotDiameter;
};

class DiameterValueCtlDragger : public CircleCtlDragger
{
public:
    DiameterValueCtlDragger(XData& data, const GridData& grid, SV::NumericField& diameter,
                            const XLength& length);

protected:
    void ShowDiameter(double diameter) override;
    double FieldDiameter() const override;
    bool CanReset() const override { return m_dotDiameter >= 1; }

private:
    XLength m_length;
    double m_dotDiameter;
};

class MobilityCtlDragger : public CircleCtlDragger
{
public:
    MobilityCtlDragger(XData& data, SV::NumericField& mobility, const XLength& length);

protected:
    void ShowDiameter(double diameter) override;
    double FieldDiameter() const override;

private:
    XLength m_length;
};

// Editor ids the panels pass and read back from the active editor.
enum : uint16_t
{
    PICK_ALIGN_DIAMETER = 4004,
    PICK_MOBILITY = 4005,
    PICK_THRESHOLD = 4006,
    PICK_HOMOGENEITY_DIAMETER = 4013,
    PICK_SLIDE_FIXED_DIAMETER = 4014,
    PICK_SLIDE_ADAPTED_DIAMETER = 4015,
    PICK_SLIDE_MAX_DIAMETER = 4016,
    PICK_SLIDE_MIN_DIAMETER = 4017,
};

bool StartDiameterPercentEdit(XData* data, SV::NumericField& percent, uint16_t id);
bool StartDiameterValueEdit(XData* data, SV::NumericField& diameter, const XLength& length,
                            uint16_t id);
bool StartMobilityEdit(XData* data, SV::NumericField& mobility, uint16_t id);
// The links get the clicked GridDot* (with Shift: shiftClick) and return
// change bits for the result data. The pointers come from the calling
// extension's resources.
bool StartThresholdPick(XData* data, XAppExtension* caller, uint16_t id, const SV::Link& click,
                        const SV::Link& shiftClick);
