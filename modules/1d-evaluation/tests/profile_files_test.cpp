// The profile files of the 1D document: text profiles read as a lane (only
// data lines, up to the first empty line, every line whole however long),
// file kinds by extension, the native profile file read back (a damaged one
// refused with a word), and the text export as Python's csv reads it.
#include "base/persist/tests/persist_test_util.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

class ProfileFiles : public d1test::ScreenTest
{
protected:
    ProfileFiles() { SV::TestSupport::EnsureApplication(); }
    std::vector<double> ImportText(const std::string& text)
    {
        const std::string file = dir / "profile.txt";
        WriteBytes(file, text);
        XData* fresh = NewData("");
        LaneDocData* target = Lanes(fresh);
        EXPECT_TRUE(target->Import(d1test::S(file), 3));
        if (target->GetLanes().GetCount() != 1) return {};
        imported = target;
        return target->GetLanes().GetLaneAt(0)->GetImgProfile(0)->GetRawData().Y();
    }
    LaneDocData* imported = nullptr;
};

// A departure that mends: a line is read whole, not in pieces of 1,024
// bytes each read as a line of its own (which made samples of a long
// line's tail, or lost the value of a line whose value began past them).
TEST_F(ProfileFiles, TextProfilesReadTheirDataLinesWholeNotInPiecesOf1024Bytes)
{
    EXPECT_EQ(ImportText("Position Value\n0\t1.5\r\n1\t2.5\n2\t\n"),
              (std::vector<double>{1.5, 2.5, 0.0}));
    EXPECT_EQ(imported->GetLanes().GetLaneAt(0)->GetId(), 1);
    EXPECT_EQ(imported->GetLanes().GetRawSize(), (SV::T_PAIR<int32_t>(3, 3)));
    EXPECT_EQ(ImportText("0\t1\n-1\t7\n1\t\t\t2\n\n2\t9\n"), (std::vector<double>{1.0, 2.0}))
        << "a minus sign starts no data line; a run of tabs is one separator; the file ends at "
           "the empty line";
    // An over-long line counts once, its digits past 1,024 bytes included.
    const std::string longLine = "0\t4\t" + std::string(1100, 'x') + "\t77\t5";
    EXPECT_EQ(ImportText(longLine + "\n1\t6\n"), (std::vector<double>{4.0, 6.0}));
    const std::string farValue = std::string(1100, '0') + "1\t\t\t8.5";
    EXPECT_EQ(ImportText("0\t3\n" + farValue + "\n"), (std::vector<double>{3.0, 8.5}))
        << "the value of a line whose position field is longer than 1,024 bytes";
    // A row of an export of 10,000 profiles: its second field is its value.
    std::string wide = "0";
    for (int i = 0; i < 10000; ++i)
        wide += "\t" + std::to_string(1000 + i);
    EXPECT_EQ(ImportText(wide + "\n1\t2\n"), (std::vector<double>{1000.0, 2.0}));
    EXPECT_EQ(ImportText("header only\n"), std::vector<double>{});
    EXPECT_EQ(imported->GetLanes().GetRawSize(), (SV::T_PAIR<int32_t>(0, 0)));
}

TEST_F(ProfileFiles, TextProfilesWithAValueThatIsNoNumberAreRefused)
{
    // The values become positions and sums of the graph and the export:
    // one that is no number is refused with a word, not read as a lane.
    for (const char* text : {"1\t7e777", "0\t1\n1\t-1e400\n", "0\t2\n1\tnan\n2\t3\n"}) {
        SCOPED_TRACE(text);
        const std::string file = dir / "profile.txt";
        WriteBytes(file, text);
        XData* fresh = NewData("");
        LaneDocData* target = Lanes(fresh);
        messages.clear();
        EXPECT_FALSE(target->Import(d1test::S(file), 3));
        EXPECT_EQ(target->GetLanes().GetCount(), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Bad format of file"), std::string::npos) << messages[0];
    }
    EXPECT_EQ(ImportText("0\t1e300\n1\t-2.5e-300\n"), (std::vector<double>{1e300, -2.5e-300}));
}

TEST_F(ProfileFiles, KindsByExtension)
{
    const std::pair<const char*, int> cases[] = {{"a.vpf", 2}, {"a.VPF", 2}, {"a.wmf", 0},
                                                 {"a", 1},     {"a.dat", 1}, {"a.TXT", 3}};
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(LaneDoc::ProfileFileKind(SV::String(name)), kind) << name;
    EXPECT_TRUE(doc->HasFileFormat(SV::String("x.TxT"), SV::String()));
    EXPECT_FALSE(doc->HasFileFormat(SV::String("x.text"), SV::String()));
}

TEST_F(ProfileFiles, NativeProfileFileRoundTrips)
{
    Open();
    DrawThree();
    LaneAt(1)->SetName(SV::String("Marker"));
    AddBand(1, 65, 95);
    const std::string file = dir / "profiles.vpf";
    ASSERT_EQ(LaneDoc::WriteProfileFile(*lanes, d1test::S(dir / "direct.vpf")), XERR_NONE);
    ASSERT_TRUE(doc->SaveDoc(*data, d1test::S(file), SV::String(LaneDoc::FILTER_PROFILE), false));
    EXPECT_FALSE(data->IsDirty());
    XData* read = NewData("");
    ASSERT_TRUE(doc->LoadDoc(*read, d1test::S(file), SV::String()));
    const LaneList& back = Lanes(read)->GetLanes();
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetLaneAt(1)->GetName().StdString(), "Marker");
    EXPECT_EQ(back.GetLaneAt(1)->GetImgProfile(0)->GetRawData().Y(), Profile(1).GetRawData().Y());
    const Peak& band = back.GetLaneAt(1)->GetImgProfile(0)->GetPeakList().GetPeakAt(0);
    EXPECT_EQ(band.GetStart(), 65);
    EXPECT_EQ(band.GetEnd(), 95);

    // A file whose first entry points into the middle of the data is never
    // opened as an evaluation without lanes: the user is told what is wrong,
    // once, whether the reader meets the file's end or entries it does not
    // know there.
    const std::string bytes = ReadBytes(file);
    int silentBefore = 0;
    for (uint32_t at = 16; at < bytes.size(); at += uint32_t(bytes.size() / 23)) {
        std::string cut = bytes;
        std::memcpy(&cut[4], &at, 4);
        const std::string damaged = dir / ("damaged" + std::to_string(at) + ".vpf");
        WriteBytes(damaged, cut);
        messages.clear();
        XData* none = NewData("");
        const bool opened = doc->LoadDoc(*none, d1test::S(damaged), SV::String());
        if (opened) {
            EXPECT_GT(Lanes(none)->GetLanes().GetCount(), 0) << at;
            continue;
        }
        EXPECT_EQ(messages.size(), 1u) << "one word on the damage at " << at;
        if (!messages.empty() && messages[0].find("holds no lanes") != std::string::npos)
            ++silentBefore;
    }
    EXPECT_GT(silentBefore, 0) << "some offsets meet only entries the reader does not know";

    // Without 1D data nothing is written, and the answer says so.
    XData bare(&app, 1, false);
    EXPECT_FALSE(doc->SaveDoc(bare, d1test::S(dir / "none.vpf"), SV::String(), false));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.vpf"));
}

TEST_F(ProfileFiles, TextExportReadByPythonCsv)
{
    Open();
    ASSERT_TRUE(Draw(P(30, 0), P(30, 99), 3));
    ASSERT_TRUE(Draw(P(60, 0), P(60, 149), 3));
    LaneAt(0)->SetName(SV::String("first.lane"));
    ProfileExportInfo info;
    info.withHeader = true;
    info.allProfiles = true;
    info.SetListCode(2);    // semicolon
    info.SetDecimalCode(1); // comma
    const std::string file = dir / "export.txt";
    WriteBytes(file, "an older, longer export that the new one replaces whole\n");
    ASSERT_TRUE(lanes->Export(d1test::S(file), info));
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    const VexaTest::ProgramResult r = d1test::Python(
        dir,
        "import csv, sys\n"
        "raw = open(sys.argv[1], 'rb').read()\n"
        "assert raw.count(b'\\r\\n') == raw.count(b'\\n'), 'CRLF'\n"
        "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='cp1252'), delimiter=';'))\n"
        "print(len(rows))\n"
        "print('|'.join(rows[0]))\n"
        "print(len(rows[1]), len(rows[120]))\n"
        "print('|'.join(rows[1]))\n"
        "print('|'.join(rows[120]))\n",
        {file});
    ASSERT_TRUE(r.Succeeded()) << r;
    std::istringstream out(r.output);
    std::string count, header, sizes, row0, row119;
    std::getline(out, count);
    std::getline(out, header);
    std::getline(out, sizes);
    std::getline(out, row0);
    std::getline(out, row119);
    EXPECT_EQ(count, "151") << "the header and samples 0 to 149";
    EXPECT_EQ(header, "Position|" + lanes->GetLanes().GetNameAt(0, true).StdString() + "|" +
                          lanes->GetLanes().GetNameAt(1, true).StdString())
        << "a point in a lane name stays";
    EXPECT_EQ(sizes, "3 3") << "rows past the first profile keep an empty first cell";
    const auto comma = [](double v) {
        std::ostringstream s;
        s << v;
        std::string t = s.str();
        for (char& c : t)
            if (c == '.') c = ',';
        return t;
    };
    const auto value = [&](LaneIndex lane, size_t i) {
        return comma(Profile(lane).GetRawData().Y()[i]);
    };
    EXPECT_EQ(row0, "0|" + value(0, 0) + "|" + value(1, 0));
    EXPECT_EQ(row119, "119||" + value(1, 119));
}

} // namespace VEXA_UNITY_ID
} // namespace
