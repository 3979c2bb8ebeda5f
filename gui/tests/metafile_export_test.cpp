// Picture exports through the toolkit helpers open in an outside reader, and
// the enhanced form is written too.
#include "gui/gdi_util.h"
#include "gui/x_output.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Records a red rectangle, drawn through a raw-to-pixel mapping, into a metafile and writes it in
// both forms. The WMF file is then converted by an external program, and the result must contain
// an svg element. Recording starts before the drawing and stops before the files are written.
std::string TempPath(const char* name)
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/" + name;
}

bool HaveTool(const char* tool)
{
    // The shell returns status 0 only if it finds the tool; both output streams are discarded to
    // keep the test log quiet.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(MetafileExport, WmfOfARawRectangleOpensInAnOutsideReader)
{
    SV::TestSupport::EnsureApplication();
    SV::VirtualDevice dev;
    dev.SetOutputSizePixel(SV::T_SIZE<short>(40, 40));
    SV::GDIMetaFile mtf;
    ASSERT_TRUE(mtf.Record(&dev));
    XOutput out(&dev);
    const SV::T_RECTANGLE<int32_t> raw(0, 0, 9, 9);
    out.SetFullAreas(raw, raw);
    // Both rectangles include their last row and column, so 10 raw units fill 40 pixels, 4 pixels
    // to a unit.
    out.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, 39, 39), 0, 0);
    dev.ChangePen(SV::Pen(SV::Color(SV::COL_RED)));
    out.DrawRect(SV::T_RECTANGLE<int32_t>(1, 1, 5, 5), false);
    mtf.Stop();
    mtf.SetPrefSize(SV::T_SIZE<short>(40, 40));

    const std::string wmf = TempPath("pic.wmf");
    ASSERT_TRUE(GdiUtil::WriteWMFToFile(mtf, SV::String(wmf.c_str())));
    ASSERT_TRUE(GdiUtil::WriteEMFToFile(mtf, SV::String(TempPath("pic.emf").c_str())));
    // The skip comes after both writes, so they are checked even where the converter is absent.
    if (!HaveTool("wmf2svg")) GTEST_SKIP() << "wmf2svg not installed";
    const std::string svg = TempPath("pic.svg");
    ASSERT_EQ(std::system(("wmf2svg -o " + svg + " " + wmf + " >/dev/null 2>&1").c_str()), 0);
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<svg"), std::string::npos);
}

} // namespace
