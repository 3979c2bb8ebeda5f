// The reset of a saved grey image evaluation under all GxP rules whose
// image is not verified: it cannot leave GxP mode, so it says error 21 and
// stays in GxP mode; it once warned that GxP mode was not applied, which
// was not so. (The other cases of the shared reset are the colour picture
// tests'.)
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "base/persist/xerror.h"
#include "image/access/image_file_access.h"

namespace greyimagetest {
namespace {
namespace VEXA_UNITY_ID {

TEST_F(GreyImageTest, RegressionResetWarnsOfLeftGxpModeItCannotLeave)
{
    XData* saved = NewData(0x0F);
    ASSERT_TRUE(doc->LoadDoc(*saved, S(WriteTiff("plate.tif", 24, 16)), SV::String()));
    app.InitData(*saved, INITDATA_NEW);
    ImageFileAccess& access = *Part(saved)->GetFileAccess();
    ImageFormatInfo unverified = access.GetFormatInfo();
    unverified.SetIsSigned(true);
    unverified.SetIsVerified(false);
    access.SetFormatInfo(unverified);
    saved->ClearNew();
    messages.clear();

    doc->InitData(*saved, INITDATA_RESET);
    const std::string name = saved->GetName().StdString();
    ASSERT_EQ(messages.size(), 1u) << "the refusal is said once";
    EXPECT_EQ(messages[0], GetXErrorMessage(XERR_CHECKSUM, name.c_str()).StdString());
    EXPECT_NE(messages[0], GetXWarningMessage(XWARN_CHECKSUM, name.c_str()).StdString())
        << "no warning that GxP mode was not applied";
    EXPECT_TRUE(saved->CheckQRL()) << "a saved evaluation stays under the GxP rules";
}

} // namespace VEXA_UNITY_ID
} // namespace
} // namespace greyimagetest
