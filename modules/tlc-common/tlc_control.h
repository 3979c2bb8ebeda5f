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
#include "framework/panels/ctl_panel_window.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_printer.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-common/tlc_common.h"
#include "overlay/core/img_overlay_manager.h"
#include "platform/sv/resource.h"

#include <initializer_list>
#include <vector>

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
inline void ActivateOverlayTypes(XData* data, bool activate, const std::vector<uint16_t>& types)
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
void InitData(XControl& control, Data& tlc, XData& data, INITDATA_ACCESS access, uint16_t plateType,
              uint16_t childType)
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

namespace TlcCommon {

// The control of a TLC module over its TLC data (Data, the part XID with
// its plate of type plateType and the plate's children of type childType):
// the part made and initialised for every evaluation, its settings steps,
// the plate painted and printed over the image, and, while the control is
// active on the image window, the overlay events taken by the given types
// only and the plate active. A module's control adds its panels, its
// overlay page, its messages and what it paints beyond the image.
template <class Data, uint16_t plateType, uint16_t childType> class TlcControlOf : public XControl
{
public:
    static constexpr short XID = Data::XID;
    static constexpr short IMAGE_XID = 10;
    static constexpr unsigned short PANEL_OVERLAYS = 1100;

    // kind as XControl's; with addsPart an evaluation without the part gets
    // one when it is initialised; types take the image's overlay events
    // while the control is active there; with separatorAfterLast the
    // column's last panel has a separator below it too.
    TlcControlOf(const DynamicLibrary& library, const char* moduleFile, const char* name, int kind,
                 bool addsPart, std::initializer_list<uint16_t> types, bool separatorAfterLast)
        : XControl(library, moduleFile, name, kind), m_addsPart(addsPart), m_types(types),
          m_separatorAfterLast(separatorAfterLast)
    {
        SetFlags(FLAG_DEACTIVATE_ON_CHANGE, true);
    }

    static Data* GetTlcData(const XData* data) { return TlcDataOf<Data>(data); }

    XDocData* NewDocData(short xid, XData* data) override { return new Data(this, xid, data); }
    void InitData(XData& data, INITDATA_ACCESS access) override
    {
        if (m_addsPart && !GetTlcData(&data)) data.AddDocData(new Data(this, XID, &data));
        if (Data* tlc = GetTlcData(&data))
            TlcCommon::InitData(*this, *tlc, data, access, plateType, childType);
    }
    void LoadConfig(XData& data, short xid) override
    {
        TlcCommon::LoadConfig<Data>(*this, data, xid);
    }
    void SaveConfig(const XData& data, short xid) override
    {
        TlcCommon::SaveConfig<Data>(*this, data, xid);
    }
    // With the acquired flag only: the settings into the evaluation, then
    // the framework's step (which reads them once more).
    void CtlLoadConfig(XData& data) override { TlcCommon::CtlLoadConfig<Data>(*this, data); }
    void CtlSaveConfig(const XData& data) override { TlcCommon::CtlSaveConfig<Data>(*this, data); }
    // The plate on the image (10); other kinds through PaintOther.
    void PaintOverlays(short kind, XOutput& output, XData& data) override
    {
        Data* tlc = GetTlcData(&data);
        if (!tlc || !output.GetOutputDevice()) return;
        if (kind == IMAGE_XID)
            tlc->DrawImageOverlays(output);
        else
            PaintOther(kind, output, data, *tlc);
    }
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override
    {
        Data* tlc = GetTlcData(&data);
        if (!tlc) return;
        if (kind == IMAGE_XID)
            tlc->DrawImageOverlays(printer);
        else
            PrintOther(kind, printer, data, *tlc);
    }
    void ActivateControl(XDocWin* window, bool activate) override
    {
        XControl::ActivateControl(window, activate);
        if (!window || window->XId() != IMAGE_XID) return;
        XData* data = window->GetXData();
        ActivateOverlayTypes(data, activate, m_types);
        if (Data* tlc = GetTlcData(data)) {
            SetPlateActive(*tlc, activate);
            if (!activate) (void)tlc->UnselectAll();
        }
        ActivatedOnImage(data, activate);
    }
    short XId() const override { return XID; }
    // The module's panels (MakePanels) in the column with the module's
    // resources, a separator above each.
    void CreateControl() override
    {
        SV::ResMgr* previous = SetResManager();
        AddSeparator(nullptr);
        const std::vector<CtlPanelWindow*> panels = MakePanels(GetWindow());
        for (size_t i = 0; i < panels.size(); ++i) {
            AppendCtlPanel(panels[i]);
            if (i + 1 < panels.size() || m_separatorAfterLast) AddSeparator(panels[i]);
        }
        SV::Resource::SetResManager(previous);
    }

protected:
    // The column's panels from top to bottom.
    virtual std::vector<CtlPanelWindow*> MakePanels(SV::Window* window) = 0;
    // What the module paints or prints into windows other than the image's.
    virtual void PaintOther(short, XOutput&, XData&, Data&) {}
    virtual void PrintOther(short, XPrinter&, XData&, Data&) {}
    // After the control became active (or stopped) on the image window.
    virtual void ActivatedOnImage(XData*, bool) {}

private:
    bool m_addsPart;
    std::vector<uint16_t> m_types;
    bool m_separatorAfterLast;
};

} // namespace TlcCommon
