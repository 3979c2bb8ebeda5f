// The calibration document: its file filters, calibration files written and
// read back (also through the labelled text reader alone), the clipboard
// payload and paste, the edit menu and the settings per document.
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/text_loader.h"
#include "calibration/cali_template.h"
#include "calibration/tests/cali_test_util.h"
#include "framework/tests/print_test_util.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace calitest;

namespace {

struct FilterRecorder : FileDialogInterface
{
    void AddFilter(const SV::String& name, const SV::String& pattern, const SV::String&) override
    {
        filters.push_back(name.StdString() + " " + pattern.StdString());
    }
    void SetPath(const SV::String&) override {}
    void SetCurFilter(const SV::String&) override {}
    std::vector<std::string> filters;
};

const SV::String kFilter("VEXA Calibration");

// A calibration of two channels with different curves.
void Fill(CaliEvaluation& e)
{
    SetLine(*e.Data()->GetCalibration(0), {0.5, 1, 2, 4}, 3, 10, 2);
    if (e.Data()->GetCount() > 1) SetLine(*e.Data()->GetCalibration(1), {1, 2, 3}, 0, 7, 1);
    StdParam p;
    p.SetMethodName(SV::String("Quantity"));
    p.SetStdName(SV::String("Std A"));
    p.SetUnit(SV::String("ng"));
    p.SetDigits(2);
    e.Data()->GetCalibration(0)->SetStdParam(p);
}

void ExpectSame(const CaliDocData& a, const CaliDocData& b)
{
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i) {
        const Calibration& x = *a.GetCalibration(i);
        const Calibration& y = *b.GetCalibration(i);
        EXPECT_TRUE(x.GetStd() == y.GetStd()) << "standards of calibration " << i;
        EXPECT_TRUE(x.GetEquationParam() == y.GetEquationParam()) << i;
        EXPECT_TRUE(x.GetStdParam() == y.GetStdParam()) << i;
        double u = 0, v = 0;
        EXPECT_EQ(x.Calibrate(25.0, u), 0);
        EXPECT_EQ(y.Calibrate(25.0, v), 0);
        EXPECT_DOUBLE_EQ(u, v) << "the same curve " << i;
    }
}

// The extensions keep their keys in an ini file of the test's own
// settings folder.
struct KeyIni
{
    KeyIni() : config(SV::String((std::string(std::getenv("HOME")) + "/cali-keys.ini").c_str()))
    {
        XAppExtension::SetPreferences(&config);
    }
    ~KeyIni() { XAppExtension::SetPreferences(nullptr); }
    printtest::FreshSettings settings;
    TestXApp app;
    SV::Config config;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(CaliDoc, FiltersAndFileFormat)
{
    // Import and export offer "*.cal"; open and save do not. The filter
    // name is recognised in any case.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e;
    FilterRecorder open, save, import, exportKind;
    e.doc->AddFilter(open, 0, nullptr);
    e.doc->AddFilter(save, 1, nullptr);
    e.doc->AddFilter(import, XDocument::PATH_IMPORT, nullptr);
    e.doc->AddFilter(exportKind, XDocument::PATH_EXPORT, nullptr);
    const std::string cal = "VEXA Calibration *.cal";
    auto has = [&](const FilterRecorder& r) {
        return std::find(r.filters.begin(), r.filters.end(), cal) != r.filters.end();
    };
    EXPECT_FALSE(has(open));
    EXPECT_FALSE(has(save));
    EXPECT_TRUE(has(import));
    EXPECT_TRUE(has(exportKind));
    EXPECT_TRUE(e.doc->HasFileFormat(SV::String("a.cal"), SV::String("vexa CALIBRATION")));
    EXPECT_FALSE(e.doc->HasFileFormat(SV::String("a.cal"), SV::String("Excel File")));
}

TEST(CaliDoc, CalibrationFileRoundTrips)
{
    // Exported and imported again, both calibrations come back with their
    // curves, marked imported; the file is a labelled text file of type
    // CALI.
    SV::TestSupport::EnsureApplication();
    TempDir dir;
    CaliEvaluation out(0, 2);
    Fill(out);
    const std::string file = dir / "two.cal";
    ASSERT_TRUE(out.doc->ExportDoc(out.eval.data, SV::String(file.c_str()), kFilter));
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("CALI"), std::string::npos) << "the type code";
    EXPECT_NE(text.find("CALIBRATION"), std::string::npos);
    EXPECT_NE(text.find("\"Std A\""), std::string::npos);

    CaliEvaluation in(0, 2);
    ASSERT_TRUE(in.doc->ImportDoc(in.eval.data, SV::String(file.c_str()), kFilter));
    ExpectSame(*out.Data(), *in.Data());
    EXPECT_TRUE(in.Data()->IsImportedCalibration());
    EXPECT_EQ(in.Data()->GetRowCount(), 7) << "the table follows";
    EXPECT_EQ(in.Data()->GetXUnit().StdString(), "ng") << "the axes come with the file";
    EXPECT_FALSE(
        in.doc->ImportDoc(in.eval.data, SV::String(file.c_str()), SV::String("Excel File")));
}

TEST(CaliDoc, BadCalibrationFileChangesNothingAndIsNotLogged)
{
    // A truncated or missing file fails before anything is asked or logged
    // in GxP mode; the calibration stays.
    SV::TestSupport::EnsureApplication();
    TempDir dir;
    CaliEvaluation out;
    Fill(out);
    const std::string file = dir / "one.cal";
    ASSERT_TRUE(out.doc->ExportDoc(out.eval.data, SV::String(file.c_str()), kFilter));
    const std::string text = ReadText(file);
    const std::string cut = dir / "cut.cal";
    std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() / 2);

    CaliEvaluation gxp(0x7);
    SetLine(gxp.First(), {1, 2, 3}, 0, 5);
    for (const std::string& bad : {cut, dir / "missing.cal"}) {
        EXPECT_FALSE(gxp.doc->ImportDoc(gxp.eval.data, SV::String(bad.c_str()), kFilter)) << bad;
        EXPECT_EQ(gxp.First().GetStdCount(), 3) << bad;
    }
    EXPECT_TRUE(gxp.TrailLines().empty()) << "no import was recorded";

    gxp.eval.Part()->refuse = true; // the user cancels the reason dialog
    EXPECT_FALSE(gxp.doc->ImportDoc(gxp.eval.data, SV::String(file.c_str()), kFilter));
    EXPECT_EQ(gxp.First().GetStdSignal(0), 5) << "unchanged";
    gxp.eval.Part()->refuse = false;
    ASSERT_TRUE(gxp.doc->ImportDoc(gxp.eval.data, SV::String(file.c_str()), kFilter));
    EXPECT_EQ(gxp.TrailLines().back(), file) << "the file name ends the trail text";
    EXPECT_EQ(gxp.eval.Part()->trails.back().GetTag(), 10) << "asked to overwrite";
}

TEST(CaliDoc, ClipboardPasteReplacesTheActiveCalibration)
{
    // A copy places the calibrations on the clipboard; paste into another
    // evaluation takes them over, marked imported; without a payload or
    // refused, nothing changes.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation source(0, 2), target(0, 2);
    Fill(source);
    target.doc->CreateXDocument();
    source.doc->CreateXDocument();
    SV::Clipboard::Clear();
    target.doc->ActivateXDoc(nullptr, &target.eval.data);
    EXPECT_EQ(target.doc->EditPaste(nullptr), 1) << "nothing on the clipboard";
    EXPECT_EQ(target.First().GetStdCount(), 0);
    ASSERT_TRUE(source.doc->CopyToClipboard(*source.Data()));
    EXPECT_TRUE(SV::Clipboard::HasFormat(target.doc->GetCalibrationFormat()));
    EXPECT_EQ(SV::Exchange::GetFormatName(target.doc->GetCalibrationFormat()).StdString(),
              "VexaCalibration");
    EXPECT_EQ(target.doc->EditPaste(nullptr), 1);
    ExpectSame(*source.Data(), *target.Data());
    EXPECT_TRUE(target.Data()->IsImportedCalibration());
    EXPECT_EQ(target.Data()->GetRowCount(), 7);
    EXPECT_NE(target.Data()->GetCalibration(0).get(), source.Data()->GetCalibration(0).get())
        << "copies, not the source's objects";

    // With standards, a No keeps them.
    SetLine(target.First(), {1, 2}, 0, 1);
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_NO; });
    EXPECT_EQ(target.doc->EditPaste(nullptr), 1);
    EXPECT_EQ(target.First().GetStdCount(), 2);
    target.doc->ActivateXDoc(nullptr, nullptr);
    EXPECT_EQ(target.doc->EditPaste(nullptr), 0) << "without active data";
    EXPECT_TRUE(target.doc->CopyData().empty());
    target.doc->DestroyXDocument();
    source.doc->DestroyXDocument();
}

TEST(CaliDoc, DecodeRefusesDamagedPayloads)
{
    // Every truncation of a payload either decodes to whole calibrations or
    // is refused; none crashes.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e;
    Fill(e);
    const std::vector<uint8_t> payload = CaliDoc::EncodeCalibrations(*e.Data());
    ASSERT_FALSE(payload.empty());
    std::vector<std::shared_ptr<Calibration>> list;
    ASSERT_TRUE(CaliDoc::DecodeCalibrations(payload, list));
    EXPECT_EQ(list.size(), 1u);
    for (size_t n = 0; n < payload.size(); n += 7) {
        std::vector<uint8_t> cut(payload.begin(), payload.begin() + long(n));
        std::vector<std::shared_ptr<Calibration>> got;
        if (CaliDoc::DecodeCalibrations(cut, got)) {
            for (const auto& c : got)
                EXPECT_NE(c, nullptr);
        }
    }
    EXPECT_FALSE(CaliDoc::DecodeCalibrations({}, list));
}

TEST(CaliDoc, EditMenuFollowsTheStandardsAndTheClipboard)
{
    // Without active data every item is off; with standards select and
    // copy are on, paste with the format on the clipboard.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e;
    e.doc->CreateXDocument();
    SV::Menu menu;
    for (uint16_t id = 1203; id <= 1209; ++id)
        menu.InsertItem(id, SV::String("item"));
    SV::Clipboard::Clear();
    e.doc->EditActivate(&menu);
    for (uint16_t id = 1203; id <= 1209; ++id)
        EXPECT_FALSE(menu.IsItemEnabled(id)) << id;
    e.doc->ActivateXDoc(nullptr, &e.eval.data);
    SetLine(e.First(), {1, 2}, 0, 1);
    e.doc->CopyToClipboard(*e.Data());
    e.doc->EditActivate(&menu);
    EXPECT_TRUE(menu.IsItemEnabled(1209));
    EXPECT_TRUE(menu.IsItemEnabled(1204));
    EXPECT_TRUE(menu.IsItemEnabled(1205));
    EXPECT_FALSE(menu.IsItemEnabled(1203));
    EXPECT_FALSE(menu.IsItemEnabled(1206));
    EXPECT_EQ(e.doc->EditCut(nullptr), 0);
    EXPECT_EQ(e.doc->EditCopy(nullptr), 1);
    EXPECT_EQ(e.doc->CopyData().size(), 1u);
    e.doc->DestroyXDocument();
}

TEST(CaliDoc, SettingsCarryTheEquationPerDocument)
{
    // SaveConfig writes each calibration's equation and standard parameter
    // under the items' names; LoadConfig reads the equation back, and the
    // unit and digits of user-defined standards.
    SV::TestSupport::EnsureApplication();
    KeyIni ini;
    CaliEvaluation e;
    e.First().SetEquationParam(EquationParam(9, EQUATION_FORCE_ZERO));
    e.doc->SaveConfig(e.eval.data, 0);
    EXPECT_EQ(e.doc->ReadKey(SV::String("EquationParameter.EquationId"), SV::String()).StdString(),
              "9");
    e.First().SetEquationParam(EquationParam(2));
    e.doc->WriteKey(SV::String("Unit"), SV::String("pmol"));
    e.doc->WriteKey(SV::String("Digits"), SV::String("3"));
    e.doc->LoadConfig(e.eval.data, 0);
    EXPECT_EQ(e.First().GetEquationParam().GetEquationId(), 9);
    EXPECT_TRUE(e.First().GetEquationParam().HasFlags(EQUATION_FORCE_ZERO));
    EXPECT_EQ(e.First().GetStdUnit().StdString(), "pmol");
    EXPECT_EQ(e.First().GetStdDigits(), 3);
    e.First().SetEquationParam(EquationParam(2));
    e.doc->LoadConfig(e.eval.data, GraphTableDoc::CONFIG_PRINT);
    EXPECT_EQ(e.First().GetEquationParam().GetEquationId(), 2) << "150: print settings only";
}
