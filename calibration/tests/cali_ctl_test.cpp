// The calibration control in a test program with main window: its panels
// follow the active evaluation, choosing method, standard list and
// equation changes the calibration (asking first), the equation panel's
// options, weights and information text, the settings, the standard-list
// editor, the equation commands' audit texts, and a screenshot.
#include "calibration/cali_ctl_panels.h"
#include "calibration/dlg_std_method.h"
#include "calibration/tests/cali_test_util.h"
#include "framework/tests/window_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace calitest;

namespace {

std::vector<std::string> Entries(const SV::ListBox* box)
{
    std::vector<std::string> e;
    for (uint16_t i = 0; i < box->GetEntryCount(); ++i)
        e.push_back(box->GetEntry(i).StdString());
    return e;
}

struct CaliCtlTest : ::testing::Test
{
    CaliCtlTest()
    {
        doc = new TestCaliDoc(true);
        app.GetXDocList()->Append(doc);
        doc->InitMenuIds(4300);
        doc->CreateXDocument();
        control = new TestCaliCtl;
        app.GetXCtlList()->Append(control);
        app.InitStudyMenu();
    }
    ~CaliCtlTest() override { doc->DestroyXDocument(); }

    XData* NewEvaluation()
    {
        XData* data = app.NewDoc(kCaliXId, nullptr, nullptr);
        if (!data) return nullptr;
        const auto& list = app.GetXDataList();
        if (std::find(list.begin(), list.end(), data) == list.end()) app.AddXData(data);
        app.ActivateData(data);
        return data;
    }
    bool Acquire() { return app.AcquireXCtl(control->GetFirstMenuId()); }
    CaliDocData* Data(XData* data) const
    {
        return dynamic_cast<CaliDocData*>(data->GetDocData(kCaliXId));
    }
    PanelCaliStd* Std() const { return control->GetStdPanel(); }
    PanelCaliEquation* Eq() const { return control->GetEquationPanel(); }
    void ChooseEquation(const char* name)
    {
        Eq()->GetEquationBox()->SelectEntry(SV::String(name));
        Eq()->SelectEquationHdl(Eq()->GetEquationBox());
    }

    WindowApp app;
    TestCaliDoc* doc = nullptr;
    TestCaliCtl* control = nullptr;
};

} // namespace

TEST_F(CaliCtlTest, NewEvaluationTakesTheCurrentMethodAndList)
{
    // A new evaluation's calibration gets method Quantity, list Std A with
    // its unit and digits, the default equation and the axis; the panels
    // show them.
    ASSERT_TRUE(Acquire());
    XData* data = NewEvaluation();
    ASSERT_NE(data, nullptr);
    control->InitData(*data, INITDATA_NEW);
    control->ActivateData(data);
    const Calibration& c = *Data(data)->GetCalibration(0);
    EXPECT_EQ(c.GetStdParam().GetMethodName().StdString(), "Quantity");
    EXPECT_EQ(c.GetStdParam().GetStdName().StdString(), "Std A");
    EXPECT_EQ(c.GetStdUnit().StdString(), "ng");
    EXPECT_EQ(c.GetStdDigits(), 2);
    EXPECT_EQ(c.GetEquationParam().GetEquationId(), 2);
    EXPECT_EQ(Data(data)->GetXName().StdString(), "Quantity");
    EXPECT_EQ(c.GetStdInfoList().GetCount(), 4) << "the list's values to assign from";
    ASSERT_NE(Std(), nullptr);
    EXPECT_EQ(Entries(Std()->GetStdBox()),
              (std::vector<std::string>{"user defined", "Std A", "Std B"}));
    EXPECT_EQ(Std()->GetStdBox()->GetSelectEntry().StdString(), "Std A");
    EXPECT_EQ(Entries(Std()->GetValueBox()),
              (std::vector<std::string>{"0.50", "1.00", "2.00", "4.00"}));
    EXPECT_EQ(Entries(Eq()->GetEquationBox()),
              (std::vector<std::string>{
                  "Linear Interpolation", "Linear Regression", "Hyperbolic Regression",
                  "Polynominal Approximation 3rd Degree", "Spline Interpolation Monotone",
                  "Polynominal Approximation 4th Degree"}));
    EXPECT_EQ(Eq()->GetEquationBox()->GetSelectEntry().StdString(), "Linear Regression");
    double v = 0;
    EXPECT_TRUE(control->GetNextValue(v));
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(Std()->GetValueBox()->GetSelectEntry().StdString(), "1.00");
}

TEST_F(CaliCtlTest, StandardListChoicesAskAndKeepOrClearTheStandards)
{
    // With standards, "user defined" keeps them (the method then has no
    // list); another list clears them after Yes; No changes nothing.
    ASSERT_TRUE(Acquire());
    XData* data = NewEvaluation();
    control->InitData(*data, INITDATA_NEW);
    control->ActivateData(data);
    Calibration& c = *Data(data)->GetCalibration(0);
    SetLine(c, {0.5, 1, 2}, 1, 10);
    std::vector<std::string> asked;
    short answer = SV::RET_YES;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        asked.push_back(m.aText.StdString());
        return answer;
    });
    Std()->GetStdBox()->SelectEntryPos(0);
    EXPECT_EQ(Std()->SelectStdHdl(Std()->GetStdBox()), 1);
    EXPECT_EQ(c.GetStdCount(), 3) << "user defined keeps the standards";
    EXPECT_TRUE(c.GetStdParam().IsUserDefined());
    EXPECT_EQ(control->GetMethodList()[0].GetCurrentIndex(), -1);
    ASSERT_EQ(asked.size(), 1u);
    // Regression: the list's values stayed offered after "user defined".
    EXPECT_EQ(Entries(Std()->GetValueBox()), std::vector<std::string>{})
        << "user defined offers no list's values";
    double next = 0;
    EXPECT_FALSE(control->GetNextValue(next)) << "nothing to assign from";

    answer = SV::RET_NO;
    Std()->GetStdBox()->SelectEntryPos(2);
    EXPECT_EQ(Std()->SelectStdHdl(Std()->GetStdBox()), 0);
    EXPECT_EQ(c.GetStdCount(), 3) << "refused";
    answer = SV::RET_YES;
    Std()->GetStdBox()->SelectEntryPos(2);
    EXPECT_EQ(Std()->SelectStdHdl(Std()->GetStdBox()), 1);
    EXPECT_EQ(c.GetStdCount(), 0) << "cleared";
    EXPECT_EQ(c.GetStdParam().GetStdName().StdString(), "Std B");
    EXPECT_EQ(c.GetStdUnit().StdString(), "pmol");
    EXPECT_EQ(Entries(Std()->GetValueBox()), (std::vector<std::string>{"10.0", "20.0", "50.0"}));
    EXPECT_EQ(Data(data)->GetXUnit().StdString(), "pmol") << "the axis follows";
}

TEST_F(CaliCtlTest, EquationPanelShowsTheOptionsOfEachEquation)
{
    // A polynomial offers "linear fit" (before the origin), the regression
    // "(0,0) origin" and weights, the hyperbolic regression weights only,
    // the interpolation the origin only. Choosing the equation already set
    // adds nothing to the undo history.
    ASSERT_TRUE(Acquire());
    XData* data = NewEvaluation();
    control->InitData(*data, INITDATA_NEW);
    control->ActivateData(data);
    SetLine(*Data(data)->GetCalibration(0), {0.5, 1, 2, 4, 8}, 1, 10);
    struct Case
    {
        const char* name;
        const char* option; // null: hidden
        bool weights;
    };
    const Case cases[] = {
        {"Polynominal Approximation 3rd Degree", "linear fit", true},
        {"Linear Regression", "(0,0) origin", true},
        {"Hyperbolic Regression", nullptr, true},
        {"Linear Interpolation", "(0,0) origin", false},
    };
    for (const Case& k : cases) {
        ChooseEquation(k.name);
        EXPECT_EQ(Data(data)->GetCalibration(0)->GetEquationInfo()->GetName(), std::string(k.name));
        EXPECT_EQ(Eq()->GetOptionBox()->IsVisible(), k.option != nullptr) << k.name;
        if (k.option) {
            EXPECT_EQ(Eq()->GetOptionBox()->GetText().StdString(), k.option) << k.name;
        }
        EXPECT_EQ(Eq()->GetWeightedBox()->IsVisible(), k.weights) << k.name;
        EXPECT_EQ(Eq()->GetWeightBox()->IsVisible(), k.weights) << k.name;
    }
    UndoBuffer& undo = data->GetUndoBuffer();
    const size_t before = undo.PastSize();
    ChooseEquation("Linear Interpolation");
    EXPECT_EQ(undo.PastSize(), before) << "nothing changed";

    // Weighting 1/X squared through the check box and the list.
    ChooseEquation("Linear Regression");
    Eq()->GetWeightedBox()->Check(true);
    Eq()->SelectWeightReciprocalHdl(Eq()->GetWeightedBox());
    Eq()->GetWeightBox()->SelectEntryPos(1);
    Eq()->SelectWeightHdl(Eq()->GetWeightBox());
    const EquationParam& p = Data(data)->GetCalibration(0)->GetEquationParam();
    EXPECT_TRUE(p.HasFlags(EQUATION_WEIGHTED));
    EXPECT_EQ(p.GetWeight(), 1);
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Change Calibration Curve");
    undo.Undo();
    EXPECT_EQ(Data(data)->GetCalibration(0)->GetEquationParam().GetWeight(), 0);
}

TEST_F(CaliCtlTest, InformationTextShowsDeterminationInterceptAndWarnings)
{
    // A regression shows r² (the 1D flags show no intercept); non-monotone
    // standards add their warning; no standards hide the text; with flag
    // 0x10 the intercept follows.
    ASSERT_TRUE(Acquire());
    XData* data = NewEvaluation();
    control->InitData(*data, INITDATA_NEW);
    control->ActivateData(data);
    Calibration& c = *Data(data)->GetCalibration(0);
    SetLine(c, {1, 2, 4}, 10, 5);
    Eq()->InvalidateWarn();
    EXPECT_TRUE(Eq()->GetWarnText()->IsVisible());
    EXPECT_EQ(Eq()->GetWarnText()->GetText().StdString(), "Coeff. of Determ. r\xB2 = 1.000000\n");
    const double x[] = {1, 2, 3}, y[] = {1, 3, 2};
    c.SetStd(x, y, 3, false);
    Eq()->InvalidateWarn();
    EXPECT_NE(Eq()->GetWarnText()->GetText().StdString().find("\n  standard not monoton"),
              std::string::npos);
    EXPECT_NE(Eq()->GetWarnText()->GetText().StdString().find("Warning:"), std::string::npos);
    c.SetStd(nullptr, nullptr, 0, false);
    Eq()->InvalidateWarn();
    EXPECT_FALSE(Eq()->GetWarnText()->IsVisible());
    control->SetControlFlags(0x1BE);
    SetLine(c, {1, 2, 4}, 10, 5);
    Eq()->InvalidateWarn();
    EXPECT_EQ(Eq()->GetWarnText()->GetText().StdString(),
              "Coeff. of Determ. r\xB2 = 1.000000\nIntercept x = -2.0000\n");
}

TEST_F(CaliCtlTest, SettingsRoundTripUnderOneKeySetAndReadTheOldNames)
{
    // SaveConfig writes collection.item keys, which LoadConfig reads back;
    // the names of older settings ("StdList", "Equation") still load.
    SV::Config config(SV::String((std::string(std::getenv("HOME")) + "/cali-ctl.ini").c_str()));
    XAppExtension::SetPreferences(&config);
    XData* data = NewEvaluation();
    control->InitData(*data, INITDATA_NEW);
    Calibration& c = *Data(data)->GetCalibration(0);
    StdParam p = c.GetStdParam();
    p.SetStdName(SV::String("Std B"));
    c.SetStdParam(p);
    c.SetEquationParam(EquationParam(9));
    control->SaveConfig(*data, -1);
    EXPECT_EQ(control->ReadKey(SV::String("StdParameter.StdList"), SV::String()).StdString(),
              "Std B");
    control->LoadConfig(*data, -1);
    EXPECT_EQ(control->GetMethodList()[0].GetCurrentStdValueList()->GetName().StdString(), "Std B");
    EXPECT_EQ(control->GetMethodList()[0].GetEquationId(), 9);

    SV::Config old(SV::String((std::string(std::getenv("HOME")) + "/cali-old.ini").c_str()));
    XAppExtension::SetPreferences(&old);
    control->WriteKey(SV::String("StdParameter.MethodName"), SV::String("quantity"));
    control->WriteKey(SV::String("StdList"), SV::String("Std A"));
    control->WriteKey(SV::String("Equation"), SV::String("Hyperbolic Regression"));
    control->LoadConfig(*data, -1);
    EXPECT_EQ(control->GetMethodList()[0].GetCurrentStdValueList()->GetName().StdString(), "Std A");
    EXPECT_EQ(control->GetMethodList()[0].GetEquationId(), 4);
    XAppExtension::SetPreferences(nullptr);
}

TEST_F(CaliCtlTest, EditingTheStandardListsWritesTheFileAndRefillsThePanel)
{
    // OK of the editor writes the module's file into the configuration
    // folder, the control reads it back and the panel shows the new list;
    // Cancel changes nothing.
    ASSERT_TRUE(Acquire());
    XData* data = NewEvaluation();
    control->InitData(*data, INITDATA_NEW);
    control->ActivateData(data);
    SV::DialogTestHook::Answers answers;
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_CANCELBUTTON, 1); });
    EXPECT_FALSE(control->CmdEditStdList());
    answers.OnDialog([](SV::ModalDialog& d) {
        auto& editor = dynamic_cast<DlgStdMethod&>(d);
        editor.AddStd(nullptr);
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 13)->SetText(SV::String("Std C"));
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 16)->SetText(SV::String("fmol"));
        d.GetControl<SV::MultiLineEdit>(SV::RSC_MULTILINEEDIT, 28)->SetText(SV::String("5\n9\n"));
        editor.OkStd(nullptr);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ASSERT_TRUE(control->CmdEditStdList());
    EXPECT_TRUE(std::filesystem::exists(control->GetMethodFilePath().StdString()));
    EXPECT_EQ(Entries(Std()->GetStdBox()),
              (std::vector<std::string>{"user defined", "Std A", "Std B", "Std C"}));
    EXPECT_EQ(Data(data)->GetCalibration(0)->GetStdParam().GetStdName().StdString(), "Std C");
    EXPECT_EQ(Entries(Std()->GetValueBox()), (std::vector<std::string>{"5", "9"})) << "0 digits";

    // A new control of the module reads the file in its constructor.
    TestCaliCtl again;
    ASSERT_EQ(again.GetMethodList()[0].GetCount(), 3);
    std::filesystem::remove(control->GetMethodFilePath().StdString());
}

TEST_F(CaliCtlTest, ADamagedStandardMethodsFileIsToldOnce)
{
    // A standard methods file cut in its second list is read up to the
    // damage, and the user is told so, once: reading it again says nothing
    // more; a whole file says nothing.
    const std::string folder =
        std::filesystem::path(control->GetMethodFilePath().StdString()).parent_path().string();
    ASSERT_FALSE(folder.empty());
    const std::string whole = "METHOD\n{\nNAME=\"Quantity\";\nALIAS=\"Quantity\";\nFLAGS=5;\n"
                              "INDEX=0;\nSTANDARD\n{\nNAME=\"Std A\";\nUNIT=\"ng\";\n"
                              "DIGITS=2;\nINDEX=0;\nVALUES\n{\n1.0,\n2.0,\n\n}\n}\n"
                              "STANDARD\n{\nNAME=\"Std C\";\nUNIT=\"fmol\";\nDIGITS=0;\n"
                              "INDEX=0;\nVALUES\n{\n5.0,\n9.0,\n\n}\n}\n}\n";
    std::vector<std::string> told;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        told.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    const std::string file = control->GetMethodFilePath().StdString();
    ASSERT_TRUE(VexaTest::WriteFile(file, whole));
    control->LoadMethodList();
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(control->GetMethodList()[0].GetCount(), 2);
    ASSERT_TRUE(VexaTest::WriteFile(file, whole.substr(0, whole.find("9.0"))));
    control->LoadMethodList();
    ASSERT_EQ(told.size(), 1u) << "the damage is told";
    EXPECT_NE(told[0].find("damaged"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(file), std::string::npos) << told[0];
    control->LoadMethodList();
    EXPECT_EQ(told.size(), 1u) << "once";
    std::filesystem::remove(file);
}

TEST(CaliEquationCommand, AuditTextsNameTheCalibrationKind)
{
    // In GxP mode the change is written to the trail (data id 3, tag 0,
    // to be confirmed); a refusal changes nothing; undo and redo swap.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e(0x7);
    e.First().SetEquationParam(EquationParam(2));
    SetEquationIdCommand command(e.eval.data, e.Data(), 21, 0, 1);
    ASSERT_TRUE(command.Do());
    EXPECT_EQ(e.First().GetEquationParam().GetEquationId(), 1);
    ASSERT_EQ(e.eval.Part()->trails.size(), 1u);
    const AuditTrailInfo& info = e.eval.Part()->trails[0];
    EXPECT_EQ(info.GetTag(), 3);
    ASSERT_EQ(info.Changes().size(), 1u);
    EXPECT_EQ(info.GetChange(0).tag, 0);
    EXPECT_TRUE(info.GetChange(0).confirm);
    EXPECT_EQ(info.GetChange(0).text.StdString(),
              "Quantity Calibration: equation 'Linear Regression' changed to 'Linear "
              "Interpolation'");
    e.eval.data.GetUndoBuffer().Undo();
    EXPECT_EQ(e.First().GetEquationParam().GetEquationId(), 2);
    e.eval.data.GetUndoBuffer().Redo();
    EXPECT_EQ(e.First().GetEquationParam().GetEquationId(), 1);

    e.eval.Part()->refuse = true;
    SetEquationFlagsCommand origin(e.eval.data, e.Data(), 30, 0, EQUATION_FORCE_ZERO, true);
    EXPECT_FALSE(origin.Do());
    EXPECT_FALSE(e.First().GetEquationParam().HasFlags(EQUATION_FORCE_ZERO));
    EXPECT_EQ(e.eval.Part()->trails.back().GetChange(0).tag, 1) << "run-length tag";
    EXPECT_EQ(e.eval.Part()->trails.back().GetChange(0).text.StdString(),
              "Runlength Calibration: equation 'Linear Interpolation' changed to 'Linear "
              "Interpolation, (0,0) origin'");
    SetEquationWeightCommand other(e.eval.data, e.Data(), 99, 0, 1);
    EXPECT_TRUE(other.Do()) << "other ids write no text";
}

TEST_F(CaliCtlTest, Screenshot)
{
    // The control beside the calibration document of an evaluation with
    // five standards: curve, table and panels.
    ASSERT_TRUE(Acquire());
    XData* data = NewEvaluation();
    ASSERT_NE(data, nullptr);
    control->InitData(*data, INITDATA_NEW);
    CaliDocData* d = Data(data);
    std::vector<double> x{0.5, 1, 2, 4}, y{5.8, 11.1, 20.4, 41.7};
    std::vector<long> ids{1, 2, 3, 4};
    d->ChangeStdsAndIds(0, x, y, ids);
    d->SetYAxis(SV::String("Intensity"), SV::String("counts"), 0, 1.0);
    d->InitData(*data, INITDATA_IMPORTED);
    control->ActivateData(data);
    app.ShowDocData(kCaliXId, data);
    app.window->Resize();
    if (XDocWin* w = data->GetDocWindow(kCaliXId))
        w->SetPosSizePixel(SV::T_POINT<short>(10, 10), SV::T_SIZE<short>(560, 520));
    SV::TestSupport::ProcessEvents();
    ASSERT_NE(d->GetTableWindow(), nullptr);
    d->InitReportHeader();
    if (XDocWin* w = data->GetDocWindow(kCaliXId)) w->Invalidate();
    SV::TestSupport::ProcessEvents();
    const char* dir = std::getenv("VEXA_SCREENSHOT_DIR");
    const std::string path =
        std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/calibration_control.png";
    EXPECT_TRUE(SV::TestSupport::GrabToPng(*app.window, path.c_str()));
    // The column shows every panel's texts and tools whole, the curve's
    // result lines among them.
    EXPECT_NE(Eq()->GetWarnText()->GetText().Search(SV::String("r\xB2 = 0.999")),
              SV::STRING_NOTFOUND);
    ASSERT_NE(control->GetMenuWindow(), nullptr);
    for (const std::string& finding : SV::TestSupport::FindUnreadable(*control->GetMenuWindow()))
        ADD_FAILURE() << finding;
    // For trying the control by hand (or with xdotool) on a real display:
    // the program keeps running its event loop for that many seconds.
    if (const char* s = std::getenv("VEXA_INTERACTIVE_SECONDS"))
        SV::TestSupport::ProcessEventsUntil([] { return false; }, std::atoi(s) * 1000);
}

TEST(CaliEquationCommand, UndoAfterTheCalibrationPartIsGoneDoesNothing)
{
    // The study change removes the calibration part from the evaluation:
    // its equation change can be neither undone nor redone, and goes.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e;
    e.First().SetEquationParam(EquationParam(2));
    ASSERT_TRUE(SetEquationIdCommand(e.eval.data, e.Data(), 21, 0, 1).Do());
    ASSERT_TRUE(SetEquationIdCommand(e.eval.data, e.Data(), 21, 0, 3).Do());
    UndoBuffer& undo = e.eval.data.GetUndoBuffer();
    undo.Undo();
    ASSERT_EQ(e.First().GetEquationParam().GetEquationId(), 1);
    e.eval.data.DeleteData(kCaliXId);
    ASSERT_EQ(e.Data(), nullptr);
    undo.Redo();
    undo.Undo();
    EXPECT_EQ(undo.PastSize(), 0u);
    EXPECT_EQ(undo.FutureSize(), 0u);
}

TEST(CaliCtlFirstStart, AFreshConfigurationGetsTheShippedStandardListsAtTheFirstRead)
{
    // On a first start the configuration folder holds no standard methods
    // file yet: the control's first read puts the installation's copy
    // there, so its lists are offered at once. This test program stands
    // where the program does: the build's "config" beside bin/ is the
    // installation's.
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::filesystem::path shipped = bin.parent_path() / "config" / "d1-quant.std";
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped << " is made by the build";
    WindowApp app;
    app.InitXApp((bin / "vexa510").c_str());
    const std::filesystem::path local =
        std::filesystem::path(app.GetConfigPath().StdString()) / "d1-quant.std";
    ASSERT_NE(local.parent_path(), shipped.parent_path());
    std::filesystem::remove(local);

    TestCaliCtl fresh;
    fresh.SetConfigFolder(SV::String());
    fresh.LoadMethodList();
    ASSERT_TRUE(std::filesystem::exists(local));
    EXPECT_EQ(std::filesystem::file_size(local), std::filesystem::file_size(shipped));
    ASSERT_GT(fresh.GetMethodList().GetCount(), 0);
    ASSERT_GT(fresh.GetMethodList()[0].GetCount(), 0);
    EXPECT_EQ(fresh.GetMethodList()[0][0].GetName().StdString(), "Dilution Series")
        << "the shipped lists, not the test control's own";
    std::filesystem::remove(local);
    app.ShutDown();
}
