/*
 * Checks the program's version record and the audit trail records that take their user from it.
 * XVersion is used through static calls, so what Init and SetSoftwareOperator store is shared by
 * the whole process and outlasts a test; each version test therefore begins with its own Init. The
 * audit trail tests build their own records and look only at tags, texts and flags, not at the
 * operator left behind.
 */
#include "base/audit_trail_info.h"
#include "base/version.h"

#include <gtest/gtest.h>

namespace {

TEST(Version, EmptyRecordGivesEmptyTexts)
{
    XVersion::Init(XVersionData());
    EXPECT_EQ(XVersion::SoftwareVersionLong(), 0);
    EXPECT_TRUE(XVersion::SoftwareTitle().IsEmpty());
    EXPECT_TRUE(XVersion::DefaultIniName().IsEmpty());
    // The blank between title and version is added even when both are empty.
    EXPECT_EQ(XVersion::SoftwareTitleWithVersion(), " ");
}

TEST(Version, InitFillsAndOperatorChangesAlone)
{
    XVersionData d;
    d.internalName = "Vexa";
    d.versionNumber = 0x50001;
    d.title = "Vexa";
    d.versionText = "5.1";
    d.dataFilter = "*.vdx";
    d.userName = "first";
    XVersion::Init(d);
    EXPECT_EQ(XVersion::SoftwareTitleWithVersion(), "Vexa 5.1");
    EXPECT_EQ(XVersion::DataFilter(), "*.vdx");

    XVersion::SetSoftwareOperator("Ann Lee", "alee");
    EXPECT_EQ(XVersion::SoftwareUserName(), "Ann Lee");
    EXPECT_EQ(XVersion::SoftwareVersionLong(), 0x50001) << "only the operator changes";

    // Has to be created after SetSoftwareOperator, since the record is expected to hold the new
    // operator and not "first" from Init.
    AuditTrailInfo info;
    EXPECT_EQ(info.GetUserName(), "Ann Lee") << "new records carry the current operator";
    EXPECT_EQ(info.GetUserId(), "alee");
    EXPECT_TRUE(info.GetTimeStamp().IsSet());

    XVersionData other = d;
    other.internalName = "VEXA";
    EXPECT_TRUE(other == d) << "internal names compare without case";
    other.versionNumber = 0x50002;
    EXPECT_FALSE(other == d);
}

TEST(AuditTrailInfo, DuplicatesCollapseOnlyWhenAdjacent)
{
    const struct
    {
        std::vector<const char*> in, out;
    } cases[] = {
        {{"A", "A", "B"}, {"A", "B"}},
        {{"A", "B", "A"}, {"A", "B", "A"}},
        {{"A", "A", "A"}, {"A"}},
        {{"A", "a"}, {"A", "a"}}, // compared with regard to case
    };
    for (const auto& c : cases) {
        AuditTrailInfo info(3);
        for (const char* t : c.in)
            info.AddChange(1, t, false);
        info.RemoveDuplicateChanges();
        // Stops the test on a wrong size, so the loop below cannot index past the remaining
        // changes.
        ASSERT_EQ(info.Changes().size(), c.out.size());
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(info.GetChange(int(i)).text, c.out[i]);
    }
}

TEST(AuditTrailInfo, ChangesAsLines)
{
    AuditTrailInfo info(7);
    // One text is split at the line feed into two changes, both carrying tag 9 and needing
    // confirmation; GetChanges joins them again without a final line feed.
    info.SetChanges(9, "Width '1' changed to '2'\nHeight '3' changed to '4'");
    ASSERT_EQ(info.Changes().size(), 2u);
    EXPECT_TRUE(info.GetChange(0).confirm && info.GetChange(1).confirm);
    EXPECT_EQ(info.GetChange(1).tag, 9);
    EXPECT_EQ(info.GetChanges(), "Width '1' changed to '2'\nHeight '3' changed to '4'");
    EXPECT_TRUE(info.HasChangesToConfirm());

    AuditTrailInfo none;
    EXPECT_EQ(none.GetChanges(), "");
    EXPECT_FALSE(none.HasChangesToConfirm());
}

TEST(AuditTrailInfo, QueryOrRemoveByTag)
{
    AuditTrailInfo info(1);
    info.AddChange(5, "a", false);
    info.AddChange(7, "b", false);
    info.AddChange(5, "c", true);
    EXPECT_TRUE(info.QueryTrail(5, true));
    EXPECT_EQ(info.Changes().size(), 3u) << "a query changes nothing";
    // With false the call removes every change of the tag, here "a" and "c", and returns false
    // although it found some; only "b" with tag 7 is left.
    EXPECT_FALSE(info.QueryTrail(5, false));
    ASSERT_EQ(info.Changes().size(), 1u);
    EXPECT_EQ(info.GetChange(0).tag, 7);
    EXPECT_FALSE(info.QueryTrail(5, true));

    info.SetReason("typo");
    info.SetWarning("careful");
    info.Clear();
    // The record was made with tag 1, so this shows that Clear resets the tag along with the
    // changes and texts.
    EXPECT_EQ(info.GetTag(), AuditTrailInfo::ntag);
    EXPECT_FALSE(info.HasChanges());
    EXPECT_FALSE(info.HasWarning());
    EXPECT_TRUE(info.GetReason().IsEmpty());
}

} // namespace
