// Versions against the version book, in the three studies whose trails the
// lab trials attacked: a version must extend the one the book knows. One
// user's own save over an earlier version, a trail cut back and a version
// with its saves' signatures taken away are rollbacks: warned (or, for the
// cut trail, refused) naming whose saves they lack, read only, and the
// book not rewritten by opening them. An earlier version's book is told as
// such, and a study whose settings never applied GxP stays out of it when
// another study's evaluations are kept.

#include "modules/audit-trail/tests/glp_chain_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;
using filestest::Bytes;
using filestest::WriteBytes;

// A world without a user registration.
class GlpLinkBook : public TrailTest
{
protected:
    GlpWorld w;
    const std::string file = w.dir / "gel.vdx";
};

class GlpRollback : public GlpChain, public ::testing::WithParamInterface<GlpStudy>
{
protected:
    GlpRollback() : GlpChain(GetParam()) {}

    std::string Book() const { return w.dir / SigningKeys::VERSION_BOOK; }
    std::string BookKey() const { return w.dir / SigningKeys::VERSION_BOOK_KEY; }
    // The evaluation file signed anew by the user of that login and key.
    static void ResignAs(const std::string& evaluation, const char* login, int key)
    {
        Resign(evaluation,
               SigningKeys::UserSignerName(XVersion::SoftwareTitle(), S(login)).StdString(),
               *SignerOf(key));
    }
};

TEST_P(GlpRollback, OneUsersSaveOverAnEarlierVersionIsARollbackNamingTheSavesItLacks)
{
    // mroe puts the pair of her own save back and saves on from it, where
    // the book does not see it (a book of her own meanwhile), dated now:
    // jdoe's later save is gone. Opened with the book, the version is told
    // as older, naming jdoe's save, read only; the book stays, so the real
    // pair opens as it is.
    ThreeSaves();
    const std::string realFile = Bytes(file), realTrail = Bytes(trail);
    const std::string book = Bytes(Book()), bookKey = Bytes(BookKey());
    WriteBytes(file, Bytes(w.dir / "gel.vd~"));
    WriteBytes(trail, Bytes(w.dir / "gel.vl~"));
    std::remove(Book().c_str());
    std::remove(BookKey().c_str());
    ASSERT_TRUE(
        GlpVersionBook(S(w.settingsFile)).Start(SignerOf(REGISTRATION).get(), S("Administrator")));
    LogIn("mroe", "Mary Roe", MROE);
    XData* data = nullptr;
    ASSERT_EQ(w.Open(file, &data), XERR_NONE) << ErrorName();
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed again"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    WriteBytes(Book(), book);
    WriteBytes(BookKey(), bookKey);

    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE) << ErrorName();
    EXPECT_TRUE(GlpWorld::Part(data)->IsOlderVersion());
    ASSERT_FALSE(w.messages.empty());
    const std::string& told = w.messages[0];
    EXPECT_NE(told.find("gel.vdx\nis an older version than the one last saved or opened here."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("\n\nIt lacks the save of "), std::string::npos) << told;
    EXPECT_NE(told.find(" (entry 7) signed by John Doe (jdoe).\n\nIt is open for reading only"),
              std::string::npos)
        << told;
    w.yesNo = SV::RET_NO;
    EXPECT_FALSE(GlpWorld::Change(*data, "Hue changed")) << "read only";
    w.yesNo = SV::RET_YES;
    GlpWorld::Close(data);
    EXPECT_EQ(Bytes(Book()), book) << "opening the rollback leaves the book";

    WriteBytes(file, realFile);
    WriteBytes(trail, realTrail);
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE) << ErrorName();
    EXPECT_FALSE(GlpWorld::Part(data)->IsOlderVersion());
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
    GlpWorld::Close(data);
}

TEST_P(GlpRollback, ATrailCutBackIsToldAsARollbackNamingTheSavesItLacks)
{
    // The trail cut inside jdoe's last change: refused as cut back, with
    // the save the book knows after the entries left.
    ThreeSaves();
    std::string t = Bytes(trail);
    t.resize(t.find("Brightness changed"));
    WriteBytes(trail, t);
    EXPECT_EQ(w.Open(file), XERR_INTEGRITY);
    const std::string told = ErrorName();
    EXPECT_EQ(told.rfind(trail + "\nIt has been cut back to its first 5 entries, of the 7 the "
                                 "evaluation's last save covers: the later entries are missing. "
                                 "It lacks the save of ",
                         0),
              0u)
        << told;
    EXPECT_NE(told.find(" (entry 7) signed by John Doe (jdoe)."), std::string::npos) << told;
}

TEST_P(GlpRollback, AVersionWithItsSavesSignaturesTakenAwayIsToldAsOlder)
{
    // mroe's version with every save's signed entry taken out of its trail
    // and the link and identity of the evaluation written as before saves
    // were signed, the file signed by mroe: the book knows the evaluation
    // by its first entry, tells the version as older, naming the saves it
    // lacks and that they were signed, and keeps it read only until taken
    // up; saved then, it keeps its identity.
    ThreeSaves();
    XData* data = nullptr;
    ASSERT_EQ(w.Open(file, &data), XERR_NONE) << ErrorName();
    const SV::String identity = GlpWorld::Part(data)->GetIdentity();
    GlpWorld::Close(data);
    const std::string older = w.dir / "gel.vl~";
    AuditTrailFile stripped;
    {
        AuditTrailFile source;
        ASSERT_EQ(source.OpenFile(S(older)), XERR_NONE);
        bool first = true;
        for (long n = 1; n <= source.GetEntryCount(); ++n) {
            ASSERT_NE(source.GoToEntry(n), XERR_READ);
            const AuditTrailEntry e = source.GetCurrentEntry();
            if (e.IsSigned()) continue;
            const AuditTrailInfo info = e;
            ASSERT_EQ(first ? stripped.Create(S(trail), info) : stripped.Append(info), XERR_NONE);
            first = false;
        }
    }
    ASSERT_EQ(stripped.Close(), XERR_NONE);
    ASSERT_EQ(stripped.Open(), XERR_NONE);
    ASSERT_EQ(stripped.GetEntryCount(), 3);
    std::string evaluation = Bytes(w.dir / "gel.vd~"), link;
    const uint32_t stamp = stripped.GetLinkStamp();
    for (int i = 0; i < 4; ++i)
        link += char((stamp >> (8 * i)) & 0xFF);
    link += std::string("\x40\x00", 2) + stripped.GetDigest().StdString();
    ASSERT_EQ(stripped.Close(), XERR_NONE);
    ReplaceEntry(evaluation, 51, GlpDocData::TAG_LINK, link);
    ReplaceEntry(evaluation, 51, GlpDocData::TAG_IDENTITY, std::string(), true);
    WriteBytes(file, evaluation);
    ResignAs(file, "mroe", MROE);

    LogIn("jdoe", "John Doe", JDOE);
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE) << ErrorName();
    EXPECT_TRUE(GlpWorld::Part(data)->IsOlderVersion());
    ASSERT_FALSE(w.messages.empty());
    const std::string& told = w.messages.back();
    EXPECT_NE(told.find("is an older version than the one last saved or opened here."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("It lacks the saves of "), std::string::npos) << told;
    EXPECT_NE(told.find(" (entry 3) signed by John Doe (jdoe), of "), std::string::npos) << told;
    EXPECT_NE(told.find(" (entry 5) signed by Mary Roe (mroe), of "), std::string::npos) << told;
    EXPECT_NE(told.find(" (entry 7) signed by John Doe (jdoe). Its saves are not signed, while "
                        "those of the version known here are."),
              std::string::npos)
        << told;
    w.yesNo = SV::RET_NO;
    EXPECT_FALSE(GlpWorld::Change(*data, "Hue changed")) << "read only";
    w.yesNo = SV::RET_YES;
    w.reason = "the later saves were wrong";
    ASSERT_TRUE(GlpWorld::Change(*data, "Hue changed")) << "taken up";
    ASSERT_TRUE(w.Save(*data, file));
    EXPECT_EQ(GlpWorld::Part(data)->GetIdentity(), identity);
    GlpWorld::Close(data);
}

TEST_F(GlpChain, AStudyWhoseSettingsNeverAppliedGxpStaysOutOfItBesideAnotherStudysEvaluations)
{
    // The administrator applied GxP in this study only, and evaluations of
    // it are kept in the version book beside the settings of every study.
    // A study whose settings were never sealed and apply no GxP support is
    // linked as they say, without a word; so it is beside a book that does
    // not say its evaluations' studies (an earlier version's line), or
    // that cannot vouch for what it holds, as one that may have been.
    ThreeSaves();
    Study* other = w.app.AddStudy("1D Evaluation+", 3010, 3000, 3102, 0x7, {});
    other->SetGlpFile(S(w.dir / "1d-evaluation.glp"));
    {
        std::unique_ptr<GlpInfo> settings(CreateGlpInfo(*other));
        XLoader writer((w.dir / "1d-evaluation.glp").c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(settings.get()), XERR_NONE);
        ASSERT_EQ(writer.Close(), 0);
    }
    const std::string book = w.dir / SigningKeys::VERSION_BOOK;
    const std::string bookKey = w.dir / SigningKeys::VERSION_BOOK_KEY;
    const std::string kept = Bytes(book), keptKey = Bytes(bookKey);
    // The evaluation's line as an earlier version wrote it.
    std::string earlier, earlierKey;
    {
        XData* data = nullptr;
        ASSERT_EQ(w.Open(file, &data), XERR_NONE);
        const SV::String identity = GlpWorld::Part(data)->GetIdentity();
        GlpWorld::Close(data);
        const GlpVersionBook versions(S(w.settingsFile));
        GlpVersion version;
        ASSERT_TRUE(versions.Find(identity, version));
        version.tail = SV::String();
        ASSERT_TRUE(versions.Record(identity, version));
        earlier = Bytes(book);
        earlierKey = Bytes(bookKey);
        WriteBytes(book, kept);
        WriteBytes(bookKey, keptKey);
        ASSERT_TRUE(versions.Find(identity, version)) << "the book as it was";
    }
    struct Case
    {
        const char* what;
        std::function<void()> book;
        bool glp;
    } cases[] = {
        {"the book of this version", [] {}, false},
        {"a line of an earlier book",
         [&] {
             WriteBytes(book, earlier);
             WriteBytes(bookKey, earlierKey);
         },
         true},
        {"a book changed outside the program", [&] { WriteBytes(book, kept + "x"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(book, kept);
        WriteBytes(bookKey, keptKey);
        c.book();
        w.messages.clear();
        (void)other->SetGlpMode(0x2, false);
        const bool linked = w.doc->InitGlp(other);
        EXPECT_EQ(linked, c.glp);
        EXPECT_EQ(other->IsGlp(), c.glp);
        if (c.glp) {
            ASSERT_EQ(w.messages.size(), 1u);
            EXPECT_NE(w.messages[0].find("1d-evaluation.glp\nare not sealed by an administrator."),
                      std::string::npos)
                << w.messages[0];
        } else {
            EXPECT_TRUE(w.messages.empty()) << w.messages.front();
        }
    }
}

TEST_F(GlpChain, AnEarlierVersionsBookIsToldAsOlderNotAsChanged)
{
    // After an upgrade the book is an earlier version's: an ini file of the
    // versions without seal and key. Told as that, the evaluation read only
    // until an administrator confirms it, who then takes up its lines;
    // where no registration certifies the users it is taken up at once.
    ThreeSaves();
    const std::string book = w.dir / SigningKeys::VERSION_BOOK;
    const std::string bookKey = w.dir / SigningKeys::VERSION_BOOK_KEY;
    XData* data = nullptr;
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    const SV::String identity = GlpWorld::Part(data)->GetIdentity();
    GlpWorld::Close(data);
    GlpVersion version;
    ASSERT_TRUE(GlpVersionBook(S(w.settingsFile)).Find(identity, version));
    version.tail = SV::String();
    const std::string earlier =
        "[Evaluations]\n" + identity.StdString() + "=" + version.Format().StdString() + "\n";
    ASSERT_EQ(std::count(earlier.begin(), earlier.end(), ';'), 5) << earlier;
    const auto putEarlier = [&] {
        WriteBytes(book, earlier);
        std::remove(bookKey.c_str());
    };
    putEarlier();
    EXPECT_EQ(GlpVersionBook(S(w.settingsFile)).Check(), GlpVersionBook::BOOK_OLDER);
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    ASSERT_FALSE(w.messages.empty());
    EXPECT_NE(w.messages[0].find(SigningKeys::VERSION_BOOK +
                                 std::string("\nwas written by an earlier version of the "
                                             "program, which did not seal it.\n\nUntil an "
                                             "administrator confirms the book")),
              std::string::npos)
        << w.messages[0];
    EXPECT_EQ(w.messages[0].find("changed outside"), std::string::npos) << w.messages[0];
    w.yesNo = SV::RET_NO;
    EXPECT_FALSE(GlpWorld::Change(*data, "Hue changed")) << "read only";
    w.yesNo = SV::RET_YES;
    GlpWorld::Close(data);
    // An administrator confirms it: its line is taken up and the
    // evaluation opens as the version the book knows.
    SigningKeys::SetRegistrarSigner(S("Administrator"), SignerOf(REGISTRATION));
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    SigningKeys::SetRegistrarSigner(SV::String(), nullptr);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("Confirm the book as it is now?"), std::string::npos);
    EXPECT_FALSE(GlpWorld::Part(data)->IsOlderVersion());
    GlpWorld::Close(data);
    EXPECT_EQ(GlpVersionBook(S(w.settingsFile)).Check(), GlpVersionBook::BOOK_OK);
    ASSERT_TRUE(GlpVersionBook(S(w.settingsFile)).Find(identity, version));
    EXPECT_TRUE(version.HasTail()) << "written anew in full";
}

TEST_F(GlpLinkBook, AnEarlierVersionsBookIsTakenUpWhereNoRegistrationCertifies)
{
    // Where no registration certifies the users nobody confirms the book:
    // an earlier version's is sealed anew at the first open, its lines
    // taken up.
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    ASSERT_TRUE(w.Save(*data, file));
    const SV::String identity = GlpWorld::Part(data)->GetIdentity();
    GlpWorld::Close(data);
    const GlpVersionBook versions(S(w.settingsFile));
    GlpVersion version;
    ASSERT_TRUE(versions.Find(identity, version));
    version.tail = SV::String();
    WriteBytes(w.dir / SigningKeys::VERSION_BOOK, "[Evaluations]\n" + identity.StdString() + "=" +
                                                      version.Format().StdString() + "\n");
    std::remove((w.dir / SigningKeys::VERSION_BOOK_KEY).c_str());
    ASSERT_EQ(versions.Check(), GlpVersionBook::BOOK_OLDER);
    w.messages.clear();
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
    EXPECT_FALSE(GlpWorld::Part(data)->IsOlderVersion());
    GlpWorld::Close(data);
    EXPECT_EQ(versions.Check(), GlpVersionBook::BOOK_OK);
    ASSERT_TRUE(versions.Find(identity, version));
    EXPECT_TRUE(version.HasTail()) << "written anew in full";
}

INSTANTIATE_TEST_SUITE_P(Studies, GlpRollback,
                         ::testing::Values(GlpStudy::Densitometry2D(), GlpStudy::Evaluation1D(),
                                           GlpStudy::Tlc1D()),
                         [](const ::testing::TestParamInfo<GlpStudy>& info) {
                             return std::string(GlpDoc::TypeName(info.param.id)) == "1d-tlc"
                                        ? std::string("Tlc1D")
                                    : info.param.id == 3010 ? std::string("Evaluation1D")
                                                            : std::string("Densitometry2D");
                         });

} // namespace VEXA_UNITY_ID
} // namespace
