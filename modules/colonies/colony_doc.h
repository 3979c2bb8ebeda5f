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

    ColonyDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~ColonyDoc() override;

    static ColonyDocData* GetColonyData(const XData* data);

    XDocData* NewDocData(short xid, XData* data) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    // Any mode but -1 sets the colony part up again before its settings are read.
    void LoadConfig(XData& data, short mode) override;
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

    ColonyDocData* GetColonyData() const { return m_colonies; }

private:
    ColonyDocData* m_colonies;
};
