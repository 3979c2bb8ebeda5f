// End to end in the GxP study "2D Densitometry+": users of level 2 and 1
// evaluate an image with the 2D densitometry module's own region commands,
// which the trail records or drops as the settings say, with reasons given
// in the confirmation dialog; after each save the Python trail reader, the
// outside lister of the evaluation file and openssl judge the pair. A
// child that saves over and over, killed at random moments, leaves a pair
// that opens with the last change its evaluation names.

#include "base/persist/file_io.h"
#include "modules/2d-densitometry/region_commands.h"
#include "modules/2d-densitometry/region_group_commands.h"
#include "modules/2d-densitometry/region_std_commands.h"
#include "modules/2d-densitometry/tests/region_command_fixture.h"
#include "modules/audit-trail/tests/glp_fixture.h"
#include "testing/child_guard.h"
#include "testing/tagged_entries.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;
using filestest::Bytes;
using filestest::Exists;
using filestest::WriteBytes;
using regioncmdtest::Measured;
using regioncmdtest::TestRegionTable;

class GlpProgram : public TrailTest
{
protected:
    // The entries of a trail file as the Python reader dumps them.
    std::vector<std::string> Dump(const std::string& trail)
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
    // Tag 2 of the audit-trail block as the outside lister reads it.
    std::string LinkOf(const std::string& evaluation)
    {
        std::string error;
        for (const auto& [path, value] :
             VexaTest::TaggedEntryList(evaluation, &error, DataDir() + "/trail_link.py"))
            if (path.size() >= 8 && path.compare(path.size() - 8, 8, "51.0/2.0") == 0) return value;
        ADD_FAILURE() << "no trail link in " << evaluation << " " << error;
        return std::string();
    }
    // The region calibration on the evaluation, bound to the table.
    static D2CaliDocData* Calibration(XData& data, TestRegionTable& table)
    {
        auto* c = new D2CaliDocData(nullptr, 41, &data, 1);
        data.AddDocData(c);
        ::Calibration& first = *c->GetCalibration(0);
        StdParam p = first.GetStdParam();
        p.SetMethodName(SV::String("Quantity"));
        p.SetUnit(SV::String("ng"));
        first.SetStdParam(p);
        c->SetRegionTable(&table);
        table.calibration = c;
        return c;
    }
};

TEST_F(GlpProgram, UsersOfLevelTwoAndOneLeaveTrailsThatOutsideReadersAccept)
{
    struct User
    {
        const char* login;
        const char* name;
        short level;
    } users[] = {{"ada", "Ada Lovelace", 2}, {"admin", "Grace Hopper", 1}};
    for (const User& user : users) {
        SCOPED_TRACE(user.login);
        GlpWorld w;
        w.LogIn(user.login, user.name, user.level);
        ASSERT_TRUE(w.linked);
        // An image whose format declares its digest: verified.
        std::string digest;
        {
            XData* probe = w.NewEvaluation(w.Image("probe.tif"));
            digest = probe->GetRawDataDigest().StdString();
            GlpWorld::Close(probe);
        }
        XData* data = w.NewEvaluation(w.Image("gel.tif", "Parameter\nImage Digest: " + digest));
        TestRegionTable table;
        auto liver = std::make_shared<Measured>(1, 0, 1200, 40);
        auto kidney = std::make_shared<Measured>(2, 0, 800, 30);
        for (const auto& r : {liver, kidney}) {
            ASSERT_TRUE(table.list.AppendRegion(r));
            table.list.AddRegion(r.get(), 0);
        }
        D2CaliDocData* calibration = Calibration(*data, table);

        // During the evaluation: a standard is trailed with its reason, the
        // background and the grouping are not.
        w.reason = "standard from the dilution series";
        ASSERT_TRUE(
            SetRegionStdCommand(*data, &table, calibration, liver.get(), 2.5, SV::String(), nullptr)
                .Do());
        kidney->Select(true);
        ASSERT_TRUE(SetBackgroundRegionsCommand(*data, &table, true).Do());
        ASSERT_TRUE(GroupRegionsCommand(*data, &table).Do());
        EXPECT_EQ(w.confirmations.size(), 1u) << "one reason asked for";
        const std::string file = w.dir / "gel.vdx", trail = w.dir / "gel.vlf";
        ASSERT_TRUE(w.Save(*data, file));

        // Finished by the save: now the background is trailed too.
        w.reason = "wrong background region";
        ASSERT_TRUE(SetBackgroundRegionsCommand(*data, &table, false).Do());
        ASSERT_TRUE(w.Save(*data, file));

        // The outside readers: the trail's entries, its digest and stamp
        // as the evaluation holds them, the evaluation's signature.
        const std::vector<std::string> dump = Dump(trail);
        ASSERT_EQ(dump.size(), 8u) << ::testing::PrintToString(dump);
        const std::string who = std::string(user.name) + "|" + user.login + "|";
        for (size_t i = 1; i < dump.size(); ++i)
            EXPECT_NE(dump[i].find(who), std::string::npos)
                << "every entry names the user: " << dump[i];
        EXPECT_NE(dump[1].find("21 CFR Part 11 compliance: verified measurement digest"),
                  std::string::npos)
            << dump[1];
        EXPECT_NE(dump[2].find("|standard from the dilution series|Region Calibration: standard "
                               "value '2.5 ng' applied to region"),
                  std::string::npos)
            << dump[2];
        EXPECT_NE(dump[3].find("evaluation finished by saving the evaluation"), std::string::npos);
        // Each save's own entry, naming the key that signed it.
        for (const size_t at : {size_t(4), size_t(6)})
            EXPECT_NE(dump[at].find("|Evaluation saved and signed with the installation's key"),
                      std::string::npos)
                << dump[at];
        EXPECT_NE(dump[5].find("|wrong background region|Remove region '"), std::string::npos)
            << dump[5];
        std::string error;
        const std::vector<std::string> digests = PythonDigests({trail}, &error);
        ASSERT_EQ(digests.size(), 1u) << error;
        unsigned version = 0, stamp = 0;
        std::sscanf(dump[0].c_str(), "header %u %u", &version, &stamp);
        EXPECT_EQ(version, 12u);
        // The entries digest covers all six entries, byte for byte.
        EXPECT_EQ(LinkOf(file), "14 link " + std::to_string(stamp) + " " + digests[0] + " " +
                                    PythonEntriesDigest(trail, 6) + " 6");
        EXPECT_TRUE(
            filestest::OpensslVerifies(file, filestest::TestKeys(0).publicHex, w.dir.Path()));
        EXPECT_TRUE(filestest::OpensslVerifies(w.dir / "gel.vd~", filestest::TestKeys(0).publicHex,
                                               w.dir.Path()));
        table.calibration = nullptr;
        GlpWorld::Close(data);
        EXPECT_EQ(w.Open(file), XERR_NONE);
        EXPECT_TRUE(w.messages.empty()) << w.messages.front();
    }
}

// --- killed at random moments ---------------------------------------------------

const char kChildVariable[] = "VEXA_GLP_SAVE_CHILD";

// The child's side: one evaluation of the folder's image, changed (one
// recorded change per save, the description naming it) and saved over
// and over until it is killed.
VEXA_TEST_CHILD(GlpSaveOverAndOver)
{
    const char* folder = std::getenv(kChildVariable);
    if (!folder) return 2;
    GlpWorld w(folder);
    XData* data = w.NewEvaluation(std::string(folder) + "/gel.tif");
    const std::string file = std::string(folder) + "/gel.vdx";
    for (int version = 1;; ++version) {
        const std::string text = "version " + std::to_string(version);
        data->ChangeDescription(S(text));
        if (!GlpWorld::Change(*data, text)) return 3;
        if (!w.Save(*data, file)) return 4;
        if (version == 1) WriteBytes(std::string(folder) + "/child.ready", "1");
    }
}

TEST_F(GlpProgram, AKilledSaveLeavesAPairThatOpensWithItsLastChange)
{
    VexaTest::TempFolder shared("glp-kill");
    filestest::InstallKeys(shared.Path(), filestest::TestKeys(0));
    GlpWorld w(shared.Path());
    ASSERT_TRUE(imagetest::WriteGreyTiff(shared / "gel.tif", 64, 48, 16, Gel));
    const std::string file = shared / "gel.vdx";
    std::mt19937 random(8421);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::remove((shared / "child.ready").c_str());
        VexaTest::ChildGuard children;
        const pid_t pid =
            children.Spawn(VexaTest::ChildCommand("GlpSaveOverAndOver"), std::string(),
                           {std::string(kChildVariable) + "=" + shared.Path()});
        ASSERT_GT(pid, 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Exists(shared / "child.ready") && std::chrono::steady_clock::now() < until) {
            if (!children.Running(pid)) FAIL() << "the child ended by itself";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(Exists(shared / "child.ready"));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_TRUE(children.Wait(pid, status));
        ASSERT_TRUE(WIFSIGNALED(status));
        XData* data = nullptr;
        ASSERT_EQ(w.Open(file, &data), XERR_NONE);
        AuditTrailFile& trail = GlpWorld::Part(data)->GetTrail();
        (void)trail.GoToEntry(trail.GetEntryCount());
        // The last entry before the evaluation's own: its change names the
        // version the description names.
        const std::string description = data->GetDescription().StdString();
        bool found = false;
        for (long n = trail.GetEntryCount(); n >= 1 && !found; --n) {
            (void)trail.GoToEntry(n);
            const AuditTrailEntry& e = trail.GetCurrentEntry();
            if (e.Changes().empty()) continue;
            const std::string text = e.GetChange(0).text.StdString();
            if (text.rfind("version ", 0) != 0) continue;
            EXPECT_EQ(text, description);
            found = true;
        }
        EXPECT_TRUE(found);
        GlpWorld::Close(data);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
