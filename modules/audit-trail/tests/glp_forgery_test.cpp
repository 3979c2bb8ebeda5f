// The GxP record against users who hold only their own key and write
// access to the evaluation folder: the content of an earlier save put under
// the full trail, the trail of another evaluation put beside the content,
// each signed anew by the one who forged it, are refused and the save
// named; a save under another name is a copy with an identity of its own,
// so that the evaluation it was made of stays as it was.

#include "modules/audit-trail/tests/glp_chain_fixture.h"
#include "modules/audit-trail/trail_chain.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;
using filestest::Bytes;
using filestest::WriteBytes;

class GlpForgery : public GlpChain
{
protected:
    // The evaluation file signed anew by the user of that login and key,
    // as the program names a user's signature.
    static void ResignAs(const std::string& evaluation, const char* login, int key)
    {
        Resign(evaluation,
               SigningKeys::UserSignerName(XVersion::SoftwareTitle(), S(login)).StdString(),
               *SignerOf(key));
    }
    // The last entry of the open evaluation's trail.
    static AuditTrailEntry LastEntry(XData* data)
    {
        AuditTrailFile& t = GlpWorld::Part(data)->GetTrail();
        (void)t.GoToEntry(t.GetEntryCount());
        const AuditTrailEntry e = t.GetCurrentEntry();
        (void)t.GoToEntry(1);
        return e;
    }
};

TEST_F(GlpForgery, EarlierContentUnderTheFullTrailIsRefused)
{
    // jdoe, the last signer, puts the content of mroe's save (kept as the
    // backup) in place of his own last one, with the link of the full trail,
    // and signs the file with his own key: the trail still says what his
    // last save changed, the content does not hold it.
    ThreeSaves();
    const std::string current = Bytes(file);
    std::string forged = Bytes(w.dir / "gel.vd~");
    PutLink(forged, current);
    WriteBytes(file, forged);
    ResignAs(file, "jdoe", JDOE);
    LogIn("jdoe", "John Doe", JDOE);
    EXPECT_EQ(w.Open(file), XERR_INTEGRITY);
    const std::string told = ErrorName();
    EXPECT_EQ(told.rfind(file + "\nIts content is not the one the save of ", 0), 0u) << told;
    EXPECT_NE(told.find("(entry 7) signed by John Doe (jdoe) saved: the evaluation and its trail "
                        "do not belong together."),
              std::string::npos)
        << told;
    // The pair as it was opens.
    WriteBytes(file, current);
    EXPECT_EQ(w.Open(file), XERR_NONE) << ErrorName();
}

TEST_F(GlpForgery, TheTrailOfAnotherEvaluationIsRefused)
{
    // mroe saves an evaluation of her own, then puts its trail beside the
    // content of jdoe's evaluation with the link of hers, and signs the
    // file with her key; jdoe's history would be gone. Told as another
    // evaluation's trail; with the evaluation's identity in the content
    // made hers as well, as a content her trail's save did not save.
    ThreeSaves();
    const std::string current = Bytes(file), currentTrail = Bytes(trail);
    LogIn("mroe", "Mary Roe", MROE);
    const std::string other = w.dir / "other.vdx";
    XData* data = w.NewEvaluation(w.Image("other.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    ASSERT_TRUE(w.Save(*data, other));
    GlpWorld::Close(data);
    const std::string otherFile = Bytes(other), otherTrail = Bytes(w.dir / "other.vlf");
    struct Case
    {
        const char* what;
        bool identityToo;
        const char* told;
    } cases[] = {
        {"the link and the trail", false, "\nIt is the trail of another evaluation: The save of "},
        {"the identity as well", true, "\nIts content is not the one the save of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string forged = current;
        PutLink(forged, otherFile);
        if (c.identityToo) {
            const auto to = PayloadOf(forged, 51, GlpDocData::TAG_IDENTITY);
            const auto from = PayloadOf(otherFile, 51, GlpDocData::TAG_IDENTITY);
            ASSERT_EQ(to.second, from.second);
            forged.replace(to.first, to.second, otherFile.substr(from.first, from.second));
        }
        WriteBytes(file, forged);
        WriteBytes(trail, otherTrail);
        ResignAs(file, "mroe", MROE);
        EXPECT_EQ(w.Open(file), XERR_INTEGRITY);
        const std::string told = ErrorName();
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find("signed by Mary Roe (mroe)"), std::string::npos) << told;
    }
    WriteBytes(file, current);
    WriteBytes(trail, currentTrail);
    EXPECT_EQ(w.Open(file), XERR_NONE) << ErrorName();
}

TEST_F(GlpForgery, ASaveUnderAnotherNameIsACopyOfItsOwn)
{
    // jdoe saves the evaluation under another name: the copy gets an
    // identity of its own, its last save names the identity and the file
    // it copies, and the evaluation it was made of opens as it was, not as
    // an older version.
    ThreeSaves();
    LogIn("jdoe", "John Doe", JDOE);
    XData* data = nullptr;
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    const SV::String identity = GlpWorld::Part(data)->GetIdentity();
    ASSERT_EQ(identity.Len(), 32);
    ASSERT_TRUE(GlpWorld::Change(*data, "Hue changed"));
    const std::string copy = w.dir / "copy.vdx";
    ASSERT_TRUE(w.Save(*data, copy));
    GlpWorld::Close(data);
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE) << ErrorName();
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
    EXPECT_FALSE(GlpWorld::Part(data)->IsOlderVersion());
    EXPECT_EQ(GlpWorld::Part(data)->GetIdentity(), identity);
    EXPECT_TRUE(GlpWorld::Change(*data, "Saturation changed")) << "not read only";
    GlpWorld::Close(data);
    w.messages.clear();
    ASSERT_EQ(w.Open(copy, &data), XERR_NONE) << ErrorName();
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
    const SV::String copied = GlpWorld::Part(data)->GetIdentity();
    EXPECT_EQ(copied.Len(), 32);
    EXPECT_NE(copied, identity);
    AuditTrailEntry last = LastEntry(data);
    EXPECT_EQ(last.GetOrigin(), identity);
    EXPECT_EQ(last.GetIdentity(), copied);
    ASSERT_EQ(last.GetChangeList().size(), 2u);
    EXPECT_EQ(last.GetChange(1).text.StdString(), "Saved as a copy of the evaluation " + file);
    GlpWorld::Close(data);
}

TEST_F(GlpForgery, AnEditedTrailIsRefusedNamingTheSaveAndItsSigner)
{
    // mroe's reason (entry 4) edited by hand, and mroe's save (entry 5)
    // relabelled as jdoe's: the refusal names the save that no longer
    // verifies with the registration's name of its signer, the name the
    // entry gives besides, and the entries it signs since the last save
    // that verifies.
    ThreeSaves();
    const std::string stored = Bytes(trail);
    const std::string id("\x08\x00\x04\x00", 4);
    struct Case
    {
        const char* what;
        std::string from, to, before;
        const char* told;
    } cases[] = {
        {"a reason edited", "mroe checked the standard", "mroe checked the standarD", "",
         "(entry 5) signed by Mary Roe (mroe) no longer verifies. Entries 4 to 5 have been "
         "changed since it was signed."},
        {"a save relabelled", "Mary Roe" + id + "mroe", "John Doe" + id + "jdoe",
         "Evaluation saved and signed by Mary Roe",
         "(entry 5) signed by Mary Roe (mroe) in the name of John Doe (jdoe) no longer "
         "verifies. Entries 4 to 5 have been changed since it was signed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string t = stored;
        const size_t at = t.rfind(c.from, c.before.empty() ? std::string::npos : t.find(c.before));
        ASSERT_NE(at, std::string::npos);
        t.replace(at, c.from.size(), c.to);
        WriteBytes(trail, t);
        EXPECT_EQ(w.Open(file), XERR_INTEGRITY);
        const std::string told = ErrorName();
        EXPECT_EQ(told.rfind(trail + "\nThe save of ", 0), 0u) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
    }
}

TEST_F(GlpForgery, AnEvaluationWhoseLastSaveNamesNoContentIsToldSo)
{
    // Saved by the version before saves named their content: it opens with
    // a note saying so, and its next save names the content.
    LogIn("jdoe", "John Doe", JDOE);
    GlpDocData::SetUnboundSavesForTests(true);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    GlpDocData::SetUnboundSavesForTests(false);
    EXPECT_TRUE(PayloadOf(Bytes(file), 51, GlpDocData::TAG_IDENTITY).second == 0);
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE) << ErrorName();
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0], "The evaluation\n" + file +
                                 "\nwas saved by an earlier version of the program: its last save "
                                 "does not name the content it saved, so that the content of "
                                 "another save put under its trail cannot be told.\n\nIts next "
                                 "save names it.");
    EXPECT_TRUE(LastEntry(data).GetContentDigest().IsEmpty());
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE) << ErrorName();
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
    EXPECT_EQ(LastEntry(data).GetContentDigest().Len(), 64);
    GlpWorld::Close(data);
}

} // namespace VEXA_UNITY_ID
} // namespace
