// An evaluation signed by another installation, opened by its own name and
// in place of its image (the "is already evaluated" choice) through the
// open dialog's path and through an "Open" event of the command line: the
// message names the evaluation and says how to trust the other key; once
// that key is listed under [Trusted Keys] the evaluation opens.

#include "app/tests/image_study_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using filestest::InstallKeys;
using filestest::S;
using filestest::TestKeys;
using imagestudy::kImageStudy;
using imagestudy::kImageXId;

class SignedElsewhere : public imagestudy::ImageStudyApp
{
protected:
    // plate.vdx of plate.tim, saved under another installation's key; this
    // installation's own key is installed afterwards.
    void SaveUnderAnotherKey()
    {
        ChangeTo(kImageStudy);
        InstallKeys(keys.Path(), TestKeys(1));
        filestest::WriteBytes(dir / "plate.tim", "VEXA TEST IMAGE\n3\n1\n4\n");
        ASSERT_TRUE(Iface());
        ASSERT_TRUE(Iface()->OpenOneFile(S(dir / "plate.tim"), SV::String(), 515));
        XData* data = Only();
        ASSERT_TRUE(data);
        ASSERT_EQ(data->CmdToXId(kImageXId, 1, 7), 1);
        nextFile = dir / "plate.vdx";
        ASSERT_TRUE(Iface()->SaveEvaluationAs(*data));
        delete data;
        InstallKeys(keys.Path(), TestKeys(0));
        messages.clear();
        dialogs.clear();
    }
};

// Regression: opened through "Image ... is already evaluated" > Open
// Evaluation from a later start, the message named the image
// ("Signature verification failed for file ...plate.tim") and said
// nothing of the key.
TEST_F(SignedElsewhere, RegressionTheMessageNamesTheEvaluationAndHowToTrustItsKey)
{
    SaveUnderAnotherKey();
    const std::string expected = "Signature verification failed for file\n" + dir / "plate.vdx" +
                                 "\n\nIf another installation signed it, this one trusts that "
                                 "installation's key once the key is listed under [Trusted "
                                 "Keys] in " +
                                 keys / "signing.ini" +
                                 " (a line <any name>=<the text of that installation's "
                                 "signing.pub>). Otherwise the file was changed after it was "
                                 "signed.";
    onDialog = [](SV::ModalDialog& d) { d.PressButton(SV::RSC_PUSHBUTTON, 2); }; // Open Evaluation
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Open event of the image",
         [&] { app.AppEvent(SV::String("Open"), S(dir / "plate.tim")); }},
        {"open dialog, the image", [&] { (void)Open(dir / "plate.tim"); }},
        {"Open event of the evaluation",
         [&] { app.AppEvent(SV::String("Open"), S(dir / "plate.vdx")); }},
    };
    for (const auto& [how, open] : ways) {
        SCOPED_TRACE(how);
        messages.clear();
        open();
        EXPECT_TRUE(app.GetXDataList().empty());
        ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
        EXPECT_EQ(messages[0], expected);
    }

    // The other installation's key trusted: the evaluation opens verified.
    InstallKeys(keys.Path(), TestKeys(0), {TestKeys(1).publicHex});
    messages.clear();
    app.AppEvent(SV::String("Open"), S(dir / "plate.tim"));
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    XData* data = Only();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->IsVerified());
    EXPECT_EQ(data->CmdToXId(kImageXId, 2, 0), 7) << "the offset from the file";
}

} // namespace VEXA_UNITY_ID
} // namespace
