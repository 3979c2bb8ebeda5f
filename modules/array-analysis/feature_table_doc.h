#pragma once
// The probe table ("Array Probe Table", "Slide Probe Table"; extension and
// data part 78): a table document that lists the probes of the array that
// the array result table (part 70) measured, one row per probe, and follows
// that array through its messages. The study's exporting document: the
// framework's export command goes to it. Its part of an evaluation keeps
// the table's columns, widths, sorting and print settings; the rows are
// built from the array and never stored.
//
// The variant is decided when the part is made: compare when a compare
// document (71) is loaded, slide in the slide study (4200), filter
// otherwise.

#include "graphtable/documents/configured_export_commands.h"
#include "graphtable/documents/table_doc.h"
#include "graphtable/documents/table_doc_window.h"

#include <cstdint>
#include <memory>

class FeatureTableDocData;
class FeatureTableReportInterface;
class GridArray;
class GridData;
class XEdit;

class FeatureTableDoc : public TableDoc
{
public:
    static constexpr short XID = 78;
    static constexpr unsigned short RESOURCE_INDEX = 6;
    // Makes the document the one the framework's export command goes to.
    static constexpr uint32_t FLAG_EXPORTS_RESULTS = 0x400000;
    // Print panels: kind and panel ids (resources 1006 and 1016 with the
    // document's index).
    static constexpr short PANEL_PRINT = 50;
    static constexpr unsigned short PANEL_PRINT_SETUP = 1000;
    static constexpr unsigned short PANEL_PRINT_REDUCED = 1010;

    enum class Variant
    {
        FILTER,
        SLIDE,
        COMPARE,
    };

    FeatureTableDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~FeatureTableDoc() override;

    // Compare with a compare document loaded, slide in the slide study,
    // filter otherwise.
    static Variant CurrentVariant();
    static FeatureTableDocData* GetFeatureData(const XData* data);

    XDocData* NewDocData(short xid, XData* data) override;
    int CreateMissingDocData(XData& data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    bool ImportDoc(XData& data, const SV::String& file, const SV::String& filter) override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    // The context menu only over a link column, with a handler that does
    // nothing.
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind,
                                      unsigned short panel) override;
    void CreateXDocument() override;
    XDocWin* NewWindow(XData& data) override;
    XParam ReceiveMessage(short sender, int message, XParam flags, XData* data) override;
    XParam ReceiveCommand(int, XParam, XData*) override { return 0; }
    short XId() const override { return XID; }

    int32_t BackMenuSelectHdl(SV::Menu*) { return 1; }
};

// The creation function the module's factory calls for both probe table
// names: a new FeatureTableDoc (owned by the caller).
XAppExtension* CreateFeatureTableDoc(const DynamicLibrary& library, const char* moduleFile,
                                     const char* name);

class FeatureTableDocData : public TableDocData
{
public:
    // Change bits of UpdateChanges.
    enum : uint32_t
    {
        CHG_SELECTION = 0x1,   // the selection changed: tell the array and all
        CHG_ANNOUNCE = 0x2,    // tell all that the table changed
        CHG_ROWS = 0x4,        // rebuild the rows
        CHG_REPAINT = 0x20,    // repaint the window
        CHG_COLUMNS = 0x40,    // rebuild the columns
        CHG_CURRENT = 0x80,    // scroll to the current spot's probe
        CHG_ROWS_BUILT = 0x400 // the rows were rebuilt: tell all
    };

    FeatureTableDocData(TableDoc* document, short xid, XData* data);
    ~FeatureTableDocData() override;

    // Takes the evaluation's array (part 70); unless access is 6 the
    // columns and rows are built and sorted.
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void* GetData() override { return static_cast<XReport*>(this); }
    bool HasData() const override { return GetRowCount() > 0; }

    void UpdateChanges(uint32_t bits);
    bool HasPendingChanges(uint32_t bits) const { return (m_changes & bits) != 0; }
    void ClearPendingChanges(uint32_t bits) { m_changes &= ~bits; }

    // The evaluation's array, null without one.
    GridData* GetGridArray() const { return m_array; }
    // The table's own array object, empty.
    const GridArray& GetOwnArray() const;
    FeatureTableReportInterface* GetFeatureReport() const;

    // Edit menu handlers of the table window.
    int32_t EditActivate(SV::Menu* menu);
    int32_t EditCopyContent(XEdit* edit);
    int32_t EditSelectAll(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);

    // Builds the table (mode as TableDocData::initData).
    void InitTable(TableDoc* document, int mode) { initData(document, mode); }

private:
    void SelectAllProbes(bool on);

    uint32_t m_changes = 0;
    GridData* m_array = nullptr;
    std::unique_ptr<GridArray> m_own;
    bool m_updating = false;
};

class ArrayFeatureTableDocData : public FeatureTableDocData
{
public:
    ArrayFeatureTableDocData(TableDoc* document, short xid, XData* data);
};

class SlideFeatureTableDocData : public FeatureTableDocData
{
public:
    SlideFeatureTableDocData(TableDoc* document, short xid, XData* data);
};

class CompareFeatureTableDocData : public FeatureTableDocData
{
public:
    CompareFeatureTableDocData(TableDoc* document, short xid, XData* data);
};

class FeatureTableDocWindow : public TableDocWindow
{
public:
    FeatureTableDocWindow(TableDoc* document, XData& data);
    ~FeatureTableDocWindow() override;

    FeatureTableDocData* GetFeatureData() const { return m_features; }

private:
    FeatureTableDocData* m_features;
};

// The text export of the probe table: the options first, then every dot
// calculated (command 1006 to the array), then the file.
class ExportFeatureTableCommand : public PromptConfigExportTableCommand
{
public:
    ExportFeatureTableCommand(XData& data, XDocument* document, SV::Window* parent,
                              TableData* table, TableVisibleExportParameter* parameter,
                              const SV::String& file, const SV::String& guiName);
    ExportFeatureTableCommand(const ExportFeatureTableCommand& other) = default;

    XCommand* clone() const override;
    bool DoAction() override;
};
