// Both TLC module files loaded into one process, as a study with the 1D
// and the 2D TLC control loads them: each offers its control by name in
// any letter case, neither exports its classes (they have equal names and
// a shared helper compiled into each), and the parts each makes on one
// evaluation keep their own behaviour.
#include "modules/tlc-2d/tests/tlc2d_test_util.h"

#include "base/persist/dynamic_library.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_control.h"

namespace {
namespace VEXA_UNITY_ID {

using namespace tlc2dtest;

std::string ModuleFile(const char* name)
{
    return TestXApp::BinFolder() + "/" + name + ".so";
}

TEST(TlcModules, EachOffersItsControlByNameInAnyCase)
{
    TestXApp app;
    struct Case
    {
        const char* module;
        const char* name;
        unsigned short code;
        short xid;
    };
    const Case cases[] = {
        {"vxd1t510", "1D TLC Control", XLINK_OK, 122},
        {"vxd1t510", "1d tlc control", XLINK_OK, 122},
        {"vxd1t510", "2D TLC Control", XLINK_NOEXTENSION, 0},
        {"vxd2t510", "2D TLC Control", XLINK_OK, 142},
        {"vxd2t510", "2D TLC CONTROL", XLINK_OK, 142},
        {"vxd2t510", "1D TLC Control", XLINK_NOEXTENSION, 0},
        {"vxd2t510", "", XLINK_NOEXTENSION, 0},
    };
    for (const Case& c : cases) {
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModuleFile(c.module).c_str(), c.name, nullptr, ext), c.code)
            << c.module << " " << c.name;
        if (c.code == XLINK_OK) {
            ASSERT_NE(ext, nullptr);
            EXPECT_EQ(ext->XId(), c.xid) << c.name;
        } else {
            EXPECT_EQ(ext, nullptr) << c.name;
        }
        DeleteExtension(ext);
    }
}

TEST(TlcModules, NeitherModuleExportsItsClassesOrTheSharedHelper)
{
    // The vtables and the shared helper's functions are hidden, so each
    // module binds its own; the factory is the one export.
    const DynamicLibrary d1(ModuleFile("vxd1t510").c_str());
    const DynamicLibrary d2(ModuleFile("vxd2t510").c_str());
    ASSERT_TRUE(d1.IsValid());
    ASSERT_TRUE(d2.IsValid());
    EXPECT_NE(d1.GetProcAddress("XCreateAppExt"), nullptr);
    EXPECT_NE(d2.GetProcAddress("XCreateAppExt"), nullptr);
    EXPECT_NE(d1.GetProcAddress("XCreateAppExt"), d2.GetProcAddress("XCreateAppExt"));
    for (const char* symbol :
         {"_ZTV17D1TlcPlateOverlay", "_ZTV12D1TlcControl", "_ZTV25ChangeRunDirectionCommand",
          "_ZTV16ChangeRoiCommand", "_ZN9TlcCommon11ChangePlateER10RoiOverlayRKNS_12PlateRequestE"})
        EXPECT_EQ(d1.GetProcAddress(symbol), nullptr) << symbol;
    for (const char* symbol :
         {"_ZTV17D2TlcPlateOverlay", "_ZTV12D2TlcControl", "_ZTV25ChangeRunDirectionCommand",
          "_ZTV16ChangeRoiCommand", "_ZN9TlcCommon11ChangePlateER10RoiOverlayRKNS_12PlateRequestE"})
        EXPECT_EQ(d2.GetProcAddress(symbol), nullptr) << symbol;
}

class BothModules : public Tlc2DTest
{
};

TEST_F(BothModules, PartsOfBothModulesOnOneEvaluationKeepTheirOwnData)
{
    // The two controls from their module files each make their part on
    // one evaluation; the 2D module's block reads back into this program's
    // own 2D part with the 2D defaults, the 1D one carries the 1D tags.
    XAppExtension* one = nullptr;
    XAppExtension* two = nullptr;
    ASSERT_EQ(LinkExtensionModule(ModuleFile("vxd1t510").c_str(), "1D TLC Control", nullptr, one),
              XLINK_OK);
    ASSERT_EQ(LinkExtensionModule(ModuleFile("vxd2t510").c_str(), "2D TLC Control", nullptr, two),
              XLINK_OK);
    XData* data = Open(300, 200);
    XDocData* part1 = one->NewDocData(122, data);
    XDocData* part2 = two->NewDocData(142, data);
    ASSERT_TRUE(part1 && part2);
    part1->InitData(*data, INITDATA_NEW);
    part2->InitData(*data, INITDATA_NEW);
    auto write = [this](XDocData* part, short tag, const std::string& name) {
        ovrtest::Holder block([part, tag](XLoadList* l, short) {
            l->Registrate(tag, XLoadList::RegisterLink([part](XLoadList* p, short m, void* u) {
                              part->Registrate(p, m, u);
                          }));
        });
        {
            XLoader w((dir / name).c_str(), XLOAD_SAVE);
            EXPECT_EQ(w.Write(&block), XERR_NONE);
        }
        return ReadBytes(dir / name);
    };
    const std::string bytes1 = write(part1, 122, "one");
    const std::string bytes2 = write(part2, 142, "two");
    EXPECT_NE(bytes1, bytes2);

    D2TlcDocData own(nullptr, 142, nullptr);
    own.RunDirectionReset(DIRECTION(2), DIRECTION(4));
    ovrtest::Holder in([&own](XLoadList* l, short) {
        l->Registrate(142, XLoadList::RegisterLink([&own](XLoadList* p, short m, void* u) {
                          own.Registrate(p, m, u);
                      }));
    });
    {
        XLoader r((dir / "two").c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&in), XERR_NONE);
    }
    own.GetPlateParam()->InitData(INITDATA_LOADED);
    DIRECTION d1{}, d2{};
    own.RunDirectionGet(d1, d2);
    EXPECT_EQ(int(d1), 8);
    EXPECT_EQ(int(d2), 1);
    EXPECT_EQ(own.GetPlateParam()->GetDEdge(2), DPoint(0, 200))
        << "the 2D template covers the image: runs down and left end at the bottom left";
    EXPECT_EQ(own.GetPlateParam()->GetFamilyString().StdString(), "TLC Calibration\n");

    part1->Destroy();
    part2->Destroy();
    DeleteExtension(one);
    DeleteExtension(two);
}

} // namespace VEXA_UNITY_ID
} // namespace
