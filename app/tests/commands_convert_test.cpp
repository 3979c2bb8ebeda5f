// The conversion of list-mode measurement files: file names of the written
// TIFF images (which stay in the chosen folder), the stored pixel size, the
// whole command through its dialogs into TIFF files that tifffile reads and
// that are handed to the open interface, and Cancel.

#include "app/convert_dravon.h"
#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/x_ids.h"
#include "image/formats/dravon/dravon_preview.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/svmain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

class OpenRecorder : public OpenSaveXDataInterface
{
public:
    OpenRecorder() : OpenSaveXDataInterface(DynamicLibrary()) {}
    bool Open() override { return true; }
    bool OpenOneFile(const SV::String& file, const SV::String&, unsigned short access) override
    {
        opened.push_back(file.GetStr());
        accesses.push_back(access);
        return true;
    }
    bool SaveAs(XData&) override { return true; }
    bool SaveEvaluationAs(XData&) override { return true; }
    bool SaveEvaluation(XData&) override { return true; }
    XERROR LoadEvaluation(XData*, const SV::String&, unsigned short, unsigned) override
    {
        return XERR_NONE;
    }
    XERROR Load(const SV::String&, const SV::String&, unsigned short, unsigned short,
                unsigned) override
    {
        return XERR_NONE;
    }
    std::vector<std::string> opened;
    std::vector<unsigned short> accesses;
};

// A measurement file of header length 1500 over 2 x 2 mm with a few events
// (positions in micrometres).
std::string Measurement()
{
    std::string b(1500, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    put32(0, 1500);
    put32(4, 0);
    put32(8, 0);
    put32(12, 2000);
    put32(16, 2000);
    for (float x : {20.0f, 20.0f, 1500.0f}) {
        std::string r(18, '\0');
        const float y = 40.0f;
        std::memcpy(&r[0], &x, 4);
        std::memcpy(&r[4], &y, 4);
        b += r;
    }
    return b;
}

class ConvertCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexaTest::StartProgramToolkit();
        app = std::make_unique<VexaApp>();
        app->InitVersion();
        openSave = new OpenRecorder;
        app->SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>(openSave));
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.GetStr());
            return SV::RET_OK;
        });
        char templ[] = "/tmp/convert-test.XXXXXX";
        folder = mkdtemp(templ);
        daf = folder + "/scan.daf";
        std::ofstream(daf, std::ios::binary) << Measurement();
        answers.OnFileDialog([this](SV::FileDialog& d) {
            const bool open = d.GetStyle() & SV::WB_OPEN;
            d.SelectFile(SV::String(std::string_view(open ? daf : folder + "/out.tif")));
            EXPECT_TRUE(d.Accept());
        });
    }
    void TearDown() override
    {
        app->SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>());
        app.reset();
        std::filesystem::remove_all(folder);
    }

    SV::String Setting(const char* key)
    {
        SV::Config ini(app->GetUserAppIniPath());
        ini.SetGroup("DravonConverter");
        return ini.ReadKey(key);
    }

    std::unique_ptr<VexaApp> app;
    OpenRecorder* openSave = nullptr;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    std::string folder, daf;
};

TEST(ConvertNames, AreaNamesStayInsideTheChosenFolder)
{
    // "A" and "" beside "/d/scan.tif" give "/d/scan_A.tif" and
    // "/d/scan.tif"; separators and ".." in a template's area name cannot
    // reach another folder.
    struct Case
    {
        const char* chosen;
        const char* area;
        const char* expected;
    };
    const Case cases[] = {
        {"/d/scan.tif", "A", "/d/scan_A.tif"},
        {"/d/scan.tif", "", "/d/scan.tif"},
        {"/d/scan", "Lane 1", "/d/scan_Lane 1.tif"},
        {"/d/scan.tif", "../../etc/x", "/d/scan_______etc_x.tif"},
        {"/d/scan.tif", "a\\b:c", "/d/scan_a_b_c.tif"},
        {"/d/scan.v2.tif", "A", "/d/scan.v2_A.tif"},
        {"/d/scan.v2.tif", "", "/d/scan.v2.tif"},
        {"/d/scan.v2", "A", "/d/scan.v2_A.tif"},
        {"/d/scan.TIFF", "A", "/d/scan_A.tif"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(DravonConversion::TiffName(c.chosen, c.area).GetStr(), c.expected) << c.area;
}

TEST(ConvertNames, RegressionEveryAreaGetsAFileOfItsOwn)
{
    // Names equal once cleaned ("a/b", "a_b") or equal, and an area named
    // like another's numbered file, each get their own file in area order.
    const std::vector<SV::String> areas = {"a/b", "a_b", "", "a_b", "", "a_b_2", "A_B"};
    std::vector<std::string> got;
    for (const SV::String& p : DravonConversion::TiffNames("/d/scan.v2.tif", areas))
        got.push_back(p.StdString());
    EXPECT_EQ(
        got, (std::vector<std::string>{"/d/scan.v2_a_b.tif", "/d/scan.v2_a_b_2.tif",
                                       "/d/scan.v2.tif", "/d/scan.v2_a_b_3.tif", "/d/scan.v2_2.tif",
                                       "/d/scan.v2_a_b_2_2.tif", "/d/scan.v2_A_B_4.tif"}));
}

TEST(ConvertNames, StoredPixelSizeIsLimited)
{
    // 10 is used as 20, 500 as 200, 50 as it is. A size beyond 32 bits was
    // cut to them before it was limited ("4294967396" gave 100): every size
    // above 200 is 200, every one below 20 is 20.
    const struct
    {
        const char* stored;
        int32_t used;
    } cases[] = {
        {"10", 20},          {"500", 200},
        {"50", 50},          {"20", 20},
        {"200", 200},        {"2147483647", 200},
        {"2147483648", 200}, {"4294967296", 200},
        {"4294967396", 200}, {"99999999999999999999", 200},
        {"-2147483649", 20}, {"-99999999999999999999", 20},
        {"-5", 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DravonConversion::PixelSizeSetting(c.stored), c.used) << c.stored;
}

TEST_F(ConvertCommand, MeasurementBecomesTiffImagesThatAreOpened)
{
    // With "PixelSize" 10 stored the preview offers 20 µm; the full 2 x 2 mm
    // area at 20 µm is a 100 x 100 TIFF holding the three events (two at
    // x 20, y 40 µm, pixel (1, 2)); it is
    // opened with mode 0x203 and the settings are written back.
    {
        SV::Config ini(app->GetUserAppIniPath());
        ini.SetGroup("DravonConverter");
        ini.WriteKey("PixelSize", "10");
    }
    bool previewShown = false;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* preview = dynamic_cast<Dravon::DravonPreviewDialog*>(&d);
        ASSERT_NE(preview, nullptr);
        previewShown = true;
        EXPECT_STREQ(preview->GetPixelSizeList().GetSelectEntry().GetStr(), "20 \xB5m");
        d.EndDialog(1);
    });
    EXPECT_TRUE(app->AppCommand(ID_CONVERT_DRAVON));
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(messages.empty()) << messages[0];
    const std::string tif = folder + "/out.tif";
    ASSERT_EQ(openSave->opened, std::vector<std::string>{tif});
    EXPECT_EQ(openSave->accesses[0], 0x203);
    EXPECT_STREQ(Setting("PixelSize").GetStr(), "20");
    EXPECT_STREQ(Setting("FixedScaling").GetStr(), "1");
    EXPECT_STREQ(Setting("RawDataPath").GetStr(), daf.c_str());
    EXPECT_STREQ(Setting("TiffPath").GetStr(), tif.c_str());
    const std::string script = folder + "/check.py";
    std::ofstream(script) << "import sys, tifffile\na = tifffile.imread(sys.argv[1])\n"
                             "print(a.shape, int(a.sum()), int(a[2, 1]), tifffile.TiffFile("
                             "sys.argv[1]).pages[0].tags['Make'].value)\n";
    std::string out;
    if (FILE* p = popen(("/usr/bin/python3 " + script + " " + tif + " 2>&1").c_str(), "r")) {
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    EXPECT_NE(out.find("(100, 100) 3 2 Tz4q"), std::string::npos) << out;
}

TEST_F(ConvertCommand, CancelledPreviewWritesNothing)
{
    // Cancel in the preview ends the command: no TIFF, nothing opened, the
    // stored pixel size unchanged.
    {
        SV::Config ini(app->GetUserAppIniPath());
        ini.SetGroup("DravonConverter");
        ini.WriteKey("PixelSize", "100");
    }
    answers.OnDialog([](SV::ModalDialog& d) {
        static_cast<Dravon::DravonPreviewDialog&>(d).GetPixelSizeList().SelectEntryPos(0);
        d.EndDialog(0);
    });
    EXPECT_FALSE(app->AppCommand(ID_CONVERT_DRAVON));
    EXPECT_TRUE(openSave->opened.empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.tif"));
    EXPECT_STREQ(Setting("PixelSize").GetStr(), "100");
}

TEST_F(ConvertCommand, DamagedMeasurementIsShownOnceWithItsName)
{
    // A header that fails its checks is shown once with the file's name and
    // nothing is converted.
    std::ofstream(daf, std::ios::binary) << std::string(100, '\0');
    EXPECT_FALSE(app->AppCommand(ID_CONVERT_DRAVON));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("scan.daf"), std::string::npos) << messages[0];
    EXPECT_TRUE(openSave->opened.empty());
}

} // namespace VEXA_UNITY_ID
} // namespace
