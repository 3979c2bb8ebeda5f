#pragma once
// GridDoc: the array result table document ("Array Result Table" in the
// filter studies, "Slide Result Table" in the slide study; extension id 70).
// It makes each evaluation's array result data in the variant of the moment,
// draws the grid over the image windows, offers the imports of the array
// module and the exports of the result table, relays the messages of the
// image, compare and analysis documents to the data part, and looks after
// the module's configuration tables while it exists.
//
// Decisions kept in this file:
// - The array template filter ("VEXA Array Template") hangs on a third menu
//   id that the document does not reserve, so no menu offers it; ImportDoc
//   reads such a file whenever the framework passes the filter.
// - The GenePix import answers false whatever it did: the list's template
//   is only placed, the evaluation takes it over when the user accepts.
// - The name-table import answers whether its command named a spot.

#include "graphtable/documents/table_doc.h"
#include "graphtable/documents/table_doc_window.h"

#include <memory>

class GridDocData;
class ImportNameTableInfo;

class GridDoc : public TableDoc
{
public:
    // The overlay settings page of the image windows and the print preview.
    enum : unsigned short
    {
        PANEL_OVERLAY = 1100,
        PANEL_PRINT_SETUP = 1000,
        PANEL_PRINT_REDUCED = 1010,
    };
    static constexpr const char* FILTER_TEMPLATE = "VEXA Array Template";
    static constexpr const char* FILTER_NAME_TABLE = "Array Name Table";
    static constexpr const char* FILTER_GENEPIX = "GenePix Array List";

    GridDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~GridDoc() override;

    short XId() const override { return 70; }
    unsigned short InitMenuIds(unsigned short first) override;
    void InsertMenuItems(SV::Menu* menu, APPMENUTYPE type, unsigned short position) override;
    SV::String GetGUINameFor(XCommand* command, bool undo) override;
    XDocData* NewDocData(short xid, XData* data) override;
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    bool ImportDoc(XData& data, const SV::String& file, const SV::String& filter) override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    XERROR GetConfig(XData* data, std::vector<SV::String>& keys, std::vector<SV::String>& values,
                     short kind) override;
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind) override;
    void PaintOverlays(short window, XOutput& output, XData& data) override;
    void PrintOverlays(short window, XPrinter& printer, XData& data) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short window,
                                      unsigned short panel) override;
    void CreateXDocument() override;
    void DestroyXDocument() override;
    XDocWin* NewWindow(XData& data) override;
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;

    const SV::String& GetTemplatePath() const { return m_templatePath; }
    // The name-table import settings, loaded and saved with the document's
    // global settings.
    ImportNameTableInfo& GetNameTableInfo() { return *m_nameTableInfo; }

    // The export columns of the variant of the moment into an automatic
    // export setting; false when the parameter holds no setting.
    static bool InitAutoExportColumns(Parameter& parameter);

private:
    SV::String m_templatePath;
    std::unique_ptr<ImportNameTableInfo> m_nameTableInfo;
};

class GridDocWindow : public TableDocWindow
{
public:
    GridDocWindow(GridDoc* document, XData& data);
    ~GridDocWindow() override;
    GridDocData* GetGridDocData() const { return m_array; }

private:
    GridDocData* m_array;
};
