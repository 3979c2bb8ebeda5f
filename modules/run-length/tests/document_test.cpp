// The run-length document with a calibrated gel: the import of another
// evaluation's calibration (copies, so that changing it leaves the source
// alone) by the clipboard token that only an open evaluation of this
// process carries; the prompt that asks for the clicked band only; the
// entry of the selected bands' values; the table's rows and columns,
// printed to PDF (pdftotext) and exported as text (csv) and Excel (xlrd);
// the settings; the drawing panel.
#include "modules/run-length/tests/runlen_fixture.h"

#include "base/persist/loader.h"
#include "calibration/cali_std_value_list.h"
#include "framework/tests/print_test_util.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/graph_table_print.h"
#include "graphtable/documents/table_print.h"
#include "gui/numeric_ctl.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "modules/run-length/runlen_dialogs.h"
#include "platform/sv/button.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/printer.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace rltest;

const std::vector<double> kSamples{9000, 3500, 1200, 600};

class Document : public RunlenTest
{
protected:
    Document() : printer(SV::String(SV::Printer::PDF_PRINTER_NAME)), job(&printer, false)
    {
        SV::TestSupport::EnsureApplication();
        job.InitJob(SV::T_RECTANGLE<short>(0, 0, 1999, 2799),
                    SV::T_RECTANGLE<short>(0, 0, 2799, 1999));
    }
    // The collected pages printed to a PDF and read back by pdftotext.
    std::string Printed(const std::string& name)
    {
        const std::string pdf = dir / name;
        printer.SetPrintFile(d1test::S(pdf));
        const unsigned short pages = job.GetPrintList().BuildPages();
        EXPECT_GE(pages, 1);
        EXPECT_EQ(job.Print(&printer, 1, pages), 0);
        std::string text;
        for (const std::string& page : printtest::PdfPagesText(pdf))
            text += page;
        job.GetPrintList().Clear();
        return text;
    }
    // A gel with a marker lane at 30 (standards set, fragment sizes in bp)
    // and a sample lane at 100.
    XData* CalibratedGel(const std::string& name, LaneIndex& marker, LaneIndex& sample)
    {
        XData* data = NewGel(name);
        marker = AddLadder(data, 30);
        std::vector<double> positions;
        for (double s : kSamples)
            positions.push_back(PositionOf(s));
        sample = AddLane(data, 100, positions, "Sample");
        CaliStdValueList list(SV::String("Ladder"), SV::String("bp"), 0);
        for (double s : Ladder())
            list.Add(s);
        list.SetCurrentIndex(0);
        SelectRunlenMethodCommand method(*data, Runlen(data), 30, SV::String("Fragment Size"),
                                         SV::String("Fragment Size"), &list);
        EXPECT_TRUE(method.Do());
        UseEquation(data, 4);
        SetLadderStandards(data, marker);
        return data;
    }
    // A prompt command whose question can be started for a band directly.
    struct Prompt : ImagePromptRStdCommand
    {
        Prompt(XData& data) : ImagePromptRStdCommand(data, nullptr) {}
        bool Ask(const MultipleIndex& band) { return PromptRStdCommand::Prompt(band); }
    };
    SV::Printer printer;
    XPrintJob job;
};

TEST_F(Document, ImportedCalibrationIsACopyThatLeavesTheSourceAlone)
{
    // The sample evaluation takes the marker evaluation's calibration from
    // the clipboard: its own bands get the known sizes from the imported
    // standard lane; clearing and changing its calibration afterwards leaves
    // the source's calibration, standards and band values as they were.
    LaneIndex marker = 0, sample = 0;
    XData* source = CalibratedGel("a.tif", marker, sample);
    XData* target = NewGel("b.tif");
    std::vector<double> positions;
    for (double s : kSamples)
        positions.push_back(PositionOf(s));
    const LaneIndex own = AddLane(target, 100, positions, "Own");

    EXPECT_EQ(target->GetData(30), static_cast<void*>(static_cast<CaliGraphData*>(Runlen(target))))
        << "the 1D document and the calibration control read the part as its calibration graph";
    ASSERT_TRUE(runlen->CopyToClipboard(source));
    ASSERT_TRUE(runlen->PasteFromClipboard(target));
    RunlenImportDocData* import = RunlenAccess::GetImportDocData(target);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->GetImport().StateGet(), RunlenImportData::STATE_MERGED);
    EXPECT_NE(Runlen(target)->GetCalibration(0).get(), Runlen(source)->GetCalibration(0).get())
        << "the target works with copies";
    EXPECT_EQ(import->GetImport().GetOriginalLaneList().GetCount(), 1) << "the marker lane only";
    runlen->LoadConfig(*target, 0);
    EXPECT_EQ(Runlen(target)->GetLaneData(), &import->GetImport().GetMergedLaneData())
        << "the settings read again keep the merge";
    for (size_t k = 0; k < kSamples.size(); ++k) {
        const Peak& band = BandAt(target, own, PeakIndex(k));
        ASSERT_TRUE(band.IsRCalibrated()) << k;
        EXPECT_NEAR(band.GetRunlength(), kSamples[k], kSamples[k] * 0.015) << k;
    }

    const ::Calibration before = Runlen(source)->GetCali();
    const double sampleValue = BandAt(source, sample, 0).GetRunlength();
    Runlen(target)->GetCali().SetStdUnit(SV::String("kb"));
    Runlen(target)->SetEquationParameter(EquationParam(1));
    Runlen(target)->GetCali().ClearFlags(RUNLEN_DRAW_ON_IMAGE);
    (void)Runlen(target)->GetCali().SetStd(XYArray(XY_X_VALUES | XY_Y_VALUES));
    Runlen(target)->ClearCalibration();

    const ::Calibration& after = Runlen(source)->GetCali();
    EXPECT_EQ(after.GetEquationParam().GetEquationId(), 4);
    EXPECT_EQ(after.GetStdUnit().StdString(), before.GetStdUnit().StdString());
    EXPECT_EQ(after.GetFlags(), before.GetFlags());
    EXPECT_EQ(after.GetStdCount(), before.GetStdCount());
    EXPECT_EQ(Runlen(source)->PeakCount(PEAK_FLAG_RSTD, true, true), long(Ladder().size()));
    EXPECT_DOUBLE_EQ(BandAt(source, sample, 0).GetRunlength(), sampleValue);
    EXPECT_EQ(RunlenAccess::GetImportDocData(target), nullptr)
        << "clearing an imported calibration drops the import";
}

TEST_F(Document, ClipboardEntryIsFollowedOnlyToAnOpenEvaluationOfThisProcess)
{
    // An entry holding an object's address (the old 4-byte form), a token of
    // another process and the token of an evaluation closed meanwhile are
    // refused without touching the evaluation; the token of an open one is
    // followed.
    LaneIndex marker = 0, sample = 0;
    XData* source = CalibratedGel("a.tif", marker, sample);
    XData* target = NewGel("b.tif");
    const uint32_t format = runlen->GetRunlenFormat();
    ASSERT_NE(format, 0u);

    XData* address = source;
    ASSERT_TRUE(SV::Clipboard::CopyData(&address, uint32_t(sizeof address), format));
    EXPECT_FALSE(runlen->PasteFromClipboard(target));

    ASSERT_TRUE(runlen->CopyToClipboard(source));
    std::vector<uint8_t> token = SV::Clipboard::PasteData(format);
    ASSERT_EQ(token.size(), 16u);
    EXPECT_EQ(RunlenDoc::EvaluationOfToken(token), source);
    std::vector<uint8_t> foreign = token;
    foreign[0] ^= 0x5A;
    EXPECT_EQ(RunlenDoc::EvaluationOfToken(foreign), nullptr) << "another process's session";
    token.pop_back();
    EXPECT_EQ(RunlenDoc::EvaluationOfToken(token), nullptr) << "a short entry";

    XData* closed = NewGel("c.tif");
    ASSERT_TRUE(runlen->CopyToClipboard(closed));
    app.RemoveXData(closed);
    owned.erase(std::find(owned.begin(), owned.end(), closed));
    delete closed;
    EXPECT_FALSE(runlen->PasteFromClipboard(target)) << "the evaluation is gone";
    const RunlenImportDocData* import = RunlenAccess::GetImportDocData(target);
    EXPECT_TRUE(!import || import->GetImport().StateGet() == RunlenImportData::STATE_NONE);

    ASSERT_TRUE(runlen->CopyToClipboard(source));
    EXPECT_TRUE(runlen->PasteFromClipboard(target));
}

TEST_F(Document, PromptAsksForTheClickedBandOnlyAndAppliesItsAnswer)
{
    // With several bands selected the prompt shows one question, for the
    // band clicked, and that band gets the answer; the other selected bands
    // keep what they had.
    XData* data = NewGel();
    const LaneIndex marker = AddLadder(data, 30);
    UseEquation(data, 4);
    for (PeakIndex k : {0, 2, 4})
        List(data).GetLaneAt(marker)->GetImgProfile(0)->PeakListRef().GetPeakAt(k).AddFlags(
            PEAK_FLAG_SELECTED);
    std::vector<std::string> asked;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* dialog = dynamic_cast<RunlenDlgEnterStds*>(&d);
        ASSERT_NE(dialog, nullptr);
        asked.push_back(dialog->GetPeakLine().StdString());
        d.GetControl<FloatField>(SV::RSC_EDIT, 1)->SetValue(4321.0);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    Prompt prompt(*data);
    ASSERT_TRUE(prompt.Ask(MultipleIndex(marker, 0, 2)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Set standard of 3. peak");
    EXPECT_DOUBLE_EQ(BandAt(data, marker, 2).GetRStd(), 4321.0);
    EXPECT_FALSE(BandAt(data, marker, 0).IsRStd());
    EXPECT_FALSE(BandAt(data, marker, 4).IsRStd());
}

TEST_F(Document, EnterStandardsOffersEachSelectedBandAndGoesOnAfterCancel)
{
    // Three selected bands: the first is cancelled (it stays), the second
    // set, the third cleared after it was a standard; the "internal" mark
    // follows OK and Clear whatever the box shows.
    XData* data = NewGel();
    const LaneIndex marker = AddLadder(data, 30);
    SetLadderStandards(data, marker);
    const auto band = [&](PeakIndex k) -> Peak& {
        return List(data).GetLaneAt(marker)->GetImgProfile(0)->PeakListRef().GetPeakAt(k);
    };
    for (PeakIndex k : {1, 3, 5})
        band(k).AddFlags(PEAK_FLAG_SELECTED);
    Runlen(data)->SyncLaneSelection(*Lanes(data));
    int n = 0;
    std::vector<std::string> lines;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dialog = dynamic_cast<RunlenDlgEnterStds&>(d);
        lines.push_back(dialog.GetProfileLine().StdString() + " / " +
                        dialog.GetPeakLine().StdString());
        if (n == 0) d.PressButton(SV::RSC_CANCELBUTTON, 1);
        if (n == 1) {
            d.GetControl<FloatField>(SV::RSC_EDIT, 1)->SetValue(123.0);
            d.PressButton(SV::RSC_OKBUTTON, 1);
        }
        if (n == 2) d.PressButton(SV::RSC_PUSHBUTTON, 3);
        ++n;
    });
    ASSERT_TRUE(runlen->EnterStandards(data, 0));
    ASSERT_EQ(n, 3) << "one question per selected band";
    EXPECT_EQ(lines[0], "in 1. profile [Marker] / Set standard of 2. peak");
    EXPECT_DOUBLE_EQ(band(1).GetRStd(), Ladder()[1]) << "cancelled";
    EXPECT_DOUBLE_EQ(band(3).GetRStd(), 123.0);
    EXPECT_TRUE(band(3).HasAllFlags(0x200));
    EXPECT_FALSE(band(5).IsRStd()) << "cleared";
    EXPECT_FALSE(band(5).HasSomeFlags(0x200));
}

TEST_F(Document, TableRowsColumnsPrintAndExport)
{
    // One row per standard band; the standard columns are named after the
    // method's value and carry its unit. Printed to PDF, pdftotext finds the
    // header and every standard value; the text export read by csv and the
    // Excel export read by xlrd hold the same values.
    LaneIndex marker = 0, sample = 0;
    XData* data = CalibratedGel("a.tif", marker, sample);
    RunlenDocData* d = Runlen(data);
    (void)d->InitReport();
    ASSERT_EQ(d->GetRowCount(), int32_t(Ladder().size()));
    const XColumn* std = d->GetColumns().ColumnById(17);
    ASSERT_NE(std, nullptr);
    EXPECT_EQ(std->GetName().StdString(), "Std. Fragment Size");
    EXPECT_EQ(d->GetColumns().ColumnById(18)->GetName().StdString(), "Recalc. Fragment Size");

    TablePrintInfo info;
    ASSERT_TRUE(d->CollectTablePages(&job.GetPrintList(), info));
    const std::string text = Printed("table.pdf");
    EXPECT_NE(text.find("Std. Fragment Size"), std::string::npos) << text;
    for (const char* value : {"10000", "8000", "500"})
        EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;

    const std::string xls = dir / "table.xls";
    ASSERT_TRUE(runlen->ExportDoc(*data, d1test::S(xls), SV::String(GraphTableDoc::FILTER_EXCEL)));
    const VexaTest::ProgramResult x = d1test::Python(
        dir,
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "h = [c.value for c in s.row(0)]\n"
        "i = [k for k, v in enumerate(h) if str(v).startswith('Std. Fragment')]\n"
        "if not i: sys.exit('no standard column in %r' % h)\n"
        "print('VALUES', ' '.join('%g' % s.cell_value(r, i[0]) for r in range(1, s.nrows)))\n",
        {xls});
    ASSERT_TRUE(x.Succeeded()) << x;
    std::istringstream values(x.output.substr(x.output.find("VALUES") + 6));
    std::vector<double> read;
    for (double v = 0; values >> v;)
        read.push_back(v);
    std::vector<double> sorted = read, ladder = Ladder();
    std::sort(sorted.begin(), sorted.end());
    std::sort(ladder.begin(), ladder.end());
    EXPECT_EQ(sorted, ladder) << x.output;

    const std::string txt = dir / "table.txt";
    answers.OnDialog([](SV::ModalDialog& dialog) { dialog.PressButton(SV::RSC_OKBUTTON, 1); });
    ASSERT_TRUE(runlen->ExportDoc(*data, d1test::S(txt), SV::String(GraphTableDoc::FILTER_TEXT)));
    const VexaTest::ProgramResult t = d1test::Python(
        dir,
        "import sys, csv\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='cp1252'), "
        "delimiter='\\t'))\n"
        "head = [r for r in rows if any(c.startswith('Std. Fragment') for c in r)]\n"
        "if not head: sys.exit('no standard column in %r' % rows[:3])\n"
        "head = head[0]\n"
        "i = [k for k, c in enumerate(head) if c.startswith('Std. Fragment')][0]\n"
        "body = rows[rows.index(head) + 1:]\n"
        "print('VALUES', ' '.join(r[i] for r in body if len(r) > i and r[i].strip()))\n",
        {txt});
    ASSERT_TRUE(t.Succeeded()) << t;
    std::istringstream texts(t.output.substr(t.output.find("VALUES") + 6));
    std::vector<double> fromText;
    for (double v = 0; texts >> v;)
        fromText.push_back(v);
    std::sort(fromText.begin(), fromText.end());
    EXPECT_EQ(fromText, ladder) << t.output;
}

TEST_F(Document, regressionPrintedPositionsShowOnePixel)
{
    // At 250 dpi a position in inches needs three decimals: printed at the
    // column's one the marker bands 0.1 inch (25 pixels) apart read alike.
    // The printed table gives every band its row's position to the pixel;
    // millimetres of 0.1 mm keep one decimal; a finer choice stays.
    LaneIndex marker = 0, sample = 0;
    XData* data = CalibratedGel("a.tif", marker, sample);
    RunlenDocData* d = Runlen(data);
    d->SetPixelLength(XLength(XUNIT_INCH, 25.4 / 250, 25.4 / 250));
    (void)d->InitReport();
    XColumn* position = d->GetColumns().ColumnById(6);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetPrecision(), 3);
    TablePrintInfo info;
    ASSERT_TRUE(d->CollectTablePages(&job.GetPrintList(), info));
    const std::string text = Printed("positions.pdf");
    for (double size : Ladder()) {
        char want[32];
        std::snprintf(want, sizeof want, "%.3f", std::lround(PositionOf(size)) / 250.0);
        EXPECT_NE(text.find(want), std::string::npos) << size << " bp at " << want << "\n" << text;
    }
    d->SetPixelLength(XLength(XUNIT_MM, 0.1, 0.1));
    position->ChangePrecision(1);
    d->UpdateReportColumns(0);
    EXPECT_EQ(position->GetPrecision(), 1);
    position->ChangePrecision(5);
    d->SetPixelLength(XLength(XUNIT_INCH, 25.4 / 250, 25.4 / 250));
    EXPECT_EQ(position->GetPrecision(), 5);
}

TEST_F(Document, GraphAndTablePrintOneGroupPerStandardLane)
{
    // Graph and table together: each standard lane's group is titled with
    // the lane's name, only standard lanes print, and the table height of a
    // lane without standards is four lines.
    LaneIndex marker = 0, sample = 0;
    XData* data = CalibratedGel("a.tif", marker, sample);
    RunlenDocData* d = Runlen(data);
    GraphTablePrintInfo info;
    ASSERT_TRUE(d->CollectGraphTablePages(&job.GetPrintList(), info));
    EXPECT_EQ(info.GetGraph().GetIndex(), -1);
    EXPECT_EQ(info.GetTable().GetIndex(), -1);
    const std::string text = Printed("both.pdf");
    EXPECT_NE(text.find("Profile: Marker"), std::string::npos) << text;
    EXPECT_EQ(text.find("Profile: Sample"), std::string::npos) << "no standards, no group";

    TablePrintInfo table;
    table.SetIndex(d->GetRIndexById(List(data).GetLaneAt(sample)->GetId()));
    table.SetTitle(SV::String());
    const short empty = d->GetPrintTableHeight(&job.GetPrintList(), table);
    table.SetIndex(d->GetRIndexById(List(data).GetLaneAt(marker)->GetId()));
    const short full = d->GetPrintTableHeight(&job.GetPrintList(), table);
    EXPECT_GT(empty, 0);
    EXPECT_EQ(full * 4, empty * int(Ladder().size() + 4)) << "rows + 4 lines";
}

TEST_F(Document, SettingsAreWrittenAndReadBack)
{
    // The document's keys hold the drawing switches, label heights and
    // direction; reading them back sets them, a height of 0 keeps the
    // current one and a missing direction is vertical.
    XData* data = NewGel();
    RunlenDocData* d = Runlen(data);
    d->GetCali().ClearFlags(RUNLEN_DRAW_ON_IMAGE);
    d->GetCali().AddFlags(RUNLEN_DRAW_GRID);
    d->SetFontHeight(0, 9, 2);
    (void)d->ChangeApply(RLEN_HORIZONTAL);
    runlen->SaveConfig(*data, 0);
    EXPECT_EQ(runlen->ReadKey(SV::String("DrawOnImage"), SV::String()).StdString(), "0");
    EXPECT_EQ(runlen->ReadKey(SV::String("DrawGrid"), SV::String()).StdString(), "1");
    EXPECT_EQ(runlen->ReadKey(SV::String("ImageFontSize"), SV::String()).StdString(), "9");
    EXPECT_EQ(runlen->ReadKey(SV::String("Direction"), SV::String()).StdString(), "3");

    runlen->WriteKey(SV::String("DrawOnImage"), SV::String("1"));
    runlen->WriteKey(SV::String("LaneFontSize"), SV::String("0"));
    runlen->WriteKey(SV::String("Direction"), SV::String(""));
    d->SetFontHeight(1, 7, 2);
    (void)d->ChangeApply(RLEN_VERTICAL);
    runlen->LoadConfig(*data, 0);
    EXPECT_TRUE(d->GetCali().HasAllFlags(RUNLEN_DRAW_ON_IMAGE));
    EXPECT_EQ(d->GetFontHeight(0), 9);
    EXPECT_EQ(d->GetFontHeight(1), 7) << "0 keeps the current height";
    EXPECT_EQ(d->GetApply(), RLEN_VERTICAL);
}

TEST_F(Document, DrawingPanelSetsOnlyItsOwnFlagAndHeight)
{
    // The image panel and the lane panel each switch their own flag; a
    // height of 0 is stored as 0 and becomes 6 again at the next
    // initialisation.
    XData* data = NewGel();
    RunlenDocData* d = Runlen(data);
    SV::Window parent(nullptr, 0);
    std::unique_ptr<DlgPanelWindow> image(runlen->GetPanelWindow(&parent, 10, 1100));
    std::unique_ptr<DlgPanelWindow> lanes(runlen->GetPanelWindow(&parent, 20, 1100));
    auto* i = dynamic_cast<RunlengthOverlaySetup*>(image.get());
    auto* l = dynamic_cast<RunlengthOverlaySetup*>(lanes.get());
    ASSERT_NE(i, nullptr);
    ASSERT_NE(l, nullptr);
    i->InitFromXData(*data);
    EXPECT_TRUE(i->GetCheckBox()->IsChecked());
    i->GetCheckBox()->Check(false);
    i->GetHeightField()->SetValue(0);
    i->SaveToXData(*data);
    EXPECT_FALSE(d->GetCali().HasAllFlags(RUNLEN_DRAW_ON_IMAGE));
    EXPECT_TRUE(d->GetCali().HasAllFlags(RUNLEN_DRAW_ON_LANES)) << "the other flag stays";
    EXPECT_EQ(d->GetFontHeight(0), 0);
    d->InitData(*data, INITDATA_NEW);
    EXPECT_EQ(d->GetFontHeight(0), 6);
}

TEST_F(Document, MergedImportIsStoredAndRestoredUnchanged)
{
    // A merged import writes its transformation, calibrations and copied
    // lanes (444 to 446, read by the outside lister); without a merge none
    // is written. Read back into a fresh evaluation, the import is merged
    // again and the evaluation is not marked changed.
    LaneIndex marker = 0, sample = 0;
    XData* source = CalibratedGel("a.tif", marker, sample);
    XData* target = NewGel("b.tif");
    (void)AddLane(target, 100, {PositionOf(3500)}, "Own");
    RunlenImportDocData* empty = RunlenAccess::GetImportDocData(target);
    ASSERT_NE(empty, nullptr);
    struct Stored : XLoadData
    {
        XDocData* part;
        void Registrate(XLoadList* list, short mode, void* user) override
        {
            part->Registrate(list, mode, user);
        }
    };
    const auto write = [&](const std::string& file, XDocData* part) {
        Stored out;
        out.part = part;
        XLoader writer(file.c_str(), XLOAD_SAVE);
        EXPECT_EQ(writer.Write(&out), XERR_NONE);
        (void)writer.Close();
    };
    const std::string none = dir / "none.bin";
    write(none, empty);
    std::string error;
    const auto nothing = d1test::TaggedEntries(none, &error);
    for (const char* tag : {"444.0", "445.0", "446.0"})
        EXPECT_EQ(nothing.count(tag), 0u) << tag;

    ASSERT_TRUE(runlen->CopyToClipboard(source));
    ASSERT_TRUE(runlen->PasteFromClipboard(target));
    RunlenImportDocData* import = RunlenAccess::GetImportDocData(target);
    const std::string file = dir / "import.bin";
    write(file, import);
    const auto entries = d1test::TaggedEntries(file, &error);
    ASSERT_FALSE(entries.empty()) << error;
    for (const char* tag : {"444.0", "445.0", "446.0"})
        EXPECT_EQ(entries.count(tag), 1u) << tag;

    XData* again = NewGel("c.tif");
    (void)AddLane(again, 100, {PositionOf(3500)}, "Own");
    RunlenImportDocData* back = RunlenAccess::GetImportDocData(again);
    ASSERT_NE(back, nullptr);
    {
        Stored in;
        in.part = back;
        XLoader reader(file.c_str(), XLOAD_LOAD);
        ASSERT_EQ(reader.Read(&in), XERR_NONE);
    }
    ASSERT_EQ(back->GetImport().GetOriginalLaneList().GetCount(), 1);
    ASSERT_EQ(back->GetImport().GetCalibrations().size(), 1u);
    EXPECT_EQ(back->GetImport().GetCalibrations()[0]->GetEquationParam().GetEquationId(), 4);
    again->ClearDirty();
    back->InitData(*again, INITDATA_LOADED);
    EXPECT_EQ(back->GetImport().StateGet(), RunlenImportData::STATE_MERGED);
    EXPECT_FALSE(again->IsDirty()) << "restoring is no change";
}

TEST_F(Document, RawSizeOfTheImageRectangle)
{
    struct Case
    {
        SV::T_RECTANGLE<int32_t> rect;
        int32_t width, height;
    };
    const int32_t empty = int32_t(0x80000000u);
    for (const Case& c : {Case{SV::T_RECTANGLE<int32_t>(0, 0, 199, 1099), 200, 1100},
                          Case{SV::T_RECTANGLE<int32_t>(5, 5, 5, 5), 1, 1},
                          Case{SV::T_RECTANGLE<int32_t>(10, 10, 4, 8), -7, -3},
                          Case{SV::T_RECTANGLE<int32_t>(0, 0, empty, empty), 0, 0}}) {
        const SV::T_SIZE<int32_t> s = RunlenRawSize(c.rect);
        EXPECT_EQ(s.Width(), c.width);
        EXPECT_EQ(s.Height(), c.height);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
