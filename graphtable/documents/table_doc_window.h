#pragma once
// The MDI window of a table document: one table window filling its output
// area, keys and the wheel routed to it, the table's context menu, the copy
// of its content and a default place that fits the table's width. Its state
// (place, size, whether it was open, the scroll state) is a part of the
// evaluation (TableDocWinData, XId of the document + 700), so that the
// window reopens as it was.

#include "framework/data/x_ctl_data.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/documents/table_draw_window.h"
#include "platform/sv/link.h"

#include <memory>

class TableDoc;
class TableDocData;
class XEdit;

// The stored state of a table document window.
struct TableWinData
{
    SV::T_PAIR<short> size{0, 0};     // width, height of the document window
    SV::T_PAIR<short> position{0, 0}; // x, y
    bool saved = false;
    bool open = false;
    ScrollBar0 hScroll; // the table window's horizontal bar
    ScrollBar0 vScroll; // and its vertical bar
    int32_t hPos = 0;
    int32_t firstRow = 0;

    void SetOpen(bool on) { open = on; }
    bool IsOpen() const { return open; }
    bool IsSaved() const { return saved; }
};

class TableDocWindow : public XDocWin, public SV::LinkHdl
{
public:
    // The context menu of the table body.
    static constexpr unsigned short MENU_TABLE = 3200;

    TableDocWindow(TableDoc* document, XData& data, bool withTableWindow);
    TableDocWindow(TableDoc* document, XData& data, const SV::String& title, bool withTableWindow);
    ~TableDocWindow() override;

    void MouseWheel(const SV::WheelEvent& event) override;
    void Resize() override;
    SV::String DefaultPosWindowString() override;
    void SetFromDocWinData(const XDocWinData* data) override;
    void SetToDocWinData(XDocWinData* data) const override;
    void InvalidateDocWin() override;
    void UpdateDocWin() override;
    virtual void Init(XData* data);

    // Installs the table window (owned; null: none).
    void SetWindow(TableMouseWindow* window);
    TableMouseWindow* GetTableWindow() const { return m_tableWindow; }
    TableDocData* GetTableDocData() const { return m_tableData; }
    void ChangeMouse(unsigned short) {}
    int32_t EditCopyContent(XEdit* edit);

protected:
    int32_t TableRightDown(XMouse* mouse);

private:
    void Construct(bool withTableWindow);
    TableDocData* FindTableData() const;

    TableMouseWindow* m_tableWindow = nullptr;
    TableDocData* m_tableData = nullptr;
};

class TableDocWinData : public XDocWinData
{
public:
    // The window part's XId is the table document's plus this.
    static constexpr short XID_OFFSET = 700;

    enum : int
    {
        TAG_SIZE = 1,
        TAG_POSITION = 2,
        TAG_SAVED = 3,
        TAG_OPEN = 5,
        TAG_HSCROLL = 7,
        TAG_VSCROLL = 8,
        TAG_HPOS = 9,
        TAG_FIRST_ROW = 10,
    };

    TableDocWinData(XAppExtension* extension, short xid, XData* data);
    ~TableDocWinData() override;

    // Writing refreshes the record from the open window first.
    void Registrate(XLoadList* list, short access, void* user) override;
    void* GetData() override { return m_record.get(); }
    bool HasData() const override { return m_record != nullptr; }
    bool IsOpen() const override { return m_record && m_record->IsOpen(); }
    bool IsSaved() const override { return m_record && m_record->IsSaved(); }

    // The record from the evaluation's open window of the document.
    void Refresh();
    void Save(const XDocWin* window, const TableDrawWindow* table);
    // Puts the window at the stored place and size (the same place that
    // was saved), and the table window's scroll state.
    void Restore(XDocWin* window, TableDrawWindow* table) const;
    // Sizes, positions and scroll records; flags and scroll positions are
    // not compared.
    bool operator==(const TableDocWinData& other) const;
    bool operator!=(const TableDocWinData& other) const { return !(*this == other); }

    TableWinData& GetRecord() { return *m_record; }
    const TableWinData& GetRecord() const { return *m_record; }

private:
    std::unique_ptr<TableWinData> m_record;
};
