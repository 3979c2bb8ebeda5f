#pragma once
// The "1D TLC Control" (extension 122): it makes and initialises the 1D TLC
// part of every evaluation, registers the part's plate and line handlers
// with the image's overlay manager, lets only the lanes, the lines and the
// plate take overlay events while it is the active control, paints the
// plate over the image, and answers the lane modules' questions about the
// plate (run direction, placed plate, outline) and their lane changes. Its
// column holds the definition panels; it adds the TLC page (1100) to the
// overlay settings of the image (mode 0) and of the 1D profiles (mode 1)
// and paints the Rf marks into the profile graphs.

#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "modules/tlc-common/tlc_control.h"

class D1TlcControl : public TlcCommon::TlcControlOf<D1TlcDocData, D1TLC_TYPE_PLATE, D1TLC_TYPE_LINE>
{
public:
    static constexpr short LANES_XID = 20;

    D1TlcControl(const DynamicLibrary& library, const char* moduleFile, const char* name);

    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short window,
                                      unsigned short panel) override;
    XParam ReceiveMessage(short sender, int message, XParam param, XData* data) override;
    // 1009: the lane profiles onto the Rf axis (low word the lane
    // orientation, above it the force flag); 1 when that succeeded.
    XParam ReceiveCommand(int command, XParam param, XData* data) override;

protected:
    // The run direction, sample, plate, origin and front panels.
    std::vector<CtlPanelWindow*> MakePanels(SV::Window* window) override;
    // The origin and front marks in the profile graphs (20).
    void PaintOther(short kind, XOutput& output, XData& data, D1TlcDocData& tlc) override;
    void PrintOther(short kind, XPrinter& printer, XData& data, D1TlcDocData& tlc) override;
    // The lane data follows the study's mode.
    void ActivatedOnImage(XData* data, bool activate) override;
};
