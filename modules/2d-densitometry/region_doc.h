#pragma once
// RegionDoc: the "Region Table" document extension (XId 40), a table
// document over the region report of an evaluation. It makes the
// evaluation's region table data (40), the normalised table (43, in the
// multi-labelling study) and the table window's place (740), binds them to
// the evaluation's image, answers the framework messages that concern the
// regions, sets up the table's context menu, runs the report's export on
// save and offers the panels of its settings. Its window comes with the
// table window of the region table.

#include "graphtable/documents/table_doc.h"

class NormalizerDocData;
class RegionDocData;

class RegionDoc : public TableDoc
{
public:
    // Panel ids of the export on save (configuration -1).
    enum : unsigned short
    {
        PANEL_EXPORT_SETUP = 1210,
        PANEL_EXPORT_VIEW = 1211,
    };
    // The print pages of the print preview (configuration 50): the set-up
    // of the region report and its line in the print dialog.
    static constexpr short CONFIG_PRINT_PREVIEW = 50;
    enum : unsigned short
    {
        PANEL_PRINT_SETUP = 1000,
        PANEL_PRINT_REDUCED = 1010,
    };
    // Command of ReceiveCommand: the region matrix prompt.
    static constexpr int CMD_REGION_MATRIX = 11;

    RegionDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~RegionDoc() override;

    short XId() const override;
    void InitDocDataXIds() override;
    XDocData* NewDocData(short xid, XData* data) override;
    int CreateMissingDocData(XData& data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    // The evaluation-file filter ("VEXA Data Format") runs the export on save
    // of the region report; every other filter the table's exports.
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    // -1: the print settings ("Doc") and the region matrix settings; the
    // evaluation's table then reads its print settings and (unless for the
    // publishing layout, 150) its own keys, is set up again for any other
    // id than -1, and is updated.
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    XDocWin* NewWindow(XData& data) override;
    // The document observes the crystallography module's parts (90, 92) of
    // an evaluation while it is loaded or reset, until it closes.
    void ChangeObserverLinks(const XObserverCommand& command) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short configuration,
                                      unsigned short panel) override;
    // The start-up check of the module's configuration files, the table's
    // defaults and the default of the region report's export on save.
    void CreateXDocument() override;

    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;
    int32_t Command(int cmd) override;

    static RegionDocData* GetRegionDocData(const XData* data);
    static NormalizerDocData* GetNormalizerDocData(const XData* data);
};
