#pragma once
// The document type of a calibration: the graph-and-table document that
// shows the calibration document data as the calibration curve with its
// standards and as the calibration table. It adds the calibration file
// ("*.cal", type "CALI"), pasting calibrations from the clipboard (format
// "VexaCalibration"), the edit menu, the equation and standard settings per
// document and the print setup panels. The modules derive their calibration
// documents from it and create their own data in NewDocData; the dialogs'
// resources are the modules'.

#include "calibration/cali_doc_data.h"
#include "graphtable/documents/graph_table_doc.h"
#include "platform/sv/dialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class FloatField;
class XEdit;

namespace SV {
class ComboBox;
class FixedText;
class Menu;
class PushButton;
} // namespace SV

class CaliDoc : public GraphTableDoc
{
public:
    static constexpr const char* FILTER_CALIBRATION = "VEXA Calibration";
    static constexpr const char* FORMAT_NAME = "VexaCalibration";
    static constexpr const char* FILE_TYPE = "CALI";
    static constexpr uint32_t FLAG_MODULE = 0x40000;
    // Items of the edit menu that EditActivate sets.
    enum : unsigned short
    {
        ITEM_CUT = 1203,
        ITEM_COPY = 1204,
        ITEM_PASTE = 1205,
        ITEM_DELETE = 1206,
        ITEM_SELECT_7 = 1207,
        ITEM_SELECT_8 = 1208,
        ITEM_SELECT = 1209,
    };
    // Message to all extensions after the calibration was replaced.
    static constexpr int MSG_STDS_CLEARED = 101;

    CaliDoc(const DynamicLibrary& library, const char* moduleFile, const char* name,
            unsigned short resourceBase);
    ~CaliDoc() override;

    void InitData(XData& data, INITDATA_ACCESS access) override;
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    bool HasFileFormat(const SV::String& file, const SV::String& filter) const override;
    bool ImportDoc(XData& data, const SV::String& file, const SV::String& filter) override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    void LoadConfig(XData& data, short mode) override;
    void SaveConfig(const XData& data, short mode) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind, unsigned short id) override;
    void CreateXDocument() override;
    void ActivateXDoc(XDocWin* window, XData* data) override;
    // After the calibration messages of its own id (101 standards cleared,
    // 104 equation, 105 standard parameter) the table and the graph of that
    // evaluation are rebuilt and redrawn.
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;

    // The evaluation's calibration data of this document, or null.
    CaliDocData* GetCaliDocData(const XData& data) const;
    // The active data while its evaluation is still open, else null.
    CaliDocData* GetActiveData() const;
    uint32_t GetCalibrationFormat() const { return m_calibrationFormat; }
    // The active data's calibrations (shared), empty without active data.
    const std::vector<std::shared_ptr<Calibration>>& CopyData();

    // The clipboard payload of the calibration format: the calibrations in
    // the calibration file's labelled text form (no object addresses).
    static std::vector<uint8_t> EncodeCalibrations(const CaliGraphData& data);
    // The calibrations of a payload; false when it cannot be read.
    static bool DecodeCalibrations(const std::vector<uint8_t>& payload,
                                   std::vector<std::shared_ptr<Calibration>>& calibrations);
    // Places the data's calibrations on the clipboard (as the modules'
    // copy commands do); false when that fails.
    bool CopyToClipboard(const CaliGraphData& data) const;

    // Edit handlers of the window; 1 when handled.
    int32_t EditCut(XEdit* edit);
    int32_t EditCopy(XEdit* edit);
    int32_t EditPaste(XEdit* edit);
    int32_t EditDelete(XEdit* edit);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t EditActivate(SV::Menu* menu);

private:
    uint32_t m_calibrationFormat = 0;
    std::vector<std::shared_ptr<Calibration>> m_copyBuffer;
    CaliDocData* m_activeData = nullptr;
    XData* m_activeEvaluation = nullptr;
};

class CaliDocWindow : public GraphTableDocWindow
{
public:
    CaliDocWindow(CaliDoc* doc, XData& data);
    ~CaliDocWindow() override;
};

// The warning about the standards (resource 1202 of the module).
class DlgWarnStds : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 1202;
    DlgWarnStds(SV::Window* parent, const SV::String& title);
    ~DlgWarnStds() override;
};

// The value and unit of one standard (resource 1204): OK ends with 1,
// Cancel with 0, "Clear" with 3.
class DlgEnterStds : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 1204;
    static constexpr short RET_CLEAR = 3;
    DlgEnterStds(SV::Window* parent, const SV::String& title);
    ~DlgEnterStds() override;

    void SetStd(int index, const char* unused);
    void SetValue(double value, const SV::String& unit);
    double GetValue() const;
    SV::String GetValueString() const;
    SV::String GetUnit() const;

protected:
    // The two lines above the value (what is set, and where).
    void SetTexts(const SV::String& first, const SV::String& second);

private:
    int32_t ClearHdl(SV::PushButton* button);

    std::unique_ptr<SV::FixedText> m_text34, m_text35, m_text36;
    std::unique_ptr<FloatField> m_value;
    std::unique_ptr<SV::ComboBox> m_unit;
    std::unique_ptr<SV::PushButton> m_clear;
};

// Whether to clear the selected standards (resource 1205).
class DlgDeleteStds : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 1205;
    DlgDeleteStds(SV::Window* parent, const SV::String& title);
    ~DlgDeleteStds() override;
};
