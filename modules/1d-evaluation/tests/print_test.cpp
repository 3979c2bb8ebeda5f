// Printing of the 1D profile document: the table titles of one and of
// several profiles, new pages before separate tables, the height estimate
// of a table too tall for 16 bits, and the printed pages of separate tables
// read by pdftotext: every band row once, in order, under its profile's
// title.
#include "framework/tests/print_test_util.h"
#include "graphtable/documents/table_print.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace VEXA_UNITY_ID {

class Print : public d1test::ScreenTest
{
protected:
    Print() : printer(SV::String(SV::Printer::PDF_PRINTER_NAME)), job(&printer, false)
    {
        SV::TestSupport::EnsureApplication();
        job.InitJob(SV::T_RECTANGLE<short>(0, 0, 1999, 2799),
                    SV::T_RECTANGLE<short>(0, 0, 2799, 1999));
    }
    void Bands()
    {
        DrawThree();
        LaneAt(0)->SetName(SV::String("Alpha"));
        LaneAt(1)->SetName(SV::String("Beta"));
        LaneAt(2)->SetName(SV::String("Gamma"));
        AddBand(0, 40, 60);
        AddBand(0, 105, 135);
        AddBand(1, 65, 95);
        AddBand(2, 150, 190);
        List().SetFlagsInPattern(0xF0, 0);
        (void)lanes->InitReport();
    }
    XPrintList& Pages() { return job.GetPrintList(); }
    // The collected pages printed to a PDF and read back by pdftotext.
    std::string Printed(const std::string& name)
    {
        const std::string pdf = dir / name;
        printer.SetPrintFile(d1test::S(pdf));
        const unsigned short pages = Pages().BuildPages();
        EXPECT_GE(pages, 1);
        EXPECT_EQ(job.Print(&printer, 1, pages), 0);
        std::string text;
        for (const std::string& page : printtest::PdfPagesText(pdf))
            text += page;
        Pages().Clear();
        return text;
    }
    SV::Printer printer;
    XPrintJob job;
};

TEST_F(Print, TitlesOfOneAndOfSeveralProfiles)
{
    Open();
    Bands();
    TablePrintInfo info;
    info.SetAll(false);
    (void)List().UnselectAll();
    LaneAt(1)->SetSelected(-1, true);
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    EXPECT_NE(Printed("one.pdf").find("Profile: Beta"), std::string::npos);
    LaneAt(2)->SetSelected(-1, true);
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    EXPECT_EQ(Printed("two.pdf").find("Profile:"), std::string::npos) << "no title for two";
}

TEST_F(Print, SeparateTablesStartOnOneNewPage)
{
    Open();
    Bands();
    TablePrintInfo info;
    info.SetSeparatePage(true);
    Pages().AddItem(new NewPagePrintItem(false));
    const size_t before = Pages().GetItems().size();
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    ASSERT_GT(Pages().GetItems().size(), before + 1);
    EXPECT_NE(Pages().GetItems()[before]->GetType(), XPrintItem::NEWPAGE)
        << "no second new page after the one there";
}

TEST_F(Print, TableHeightIsCountedWideAndKeptIn16Bits)
{
    Open();
    Bands();
    TablePrintInfo info;
    info.SetFontSize(8);
    const short normal = lanes->GetPrintTableHeight(&Pages(), info);
    EXPECT_GT(normal, 0);
    // Five thousand rows of a line of 75 printer pixels overflow 16 bits.
    PeakList many;
    for (int i = 0; i < 5000; ++i)
        many.AddPeak(Peak(i % 180, i % 180 + 5, 0));
    Profile(0).SetPeakList(many);
    info.SetFontSize(30);
    const short tall = lanes->GetPrintTableHeight(&Pages(), info);
    EXPECT_EQ(tall, 32767);
    info.SetPrint(false);
    EXPECT_EQ(lanes->GetPrintTableHeight(&Pages(), info), 0);
}

TEST_F(Print, SeparateTablesOnPaperReadByPdftotext)
{
    Open();
    Bands();
    TablePrintInfo info;
    info.SetSeparate(true);
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    const std::string text = Printed("tables.pdf");
    const size_t alpha = text.find("Profile: Alpha");
    const size_t gamma = text.find("Profile: Gamma");
    ASSERT_NE(alpha, std::string::npos) << text;
    ASSERT_NE(gamma, std::string::npos) << text;
    EXPECT_LT(alpha, gamma);
    // Each band row once, in table order: the rows' integrals as printed,
    // in the columns "Integral" and "Integral-Bkg" (no background here).
    size_t at = 0;
    for (LaneIndex lane : {0, 1, 2})
        for (const Peak& band : Profile(lane).GetPeakList()) {
            char value[64];
            std::snprintf(value, sizeof value, "%.1f", band.GetIntegral());
            const size_t found = text.find(value, at);
            ASSERT_NE(found, std::string::npos) << value << "\n" << text;
            const size_t net = text.find(value, found + 1);
            ASSERT_NE(net, std::string::npos) << value;
            EXPECT_EQ(text.find(value, net + 1), std::string::npos) << "one row: " << value;
            EXPECT_EQ(text.find('\n', found), text.find('\n', net)) << "on one line";
            at = net + 1;
        }
}

} // namespace VEXA_UNITY_ID
} // namespace
