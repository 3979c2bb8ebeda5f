// What an evaluation says about itself: its signature state and file in the
// property list, its names in the window titles, GxP leaving for new data.

#include "base/persist/property_list.h"
#include "base/time_stamp.h"
#include "base/time_zone.h"
#include "framework/tests/support/documents_fixture.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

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
    EXPECT_EQ(data->GetDocWindow(20)->GetText(), SV::String("Profile: run7.vdx"));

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

TEST(EvaluationInit, NewCommandResetsThroughTheMasterAndStartsClean)
{
    // Access 4 (the new-evaluation command): the master document first with
    // that access, then every extension with 0 (new), and the evaluation
    // starts clean and new, changed by the logged-in user.
    DocumentsApp app;
    std::vector<std::string> log;
    TestDocument* image = app.AddDocument(10, "Image");
    TestDocument* profile = app.AddDocument(20, "Profile");
    image->log = profile->log = &log;
    app.GetUserInfo().fullName = SV::String("Ada Lovelace");
    app.GetUserInfo().userName = SV::String("ada");
    XData* data = image->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    log.clear();
    data->ClearNew();
    (void)app.CreateMissingDocData(*data);
    auto* part = dynamic_cast<NumberPart*>(data->GetDocData(20));
    ASSERT_NE(part, nullptr);
    part->Set(3);
    part->inits.clear();
    EXPECT_TRUE(data->IsDirty());

    app.InitData(*data, INITDATA_NEWCOMMAND);
    EXPECT_EQ(log, (std::vector<std::string>{"Image:4", "Image:0", "Profile:0"}));
    EXPECT_EQ(part->inits, std::vector<int>{0});
    EXPECT_TRUE(data->IsNewData());
    EXPECT_FALSE(data->IsDirty());
    EXPECT_EQ(data->GetUserFullName(), SV::String("Ada Lovelace"));
    EXPECT_EQ(data->GetUserId(), SV::String("ada"));

    // Data from a file keeps the stamp it was saved with.
    TimeStamp saved(SV::Date(1, 2, 2020), SV::Time(10, 11, 12), TimeZone::getLocal());
    data->SetLastChanged(saved);
    data->SaveLastChanged();
    data->SetLastChanged(TimeStamp());
    part->Set(4);
    data->InitData(INITDATA_LOADED);
    EXPECT_FALSE(data->IsDirty());
    EXPECT_EQ(data->GetLastChanged().GetDate(), saved.GetDate());
    EXPECT_EQ(data->GetLastChanged().GetTime(), saved.GetTime());
}

TEST(EvaluationProperties, LastChangedIsAllZeroUntilTheFirstChange)
{
    // A new evaluation has no last-changed stamp (date, time and zone all
    // zero) until it is initialised or changed, which stamps it with now.
    DocumentsApp app;
    for (XData* data : {new XData(), new XData(&app, 1, false), new XData(&app, 1, true)}) {
        EXPECT_EQ(data->GetLastChanged().GetDate(), 0);
        EXPECT_EQ(data->GetLastChanged().GetTime(), 0);
        EXPECT_EQ(data->GetLastChanged().GetTimeZone(), 0);
        EXPECT_FALSE(data->GetLastChanged().IsSet());
        data->SetChanged();
        EXPECT_TRUE(data->GetLastChanged().IsSet()) << "a change stamps it";
        delete data;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
