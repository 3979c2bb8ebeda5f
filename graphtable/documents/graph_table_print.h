#pragma once
// The print settings of a graph together with its table: a complete graph
// setting and a complete table setting plus what concerns both
// (orientation, new page, whole data or selection, each table under its
// graph). Kept once for the document type (ini) and once per evaluation.

#include "base/persist/load_data.h"
#include "graphtable/documents/graph_print.h"
#include "graphtable/documents/table_print.h"
#include "platform/sv/font.h"
#include "platform/sv/sv_string.h"

class XAppExtension;

class GraphTablePrintInfo : public XLoadData
{
public:
    enum : int
    {
        TAG_STORED = 1,
        TAG_LANDSCAPE = 2,
        TAG_ALL = 3,
        TAG_SEPARATE = 4,
        TAG_TO_GRAPHIC = 5,
        TAG_FONT = 6,
        TAG_FONT_SIZE = 7,
    };

    GraphTablePrintInfo();
    GraphTablePrintInfo(const GraphTablePrintInfo& other) = default;
    GraphTablePrintInfo& operator=(const GraphTablePrintInfo& other) = default;
    ~GraphTablePrintInfo() override;

    // Its own items, then the graph part's and the table part's in the same
    // list. Print and new page are not stored.
    void Registrate(XLoadList* list, short access, void* user) override;
    void ReadConfig(XAppExtension* ext, const SV::String& prefix);
    void WriteConfig(XAppExtension* ext, const SV::String& prefix) const;

    bool GetLandscape() const { return m_landscape; }
    // Also both parts' orientation.
    void SetLandscape(bool on);
    bool GetSelected() const { return !m_all; }
    // Stores the negation in all, here and in both parts.
    void SetSelected(bool selected);
    const SV::String& GetTitle() const { return m_title; }
    // Also both parts' titles.
    void SetTitle(const SV::String& title);

    short GetStoredValue() const { return m_stored; }
    bool GetPrint() const { return m_print; }
    void SetPrint(bool on) { m_print = on; }
    bool GetNewPage() const { return m_newPage; }
    void SetNewPage(bool on) { m_newPage = on; }
    bool GetAll() const { return m_all; }
    void SetAll(bool on) { m_all = on; }
    bool GetSeparate() const { return m_separate; }
    void SetSeparate(bool on) { m_separate = on; }
    bool GetToGraphic() const { return m_toGraphic; }
    void SetToGraphic(bool on) { m_toGraphic = on; }
    const SV::Font& GetFont() const { return m_font; }
    SV::Font& GetFont() { return m_font; }
    short GetFontSize() const { return m_fontSize; }
    void SetFontSize(short size) { m_fontSize = size; }
    GraphPrintInfo& GetGraph() { return m_graph; }
    const GraphPrintInfo& GetGraph() const { return m_graph; }
    TablePrintInfo& GetTable() { return m_table; }
    const TablePrintInfo& GetTable() const { return m_table; }

private:
    short m_stored = 1;
    SV::String m_title;
    bool m_print = true;
    bool m_newPage = true;
    bool m_landscape = false;
    bool m_all = true;
    bool m_separate = false;
    bool m_toGraphic = false;
    SV::Font m_font;
    short m_fontSize = 10;
    GraphPrintInfo m_graph;
    TablePrintInfo m_table;
};
