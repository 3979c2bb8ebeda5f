// Printing of the graph-and-table document: the page collection of the
// document type and the base layout of its data (graph, separator, table).

#include "graphtable/documents/graph_table_doc.h"

#include "framework/data/x_data.h"
#include "gui/print_item.h"
#include "gui/print_job.h"

namespace {

// Orientations below 10, negative ones included, become 0, while larger ones such as 450 stay as
// they are.
void NormaliseFont(SV::Font& font)
{
    if (font.GetLineOrientation() < 10) font.ChangeLineOrientation(0);
}

} // namespace

// True also stands for "nothing to print", as with a missing list or an evaluation without data;
// false comes only from a part that failed to collect its pages.
bool GraphTableDoc::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind)
{
    GraphTableDocData* d = GetGraphTableData(data);
    if (!d || !d->HasData() || !list) return true;
    // A working copy: the titles, fonts and flags changed below must not reach the stored settings
    // of the document type or the evaluation.
    GraphTablePrintInfo info;
    if (kind == COLLECT_PRINT || kind == COLLECT_PREVIEW) {
        info = m_printInfo;
        if (!info.GetPrint()) return true;
    } else {
        info = d->GetPrintInfo();
        NormaliseFont(info.GetFont());
        NormaliseFont(info.GetGraph().GetFont());
        // The table's font is changed in a copy and set back, whereas the graph's is changed in
        // place.
        SV::Font tableFont = info.GetTable().GetFont();
        NormaliseFont(tableFont);
        info.GetTable().SetFont(tableFont);
    }
    GraphPrintInfo& graph = info.GetGraph();
    TablePrintInfo& table = info.GetTable();
    if (info.GetNewPage() && graph.GetPrint()) list->AddNewPage(false);
    table.SetAllowOversize(false);
    GraphData& graphPart = d->GetGraphPart();
    TableData& tablePart = d->GetTablePart();
    if (table.GetPrint()) {
        table.SetParameter(!graph.GetPrint());
        // The data's own layout takes over when the tables go under their graphs, or when a
        // selection holds exactly one graph.
        if (info.GetSeparate() || (!info.GetAll() && graphPart.GetSelCount() == 1)) {
            graph.SetTitle(GetName());
            table.SetTitle(GetName());
            return d->CollectGraphTablePages(list, info);
        }
        graph.SetTitle(GetName());
        if (graph.GetPrint()) {
            const bool ok = graph.GetCoordMode() == CoordinateAxes::MODE_TILE
                                ? graphPart.CollectTilePages(list, graph)
                                : graphPart.CollectGraphPages(list, graph);
            if (!ok) return false;
            list->AddItem(new SeparatorPrintItem(graph.GetCharHeight(), graph.GetLandscape()));
        }
        // The graph's title was set above even if the graph is not printed, so a table printed
        // alone still gets the name.
        table.SetTitle(graph.GetTitle());
        return tablePart.CollectTablePages(list, table);
    }
    if (graph.GetPrint()) {
        if (!graphPart.CollectGraphPages(list, graph)) return false;
        // The graph takes the rest of the page.
        if (XPrintItem* last = list->GetLastItem()) {
            SV::T_RECTANGLE<short> used = last->GetUsedSpace();
            // Only the bottom edge moves, down to that of the page.
            used.Bottom() = list->GetPageSpace(info.GetLandscape()).Bottom();
            last->SetUsedSpace(used);
        }
        return true;
    }
    return d->CollectGraphTablePages(list, info);
}

bool GraphTableDocData::CollectGraphTablePages(XPrintList* list, GraphTablePrintInfo& info)
{
    if (!list) return true;
    GraphPrintInfo& graph = info.GetGraph();
    TablePrintInfo& table = info.GetTable();
    if (graph.GetPrint() && table.GetPrint()) {
        const SV::T_RECTANGLE<short> rest = list->GetRemainderSpace();
        // The edges are inclusive, hence the + 1: top 100 and bottom 299 leave 200. An empty list
        // or remainder counts as 0.
        const int free =
            list->GetItems().empty() || rest.IsEmpty() ? 0 : rest.Bottom() - rest.Top() + 1;
        const int tableHeight = TableData::GetPrintTableHeight(list, table);
        const int graphHeight = GraphData::GetPrintGraphHeight(list, graph);
        // Graph and table start together on a new page if they don't both fit: 120 + 90 = 210
        // exceeds 200 free.
        if (tableHeight + graphHeight > free) list->AddNewPage(false);
    }
    if (!GraphData::CollectGraphPages(list, graph)) return false;
    list->AddItem(new SeparatorPrintItem(graph.GetCharHeight(), graph.GetLandscape()));
    table.SetTitle(graph.GetTitle());
    return TableData::CollectTablePages(list, table);
}
