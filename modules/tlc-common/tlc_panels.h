#pragma once
// What the definition panels of the two TLC controls do alike, compiled into
// each module: the panel base with the image's length unit and the "Apply!"
// button that a field edit enables, the run direction lists, the sample
// panel with its two tools and the plate panel with corner A, the two side
// lengths and the angle. The panels read the TLC data of their evaluation
// through the hooks a module's panel supplies and change it only by
// commands.
//
// Lengths are shown in the unit of the evaluation's image. A length field
// takes 0 up to the length of 32000 pixels in that unit (32000 when shown
// in pixels); the fields of signed values (the line ends and the origin
// offsets, which lie before the plate corner when negative, and the plate
// corner, which may lie off the image) take the same range below 0 as
// well.

#include "base/geometry/d_point.h"
#include "base/x_unit.h"
#include "data2d/region/roi_overlay.h"
#include "framework/data/x_data.h"
#include "framework/panels/ctl_panel_window.h"
#include "modules/tlc-common/tlc_common.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class GrayScaleImage;
class RoiOverlay;
class XControl;

namespace SV {
class FixedText;
class ListBox;
class NumericField;
class PushButton;
class ToolBox;
} // namespace SV

namespace TlcCommon {

// The largest length a field takes, in pixels.
constexpr double FIELD_PIXELS = 32000;

// The list's entries of the directions in mask (1, 2, 4, 8 in this order),
// the side names read anew from the current resources when names is set.
void FillDirections(SV::ListBox& box, DIRECTION mask, bool names);
// The code of the selected entry from its third word ("Left", "Right",
// "Top", "Bottom"); 0 without a selection or for another word.
DIRECTION SelectedDirection(const SV::ListBox& box);
// A direction of the data as the screen shows the image.
DIRECTION ShownDirection(DIRECTION direction, short rotOp);
// The signed distance of a line end P from the corner Q: |P - Q| with the
// sign opposite to that of the cross product of P - A and B - A.
double SignedDistance(const DPoint& p, const DPoint& q, const DPoint& a, const DPoint& b);
// The panel's angle in tenths of a degree (rounded half away from zero).
int32_t AngleTenths(double radians);

} // namespace TlcCommon

class TlcPanel : public CtlPanelWindow, public SV::LinkHdl
{
public:
    TlcPanel(SV::Window* parent, const SV::ResId& resId, XControl* control);
    ~TlcPanel() override;

    XControl* GetControl() const { return m_control; }
    const ResUnit& GetUnit() const { return m_unit; }
    SV::PushButton* GetApply() const { return m_apply; }
    SV::NumericField* GetField(size_t i) const
    {
        return i < m_fields.size() ? m_fields[i] : nullptr;
    }
    SV::FixedText* GetUnitLabel(size_t i) const
    {
        return i < m_unitLabels.size() ? m_unitLabels[i] : nullptr;
    }
    size_t GetFieldCount() const { return m_fields.size(); }

    // A typed change only enables "Apply!".
    int32_t ModifyHdl(void*);

protected:
    GrayScaleImage* Image() const;
    // The image's length unit into the record; false (record kept) without
    // an image.
    bool UpdateUnit();
    // Unit labels read the unit; with decimals the length fields show as
    // many as the unit needs, and their range follows.
    void ShowUnit(bool decimals);
    // A length field of the record (signed: negative values too) with its
    // unit label.
    SV::NumericField* AddLength(uint16_t field, uint16_t unitLabel, bool isSigned);
    SV::PushButton* AddApply(uint16_t id);
    SV::FixedText* AddText(uint16_t id);
    // The length of the field (in pixels, with that unit), and back.
    double Pixels(size_t field, const XLength& unit) const;
    void ShowPixels(size_t field, double pixels);
    // Empties or enables the fields with all texts; "Apply!" stays off.
    void EnableFields(bool on, bool empty);
    // The panel window after a refresh: kept while its own object is in
    // edit, else enabled exactly when nothing is in edit.
    void EnableWindow(bool ownInEdit, int32_t editState);

    XControl* m_control;
    ResUnit m_unit;
    SV::PushButton* m_apply = nullptr;
    std::vector<SV::NumericField*> m_fields;
    std::vector<bool> m_signed;
    std::vector<SV::FixedText*> m_unitLabels;
    std::vector<SV::FixedText*> m_texts;
    // Set while a refresh writes the fields, so that their change
    // notifications do not count as edits.
    bool m_updating = false;
};

// "Set Sample" (item 1) and "Delete Sample" (item 2).
class TlcSamplePanel : public TlcPanel
{
public:
    enum : uint16_t
    {
        ITEM_SET = 1,
        ITEM_DELETE = 2,
    };

    TlcSamplePanel(SV::Window* parent, const SV::ResId& resId, XControl* control);
    ~TlcSamplePanel() override;

    void UpdatePanel() override;
    int32_t SelectHdl(SV::ToolBox* box);
    // What a click on an item does (the tests click through it).
    void RunItem(uint16_t item);

    SV::ToolBox* GetTools() const { return m_tools; }

protected:
    virtual bool HasTlc() const = 0;
    virtual int32_t EditState() const = 0;
    virtual const RoiOverlay* ShownPlate() const = 0;
    virtual bool RoiIsSet() const = 0;
    virtual bool CreatePlate() = 0;
    virtual bool DeletePlate() = 0;
    // 1D refreshes after a failed command or an unknown item; 2D does not.
    virtual bool RefreshOnFailure() const = 0;

    SV::ToolBox* m_tools = nullptr;
};

// Corner A, the sides from node 0 to node 1 and to node 3, the angle of
// the side from node 0 to node 1.
class TlcPlatePanel : public TlcPanel
{
public:
    enum : size_t
    {
        FIELD_X = 0,
        FIELD_Y = 1,
        FIELD_SIDE1 = 2,
        FIELD_SIDE2 = 3,
    };

    // unitAtClick: "Apply!" reads the lengths in the image's unit at the
    // moment of the click (nothing without an image), else in the unit of
    // the last refresh.
    TlcPlatePanel(SV::Window* parent, const SV::ResId& resId, XControl* control, bool unitAtClick);
    ~TlcPlatePanel() override;

    void UpdatePanel() override;
    int32_t ApplyHdl(SV::PushButton* button);

    SV::NumericField* GetAngle() const { return m_angle; }

protected:
    virtual bool HasTlc() const = 0;
    virtual const RoiOverlay* StoredPlate() const = 0;
    virtual int32_t EditState() const = 0;
    virtual bool PlateInEdit() const = 0;
    virtual bool ChangePlate(const TlcCommon::PlateRequest& request) = 0;

    SV::NumericField* m_angle = nullptr;

private:
    // The unit in which "Apply!" reads the lengths; false when it reads
    // nothing.
    bool ApplyUnit(XLength& unit) const;

    const bool m_unitAtClick;
};

// The run directions: a text and a list of directions a run (ids 1, 2,
// ...), the first list with all four directions, the later ones with those
// of the axis across (filled anew by the module's refresh). The lists are
// on while no plate is placed.
class TlcRunDirectionPanel : public TlcPanel
{
public:
    ~TlcRunDirectionPanel() override;

    void UpdatePanel() override;
    int32_t SelectHdl(SV::ListBox* box);

    // The list of the first run (0) or the second (1).
    SV::ListBox* GetList(size_t run = 0) const
    {
        return run < m_lists.size() ? m_lists[run] : nullptr;
    }

protected:
    TlcRunDirectionPanel(SV::Window* parent, const SV::ResId& resId, XControl* control,
                         size_t runs);

    virtual bool HasTlc() const = 0;
    virtual bool RoiIsSet() const = 0;
    // The lists select the data's run directions as the image shows them.
    virtual void ShowDirections(const GrayScaleImage& image) = 0;
    // The module's command with the lists' directions, after a choice in
    // the list chosen; true when the panel is to be refreshed.
    virtual bool ChangeDirections(XData& data, SV::ListBox& chosen) = 0;

    std::vector<SV::ListBox*> m_lists;
};

// The TLC data of a panel's evaluation, of the module's type (with its
// part id XID), or null.
template <class Data> Data* TlcDataOf(const CtlPanelWindow& panel)
{
    XData* data = panel.GetData();
    return data ? dynamic_cast<Data*>(data->GetDocData(Data::XID)) : nullptr;
}

// The sample panel of a module (resource rid): its TLC data and its two
// commands.
template <class Data, class Create, class Delete, bool refresh, unsigned short rid>
class TlcSamplePanelOf : public TlcSamplePanel
{
public:
    static constexpr unsigned short RID = rid;

    TlcSamplePanelOf(SV::Window* parent, XControl* control)
        : TlcSamplePanel(parent, SV::ResId(RID), control)
    {
    }

protected:
    Data* Tlc() const { return TlcDataOf<Data>(*this); }
    bool HasTlc() const override { return Tlc() != nullptr; }
    int32_t EditState() const override { return Tlc() ? Tlc()->GetEditState() : 0; }
    const RoiOverlay* ShownPlate() const override
    {
        return Tlc() ? Tlc()->GetPlateOverlay().get() : nullptr;
    }
    bool RoiIsSet() const override { return Tlc() && Tlc()->GetRoiIsSet() != 0; }
    bool CreatePlate() override { return GetData() && Create(*GetData()).Do(); }
    bool DeletePlate() override { return GetData() && Delete(*GetData()).Do(); }
    bool RefreshOnFailure() const override { return refresh; }
};

// The plate panel of a module (resource rid): its TLC data and its change
// command.
template <class Data, class Change, bool unitAtClick, unsigned short rid>
class TlcPlatePanelOf : public TlcPlatePanel
{
public:
    static constexpr unsigned short RID = rid;

    TlcPlatePanelOf(SV::Window* parent, XControl* control)
        : TlcPlatePanel(parent, SV::ResId(RID), control, unitAtClick)
    {
    }

protected:
    Data* Tlc() const { return TlcDataOf<Data>(*this); }
    bool HasTlc() const override { return Tlc() != nullptr; }
    const RoiOverlay* StoredPlate() const override
    {
        return Tlc() ? Tlc()->GetPlateParam().get() : nullptr;
    }
    int32_t EditState() const override { return Tlc() ? Tlc()->GetEditState() : 0; }
    bool PlateInEdit() const override { return Tlc() && Tlc()->IsPlateInEdit(); }
    bool ChangePlate(const TlcCommon::PlateRequest& r) override
    {
        return GetData() &&
               Change(*GetData(), r.posX, r.posY, r.sideLength1, r.sideLength2, r.angle).Do();
    }
};

// The run-direction panel of a module (resource rid, runs lists): its TLC
// data; show(tlc, image, lists) selects the lists, change(data, lists,
// chosen) runs the module's command and tells whether to refresh.
template <class Data, unsigned short rid, size_t runs,
          void (*show)(const Data&, const GrayScaleImage&, const std::vector<SV::ListBox*>&),
          bool (*change)(XData&, const std::vector<SV::ListBox*>&, SV::ListBox&)>
class TlcRunDirectionPanelOf : public TlcRunDirectionPanel
{
public:
    static constexpr unsigned short RID = rid;

    TlcRunDirectionPanelOf(SV::Window* parent, XControl* control)
        : TlcRunDirectionPanel(parent, SV::ResId(RID), control, runs)
    {
    }

protected:
    Data* Tlc() const { return TlcDataOf<Data>(*this); }
    bool HasTlc() const override { return Tlc() != nullptr; }
    bool RoiIsSet() const override { return Tlc() && Tlc()->GetRoiIsSet() != 0; }
    void ShowDirections(const GrayScaleImage& image) override { show(*Tlc(), image, m_lists); }
    bool ChangeDirections(XData& data, SV::ListBox& chosen) override
    {
        return change(data, m_lists, chosen);
    }
};
