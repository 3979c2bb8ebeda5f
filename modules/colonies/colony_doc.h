#pragma once
// The "Colony Table" document (extension and data part 44): a table
// document that lists the colonies of an evaluation segment by segment,
// printed and exported like every table. Its part of an evaluation is the
// colony part (ColonyDocData), which also holds what the colony control
// draws over the image.

#include "graphtable/documents/table_doc.h"
#include "graphtable/documents/table_doc_window.h"

class ColonyDocData;

class ColonyDoc : public TableDoc
{
public:
    static constexpr short XID = 44;
    // The print panels: kind and panel ids (the window resources of the
    // module have the panel ids).
    static constexpr short PANEL_PRINT = 50;
    static constexpr unsigned short PANEL_PRINT_SETUP = 1000;
    static constexpr unsigned short PANEL_PRINT_REDUCED = 1010;

    ColonyDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~ColonyDoc() override;

    static ColonyDocData* GetColonyData(const XData* data);

    XDocData* NewDocData(short xid, XData* data) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    // Any mode but -1 sets the colony part up again before its settings are read.
    void LoadConfig(XData& data, short mode) override;
    // Kind 50: 1000 the print setup of the print preview, 1010 the line of
    // the print dialog; every other request goes to the table document.
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind,
                                      unsigned short panel) override;
    void CreateXDocument() override;
    XDocWin* NewWindow(XData& data) override;
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;
    XParam ReceiveCommand(int, XParam, XData*) override { return 0; }
    short XId() const override { return XID; }
};

// The table window of an evaluation's colonies.
class ColonyDocWindow : public TableDocWindow
{
public:
    ColonyDocWindow(TableDoc* document, XData& data);
    ~ColonyDocWindow() override;

    // The window, then its table drawing window anew.
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    ColonyDocData* GetColonyData() const { return m_colonies; }

private:
    ColonyDocData* m_colonies;
};
