#pragma once
// RunlenDoc: the "Runlength Calibration" document (extension 30), the
// graph-and-table document of the run-length calibration of a 1D
// evaluation. It makes each evaluation's run-length part (30) and import
// part (31), keeps the calibration's display settings in its settings
// group, recalibrates after the framework's messages about lanes, bands,
// images and standards, deletes and enters standards, and hands the
// calibration from one evaluation to another through the clipboard
// ("VexaRunlength") or the framework's import message.

#include "graphtable/documents/graph_table_doc.h"

#include <cstdint>
#include <vector>

class RunlenDocData;
class XEdit;

class RunlenDoc : public GraphTableDoc
{
public:
    static constexpr short XID = 30;
    static constexpr const char* NAME = "Runlength Calibration";
    static constexpr const char* FORMAT_NAME = "VexaRunlength";
    static constexpr const char* STANDARD_FILE = "runlngth.std";
    static constexpr uint32_t FLAG_CLEARED = 0x40000;
    enum : int
    {
        CMD_DELETE_STDS = 1,
        CMD_NORMALIZE = 1009,
        CMD_ENTER_STDS = 1103,
        CMD_COPY = 1104,
        CMD_PASTE = 1105,
        MENU_PROFILE_NAMES = 3251,
    };
    // Items of the edit menu.
    enum : unsigned short
    {
        ITEM_CUT = 1203,
        ITEM_COPY = 1204,
        ITEM_PASTE = 1205,
        ITEM_DELETE = 1206,
        ITEM_SELECT = 1207,
        ITEM_UNSELECT = 1208,
        ITEM_COPY_CONTENT = 1209,
    };

    RunlenDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~RunlenDoc() override;

    short XId() const override { return XID; }
    void InitDocDataXIds() override;
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    void LoadConfig(XData& data, short access) override;
    void SaveConfig(const XData& data, short access) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short context,
                                      unsigned short id) override;
    void RegistrateData(XLoadList* list, XData* data, short access) override;
    void CreateXDocument() override;
    XDocWin* NewWindow(XData& data) override;
    void ActivateXDoc(XDocWin* window, XData* data) override;
    XParam ReceiveMessage(short sender, int kind, XParam param, XData* data) override;
    XParam ReceiveCommand(int command, XParam param, XData* data) override;
    int32_t Command(int id) override;

    // Calibrates the current direction; with bands every band gets its
    // value. The calibration's result (0 success); an error is shown.
    static XERROR Recalibrate(RunlenDocData& data, XData* evaluation, bool bands);
    static void ShowCalibrationError(XERROR error, XData* evaluation);
    bool DeleteStandards(XData* data);
    // The entry of the standard values of the selected bands that carry all
    // flags (every selected band for 0), one dialog per selected record.
    bool EnterStandards(XData* data, int32_t flags);
    // The clipboard entry names the evaluation by an opaque token that only
    // this process gives out and that only an open evaluation carries.
    bool CopyToClipboard(XData* data);
    bool PasteFromClipboard(XData* data);
    static std::vector<uint8_t> ClipboardToken(const RunlenDocData& data);
    // The open evaluation that carries the token; null for any other entry.
    static XData* EvaluationOfToken(const std::vector<uint8_t>& token);

    RunlenDocData* GetCurrentData() const { return m_current; }
    uint32_t GetRunlenFormat() const { return m_format; }

    // Edit handlers of the window; 1 when handled.
    int32_t EditDelete(XEdit* edit);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t EditActivate(SV::Menu* menu);
    int32_t TableMenuSelectHdl(SV::Menu* menu);

private:
    RunlenDocData* m_current = nullptr;
    uint32_t m_format = 0;
};

class RunlenDocWindow : public GraphTableDocWindow
{
public:
    RunlenDocWindow(RunlenDoc* document, XData& data);
    ~RunlenDocWindow() override;
};
