// The crystallography extension: plate distance and wavelength through
// commands 4008 and 4009, set from the image-plate panel's hook and marking
// the evaluation changed; the origin ellipse of 4006 from the axes origin
// or from the first origin ellipse; a spot search that finds nothing or
// has no region table; block 92 through save and open and as the tagged
// lister lists it; the import sharing the finder; the settings keys as
// configparser reads them.
#include "modules/crystallography/tests/cry_test_util.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/list/region_finder.h"
#include "modules/crystallography/ellipse_overlay.h"
#include "overlay/tests/overlay_test_util.h"
#include "testing/tagged_entries.h"

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;

// Counts the messages an observer hears.
class Listener : public XMessageReceiver
{
public:
    XParam ReceiveMessage(short sender, int type, XParam, XData*) override
    {
        heard.push_back(sender * 10000 + type);
        return 1;
    }
    short XId() const override { return 999; }
    XData* GetXData() const override { return nullptr; }
    std::vector<int> heard;
};

RPhysicalQuantity Mm(double value)
{
    RPhysicalQuantity q;
    PhysQuanXUnit::ToPhysQuan(q, value, XUNIT_MM);
    return q;
}

class Crystallography : public CryPlateTest
{
protected:
    RPhysicalQuantity Ask(XData* data, int cmd, XParam* answer = nullptr)
    {
        RPhysicalQuantity q(7, 0, PQ_SECOND, 1);
        const XParam a = app.CmdToAny(cmd, reinterpret_cast<XParam>(&q), data);
        if (answer) *answer = a;
        return q;
    }
};

TEST_F(Crystallography, PlateDistanceAndWavelengthStartAtZeroMetres)
{
    XData* data = OpenPlate();
    XParam answer = 0;
    RPhysicalQuantity zero;
    zero.SetValExp(0, 0, PQ_METRE, 1);
    EXPECT_TRUE(Ask(data, 4008, &answer) == zero);
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(Ask(data, 4009, &answer) == zero);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(crystallo->ReceiveCommand(4008, 0, data), 0) << "no quantity to fill";
    EXPECT_EQ(crystallo->ReceiveCommand(4011, 1, data), 0);
}

TEST_F(Crystallography, TypedPlateValuesReachTheCommandsAndMarkTheEvaluation)
{
    // The panel's hook: 80 in mm is 80 mm by command 4008, the wavelength
    // 1.5418 Å by 4009; each marks the evaluation changed (else it would be
    // lost at close without a question) and tells the observers.
    XData* data = OpenPlate();
    data->ClearDirty();
    Listener listener;
    Crystallo(data)->AttachObserver(&listener);
    const MeasurementVariant& variant = CrystallographyMeasurementVariant();
    ASSERT_TRUE(variant.plateValueChanged);
    variant.plateValueChanged(*Crystallo(data), false, 80, XUNIT_MM);
    EXPECT_TRUE(Ask(data, 4008) == Mm(80));
    EXPECT_TRUE(data->IsDirty());
    data->ClearDirty();
    variant.plateValueChanged(*Crystallo(data), true, 1.5418, XUNIT_ANGSTROM);
    RPhysicalQuantity wave;
    PhysQuanXUnit::ToPhysQuan(wave, 1.5418, XUNIT_ANGSTROM);
    EXPECT_TRUE(Ask(data, 4009) == wave);
    EXPECT_TRUE(data->IsDirty());
    EXPECT_EQ(listener.heard, (std::vector<int>{920008, 920008}));
    Crystallo(data)->DetachObserver(&listener);
    EXPECT_TRUE(Ask(OpenPlate(), 4008) == RPhysicalQuantity(0, 0, PQ_METRE, 1))
        << "another evaluation keeps its own";
}

TEST_F(Crystallography, TheOriginEllipseFromTheAxesOrFromAnOriginEllipse)
{
    // Without an origin ellipse the caller's ellipse moves to the axes
    // origin keeping its axes; with one it becomes a copy of the first.
    XData* data = OpenPlate(1024, 960);
    Coord(data)->SetOrigin(DPoint(512, 480));
    DEllipse e(DPoint(3, 4), DPoint(40, 0), DPoint(0, 25));
    EXPECT_EQ(app.CmdToAny(4006, reinterpret_cast<XParam>(&e), data), 1);
    EXPECT_TRUE(e.IsEqual(DEllipse(DPoint(512, 480), DPoint(40, 0), DPoint(0, 25)), 1e-12));

    const DEllipse ring(DPoint(300.5, 200.25), DPoint(120, 30), DPoint(-10, 40));
    Accept(data, std::make_shared<EllipseOverlayData>(1505, ring, 2031));
    Accept(data, std::make_shared<EllipseOverlayData>(1505, DEllipse(), 2031));
    DEllipse asked;
    EXPECT_EQ(app.CmdToAny(4006, reinterpret_cast<XParam>(&asked), data), 1);
    EXPECT_TRUE(asked.IsEqual(ring, 1e-12)) << "the first origin ellipse, whatever the axes";
}

TEST_F(Crystallography, ASpotSearchWithoutRegionsOrRegionTable)
{
    // A flat-free sloping image has no spot: nothing is sent; spots without
    // a region table are dropped quietly; the command answers 1 either way.
    XData* empty = OpenPlate(120, 80, [](int x, int) { return 500 + 3 * x; });
    Listener listener;
    Crystallo(empty)->AttachObserver(&listener);
    EXPECT_EQ(Crystallo(empty)->ReceiveCommand(2040, 0, empty), 1);
    EXPECT_TRUE(listener.heard.empty()) << "a search that finds nothing sends no message";
    Crystallo(empty)->DetachObserver(&listener);

    XData* spots = OpenPlate(120, 80, [](int x, int y) {
        const double dx = x - 60, dy = y - 40;
        return int(500 + 3 * x + 20000 * std::exp(-(dx * dx + dy * dy) / 8.0));
    });
    EXPECT_EQ(Crystallo(spots)->ReceiveCommand(2040, 0, spots), 1);
    EXPECT_EQ(Crystallo(spots)->ReceiveCommand(2041, 0, spots), 0);
}

TEST_F(Crystallography, Block92ThroughSaveOpenAndImport)
{
    // Tag 1 (plate) with tags 2 and 3 (the quantities); the finder is not
    // stored; an import copies the plate and shares the finder.
    XData* data = OpenPlate();
    Crystallo(data)->SetDistance(80, XUNIT_MM);
    Crystallo(data)->SetWaveLength(1.5418, XUNIT_ANGSTROM);
    auto block = [](CrystalloDocData& c) {
        return ovrtest::Holder([&c](XLoadList* l, short) {
            l->Registrate(92, XLoadList::RegisterLink(
                                  [&c](XLoadList* p, short m, void* u) { c.Registrate(p, m, u); }));
        });
    };
    const std::string path = dir / "plate.vdx";
    {
        ovrtest::Holder h = block(*Crystallo(data));
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&h), XERR_NONE);
    }
    std::string error;
    const auto entries = VexaTest::TaggedEntries(path, &error);
    if (!entries.empty()) {
        for (const char* key : {"92.0/1.0/2.0/1.0", "92.0/1.0/2.0/2.0", "92.0/1.0/3.0/1.0"})
            EXPECT_TRUE(entries.count(key)) << key;
        size_t finder = 0;
        for (const auto& e : entries)
            finder += e.second.find("PointRegionFinder0900") != std::string::npos;
        EXPECT_EQ(finder, 0u) << "the finder is not stored";
    }
    XData* read = OpenPlate();
    {
        ovrtest::Holder h = block(*Crystallo(read));
        XLoader r(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&h), XERR_NONE);
    }
    EXPECT_TRUE(Ask(read, 4008) == Mm(80));
    RPhysicalQuantity wave;
    PhysQuanXUnit::ToPhysQuan(wave, 1.5418, XUNIT_ANGSTROM);
    EXPECT_TRUE(Ask(read, 4009) == wave);

    XData* imported = OpenPlate();
    Crystallo(imported)->ImportData(*data);
    EXPECT_TRUE(Ask(imported, 4008) == Mm(80));
    RegionFinder& shared = Crystallo(imported)->GetCrystalloData().GetFinder();
    EXPECT_EQ(&shared, &Crystallo(data)->GetCrystalloData().GetFinder()) << "one finder object";
    shared.SetParam(SV::String("PointRegionFinder0900 2 2 2 2 2 2"));
    EXPECT_EQ(Crystallo(data)->GetCrystalloData().GetFinder().GetParam(), shared.GetParam());
}

TEST_F(Crystallography, SettingsAsConfigparserReadsThem)
{
    XData* data = OpenPlate();
    Crystallo(data)->SetDistance(75, XUNIT_MM);
    Crystallo(data)->SetWaveLength(0.71073, XUNIT_ANGSTROM);
    crystallo->SaveConfig(*data, -1);
    const std::string python = NumericPython();
    if (!python.empty()) {
        const char* check = R"(
import configparser, sys
c = configparser.RawConfigParser(strict=True)
c.optionxform = str
c.read(sys.argv[1], encoding='cp1252')
s = c['CrystalloExt']
for k in ('CFG_WAVE_LENGTH', 'CFG_IMAGE_PLATE_DISTANCE', 'CFG_REGION_FINDER'):
    print(s[k].split()[0], len(s[k].split()))
)";
        EXPECT_EQ(RunPython(python, check, {dir / "prefs.ini"}),
                  "RPhysicalQuantity 5\nRPhysicalQuantity 5\nPointRegionFinder0900 7\n");
    }
    XData* fresh = OpenPlate();
    EXPECT_TRUE(Ask(fresh, 4008) == Mm(75)) << "a new evaluation starts with the settings";
}

} // namespace VEXA_UNITY_ID
} // namespace
