// Printing an audit trail: the print settings and their configuration
// keys (read by Python's configparser), both print panels, the printout of
// the GxP settings of every type and the trail's pages, read back from the
// PDF printer by pdftotext; a trail that cannot be read to its end stops
// the print.

#include "framework/app/x_app_win.h"
#include "framework/tests/print_test_util.h"
#include "gui/print_job.h"
#include "modules/audit-trail/audit_trail_print.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_doc_data.h"
#include "modules/audit-trail/glp_info_print.h"
#include "modules/audit-trail/glp_info_types.h"
#include "modules/audit-trail/tests/glp_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/config.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/printer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using glptest::GlpWorld;
using glptest::RunPython;
using glptest::S;

// Pages printed to the PDF printer and read back by pdftotext.
class PdfPages
{
public:
    PdfPages() : printer(SV::String(SV::Printer::PDF_PRINTER_NAME)), job(&printer, false)
    {
        // The first area is the portrait page, 2000 by 2800 units with inclusive edges, and the
        // second the landscape page with the sides exchanged. Tests that check positions on the
        // page rely on these numbers.
        job.InitJob(SV::T_RECTANGLE<short>(0, 0, 1999, 2799),
                    SV::T_RECTANGLE<short>(0, 0, 2799, 1999));
    }
    XPrintList& List() { return job.GetPrintList(); }
    // Every page's text, empty when nothing was printed.
    std::vector<std::string> Print(const std::string& file)
    {
        // The file has to be set before the job prints. The pages are built next, as their number
        // is the upper limit passed to Print.
        printer.SetPrintFile(S(file));
        const unsigned short pages = List().BuildPages();
        if (pages < 1 || job.Print(&printer, 1, pages) != 0) return {};
        return printtest::PdfPagesText(file);
    }

    // Must stay declared before job: members are constructed in this order, and job is given the
    // address of printer.
    SV::Printer printer;
    XPrintJob job;
};

// Puts the pages together without a separator, so a position found in the result can be compared
// with another one across page ends.
std::string Joined(const std::vector<std::string>& pages)
{
    std::string all;
    for (const std::string& p : pages)
        all += p;
    return all;
}

// The words of the line holding the text, from the text on.
std::vector<std::string> WordsFrom(const std::string& all, const std::string& text)
{
    const size_t at = all.find(text);
    if (at == std::string::npos) return {};
    // On the last line find returns npos; npos - at is still larger than what is left, and substr
    // then stops at the end of the text.
    const std::string line = all.substr(at, all.find('\n', at) - at);
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Counts occurrences inside longer words too and goes on one character after each hit, so
// overlapping ones count as well.
size_t Count(const std::string& all, const std::string& word)
{
    size_t n = 0;
    for (size_t at = all.find(word); at != std::string::npos; at = all.find(word, at + 1))
        ++n;
    return n;
}

// The window is declared after the world and therefore destroyed first. The destructor body takes
// it out of the application before that, so the application is not left with a pointer to a window
// that is gone.
class TrailPrintTest : public ::testing::Test
{
protected:
    TrailPrintTest() { w.app.SetAppWin(&window); }
    ~TrailPrintTest() override { w.app.SetAppWin(nullptr); }

    // Gives the trail's part of an evaluation. The cast result is dereferenced unchecked, so it
    // may be used only for data that has such a part, not for the plain XData objects some tests
    // make.
    GlpDocData& Part(XData* data) { return *dynamic_cast<GlpDocData*>(data->GetDocData(51)); }

    GlpWorld w;
    XAppWin window;
};

TEST_F(TrailPrintTest, TheSettingsKeysAsConfigparserReadsThem)
{
    // The values of a newly made object. They differ from what reading a configuration without
    // keys gives: the font size is 8 here and 10 there.
    const AuditTrailPrintInfo fresh;
    EXPECT_TRUE(fresh.GetPrint());
    EXPECT_EQ(fresh.GetLists(), 1);
    EXPECT_FALSE(fresh.GetLandscape());
    EXPECT_EQ(fresh.GetFont().GetFamily(), SV::FAMILY_SWISS);
    EXPECT_EQ(fresh.GetFont().GetSize().Height(), 8);
    EXPECT_EQ(fresh.GetFont().GetCharSet(), SV::CHARSET_ANSI);
    EXPECT_EQ(fresh.GetFontSize(), 8);

    const std::string ini = w.dir / "vexa.ini";
    SV::Config config(S(ini));
    // The configuration is a local object, so the preferences must be set back to null on every
    // way out of this test, the skip included.
    XAppExtension::SetPreferences(&config);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    // The document read its keys without a configuration: "PrintFontSize"
    // missing gives 10.
    EXPECT_EQ(w.doc->GetPrintInfo().GetFontSize(), 10);
    // Two sets of settings are changed: the document's, stored under keys that begin with "Doc",
    // and the evaluation's, stored under the same names without it. Different values in each show
    // that they are not mixed up.
    w.doc->GetPrintInfo().SetLists(2);
    w.doc->GetPrintInfo().SetLandscape(true);
    w.doc->SaveConfig(*data, -1);
    Part(data).GetPrintInfo().SetPrint(false);
    Part(data).GetPrintInfo().SetFontSize(12);
    w.doc->SaveConfig(*data, GlpDoc::CONFIG_PRINT);
    std::string error;
    // An empty result is taken to mean that Python could not be run, and the test is skipped with
    // the error text it returned.
    const std::vector<std::string> keys = RunPython("ini_keys.py", {ini, "Audit Trail"}, &error);
    if (keys.empty()) {
        XAppExtension::SetPreferences(nullptr);
        GTEST_SKIP() << error;
    }
    for (const char* key :
         {"DocPrint=1", "DocPrintParameter=2", "DocPrintLandscape=1", "DocPrintFontSize=10",
          "Print=0", "PrintParameter=1", "PrintLandscape=0", "PrintFontSize=12"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end())
            << key << " in " << ::testing::PrintToString(keys);
    // Read again: the values written; missing keys give their defaults.
    AuditTrailPrintInfo back;
    // The prefix chooses the set to read: "Doc" gives the document's values written above, lists 2
    // and landscape.
    back.ReadConfig(w.doc, S("Doc"));
    EXPECT_EQ(back.GetLists(), 2);
    EXPECT_TRUE(back.GetLandscape());
    AuditTrailPrintInfo missing;
    // Set to 0 first, so that the 1 expected below must come from ReadConfig writing its default
    // and not from the constructor.
    missing.SetLists(0);
    missing.ReadConfig(w.doc, S("None"));
    EXPECT_EQ(missing.GetLists(), 1);
    EXPECT_EQ(missing.GetFontSize(), 10);
    EXPECT_TRUE(missing.GetPrint());
    // The evaluation's settings are read when its data is made.
    XData* second = w.NewEvaluation(w.Image("gel2.tif"));
    // A second evaluation starts with print off and size 12, the values saved from the first one,
    // and not with the defaults.
    EXPECT_FALSE(Part(second).GetPrintInfo().GetPrint());
    EXPECT_EQ(Part(second).GetPrintInfo().GetFontSize(), 12);
    XAppExtension::SetPreferences(nullptr);
}

TEST_F(TrailPrintTest, TheEvaluationsPrintSettingsTravelWithItsFile)
{
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    // The reference points into data and must not be used after the Close below; the values are
    // then checked on the opened copy.
    AuditTrailPrintInfo& info = Part(data).GetPrintInfo();
    // The four values set here differ from the defaults, so a field that was not stored in the
    // file shows up as a default after reading.
    info.SetLists(AuditTrailPrintInfo::LISTS_POSITIVE);
    info.SetLandscape(true);
    info.SetPrint(false);
    info.SetFontSize(14);
    const std::string file = w.dir / "gel.vdx";
    ASSERT_TRUE(w.Save(*data, file));
    // The evaluation is closed before the file is opened again, so that the settings are read from
    // the file and not taken from the one still open.
    w.Close(data);
    XData* opened = nullptr;
    ASSERT_EQ(w.Open(file, &opened), XERR_NONE);
    const AuditTrailPrintInfo& back = Part(opened).GetPrintInfo();
    EXPECT_EQ(back.GetLists(), AuditTrailPrintInfo::LISTS_POSITIVE);
    EXPECT_TRUE(back.GetLandscape());
    EXPECT_FALSE(back.GetPrint());
    EXPECT_EQ(back.GetFontSize(), 14);
    EXPECT_EQ(back.GetFont().GetFamily(), SV::FAMILY_SWISS);
}

TEST_F(TrailPrintTest, TheProtocolPanelAndTheReducedPanel)
{
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    AuditTrailPrintInfo& own = Part(data).GetPrintInfo();
    // The document's resource manager has to be current while the panels are created. The one it
    // replaces is kept and put back after the second panel.
    SV::ResMgr* previous = w.doc->SetResManager();
    std::unique_ptr<DlgPanelWindow> full(
        w.doc->CreatePanelWindow(&window, GlpDoc::PANEL_PRINT, AuditTrailPrintSetup::RID));
    std::unique_ptr<DlgPanelWindow> reduced(
        w.doc->CreatePanelWindow(&window, GlpDoc::PANEL_PRINT, AuditTrailReducedPrintSetup::RID));
    SV::Resource::SetResManager(previous);
    auto* p = dynamic_cast<AuditTrailPrintSetup*>(full.get());
    auto* r = dynamic_cast<AuditTrailReducedPrintSetup*>(reduced.get());
    // Both casts are checked before use, as the panels are created through a common base pointer
    // and a wrong id would give another class.
    ASSERT_TRUE(p && r);

    // Protocol panel: "Configuration" offers the lists; saving stores 0, 2.
    own.SetLists(1);
    // Lists 1 shows as "Configuration" checked with the complete list chosen; 2 chooses the
    // positive list and 0 clears "Configuration".
    p->InitFromXData(*data);
    EXPECT_TRUE(p->GetConfiguration()->IsChecked());
    EXPECT_TRUE(p->GetComplete()->IsChecked());
    EXPECT_TRUE(p->GetPortrait()->IsChecked());
    p->GetConfiguration()->Check(false);
    // Check changes the state of the box, and Click then makes the panel react to it. The two list
    // buttons are expected to be disabled only after both calls.
    p->GetConfiguration()->Click();
    EXPECT_FALSE(p->GetComplete()->IsEnabled());
    EXPECT_FALSE(p->GetPositive()->IsEnabled());
    p->SaveToXData(*data);
    EXPECT_EQ(own.GetLists(), 0);
    p->GetConfiguration()->Check(true);
    p->GetConfiguration()->Click();
    EXPECT_TRUE(p->GetPositive()->IsEnabled());
    // The buttons set from here on need no Click, since SaveToXData reads their state directly.
    p->GetPositive()->Check(true);
    p->GetLandscape()->Check(true);
    p->GetEntries()->Check(false);
    p->SaveToXData(*data);
    EXPECT_EQ(own.GetLists(), 2);
    EXPECT_TRUE(own.GetLandscape());
    EXPECT_FALSE(own.GetPrint());
    // Filling the panel again from the saved values checks the way back: what was stored as 2 and
    // landscape must choose the same buttons.
    p->InitFromXData(*data);
    EXPECT_TRUE(p->GetPositive()->IsChecked());
    EXPECT_FALSE(p->GetComplete()->IsChecked());
    EXPECT_TRUE(p->GetLandscape()->IsChecked());

    // Reduced panel: at most one list box; none stores 0.
    AuditTrailPrintInfo& doc = w.doc->GetPrintInfo();
    // This panel edits the document's settings, while the protocol panel above edited the
    // evaluation's own. The values are set so that the two differ.
    doc.SetLists(1);
    doc.SetPrint(false);
    r->InitFromDocData(&w.app, *data);
    EXPECT_TRUE(r->GetComplete()->IsChecked());
    EXPECT_FALSE(r->GetPositive()->IsChecked());
    EXPECT_FALSE(r->GetCheckPrint(0)->IsChecked()) << "print off, the trail window not active";
    // Checking one list box clears the other, but unlike radio buttons both may be off. Clearing
    // "positive" again must not bring "complete" back, which is why it is tested twice.
    r->GetPositive()->Check(true);
    r->GetPositive()->Click();
    EXPECT_FALSE(r->GetComplete()->IsChecked());
    r->GetPositive()->Check(false);
    r->GetPositive()->Click();
    EXPECT_FALSE(r->GetComplete()->IsChecked());
    r->GetCheckPrint(0)->Check(true);
    r->SaveToDocData(&w.app, *data);
    // No list box was left checked, so 0 is stored, although print itself is on.
    EXPECT_EQ(doc.GetLists(), 0);
    EXPECT_TRUE(doc.GetPrint());
    // With print off the choice of lists has no effect, and the list boxes are disabled.
    r->GetCheckPrint(0)->Check(false);
    r->GetCheckPrint(0)->Click();
    EXPECT_FALSE(r->GetPositive()->IsEnabled());
    // An evaluation without trail data withdraws the box.
    XData plain(&w.app, 1, false);
    r->InitFromDocData(&w.app, plain);
    EXPECT_FALSE(r->GetCheckPrint(0)->IsChecked());
    EXPECT_FALSE(r->GetCheckPrint(0)->IsEnabled());
    EXPECT_FALSE(r->GetText()->IsEnabled());
}

// The settings of each type printed as complete and as positive lists.
TEST_F(TrailPrintTest, TheSettingsOfEveryTypePrintedAsCompleteAndPositiveLists)
{
    struct Case
    {
        // Used both for the trace of a failure and for the names of the PDF files, so it has to be
        // different for each case and fit for a file name.
        const char* name;
        std::unique_ptr<GlpInfo> settings;
        std::vector<const char*> complete; // texts of the complete table
        std::vector<const char*> absent;   // texts it must not print
    };
    // The absent texts are of two sorts: items that belong to other types, such as "Lane" for 2D,
    // and misspellings such as "Runlenght" or "limts" that the table must not show at this study
    // version.
    Case cases[] = {
        {"1d-densitometry",
         std::make_unique<D1DensitometryGlpInfo>(),
         {"Lane integration mode", "Quantity Std. create", "Background create"},
         {"TLC sample", "Runlength"}},
        {"1d-tlc",
         std::make_unique<D1TlcGlpInfo>(),
         {"TLC sample create", "Quantity equation"},
         {"Runlength"}},
        {"1d-runlength",
         std::make_unique<D1RunlengthGlpInfo>(),
         {"Runlength Std. create", "Runlength method"},
         {"Runlenght", "Quantity"}},
        {"1d-evaluation",
         std::make_unique<D1EvaluationGlpInfo>(),
         {"Runlength Std. create", "Quantity Std. create"},
         {"Runlenght"}},
        {"2d-densitometry",
         std::make_unique<D2DensitometryGlpInfo>(),
         {"Integration limits", "Standard create", "Automatic export setting"},
         {"Underlying picture", "limts", "Lane"}},
        {"wba", std::make_unique<WbaGlpInfo>(), {"Region create", "Calibration equation"}, {}},
        {"2d-tlc",
         std::make_unique<D2TlcGlpInfo>(),
         {"TLC sample create", "Region names"},
         {"Underlying picture"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlpInfo& s = *c.settings;
        s.SetStudyVersion(0x30000);
        // All items are switched off first, so that the two set below account for every "yes" on
        // the page.
        for (int i = 0; i < GLP_ITEM_COUNT; ++i)
            s.SetItem(GlpItem(i), 0);
        s.SetItem(GLP_C0, 2); // 'Evaluation' only
        s.SetItem(GLP_C3, 1); // 'Changes Afterwards' only
        AuditTrailPrintInfo info;
        info.SetLists(AuditTrailPrintInfo::LISTS_COMPLETE);
        PdfPages pdf;
        pdf.List().AddItem(new NewPagePrintItem(false));
        ASSERT_TRUE(s.AddPrintItems(pdf.List(), info));
        const std::string all = Joined(pdf.Print(w.dir / (std::string(c.name) + "-all.pdf")));
        // The skip leaves the whole test, so the types after this one are not checked either when
        // no text can be read back.
        if (all.empty()) GTEST_SKIP() << "no pdftotext";
        for (const char* text : c.complete)
            EXPECT_NE(all.find(text), std::string::npos) << text << " in\n" << all;
        for (const char* text : c.absent)
            EXPECT_EQ(all.find(text), std::string::npos) << text << " in\n" << all;
        EXPECT_NE(all.find("First entry for 'Evaluation', second entry for 'Changes Afterwards'"),
                  std::string::npos);
        // One "yes" comes from the evaluation entry of c0 and one from the afterwards entry of c3.
        // A third would mean that an item was printed as on without being set.
        EXPECT_EQ(Count(all, "yes"), 2u) << all;
        // The label itself takes words 0 and 1, so the two entries for the phases are words 2 and
        // 3. Value 2 must read "yes no", and value 1 in the annotation line below "no yes".
        const std::vector<std::string> image = WordsFrom(all, "Image attributes");
        ASSERT_GE(image.size(), 4u);
        EXPECT_EQ(image[2] + " " + image[3], "yes no");
        const std::vector<std::string> note = WordsFrom(all, "Annotation create");
        ASSERT_GE(note.size(), 4u);
        EXPECT_EQ(note[2] + " " + note[3], "no yes");

        // Positive lists: a heading and the items that are on, per phase.
        info.SetLists(AuditTrailPrintInfo::LISTS_POSITIVE);
        PdfPages positive;
        positive.List().AddItem(new NewPagePrintItem(false));
        ASSERT_TRUE(s.AddPrintItems(positive.List(), info));
        const std::string listed =
            Joined(positive.Print(w.dir / (std::string(c.name) + "-positive.pdf")));
        // The positions of the two headings divide the text into a part for each phase. An item
        // must stand after the heading of the phase it is on in.
        const size_t evaluation = listed.find("Trail 'Evaluation' in");
        const size_t afterwards = listed.find("Trail 'Changes Afterwards' in");
        ASSERT_NE(evaluation, std::string::npos) << listed;
        ASSERT_NE(afterwards, std::string::npos) << listed;
        const size_t image2 = listed.find("Image attributes");
        const size_t note2 = listed.find("Annotation create");
        EXPECT_TRUE(evaluation < image2 && image2 < afterwards) << listed;
        EXPECT_GT(note2, afterwards) << listed;
        EXPECT_EQ(listed.find("Import template"), std::string::npos) << "off in both phases";

        // Nothing on in either phase: nothing added.
        s.SetItem(GLP_C0, 0);
        s.SetItem(GLP_C3, 0);
        PdfPages none;
        // AddPrintItems returns true here as well, so its result does not say whether anything was
        // added. The number of items has to be compared instead.
        const size_t before = none.List().GetItems().size();
        ASSERT_TRUE(s.AddPrintItems(none.List(), info));
        EXPECT_EQ(none.List().GetItems().size(), before);
    }
}

TEST_F(TrailPrintTest, ThePositiveListSplitsItsGroupsIntoTwoColumns)
{
    // A 1D evaluation of study version 0 with the default items: two items
    // of each of the nine groups in 'Evaluation', so the second column
    // begins with group 4 and the list is 33/2 lines high.
    D1EvaluationGlpInfo s;
    // The counts are what decides the split into columns: nine groups of two rows, the first four
    // groups in the left column and the other five in the right one.
    EXPECT_EQ(s.CountPositiveRows(GlpInfo::PHASE_EVALUATION), std::vector<int>(9, 2));
    AuditTrailPrintInfo info;
    info.SetLists(AuditTrailPrintInfo::LISTS_POSITIVE);
    PdfPages pdf;
    pdf.List().AddItem(new NewPagePrintItem(false));
    ASSERT_TRUE(s.AddPrintItems(pdf.List(), info));
    // Used only to measure the height of a character in the print font. It is not added to the
    // list, so it takes no space on the page.
    FontPrintItem probe(info.GetFont(), false);
    const short h = probe.GetCharSize(pdf.List().GetOutput()).Height();
    const XPrintItem* list = nullptr;
    // The list item is recognised by its data value, which holds the group that begins the second
    // column in the upper 16 bits and 2, the evaluation bit, in the lower: 4 * 65536 + 2 = 262146.
    for (const XPrintItem* item : pdf.List().GetItems())
        if (item->GetData() == reinterpret_cast<void*>(uintptr_t(4 * 65536 + 2))) list = item;
    ASSERT_NE(list, nullptr) << "the 'Evaluation' list with its second column at group 4";
    // The multiplication comes before the division, so the half line is kept: with h = 31 this is
    // 1023 / 2 = 511, whereas 33 / 2 taken first would give 496.
    EXPECT_EQ(list->GetUsedSpace().Bottom() - list->GetUsedSpace().Top(), h * 33 / 2);
    const std::string all = Joined(pdf.Print(w.dir / "positive.pdf"));
    if (all.empty()) GTEST_SKIP() << "no pdftotext";
    EXPECT_NE(all.find("Image attributes"), std::string::npos);
    EXPECT_NE(all.find("Import template"), std::string::npos);
    EXPECT_EQ(all.find("Automatic export setting"), std::string::npos) << "study version 0";
    // In this list of a version 0 evaluation the text is expected in this spelling, while the
    // complete table at study version 0x30000 must not contain it.
    EXPECT_NE(all.find("Runlenght Std. create"), std::string::npos) << all;
}

// A trail of entries of many changes, printed as its own protocol.
TEST_F(TrailPrintTest, TheTrailsPagesHoldEveryEntrySplitWhereAPageEnds)
{
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    GlpDocData& part = Part(data);
    std::vector<std::string> changes;
    // The entries grow from 6 to 28 changes, 204 altogether, so that pages end within entries and
    // not just between them.
    for (int e = 0; e < 12; ++e) {
        AuditTrailInfo info;
        for (int c = 0; c < 6 + e * 2; ++c) {
            changes.push_back("change " + std::to_string(e) + "." + std::to_string(c));
            info.AddChange(uint16_t(5), S(changes.back() + " of the region Liver"), true);
        }
        info.SetReason(S("reason " + std::to_string(e)));
        ASSERT_EQ(part.GetTrail().Append(info), XERR_NONE);
    }
    // The evaluation's own settings apply to the protocol print used here, so the complete table
    // comes before the trail.
    part.GetPrintInfo().SetLists(AuditTrailPrintInfo::LISTS_COMPLETE);
    PdfPages pdf;
    ASSERT_TRUE(w.doc->CollectPages(&pdf.List(), *data, COLLECT_PROTOCOL_PRINT));
    const std::vector<std::string> pages = pdf.Print(w.dir / "trail.pdf");
    if (pages.empty()) GTEST_SKIP() << "no pdftotext";
    ASSERT_GE(pages.size(), 3u);
    const std::string all = Joined(pages);
    const size_t config = all.find("Audit Trail Configuration");
    ASSERT_NE(config, std::string::npos) << all;
    // The configuration heading itself begins with "Audit Trail", so the search for the trail's
    // own heading must start behind that position.
    EXPECT_NE(all.find("Audit Trail", config + 10), std::string::npos);
    EXPECT_NE(all.find("Integration limits"), std::string::npos) << "the complete table";
    // Every change and reason once, in order.
    size_t at = 0;
    for (const std::string& c : changes) {
        // The blank after the number tells "change 1.1" from "change 1.10". Starting at the
        // previous hit means that a change printed out of order is not found.
        const size_t found = all.find(c + " ", at);
        ASSERT_NE(found, std::string::npos) << c;
        at = found;
    }
    // The search starts at the last change, so the reason of the last entry must come after it.
    EXPECT_NE(all.find("reason 11", at), std::string::npos);
    // The entries split over pages go on with the marked header.
    EXPECT_NE(all.find(" continued"), std::string::npos) << all;
    int continued = 0;
    // Page 0 is left out, because no entry can go on from a page before it.
    for (size_t i = 1; i < pages.size(); ++i)
        continued += pages[i].find("continued") != std::string::npos;
    EXPECT_GE(continued, 1);
    // Every part on a page is within the page.
    for (const XPrintItem* item : pdf.List().GetItems()) {
        // Only the parts of trail entries are measured; headings and the settings table are passed
        // over. The limit is the bottom edge of the portrait page with one unit of tolerance.
        if (dynamic_cast<const AuditTrailPrintItem*>(item)) {
            EXPECT_LE(item->GetUsedSpace().Bottom(), 2799 + 1);
        }
    }

    // The print of all documents takes the document's settings: off, no
    // pages; an evaluation without trail data adds none either.
    w.doc->GetPrintInfo().SetPrint(false);
    // The same list is used for both calls below. It must still be empty after the first one for
    // the second check to mean anything.
    PdfPages off;
    ASSERT_TRUE(w.doc->CollectPages(&off.List(), *data, COLLECT_PRINT));
    EXPECT_TRUE(off.List().GetItems().empty());
    XData plain(&w.app, 1, false);
    ASSERT_TRUE(w.doc->CollectPages(&off.List(), plain, COLLECT_PROTOCOL_PRINT));
    EXPECT_TRUE(off.List().GetItems().empty());
}

TEST_F(TrailPrintTest, EachEntryBeginsOnThePageThatAPythonModelOfTheLayoutFinds)
{
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    GlpDocData& part = Part(data);
    // Entries of few and of many changes, long ones that wrap, changes of
    // several lines (a label and a column) and long reasons.
    std::string words;
    // Gives about 410 characters, longer than the longest piece cut from it below, which is 40 + 9
    // * 22 = 238.
    for (int k = 0; k < 60; ++k)
        words += " word" + std::to_string(k);
    for (int e = 0; e < 40; ++e) {
        AuditTrailInfo info;
        // Runs through the counts 1 to 23 in mixed order: entry 0 has 1 change, entry 1 has 8,
        // entry 3 has 22 and entry 4 has 6. Short and long entries thus meet the page ends at
        // different heights.
        const int n = (e * 7) % 23 + 1;
        for (int c = 0; c < n; ++c) {
            std::string text = "change " + std::to_string(e) + "." + std::to_string(c);
            if ((e + c) % 5 == 0) text += words.substr(0, size_t(40 + 9 * c));
            if ((e + c) % 7 == 3) text += "\nArea 5 mm2\nVolume 7 counts";
            info.AddChange(uint16_t(5), S(text), true);
        }
        info.SetReason(S("reason " + std::to_string(e) + (e % 4 == 0 ? words : std::string())));
        ASSERT_EQ(part.GetTrail().Append(info), XERR_NONE);
    }
    // Without a settings table the entries follow directly below the heading, so the model needs
    // nothing but the position where they start.
    part.GetPrintInfo().SetLists(0);
    PdfPages pdf;
    XPrintList& list = pdf.List();
    ASSERT_TRUE(w.doc->CollectPages(&list, *data, COLLECT_PROTOCOL_PRINT));

    // The first part of each entry, and where the entries began.
    std::map<int32_t, short> begins;
    const AuditTrailPrintItem* any = nullptr;
    short top = 0;
    for (const XPrintItem* item : list.GetItems()) {
        if (const auto* e = dynamic_cast<const AuditTrailPrintItem*>(item)) {
            any = any ? any : e;
            // emplace leaves an existing key alone, so for an entry split over pages the page of
            // its first part is kept.
            begins.emplace(e->GetEntryNumber(), item->GetPageNo());
        } else if (!any && item->GetType() == XPrintItem::TEXT) {
            // Texts count only until the first entry is met. The last one before it ends where the
            // entries begin, and that is the model's starting height.
            top = item->GetUsedSpace().Bottom();
        }
    }
    ASSERT_TRUE(any);
    ASSERT_EQ(begins.size(), size_t(part.GetTrail().GetEntryCount()));
    EXPECT_GE(list.GetPageCount(), 5);

    // The heights the lines take in the print font, measured.
    SV::OutputDevice& device = *list.GetOutput();
    // The measuring must be done in the font the entries are printed in, as another one would wrap
    // the lines elsewhere. The old font is put back after the loop.
    const SV::Font old = device.ChangeFont(any->GetFont());
    const SV::T_SIZE<short> cs = device.GetTextSize(S("0"));
    const SV::T_RECTANGLE<short> page = list.GetPageSpace(false);
    // The edges are inclusive, hence the + 1: a page from 0 to 1999 is 2000 units wide.
    const SV::T_SIZE<short> area(short(page.Right() - page.Left() + 1), 1000);
    std::ostringstream json;
    // The model gets the heights already measured, in device units, so it needs no fonts and
    // decides nothing but where the pages break.
    json << "{\"page\": [" << page.Top() << ", " << page.Bottom() << "], \"top\": " << top
         << ", \"ch\": " << cs.Height() << ", \"entries\": [";
    for (int32_t n = 1; n <= part.GetTrail().GetEntryCount(); ++n) {
        // A return value other than XERR_NONE is accepted as long as the entry asked for is the
        // current one, since that is all the lines below need.
        ASSERT_EQ(part.GetTrail().GoToEntry(n) == XERR_NONE ||
                      part.GetTrail().GetCurrentEntry().GetEntryNumber() == n,
                  true);
        const AuditTrailEntry& e = part.GetTrail().GetCurrentEntry();
        json << (n > 1 ? ", " : "") << "{\"changes\": [";
        for (size_t c = 0; c < e.Changes().size(); ++c)
            json << (c ? ", " : "")
                 << AuditTrailEntry::DrawChange(device, SV::T_POINT<short>(page.Left(), 0), area,
                                                e.Changes()[c].text, cs, false);
        // The reason is measured from five character widths to the right of the margin. This start
        // counts against the width, so it may wrap earlier than a change of the same length.
        json << "], \"reason\": "
             << MeasureWrappedText(device,
                                   SV::T_POINT<short>(short(page.Left() + 5 * cs.Width()), 0), area,
                                   e.GetReason(), cs)
             << "}";
    }
    json << "]}";
    (void)device.ChangeFont(old);
    std::string error;
    // The script answers with one line for each entry, its page number counted from 0 as GetPageNo
    // counts it.
    const std::vector<std::string> model = RunPython("trail_pages.py", {}, &error, json.str());
    if (model.empty()) GTEST_SKIP() << error;
    ASSERT_EQ(model.size(), begins.size());
    // Counts the entries that begin on another page than the one before. If nearly all of them
    // shared a page, agreeing with the model would prove little.
    int moved = 0;
    for (const auto& [number, pageNo] : begins) {
        EXPECT_EQ(std::to_string(pageNo), model[size_t(number - 1)]) << "entry " << number;
        moved += number > 1 && pageNo != begins.at(number - 1);
    }
    EXPECT_GT(moved, 3) << "the entries spread over the pages";
    const std::vector<std::string> pages = pdf.Print(w.dir / "model.pdf");
    // The comparison with the PDF is an extra: without readable pages the test still stands on the
    // page numbers checked above.
    if (!pages.empty()) {
        EXPECT_EQ(pages.size(), size_t(list.GetPageCount()));
        for (const auto& [number, pageNo] : begins) {
            if (number == 1) continue; // the start entry
            // Entry 1 is the start entry, so entry 2 holds the changes made with e = 0, and its
            // first change reads "change 0.0".
            EXPECT_NE(pages[size_t(pageNo)].find("change " + std::to_string(number - 2) + ".0"),
                      std::string::npos)
                << "entry " << number << " on page " << pageNo + 1;
        }
    }
}

TEST_F(TrailPrintTest, ATrailThatCannotBeReadToItsEndStopsThePrint)
{
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    GlpDocData& part = Part(data);
    for (int e = 0; e < 4; ++e) {
        AuditTrailInfo info;
        info.AddChange(uint16_t(5), S("change " + std::to_string(e)), true);
        ASSERT_EQ(part.GetTrail().Append(info), XERR_NONE);
    }
    // The third entry's tag-1 field damaged on disk.
    const uint32_t third = uint32_t(part.GetTrail().GetEntryOffset(3));
    {
        // Opened for reading and writing, so the file is not truncated and only the four bytes
        // change. The surrounding block closes the stream, which writes the bytes out before the
        // print reads the file.
        std::fstream f(part.GetTrail().GetFileName().StdString(),
                       std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(third);
        f.write("\x77\x77\x77\x77", 4);
    }
    // Clears what the steps before may have reported, so the single message expected below comes
    // from the print.
    w.messages.clear();
    PdfPages pdf;
    part.GetPrintInfo().SetLists(0);
    // The failure must reach the caller as false and the user as one message that names the file,
    // even though entries before the damaged one can be read.
    EXPECT_FALSE(w.doc->CollectPages(&pdf.List(), *data, COLLECT_PROTOCOL_PRINT));
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find(part.GetTrail().GetFileName().StdString()), std::string::npos)
        << w.messages[0];
}

// An entry whose lines fit the rest of the page without the blank line
// after it stays on that page; the blank line comes with it only where it
// fits too. (Its height once re-added that line and moved such an entry
// alone to the next page, leaving the rest of the page empty.)
TEST_F(TrailPrintTest, AnEntryThatFitsWithoutItsBlankLineStaysOnItsPage)
{
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    AuditTrailFile& trail = Part(data).GetTrail();
    AuditTrailEntry entry;
    // The entry is made up here and given straight to AddEntryItems; it is not appended to the
    // trail, so each round lays out the same lines.
    entry.AddChange(uint16_t(5), S("Region 1 moved"), true);
    entry.AddChange(uint16_t(5), S("Region 2 moved\nArea 5 mm2\nVolume 7 counts"), true);
    entry.SetReason(S("typing error"));
    AuditTrailPrintInfo info;
    // Counts quarters of a line left over below the entry's lines: 0 leaves none of the blank
    // line's height, 4 all of it.
    for (int spare : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(spare);
        PdfPages pdf;
        XPrintList& list = pdf.List();
        SV::OutputDevice& device = *list.GetOutput();
        const SV::Font old = device.ChangeFont(info.GetFont());
        const SV::T_SIZE<short> cs = device.GetTextSize(S("0"));
        const short ch = cs.Height();
        const SV::T_RECTANGLE<short> page = list.GetPageSpace(false);
        const SV::T_SIZE<short> area(short(page.Right() - page.Left() + 1), 1000);
        // The entry's lines: its header line, its changes, a quarter line,
        // its reason.
        int lines = ch + ch / 4;
        // Adds up the height of each change with the font and width used in printing, since the
        // second change takes several lines.
        for (const TrailChange& c : entry.Changes())
            lines += AuditTrailEntry::DrawChange(device, SV::T_POINT<short>(page.Left(), 0), area,
                                                 c.text, cs, false);
        lines +=
            MeasureWrappedText(device, SV::T_POINT<short>(short(page.Left() + 5 * cs.Width()), 0),
                               area, entry.GetReason(), cs);
        // Left free: the lines and none, a part or all of the blank line.
        const int free = lines + spare * ch / 4;
        // An empty text that fills the page from the top and leaves just the wanted height at the
        // bottom. The check after it confirms that the inclusive edges were counted correctly.
        list.AddItem(new TextPrintItem(SV::String(), old,
                                       SV::T_RECTANGLE<short>(page.Left(), page.Top(), page.Right(),
                                                              short(page.Bottom() - free + 1)),
                                       false));
        ASSERT_EQ(PrintRectHeight(list.GetRemainderSpace()), free);
        // Makes sure that a failure below is about the blank line, and not about an entry that
        // finds too little room even to begin.
        ASSERT_GE(free, 3 * ch) << "the entry begins on this page";
        ASSERT_TRUE(trail.AddEntryItems(list, entry, info));
        (void)device.ChangeFont(old);
        const XPrintItem* item = list.GetLastItem();
        ASSERT_TRUE(dynamic_cast<const AuditTrailPrintItem*>(item));
        // Checks the number of pages as well as the page of the last item, so a page begun
        // needlessly is noticed too.
        EXPECT_EQ(list.GetPageCount(), 1) << "no page for the entry alone";
        EXPECT_EQ(item->GetPageNo(), 0);
        EXPECT_LE(item->GetUsedSpace().Bottom(), page.Bottom());
        // With spare at 4 the free height is exactly lines + ch and the blank line is included. At
        // 0 to 3 part of it is missing, so the item takes its own lines only.
        EXPECT_EQ(PrintRectHeight(item->GetUsedSpace()), spare == 4 ? lines + ch : lines)
            << "the blank line where it fits";
    }
}

TEST_F(TrailPrintTest, MeasuredTextBreaksWhereTheDrawingBreaks)
{
    PdfPages pdf;
    SV::OutputDevice& device = *pdf.List().GetOutput();
    // No font is changed in this test, so the word, the blank and the later measuring and drawing
    // all use the same one.
    const SV::T_SIZE<short> cs = device.GetTextSize(S("0"));
    const short word = short(device.GetTextWidth(S("Liver")));
    struct Case
    {
        const char* text;
        short x;     // the start
        // Compared with the x position reached and not with the distance from the start, so a
        // start further right leaves less room.
        short width; // the area's width, a limit of the x reached
        int lines;
    };
    // If a word took 50 units and a blank 10, the second word would end at 110: a limit of 110
    // keeps one line, 109 makes two. Started at x = 50 it would end at 160 and break under the
    // limit of 110.
    const Case cases[] = {
        {"Liver", 0, 10, 1},
        {"Liver Liver", 0, short(2 * word + cs.Width()), 1},
        {"Liver Liver", 0, short(2 * word + cs.Width() - 1), 2},
        // The start counts against the width: the same text from further
        // right breaks earlier.
        {"Liver Liver", short(word), short(2 * word + cs.Width()), 2},
        // A word longer than the width stands alone.
        {"a Liverpoolstreet b", 0, short(word), 3},
        {"two  blanks", 0, 30000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SV::T_SIZE<short> area(c.width, 1000);
        // Measuring and drawing get the same arguments and must give the same height. Page breaks
        // are worked out from measured heights, so a difference would let printed text run past
        // the space set aside for it.
        EXPECT_EQ(MeasureWrappedText(device, SV::T_POINT<short>(c.x, 0), area, S(c.text), cs),
                  c.lines * cs.Height());
        EXPECT_EQ(
            AuditTrailFile::DrawWrapped(device, SV::T_POINT<short>(c.x, 0), area, S(c.text), cs),
            c.lines * cs.Height());
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
