#pragma once
// The colours in which overlays are drawn over images and profiles: the
// program's form of the toolkit's colour dialog, one line per shared pen.

#include "gui/dlg_colors.h"

#include <memory>

class XApp;

constexpr uint16_t RID_DLG_OVERLAYCOLORS = 1026;

class DlgOverlayColors : public DlgColors
{
public:
    // With profile colours the dialog has eight lines (overlays and the
    // four profile selection colours), else four.
    DlgOverlayColors(SV::Window* parent, bool profileColors);
    ~DlgOverlayColors() override;

    // Fills and arranges the lines.
    void InitColorLines() override;
    SV::Color GetLogicPenColor(short pen) override;
    // Writes a pen; the active and selected colours also become those of
    // pens 1 and 2.
    void SetLogicPenColor(short pen, const SV::Color& color) override;

    bool HasProfileColors() const { return m_profileColors; }

private:
    bool m_profileColors;
    SV::FixedText m_imageGroup;
    SV::FixedText m_profileGroup;
    SV::FixedText m_peakGroup;
};

// Whether some study has the document "1D Profile".
bool StudiesHaveProfiles(const XApp& app);
// The command "Overlay ~Colors...": on OK every extension hears of the new
// colours (message 1005) and every open evaluation is drawn again.
bool EditOverlayColors(XApp& app, SV::Window* parent);
