// What an evaluation says about itself: its signature state and file in the
// property list, its names in the window titles, GxP leaving for new data.

#include "base/persist/property_list.h"
#include "framework/tests/documents_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(EvaluationProperties, SignatureStateFollowsTheFlags)
{
    DocumentsApp app;
    struct Case
    {
        bool isNew, dirty, isSigned, verified;
        const char* state;
    } cases[] = {
        {true, false, true, true, "not saved"},      {false, true, true, true, "modified"},
        {false, false, false, false, "not present"}, {false, false, true, true, "verified"},
        {false, false, true, false, "violated"},
    };
    for (const Case& c : cases) {
        XData data(&app, 1, false);
        data.SetFullName(SV::String("/data/a.vdx"));
        if (!c.isNew) data.ClearNew();
        if (c.dirty) data.SetDirty();
        data.SetIsSigned(c.isSigned);
        data.SetIsVerified(c.verified);
        PropertyList list;
        data.AddProperties(list, XData::PROP_SIGNATURE);
        EXPECT_EQ(list.GetProperty(SV::String("Signature")), SV::String(c.state)) << c.state;

        PropertyList summary;
        data.AddProperties(summary, XData::PROP_SUMMARY);
        EXPECT_EQ(summary.GetProperty(SV::String("Evaluation file")),
                  c.isNew ? SV::String("not saved") : SV::String("/data/a.vdx"));
        EXPECT_EQ(summary.FindProperty(SV::String("Signature")), PropertyList::npos)
            << "the summary has no signature block";
    }
}

TEST(EvaluationNames, NewNameReachesTheWindowTitles)
{
    DocumentsApp app;
    TestDocument* image = app.AddDocument(10, "Image");
    TestDocument* profile = app.AddDocument(20, "Profile");
    profile->windowName = "Profile: Lanes";
    XData* data = image->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetFullName(), SV::String("\\noname"));
    ASSERT_TRUE(app.ShowDocData(20, data));
    data->SetDataName(SV::String("/data/gels/run7.vdx"));
    EXPECT_EQ(data->GetName(), SV::String("run7.vdx"));
    EXPECT_EQ(data->GetDocWindow(10)->GetText(), SV::String("/data/gels/run7.vdx"));
    EXPECT_EQ(data->GetDocWindow(20)->GetText(), SV::String("Profile:run7.vdx"));

    // The image name of new data becomes its name; the same name in other
    // case changes nothing.
    data->SetRawDataName(SV::String("/data/gels/run7.tif"), true);
    EXPECT_EQ(data->GetFullName(), SV::String("/data/gels/run7.tif"));
    EXPECT_EQ(data->GetDocWindow(10)->GetText(), SV::String("/data/gels/run7.tif"));
    EXPECT_TRUE(data->GetDocData(10)->IsDirty());
    data->SetRawDataName(SV::String("/DATA/GELS/RUN7.TIF"), true);
    EXPECT_EQ(data->GetRawDataName(), SV::String("/data/gels/run7.tif"));
}

TEST(EvaluationNames, NewEvaluationOpensNoFileForItsLock)
{
    XData data;
    EXPECT_EQ(data.LockDataFile(0), XERR_NONE);
    EXPECT_EQ(data.UnlockDataFile(), XERR_FAILED) << "nothing was locked, access is not 1";
    EXPECT_EQ(data.LockDataFile(1), XERR_NONE);
    EXPECT_EQ(data.UnlockDataFile(), XERR_NONE);
}

} // namespace
