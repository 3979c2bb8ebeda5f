// The audit trail of a GxP evaluation through save and open: the trail is
// written beside the evaluation ("vlf" beside "vdx", the previous one kept
// as "vl~"; "vl~" beside any other file) and its link stamp and digest into
// the signed evaluation, as an outside lister and the Python trail reader
// see them; a trail that does not belong is refused (17, 25), an unsigned
// evaluation that holds a digest too (23); a save that fails or is killed
// at any step leaves a pair that opens.

#include "base/persist/file_io.h"
#include "base/progress.h"
#include "modules/audit-trail/glp_doc_local.h"
#include "modules/audit-trail/tests/glp_fixture.h"
#include "platform/win/kill_point.h"
#include "testing/tagged_entries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;
using filestest::Bytes;
using filestest::Exists;
using filestest::U32At;
using filestest::WriteBytes;

const char SIGNED_BY_INSTALLATION[] = "Evaluation saved and signed with the installation's key";

// The trail link of an evaluation file as the outside lister reads it:
// stamp, digest, entries digest and its count of tag 2 in the audit-trail
// block.
struct Link
{
    uint32_t stamp = 0;
    std::string digest;
    std::string entries;
    int count = 0;
    bool found = false;
};

Link LinkOf(const std::string& evaluation)
{
    std::string error;
    Link link;
    const auto entries =
        VexaTest::TaggedEntryList(evaluation, &error, DataDir() + "/trail_link.py");
    EXPECT_FALSE(entries.empty()) << error;
    for (const auto& [path, value] : entries) {
        if (path.size() < 8 || path.compare(path.size() - 8, 8, "51.0/2.0") != 0) continue;
        char digest[80] = {}, entries[80] = {};
        unsigned stamp = 0;
        int count = 0;
        if (std::sscanf(value.c_str(), "14 link %u %79s %79s %d", &stamp, digest, entries,
                        &count) >= 1) {
            link.stamp = stamp;
            link.digest = digest;
            link.entries = entries;
            link.count = count;
            link.found = true;
        }
    }
    return link;
}

// First thing in a forked child: no progress window. The child has the
// toolkit's state but not its painting threads, and a progress bar that
// paints there can wait for them for ever.
void QuietChild()
{
    XProgress::SetFactory(nullptr);
}

// The change texts of the last entry of an open evaluation's trail, or of
// the one `back` entries before it.
std::string LastChangeIn(XData* data, int back = 0)
{
    AuditTrailFile& trail = GlpWorld::Part(data)->GetTrail();
    (void)trail.GoToEntry(trail.GetEntryCount() - back);
    std::string text;
    for (const TrailChange& change : trail.GetCurrentEntry().Changes())
        text += (text.empty() ? "" : "|") + change.text.StdString();
    return text;
}

class GlpLink : public TrailTest
{
protected:
    // The Python reader's digest and header of a trail file.
    std::string PyDigest(const std::string& trail)
    {
        std::string error;
        const std::vector<std::string> d = PythonDigests({trail}, &error);
        EXPECT_EQ(d.size(), 1u) << error;
        return d.empty() ? std::string() : d[0];
    }
    std::vector<std::string> PyDump(const std::string& trail)
    {
        std::string error;
        std::vector<std::string> args{"dump"};
        for (const std::string& d : TrailDefaults())
            args.push_back(d);
        args.push_back(trail);
        std::vector<std::string> lines = RunPython("trail_reader.py", args, &error);
        EXPECT_FALSE(lines.empty()) << error;
        return lines;
    }
    uint32_t PyStamp(const std::string& trail)
    {
        const std::vector<std::string> lines = PyDump(trail);
        unsigned version = 0, stamp = 0;
        if (!lines.empty()) std::sscanf(lines[0].c_str(), "header %u %u", &version, &stamp);
        return stamp;
    }
    // The change texts of the last entry before the end entry, joined, or
    // of the one `back` entries before it.
    std::string LastChange(const std::string& trail, int back = 0)
    {
        const std::vector<std::string> lines = PyDump(trail);
        if (lines.size() < size_t(3 + back)) return std::string();
        const std::string& last = lines[lines.size() - 2 - size_t(back)];
        return last.substr(last.rfind('|') + 1);
    }

    GlpWorld w;
};

TEST_F(GlpLink, SavingWritesTheTrailBesideAndItsStampAndDigestIntoTheEvaluation)
{
    // The trail beside a "vdx" file is its "vlf"; the evaluation holds the
    // trail's stamp and digest as the outside readers see them; the next
    // save keeps the previous trail as "vl~", whose entries begin the new
    // one byte for byte, and leaves no staged trail.
    ASSERT_TRUE(w.linked);
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_NE(GlpWorld::Part(data), nullptr);
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    const std::string file = w.dir / "gel.vdx";
    ASSERT_TRUE(w.Save(*data, file));
    const std::string trail = w.dir / "gel.vlf";
    ASSERT_TRUE(Exists(trail));
    EXPECT_FALSE(Exists(w.dir / "gel.vl+")) << "the staged trail took the trail's name";
    EXPECT_FALSE(Exists(w.dir / "gel.vl~")) << "nothing to keep on the first save";
    Link link = LinkOf(file);
    ASSERT_TRUE(link.found);
    EXPECT_EQ(link.stamp, PyStamp(trail));
    EXPECT_EQ(link.digest, PyDigest(trail));
    // The save's own entry, which names the key that signed it, comes last.
    EXPECT_EQ(LastChange(trail), SIGNED_BY_INSTALLATION);
    EXPECT_EQ(LastChange(trail, 1),
              w.StudyName() + " evaluation finished by saving the evaluation");
    const std::string first = Bytes(trail);

    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    ASSERT_TRUE(w.Save(*data, file));
    EXPECT_EQ(Bytes(w.dir / "gel.vl~"), first) << "the previous trail";
    const std::string second = Bytes(trail);
    const uint32_t firstEnd = U32At(first, 36);
    ASSERT_GT(second.size(), first.size());
    EXPECT_EQ(second.compare(40, firstEnd - 40, first, 40, firstEnd - 40), 0)
        << "the previous entries begin the new trail byte for byte";
    const uint32_t firstStamp = link.stamp;
    link = LinkOf(file);
    EXPECT_EQ(link.digest, PyDigest(trail));
    EXPECT_NE(link.stamp, firstStamp) << "every save has a stamp of its own";
    EXPECT_EQ(link.stamp, PyStamp(trail));
    EXPECT_EQ(LastChange(trail, 1), "Gamma changed");
    EXPECT_EQ(LastChange(trail), SIGNED_BY_INSTALLATION);
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
}

TEST_F(GlpLink, AFileOfAnotherExtensionKeepsItsTrailAsVlTildeAndSaveAsLeavesBothPairs)
{
    // Beside "gel.eva" the trail is "gel.vl~" with no separate backup;
    // after Save As to another name both pairs open.
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    const std::string other = w.dir / "gel.eva";
    ASSERT_TRUE(w.Save(*data, other));
    EXPECT_TRUE(Exists(w.dir / "gel.vl~"));
    EXPECT_FALSE(Exists(w.dir / "gel.vlf"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    ASSERT_TRUE(w.Save(*data, other));
    EXPECT_EQ(LastChange(w.dir / "gel.vl~", 1), "Gamma changed") << "replaced, not kept";
    const std::string copy = w.dir / "copy.vdx";
    ASSERT_TRUE(w.Save(*data, copy));
    EXPECT_EQ(GlpWorld::Part(data)->GetTrailPath().StdString(), w.dir / "copy.vlf");
    GlpWorld::Close(data);
    EXPECT_EQ(w.Open(other), XERR_NONE);
    EXPECT_EQ(w.Open(copy), XERR_NONE);
    EXPECT_EQ(LinkOf(copy).digest, PyDigest(w.dir / "copy.vlf"));
}

// A trail file rewritten as version 10: the 36-byte header without a link
// stamp, every entry moved up by four bytes.
std::string AsVersion10(const std::string& trail)
{
    std::string out = trail.substr(0, 28);
    out[2] = 10;
    out[3] = 0;
    auto put = [](std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    out.resize(36);
    put(out, 28, 36);
    put(out, 32, U32At(trail, 36) - 4);
    std::string entries = trail.substr(40);
    for (size_t at = 0; at + 8 <= entries.size();) {
        const uint32_t next = U32At(entries, at + 4) - 40;
        put(entries, at + 4, next + 36);
        if (next <= at) break;
        at = next;
    }
    return out + entries;
}

TEST_F(GlpLink, ATrailOrAnEvaluationThatWasChangedIsRefused)
{
    // What the evaluation holds in tag 2 is checked whatever the trail says
    // of its version: a changed entry gives 25, naming the save that no
    // longer verifies and the entries it signs since the save before, a
    // changed stamp or another save's trail 17 (also when rewritten as
    // version 10, which has none); a cut trail is told as cut back (25),
    // not as an unreadable file; an evaluation whose signature was taken
    // away but which holds a digest gives 23; a changed title is no part of
    // either and opens.
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    const std::string file = w.dir / "gel.vdx", trail = w.dir / "gel.vlf";
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    const std::string earlierTrail = Bytes(trail);
    // A later save after an open: a new stamp (saves within one moment can
    // share one, the stamp being date OR time).
    std::string evaluation, current;
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(13));
        XData* again = nullptr;
        ASSERT_EQ(w.Open(file, &again), XERR_NONE);
        ASSERT_TRUE(GlpWorld::Change(*again, "Gamma changed"));
        ASSERT_TRUE(w.Save(*again, file));
        GlpWorld::Close(again);
        evaluation = Bytes(file);
        current = Bytes(trail);
        if (U32At(current, 28) != U32At(earlierTrail, 28)) break;
    }
    ASSERT_NE(U32At(current, 28), U32At(earlierTrail, 28));
    const size_t text = current.find("Gamma changed");
    ASSERT_NE(text, std::string::npos);

    // (The number of saves above varies: the entries' numbers are not told.)
    const char* changed = ") signed with the installation's key no longer verifies. Entries ";
    struct Case
    {
        const char* what;
        std::function<void(std::string& evaluation, std::string& trail)> change;
        XERROR expected;
        const char* told = nullptr; // what the refusal says after the trail's name
    } cases[] = {
        {"a byte of a change text", [&](std::string&, std::string& t) { t[text + 2] ^= 0x20; },
         XERR_INTEGRITY, changed},
        {"a byte of the stamp", [](std::string&, std::string& t) { t[29] ^= 0x01; }, XERR_BADDATA},
        {"the trail of another save", [&](std::string&, std::string& t) { t = earlierTrail; },
         XERR_BADDATA},
        {"a changed entry relabelled version 11",
         [&](std::string&, std::string& t) {
             t[text + 2] ^= 0x20;
             t[2] = 11;
         },
         XERR_INTEGRITY, changed},
        {"rewritten as version 10", [](std::string&, std::string& t) { t = AsVersion10(t); },
         XERR_BADDATA},
        {"the evaluation's header version 12 made 11",
         [](std::string& e, std::string&) { e[2] = 11; }, XERR_SIGNATURE},
        {"the evaluation's signature offset made 0",
         [](std::string& e, std::string&) { e.replace(8, 4, std::string(4, '\0')); },
         XERR_SIGNATURE},
        {"the trail's title", [](std::string&, std::string& t) { t[5] = 'X'; }, XERR_NONE},
        {"a cut trail", [](std::string&, std::string& t) { t.resize(t.size() / 2); },
         XERR_INTEGRITY, "\nIt has been cut back to its first "},
        {"no trail", [](std::string&, std::string& t) { t.clear(); }, XERR_NOTFOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string e = evaluation, t = current;
        c.change(e, t);
        WriteBytes(file, e);
        if (t.empty())
            (void)std::remove(trail.c_str());
        else
            WriteBytes(trail, t);
        EXPECT_EQ(w.Open(file), c.expected);
        // The refusal names the file at fault: the trail for its own
        // errors, the evaluation (no other name) for a signature.
        const bool trailAtFault = c.expected != XERR_NONE && c.expected != XERR_SIGNATURE;
        const std::string name = w.app.GetLoadErrorFile().StdString();
        EXPECT_EQ(name.substr(0, name.find('\n')), trailAtFault ? trail : std::string());
        if (c.told)
            EXPECT_NE(name.find(c.told), std::string::npos) << name;
        else
            EXPECT_EQ(name.find('\n'), std::string::npos) << name;
    }
    WriteBytes(file, evaluation);
    WriteBytes(trail, current);
    EXPECT_EQ(w.Open(file), XERR_NONE);
}

TEST_F(GlpLink, AFailureAtAnyStepOfASaveLeavesAPairThatOpens)
{
    // Each changing file operation of a save fails in turn: before the
    // evaluation lands the save fails and the old pair stands; after it the
    // save counts, and the next open finishes putting the trail in place.
    // Every case opens, with the last change of the version it holds.
    // Saving does not finish it here: every save carries one change.
    w.WriteStudySettings(GlpInfo::FINISH_BY_STOP | GlpInfo::GLP_APPLIED);
    w.Relink();
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "version 0"));
    const std::string file = w.dir / "gel.vdx", trail = w.dir / "gel.vlf";
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    const std::string baseEvaluation = Bytes(file), baseTrail = Bytes(trail);
    int failedSaves = 0, committedAtOpen = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 400);
        // The versions this installation knows go with the files.
        for (const char* name :
             {"gel.vdx", "gel.vlf", "gel.vd~", "gel.vl~", "gel.vl+", "glp-versions.ini"})
            std::remove((w.dir / name).c_str());
        WriteBytes(file, baseEvaluation);
        WriteBytes(trail, baseTrail);
        XData* open = nullptr;
        ASSERT_EQ(w.Open(file, &open), XERR_NONE);
        ASSERT_TRUE(GlpWorld::Change(*open, "version 1"));
        Win::KillPoint::ArmFailure(n);
        const bool saved = w.Save(*open, file);
        const int passed = Win::KillPoint::Count();
        Win::KillPoint::ArmFailure(0);
        GlpWorld::Close(open);
        const bool staged = Exists(w.dir / "gel.vl+");
        w.messages.clear();
        XData* reopened = nullptr;
        ASSERT_EQ(w.Open(file, &reopened), XERR_NONE) << (saved ? "saved" : "not saved");
        const std::string last = LastChangeIn(reopened, 1);
        GlpWorld::Close(reopened);
        if (passed < n) {
            EXPECT_TRUE(saved) << "no step failed";
            EXPECT_EQ(last, "version 1");
            break;
        }
        if (saved) {
            EXPECT_EQ(last, "version 1");
            if (staged) ++committedAtOpen;
        } else {
            EXPECT_EQ(last, "version 0") << "the old pair";
            ++failedSaves;
        }
    }
    EXPECT_GE(failedSaves, 3) << "staged write, evaluation write, signing, close";
    EXPECT_GE(committedAtOpen, 1) << "a failed link or rename is finished by the open";
}

TEST_F(GlpLink, AKillAtAnyStepOfASaveOrOfTheCloseLeavesAPairThatOpens)
{
    // A child opens the evaluation, records a change, saves and closes it;
    // it is killed at each changing file operation in turn. Afterwards the
    // evaluation opens, never with 17 or 25, and its trail's last change is
    // the one of the version it holds.
    // Saving does not finish it here: every save carries one change.
    w.WriteStudySettings(GlpInfo::FINISH_BY_STOP | GlpInfo::GLP_APPLIED);
    w.Relink();
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "version 0"));
    const std::string file = w.dir / "gel.vdx", trail = w.dir / "gel.vlf";
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    const std::string baseEvaluation = Bytes(file), baseTrail = Bytes(trail);
    int killed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 400);
        // The versions this installation knows go with the files.
        for (const char* name :
             {"gel.vdx", "gel.vlf", "gel.vd~", "gel.vl~", "gel.vl+", "glp-versions.ini"})
            std::remove((w.dir / name).c_str());
        WriteBytes(file, baseEvaluation);
        WriteBytes(trail, baseTrail);
        const int r = Win::KillPoint::RunKilledAt(n, [&] {
            QuietChild();
            XData* open = nullptr;
            if (w.Open(file, &open) != XERR_NONE) _exit(3);
            open->ChangeDescription(S("version 1"));
            if (!GlpWorld::Change(*open, "version 1") || !w.Save(*open, file)) _exit(4);
            GlpWorld::Close(open);
        });
        ASSERT_GE(r, 0) << "the child failed otherwise";
        XData* reopened = nullptr;
        ASSERT_EQ(w.Open(file, &reopened), XERR_NONE);
        const std::string description = reopened->GetDescription().StdString();
        EXPECT_EQ(LastChangeIn(reopened, 1), description.empty() ? "version 0" : description);
        GlpWorld::Close(reopened);
        if (r == 0) break;
        ++killed;
    }
    EXPECT_GE(killed, 10);
}

TEST_F(GlpLink, AKillDuringAnAutosaveLeavesTheLastOrThePreviousCopy)
{
    // A child opens a GxP evaluation, changes it and autosaves it twice; it
    // is killed at each changing file operation in turn, and otherwise ends
    // as a crash would, without closing. Afterwards the evaluation opens as
    // it was saved, and the copy, where there is one, opens as the recovery
    // opens it, holding the first or the second change as the last entry of
    // its trail, the one its description names: never neither.
    w.WriteStudySettings(GlpInfo::FINISH_BY_STOP | GlpInfo::GLP_APPLIED);
    w.Relink();
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "version 0"));
    const std::string file = w.dir / "gel.vdx", trail = w.dir / "gel.vlf";
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    const std::string baseEvaluation = Bytes(file), baseTrail = Bytes(trail);
    const std::string named = w.dir / "copy-name.txt";
    int killed = 0, first = 0, second = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 400);
        for (const char* name :
             {"gel.vdx", "gel.vlf", "gel.vd~", "gel.vl~", "gel.vl+", "glp-versions.ini"})
            std::remove((w.dir / name).c_str());
        std::remove(named.c_str());
        WriteBytes(file, baseEvaluation);
        WriteBytes(trail, baseTrail);
        const int r = Win::KillPoint::RunKilledAt(n, [&] {
            Win::KillPoint::Arm(0);
            QuietChild();
            XData* open = nullptr;
            if (w.Open(file, &open) != XERR_NONE) _exit(3);
            WriteBytes(named, open->GetTempName().StdString());
            Win::KillPoint::Arm(n);
            for (const char* version : {"version 1", "version 2"}) {
                open->ChangeDescription(S(version));
                if (!GlpWorld::Change(*open, version)) _exit(4);
                open->SetChanged();
                w.app.AutoSaveData();
            }
        });
        ASSERT_GE(r, 0) << "the child failed otherwise";
        EXPECT_EQ(Bytes(file), baseEvaluation) << "an autosave leaves the evaluation alone";
        XData* reopened = nullptr;
        ASSERT_EQ(w.Open(file, &reopened), XERR_NONE);
        EXPECT_EQ(LastChangeIn(reopened, 1), "version 0");
        GlpWorld::Close(reopened);
        const std::string copy = Bytes(named);
        ASSERT_FALSE(copy.empty());
        if (Exists(copy)) {
            XData* recovered = nullptr;
            ASSERT_EQ(w.Open(copy, &recovered), XERR_NONE) << "the copy opens";
            const std::string description = recovered->GetDescription().StdString();
            EXPECT_TRUE(description == "version 1" || description == "version 2") << description;
            // The change, the copy's own signed entry, and the recovery's.
            EXPECT_EQ(LastChangeIn(recovered, 2), description);
            EXPECT_EQ(LastChangeIn(recovered, 1),
                      "Autosave copy signed with the installation's key");
            EXPECT_EQ(LastChangeIn(recovered).rfind("Recovered from the autosave copy of ", 0), 0u);
            (description == "version 1" ? first : second) += 1;
            GlpWorld::Close(recovered);
        }
        std::remove(copy.c_str());
        std::remove(GlpDocData::TrailPathOf(S(copy)).GetStr());
        if (r == 0) break;
        ++killed;
    }
    EXPECT_GE(killed, 4) << "two autosaves of copy and trail";
    EXPECT_GE(first, 1) << "a kill in the second autosave keeps the first copy";
    EXPECT_GE(second, 1);
}

TEST_F(GlpLink, ClosingFinishesTheEvaluationInTheTrailBesideIt)
{
    // Closing a saved evaluation finishes it (saving does not): the trail
    // beside the evaluation gets the finishing entry, kept out of the
    // digest the stored evaluation holds, although the trail is held open
    // while the evaluation is; opened again it shows as finished, and its
    // next close writes nothing more. A kill at any step of the close
    // leaves a trail that opens.
    w.WriteStudySettings(GlpInfo::FINISH_BY_CLOSE | GlpInfo::GLP_APPLIED);
    w.Relink();
    const std::string image = w.Image("gel.tif");
    const std::string file = w.dir / "gel.vdx", trail = w.dir / "gel.vlf";
    int killed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 100);
        // The versions this installation knows go with the files.
        for (const char* name :
             {"gel.vdx", "gel.vlf", "gel.vd~", "gel.vl~", "gel.vl+", "glp-versions.ini"})
            std::remove((w.dir / name).c_str());
        const int r = Win::KillPoint::RunKilledAt(n, [&] {
            Win::KillPoint::Arm(0);
            QuietChild();
            XData* data = w.NewEvaluation(image);
            if (!GlpWorld::Change(*data, "Contrast changed") || !w.Save(*data, file)) _exit(3);
            Win::KillPoint::Arm(n);
            GlpWorld::Close(data);
        });
        ASSERT_GE(r, 0);
        EXPECT_EQ(PyDigest(trail), LinkOf(file).digest);
        EXPECT_EQ(w.Open(file), XERR_NONE);
        if (r == 0) break;
        ++killed;
    }
    EXPECT_GE(killed, 3) << "the close's own steps";
    EXPECT_EQ(LastChange(trail), w.StudyName() + " evaluation finished by closing the image");
    const std::string closed = Bytes(trail);
    XData* again = nullptr;
    ASSERT_EQ(w.Open(file, &again), XERR_NONE);
    EXPECT_TRUE(GlpWorld::Part(again)->GetSettings()->HasFlag(GlpInfo::FINISHED |
                                                              GlpInfo::FINISHED_BY_CLOSE));
    GlpWorld::Close(again);
    EXPECT_EQ(Bytes(trail), closed) << "no second finishing entry";
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
}

TEST_F(GlpLink, TheAutosaveCopyKeepsATrailOfItsOwnThatTheRecoveryOpensAndThatGoesWithIt)
{
    // The autosave writes the copy's trail beside the copy and leaves the
    // evaluation's trail, path and lock alone. The copy is signed as a save
    // is, and its trail ends in its own signed entry: opened, it stands for
    // its evaluation and its trail says it was recovered; changed, it is
    // refused; without its signature it opens from the user's temporary
    // folder only (23 elsewhere). Closed, its trail goes.
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    ASSERT_TRUE(GlpWorld::Change(*data, "Contrast changed"));
    const std::string file = w.dir / "gel.vdx";
    ASSERT_TRUE(w.Save(*data, file));
    const std::string trail = Bytes(w.dir / "gel.vlf");
    ASSERT_TRUE(GlpWorld::Change(*data, "Gamma changed"));
    data->SetChanged();
    w.app.AutoSaveData();
    const std::string copy = data->GetTempName().StdString();
    const std::string copyTrail = GlpDocData::TrailPathOf(S(copy)).StdString();
    ASSERT_TRUE(Exists(copy));
    ASSERT_TRUE(Exists(copyTrail));
    EXPECT_EQ(LinkOf(copy).digest, PyDigest(copyTrail));
    EXPECT_EQ(LastChange(copyTrail, 1), "Gamma changed");
    EXPECT_EQ(LastChange(copyTrail), "Autosave copy signed with the installation's key");
    EXPECT_TRUE(filestest::OpensslVerifies(copy, filestest::TestKeys(0).publicHex, w.dir.Path()))
        << "the copy is signed";
    EXPECT_EQ(Bytes(w.dir / "gel.vlf"), trail) << "the evaluation's trail is untouched";
    EXPECT_EQ(GlpWorld::Part(data)->GetTrailPath().StdString(), w.dir / "gel.vlf");
    EXPECT_TRUE(GlpWorld::Part(data)->IsLocked());

    // Elsewhere a copy whose signature was taken off is refused, and so is
    // a changed copy anywhere.
    std::string unsigned_ = Bytes(copy);
    unsigned_[8] = unsigned_[9] = unsigned_[10] = unsigned_[11] = 0;
    WriteBytes(w.dir / "stray.vd~", unsigned_);
    std::filesystem::copy_file(copyTrail, w.dir / "stray.vl~");
    EXPECT_EQ(w.Open(w.dir / "stray.vd~"), XERR_SIGNATURE);

    // A crash: the recovery opens the copy, which then stands for gel.vdx.
    const std::string kept = Bytes(copy), keptTrail = Bytes(copyTrail);
    GlpWorld::Close(data);
    EXPECT_FALSE(Exists(copyTrail)) << "closing removes the copy's trail";
    WriteBytes(copy, kept);
    WriteBytes(copyTrail, keptTrail);
    XData* recovered = nullptr;
    ASSERT_EQ(w.Open(copy, &recovered), XERR_NONE);
    recovered->TakeOverCopy(S(copy));
    EXPECT_EQ(GlpWorld::Part(recovered)->GetTrailPath().StdString(), w.dir / "gel.vlf");
    ASSERT_TRUE(w.Save(*recovered, file));
    EXPECT_EQ(LastChange(w.dir / "gel.vlf", 3), "Gamma changed");
    EXPECT_EQ(LastChange(w.dir / "gel.vlf", 1).rfind("Recovered from the autosave copy of ", 0),
              0u);
    EXPECT_FALSE(Exists(copyTrail)) << "saved, the copy and its trail go";
}

TEST_F(GlpLink, AnUnsignedEvaluationOfTheCurrentVersionIsReadOnly)
{
    // An evaluation without a digest whose signature is gone (as an older
    // version or a stripped file) opens with a warning naming it, and every
    // change and save of it is refused with a message naming it; it is
    // never signed anew.
    w.WriteStudySettings(GlpInfo::DEFAULT_FLAGS);
    w.Relink();
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    const std::string file = w.dir / "old.vdx";
    ASSERT_TRUE(w.Save(*data, file));
    GlpWorld::Close(data);
    ASSERT_FALSE(LinkOf(file).found) << "GxP support was not applied: no trail";
    std::string bytes = Bytes(file);
    bytes[2] = 11; // the signature is no longer read
    WriteBytes(file, bytes);
    w.WriteStudySettings(GlpInfo::DEFAULT_FLAGS | GlpInfo::GLP_APPLIED);
    w.Relink();

    XData* open = nullptr;
    ASSERT_EQ(w.Open(file, &open), XERR_NONE);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("old.vdx\nis not signed"), std::string::npos) << w.messages[0];
    EXPECT_FALSE(GlpWorld::Change(*open, "Contrast changed"));
    EXPECT_FALSE(w.Save(*open, file));
    EXPECT_FALSE(open->IsSigned());
    ASSERT_EQ(w.messages.size(), 3u);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_NE(w.messages[i].find("old.vdx\nis not signed and open for reading only"),
                  std::string::npos)
            << w.messages[i];
    EXPECT_EQ(Bytes(file), bytes) << "nothing was written";
    EXPECT_TRUE(w.confirmations.empty()) << "no reason was asked for";
}

TEST(GlpWorkingTrails, TheFirstSessionDeletesTheWorkingTrailsThatKilledSessionsLeft)
{
    // The working trails of sessions killed before lie in the temporary
    // folder: the next session alone there deletes them, those of another
    // session still running are not touched, and nothing else is.
    VexaTest::TempFolder folder("glp-tmp");
    const SV::String path = S(folder.Path());
    int running = -1;
    ASSERT_TRUE(GlpDocLocal::TakeUpWorkingTrails(path, &running)) << "nobody else there";
    ASSERT_GE(running, 0);
    const std::vector<std::string> working{"trail0a1b.vl~", "TRAILx.VL~"};
    const std::vector<std::string> others{"vexa7c.vl~", "vexa7c.tmp", "gel.vlf", "trail.txt"};
    for (const std::string& name : working)
        WriteBytes(folder / name, "a working trail");
    for (const std::string& name : others)
        WriteBytes(folder / name, "not a working trail");
    int second = -1;
    EXPECT_FALSE(GlpDocLocal::TakeUpWorkingTrails(path, &second)) << "a session is running";
    for (const std::string& name : working)
        EXPECT_TRUE(Exists(folder / name)) << name;
    // Both sessions end (killed, their handles gone with them).
    ASSERT_EQ(closeFile(running), XERR_NONE);
    ASSERT_EQ(closeFile(second), XERR_NONE);
    int third = -1;
    EXPECT_TRUE(GlpDocLocal::TakeUpWorkingTrails(path, &third));
    for (const std::string& name : working)
        EXPECT_FALSE(Exists(folder / name)) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(Exists(folder / name)) << name;
    ASSERT_EQ(closeFile(third), XERR_NONE);
}

} // namespace VEXA_UNITY_ID
} // namespace
