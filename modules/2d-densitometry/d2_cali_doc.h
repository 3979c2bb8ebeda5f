#pragma once
// D2CaliDoc: the "Region Calibration" document (XId 41), the calibration
// document whose data (D2CaliDocData) calibrates the regions of the
// evaluation's region table. It makes the data, binds it to the region
// table data of the same evaluation (40), names the calibration's axes from
// the image's units and follows the messages of both. Its window is the
// calibration graph and table, whose edit commands select and delete the
// standard regions while the calibration is the regions' own (an imported
// calibration acts on its table rows instead).

#include "calibration/cali_doc.h"

class D2CaliDocData;
class RegionDocData;
class XEdit;

class D2CaliDoc : public CaliDoc
{
public:
    static constexpr short XID = 41;
    // Back menu of the calibration table and its item that deletes the
    // selected standards.
    static constexpr unsigned short MENU_TABLE = 3200;
    static constexpr unsigned short ITEM_DELETE_STDS = 3264;
    // ReceiveCommand: delete the selected standards.
    static constexpr int CMD_DELETE_STDS = 1;

    D2CaliDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~D2CaliDoc() override;

    short XId() const override { return XID; }
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    void LoadConfig(XData& data, short mode) override;
    // The calibration document's set-up, then the default columns of its
    // export on save (the region standards table).
    void CreateXDocument() override;
    XDocWin* NewWindow(XData& data) override;
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;

    static D2CaliDocData* GetD2CaliData(const XData* data);
    // The axis names and y unit from the bound image's units; nothing for
    // an image without raw data.
    static void InitMethodFromImage(XData& data);
    // The selected standards deleted by command (no undo); false when the
    // evaluation lacks the region table or the calibration, or nothing was
    // deleted.
    static bool DeleteSelectedStds(XData& data);

private:
    int32_t BackMenuSelectHdl(SV::Menu* menu);
};

// The window of the region calibration: the calibration graph and table.
class D2CaliDocWindow : public GraphTableDocWindow
{
public:
    D2CaliDocWindow(D2CaliDoc* doc, XData& data);
    ~D2CaliDocWindow() override;

    int32_t EditDelete(XEdit* edit);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t EditActivate(SV::Menu* menu);

private:
    D2CaliDoc* m_doc;
};
