// The GxP record against falsification: an entry put into a trail outside
// its digest, a closing entry changed, an evaluation signed again with
// another key, an older pair put back in place of the last one; the save
// signed with the logged-in user's own key and the trail naming that
// signer; entries nothing verifies (an evaluation written before the
// entries digest, or one that only the installation's key signed while
// users sign with keys of their own) shown as unverified.

#include "base/persist/message_digest.h"
#include "base/persist/property_list.h"
#include "base/persist/vexa_crypto.h"
#include "framework/files/signing_keys.h"
#include "framework/tests/print_test_util.h"
#include "gui/print_job.h"
#include "gui/prop_list_print.h"
#include "modules/audit-trail/tests/glp_fixture.h"
#include "platform/sv/printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;
using filestest::Bytes;
using filestest::Exists;
using filestest::TestKeys;
using filestest::U16At;
using filestest::U32At;
using filestest::WriteBytes;

std::shared_ptr<const MessageSigner> SignerOf(int key)
{
    return std::shared_ptr<const MessageSigner>(
        VexaCrypto::CreateSigner(TestKeys(key).privateHex.GetStr()).release());
}

// The users "ada" (key 1) and "bob" (key 2) sign with keys of their own
// while this object lives; key 0 is the installation's.
struct UserKeys
{
    UserKeys()
    {
        SigningKeys::SetUserKeyLookup([](const SV::String& login) {
            std::vector<SV::String> keys;
            if (login == S("ada")) keys.push_back(TestKeys(1).publicHex);
            if (login == S("bob")) keys.push_back(TestKeys(2).publicHex);
            return keys;
        });
    }
    ~UserKeys()
    {
        SigningKeys::ClearUserSigner();
        SigningKeys::SetUserKeyLookup({});
    }
    // The user logs in: the session signs with that user's key.
    static void LogIn(GlpWorld& w, const char* login, const char* fullName, int key)
    {
        w.LogIn(login, fullName, 2);
        SigningKeys::SetUserSigner(S(login), S(fullName), SignerOf(key));
    }
};

// The printed summary of an open evaluation (the image's lines, then the
// evaluation's) on the PDF printer, as pdftotext reads it back.
std::string PrintedSummary(XData* data, const std::string& image, const std::string& pdf)
{
    PropertyList list;
    list.AddProperty(S("Evaluation file"), data->GetFullName(), 7);
    GrayScaleImage read;
    EXPECT_EQ(read.LoadImage(S(image), SV::String(), false), XERR_NONE) << image;
    if (read.GetFileAccess())
        read.GetFileAccess()->AddProperties(list, ImageFileAccess::PROPERTY_SUMMARY);
    for (const XDocData* part : data->GetDocDataList())
        part->AddProperties(list, XData::PROP_PRINT);
    SV::Printer printer(SV::String(SV::Printer::PDF_PRINTER_NAME));
    XPrintJob job(&printer, false);
    job.InitJob(SV::T_RECTANGLE<short>(0, 0, 1999, 2799), SV::T_RECTANGLE<short>(0, 0, 2799, 1999));
    ParameterPageCollector pages(list, S("Parameter"));
    if (!pages.CollectPages(&job.GetPrintList())) return {};
    printer.SetPrintFile(S(pdf));
    const unsigned short count = job.GetPrintList().BuildPages();
    if (count < 1 || job.Print(&printer, 1, count) != 0) return {};
    return printtest::PdfText(pdf, 1);
}

// The printed line that begins with the name, blanks folded; empty when
// there is none.
std::string PrintedLine(const std::string& text, const std::string& name)
{
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at > 0 && text[at - 1] != '\n' && text[at - 1] != ' ') continue;
        std::string line, word;
        std::istringstream in(text.substr(at, text.find('\n', at) - at));
        while (in >> word)
            line += (line.empty() ? "" : " ") + word;
        return line;
    }
    return {};
}

std::string EntryText(XData* data, long n)
{
    AuditTrailFile& trail = GlpWorld::Part(data)->GetTrail();
    (void)trail.GoToEntry(n);
    return trail.GetCurrentEntry().GetEntryText();
}

// The numbers of the entries of the open evaluation's trail marked so.
std::vector<long> Marked(XData* data, uint8_t mark)
{
    AuditTrailFile& trail = GlpWorld::Part(data)->GetTrail();
    std::vector<long> marked;
    for (long n = 1; n <= trail.GetEntryCount(); ++n)
        if (trail.GetEntryMarks(n) & mark) marked.push_back(n);
    return marked;
}

// An entry put into a trail file from outside, as a text editor of the
// format would: after the last one, with the given flags.
void PutEntry(const std::string& trail, const char* user, const char* login, const char* text,
              uint16_t flags, bool earlier = true)
{
    AuditTrailFile file;
    ASSERT_EQ(file.OpenFile(S(trail)), XERR_NONE);
    AuditTrailInfo info(0xFFFF);
    info.SetUserName(S(user));
    info.SetUserId(S(login));
    info.AddChange(0xFFFF, S(text), true);
    if (earlier) {
        TimeStamp stamp = info.GetTimeStamp();
        stamp.SetDate(SV::Date(20200101));
        info.SetTimeStamp(stamp);
    }
    ASSERT_EQ(file.Append(info, flags), XERR_NONE);
}

// The same length, one character changed: `from` replaced by `to`.
void EditText(const std::string& path, const std::string& from, const std::string& to)
{
    std::string bytes = Bytes(path);
    const size_t at = bytes.rfind(from);
    ASSERT_NE(at, std::string::npos) << from;
    ASSERT_EQ(from.size(), to.size());
    bytes.replace(at, from.size(), to);
    WriteBytes(path, bytes);
}

class GlpRecord : public TrailTest
{
protected:
    // A saved evaluation with one change; closed when the settings say
    // so, it has its closing entry.
    void SaveAndClose(uint16_t flags)
    {
        w.WriteStudySettings(flags | GlpInfo::GLP_APPLIED);
        w.Relink();
        XData* data = w.NewEvaluation(w.Image("gel.tif"));
        ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
        ASSERT_TRUE(w.Save(*data, file));
        GlpWorld::Close(data);
    }
    std::string Properties(XData* data)
    {
        PropertyList list;
        GlpWorld::Part(data)->AddProperties(list, XData::PROP_AUDITTRAIL);
        std::string text;
        for (const Property& p : list)
            text += p.GetName().StdString() + "=" + p.GetValue().StdString() + "\n";
        return text;
    }

    GlpWorld w;
    const std::string file = w.dir / "gel.vdx";
    const std::string trail = w.dir / "gel.vlf";
};

TEST_F(GlpRecord, AnEntryPutIntoTheTrailOrAClosingEntryChangedIsRefused)
{
    // Flag bit 0 keeps an entry out of the trail digest; the evaluation's
    // entries digest and the seal of the closing entries leave no room
    // for one put in from outside.
    struct Case
    {
        const char* what;
        uint16_t flags;
        std::function<void(const std::string&)> forge;
    } cases[] = {
        {"unchanged", GlpInfo::FINISH_BY_CLOSE, [](const std::string&) {}},
        {"an entry outside the digest after the saved ones", GlpInfo::FINISH_BY_STOP,
         [](const std::string& t) {
             PutEntry(t, "Eve Mallory", "eve", "Remove region 'A'",
                      AuditTrailEntry::FLAG_NO_DIGEST);
         }},
        {"the same after the closing entry", GlpInfo::FINISH_BY_CLOSE,
         [](const std::string& t) {
             PutEntry(t, "Eve Mallory", "eve", "Remove region 'A'",
                      AuditTrailEntry::FLAG_NO_DIGEST);
         }},
        {"the same in the closing user's name, dated now", GlpInfo::FINISH_BY_CLOSE,
         [](const std::string& t) {
             PutEntry(t, "Ada Lovelace", "ada", "Remove region 'A'",
                      AuditTrailEntry::FLAG_NO_DIGEST, false);
         }},
        {"the closing entry's text changed", GlpInfo::FINISH_BY_CLOSE,
         [](const std::string& t) { EditText(t, "closing the image", "closing the imagE"); }},
        {"an entry in the digest after the saved ones", GlpInfo::FINISH_BY_STOP,
         [](const std::string& t) { PutEntry(t, "Eve Mallory", "eve", "Remove region 'A'", 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"gel.vdx", "gel.vlf", "gel.vd~", "gel.vl~", "glp-versions.ini"})
            std::filesystem::remove(w.dir / name);
        SaveAndClose(c.flags);
        c.forge(trail);
        const bool unchanged = std::string(c.what) == "unchanged";
        XData* data = nullptr;
        EXPECT_EQ(w.Open(file, &data), unchanged ? XERR_NONE : XERR_INTEGRITY);
        if (data) {
            EXPECT_TRUE(Marked(data, AuditTrailEntry::MARK_UNVERIFIED).empty());
            GlpWorld::Close(data);
        }
    }
}

TEST_F(GlpRecord, EntriesOfAnEarlierEvaluationThatNoDigestCoversShowAsUnverified)
{
    // An evaluation written before the entries digest opens; the closing
    // entry, and one put in after it, both outside the trail digest, are
    // shown as unverified in the window's entries and the text export.
    GlpDocData::SetEarlierLinkForTests(true);
    SaveAndClose(GlpInfo::FINISH_BY_CLOSE);
    GlpDocData::SetEarlierLinkForTests(false);
    PutEntry(trail, "Eve Mallory", "eve", "Remove region 'A'", AuditTrailEntry::FLAG_NO_DIGEST);
    XData* data = nullptr;
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    // Start, change, closing entry, the one put in.
    ASSERT_EQ(GlpWorld::Part(data)->GetTrail().GetEntryCount(), 4);
    EXPECT_EQ(Marked(data, AuditTrailEntry::MARK_UNVERIFIED), (std::vector<long>{3, 4}));
    EXPECT_EQ(EntryText(data, 2).find("unverified"), std::string::npos) << EntryText(data, 2);
    EXPECT_NE(EntryText(data, 3).find(" (unverified)\r\n"), std::string::npos)
        << EntryText(data, 3);
    EXPECT_NE(EntryText(data, 4).find("(unverified) (out of time order)\r\n"), std::string::npos)
        << EntryText(data, 4);
    EXPECT_EQ(w.UnverifiedInExport(*data), 2u);
    GlpWorld::Close(data);
}

TEST_F(GlpRecord, AUsersSaveIsSignedWithThatUsersKeyAndTheTrailNamesTheSigner)
{
    // Ada saves, Bob changes and saves again: each save is signed with the
    // key of the user who saved, which the trail's save entry names, and
    // the evaluation verifies with that user's public key (openssl).
    UserKeys users;
    UserKeys::LogIn(w, "ada", "Ada Lovelace", 1);
    w.WriteStudySettings(GlpInfo::FINISH_BY_STOP | GlpInfo::GLP_APPLIED);
    w.Relink();
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    const std::string signer = filestest::ReadSignatureBlock(Bytes(file)).signer;
    EXPECT_EQ(signer, XVersion::SoftwareTitle().StdString() + " / user ada");
    EXPECT_TRUE(filestest::OpensslVerifies(file, TestKeys(1).publicHex, w.dir.Path()));
    EXPECT_FALSE(filestest::OpensslVerifies(file, TestKeys(0).publicHex, w.dir.Path()))
        << "not the installation's key";

    UserKeys::LogIn(w, "bob", "Bob Babbage", 2);
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    EXPECT_EQ(data->GetSignedBy().StdString(), "ada");
    EXPECT_EQ(GlpWorld::Part(data)->GetSignerText().StdString(), "Ada Lovelace (ada)");
    EXPECT_NE(Properties(data).find("Signed by=Ada Lovelace (ada)\n"), std::string::npos)
        << Properties(data);
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    ASSERT_TRUE(w.Save(*data, file));
    EXPECT_EQ(GlpWorld::Part(data)->GetSignerText().StdString(), "Bob Babbage (bob)");
    GlpWorld::Close(data);
    EXPECT_TRUE(filestest::OpensslVerifies(file, TestKeys(2).publicHex, w.dir.Path()));

    // The outside reader: the save entries carry their signer (field 10).
    const std::vector<std::string> signers = PythonSigners(trail);
    ASSERT_EQ(signers.size(), 6u) << ::testing::PrintToString(signers);
    EXPECT_EQ(signers[2], "3 0 ada");
    EXPECT_EQ(signers[4], "5 0 bob");
    EXPECT_EQ(signers[5], "end - -");
    std::vector<std::string> lines = RunPython(
        "trail_reader.py", {"dump", "Test Operator", "top", TrailDefaults()[2], trail}, nullptr);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_NE(lines[3].find(" Ada Lovelace|ada|"), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("|Evaluation saved and signed by Ada Lovelace (ada)"),
              std::string::npos)
        << lines[3];
    EXPECT_NE(lines[5].find("|Evaluation saved and signed by Bob Babbage (bob)"), std::string::npos)
        << lines[5];

    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    EXPECT_EQ(data->GetSignedBy().StdString(), "bob");
    EXPECT_TRUE(Marked(data, AuditTrailEntry::MARK_UNVERIFIED).empty());
    GlpWorld::Close(data);
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
}

TEST_F(GlpRecord, ThePrintedSummaryShowsTheEvaluationsSignatureAndSignerApartFromTheImages)
{
    // The image has no signature of its own; the evaluation is signed by
    // the user who saved it. The print names both, each for what it is.
    if (VexaTest::FindProgram("pdftotext").empty()) GTEST_SKIP() << "poppler-utils missing";
    UserKeys users;
    UserKeys::LogIn(w, "ada", "Ada Lovelace", 1);
    w.WriteStudySettings(GlpInfo::FINISH_BY_STOP | GlpInfo::GLP_APPLIED);
    w.Relink();
    const std::string image = w.Image("gel.tif");
    XData* data = w.NewEvaluation(image);
    std::string text = PrintedSummary(data, image, w.dir / "new.pdf");
    EXPECT_EQ(PrintedLine(text, "Image signature:"), "Image signature: not present") << text;
    EXPECT_EQ(PrintedLine(text, "Evaluation signature:"), "Evaluation signature: not saved")
        << text;
    EXPECT_EQ(PrintedLine(text, "Signed by:"), "") << text;
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);

    UserKeys::LogIn(w, "bob", "Bob Babbage", 2);
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    text = PrintedSummary(data, image, w.dir / "opened.pdf");
    EXPECT_EQ(PrintedLine(text, "Image signature:"), "Image signature: not present") << text;
    EXPECT_EQ(PrintedLine(text, "Evaluation signature:"), "Evaluation signature: verified") << text;
    EXPECT_EQ(PrintedLine(text, "Signed by:"), "Signed by: Ada Lovelace (ada)") << text;
    EXPECT_EQ(PrintedLine(text, "Signature:"), "") << "no signature left unnamed\n" << text;

    // Changed since: what is printed is not what the signature covers.
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    text = PrintedSummary(data, image, w.dir / "changed.pdf");
    EXPECT_EQ(PrintedLine(text, "Evaluation signature:"), "Evaluation signature: modified") << text;
    EXPECT_EQ(PrintedLine(text, "Signed by:"), "") << text;
    GlpWorld::Close(data);
}

TEST_F(GlpRecord, AnEvaluationSignedAgainWithAnotherKeyIsRefused)
{
    // Ada's save signed anew, the file otherwise as it was: with the
    // installation's key (of the account, which anyone on it can use), or
    // with Bob's, naming Bob or naming Ada.
    UserKeys users;
    UserKeys::LogIn(w, "ada", "Ada Lovelace", 1);
    SaveAndClose(GlpInfo::FINISH_BY_STOP);
    const std::string saved = Bytes(file);
    const std::string title = XVersion::SoftwareTitle().StdString();
    struct Case
    {
        const char* what;
        std::string signer;
        int key;
        XERROR expected;
    } cases[] = {
        {"by Ada again", title + " / user ada", 1, XERR_NONE},
        {"with the installation's key", title, 0, XERR_SIGNATURE},
        {"with Bob's key as Bob", title + " / user bob", 2, XERR_SIGNATURE},
        {"with Bob's key as Ada", title + " / user ada", 2, XERR_SIGNATURE},
        {"with the installation's key as Ada", title + " / user ada", 0, XERR_SIGNATURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(file, saved);
        Resign(file, c.signer, *SignerOf(c.key));
        EXPECT_EQ(w.Open(file), c.expected);
    }
}

TEST_F(GlpRecord, TheClosingEntryIsSignedWithTheClosingUsersKey)
{
    // Closing writes the closing entry signed with the key of the user who
    // closed it (its chain signature covers the whole trail); one signed
    // again with another user's key, in that user's name or the closer's,
    // is refused.
    UserKeys users;
    UserKeys::LogIn(w, "ada", "Ada Lovelace", 1);
    w.WriteStudySettings(GlpInfo::FINISH_BY_CLOSE | GlpInfo::GLP_APPLIED);
    w.Relink();
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    ASSERT_TRUE(w.Save(*data, file));
    const std::string saved = Bytes(trail);
    GlpWorld::Close(data);
    const std::vector<std::string> signers = PythonSigners(trail);
    ASSERT_EQ(signers.size(), 5u) << ::testing::PrintToString(signers);
    EXPECT_EQ(signers[3], "4 1 ada") << "the closing entry, outside the trail digest, signed";
    EXPECT_EQ(signers[4], "end - -") << "no seal";
    ASSERT_EQ(w.Open(file), XERR_NONE);

    struct Case
    {
        const char* what;
        const char* signer;
        int key;
        XERROR expected;
    } cases[] = {
        {"signed by Ada again", "ada", 1, XERR_NONE},
        {"signed with Bob's key as Bob", "bob", 2, XERR_INTEGRITY},
        {"signed with Bob's key as Ada", "ada", 2, XERR_INTEGRITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(trail, saved);
        {
            AuditTrailFile forged;
            ASSERT_EQ(forged.OpenFile(S(trail)), XERR_NONE);
            ASSERT_EQ(forged.GoToEntry(3), XERR_NONE);
            const SV::String identity = forged.GetCurrentEntry().GetIdentity();
            AuditTrailInfo closing(0xFFFF);
            closing.SetUserName(S("Ada Lovelace"));
            closing.SetUserId(S("ada"));
            closing.AddChange(0xFFFF,
                              S(w.StudyName() + " evaluation finished by closing the image"), true);
            const std::shared_ptr<const MessageSigner> key = SignerOf(c.key);
            TrailSignature signature;
            signature.signer = S(c.signer);
            signature.identity = identity;
            signature.key = key.get();
            ASSERT_EQ(forged.AppendSigned(closing, AuditTrailEntry::FLAG_NO_DIGEST, signature),
                      XERR_NONE);
        }
        EXPECT_EQ(w.Open(file), c.expected);
    }
}

TEST_F(GlpRecord, AnEvaluationOnlyTheInstallationsKeySignedIsShownUnverifiedWhileUsersHaveKeys)
{
    SaveAndClose(GlpInfo::FINISH_BY_STOP);
    UserKeys users;
    UserKeys::LogIn(w, "ada", "Ada Lovelace", 1);
    w.messages.clear();
    XData* data = nullptr;
    ASSERT_EQ(w.Open(file, &data), XERR_NONE);
    EXPECT_EQ(data->GetSignedBy().StdString(), SigningKeys::INSTALLATION);
    EXPECT_EQ(Marked(data, AuditTrailEntry::MARK_UNVERIFIED), (std::vector<long>{1, 2, 3}));
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("gel.vdx\nis signed with the installation's key, not with the "
                                 "key of a user"),
              std::string::npos)
        << w.messages[0];
    EXPECT_NE(Properties(data).find("Signed by=the installation's key\n"), std::string::npos);
    GlpWorld::Close(data);
}

TEST_F(GlpRecord, AnOlderVersionPutBackOpensWithBothDatesAndStaysReadOnlyUntilConfirmed)
{
    // The previous pair renamed back over the last save, or the trail put
    // back as it was before its closing entry: opened with a warning that
    // names both dates, read only until the user confirms to work with it;
    // confirmed, the trail records it.
    struct Case
    {
        const char* what;
        bool closing;
    } cases[] = {{"the previous pair", false}, {"the trail before its closing entry", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"gel.vdx", "gel.vlf", "gel.vd~", "gel.vl~", "glp-versions.ini"})
            std::filesystem::remove(w.dir / name);
        w.WriteStudySettings((c.closing ? GlpInfo::FINISH_BY_CLOSE : GlpInfo::FINISH_BY_STOP) |
                             GlpInfo::GLP_APPLIED);
        w.Relink();
        XData* data = w.NewEvaluation(w.Image("gel.tif"));
        ASSERT_TRUE(GlpWorld::Change(*data, "version 1"));
        ASSERT_TRUE(w.Save(*data, file));
        const std::string firstTrail = Bytes(trail);
        if (!c.closing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ASSERT_TRUE(GlpWorld::Change(*data, "version 2"));
            ASSERT_TRUE(w.Save(*data, file));
        }
        GlpWorld::Close(data);
        if (c.closing) {
            WriteBytes(trail, firstTrail);
        } else {
            std::filesystem::rename(w.dir / "gel.vd~", file);
            std::filesystem::rename(w.dir / "gel.vl~", trail);
        }
        w.messages.clear();
        ASSERT_EQ(w.Open(file, &data), XERR_NONE);
        ASSERT_EQ(w.messages.size(), 1u);
        EXPECT_NE(w.messages[0].find("gel.vdx\nis an older version than the one last saved or "
                                     "opened here.\n\nThis version: "),
                  std::string::npos)
            << w.messages[0];
        EXPECT_NE(w.messages[0].find("\nLatest version: "), std::string::npos) << w.messages[0];
        EXPECT_TRUE(GlpWorld::Part(data)->IsOlderVersion());
        const std::string before = Bytes(file);
        const long entries = GlpWorld::Part(data)->GetTrail().GetEntryCount();

        // Not confirmed: neither a change nor a save.
        w.yesNo = SV::RET_NO;
        EXPECT_FALSE(GlpWorld::Change(*data, "version 3"));
        EXPECT_FALSE(w.Save(*data, file));
        EXPECT_EQ(Bytes(file), before);
        EXPECT_EQ(GlpWorld::Part(data)->GetTrail().GetEntryCount(), entries);

        // Confirmed: the trail says so, the change follows.
        w.yesNo = SV::RET_YES;
        ASSERT_TRUE(GlpWorld::Change(*data, "version 3"));
        EXPECT_FALSE(GlpWorld::Part(data)->IsOlderVersion());
        const std::string taken = EntryText(data, entries + 1);
        EXPECT_NE(taken.find("\tChange: Older version of "), std::string::npos) << taken;
        EXPECT_NE(taken.find(" taken up in place of the version of "), std::string::npos) << taken;
        EXPECT_NE(EntryText(data, entries + 2).find("version 3"), std::string::npos);
        ASSERT_TRUE(w.Save(*data, file));
        GlpWorld::Close(data);
        w.messages.clear();
        ASSERT_EQ(w.Open(file), XERR_NONE);
        EXPECT_TRUE(w.messages.empty()) << w.messages.front();
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
