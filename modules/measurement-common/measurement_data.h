#pragma once
// MeasurementData: the measurement control's part of one evaluation (part
// 1002): the measurement overlays over the image (distance lines, angles
// and, in the crystallography module, origin lines and origin ellipses) in
// a MeasurementList, the distance unit and the angle unit in which they are
// shown, and the label font. It is stored in the evaluation file, reads and
// writes its settings in the control's ini group, answers the overlay
// events of the measurement family, creates new measurements from the
// mouse, and tells its observers (the distance table, the coordinate
// extension) when measurements or units change.

#include "base/x_unit.h"
#include "framework/data/x_doc_data.h"
#include "modules/measurement-common/measurement_variant.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/link.h"

#include <cstdint>

class XAppExtension;
class XMouse;

namespace SV {
class PopupMenu;
}

class MeasurementList : public ImgOverlayList
{
public:
    // Active, with the variant's tag table (tag 3 distances, 4 angles, and
    // in the crystallography module 5 origin lines, 6 origin ellipses).
    explicit MeasurementList(const MeasurementVariant& variant);
    MeasurementList(const MeasurementList& other);
    MeasurementList(MeasurementList&& other) noexcept;
    ~MeasurementList() override;

    const MeasurementVariant& GetVariant() const { return *m_variant; }

    // A new overlay of a type of the table (an origin ellipse through the
    // variant, with creation mode 0); empty for any other type.
    OverlayPtr CreateOverlay(OvrType type) override;

private:
    void AddTags();

    const MeasurementVariant* m_variant;
};

class MeasurementData : public XDocData, public EventHdl, public SV::LinkHdl
{
public:
    static constexpr short XID = MEA_DATA_XID;
    // The stored blocks of the part.
    enum : int
    {
        TAG_OVERLAYS = 1,
        TAG_LIST_DATA = 2,
        TAG_DISTANCE_UNIT = 3,
        TAG_ANGLE_UNIT = 4,
    };

    MeasurementData(XAppExtension* extension, short id, XData* data,
                    const MeasurementVariant& variant);
    MeasurementData(const MeasurementData&) = delete;
    MeasurementData& operator=(const MeasurementData&) = delete;
    ~MeasurementData() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    // Read from a file: the stored units go to every overlay.
    void InitData(XData& data, INITDATA_ACCESS access) override;
    // The label font and the units of the other evaluation's measurements,
    // none of its overlays.
    void ImportData(const XData& other) override;
    void* GetData() override { return static_cast<ImgOverlayList*>(&m_list); }
    bool HasData() const override { return true; }
    short XId() const override { return XID; }

    MeasurementList& GetList() { return m_list; }
    const MeasurementList& GetList() const { return m_list; }
    const MeasurementVariant& GetVariant() const { return m_list.GetVariant(); }

    // "DistanceUnit", "AngleUnit", "GeometricFont", "GeometricFontSize".
    void ReadConfig(XAppExtension* extension);
    void WriteConfig(XAppExtension* extension) const;

    // The unit goes to every overlay that takes it; observers hear message 2.
    void SetAngleUnit(short unit);
    void SetDistanceUnit(short unit);
    short GetAngleUnit() const { return m_angleUnit; }
    short GetDistanceUnit() const { return m_distanceUnit; }
    // The evaluation's image has a pixel size.
    bool DistantUnitKnown() const;

    EventLink GetOverlayHandler();
    int32_t OverlayEventHandler(OverlayEvent* event);
    void BuildOverlayMenu(SV::PopupMenu* menu);

    // Mouse-down handlers of the measurement modes: a new overlay handed to
    // the editor; 0 without an image.
    int32_t DistanceDown(XMouse* mouse);
    int32_t AngleDown(XMouse* mouse);
    int32_t OriginSetterDown(XMouse* mouse);
    int32_t EllipseOriginSetterDown(XMouse* mouse);
    // Move handlers of the measurement module's two modes: the cross pointer.
    int32_t DistanceMove(XMouse* mouse);
    int32_t AngleMove(XMouse* mouse);

private:
    void RegistrateList(XLoadList* list, short mode, void* user);
    void RegistrateListData(XLoadList* list, short mode, void* user);
    // Origin lines go to the coordinate extension (command 4005), origin
    // ellipses to the observers (message 4007).
    void OriginStep(const OverlayPtr& overlay);
    // The common part of the handlers: the new overlay to its editor.
    int32_t StartCreation(XMouse* mouse, const OverlayPtr& overlay, short searchSize);
    XData* EventData(XMouse* mouse) const;

    MeasurementList m_list;
    short m_distanceUnit = XUNIT_PIXEL;
    short m_angleUnit = XUNIT_DEGREE;
};
