#pragma once
// The 2D TLC page of the image's overlay settings dialog: the drawing
// switch and label size of the plate and its start/front rectangle, and
// the location of the corner labels on the stored and the shown plate.
// Its picture is the control's bitmap (4001), its title string 4002 (4001
// is the control's name: with the control's offset 1 it is the name
// resource).

#include "modules/tlc-common/tlc_overlay_setup.h"

class D2TlcOverlaySetup : public TlcOverlaySetup
{
public:
    static constexpr unsigned short RID = 1101;
    static constexpr unsigned short RID_PICTURE = 4001;
    static constexpr unsigned short RID_TITLE = 4002;

    D2TlcOverlaySetup(SV::Window* parent, const SV::ResId& resId, short mode);
    ~D2TlcOverlaySetup() override;

    void InitFromXData(const XData& data) override;
    // Also on newly made TLC data (the dialog's undo copy).
    void SaveToXData(XData& data) override;
};
