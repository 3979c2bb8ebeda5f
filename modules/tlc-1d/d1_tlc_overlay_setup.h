#pragma once
// The 1D TLC page of the overlay settings dialogs: in the image's dialog
// (mode 0) the drawing switch and label size of the plate and lines on the
// image, in the 1D profile's dialog (mode 1) those of the Rf marks in the
// profile graphs; the corner-label location (hidden in mode 1) on the
// stored and the shown plate and lines.

#include "modules/tlc-common/tlc_overlay_setup.h"

class D1TlcOverlaySetup : public TlcOverlaySetup
{
public:
    static constexpr unsigned short RID = 1100;

    D1TlcOverlaySetup(SV::Window* parent, const SV::ResId& resId, short mode);
    ~D1TlcOverlaySetup() override;

    void InitFromXData(const XData& data) override;
    // Also on newly made TLC data (the dialog's undo copy).
    void SaveToXData(XData& data) override;
};
