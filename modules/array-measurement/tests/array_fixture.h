#pragma once
// What the array module's tests share: an application with its main window
// and the "Array Result Table" document made in the test program (its
// resources embedded under their own name), the three array studies,
// evaluations with a grey image part of Gaussian spots of known amplitude
// and width on a flat background (written through the test plug-in and
// loaded) and a grid laid over them, an extension that records what it
// hears, and the outside readers (numpy, csv, xlrd) run as programs.

#include "array/grid/background_parameter.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_channel.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "data2d/tests/region_test_util.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_document.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/documents_fixture.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "gui/x_output.h"
#include "image/access/image_format_list.h"
#include "image/bitmap/output_view.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "image/tests/image_test_util.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/grid_results_report.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/test_support.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace arraymodtest {

inline SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

// The evaluation's image part: a grey image that the array data binds.
class ImagePart : public GrayScaleImage, public XDocData
{
public:
    explicit ImagePart(XData* data) : XDocData(nullptr, XID_ARRAY_IMAGE, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override { return true; }
};

// An image window that hands the mouse to its input helpers, as the
// windows of the image documents do.
class ImageWindow : public XDocWin
{
public:
    explicit ImageWindow(XData& data) : XDocWin(nullptr, data) {}
    void MouseButtonDown(const SV::MouseEvent& e) override { GetMouse().Down(this, e, nullptr); }
    void MouseButtonUp(const SV::MouseEvent& e) override { GetMouse().Up(this, e, nullptr); }
    void MouseMove(const SV::MouseEvent& e) override { GetMouse().Move(this, e, nullptr); }
    // Paints nothing unless a test that shows it on the screen says how.
    void Paint(const SV::T_RECTANGLE<short>& rect) override
    {
        if (onPaint) onPaint(rect);
    }
    std::function<void(const SV::T_RECTANGLE<short>&)> onPaint;
};

struct Heard
{
    short from;
    int msg;
    XParam param;
};

// A document that records the messages every extension hears (id 77).
class ListeningDocument : public XDocument
{
public:
    explicit ListeningDocument(short xid = 77)
        : XDocument(DynamicLibrary(), nullptr, "Listener", 0), m_xid(xid)
    {
        SetName(SV::String("Listener"));
    }
    short XId() const override { return m_xid; }
    XParam ReceiveMessage(short from, int msg, XParam param, XData*) override
    {
        heard.push_back({from, msg, param});
        return 0;
    }
    std::vector<Heard> heard;

private:
    short m_xid;
};

// A stand-in of the compare document (id 71), which no module provides.
// The compare document's stand-in (71): hands its master channel to the
// result table with 1001 or 1003 and its client channel with 1002 or 1004,
// the channel's address as the parameter (null when it has none).
class CompareDocument : public ListeningDocument
{
public:
    CompareDocument() : ListeningDocument(XID_ARRAY_COMPARE) {}
    XParam Hand(int msg, ArrayChannel* channel, XData* data)
    {
        // To the result table, which answers.
        return XApp::Get()->MsgToXId(XID_ARRAY_RESULTS, XID_ARRAY_COMPARE, msg,
                                     reinterpret_cast<XParam>(channel), data);
    }
    ArrayChannel master;
    ArrayChannel client;
};

// The spots of a grid with a Gaussian of the amplitude and sigma at each
// spot's position on a flat background: the 16-bit values.
inline std::vector<uint16_t> GaussSpots(const GridArray& grid, int32_t w, int32_t h,
                                        double background, double amplitude, double sigma)
{
    std::vector<double> v(size_t(w) * size_t(h), background);
    for (const GridDot* dot : gridtest::Dots(const_cast<GridArray&>(grid))) {
        const auto p = dot->GetPosition();
        for (int32_t y = std::max(0, p.Y() - 20); y < std::min(h, p.Y() + 21); ++y)
            for (int32_t x = std::max(0, p.X() - 20); x < std::min(w, p.X() + 21); ++x) {
                const double dx = x - p.X(), dy = y - p.Y();
                v[size_t(y) * size_t(w) + size_t(x)] +=
                    amplitude * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
            }
    }
    std::vector<uint16_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = uint16_t(std::lround(std::min(65535.0, v[i])));
    return out;
}

// The visible columns' texts of every row, tab-joined, header first.
inline std::vector<std::string> TableTexts(GridDocData& table, bool numbersOnly = false)
{
    std::vector<std::string> lines;
    std::string head;
    for (const auto& c : table.GetColumns()) {
        if (!c->IsVisible()) continue;
        head += (head.empty() ? "" : "\t") + c->GetName().StdString();
    }
    if (!numbersOnly) lines.push_back(head);
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
        std::string line;
        bool first = true;
        for (const auto& c : table.GetColumns()) {
            if (!c->IsVisible()) continue;
            line +=
                (first ? "" : "\t") +
                c->GetCellText(table.GetRowDataAtIndex(r), table.GetReportInterface()).StdString();
            first = false;
        }
        lines.push_back(line);
    }
    return lines;
}

// The background of each spot from a ring of width 4 one pixel outside it.
inline void UseLocalRing(GridData& grid)
{
    BackgroundParameter bkg = grid.GetBackgroundParameter();
    bkg.SetMode(BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
    auto local = bkg.GetBkgByLocalParameter();
    local.SetInflate(1);
    local.SetWidth(4);
    local.SetValueMode(1);
    bkg.SetBkgByLocalParameter(local);
    grid.SetBackgroundParameter(bkg);
}

// Change bits as hexadecimal words, each followed by a space.
inline std::string Hex(const std::vector<uint32_t>& bits)
{
    std::ostringstream s;
    for (uint32_t b : bits)
        s << std::hex << b << ' ';
    return s.str();
}

// The window point of a raw image point of the evaluation's master image.
inline SV::T_POINT<short> DeviceOf(XData* data, const SV::T_POINT<int32_t>& raw)
{
    auto* view = dynamic_cast<OutputView*>(data->GetDocData(data->GetMasterId()));
    return view ? view->GetOutput().toDevice(raw) : SV::T_POINT<short>(0, 0);
}

inline uint16_t LeftButton(bool shift)
{
    return uint16_t(SV::MOUSE_LEFT | (shift ? SV::KEY_SHIFT : 0));
}

// A click as the user gives it: the window takes a press as a click once
// no second press followed (a quarter of a second), which the condition
// sees; without a condition, once that time has passed.
inline void UserClick(SV::Window& window, const SV::T_POINT<short>& at, bool shift,
                      const std::function<bool()>& done = {})
{
    SV::TestSupport::MouseDown(window, at, LeftButton(shift));
    SV::TestSupport::MouseUp(window, at, LeftButton(shift));
    if (done)
        EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil(done, 2000)) << "the click took effect";
    else
        (void)SV::TestSupport::ProcessEventsUntil([] { return false; }, 400);
}

// A filter result table part that records every UpdateChanges it is given
// before applying it.
class RecordingTable : public ArrayResultsDocData
{
public:
    RecordingTable(TableDoc* document, XData* data)
        : ArrayResultsDocData(document, XID_ARRAY_RESULTS, data)
    {
    }
    void UpdateChanges(uint32_t add) override
    {
        changes.push_back(add);
        ArrayResultsDocData::UpdateChanges(add);
    }
    std::vector<uint32_t> changes;
};

class ArrayTableTest : public regiontest::RegionRawTest
{
protected:
    static constexpr int32_t W = 160;
    static constexpr int32_t H = 120;

    ArrayTableTest() : config(S(m_dir / "prefs.ini"))
    {
        XAppExtension::SetPreferences(&config);
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return reply;
        });
        filter = app.AddStudy("Array Quorix", STUDY_ARRAY_QUORIX, STUDY_ARRAY_QUORIX, 3001, 0, {});
        filter->SetLoadTag(4000);
        app.GetStudyList()->SetActiveStudy(filter);
        listener = new ListeningDocument();
        app.GetXDocList()->Append(listener);
        doc = new GridDoc(DynamicLibrary(), "dezev510test", "Array Result Table");
        app.GetXDocList()->Append(doc);
        doc->InitDocDataXIds();
        doc->CreateXDocument();
    }
    ~ArrayTableTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        doc->DestroyXDocument();
        ResetArrayConfigTables();
        XAppExtension::SetPreferences(nullptr);
    }

    // The active study becomes one of that id (made when new).
    Study* UseStudy(uint16_t id)
    {
        if (id == STUDY_ARRAY_QUORIX) {
            app.GetStudyList()->SetActiveStudy(filter);
            return filter;
        }
        for (Study* known : studies)
            if (known->GetUniqueId() == id) {
                app.GetStudyList()->SetActiveStudy(known);
                return known;
            }
        Study* s = app.AddStudy("Study", id, id, uint16_t(3001 + studies.size() + 1), 0, {});
        s->SetLoadTag(id);
        studies.push_back(s);
        app.GetStudyList()->SetActiveStudy(s);
        return s;
    }

    // Two blocks of rows x cols spots of the radius over the image.
    static std::unique_ptr<GridData> Grid(short rows = 3, short cols = 4, double radius = 6)
    {
        return gridtest::OneLevel<GridData>(
            gridtest::Fields(1, 2),
            [&](short, short) { return gridtest::Spotting(rows, cols, radius); },
            gridtest::LRect(10, 10, W - 11, H - 11));
    }

    // A new evaluation of the active study with an image part of the values
    // and the result table's parts, initialised as new.
    XData* NewData(const std::vector<uint16_t>& values)
    {
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        data->AddDocData(ImagePartOf(data, values).release(), true);
        if (recordChanges) {
            auto* part = new RecordingTable(doc, data);
            part->InitTable(doc, 5);
            part->SetExtension(doc);
            data->AddDocData(part);
        }
        EXPECT_EQ(doc->CreateMissingDocData(*data), 0);
        data->InitData(INITDATA_NEW);
        return data;
    }

    // An image part of the values, loaded through the test plug-in.
    std::unique_ptr<ImagePart> ImagePartOf(XData* data, const std::vector<uint16_t>& values)
    {
        auto part = std::make_unique<ImagePart>(data);
        SmartImageFileAccess access = Image("img" + std::to_string(++images) + ".raw",
                                            Header(W, H, 16), imagetest::Words(values));
        EXPECT_EQ(part->LoadImage(access, false), XERR_NONE);
        return part;
    }
    static ImagePart* ImageOf(XData* data)
    {
        return dynamic_cast<ImagePart*>(data->GetDocData(XID_ARRAY_IMAGE));
    }

    // The evaluation's image window (document 10, the master window), the
    // whole image shown 1:1: the window the grid editors start on.
    static XDocWin* ShowImage(XData* data)
    {
        XDocWin* window = data->GetDocWindow(XID_ARRAY_IMAGE);
        if (!window) {
            window = new ImageWindow(*data);
            window->SetXId(XID_ARRAY_IMAGE);
            (void)data->SetWindow(XID_ARRAY_IMAGE, window, true);
        }
        window->SetOutputSizePixel(SV::T_SIZE<short>(W, H));
        XOutput& output = ImageOf(data)->GetOutput();
        output.SetupWorkArea(SV::T_RECTANGLE<int32_t>(0, 0, W - 1, H - 1),
                             SV::T_RECTANGLE<short>(0, 0, W - 1, H - 1), 1, 0);
        output.SetOutputDevice(window);
        window->Show();
        return window;
    }

    // An evaluation whose grid lies over Gaussian spots (amplitude 1000,
    // sigma 1.5, background 100); the values in *values.
    XData* SpotData(std::vector<uint16_t>* values = nullptr, short rows = 3, short cols = 4)
    {
        std::unique_ptr<GridData> grid = Grid(rows, cols);
        const std::vector<uint16_t> v = GaussSpots(*grid, W, H, 100, 1000, 1.5);
        if (values) *values = v;
        XData* data = NewData(v);
        GridDocData* table = GetGridDocData(data);
        EXPECT_NE(table, nullptr);
        if (!table) return data;
        table->GetArrayData() = *grid;
        table->GetArrayData().InitGrid(15);
        UseLocalRing(table->GetArrayData());
        table->ChangeEditLevel(3);
        table->UpdateChanges(GridDocData::CHG_OVERLAY);
        grids.push_back(std::move(grid));
        return data;
    }

    static GridDocData& Table(XData* data) { return *GetGridDocData(data); }
    // The RecordingTable of an evaluation made with recordChanges.
    static RecordingTable& Recorded(XData* data)
    {
        return *dynamic_cast<RecordingTable*>(GetGridDocData(data));
    }
    // The spots of the evaluation's grid in walk order.
    static std::vector<GridDot*> Spots(XData* data)
    {
        return gridtest::Dots(Table(data).GetArrayData());
    }
    static void Select(XData* data, std::initializer_list<size_t> which)
    {
        std::vector<GridDot*> dots = Spots(data);
        for (size_t i : which)
            dots[i]->Select(true);
    }

    // The text of a cell as the table shows it (row index in table order).
    static std::string Cell(GridDocData& table, unsigned short id, int32_t row, short sub = 0)
    {
        const XColumn* c = table.GetColumns().ColumnById(id);
        if (!c || row < 0 || row >= table.GetRowCount()) return "<none>";
        c->SetSubId(sub);
        return c->GetCellText(table.GetRowDataAtIndex(row), table.GetReportInterface()).StdString();
    }
    static double Value(GridDocData& table, unsigned short id, int32_t row, short sub = 0)
    {
        const XColumn* c = table.GetColumns().ColumnById(id);
        if (!c || row < 0 || row >= table.GetRowCount()) return -1;
        c->SetSubId(sub);
        CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
        c->GetCellValue(table.GetRowDataAtIndex(row), table.GetReportInterface(), cell);
        return double(cell);
    }

    std::string Python(const std::string& script, const std::string& args = std::string())
    {
        return imagetest::Python(m_dir, script, args);
    }

    SV::Config config;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    short reply = SV::RET_OK;
    // The configuration folder of the application: the test's own.
    VexaTest::ScopedEnv shared{"VEXA_SHARED_DIR", std::string(m_dir / "shared")};
    DocumentsApp app;
    Study* filter = nullptr;
    std::vector<Study*> studies;
    ListeningDocument* listener = nullptr;
    GridDoc* doc = nullptr;
    int images = 0;
    std::vector<std::unique_ptr<GridData>> grids;
    // New evaluations get a RecordingTable as their result table part.
    bool recordChanges = false;
};

// The study "Array Quorix" as the program runs it: the image document and
// the array result table loaded from their module files, images opened
// through the open interface into their own image windows.
class ArrayProgramTest : public ::testing::Test
{
protected:
    static constexpr uint16_t kQuorix = 4000;
    static constexpr uint32_t W = 160;
    static constexpr uint32_t H = 120;

    ArrayProgramTest()
    {
        SV::TestSupport::EnsureApplication();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        study = app.AddStudy(
            "Array Quorix", kQuorix, kQuorix, 3001, 0,
            {{"Single Grayscale Image", "vximg510.dll"}, {"Array Result Table", "dezev510.dll"}});
        study->SetLoadTag(kQuorix);
        app.ChangeStudyByStudyId(kQuorix, kQuorix);
    }
    ~ArrayProgramTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        app.Stop();
        moduletest::TerminateFormats();
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    XData* Open(const std::string& file)
    {
        OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
        if (!open || !open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().empty()) return nullptr;
        XData* data = app.GetXDataList().back();
        app.ActivateData(data);
        return data;
    }

    // The synthetic membrane: two blocks of 3 x 4 spots, Gaussians of
    // amplitude 1000 and sigma 1.5 on a flat 100 under a grid of spots of
    // radius 6, written as a 16-bit TIFF into the folder and opened; the
    // result table holds the grid, ready to be calculated. Null when it
    // does not open.
    XData* OpenMembrane(const std::string& folder)
    {
        grid = gridtest::OneLevel<GridData>(
            gridtest::Fields(1, 2), [](short, short) { return gridtest::Spotting(3, 4, 6); },
            gridtest::LRect(10, 10, W - 11, H - 11));
        values = GaussSpots(*grid, W, H, 100, 1000, 1.5);
        const std::string tif = folder + "/membrane16.tif";
        if (!imagetest::WriteGreyTiff(tif, W, H, 16, [&](int x, int y) {
                return int(values[size_t(y) * W + size_t(x)]);
            }))
            return nullptr;
        XData* data = Open(tif);
        GridDocData* table = data ? GetGridDocData(data) : nullptr;
        if (!table) return data;
        table->GetArrayData() = *grid;
        table->GetArrayData().InitGrid(15);
        UseLocalRing(table->GetArrayData());
        table->ChangeEditLevel(3);
        table->UpdateChanges(GridDocData::CHG_OVERLAY);
        return data;
    }

    TempDir dir;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    TestXApp app;
    Study* study = nullptr;
    std::unique_ptr<GridData> grid;
    std::vector<uint16_t> values;
};

} // namespace arraymodtest
