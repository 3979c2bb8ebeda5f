// The reset of a grey image evaluation under all GxP rules whose image is
// not verified: a new evaluation leaves GxP mode with the warning that says
// so; a saved one cannot leave it and gets error 21 instead of a warning
// that GxP mode was not applied (the warning once came in either case).
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "base/persist/xerror.h"
#include "image/access/image_file_access.h"

namespace greyimagetest {
namespace {
namespace VEXA_UNITY_ID {

TEST_F(GreyImageTest, RegressionResetWarnsOfLeftGxpModeItCannotLeave)
{
    const std::string image = WriteTiff("plate.tif", 24, 16);
    struct Case
    {
        const char* what;
        bool saved;
        bool verified;
        const char* expected; // null: no message
        bool gxpAfter;
    };
    const Case cases[] = {
        {"new evaluation: leaves GxP mode with the warning", false, false, "warning", false},
        {"saved evaluation: cannot leave GxP mode, error 21", true, false, "error", true},
        {"verified image: nothing", true, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        XData* data = NewData(0x0F);
        ASSERT_TRUE(data->CheckQRL());
        ASSERT_TRUE(doc->LoadDoc(*data, S(image), SV::String()));
        app.InitData(*data, INITDATA_NEW);
        ASSERT_TRUE(messages.empty());
        ImageFileAccess* access = Part(data)->GetFileAccess().get();
        ImageFormatInfo info = access->GetFormatInfo();
        info.SetIsSigned(!c.verified);
        info.SetIsVerified(c.verified);
        access->SetFormatInfo(info);
        if (c.saved) data->ClearNew();
        doc->InitData(*data, INITDATA_RESET);
        const std::string name = data->GetName().StdString();
        if (!c.expected) {
            EXPECT_TRUE(messages.empty());
        } else if (std::string(c.expected) == "warning") {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], GetXWarningMessage(XWARN_CHECKSUM, name.c_str()).StdString());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], GetXErrorMessage(XERR_CHECKSUM, name.c_str()).StdString())
                << "the evaluation stays in GxP mode: no warning that it left it";
        }
        EXPECT_EQ(data->CheckQRL(), c.gxpAfter);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
} // namespace greyimagetest
