// Property lists printed as tables: split over pages and printed to the PDF
// printer (checked with pdftotext), and the column layout.

#include "base/geometry/d_rectangle.h"
#include "gui/print_job.h"
#include "gui/prop_list_print.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// What an outside program writes to its standard output.
std::string PrintedOutput(const std::vector<std::string>& args)
{
    return VexaTest::RunProgram(args, {.keepErrors = false}).output;
}

// Sends one long list through the collector into the job's print list, prints it and reads the
// file back page by page. InitJob comes before CollectPages, because the split depends on the page
// area.
TEST(ParameterPrint, LongListContinuesOnFollowingPagesWithCommentLast)
{
    SV::TestSupport::EnsureApplication();
    if (VexaTest::FindProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext missing";
    const char* home = std::getenv("HOME");
    const std::string file = std::string(home ? home : "/tmp") + "/props.pdf";
    // Old output is removed first, so the searches below can only find what this run printed.
    std::remove(file.c_str());
    SV::Printer printer{SV::String(SV::Printer::PDF_PRINTER_NAME)};
    printer.SetPrintFile(file.c_str());
    XPrintJob job(&printer, false);
    const SV::T_RECTANGLE<short> page = job.AdjustEdges(DRectangle(2.0, 2.0, 2.0, 2.0));
    job.InitJob(page, page);

    PropertyList props("Image");
    // The numbered names and values let the searches tell which part of the list reached which
    // page.
    for (int i = 0; i < 150; ++i)
        props.AddProperty(SV::String(("Name" + std::to_string(i)).c_str()),
                          SV::String(("Value" + std::to_string(i)).c_str()));
    props.SetComment("Checked by the lab");
    ParameterPageCollector collector(props, "Image properties");
    EXPECT_TRUE(collector.CollectPages(&job.GetPrintList()));
    ASSERT_GE(job.GetPageCount(), 2);
    ASSERT_EQ(job.Print(&printer, 0, 0), 0);

    // The page count selects the last page for pdftotext, which numbers pages from 1.
    const int pages = job.GetPageCount();
    const std::string first = PrintedOutput({"pdftotext", "-f", "1", "-l", "1", file, "-"});
    const std::string last = PrintedOutput(
        {"pdftotext", "-f", std::to_string(pages), "-l", std::to_string(pages), file, "-"});
    const std::string all = PrintedOutput({"pdftotext", file, "-"});
    EXPECT_NE(first.find("Image properties"), std::string::npos) << first;
    // A printed name ends with a colon, and searching with it tells Name1 from Name10.
    EXPECT_NE(first.find("Name0:"), std::string::npos) << first;
    EXPECT_NE(first.find("Value0"), std::string::npos) << first;
    EXPECT_EQ(first.find("Name149:"), std::string::npos);
    EXPECT_NE(last.find("Name149:"), std::string::npos) << last;
    EXPECT_NE(last.find("Checked by the lab"), std::string::npos) << last;
    EXPECT_EQ(first.find("Checked by the lab"), std::string::npos);
    for (int i : {37, 74, 111}) // every entry is printed somewhere
        EXPECT_NE(all.find("Name" + std::to_string(i) + ":"), std::string::npos) << i;
}

// Lays out the same eight entries twice on a device 2000 pixels wide, first in columns and then
// with SINGLE_COLUMN. Nothing is printed; the checks read the computed layout.
TEST(ParameterPrint, GroupsAreLaidOutInColumns)
{
    SV::TestSupport::EnsureApplication();
    SV::VirtualDevice device;
    device.SetOutputSizePixel(SV::T_SIZE<short>(2000, 1000));
    PropertyList props;
    // An empty name makes a blank entry with an empty value and group 1, while the others get
    // group 0. The blanks part the list into a b, then c, then d e f.
    for (const char* n : {"a", "b", "", "c", "", "d", "e", "f"})
        props.AddProperty(n, n[0] ? "1" : "", n[0] ? 0 : 1);
    ParameterPrintItem item(false, ParameterPrintItem::NO_COMMENT);
    item.SetParameterList(props);
    SV::T_RECTANGLE<short> area(0, 0, 1999, 999);
    item.CalcPageArea(&device, area);
    ASSERT_GT(item.GetLineHeight(), 0);
    EXPECT_GE(item.GetColumns(), 3) << "narrow entries on a wide page";
    const PropertyList& laid = item.GetParameterList();
    // After the layout the group of an entry is its column, counted from 0. It may not fall along
    // the list, and the last one must be below GetColumns.
    for (int i = 1; i < laid.GetCount(); ++i)
        EXPECT_GE(laid[i].GetGroup(), laid[i - 1].GetGroup()) << "columns follow the list order";
    EXPECT_LT(laid[laid.GetCount() - 1].GetGroup(), item.GetColumns());
    // CalcPageArea changes the rectangle it is given: the bottom becomes the height of the rows
    // plus one more line. With 4 rows of 10 pixels it would be 50.
    EXPECT_EQ(area.Bottom(), item.GetRows() * item.GetLineHeight() + item.GetLineHeight());

    ParameterPrintItem single(false,
                              ParameterPrintItem::SINGLE_COLUMN | ParameterPrintItem::NO_COMMENT);
    single.SetParameterList(props);
    SV::T_RECTANGLE<short> area1(0, 0, 1999, 999);
    single.CalcPageArea(&device, area1);
    EXPECT_EQ(single.GetColumns(), 1);
    // Each entry takes a row of its own, the two blank ones included, which makes 8.
    EXPECT_EQ(single.GetRows(), 8);
}

} // namespace
