#pragma once
// The small modal dialogs of the 1D profile document: names of profiles and
// bands, the smoothing width, the lane width, the band matrix, the extra
// table rows, the percent reference, the profile overlays, the band overlap
// question and the options of the profile text export. Each is built from
// the module's dialog resource of its id while the caller holds the
// module's resources current (D1ResourceScope). Apart from the read
// operations of DlgSelectRows and DlgPercentRow, which write into the lane
// list, the dialogs change no document data.

#include "base/persist/xerror.h"
#include "framework/panels/panel_dialog.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class LaneData;
class LaneList;
class ProfileExportInfo;
class XAppExtension;
struct PeakMatrixInfo;

namespace SV {
class CancelButton;
class CheckBox;
class Edit;
class FixedText;
class HelpButton;
class ListBox;
class NumericField;
class OKButton;
class PushButton;
class RadioButton;
class ResMgr;
class ToolBox;
} // namespace SV

// The module's resources current for the scope, the previous ones back
// afterwards (a null extension leaves the current ones).
class D1ResourceScope
{
public:
    explicit D1ResourceScope(XAppExtension* extension);
    ~D1ResourceScope();
    D1ResourceScope(const D1ResourceScope&) = delete;
    D1ResourceScope& operator=(const D1ResourceScope&) = delete;

private:
    SV::ResMgr* m_previous;
};

// Decimals of the numeric fields by length unit: the smoothing width and
// band matrix fields, and the lane width field.
int D1SmoothFieldDecimals(short unit);
int D1LaneWidthFieldDecimals(short unit);

class DlgSmoothWidth : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 256;
    explicit DlgSmoothWidth(SV::Window* parent);
    ~DlgSmoothWidth() override;

    // The largest width (1330 pixels) into the label, in the data's unit.
    void SetLimits(const LaneData& data);
    // Decimals, unit, range (0 to the larger raw image side) and the lane
    // list's current smoothing width, all in the data's unit.
    void SetValue(const LaneData& data);
    // The entered width in pixels.
    double GetValue() const;
    // 55 above the largest width, 54 below 0, else 0.
    XERROR Check(double pixels) const;
    double GetMaxWidth() const { return m_max; }

private:
    std::unique_ptr<SV::FixedText> m_label;
    std::unique_ptr<SV::NumericField> m_value;
    std::unique_ptr<SV::FixedText> m_unit;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
    std::unique_ptr<SV::HelpButton> m_help;
    SV::String m_labelText;
    double m_max = 1e100;
    double m_min = 0.0;
    short m_unitType = 1;
    double m_pixelSize = 1.0;
};

class DlgPeakMatrix : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 257;
    explicit DlgPeakMatrix(SV::Window* parent);
    ~DlgPeakMatrix() override;

    void SetMatrix(const PeakMatrixInfo& settings);
    // Start, width and gap back in pixels, and the count.
    void GetMatrix(PeakMatrixInfo& settings) const;

    SV::NumericField* StartField() const { return m_start.get(); }
    SV::NumericField* WidthField() const { return m_width.get(); }
    SV::NumericField* GapField() const { return m_gap.get(); }
    SV::NumericField* CountField() const { return m_count.get(); }

private:
    std::unique_ptr<SV::NumericField> m_start, m_width, m_gap, m_count;
    std::unique_ptr<SV::FixedText> m_startText, m_widthText, m_gapText, m_countText;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
    short m_unitType = 1;
    double m_pixelSize = 1.0;
};

class DlgLaneWidth : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 258;
    explicit DlgLaneWidth(SV::Window* parent);
    ~DlgLaneWidth() override;

    void SetLaneData(const LaneData& data);
    // The half width in pixels: (floor(entered pixels + 0.5) - 1) / 2.
    double GetHalfWidth() const;

private:
    std::unique_ptr<SV::FixedText> m_setText, m_isText, m_unit;
    std::unique_ptr<SV::NumericField> m_value;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
    std::unique_ptr<SV::HelpButton> m_help;
    std::unique_ptr<SV::ListBox> m_mode;
    short m_unitType = 1;
    double m_pixelSize = 1.0;
};

class DlgPeakName : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 4001;
    explicit DlgPeakName(SV::Window* parent);
    ~DlgPeakName() override;

    void SetProfile(long index, const SV::String& name);
    void SetPeak(long index, const SV::String& name);
    SV::String GetName() const;

private:
    std::unique_ptr<SV::FixedText> m_peak, m_profile;
    std::unique_ptr<SV::Edit> m_name;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

class DlgProfileName : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 4008;
    explicit DlgProfileName(SV::Window* parent);
    ~DlgProfileName() override;

    void SetProfile(short number, const SV::String& name);
    SV::String GetName() const;

private:
    std::unique_ptr<SV::FixedText> m_text;
    std::unique_ptr<SV::Edit> m_name;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

// Execute: 0 Cancel, 1 "Allow", 2 "Avoid".
class DlgPeakOverlap : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 4009;
    static constexpr short RET_AVOID = 2;
    explicit DlgPeakOverlap(SV::Window* parent);
    ~DlgPeakOverlap() override;

    // The loaded text followed by the designation in single quotes.
    void SetText(const SV::String& designation);
    SV::String GetText() const;

private:
    int32_t AvoidHdl(SV::PushButton* button);

    std::unique_ptr<SV::FixedText> m_text;
    std::unique_ptr<SV::OKButton> m_allow;
    std::unique_ptr<SV::PushButton> m_avoid;
    std::unique_ptr<SV::CancelButton> m_cancel;
    SV::String m_loaded;
    uint16_t m_loadedLength = 0;
};

class DlgSelectRows : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 4015;
    enum : int32_t
    {
        ROW_TOTAL = 16,
        ROW_SUM = 32,
        ROW_REMAINDER = 64,
        ROW_SEPARATOR = 128,
        ROW_MASK = 240,
    };
    explicit DlgSelectRows(SV::Window* parent);
    ~DlgSelectRows() override;

    void SetLaneList(const LaneList& lanes);
    // The four bits into the lane list (mask 240).
    void GetLaneList(LaneList& lanes) const;
    int32_t GetBits() const;

private:
    std::unique_ptr<SV::CheckBox> m_total, m_sum, m_remainder, m_separator;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

class DlgPercentRow : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 4016;
    explicit DlgPercentRow(SV::Window* parent);
    ~DlgPercentRow() override;

    void SetLaneList(const LaneList& lanes);
    // -2 ("Peak summation") or -1 ("Total profile ") into the lane list;
    // the previous reference.
    short GetLaneList(LaneList& lanes) const;
    short GetReference() const;

private:
    std::unique_ptr<SV::FixedText> m_text;
    std::unique_ptr<SV::RadioButton> m_total, m_sum;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

class DlgProfileExport : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 4020;
    explicit DlgProfileExport(SV::Window* parent);
    ~DlgProfileExport() override;

    void SetExportInfo(const ProfileExportInfo& info);
    void GetExportInfo(ProfileExportInfo& info) const;
    // "System Defaults": the separators of the national settings.
    int32_t DefaultsHdl(SV::PushButton* button);

private:
    std::unique_ptr<SV::CheckBox> m_header;
    std::unique_ptr<SV::RadioButton> m_all, m_selected;
    std::unique_ptr<SV::RadioButton> m_tab, m_comma, m_semicolon;
    std::unique_ptr<SV::RadioButton> m_point, m_decimalComma;
    std::unique_ptr<SV::PushButton> m_defaults;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

// One overlay set-up panel of an extension in a dialog of its own.
class DlgOverlays : public DlgPanelDialog
{
public:
    static constexpr uint16_t RID = 4070;
    explicit DlgOverlays(SV::Window* parent);
    ~DlgOverlays() override;

private:
    std::unique_ptr<SV::ToolBox> m_box;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};
