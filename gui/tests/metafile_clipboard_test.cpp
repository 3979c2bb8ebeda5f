// A picture copied to the clipboard arrives there in both metafile forms.
#include "gui/gdi_util.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

namespace {

TEST(MetafileExport, ClipboardGetsBothMetafileForms)
{
    SV::TestSupport::EnsureApplication();
    SV::VirtualDevice dev;
    dev.SetOutputSizePixel(SV::T_SIZE<short>(40, 40));
    SV::GDIMetaFile mtf;
    ASSERT_TRUE(mtf.Record(&dev));
    dev.ChangePen(SV::Pen(SV::Color(SV::COL_RED)));
    dev.DrawLine(SV::T_POINT<short>(1, 1), SV::T_POINT<short>(30, 20));
    mtf.Stop();
    mtf.SetPrefSize(SV::T_SIZE<short>(40, 40));

    ASSERT_TRUE(GdiUtil::WriteWMFToClipboard(mtf));
    const std::vector<uint8_t> wmf = SV::Clipboard::PasteWMFData();
    ASSERT_GE(wmf.size(), 18u);
    // A plain (not placeable) metafile: memory type 1, header of 9 words.
    EXPECT_EQ(wmf[0], 1);
    EXPECT_EQ(wmf[1], 0);
    EXPECT_EQ(wmf[2], 9);
    EXPECT_EQ(wmf[3], 0);
    const std::vector<uint8_t> emf = SV::Clipboard::PasteEMFData();
    ASSERT_GE(emf.size(), 44u);
    // The enhanced form opens with its header record and the " EMF" mark.
    EXPECT_EQ(emf[0], 1);
    EXPECT_EQ(std::string(emf.begin() + 40, emf.begin() + 44), " EMF");
}

} // namespace
