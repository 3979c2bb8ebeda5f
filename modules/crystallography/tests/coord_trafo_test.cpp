// The coordinate axes extension: the conversion service (4001 to 4004)
// from a fresh evaluation and after the origin moves; the origin from
// origin lines (crossing of the first two, midpoint of one, error 56 for
// parallel lines) and from an origin ellipse (4007); the region positions
// of command 1; the painter's repaint only for its own data; the
// settings, with texts that make no invertible transformation refused, as
// configparser reads them; block 90 through save and open and as the
// tagged lister lists it, a stored transformation without inverse read as
// the identity.
#include "modules/crystallography/tests/cry_test_util.h"

#include "base/geometry/transformation.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "graphtable/core/x_report.h"
#include "overlay/shapes/axes_overlay.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/dialog_test_hook.h"
#include "testing/tagged_entries.h"

#include <cmath>
#include <limits>

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;

// A region table's part (40) whose data is a region list.
class RegionPart : public XDocData
{
public:
    explicit RegionPart(XData* data) : XDocData(nullptr, 40, data), list(report) {}
    void* GetData() override { return &list; }
    bool HasData() const override { return true; }
    XReport report;
    RegionList list;
};

class CoordTrafo : public CryPlateTest
{
protected:
    CoordTrafo()
    {
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
    }
    static LinXForm Shift(double x, double y) { return LinXForm(1, 0, x, 0, 1, y); }

    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
};

TEST_F(CoordTrafo, AFreshEvaluationConvertsNothing)
{
    XData* data = OpenPlate();
    EXPECT_EQ(ToAxes(data, DPoint(12.5, -3)), DPoint(12.5, -3));
    EXPECT_EQ(ToImage(data, DPoint(40, 41)), DPoint(40, 41));
    EXPECT_EQ(Coord(data)->GetTrafo().GetType(), RTransformation::UNITY);
}

TEST_F(CoordTrafo, TheOriginMovesTheAxes)
{
    // After the origin goes to (120, 80), (120, 80) is (0, 0) in axes
    // coordinates and back; the vector forms convert every point; the axes
    // keep the pixel scale and the image's y direction.
    XData* data = OpenPlate();
    Coord(data)->SetOrigin(DPoint(120, 80));
    EXPECT_EQ(ToAxes(data, DPoint(120, 80)), DPoint(0, 0));
    EXPECT_EQ(ToImage(data, DPoint(0, 0)), DPoint(120, 80));
    EXPECT_EQ(ToAxes(data, DPoint(130, 100)), DPoint(10, 20));
    std::vector<DPoint> points = {DPoint(120, 80), DPoint(0, 0)};
    EXPECT_EQ(app.CmdToAny(4003, reinterpret_cast<XParam>(&points), data), 1);
    EXPECT_EQ(points, (std::vector<DPoint>{DPoint(0, 0), DPoint(-120, -80)}));
    EXPECT_EQ(app.CmdToAny(4004, reinterpret_cast<XParam>(&points), data), 1);
    EXPECT_EQ(points, (std::vector<DPoint>{DPoint(120, 80), DPoint(0, 0)}));
    EXPECT_EQ(app.CmdToAny(4001, 0, data), 0) << "no point, no answer";
    EXPECT_TRUE(data->IsDirty()) << "a new origin changes the evaluation";
    // Another origin replaces the first rather than adding to it.
    Coord(data)->SetOrigin(DPoint(10, 5));
    EXPECT_EQ(ToImage(data, DPoint(0, 0)), DPoint(10, 5));
}

TEST_F(CoordTrafo, TheOriginFromOriginLines)
{
    // Lines drawn as the editor hands them over: one line puts the origin
    // at its midpoint, the first two of three at their crossing, parallel
    // ones leave it and say so.
    XData* data = OpenPlate();
    Accept(data, OriginLine(LPoint(10, 10), LPoint(30, 50)));
    EXPECT_EQ(ToImage(data, DPoint(0, 0)), DPoint(20, 30));
    Accept(data, OriginLine(LPoint(0, 100), LPoint(100, 0)));
    Accept(data, OriginLine(LPoint(0, 0), LPoint(5, 300)));
    // The line y = 2x - 10 through (10, 10) and (30, 50) meets x + y = 100
    // at (110 / 3, 190 / 3).
    const DPoint o = ToImage(data, DPoint(0, 0));
    EXPECT_NEAR(o.X(), 110.0 / 3, 1e-9);
    EXPECT_NEAR(o.Y(), 190.0 / 3, 1e-9);
    EXPECT_TRUE(messages.empty());

    XData* other = OpenPlate();
    Accept(other, OriginLine(LPoint(0, 0), LPoint(100, 100)));
    Coord(other)->SetOrigin(DPoint(7, 8));
    Accept(other, OriginLine(LPoint(0, 50), LPoint(100, 150)));
    EXPECT_EQ(ToImage(other, DPoint(0, 0)), DPoint(7, 8)) << "parallel lines move nothing";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No intersection point could be found so that the desired action "
                           "couldn't be performed.");
}

TEST_F(CoordTrafo, TheOriginAtTheCentreOfAnEllipse)
{
    // Command 4007 moves the origin to the figure's centre and then answers
    // as the coordinate data does (0).
    XData* data = OpenPlate();
    DEllipse e(DPoint(256.5, 300.25), DPoint(40, 0), DPoint(0, 30));
    EXPECT_EQ(coord->ReceiveCommand(4007, reinterpret_cast<XParam>(&e), data), 0);
    EXPECT_EQ(ToImage(data, DPoint(0, 0)), DPoint(256.5, 300.25));
    EXPECT_EQ(coord->ReceiveCommand(4007, reinterpret_cast<XParam>(&e), nullptr), 0);
    EXPECT_EQ(coord->ReceiveCommand(4005, 0, data), 1);
}

TEST_F(CoordTrafo, RegionsGetTheirPositionsInAxesCoordinates)
{
    // Command 1 to part 90: each region's position is its centroid in axes
    // coordinates; without a region list nothing happens.
    XData* data = OpenPlate();
    EXPECT_EQ(data->CmdToXId(90, 1, 0), 1);
    auto* part = new RegionPart(data);
    data->AddDocData(part);
    for (const LPoint& at : {LPoint(130, 90), LPoint(100, 70)}) {
        auto region = std::make_shared<PointRegionOverlay>();
        region->MoveTo(at);
        (void)region->Integrate(*Image(data)->GetImageRawData());
        ASSERT_TRUE(part->list.AppendRegion(region));
    }
    Coord(data)->SetOrigin(DPoint(120.5, 80.25));
    EXPECT_EQ(data->CmdToXId(90, 1, 0), 1);
    std::vector<RegionData*> records;
    // The drawn regions, then the rows the groups compute.
    ASSERT_GE(part->list.GetRegionDataList(records, true, 0x1881A), 2u);
    for (const RegionData* r : records) {
        const DPoint centroid(r->GetPosition().A(), r->GetPosition().B());
        EXPECT_EQ(r->GetTransformedPosition(), centroid - DPoint(120.5, 80.25));
    }
    EXPECT_NE(records[0]->GetTransformedPosition(), records[1]->GetTransformedPosition());
}

TEST_F(CoordTrafo, ThePainterRepaintsForItsOwnDataOnly)
{
    // Message 8 from the coordinate data (a new origin) repaints the image;
    // message 8 from another sender does not; the painter draws the square
    // through the inverted transformation.
    XData* data = OpenPlate();
    CoordTrafoPainter& painter = coord->GetPainter();
    const int before = painter.GetRepaints();
    Coord(data)->SetOrigin(DPoint(50, 60));
    EXPECT_EQ(painter.GetRepaints(), before + 1);
    EXPECT_EQ(painter.ReceiveMessage(1002, 8, 0, data), 0);
    EXPECT_EQ(painter.ReceiveMessage(90, 8, 0, nullptr), 0);
    EXPECT_EQ(painter.GetRepaints(), before + 1);
    coord->PaintOverlays(10, Output(data), *data);
    const AxesOverlay* axes = painter.GetAxesOverlay();
    EXPECT_EQ(axes->GetEdge(1), LPoint(50, 60)) << "the axes' corner is the origin";
    EXPECT_EQ(axes->GetEdge(0), LPoint(150, 60));
    EXPECT_EQ(axes->GetEdge(2), LPoint(50, 160));
}

TEST_F(CoordTrafo, SettingsAsConfigparserReadsThemAndRefusedTexts)
{
    // "CoordTrafo" and the painter's keys in the group "CoordTrafoExt"; a
    // size of 250 makes a square of 250 axes units; a text of no known
    // transformation, or of one without inverse, leaves the transformation.
    XData* data = OpenPlate();
    Coord(data)->SetOrigin(DPoint(33, 44));
    coord->SaveConfig(*data, -1);
    const std::string python = NumericPython();
    if (!python.empty()) {
        const char* check = R"(
import configparser, sys
c = configparser.RawConfigParser(strict=True)
c.optionxform = str
c.read(sys.argv[1], encoding='cp1252')
s = c['CoordTrafoExt']
print(s['CoordTrafo'].split()[0], float(s['CFG_COORDTRAFOPAINTER.SIZE']))
print(sorted(k for k in s if k.startswith('CFG_COORDTRAFOPAINTER.'))[:2])
)";
        EXPECT_EQ(RunPython(python, check, {dir / "prefs.ini"}),
                  "RLinXFormTrafo 100.0\n['CFG_COORDTRAFOPAINTER.1', 'CFG_COORDTRAFOPAINTER.2']\n");
    }
    XData* fresh = OpenPlate();
    EXPECT_EQ(ToImage(fresh, DPoint(0, 0)), DPoint(33, 44)) << "a new evaluation starts there";

    coord->WriteKey(SV::String("CFG_COORDTRAFOPAINTER.SIZE"), 250.0);
    coord->LoadConfig(*fresh, -1);
    EXPECT_EQ(coord->GetPainter().GetAxesOverlay()->GetAxesRect(), DRectangle(0, 0, 250, 250));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SV::String refused[] = {
        SV::String("NoSuchTrafo 1 2 3"),
        RLinXFormTrafo(LinXForm(0, 0, 0, 0, 0, 0)).GetParam(),
        RLinXFormTrafo(LinXForm(1, 2, 0, 2, 4, 0)).GetParam(),
        RLinXFormTrafo(LinXForm(1, 0, nan, 0, 1, 0)).GetParam(),
    };
    for (const SV::String& text : refused) {
        coord->WriteKey(SV::String("CoordTrafo"), text);
        EXPECT_FALSE(Coord(fresh)->ReadConfig(coord)) << text.StdString();
        EXPECT_EQ(ToImage(fresh, DPoint(0, 0)), DPoint(33, 44)) << text.StdString();
    }
    coord->WriteKey(SV::String("CoordTrafo"), RLinXFormTrafo(Shift(-5, -6)).GetParam());
    EXPECT_TRUE(Coord(fresh)->ReadConfig(coord));
    EXPECT_EQ(ToImage(fresh, DPoint(0, 0)), DPoint(5, 6));
}

TEST_F(CoordTrafo, Block90ThroughSaveAndOpen)
{
    // Tag 1 holds the transformation in its binary form; a stored one
    // without inverse comes back as the identity.
    XData* data = OpenPlate();
    Coord(data)->SetOrigin(DPoint(321.5, 123.25));
    auto block = [](CoordTrafoDocData& c) {
        return ovrtest::Holder([&c](XLoadList* l, short) {
            l->Registrate(90, XLoadList::RegisterLink(
                                  [&c](XLoadList* p, short m, void* u) { c.Registrate(p, m, u); }));
        });
    };
    const std::string path = dir / "coord.vdx";
    {
        ovrtest::Holder h = block(*Coord(data));
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&h), XERR_NONE);
    }
    std::string error;
    const auto entries = VexaTest::TaggedEntries(path, &error);
    if (!entries.empty()) {
        EXPECT_TRUE(entries.count("90.0/1.0")) << "the transformation's entry";
    }

    XData* read = OpenPlate();
    {
        ovrtest::Holder h = block(*Coord(read));
        XLoader r(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&h), XERR_NONE);
    }
    EXPECT_EQ(ToImage(read, DPoint(0, 0)), DPoint(321.5, 123.25));

    Coord(data)->SetTrafo(RLinXFormTrafo(LinXForm(0, 0, 4, 0, 0, 5)));
    {
        ovrtest::Holder h = block(*Coord(data));
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&h), XERR_NONE);
    }
    {
        ovrtest::Holder h = block(*Coord(read));
        XLoader r(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&h), XERR_NONE);
    }
    EXPECT_EQ(Coord(read)->GetTrafo().GetType(), RTransformation::UNITY);

    // An import takes the other evaluation's transformation.
    Coord(data)->SetOrigin(DPoint(9, 9));
    Coord(read)->ImportData(*data);
    EXPECT_EQ(ToImage(read, DPoint(0, 0)), DPoint(9, 9));
}

} // namespace VEXA_UNITY_ID
} // namespace
