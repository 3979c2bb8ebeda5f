/*
 * Supplies evaluations with a known curve, so that tests can drive drawing, zooming, printing and
 * page collection on predictable data. GraphApp registers both documents; a new evaluation goes
 * through the document's NewDoc, its part comes from NewDocData, and the lookup methods fetch part
 * and window again by the document's id. SeriesGraph needs neither application nor document and
 * carries its own XData. The three graph classes share DrawSeries for the curves and SeriesRect
 * for the range, and some overrides record their calls for the tests to read.
 */
#pragma once
// Helpers of the graph document tests: a graph of a test series (three
// data sets of a sine-like curve), a graph document and a graph-and-table
// document made in the test program with their parts, and the application
// with the table documents' fixtures.

#include "graphtable/documents/graph_commands.h"
#include "graphtable/documents/graph_doc.h"
#include "graphtable/documents/graph_table_doc.h"
#include "graphtable/documents/tests/table_test_util.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/config.h"
#include "platform/sv/output_device.h"
#include "testing/source_dir.h"

#include <cmath>

namespace graphtest {

using tabletest::S;

// An application whose extensions keep their keys in an ini file of the
// test's own settings folder.
struct KeyIni
{
    // Members are built in declaration order, so settings is in place before the path is taken
    // from HOME; config must stay below it.
    KeyIni() : config(SV::String((std::string(std::getenv("HOME")) + "/graph-keys.ini").c_str()))
    {
        XAppExtension::SetPreferences(&config);
    }
    // The preferences pointer is shared by all extensions and refers to config, so it is cleared
    // here, before the members are destroyed.
    ~KeyIni() { XAppExtension::SetPreferences(nullptr); }
    printtest::FreshSettings settings;
    TestXApp app;
    SV::Config config;
};

constexpr short kGraphXId = 40;
// 50 is the print preview's.
constexpr short kGraphTableXId = 60;

// The points of data set k (0, 1, 2): 21 points on x 0..100.
inline double SeriesY(int k, int i)
{
    return 10 + 5 * k + 8 * std::sin(i * 0.3 + k);
}

// Draws the series of the shown data sets as lines in their maps.
template <class Base> void DrawSeries(Base& graph, SV::OutputDevice* device)
{
    for (int k = 0; k < graph.GetCoordCount(); ++k) {
        const XMap& map = graph.GetMap(k);
        // A data set that is switched off, or whose map has no area yet, is left out.
        if (!map.IsSelected() || map.ViewRect().IsEmpty()) continue;
        device->ChangePen(SV::Pen(SV::Color(k == 0   ? SV::COL_RED
                                            : k == 1 ? SV::COL_BLUE
                                                     : SV::COL_GREEN)));
        // The 21 points give 20 lines: i = 1 joins x 0 to 5 and i = 20 joins x 95 to 100. For k =
        // 0 the first line runs from y 10 to about 12.36.
        for (int i = 1; i <= 20; ++i) {
            const auto a = map.ToViewPoint((i - 1) * 5.0, SeriesY(k, i - 1));
            const auto b = map.ToViewPoint(i * 5.0, SeriesY(k, i));
            device->DrawLine(a, b);
        }
    }
}

// The data range of the test series.
inline DRectangle SeriesRect()
{
    // The order is left, top, right, bottom. SeriesY stays within 2 (k = 0) and 28 (k = 2), so no
    // curve leaves 0..30.
    return DRectangle(0, 30, 100, 0);
}

// A graph of the test series on its own evaluation.
class SeriesGraph : public GraphData
{
public:
    SeriesGraph() : GraphData("Time", "s", "Signal", "mV")
    {
        CoordInit(std::vector<bool>{true, true, true});
    }
    DRectangle GetDataRect(const CoordinateAxes*) override { return SeriesRect(); }
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override
    {
        GraphData::DrawGraph(device, rect);
        DrawSeries(*this, device);
    }
    XCommand* CreateGraphCommand(unsigned short id) override
    {
        // Noted before the command is made, so a test can tell a gesture that asked for nothing
        // from one that asked for a zoom. The command works on this object's own data, whose undo
        // buffer then names it "Zoom in Series".
        asked.push_back(id);
        return CreateGraphViewCommand(id, data, xid, S("Series"), this, nullptr, GetGraphFlags());
    }
    // Keeps just the latest read-out; an empty text replaces the one before.
    void SetPositionText(const SV::String& text) override { position = text.StdString(); }
    XData data;
    short xid = 0;
    std::vector<unsigned short> asked;
    std::string position;
};

// The graph part of an evaluation of the series graph document.
class SeriesGraphData : public GraphDocData
{
public:
    SeriesGraphData(GraphDoc* doc, short xid, XData* data) : GraphDocData(doc, xid, data)
    {
        SetXAxis(S("Time"), S("s"), 0, 1);
        SetYAxis(S("Signal"), S("mV"), 0, 1);
        CoordInit(std::vector<bool>{true, true, true});
    }
    void* GetData() override { return this; }
    bool HasData() const override { return hasData; }
    DRectangle GetDataRect(const CoordinateAxes*) override { return SeriesRect(); }
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override
    {
        GraphData::DrawGraph(device, rect);
        DrawSeries(*this, device);
    }
    void PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* print,
                    double scale) override
    {
        GraphData::PrintGraph(device, rect, print, scale);
        // The curves go through the maps of the print item, not those of this graph, because the
        // item has its own map that is scaled for the paper. The scale itself is used by the base
        // call alone.
        DrawSeries(*print, device);
    }
    // Draws nothing; it records the code and answers with the x position, so a point at x 12 gives
    // "at 12".
    SV::String PipetteDraw(SV::OutputDevice*, const SV::T_POINT<short>& p, long code) override
    {
        pipette.push_back(code);
        return S("at " + std::to_string(p.X()));
    }
    bool hasData = true;
    std::vector<long> pipette;
};

// The series graph document of the test program, with its menu 3100 from
// the fixture's resources.
class SeriesGraphDoc : public GraphDoc
{
public:
    SeriesGraphDoc() : GraphDoc(DynamicLibrary(), ResourceFile(), "Series Graph", 0)
    {
        SetName(S("Series Graph"));
        AddUniqueXID(kGraphXId);
    }
    short XId() const override { return kGraphXId; }
    XDocData* NewDocData(short xid, XData* data) override
    {
        return xid == kGraphXId ? new SeriesGraphData(this, xid, data) : nullptr;
    }
    bool NewDoc(XData* data, void* a, void* b) override
    {
        // The parts are created first, so that they exist when the base call runs. That call names
        // XDocument directly and bypasses any GraphDoc version; null data skips only the creation.
        if (data) CreateMissingDocData(*data);
        return XDocument::NewDoc(data, a, b);
    }
    XDocWin* NewWindow(XData& data) override { return new GraphDocWindow(this, data, true); }
    static const char* ResourceFile()
    {
        // Static, because the returned pointer must outlive the call; the path is put together
        // once, on first use.
        static const std::string file =
            VexaTest::SourceDir() + "/graphtable/documents/tests/graph_fixture.res";
        return file.c_str();
    }
};

// The graph-and-table part: the band table with the series graph.
class BandGraphTableData : public GraphTableDocData
{
public:
    BandGraphTableData(GraphTableDoc* doc, short xid, XData* data, std::vector<tabletest::Band> b)
        : GraphData(), TableData(), GraphTableDocData(doc, xid, data),
          iface(std::make_shared<tabletest::BandReport>(std::move(b)))
    {
        SetXAxis(S("Time"), S("s"), 0, 1);
        SetYAxis(S("Signal"), S("mV"), 0, 1);
        CoordInit(std::vector<bool>{true, true, true});
        SetReportInterface(iface);
        InitColumns();
        tabletest::FixWidths(GetColumns());
        // The export has a column list of its own. It is copied after FixWidths so that it takes
        // over the fixed columns; changes made to GetColumns() later need another copy.
        GetTableExportParameter().GetColumnList().Copy(GetColumns(), true);
        InitReport();
    }
    void* GetData() override { return this; }
    bool HasData() const override { return GetRowCount() > 0; }
    DRectangle GetDataRect(const CoordinateAxes*) override { return SeriesRect(); }
    void DrawGraph(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& rect) override
    {
        GraphData::DrawGraph(device, rect);
        // The cast picks the graph part, so DrawSeries looks up GetCoordCount and GetMap in
        // GraphData and not in the combined class.
        DrawSeries(static_cast<GraphData&>(*this), device);
    }
    bool CollectGraphTablePages(XPrintList* list, GraphTablePrintInfo& info) override
    {
        // Counts the calls that reach the data's own layout; the count stays put when the document
        // collects graph and table itself.
        ++ownLayouts;
        return GraphTableDocData::CollectGraphTablePages(list, info);
    }
    std::shared_ptr<tabletest::BandReport> iface;
    int ownLayouts = 0;
};

// Makes two kinds of part under two ids: the graph with its table, and the stored window geometry.
// An id added in the constructor also needs its branch in NewDocData, which answers null for
// unknown ids.
class BandGraphTableDoc : public GraphTableDoc
{
public:
    BandGraphTableDoc()
        : GraphTableDoc(DynamicLibrary(), SeriesGraphDoc::ResourceFile(), "Band Profile", 0)
    {
        SetName(S("Band Profile"));
        AddUniqueXID(kGraphTableXId);
        AddUniqueXID(short(kGraphTableXId + GraphTableDocWinData::XID_OFFSET));
    }
    short XId() const override { return kGraphTableXId; }
    XDocData* NewDocData(short xid, XData* data) override
    {
        // Each part gets a copy of bands, so changing bands affects only evaluations made
        // afterwards.
        if (xid == kGraphTableXId) return new BandGraphTableData(this, xid, data, bands);
        if (xid == kGraphTableXId + GraphTableDocWinData::XID_OFFSET)
            return new GraphTableDocWinData(this, xid, data);
        return nullptr;
    }
    bool NewDoc(XData* data, void* a, void* b) override
    {
        if (data) CreateMissingDocData(*data);
        return XDocument::NewDoc(data, a, b);
    }
    XDocWin* NewWindow(XData& data) override { return new GraphTableDocWindow(this, data, true); }
    std::vector<tabletest::Band> bands = gttest::SampleBands();
};

// The application with the print preview, the PDF printer and both
// documents.
class GraphApp : public printtest::PrintApp
{
public:
    GraphApp() : printtest::PrintApp("Graph Study", {{"Preview", nullptr}})
    {
        graphDoc = new SeriesGraphDoc();
        GetXDocList()->Append(graphDoc);
        // The menu ids of the two documents start 100 apart, at 4200 and 4300, to keep their
        // commands distinct.
        graphDoc->InitMenuIds(4200);
        graphDoc->CreateXDocument();
        tableDoc = new BandGraphTableDoc();
        GetXDocList()->Append(tableDoc);
        tableDoc->InitMenuIds(4300);
        tableDoc->CreateXDocument();
    }
    ~GraphApp() override
    {
        // Runs over a copy of the list, so a delete that alters the list cannot upset the loop.
        // The evaluations go before the table document is destroyed, since their parts were built
        // with a pointer to it.
        for (XData* data : std::vector<XData*>(GetXDataList()))
            delete data;
        if (tableDoc) tableDoc->DestroyXDocument();
    }
    XData* NewGraph()
    {
        XData* data = NewDoc(kGraphXId, nullptr, nullptr);
        // Only an evaluation that was really made is activated; on failure the caller gets null.
        if (data) ActivateData(data);
        return data;
    }
    XData* NewGraphTable()
    {
        XData* data = NewDoc(kGraphTableXId, nullptr, nullptr);
        if (data) ActivateData(data);
        return data;
    }
    SeriesGraphData* Graph(XData* data) const
    {
        // Null data, a missing part and a part of another type all give null, so one check by the
        // caller covers them.
        return data ? dynamic_cast<SeriesGraphData*>(data->GetDocData(kGraphXId)) : nullptr;
    }
    GraphDocWindow* GraphWindow(XData* data) const
    {
        return data ? dynamic_cast<GraphDocWindow*>(data->GetDocWindow(kGraphXId)) : nullptr;
    }
    BandGraphTableData* GraphTable(XData* data) const
    {
        return data ? dynamic_cast<BandGraphTableData*>(data->GetDocData(kGraphTableXId)) : nullptr;
    }
    GraphTableDocWindow* GraphTableWindow(XData* data) const
    {
        return data ? dynamic_cast<GraphTableDocWindow*>(data->GetDocWindow(kGraphTableXId))
                    : nullptr;
    }
    SeriesGraphDoc* graphDoc = nullptr;
    BandGraphTableDoc* tableDoc = nullptr;
};

} // namespace graphtest
