// The region calibration's document and control in the test program: the
// document binds its data to the region table of the same evaluation and
// names the axes from the image; standards set on regions of an image of
// known spots, and of a real dot blot, give the integrals and calibrated
// values of numpy's sums and fit; the messages of the calibration and the
// region table; deleting the selected standards by command and from the
// back menu; the edit menu of its window for own and imported
// calibrations; the control's methods, settings and tool box states, and
// the binding of its two standard tools.
#include "calcurves/calibration.h"
#include "calibration/cali_ctl_panels.h"
#include "framework/app/x_tool_box.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "modules/2d-densitometry/d2_cali_ctl.h"
#include "modules/2d-densitometry/d2_cali_doc.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/region_mouse_commands.h"
#include "modules/2d-densitometry/region_std_commands.h"
#include "modules/2d-densitometry/tests/region_table_fixture.h"
#include "platform/sv/menu.h"
#include "testing/source_dir.h"

#include <fstream>
#include <iomanip>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;

class RegionCaliDocTest : public RegionTableTest
{
protected:
    RegionCaliDocTest()
    {
        cali = new D2CaliDoc(DynamicLibrary(), "vxd2_510test", "Region Calibration");
        app.GetXDocList()->Append(cali);
        cali->InitDocDataXIds();
        cali->CreateXDocument();
        reply = SV::RET_OK;
    }
    ~RegionCaliDocTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        cali->DestroyXDocument();
    }

    // An evaluation of the image with the region table's and the
    // calibration's parts, set up as the framework does for a new one.
    XData* NewCaliData(const GreyValues& g)
    {
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        std::unique_ptr<ImagePart> image = Image(data, g);
        data->AddDocData(image.release(), true);
        EXPECT_EQ(doc->CreateMissingDocData(*data), 0);
        data->AddDocData(cali->NewDocData(D2CaliDoc::XID, data), false);
        data->InitData(INITDATA_NEW);
        doc->InitData(*data, INITDATA_NEW);
        cali->InitData(*data, INITDATA_NEW);
        return data;
    }
    static D2CaliDocData* Cali(XData* data) { return D2CaliDoc::GetD2CaliData(data); }

    // Uniform spots on a zero background, each larger than the region on it.
    static GreyValues Spots(const std::vector<uint16_t>& values)
    {
        GreyValues g = regiontest::ConstantImage(int32_t(20 * values.size() + 10), 40, 0);
        for (size_t i = 0; i < values.size(); ++i)
            for (int32_t y = 5; y < 30; ++y)
                for (int32_t x = int32_t(20 * i + 3); x < int32_t(20 * i + 18); ++x)
                    g.at(x, y) = values[i];
        return g;
    }
    // The regions on the spots, integrated and added to the table.
    std::vector<std::shared_ptr<RectangleOverlay>> PlaceRegions(RegionDocData& table, size_t n)
    {
        std::vector<std::shared_ptr<RectangleOverlay>> out;
        for (size_t i = 0; i < n; ++i) {
            out.push_back(Box(LRect(int32_t(20 * i + 5), 8, int32_t(20 * i + 15), 26)));
            EXPECT_TRUE(table.AddRegion(out.back()));
        }
        table.Update(0);
        return out;
    }

    // The first n regions made standards of the values 1, 2, ... by
    // command, fitted by linear regression; true when every command ran.
    static bool MakeStds(XData* data, const std::vector<std::shared_ptr<RectangleOverlay>>& regions,
                         size_t n)
    {
        RegionDocData& table = *Table(data);
        D2CaliDocData& c = *Cali(data);
        c.GetCalibration(0)->SetEquationParam(EquationParam(2));
        bool all = true;
        for (size_t i = 0; i < n; ++i)
            all = SetRegionStdCommand(*data, &table, &c, regions[i].get(), double(i + 1),
                                      SV::String(), nullptr)
                      .Do() &&
                  all;
        return all;
    }

    D2CaliDoc* cali = nullptr;
};

TEST_F(RegionCaliDocTest, NewDataIsBoundToTheRegionTableAndNamedFromTheImage)
{
    XData* data = NewCaliData(Spots({100, 200}));
    RegionDocData* table = Table(data);
    D2CaliDocData* c = Cali(data);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(table->GetCalibration(), c);
    EXPECT_EQ(c->GetRegionTable(), static_cast<RegionTableHost*>(table));
    EXPECT_EQ(table->GetInitDataState(), INITDATA_IDLE) << "the init state is set back";
    const auto raw = ImageOf(data)->GetImageRawData();
    ASSERT_TRUE(raw);
    EXPECT_EQ(c->GetYUnit(), raw->GetActivityUnit());
    EXPECT_EQ(c->GetXName().StdString(), "Quantity");
    EXPECT_EQ(c->GetYName().StdString(), "Intensity-Bkg");
    EXPECT_EQ(cali->GetName().StdString(), "Region Calibration") << "string 3001";
    EXPECT_FALSE(cali->HasAllFlags(CaliDoc::FLAG_MODULE)) << "no items in the calibration menu";

    // An image opened without evaluation file: the data starts unchanged.
    c->SetDirty();
    cali->InitData(*data, INITDATA_ACCESS(0));
    EXPECT_FALSE(c->IsDirty());
}

// numpy's least-squares line through the standards (x the standard value,
// y the region's integral) and the inverse predictions of every region.
const char* kFit = R"(
import sys, numpy as np
integral = np.array([float(v) for v in sys.argv[1].split(',')])
std = np.array([float(v) for v in sys.argv[2].split(',')])
s = std > 0
b, a = np.polyfit(std[s], integral[s], 1)
print(' '.join('%.17g' % v for v in (integral - a) / b))
)";

TEST_F(RegionCaliDocTest, StandardsOnTheImageCalibrateAsNumpysFit)
{
    const std::vector<uint16_t> values = {120, 260, 390, 555, 800, 333, 610};
    XData* data = NewCaliData(Spots(values));
    RegionDocData& table = *Table(data);
    D2CaliDocData& c = *Cali(data);
    c.GetCalibration(0)->SetEquationParam(EquationParam(2));
    auto regions = PlaceRegions(table, values.size());
    const double stds[] = {1, 2, 3, 4.5, 6.5, 0, 0};
    for (size_t i = 0; i < regions.size(); ++i) {
        // The integral over the uniform spot is its value times the area.
        EXPECT_GT(regions[i]->GetArea(), 100) << i;
        EXPECT_DOUBLE_EQ(regions[i]->GetIntegral(), double(values[i]) * regions[i]->GetArea());
        if (stds[i] > 0) {
            ASSERT_TRUE(SetRegionStdCommand(*data, &table, &c, regions[i].get(), stds[i],
                                            SV::String(), nullptr)
                            .Do());
        }
    }
    // The equation message recalibrates through the document.
    app.MsgToAll(D2CaliDoc::XID, 104, 0, data);
    ASSERT_EQ(c.GetCalibration(0)->GetStdCount(), 5);
    std::ostringstream in, st;
    in.precision(17);
    for (size_t i = 0; i < regions.size(); ++i) {
        in << (i ? "," : "") << regions[i]->GetIntegral();
        st << (i ? "," : "") << stds[i];
    }
    const std::string fit = Python(kFit, "'" + in.str() + "' '" + st.str() + "'");
    std::istringstream out(fit);
    for (size_t i = 0; i < regions.size(); ++i) {
        double expected = 0;
        ASSERT_TRUE(out >> expected) << fit;
        ASSERT_TRUE(regions[i]->IsCalibrated()) << i;
        EXPECT_NEAR(regions[i]->GetCalibrated(), expected, 1e-9 * std::fabs(expected) + 1e-12)
            << "region " << i + 1;
    }
    EXPECT_EQ(c.GetRowCount(), 5) << "the standards table lists the standard regions";
}

// The pixels of a real dot blot (700 x 300, 16 bits) as numpy reads them
// from its TIFF, written raw for the test's image.
const char* kDumpBlot = R"(
import sys, numpy as np, tifffile
a = tifffile.imread(sys.argv[1]).astype('<u2')
a.tofile(sys.argv[2])
print(a.shape[1], a.shape[0])
)";

// Per rectangle (left, top, right, bottom): numpy's sum over the pixels
// whose count is the region's area (right and bottom edges excluded or
// included), then the least-squares line through the standards and the
// inverse predictions.
const char* kRectFit = R"(
import sys, numpy as np
w, h = int(sys.argv[2]), int(sys.argv[3])
a = np.fromfile(sys.argv[1], '<u2').reshape(h, w).astype(float)
out = []
for r in sys.argv[4].split(';'):
    l, t, rr, b, area = [float(v) for v in r.split(',')]
    l, t, rr, b = int(l), int(t), int(rr), int(b)
    ex = a[t:b, l:rr]
    inc = a[t:b + 1, l:rr + 1]
    px = ex if ex.size == area else inc if inc.size == area else None
    out.append(px.sum() if px is not None else float('nan'))
integral = np.array(out)
std = np.array([float(v) for v in sys.argv[5].split(',')])
s = std > 0
b, a0 = np.polyfit(std[s], integral[s], 1)
print(' '.join('%.17g' % v for v in integral))
print(' '.join('%.17g' % v for v in (integral - a0) / b))
)";

TEST_F(RegionCaliDocTest, RealDotBlotCalibratesAsNumpysFit)
{
    const std::string raw = m_dir / "blot.raw";
    std::istringstream size(
        Python(kDumpBlot,
               VexaTest::SourceDir() + "/examples/dot-blot-16bit-min-is-white.tif '" + raw + "'"));
    GreyValues g;
    if (!(size >> g.w >> g.h)) GTEST_SKIP() << "tifffile is not at hand";
    ASSERT_EQ(g.w, 700);
    ASSERT_EQ(g.h, 300);
    {
        std::ifstream in(raw, std::ios::binary);
        g.v.resize(size_t(g.w) * size_t(g.h));
        in.read(reinterpret_cast<char*>(g.v.data()), std::streamsize(g.v.size() * 2));
        ASSERT_TRUE(in) << raw;
    }
    XData* data = NewCaliData(g);
    RegionDocData& table = *Table(data);
    // Eight rectangles in two rows over the blot; four are standards.
    std::vector<std::shared_ptr<RectangleOverlay>> regions;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i) {
            regions.push_back(
                Box(LRect(40 + 160 * i, 60 + 120 * row, 110 + 160 * i, 120 + 120 * row)));
            ASSERT_TRUE(table.AddRegion(regions.back()));
        }
    table.Update(0);
    ASSERT_TRUE(MakeStds(data, regions, 4));
    app.MsgToAll(D2CaliDoc::XID, 104, 0, data);
    const double stds[] = {1, 2, 3, 4, 0, 0, 0, 0};
    std::ostringstream rects, st;
    rects.precision(17);
    for (size_t i = 0; i < regions.size(); ++i) {
        const int row = int(i) / 4, col = int(i) % 4;
        rects << (i ? ";" : "") << 40 + 160 * col << ',' << 60 + 120 * row << ',' << 110 + 160 * col
              << ',' << 120 + 120 * row << ',' << regions[i]->GetArea();
        st << (i ? "," : "") << stds[i];
    }
    const std::string fit =
        Python(kRectFit, "'" + raw + "' 700 300 '" + rects.str() + "' '" + st.str() + "'");
    std::istringstream out(fit);
    for (size_t i = 0; i < regions.size(); ++i) {
        double integral = 0;
        ASSERT_TRUE(out >> integral) << fit;
        EXPECT_DOUBLE_EQ(regions[i]->GetIntegral(), integral) << "region " << i + 1;
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        double expected = 0;
        ASSERT_TRUE(out >> expected) << fit;
        ASSERT_TRUE(regions[i]->IsCalibrated()) << i;
        EXPECT_NEAR(regions[i]->GetCalibrated(), expected, 1e-9 * std::fabs(expected) + 1e-12)
            << "region " << i + 1;
    }
}

TEST_F(RegionCaliDocTest, ReplacedCalibrationMessageHandsTheUnitOver)
{
    XData* data = NewCaliData(Spots({100, 300, 500}));
    RegionDocData& table = *Table(data);
    D2CaliDocData& c = *Cali(data);
    PlaceRegions(table, 3);
    Calibration& first = *c.GetCalibration(0);
    c.SetXUnit(SV::String("ng"), 0, 1.0);
    struct Case
    {
        XParam param;
        bool imported;
    };
    for (const Case& k : {Case{0, true}, Case{1, false}}) {
        first.AddFlags(CALI_FLAG_IMPORTED);
        table.SetCalibrationUnit(SV::String(), REGCALI_AREA);
        app.MsgToAll(D2CaliDoc::XID, 101, k.param, data);
        EXPECT_EQ(first.HasAllFlags(CALI_FLAG_IMPORTED), k.imported) << k.param;
        EXPECT_EQ(table.GetRegionList().GetCalibrationUnit().StdString(), "ng") << k.param;
        EXPECT_EQ(table.GetRegionList().GetCalibrationMode(), REGCALI_INTEGRAL) << k.param;
    }
    // Messages of the region table: a change repaints, a selection change
    // from the calibration table itself (0x2000) is not taken back.
    auto* region = table.GetRegionList().GetRegionAt(0);
    region->SetStd(2);
    first.ClearFlags(CALI_FLAG_IMPORTED);
    table.Update(REGCHG_RECALIBRATE);
    ASSERT_EQ(c.GetRowCount(), 1);
    region->Select(true);
    EXPECT_EQ(cali->ReceiveMessage(XID_REGION_TABLE, 1, 0x2000, data), 1);
    EXPECT_FALSE(c.GetRowList()[0].IsSelected()) << "the row mark stays";
    EXPECT_EQ(cali->ReceiveMessage(XID_REGION_TABLE, 1, 0x4000, data), 1);
    EXPECT_TRUE(c.GetRowList()[0].IsSelected()) << "the row mark follows the region";
    EXPECT_EQ(cali->ReceiveMessage(0, 1003, 0, data), 0);
    EXPECT_EQ(cali->ReceiveMessage(XID_REGION_TABLE, 3, 0, data), 1);
    EXPECT_EQ(cali->ReceiveMessage(XID_REGION_TABLE, 7, 0, data), 0);
    EXPECT_EQ(cali->ReceiveMessage(D2CaliDoc::XID, 99, 0, data), 0);
    c.ClearDirty();
    EXPECT_EQ(cali->ReceiveMessage(D2CaliDoc::XID, 2, 0, data), 1);
    EXPECT_TRUE(c.IsDirty());
    EXPECT_EQ(cali->ReceiveMessage(D2CaliDoc::XID, 2, 0, nullptr), 1) << "no evaluation";
}

TEST_F(RegionCaliDocTest, SelectedStandardsAreDeletedByCommandAndBackMenu)
{
    XData* data = NewCaliData(Spots({100, 300, 500}));
    RegionDocData& table = *Table(data);
    D2CaliDocData& c = *Cali(data);
    auto regions = PlaceRegions(table, 3);
    ASSERT_TRUE(MakeStds(data, regions, 3));
    ASSERT_EQ(table.GetRegionList().StdCount(), 3);
    // Nothing selected: nothing to delete, nothing asked.
    (void)table.GetRegionList().ReportUnselectAll();
    c.UpdateSelection();
    EXPECT_EQ(cali->ReceiveCommand(D2CaliDoc::CMD_DELETE_STDS, 0, data), 1);
    EXPECT_EQ(table.GetRegionList().StdCount(), 3);
    EXPECT_EQ(cali->ReceiveCommand(5, 0, data), 0);

    // The first selected: asked, then deleted; the undo buffer stays empty.
    regions[0]->Select(true);
    c.UpdateSelection();
    messages.clear();
    const size_t undo = data->GetUndoBuffer().PastSize();
    EXPECT_EQ(cali->ReceiveCommand(D2CaliDoc::CMD_DELETE_STDS, 0, data), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Ok to clear all selected standards?");
    EXPECT_FALSE(regions[0]->IsStd());
    EXPECT_EQ(table.GetRegionList().StdCount(), 2);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), undo);

    // The back menu's item deletes too; Cancel keeps them.
    regions[1]->Select(true);
    c.UpdateSelection();
    app.ActivateData(data);
    SV::PopupMenu menu(cali->MakeResId(D2CaliDoc::MENU_TABLE));
    ASSERT_TRUE(cali->InitBackMenu(D2CaliDoc::MENU_TABLE, &menu));
    reply = SV::RET_CANCEL;
    menu.SelectItem(D2CaliDoc::ITEM_DELETE_STDS);
    EXPECT_EQ(table.GetRegionList().StdCount(), 2);
    reply = SV::RET_OK;
    menu.SelectItem(D2CaliDoc::ITEM_DELETE_STDS);
    EXPECT_EQ(table.GetRegionList().StdCount(), 1);

    // Without the region table nothing is made.
    XData* bare = new XData(&app, 1, false);
    EXPECT_FALSE(D2CaliDoc::DeleteSelectedStds(*bare));
}

TEST_F(RegionCaliDocTest, EditMenuFollowsTheStandardRegionsOrTheImportedRows)
{
    XData* data = NewCaliData(Spots({100, 300, 500}));
    RegionDocData& table = *Table(data);
    D2CaliDocData& c = *Cali(data);
    auto regions = PlaceRegions(table, 3);
    ASSERT_TRUE(MakeStds(data, regions, 2));
    app.ActivateData(data);
    auto* window = dynamic_cast<D2CaliDocWindow*>(cali->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    cali->ActivateXDoc(window, data);
    SV::PopupMenu menu;
    for (unsigned short id = 1203; id <= 1209; ++id)
        menu.InsertItem(id, SV::String("item"));
    auto states = [&] {
        (void)window->EditActivate(&menu);
        std::string s; // copy (as the calibration document has it), delete, all, none
        for (unsigned short id : {1204, 1206, 1207, 1208})
            s += menu.IsItemEnabled(id) ? '1' : '0';
        return s;
    };
    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* states;
    };
    (void)table.GetRegionList().ReportUnselectAll();
    const Case cases[] = {
        {"none selected", [] {}, "1010"},
        {"select all", [&] { (void)window->EditSelect(nullptr); }, "1101"},
        {"unselect all", [&] { (void)window->EditUnselect(nullptr); }, "1010"},
        {"one of two", [&] { c.SelectRegion(0, true); }, "1111"},
    };
    for (const Case& k : cases) {
        k.act();
        EXPECT_EQ(states(), k.states) << k.what;
    }
    EXPECT_TRUE(regions[0]->IsSelected());
    EXPECT_FALSE(regions[2]->IsSelected()) << "select all took only standards";

    // An imported calibration: the table's rows decide, and select acts on
    // them, not on the regions.
    (void)window->EditUnselect(nullptr);
    c.GetCalibration(0)->AddFlags(CALI_FLAG_IMPORTED);
    c.GetReportInterface()->InitRows(c.GetRowList());
    ASSERT_EQ(c.GetRowCount(), 2);
    EXPECT_EQ(states(), "0010");
    (void)window->EditSelect(nullptr);
    EXPECT_EQ(c.GetRowSelCount(), c.GetRowCount());
    EXPECT_FALSE(regions[0]->IsSelected());
    EXPECT_EQ(states(), "1101");
    data->CloseAllWindow(true);
}

// A control of the test program, its method file in the test's folder.
class RegionCaliCtlTest : public RegionCaliDocTest
{
protected:
    RegionCaliCtlTest()
    {
        control = new D2CaliCtl(DynamicLibrary(), "vxd2_510test", "Region Calibration Control");
        app.GetXCtlList()->Append(control);
    }

    D2CaliCtl* control = nullptr;
};

TEST_F(RegionCaliCtlTest, MethodsFileFlagsAndNames)
{
    EXPECT_EQ(control->XId(), 141);
    EXPECT_EQ(control->CaliId(), 41);
    EXPECT_EQ(control->GetFileName().StdString(), "d2-quant.std");
    EXPECT_EQ(control->GetControlFlags(), 0x1AF);
    EXPECT_EQ(control->GetName().StdString(), "Region Calibration") << "string 4001";
    const CaliStdMethodList& methods = control->GetMethodList();
    ASSERT_EQ(methods.GetCount(), 2);
    const char* names[] = {"Quantity", "Concentration"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(methods[i].GetName().StdString(), names[i]);
        EXPECT_EQ(methods[i].GetEquationId(), 2);
        for (short id = 0; id <= 12; ++id)
            EXPECT_EQ(methods[i].HasEquation(id),
                      id == 1 || id == 2 || id == 4 || id == 7 || id == 9 || id == 11)
                << names[i] << " equation " << id;
    }
    EXPECT_EQ(methods.GetCurrentIndex(), 0);
}

TEST_F(RegionCaliCtlTest, ToolBoxFollowsTheRegionsAndTheStandardsSelected)
{
    XData* data = NewCaliData(Spots({100, 300, 500}));
    app.ActivateData(data);
    control->Acquire(app.window);
    control->ActivateData(data);
    ASSERT_NE(control->GetStdPanel(), nullptr);
    XToolBox* box = control->GetCaliToolBox();
    ASSERT_NE(box, nullptr);
    auto states = [&] {
        control->SetToolBoxState();
        std::string s;
        for (unsigned short id : {4101, 4103, 4105})
            s += box->IsItemEnabled(id) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(states(), "000") << "no region yet";
    RegionDocData& table = *Table(data);
    auto regions = PlaceRegions(table, 3);
    EXPECT_EQ(states(), "110");
    D2CaliDocData& c = *Cali(data);
    c.GetCalibration(0)->SetEquationParam(EquationParam(2));
    ASSERT_TRUE(
        SetRegionStdCommand(*data, &table, &c, regions[1].get(), 2, SV::String(), nullptr).Do());
    (void)table.GetRegionList().ReportUnselectAll();
    regions[0]->Select(true);
    EXPECT_EQ(states(), "110") << "a selected region that is no standard";
    regions[1]->Select(true);
    EXPECT_EQ(states(), "111");
    // The tools of the mouse mode shown pressed.
    app.SetMouseMode(D2CaliCtl::MOUSE_ENTER_STD);
    EXPECT_EQ(control->ReceiveMessage(0, 1002, 0, data), 1);
    EXPECT_TRUE(box->IsItemChecked(D2CaliCtl::MOUSE_ENTER_STD));
    EXPECT_FALSE(box->IsItemChecked(D2CaliCtl::MOUSE_ASSIGN_STD));
    EXPECT_EQ(control->ReceiveMessage(0, 7, 0, data), 0);
    EXPECT_EQ(control->ReceiveMessage(XID_REGION_TABLE, 7, 0, data), 1);
    EXPECT_EQ(control->ReceiveMessage(D2CaliCtl::CALIBRATION_XID, 7, 0, data), 0);
    control->ActivateData(nullptr);
    EXPECT_FALSE(control->IsEnabled());
    control->DestroyControl();
}

// The command the test installs for the standard tools: it records the
// mode and the evaluation of each click.
std::vector<std::pair<unsigned short, XData*>> clicks;
std::unique_ptr<XCommand> RecordClick(unsigned short mode, XData& data, XMouse&, CaliCtl&)
{
    clicks.emplace_back(mode, &data);
    return nullptr;
}

TEST_F(RegionCaliCtlTest, StandardToolsBindTheImageWindowsMouseOnly)
{
    XData* data = NewCaliData(Spots({100}));
    app.ActivateData(data);
    TestDocument* image = app.AddDocument(XID_IMAGE, "Image");
    XDocWin* imageWindow = image->NewDocWin(data);
    XDocWin* other = cali->NewDocWin(data);
    ASSERT_NE(imageWindow, nullptr);
    ASSERT_NE(other, nullptr);
    const auto previous = D2CaliCtl::GetStdMouseCommandMaker();
    D2CaliCtl::SetStdMouseCommandMaker(&RecordClick);
    clicks.clear();
    for (unsigned short mode : {D2CaliCtl::MOUSE_ASSIGN_STD, D2CaliCtl::MOUSE_ENTER_STD}) {
        other->SetMouseId(1901);
        control->ChangeMouse(mode, other);
        EXPECT_EQ(other->GetMouse().GetId(), 1901) << "another window keeps its mode";
        control->ChangeMouse(mode, imageWindow);
        EXPECT_EQ(imageWindow->GetMouse().GetId(), mode);
        SV::MouseEvent press(SV::T_POINT<short>(5, 5), 1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT);
        (void)imageWindow->GetMouse().Down(imageWindow, press, data);
    }
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].first, D2CaliCtl::MOUSE_ASSIGN_STD);
    EXPECT_EQ(clicks[1].first, D2CaliCtl::MOUSE_ENTER_STD);
    EXPECT_EQ(clicks[0].second, data);
    // Another mode on the image window sets only its id.
    control->ChangeMouse(1901, imageWindow);
    EXPECT_EQ(imageWindow->GetMouse().GetId(), 1901);
    D2CaliCtl::SetStdMouseCommandMaker(previous);
    data->CloseAllWindow(true);
}

TEST_F(RegionCaliCtlTest, StandardToolsMakeTheRegionMouseCommands)
{
    // The module's maker: "Assign Standard" takes the panel's next value,
    // "Enter Standard" asks; any other mode makes no command.
    XData* data = NewCaliData(Spots({100}));
    app.ActivateData(data);
    TestDocument* image = app.AddDocument(XID_IMAGE, "Image");
    XDocWin* imageWindow = image->NewDocWin(data);
    ASSERT_NE(imageWindow, nullptr);
    XMouse& mouse = imageWindow->GetMouse();
    const std::unique_ptr<XCommand> assign =
        MakeRegionStdMouseCommand(D2CaliCtl::MOUSE_ASSIGN_STD, *data, mouse, *control);
    const std::unique_ptr<XCommand> enter =
        MakeRegionStdMouseCommand(D2CaliCtl::MOUSE_ENTER_STD, *data, mouse, *control);
    EXPECT_NE(dynamic_cast<RegionStdMouseCommand*>(assign.get()), nullptr);
    EXPECT_NE(dynamic_cast<PromptStdMouseCommand*>(enter.get()), nullptr);
    EXPECT_EQ(MakeRegionStdMouseCommand(1901, *data, mouse, *control), nullptr);
    data->CloseAllWindow(true);
}

} // namespace VEXA_UNITY_ID
} // namespace
