// An evaluation saved and opened again is unchanged until the user changes
// it: in every study of the program's study table whose modules are built,
// a grey TIFF is opened as the program opens it (the study's master control
// shown), saved, closed and opened again, and neither the evaluation nor
// any of its parts counts as changed, also after its windows were shown.

#include "app/study_table.h"
#include "app/tests/image_study_app.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_module.h"
#include "framework/window/x_doc_win.h"
#include "image/tests/grey_tiff.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using filestest::S;
using imagestudy::ModulesBuilt;

// The parts of the evaluation that count as changed, by extension name.
std::string DirtyParts(const XData& data)
{
    std::string parts;
    for (const XDocData* part : data.GetDocDataList())
        if (part->IsDirty()) {
            const XAppExtension* e = part->GetExtension();
            parts += (e ? e->GetName().StdString() : std::string("?")) + " (" +
                     std::to_string(part->XId()) + ") ";
        }
    if (data.GetFlags() & XData::FLAG_DIRTY) parts += "the evaluation itself";
    return parts;
}

uint16_t Level(uint32_t x, uint32_t y)
{
    return uint16_t(((x / 8) % 5) * 9000 + y * 37);
}

class ReopenClean : public imagestudy::ImageStudyApp
{
protected:
    // Shows what the program shows: the windows painted, pending input
    // handled.
    static void Settle() { SV::TestSupport::ProcessEvents(); }
};

TEST_F(ReopenClean, ASavedEvaluationOfEveryStudyOpensUnchanged)
{
    std::vector<const Study*> studies;
    for (const Study* study : *app.GetStudyList())
        if (study->GetUniqueId() < 7000 && ModulesBuilt(*study)) studies.push_back(study);
    ASSERT_GE(studies.size(), 10u) << "the 1D, 2D, TLC and colony studies at least";
    // The multi-channel studies compose their image from channel files:
    // the grey image is taken as its one channel.
    onDialog = [](SV::ModalDialog& d) {
        if (!d.PressButton(SV::RSC_OKBUTTON, 1)) d.EndDialog(0);
    };
    int opened = 0;
    for (const Study* study : studies) {
        const std::string name = study->GetName().StdString();
        SCOPED_TRACE(name);
        for (XData* open : std::vector<XData*>(app.GetXDataList()))
            ASSERT_TRUE(open->Close(open->GetDocWindow(open->GetMasterId())));
        app.ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
        ASSERT_TRUE(app.GetActiveStudy());
        ASSERT_EQ(app.GetActiveStudy()->GetUniqueId(), study->GetUniqueId());
        // An image of its own, so that no evaluation of another study is
        // offered for it.
        const std::string folder = dir / std::to_string(study->GetUniqueId());
        std::filesystem::create_directories(folder);
        const std::string image = folder + "/gel.tif";
        ASSERT_TRUE(imagetest::WriteGreyTiff(image, 96, 80, 16, Level));
        XData* data = Open(image);
        if (!data) {
            ADD_FAILURE() << "not opened: " << ::testing::PrintToString(messages)
                          << ::testing::PrintToString(dialogs);
            continue;
        }
        const std::string file = folder + "/gel.vdx";
        nextFile = file;
        ASSERT_TRUE(Iface()->SaveEvaluationAs(*data));
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(DirtyParts(*data), "") << "just saved";
        // Closed as its window's close button closes it.
        ASSERT_TRUE(data->Close(data->GetDocWindow(data->GetMasterId())));
        Settle();

        // Opened by another user: a change would carry that user's name.
        app.GetUserInfo().userName = SV::String("ada");
        data = Open(file);
        app.GetUserInfo().userName = SV::String();
        ASSERT_TRUE(data) << ::testing::PrintToString(messages);
        EXPECT_TRUE(data->IsLoaded());
        EXPECT_FALSE(data->IsDirty()) << "changed by opening: " << DirtyParts(*data);
        EXPECT_FALSE(data->HasChangedSinceTemp()) << "an autosave copy of nothing changed";
        EXPECT_EQ(data->GetUserId(), SV::String()) << "the file's operator stays";
        ++opened;
    }
    EXPECT_GE(opened, 10);
}

} // namespace VEXA_UNITY_ID
} // namespace
