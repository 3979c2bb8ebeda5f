#pragma once
// What the 1D and the 2D TLC controls do alike with their module's TLC
// data (D1TlcDocData or D2TlcDocData: a part with the id XID, a shown
// plate whose child list holds its lines or its start/front rectangle,
// settings under the control's name): the active state of the shown plate,
// the extent query of the image, the settings steps, and the overlay
// types that take the image's events while the control is active.

#include "framework/app/x_app_types.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-common/tlc_common.h"
#include "overlay/core/img_overlay_manager.h"

#include <initializer_list>

namespace TlcCommon {

template <class Data> Data* TlcDataOf(const XData* data)
{
    return data ? dynamic_cast<Data*>(data->GetDocData(Data::XID)) : nullptr;
}

// The shown plate and its children take (or no longer take) the image's
// overlay events.
template <class Data> void SetPlateActive(Data& tlc, bool on)
{
    if (const auto plate = tlc.GetPlateOverlay()) {
        plate->StateSet(STATE_ACTIVE, on);
        plate->StartFront().Activate(on);
    }
}

// The image's extent query (10, 11): a shown plate's extension united into
// the rectangle; 1 when there are rectangle and TLC data.
template <class Data> XParam UniteExtent(Data* tlc, XParam param)
{
    auto* rect = reinterpret_cast<SV::T_RECTANGLE<int32_t>*>(param);
    if (!rect || !tlc) return 0;
    if (const auto plate = tlc->GetPlateOverlay()) {
        plate->recalcBounds();
        rect->Union(plate->GetExtension());
    }
    return 1;
}

// The TLC data's settings read or written for the ids -1 and the control's.
template <class Data> void LoadConfig(XControl& control, XData& data, short xid)
{
    if (xid != -1 && xid != Data::XID) return;
    if (Data* tlc = TlcDataOf<Data>(&data))
        tlc->ConfigLoad(control.GetApp(), control.GetName(), SV::String());
}
template <class Data> void SaveConfig(XControl& control, const XData& data, short xid)
{
    if (xid != -1 && xid != Data::XID) return;
    if (Data* tlc = TlcDataOf<Data>(&data))
        tlc->ConfigSave(control.GetApp(), control.GetName(), SV::String());
}

// The image's overlay clients when the control becomes active on the image
// window: only the given types; when it stops: all of them again.
inline void ActivateOverlayTypes(XData* data, bool activate, std::initializer_list<uint16_t> types)
{
    GrayScaleImage* image = ImageOf(data);
    if (!image) return;
    ImgOverlayManager& manager = image->GetOverlayManager();
    if (!activate) {
        (void)manager.Activate(0, true, 0);
        return;
    }
    (void)manager.Activate(0, false, 0);
    for (uint16_t type : types)
        (void)manager.Activate(type, true, 0);
}

// A new evaluation's TLC data initialised, its plate active when the
// control's column is shown and enabled, and its plate and child handlers
// registered with the image's overlay manager.
template <class Data>
void InitData(XControl& control, Data& tlc, XData& data, INITDATA_ACCESS access,
              uint16_t plateType, uint16_t childType)
{
    tlc.InitData(data, access);
    if (control.GetMenuWindow() && control.IsVisible() && control.IsEnabled()) {
        SetPlateActive(tlc, true);
        tlc.Activate(true);
    }
    if (GrayScaleImage* image = ImageOf(&data)) {
        ImgOverlayManager& manager = image->GetOverlayManager();
        manager.AddClient(childType, tlc.GetOverlaySFHandler());
        manager.AddClient(plateType, tlc.GetOverlayPlateHandler());
    }
}

} // namespace TlcCommon

namespace TlcCommon {

// The acquired control's settings steps: the TLC data's settings, then the
// framework's step (which reads or writes them once more).
template <class Data> void CtlLoadConfig(XControl& control, XData& data)
{
    if (!control.HasAllFlags(XControl::FLAG_ACQUIRED)) return;
    if (Data* tlc = TlcDataOf<Data>(&data))
        tlc->ConfigLoad(control.GetApp(), control.GetName(), SV::String());
    control.XControl::CtlLoadConfig(data);
}
template <class Data> void CtlSaveConfig(XControl& control, const XData& data)
{
    if (!control.HasAllFlags(XControl::FLAG_ACQUIRED)) return;
    if (Data* tlc = TlcDataOf<Data>(&data))
        tlc->ConfigSave(control.GetApp(), control.GetName(), SV::String());
    control.XControl::CtlSaveConfig(data);
}

} // namespace TlcCommon
