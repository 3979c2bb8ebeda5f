#pragma once
// The page that both TLC controls add to the overlay settings dialogs: a
// picture and a title, whether the TLC overlays are drawn, the size of
// their labels and whether the plate's corner labels lie inside ("inner")
// or outside ("outer") the plate. The page holds only its controls and the
// mode (0 the image, 1 the 1D profile graphs); the module's page moves the
// values between it and the TLC data.

#include "framework/panels/dlg_panel_window.h"

#include <cstdint>

namespace SV {
class CheckBox;
class FixedBitmap;
class FixedText;
class ListBox;
class NumericField;
} // namespace SV

class TlcOverlaySetup : public DlgPanelWindow
{
public:
    enum : uint16_t
    {
        STR_INNER = 410,
        STR_OUTER = 411,
    };

    TlcOverlaySetup(SV::Window* parent, const SV::ResId& resId, short mode);
    ~TlcOverlaySetup() override;

    // The lines under the title, on the left, right and at the bottom.
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    short GetMode() const { return m_mode; }
    SV::CheckBox* GetDrawOn() const { return m_drawOn; }
    SV::NumericField* GetSize() const { return m_size; }
    SV::ListBox* GetLocation() const { return m_location; }
    SV::FixedText* GetLocationText() const { return m_locationText; }
    SV::FixedText* GetTitle() const { return m_title; }
    SV::FixedBitmap* GetPicture() const { return m_picture; }

protected:
    // The corner labels inside: the list at position 0.
    bool Inner() const;
    void ShowInner(bool inner);
    // The entered label size.
    int32_t Size() const;
    void ShowSize(int32_t size);

    short m_mode;
    SV::FixedBitmap* m_picture = nullptr;
    SV::FixedText* m_title = nullptr;
    SV::CheckBox* m_drawOn = nullptr;
    SV::FixedText* m_sizeText = nullptr;
    SV::NumericField* m_size = nullptr;
    SV::FixedText* m_unitText = nullptr;
    SV::FixedText* m_locationText = nullptr;
    SV::ListBox* m_location = nullptr;
};
