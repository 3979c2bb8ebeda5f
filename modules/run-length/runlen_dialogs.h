#pragma once
// The dialogs and panels of the run-length module: the entry of a band's
// standard value (resource 2007) with its unit and "internal" mark, the
// message that the standard lanes run different ways (256), and the
// settings panel of the calibration drawn on the image or on the lane
// profiles (1100). RunlenResourceScope makes the module's resources current
// while they are built.

#include "framework/panels/dlg_panel_window.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class FloatField;
class Peak;
class XAppExtension;
class XControl;
class XDocWin;

namespace SV {
class CheckBox;
class ComboBox;
class FixedBitmap;
class FixedText;
class NumericField;
class PushButton;
class ResMgr;
} // namespace SV

class RunlenResourceScope
{
public:
    explicit RunlenResourceScope(const XAppExtension* extension);
    ~RunlenResourceScope();
    RunlenResourceScope(const RunlenResourceScope&) = delete;
    RunlenResourceScope& operator=(const RunlenResourceScope&) = delete;

private:
    SV::ResMgr* m_previous;
};

class RunlenDlgEnterStds : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 2007;
    static constexpr short RET_CLEAR = 3;
    // Where the band is: record r, profile p, band k.
    struct Place
    {
        int record = 0;
        int profile = 0;
        int band = 0;
    };

    explicit RunlenDlgEnterStds(SV::Window* parent);
    ~RunlenDlgEnterStds() override;

    void SetValues(double value, const SV::String& unit, bool internal);
    // The band line and the profile line; nothing without a band.
    void SetPeakInfo(const Peak* band, const Place& place);
    double GetValue() const;
    SV::String GetUnitText() const;
    SV::String GetPeakLine() const;
    SV::String GetProfileLine() const;
    bool GetInternal() const;

    // The two lines of a band (the study's unique id 2500 names channels).
    static SV::String PeakLine(const Peak& band, int k);
    static SV::String ProfileLine(const Peak& band, const Place& place, unsigned short study);

private:
    int32_t ClearHdl(SV::PushButton* button);

    std::unique_ptr<SV::FixedText> m_peak, m_profile, m_standard;
    std::unique_ptr<FloatField> m_value;
    std::unique_ptr<SV::ComboBox> m_unit;
    std::unique_ptr<SV::CheckBox> m_internal;
    std::unique_ptr<SV::PushButton> m_ok, m_cancel, m_clear;
};

// Null without control; built with the control's resources.
RunlenDlgEnterStds* CreateRunlenEnterStdsDialog(XDocWin* parent, XControl* control);

class ErrStdOrientation : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 256;
    explicit ErrStdOrientation(SV::Window* parent);
    ~ErrStdOrientation() override;

private:
    std::unique_ptr<SV::FixedText> m_text;
    std::unique_ptr<SV::PushButton> m_ok;
};

class RunlengthOverlaySetup : public DlgPanelWindow
{
public:
    // Mode 0 the drawing on the image, 1 on the lane profiles.
    RunlengthOverlaySetup(SV::Window* parent, const SV::ResId& id, short mode);
    ~RunlengthOverlaySetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    short GetMode() const { return m_mode; }
    SV::CheckBox* GetCheckBox() const { return m_check; }
    SV::NumericField* GetHeightField() const { return m_height; }

private:
    SV::FixedBitmap* m_bitmap = nullptr;
    SV::FixedText* m_caption = nullptr;
    SV::CheckBox* m_check = nullptr;
    SV::FixedText* m_sizeText = nullptr;
    SV::NumericField* m_height = nullptr;
    SV::FixedText* m_unitText = nullptr;
    short m_mode;
};
