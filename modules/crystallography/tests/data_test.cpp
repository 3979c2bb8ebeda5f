// The measurement data: every overlay tag and the part's own tags through
// save and open, an angle of older files stored only as integer points,
// the part's block as an outside lister reads it, the settings keys as
// Python's configparser reads them, units that the overlays refuse, the
// overlay events, the import from another evaluation, and command 4005 and
// message 4007 as the coordinate extension receives them.
#include "modules/crystallography/tests/cry_test_util.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/x_unit.h"
#include "framework/extension/x_app_ext_list.h"
#include "modules/crystallography/ellipse_overlay.h"
#include "overlay/tests/overlay_test_util.h"
#include "testing/tagged_entries.h"

#include <map>

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;

ovrtest::Holder Block(MeasurementData& mea)
{
    return ovrtest::Holder([&mea](XLoadList* l, short) {
        l->Registrate(1002, XLoadList::RegisterLink([&mea](XLoadList* p, short m, void* u) {
                          mea.Registrate(p, m, u);
                      }));
    });
}

XERROR Write(MeasurementData& mea, const std::string& path)
{
    auto block = Block(mea);
    XLoader w(path.c_str(), XLOAD_SAVE);
    const XERROR e = w.Write(&block);
    const XERROR c = XERROR(w.Close());
    return e != XERR_NONE ? e : c;
}

XERROR ReadInto(MeasurementData& mea, const std::string& path)
{
    auto block = Block(mea);
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&block);
}

class MeaData : public CryTest
{
protected:
    // A list with a numbered, named line in mm, an origin line and an
    // angle in radians, units 3 and 9 and a bold label font of 14 points.
    MeasurementData* Filled(XData* data)
    {
        MeasurementData* mea = Mea(data);
        auto line = std::make_shared<MeaDistanceOverlay>();
        line->SetEdge(0, LPoint(10, 20));
        line->SetEdge(1, LPoint(110, 70));
        line->SetName(SV::String("gap"));
        line->SetNumber(7);
        auto origin = std::make_shared<OriginSetterDistanceOverlay>();
        origin->SetEdge(0, LPoint(5, 5));
        origin->SetEdge(1, LPoint(150, 90));
        auto angle = std::make_shared<AngleOverlay>();
        angle->SetEdge(0, LPoint(50, 50));
        angle->SetEdge(1, LPoint(90, 50));
        angle->SetEdge(2, LPoint(50, 10));
        for (const OverlayPtr& o : {OverlayPtr(line), OverlayPtr(origin), OverlayPtr(angle)}) {
            OverlayEvent accept(o, OVREVT_ACCEPT, 1);
            EXPECT_EQ(mea->OverlayEventHandler(&accept), 1);
        }
        mea->SetDistanceUnit(XUNIT_MM);
        mea->SetAngleUnit(XUNIT_RADIAN);
        SV::Font font = mea->GetList().GetLabelFont();
        font.ChangeSize(SV::T_SIZE<short>(0, 140));
        font.ChangeWeight(SV::WEIGHT_BOLD);
        mea->GetList().SetLabelFont(font);
        return mea;
    }
};

TEST_F(MeaData, EveryTagSurvivesSaveAndOpen)
{
    // What must hold: lines, origin line and angle come back with their
    // types, points, name, number, suppressed text, units and label font;
    // the units go to the overlays only once the evaluation is set up as
    // read from a file.
    MeasurementData* mea = Filled(Open(200, 100, 0.05));
    const std::string path = dir / "mea.vdx";
    ASSERT_EQ(Write(*mea, path), XERR_NONE);

    XData* other = Open(200, 100, 0.05);
    MeasurementData* read = Mea(other);
    ASSERT_EQ(ReadInto(*read, path), XERR_NONE);
    ASSERT_EQ(read->GetList().size(), 3u);
    EXPECT_EQ(read->GetDistanceUnit(), XUNIT_MM);
    EXPECT_EQ(read->GetAngleUnit(), XUNIT_RADIAN);
    const auto* line = dynamic_cast<MeaDistanceOverlay*>(read->GetList()[0].get());
    const auto* origin = dynamic_cast<OriginSetterDistanceOverlay*>(read->GetList()[1].get());
    const auto* angle = dynamic_cast<AngleOverlay*>(read->GetList()[2].get());
    ASSERT_TRUE(line && origin && angle);
    EXPECT_FALSE(dynamic_cast<const OriginSetterDistanceOverlay*>(line));
    EXPECT_EQ(line->GetEdge(0), LPoint(10, 20));
    EXPECT_EQ(line->GetEdge(1), LPoint(110, 70));
    EXPECT_EQ(line->GetName().StdString(), "gap");
    EXPECT_EQ(line->GetNumber(), 7);
    EXPECT_TRUE(origin->GetDistanceOptions() & 0x40000) << "an origin line stays without text";
    EXPECT_EQ(origin->GetEdge(1), LPoint(150, 90));
    EXPECT_EQ(angle->GetEdge(2), LPoint(50, 10));
    EXPECT_TRUE(angle->IsSecondLegSet());
    EXPECT_EQ(read->GetList().GetLabelFont().GetSize().Height(), 140);
    EXPECT_EQ(read->GetList().GetLabelFont().GetWeight(), SV::WEIGHT_BOLD);

    read->InitData(*other, INITDATA_LOADED);
    EXPECT_EQ(line->GetUnit(), XUNIT_MM);
    EXPECT_EQ(origin->GetUnit(), XUNIT_MM);
    EXPECT_EQ(angle->GetUnit(), XUNIT_RADIAN);
    EXPECT_NEAR(angle->GetAngle(), M_PI / 2, 1e-12);
}

TEST_F(MeaData, TheOutsideListerShowsTheBlocksTags)
{
    // What must hold: block 1002 holds tags 1 (overlays: 3 distances, 4
    // angles, 5 origin lines), 2 (label font), 3 and 4 (units) as
    // shorts, read by a lister written from the format alone.
    MeasurementData* mea = Filled(Open());
    const std::string path = dir / "lister.vdx";
    ASSERT_EQ(Write(*mea, path), XERR_NONE);
    std::string error;
    const std::map<std::string, std::string> entries = VexaTest::TaggedEntries(path, &error);
    if (entries.empty()) GTEST_SKIP() << error;
    EXPECT_EQ(entries.at("1002.0/3.0"), "4 3");
    EXPECT_EQ(entries.at("1002.0/4.0"), "4 9");
    EXPECT_TRUE(entries.count("1002.0/1.0"));
    EXPECT_TRUE(entries.count("1002.0/2.0"));
    EXPECT_TRUE(entries.count("1002.0/1.0/3.0")) << "a distance under tag 3";
    EXPECT_TRUE(entries.count("1002.0/1.0/5.0")) << "an origin line under tag 5";
    EXPECT_TRUE(entries.count("1002.0/1.0/4.0")) << "an angle under tag 4";
    EXPECT_TRUE(entries.count("1002.0/1.0/4.0/104.0")) << "the angle's three points";
    EXPECT_FALSE(entries.count("1002.0/1.0/4.0/101.0")) << "old points are only read";
    EXPECT_TRUE(entries.count("1002.0/1.0/5.0/104.0")) << "the origin line's options";
}

TEST_F(MeaData, AnAngleOfOlderFilesReadsItsIntegerPoints)
{
    // What must hold: an angle stored with tags 101 to 103 only (integer
    // pairs, as older files hold it) gets its points from them and counts
    // as having both legs.
    SV::T_PAIR<int32_t> p0(11, 12), p1(21, 22), p2(31, 32);
    ovrtest::Holder angle([&](XLoadList* n, short) {
        n->Registrate(101, &p0);
        n->Registrate(102, &p1);
        n->Registrate(103, &p2);
    });
    ovrtest::Holder old([&](XLoadList* l, short) {
        l->Registrate(1002, XLoadList::RegisterLink([&](XLoadList* block, short, void*) {
                          block->Registrate(
                              1, XLoadList::RegisterLink([&](XLoadList* list, short, void*) {
                                  list->Registrate(4, &angle);
                              }));
                      }));
    });
    const std::string path = dir / "old.vdx";
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&old), XERR_NONE);
    }
    const std::map<std::string, std::string> entries = VexaTest::TaggedEntries(path, nullptr);
    if (!entries.empty()) {
        EXPECT_TRUE(entries.count("1002.0/1.0/4.0/101.0")) << "the fixture holds tag 101";
        EXPECT_FALSE(entries.count("1002.0/1.0/4.0/104.0"));
    }
    MeasurementData* read = Mea(Open());
    ASSERT_EQ(ReadInto(*read, path), XERR_NONE);
    ASSERT_EQ(read->GetList().size(), 1u);
    const auto* got = dynamic_cast<AngleOverlay*>(read->GetList()[0].get());
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->IsSecondLegSet());
    EXPECT_EQ(got->GetEdge(0), LPoint(11, 12));
    EXPECT_EQ(got->GetEdge(1), LPoint(21, 22));
    EXPECT_EQ(got->GetEdge(2), LPoint(31, 32));
    EXPECT_DOUBLE_EQ(got->GetAngle(), 0.0) << "three points on one line, both legs alike";
}

TEST_F(MeaData, SettingsKeysAsConfigparserReadsThem)
{
    // What must hold: "DistanceUnit", "AngleUnit", "GeometricFont" and
    // "GeometricFontSize" are written as configparser reads them, read
    // back, and missing keys give mm, degrees and 10-point Arial.
    XData* data = Open();
    MeasurementData* mea = Mea(data);
    EXPECT_EQ(mea->GetDistanceUnit(), XUNIT_MM) << "a new evaluation without keys";
    EXPECT_EQ(mea->GetAngleUnit(), XUNIT_DEGREE);
    EXPECT_EQ(mea->GetList().GetLabelFont().GetName().StdString(), "Arial");
    EXPECT_EQ(mea->GetList().GetLabelFont().GetSize().Height(), 100);

    mea->SetDistanceUnit(XUNIT_UM);
    mea->SetAngleUnit(XUNIT_RADIAN);
    SV::Font font = mea->GetList().GetLabelFont();
    font.ChangeName(SV::String("Liberation Serif"));
    font.ChangeSize(SV::T_SIZE<short>(0, 120));
    mea->GetList().SetLabelFont(font);
    mea->WriteConfig(control);

    const std::string python = NumericPython();
    if (python.empty()) GTEST_SKIP() << "no /usr/bin/python3";
    const char* check = R"(
import configparser, sys
c = configparser.RawConfigParser(strict=True)
c.optionxform = str
c.read(sys.argv[1], encoding='cp1252')
for name in c.sections():
    s = c[name]
    if 'DistanceUnit' in s:
        print(s['DistanceUnit'], s['AngleUnit'], s['GeometricFont'], s['GeometricFontSize'])
)";
    EXPECT_EQ(RunPython(python, check, {dir / "prefs.ini"}), "5 9 Liberation Serif 120\n");

    MeasurementData* read = Mea(Open());
    EXPECT_EQ(read->GetDistanceUnit(), XUNIT_UM);
    EXPECT_EQ(read->GetAngleUnit(), XUNIT_RADIAN);
    EXPECT_EQ(read->GetList().GetLabelFont().GetName().StdString(), "Liberation Serif");
    EXPECT_EQ(read->GetList().GetLabelFont().GetSize().Height(), 120);
}

TEST_F(MeaData, UnitsTheOverlaysRefuseChangeNoDrawnLength)
{
    // What must hold: units read unvalidated (from a file or the settings)
    // are kept by the data but an overlay keeps its own; nothing crashes.
    XData* data = Open(200, 100, 0.05);
    MeasurementData* mea = Filled(data);
    const auto* line = dynamic_cast<MeaDistanceOverlay*>(mea->GetList()[0].get());
    const auto* angle = dynamic_cast<AngleOverlay*>(mea->GetList()[2].get());
    const SV::String before = line->GetText(Output(data), line->GetDistance());
    for (short bad : {short(0), short(8), short(9), short(11), short(-3), short(32000)}) {
        mea->SetDistanceUnit(bad);
        EXPECT_EQ(mea->GetDistanceUnit(), bad);
        EXPECT_EQ(line->GetUnit(), XUNIT_MM);
        EXPECT_EQ(line->GetText(Output(data), line->GetDistance()), before);
    }
    for (short bad : {short(1), short(7), short(10), short(-1)}) {
        mea->SetAngleUnit(bad);
        EXPECT_EQ(angle->GetUnit(), XUNIT_RADIAN);
    }
    WriteBytes(dir / "prefs.ini", "[Geometric Measurements]\nDistanceUnit=77\nAngleUnit=x\n"
                                  "[Cry Distance Measurement Control]\nDistanceUnit=77\n"
                                  "AngleUnit=x\n");
    app.SetPreferencesName(S(dir / "prefs.ini"));
    XData* odd = Open(200, 100, 0.05);
    EXPECT_EQ(Mea(odd)->GetDistanceUnit(), 77);
    control->ActivateData(odd); // the panels are not built: nothing to show, nothing to break
}

TEST_F(MeaData, AcceptSelectsAndTheSelectionEvents)
{
    // What must hold: event 20 with value 0 selects only the new overlay,
    // with value 1 it keeps the selection; 31 and 32 need a list.
    MeasurementData* mea = Mea(Open());
    auto a = std::make_shared<MeaDistanceOverlay>();
    auto b = std::make_shared<MeaDistanceOverlay>();
    OverlayEvent first(a, OVREVT_ACCEPT, 0);
    ASSERT_EQ(mea->OverlayEventHandler(&first), 1);
    OverlayEvent keep(b, OVREVT_ACCEPT, 1);
    ASSERT_EQ(mea->OverlayEventHandler(&keep), 1);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(a->GetUnit(), mea->GetDistanceUnit());
    auto c = std::make_shared<AngleOverlay>();
    OverlayEvent only(c, OVREVT_ACCEPT, 0);
    ASSERT_EQ(mea->OverlayEventHandler(&only), 1);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(c->IsSelected());
    EXPECT_EQ(mea->GetList().size(), 3u);

    OverlayEvent noList(OverlayPtr(), OverlayEventType(31), 0);
    EXPECT_EQ(mea->OverlayEventHandler(&noList), 0);
    OverlayVector scratch;
    OverlayEvent all(&scratch, OverlayEventType(31), 0);
    EXPECT_EQ(mea->OverlayEventHandler(&all), 2) << "the two unselected lines";
    OverlayEvent none(&scratch, OverlayEventType(32), 0);
    EXPECT_EQ(mea->OverlayEventHandler(&none), 3);
    OverlayEvent properties(OverlayPtr(), OverlayEventType(12), 0);
    EXPECT_EQ(mea->OverlayEventHandler(&properties), 0);
}

TEST_F(MeaData, ImportTakesFontAndUnitsButNoOverlay)
{
    // What must hold: the import copies the label font and the units of
    // the other evaluation's measurements, none of its overlays; from an
    // evaluation without measurement data it changes nothing.
    MeasurementData* source = Filled(Open());
    XData* target = Open();
    MeasurementData* mea = Mea(target);
    mea->SetDistanceUnit(XUNIT_INCH);
    XData empty(&app, 1, false);
    mea->ImportData(empty);
    EXPECT_EQ(mea->GetDistanceUnit(), XUNIT_INCH);
    mea->ImportData(*evaluations.front());
    EXPECT_EQ(mea->GetDistanceUnit(), XUNIT_MM);
    EXPECT_EQ(mea->GetAngleUnit(), XUNIT_RADIAN);
    EXPECT_EQ(mea->GetList().GetLabelFont(), source->GetList().GetLabelFont());
    EXPECT_TRUE(mea->GetList().empty());
}

// The coordinate extension as it answers command 4005 and hears message
// 4007, with a listener beside it on the measurement data.
class CoordListener : public XMessageReceiver
{
public:
    XParam ReceiveMessage(short sender, int msg, XParam value, XData*) override
    {
        if (sender == 1002) messages.emplace_back(msg, value);
        return 1;
    }
    short XId() const override { return 998; }
    XData* GetXData() const override { return nullptr; }
    std::vector<std::pair<int, XParam>> messages;
};

TEST_F(MeaData, OriginLinesCommandTheCoordinatesAndEllipsesMessageTheObservers)
{
    // What must hold: an accepted or changed origin line sends command
    // 4005 to the extensions, so the coordinate extension moves the origin
    // to it; an origin ellipse sends message 4007 with its ellipse's
    // address, whole, to the observers, so the origin goes to its centre;
    // a distance sends neither.
    auto* coords = new CoordTrafoExt(DynamicLibrary(), "vxcry510test", "Coord Trafo Ext");
    coords->InitDocDataXIds();
    app.GetXExtList()->Append(coords);
    XData* data = Open();
    data->AddDocData(coords->NewDocData(90, data));
    MeasurementData* mea = Mea(data);
    coords->ChangeObserverLinks(XObserverCommand(data, nullptr, XObserverCommand::ATTACH));
    CoordListener listener;
    mea->AttachObserver(&listener);
    auto originNow = [&] {
        DPoint p(0, 0);
        EXPECT_EQ(app.CmdToAny(4002, reinterpret_cast<XParam>(&p), data), 1);
        return p;
    };

    auto line = std::make_shared<MeaDistanceOverlay>();
    line->SetEdge(0, LPoint(2, 2));
    line->SetEdge(1, LPoint(8, 8));
    OverlayEvent plain(line, OVREVT_ACCEPT, 0);
    ASSERT_EQ(mea->OverlayEventHandler(&plain), 1);
    EXPECT_EQ(originNow(), DPoint(0, 0)) << "a distance sets no origin";
    auto origin = std::make_shared<OriginSetterDistanceOverlay>();
    origin->SetEdge(0, LPoint(10, 20));
    origin->SetEdge(1, LPoint(30, 60));
    OverlayEvent accept(origin, OVREVT_ACCEPT, 0);
    ASSERT_EQ(mea->OverlayEventHandler(&accept), 1);
    EXPECT_EQ(originNow(), DPoint(20, 40));
    origin->SetEdge(1, LPoint(50, 60));
    OverlayEvent changed(origin, OVREVT_CHANGED, 0);
    ASSERT_EQ(mea->OverlayEventHandler(&changed), 1);
    EXPECT_EQ(originNow(), DPoint(30, 40)) << "a changed line moves it again";

    listener.messages.clear();
    auto ellipse = std::make_shared<EllipseOverlayData>(
        1505, DEllipse(DPoint(64.5, 32.25), DPoint(20, 0), DPoint(0, 10)), 2031);
    OverlayEvent acceptEllipse(ellipse, OVREVT_ACCEPT, 0);
    ASSERT_EQ(mea->OverlayEventHandler(&acceptEllipse), 1);
    bool heard = false;
    for (const auto& m : listener.messages)
        if (m.first == 4007) {
            heard = true;
            EXPECT_EQ(m.second, reinterpret_cast<XParam>(
                                    static_cast<const DGeometricFigure*>(&ellipse->GetEllipse())));
        }
    EXPECT_TRUE(heard);
    EXPECT_EQ(originNow(), DPoint(64.5, 32.25)) << "the origin at the ellipse's centre";
    mea->DetachObserver(&listener);
    coords->ChangeObserverLinks(XObserverCommand(data, nullptr, XObserverCommand::CLOSING));
}

} // namespace VEXA_UNITY_ID
} // namespace
