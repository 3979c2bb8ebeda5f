// The array grid in the evaluation file: a whole grid written and read back,
// checked against an outside lister of the tagged format, hand-built
// records of the old spot versions and the old reference items, and the
// damaged files that must be refused.

#include "array/grid/grid_array.h"
#include "array/grid/grid_data.h"
#include "array/grid/reference_parameter.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "testing/tagged_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace gridtest;
using arraytest::ReadBinary;
using arraytest::WriteBinary;

constexpr int kGridTag = 700;

XERROR SaveGrid(const std::string& path, GridData& grid)
{
    return WriteBinary(path, [&](XLoadList* l, short) {
        l->Registrate(kGridTag, XLoadList::RegisterLink(
                                    [&](XLoadList* n, short a, void*) { grid.Registrate(n, a); }));
    });
}

XERROR LoadGrid(const std::string& path, GridData& grid, SV::String* context = nullptr)
{
    XLoader r(path.c_str(), XLOAD_LOAD);
    if (!r.IsOK()) return r.GetLastError();
    const XERROR e = r.Read(
        XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
            l->Registrate(kGridTag, XLoadList::RegisterLink([&](XLoadList* n, short a, void*) {
                              grid.Registrate(n, a);
                          }));
        }),
        nullptr);
    if (context) *context = r.GetErrorName();
    return e;
}

std::string Repr(double v)
{
    // The form Python's repr gives a double.
    // The fewest digits that read back as the value; written out in full
    // from 1e-4 up to below 1e16, else with an exponent.
    char buffer[400];
    int precision = 1;
    for (; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, v);
        if (std::strtod(buffer, nullptr) == v) break;
    }
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    if (std::isfinite(v) && exponent >= -4 && exponent < 16)
        std::snprintf(buffer, sizeof buffer, "%.*f", std::max(precision - 1 - exponent, 0), v);
    else
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
    std::string s = buffer;
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

// Every value of a channel record, in file order.
std::string ChannelLine(const GridDotValues& v)
{
    std::ostringstream out;
    out << "chan " << v.GetFlags() << ' ' << v.GetDiameter() << ' ' << v.GetArea() << ' '
        << Repr(v.GetIntegral()) << ' ' << Repr(v.GetBackground()) << ' ' << Repr(v.GetMedian())
        << ' ' << Repr(v.GetDeviation()) << ' ' << v.GetSaturated() << ' '
        << Repr(v.GetFGDeviation()) << ' ' << Repr(v.GetBGDeviation()) << ' '
        << Repr(v.GetNormalized()) << ' ' << Repr(v.GetReference()) << ' '
        << Repr(v.GetBkgNormalized()) << ' ' << v.GetQuality();
    return out.str();
}

std::string DotLine(const GridDot& d)
{
    std::ostringstream out;
    out << "dot " << d.GetFlags() << ' ' << d.GetPosition().X() << ' ' << d.GetPosition().Y() << ' '
        << d.GetOverride() << ' ' << d.GetManualAnalysis() << ' ' << d.GetChannels() << ' '
        << d.GetName().View() << '|' << d.GetIdentifier().View() << '|' << d.GetLink3().View()
        << '|' << d.GetLink4().View();
    return out.str();
}

// A two-level grid of three channels whose every spot holds its own values.
std::unique_ptr<GridData> FilledGrid(short channels = 3)
{
    auto grid = TwoLevel<GridData>(
        Fields(2, 1), [](short, short) { return Fields(1, 2); },
        [](short r, short, short, short sc) { return Spotting(2, short(3 + r), 2.0 + sc); });
    grid->SetChannels(channels);
    grid->InitGrid(15);
    grid->GetSpottingList().Check();
    grid->GetFieldMatrixList().Check();
    grid->SetGridName("membrane 7");
    grid->SetRotOp(3);
    grid->SetDrawFlag(0x0042, true);
    grid->SetUrlLink(2, UrlLink("lab", "http://lab.example/x"));
    arraytest::Random random(7);
    int k = 0;
    for (GridDot* d : Dots(*grid)) {
        ++k;
        d->SetPosition(GridDot::Point(random.Below(5000), random.Below(5000)));
        d->SetBkg(k % 4 == 1);
        d->SetRef(k % 4 == 2);
        d->SetManualAnalysis(k % 3 == 0 ? GridDot::MANUAL_IN_RESULT : 0);
        if (k % 2) d->SetName(SV::String(("spot " + std::to_string(k)).c_str()));
        if (k % 3) d->SetIdentifier("ID\xe9");
        if (k % 5 == 0) d->SetLink4(SV::String(("http://probe/" + std::to_string(k)).c_str()));
        for (short c = 0; c < channels; ++c) {
            GridDotValues& v = d->GetValues(c);
            v.SetIntegral(1000.25 * k + c);
            v.SetBackground(3.5 + c / 7.0);
            v.SetMedian(k * 0.1);
            v.SetDeviation(1.0 / (k + c + 1));
            v.SetSaturated(k % 4);
            v.SetFGDeviation(0.3 * c);
            v.SetBGDeviation(k % 2 ? GridDotValues::UNDEFINED : 0.7);
            v.SetNormalized(k / 3.0);
            v.SetReference(-1e100);
            v.SetBkgNormalized(c * 1e-300);
            v.SetQuality(uint16_t(k % 8));
            v.SetArea(20 + c);
        }
    }
    grid->InitGrid(15);
    return grid;
}

TEST(GridFile, WholeGridRoundTripsThroughInitGrid)
{
    // A grid written and read again (and given its three channels, as the
    // modules do) keeps its fields, corners, flags, spots, texts, positions
    // and every channel value; the feature list is rebuilt sound.
    TempDir dir;
    auto grid = FilledGrid();
    const std::string path = dir / "grid.vdx";
    ASSERT_EQ(SaveGrid(path, *grid), XERR_NONE);

    GridData read;
    ASSERT_EQ(LoadGrid(path, read), XERR_NONE);
    read.SetChannels(3);
    read.InitGrid(15);
    EXPECT_EQ(Export(read), Export(*grid)) << "the tree, its flags and its patterns";
    EXPECT_EQ(read.GetGridName(), grid->GetGridName());
    EXPECT_EQ(read.GetRotOp(), 3);
    EXPECT_EQ(read.GetDrawFlags(), grid->GetDrawFlags());
    EXPECT_EQ(read.GetUrlLink(2).GetLink(), grid->GetUrlLink(2).GetLink());
    EXPECT_EQ(read.GetSpottingList().GetCount(), grid->GetSpottingList().GetCount());
    ASSERT_TRUE(read.GetFrameInfoPtr());
    EXPECT_EQ(read.GetFrameInfoPtr()->GetRows(), 2);

    const std::vector<GridDot*> a = Dots(*grid), b = Dots(read);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(DotLine(*b[i]), DotLine(*a[i])) << "dot " << i;
        for (short c = 0; c < 3; ++c)
            EXPECT_EQ(ChannelLine(b[i]->GetValues(c)), ChannelLine(a[i]->GetValues(c)))
                << "dot " << i << " channel " << c;
    }
    // The dots the feature list points at are those of the new grid.
    size_t features = 0;
    if (read.GetFeatureList())
        for (GridDot* d : b)
            if (d->GetFeature()) {
                ++features;
                for (short r = 0; r < d->GetRepeatCount(); ++r)
                    EXPECT_NE(d->GetRepeatDot(r), nullptr);
            }
    (void)features;

    const auto* topA = grid->GetFieldMatrix();
    const auto* topB = read.GetFieldMatrix();
    ASSERT_TRUE(topB);
    for (int32_t f = 0; f < topA->GetSize(); ++f)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(topB->begin(f)->Edge(i), topA->begin(f)->Edge(i)) << "corners";
}

// The grid written to `path`, big-endian: saved over a big-endian file.
void SaveGridBigEndian(const std::string& path, GridData& grid)
{
    {
        std::ofstream out(path, std::ios::binary);
        const std::string header("MM\x00\x0b\x00\x00\x00\x0c\x00\x00\x00\x00", 12);
        const std::string end("\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x18", 12);
        out << header << end;
    }
    XLoader w(path.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    ASSERT_TRUE(w.NeedsSwab());
    ASSERT_EQ(w.Write(XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
                          l->Registrate(kGridTag,
                                        XLoadList::RegisterLink([&](XLoadList* n, short a, void*) {
                                            grid.Registrate(n, a);
                                        }));
                      }),
                      nullptr),
              XERR_NONE);
    ASSERT_EQ(w.Close(), XERR_NONE);
}

TEST(GridFile, ABigEndianFileReadsTheSameSpots)
{
    // Saved over a big-endian file, the grid is written big-endian; read
    // back, every spot and channel value is the one a little-endian file
    // gives (the spots' fixed parts are decoded from their bytes at once).
    TempDir dir;
    auto grid = FilledGrid();
    const std::string little = dir / "little.vdx", big = dir / "big.vdx";
    ASSERT_EQ(SaveGrid(little, *grid), XERR_NONE);
    SaveGridBigEndian(big, *grid);
    GridData fromLittle, fromBig;
    ASSERT_EQ(LoadGrid(little, fromLittle), XERR_NONE);
    ASSERT_EQ(LoadGrid(big, fromBig), XERR_NONE);
    for (GridData* read : {&fromLittle, &fromBig}) {
        read->SetChannels(3);
        read->InitGrid(15);
    }
    const std::vector<GridDot*> a = Dots(fromLittle), b = Dots(fromBig), c = Dots(*grid);
    ASSERT_EQ(a.size(), c.size());
    ASSERT_EQ(b.size(), c.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(DotLine(*b[i]), DotLine(*c[i])) << "dot " << i;
        EXPECT_EQ(DotLine(*a[i]), DotLine(*c[i])) << "dot " << i;
        for (short ch = 0; ch < 3; ++ch)
            EXPECT_EQ(ChannelLine(b[i]->GetValues(ch)), ChannelLine(c[i]->GetValues(ch)))
                << "dot " << i << " channel " << ch;
    }
}

// The spots and channel records the outside lister found are the grid's.
template <class Entries> void ListedDotsAreTheGrids(const Entries& entries, GridData& grid, short n)
{
    std::vector<std::string> dots, channels;
    std::map<std::string, int> firstItems;
    for (const auto& [entry, value] : entries) {
        if (value.rfind("dot ", 0) == 0) dots.push_back(value);
        if (value.rfind("chan ", 0) == 0) channels.push_back(value);
        if (entry.rfind("700.0/", 0) == 0 && entry.find('/', 6) == std::string::npos)
            firstItems[entry.substr(6)]++;
    }
    for (const char* item : {"36.0", "13.0", "1.0", "2.0", "3.0", "5.0", "11.0", "12.0", "4.0",
                             "34.0", "14.0", "29.0", "18.0", "15.0", "16.0"})
        EXPECT_EQ(firstItems[item], 1) << "array item " << item;
    EXPECT_EQ(firstItems["27.0"] + firstItems["9.0"], 0) << "old reference items are never written";

    const std::vector<GridDot*> all = Dots(grid);
    ASSERT_EQ(dots.size(), all.size());
    ASSERT_EQ(channels.size(), all.size() * size_t(n));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(dots[i], DotLine(*all[i])) << "dot " << i;
        for (short c = 0; c < n; ++c)
            EXPECT_EQ(channels[i * size_t(n) + size_t(c)], ChannelLine(all[i]->GetValues(c)));
    }
}

TEST(GridFile, OutsideListerReadsTheDotRecords)
{
    // An independent reader of the tagged format and the record layout
    // finds every spot and channel value where the layout puts them (with
    // three channels, and with eleven, more than the writer encodes in one
    // go); a field without child holds only items 1 and 10.
    TempDir dir;
    std::string error;
    for (short n : {short(3), short(11)}) {
        SCOPED_TRACE(n);
        auto grid = FilledGrid(n);
        const std::string path = dir / ("grid" + std::to_string(n) + ".vdx");
        ASSERT_EQ(SaveGrid(path, *grid), XERR_NONE);
        const auto entries =
            VexaTest::TaggedEntryList(path, &error, arraytest::ScriptPath("grid_entries.py"));
        ASSERT_FALSE(entries.empty()) << error;
        ListedDotsAreTheGrids(entries, *grid, n);
    }

    // A spot without texts: bits 16-19 clear, the position follows at once.
    GridDot plain;
    plain.SetPosition(GridDot::Point(-4, 9));
    ASSERT_EQ(WriteBinary(dir / "dot.vdx",
                          [&](XLoadList* l, short) {
                              l->Registrate(5, XLoadList::LoaderLink(
                                                   [&](XLoader* x, void*) { plain.Write_17(x); }));
                          }),
              XERR_NONE);
    const auto dotEntries = VexaTest::TaggedEntries(dir / "dot.vdx", &error);
    ASSERT_TRUE(dotEntries.count("5.0"));
    EXPECT_EQ(dotEntries.at("5.0"), "14 bytes " + std::to_string(18 + 86));
}

TEST(GridFile, LargeMatricesAndLongRecordsReadWhole)
{
    // Spots are written a buffer of records at a time and decoded from
    // views of the file's next bytes: matrices of 900 spots of three
    // channels span several buffers and views, so that records straddle
    // their ends; texts of 3,000 to 65,535 characters and records of 800
    // channels fit neither and are written and read on their own. The
    // outside lister finds each record where the layout puts it, and each
    // spot, text and channel value reads back as written, in both byte
    // orders.
    struct Case
    {
        const char* what;
        short rows, cols, channels;
    };
    const Case cases[] = {{"900 spots, 3 channels", 30, 30, 3},
                          {"4 spots, 800 channels", 2, 2, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto grid = OneLevel<GridData>(
            Fields(1, 2), [&](short, short) { return Spotting(c.rows, c.cols); },
            LRect(0, 0, 1999, 1999));
        grid->SetChannels(c.channels);
        grid->InitGrid(15);
        grid->GetSpottingList().Check();
        grid->GetFieldMatrixList().Check();
        int k = 0;
        for (GridDot* d : Dots(*grid)) {
            ++k;
            d->SetPosition(GridDot::Point(k, 3 * k));
            if (k % 7 == 1) d->SetName(SV::String(("spot " + std::to_string(k)).c_str()));
            if (k % 97 == 5) d->SetIdentifier(SV::String(std::string(3000, char('a' + k % 26))));
            if (k == 2) d->SetLink3(SV::String(std::string(65535, 'x')));
            if (k == 3) d->SetLink4(SV::String(std::string(65000, 'y')));
            for (short ch = 0; ch < c.channels; ++ch) {
                GridDotValues& v = d->GetValues(ch);
                v.SetIntegral(1000.5 * k + ch);
                v.SetBackground(ch / 3.0);
                v.SetMedian(k * 0.25);
                v.SetDeviation(1.0 / (k + ch + 1));
                v.SetSaturated(k % 5);
                v.SetFGDeviation(0.5 * ch);
                v.SetBGDeviation(k + 0.125);
                v.SetNormalized(k / 7.0);
                v.SetReference(ch * 1e-200);
                v.SetBkgNormalized(-k - 0.5);
                v.SetQuality(uint16_t(k % 9));
                v.SetArea(10 + ch);
            }
        }
        TempDir dir;
        const std::string little = dir / "little.vdx", big = dir / "big.vdx";
        ASSERT_EQ(SaveGrid(little, *grid), XERR_NONE);
        SaveGridBigEndian(big, *grid);
        std::string error;
        const auto entries =
            VexaTest::TaggedEntryList(little, &error, arraytest::ScriptPath("grid_entries.py"));
        ASSERT_FALSE(entries.empty()) << error;
        ListedDotsAreTheGrids(entries, *grid, c.channels);
        for (const std::string& path : {little, big}) {
            SCOPED_TRACE(path);
            GridData read;
            ASSERT_EQ(LoadGrid(path, read), XERR_NONE);
            read.SetChannels(c.channels);
            read.InitGrid(15);
            const std::vector<GridDot*> a = Dots(*grid), b = Dots(read);
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(DotLine(*b[i]), DotLine(*a[i])) << "dot " << i;
                for (short ch = 0; ch < c.channels; ++ch)
                    ASSERT_EQ(ChannelLine(b[i]->GetValues(ch)), ChannelLine(a[i]->GetValues(ch)))
                        << "dot " << i << " channel " << ch;
            }
        }
    }
}

// Regression: a spotting description's radius or width of any double
// (-5, +-1e300, NaN, +-infinity, 16384, 1e9) read with error 0, and the
// local ring background of every spot then came out 0.
TEST(GridFile, RadiiAndWidthsBeyondTheirRangeAreRefused)
{
    using Set = void (*)(SpottingMatrixInfo&, double);
    const Set spot = [](SpottingMatrixInfo& i, double v) { i.SetSpotRadius(v); };
    const Set max = [](SpottingMatrixInfo& i, double v) { i.SetMaxRadius(v); };
    const Set widths = [](SpottingMatrixInfo& i, double v) { i.SetLocalWidths(v, v); };
    const double inf = HUGE_VAL, nan = std::nan("");
    const struct
    {
        const char* what;
        Set set;
        double value;
        XERROR error;
    } cases[] = {
        {"spot radius -5", spot, -5, XERR_BADDATA},
        {"spot radius -1e300", spot, -1e300, XERR_BADDATA},
        {"spot radius 1e300", spot, 1e300, XERR_BADDATA},
        {"spot radius NaN", spot, nan, XERR_BADDATA},
        {"spot radius infinity", spot, inf, XERR_BADDATA},
        {"spot radius -infinity", spot, -inf, XERR_BADDATA},
        {"spot radius 16384", spot, 16384, XERR_BADDATA},
        {"spot radius 1e9", spot, 1e9, XERR_BADDATA},
        {"maximum radius NaN", max, nan, XERR_BADDATA},
        {"maximum radius 16383.5", max, 16383.5, XERR_BADDATA},
        {"widths NaN", widths, nan, XERR_BADDATA},
        {"widths infinity", widths, inf, XERR_BADDATA},
        {"widths 1e300", widths, 1e300, XERR_BADDATA},
        // What a grid holds: spots of diameter 0 to 32767, widths not set.
        {"spot radius -0.5 (diameter 0)", spot, -0.5, XERR_NONE},
        {"spot radius 0", spot, 0, XERR_NONE},
        {"spot radius 2.5", spot, 2.5, XERR_NONE},
        {"maximum radius 16383", max, 16383, XERR_NONE},
        {"widths not set", widths, -1, XERR_NONE},
        {"widths 3", widths, 3, XERR_NONE},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto grid = OneLevel<GridData>(
            Fields(1, 1), [](short, short) { return Spotting(2, 2, 2.5); }, LRect(0, 0, 99, 99));
        grid->InitGrid(15);
        grid->GetSpottingList().Check();
        ASSERT_EQ(grid->GetSpottingList().GetCount(), 1);
        c.set(*grid->GetSpottingList()[0], c.value);
        ASSERT_EQ(SaveGrid(dir / "grid.vdx", *grid), XERR_NONE);
        GridData read;
        EXPECT_EQ(LoadGrid(dir / "grid.vdx", read), c.error);
        if (c.error != XERR_NONE) continue;
        read.InitGrid(15);
        ASSERT_EQ(read.GetSpottingList().GetCount(), 1);
        EXPECT_EQ(Dots(read).size(), 4u);
    }
}

// Regression: a field's corner of -1.9e9 read with error 0, and laying the
// grid out as a diagram overflowed on the field's width. A corner beyond
// 2^28 pixels is no place of an image: the grid is refused.
TEST(GridFile, FieldCornersBeyondAnyImageAreRefused)
{
    const struct
    {
        int32_t x, y;
        XERROR error;
    } cases[] = {{-1912602624, 0, XERR_BADDATA},
                 {0, INT32_MAX, XERR_BADDATA},
                 {(1 << 28) + 1, 0, XERR_BADDATA},
                 {0, -(1 << 28) - 1, XERR_BADDATA},
                 {1 << 28, 0, XERR_NONE},
                 {-(1 << 28), 5, XERR_NONE},
                 {99, 99, XERR_NONE}};
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        auto grid = OneLevel<GridData>(
            Fields(1, 1), [](short, short) { return Spotting(2, 2, 2.5); }, LRect(0, 0, 99, 99));
        grid->InitGrid(15);
        grid->GetField().Edge(2) = GridField::Point(c.x, c.y);
        ASSERT_EQ(SaveGrid(dir / "grid.vdx", *grid), XERR_NONE);
        GridData read;
        EXPECT_EQ(LoadGrid(dir / "grid.vdx", read), c.error);
    }
}

TEST(GridFile, EmptyFieldWritesFlagsAndCorners)
{
    // A field without child writes items 1 and 10 only and reads back
    // without child.
    TempDir dir;
    GridArray owner;
    GridField field(0x0004);
    const GridField::Point corners[4] = {{1, 2}, {1, 40}, {30, 40}, {30, 2}};
    field.SetEdges(corners);
    ASSERT_EQ(
        WriteBinary(dir / "f.vdx", [&](XLoadList* l, short a) { field.Registrate(l, a, &owner); }),
        XERR_NONE);
    std::string error;
    const auto entries = VexaTest::TaggedEntryList(dir / "f.vdx", &error);
    if (!entries.empty()) {
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].first + " " + entries[0].second, "1.0 4 4");
        EXPECT_EQ(entries[1].first + " " + entries[1].second.substr(0, 1), "10.0 8")
            << "four pairs of 32-bit numbers";
    }
    GridField read;
    ASSERT_EQ(
        ReadBinary(dir / "f.vdx", [&](XLoadList* l, short a) { read.Registrate(l, a, &owner); }),
        XERR_NONE);
    EXPECT_EQ(read.GetFlags(), 0x0004);
    EXPECT_FALSE(read.GetEntry());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read.Edge(i), corners[i]);
}

// ----------------------------------------------------------- old records

// The array that holds the spotting description (id 1, 1 x 2 spots of
// radius 2) of the hand-built files.
struct OldFile
{
    GridArray array;
    std::shared_ptr<SpottingMatrixInfo> info = Spotting(1, 2, 2.0);
    OldFile()
    {
        array.GetSpottingList().AddEntry(info);
        array.GetSpottingList().Check();
    }
};

// A field list whose spotting matrix item (tag = version) holds the payload.
std::string FieldFile(unsigned version, const ByteBuilder& payload)
{
    ByteBuilder b;
    b.Header();
    b.Open(12, XLT_LIST);
    b.Entry(1, XLT_SHORT, ByteBuilder().U16(0));
    b.Entry(version, XLT_LOADER, payload);
    b.End();
    b.Close();
    b.End();
    return b.Bytes();
}

// One old record: 0x000C flags (integrated, background), position (x, 20),
// integral 100 + x, background total 2 x area, override 0x1000 (from the
// flags in 11 and 12),
// manual word 0x1005 (13, 14), name "A<x>".
void OldRecord(ByteBuilder& p, unsigned version, int32_t x, int32_t area)
{
    const std::string name = "A" + std::to_string(x);
    if (version == 11)
        p.U16(0x8000 | 0x1000 | 0x000C);
    else
        p.U32(0x0001000C | (version == 12 ? 0x1000 : 0));
    p.U32(uint32_t(x)).U32(20);
    p.F64(100 + x).F64(2.0 * area);
    if (version == 14) p.F64(7).F64(0.5).U32(3);
    if (version >= 13) p.U16(0x1000).U16(0x1005);
    p.Text(name);
}

// A record of version 15 or 16 with two channels.
void NewRecord(ByteBuilder& p, unsigned version, int32_t x)
{
    p.U32(0x00020000).Text("ID").U32(uint32_t(x)).U32(5).U16(1).U16(0x2000).U16(2);
    for (int c = 0; c < 2; ++c) {
        p.U16(0x000C).U16(5).U32(21).F64(10 * x + c).F64(1.5).F64(4).F64(0.25).U32(2);
        if (version == 16) p.F64(0.1).F64(0.2);
        p.F64(c + 0.5).U16(3);
    }
}

TEST(GridFile, OldDotRecordsReadAndConvert)
{
    // Records 11 to 14 read into one channel with the background per pixel,
    // the diameter and area from the description and the quality word from
    // the manual word; records 15 and 16 keep what their channels hold.
    for (unsigned version = 11; version <= 16; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        TempDir dir;
        OldFile f;
        const int32_t area = f.info->GetDotArea();
        ASSERT_GT(area, 0);
        ByteBuilder p;
        p.U32(uint32_t(f.info->GetId()));
        for (int32_t x = 1; x <= 2; ++x)
            version <= 14 ? OldRecord(p, version, x, area) : NewRecord(p, version, x);
        WriteBytes(dir / "old.vdx", FieldFile(version, p));
        GridField field;
        ASSERT_EQ(ReadBinary(dir / "old.vdx",
                             [&](XLoadList* l, short a) { field.Registrate(l, a, &f.array); }),
                  XERR_NONE);
        auto* matrix = dynamic_cast<GridSpottingMatrix*>(field.GetEntry().get());
        ASSERT_TRUE(matrix);
        ASSERT_EQ(matrix->GetSize(), 2);
        for (int32_t x = 1; x <= 2; ++x) {
            const GridDot& d = *matrix->begin(x - 1);
            EXPECT_EQ(d.GetPosition(), GridDot::Point(x, version <= 14 ? 20 : 5));
            if (version <= 14) {
                EXPECT_EQ(d.GetChannels(), 1);
                EXPECT_EQ(d.GetName().View(), "A" + std::to_string(x));
                const GridDotValues& v = d.GetValues(0);
                EXPECT_EQ(v.GetFlags(), 0x000C) << "value flags from the spot's low byte";
                EXPECT_EQ(v.GetIntegral(), 100 + x);
                EXPECT_DOUBLE_EQ(v.GetBackground(), 2.0) << "the stored total per pixel";
                EXPECT_EQ(v.GetArea(), area);
                EXPECT_EQ(v.GetDiameter(), 5) << "2 x radius + 1";
                EXPECT_EQ(d.GetOverride(), 0x1000);
                if (version >= 13) {
                    EXPECT_EQ(v.GetQuality(), 0x05);
                    EXPECT_EQ(d.GetManualAnalysis(), 0x1000) << "the low byte moved to quality";
                }
                if (version == 14) {
                    EXPECT_EQ(v.GetMedian(), 7);
                    EXPECT_EQ(v.GetSaturated(), 3);
                }
            } else {
                EXPECT_EQ(d.GetChannels(), 2);
                EXPECT_EQ(d.GetIdentifier().View(), "ID");
                EXPECT_EQ(d.GetManualAnalysis(), 0x2000);
                for (short c = 0; c < 2; ++c) {
                    const GridDotValues& v = d.GetValues(c);
                    EXPECT_EQ(v.GetIntegral(), 10 * x + c);
                    EXPECT_EQ(v.GetNormalized(), c + 0.5);
                    EXPECT_EQ(v.GetQuality(), 3);
                    EXPECT_EQ(v.GetBackground(), 1.5) << "new records keep the per-pixel value";
                    if (version == 16) {
                        EXPECT_EQ(v.GetBGDeviation(), 0.2);
                    }
                }
            }
        }
    }
}

TEST(GridFile, OldRecordOfZeroAreaKeepsNoBackground)
{
    // Regression: the stored background total of an old record is divided
    // by the spot area; with an area of 0 the background is 0 and its flag
    // is cleared instead of becoming infinite or NaN.
    GridDot dot;
    dot.AddFlags(0x000C);
    dot.GetValues(0).SetBackground(40);
    dot.AfterOldRead(0, 1);
    EXPECT_EQ(dot.GetValues(0).GetBackground(), 0.0);
    EXPECT_EQ(dot.GetValues(0).GetFlags() & GridDotValues::BACKGROUND, 0);
    EXPECT_EQ(dot.GetValues(0).GetFlags() & GridDotValues::INTEGRATED, GridDotValues::INTEGRATED);
}

TEST(GridFile, DamagedMatrixItemsAreRefused)
{
    // What a file cannot hold is refused with its error and "Loading
    // Array", and nothing is allocated for a count beyond the item.
    struct Case
    {
        const char* what;
        unsigned version;
        std::function<void(ByteBuilder&, int32_t id)> payload;
        XERROR error;
    };
    const Case cases[] = {
        {"unknown description", 17, [](ByteBuilder& p, int32_t id) { p.U32(uint32_t(id + 9)); },
         XERR_MEMORY},
        {"version 10", 10, [](ByteBuilder& p, int32_t id) { p.U32(uint32_t(id)); }, XERR_BADFORMAT},
        {"channel count beyond the item", 17,
         [](ByteBuilder& p, int32_t id) {
             p.U32(uint32_t(id)).U32(0).U32(1).U32(1).U16(0).U16(0).U16(60000).F64(1);
         },
         XERR_BADDATA},
        {"text beyond the item", 17,
         [](ByteBuilder& p, int32_t id) { p.U32(uint32_t(id)).U32(0x10000).U16(65000).Raw("ab"); },
         XERR_BADDATA},
        {"dots beyond the item", 17,
         [](ByteBuilder& p, int32_t id) { p.U32(uint32_t(id)).U32(0).U32(1); }, XERR_BADDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        OldFile f;
        ByteBuilder p;
        c.payload(p, f.info->GetId());
        WriteBytes(dir / "bad.vdx", FieldFile(c.version, p));
        GridField field;
        XLoader r((dir / "bad.vdx").c_str(), XLOAD_LOAD);
        const XERROR e = r.Read(XLoadList::RegisterLink([&](XLoadList* l, short a, void*) {
                                    field.Registrate(l, a, &f.array);
                                }),
                                nullptr);
        EXPECT_EQ(e, c.error);
        EXPECT_EQ(r.GetErrorName().View(), "Loading Array");
    }
}

TEST(GridFile, FieldMatricesNestAtMostTwoDeep)
{
    // A file that nests field matrices three deep is refused with error 17
    // before the third is built; two deep reads.
    for (int depth : {2, 3}) {
        SCOPED_TRACE(depth);
        GridArray array;
        array.SetFrameInfo(Fields(1, 1));
        auto sub = Fields(1, 1);
        array.GetFieldMatrixList().AddEntry(sub);
        array.GetFieldMatrixList().Check();
        ByteBuilder b;
        b.Header();
        std::function<void(int)> field = [&](int level) {
            b.Entry(1, XLT_SHORT, ByteBuilder().U16(0));
            if (level > depth) return;
            b.Open(11, XLT_LIST);
            b.Entry(1, XLT_SHORT, ByteBuilder().U16(0));
            b.Open(10, XLT_LOADER);
            b.U32(uint32_t(level == 1 ? 0 : sub->GetId()));
            field(level + 1);
            b.End();
            b.Close();
            b.End();
            b.Close();
        };
        field(1);
        b.End();
        TempDir dir;
        WriteBytes(dir / "nest.vdx", b.Bytes());
        XLoader r((dir / "nest.vdx").c_str(), XLOAD_LOAD);
        const XERROR e = r.Read(XLoadList::RegisterLink([&](XLoadList* l, short a, void*) {
                                    array.GetField().Registrate(l, a, &array);
                                }),
                                nullptr);
        EXPECT_EQ(e, depth == 2 ? XERR_NONE : XERR_BADDATA);
    }
}

// --------------------------------------------------------- damaged grids

// The offsets of the entry headers of a saved grid, found from the format's
// layout alone: the grid's own entries (the array list's entries and every
// list below its root field, end entries included), each with its tag.
struct EntryAt
{
    size_t offset;
    uint16_t tag;
    uint16_t type;
};

uint32_t U32At(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + size_t(i)]);
    return v;
}

uint16_t U16At(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The list at `at`: its entries (recursing as the grid nests) and the
// offset after its end entry.
size_t GridEntries(const std::string& b, size_t at, bool below, std::vector<EntryAt>& out)
{
    for (;;) {
        const uint16_t tag = U16At(b, at), type = U16At(b, at + 2);
        const uint32_t size = U32At(b, at + 4);
        out.push_back({at, tag, type});
        if (type == XLT_END) return at + 12;
        const size_t payload = at + 12, end = at + size;
        if (below && (tag == 11 || tag == 12) && type == XLT_LIST) {
            (void)GridEntries(b, payload, true, out); // a child matrix's list
        } else if (below && tag == 10 && type == XLT_LOADER && out.size() >= 2) {
            // A field matrix's payload: its description id, then its fields'
            // lists one after another (a spotting payload has no lists).
            const bool fieldMatrix = std::any_of(out.rbegin(), out.rend(), [&](const EntryAt& e) {
                return e.offset < at && e.tag == 11 && e.type == XLT_LIST &&
                       e.offset + U32At(b, e.offset + 4) >= end;
            });
            if (fieldMatrix)
                for (size_t f = payload + 4; f < end;)
                    f = GridEntries(b, f, true, out);
        } else if (!below && tag == 4 && type == XLT_LIST) {
            (void)GridEntries(b, payload, true, out); // the root field
        }
        at = end;
    }
}

// Regression: one changed byte dropped part of a grid silently: a changed
// type code skipped a record (576 spots read as 288), an end-of-list marker
// or an enlarged size early in a list read as 0 spots, a renamed child as
// fewer spots, all with error 0.
TEST(GridFile, OneChangedByteInTheGridIsRefusedOrChangesNothing)
{
    // Every entry of the grid with its type code turned into another (an
    // end marker, a nested object, a flipped bit) or its size enlarged, in
    // turn: the file is refused, or read with the warning that data were
    // ignored, or read as the same grid. Never a different grid without a
    // word.
    TempDir dir;
    auto grid = FilledGrid();
    const std::string path = dir / "grid.vdx";
    ASSERT_EQ(SaveGrid(path, *grid), XERR_NONE);
    const std::string bytes = ReadBytes(path);
    const size_t top = 12; // the file's list: the grid's entry (tag 700) first
    ASSERT_EQ(U16At(bytes, top), kGridTag);
    std::vector<EntryAt> entries;
    (void)GridEntries(bytes, top + 12, false, entries);
    ASSERT_GT(entries.size(), 60u);

    auto text = [](GridData& g) {
        g.SetChannels(3);
        g.InitGrid(15);
        std::string t = Export(g);
        for (GridDot* d : Dots(g)) {
            t += DotLine(*d) + "\n";
            for (short c = 0; c < 3; ++c)
                t += ChannelLine(d->GetValues(c)) + "\n";
        }
        return t;
    };
    const std::string whole = text(*grid);
    const size_t spots = Dots(*grid).size();
    ASSERT_GT(spots, 20u);

    struct Mutation
    {
        const char* what;
        std::function<void(std::string&, const EntryAt&)> apply;
    };
    auto setType = [](std::string& b, size_t at, uint16_t type) {
        b[at + 2] = char(type & 0xFF);
        b[at + 3] = char(type >> 8);
    };
    auto over = [](std::string& b, const EntryAt& e, double v) {
        std::memcpy(&b[e.offset - 4], &v, sizeof v);
    };
    auto grow = [](std::string& b, size_t at, uint32_t by) {
        const uint32_t size = U32At(b, at + 4) + by;
        for (int i = 0; i < 4; ++i)
            b[at + 4 + size_t(i)] = char((size >> (8 * i)) & 0xFF);
    };
    const Mutation mutations[] = {
        {"type 1 (end)", [&](std::string& b, const EntryAt& e) { setType(b, e.offset, 1); }},
        {"type 13", [&](std::string& b, const EntryAt& e) { setType(b, e.offset, 13); }},
        {"type bits 0x09 flipped",
         [&](std::string& b, const EntryAt& e) { setType(b, e.offset, e.type ^ 0x09); }},
        {"size + 2", [&](std::string& b, const EntryAt& e) { grow(b, e.offset, 2); }},
        {"size + 12", [&](std::string& b, const EntryAt& e) { grow(b, e.offset, 12); }},
        {"size + 256", [&](std::string& b, const EntryAt& e) { grow(b, e.offset, 256); }},
        // Regression: a field's child renamed out of recognition (its tag
        // zeroed, or a NaN written over the end of the record before it and
        // its tag and type) was skipped without a word.
        {"tag 0", [&](std::string& b, const EntryAt& e) { b[e.offset] = b[e.offset + 1] = 0; }},
        // Regression: under tag 0xFFFF (the notification's) a list was taken
        // by the list's notification and all its spots dropped.
        {"tag 0xFFFF",
         [&](std::string& b, const EntryAt& e) { b[e.offset] = b[e.offset + 1] = char(0xFF); }},
        {"NaN over its start", [&](std::string& b, const EntryAt& e) { over(b, e, std::nan("")); }},
    };
    int refused = 0, same = 0, warned = 0;
    for (const Mutation& m : mutations)
        for (const EntryAt& e : entries) {
            if (e.type == XLT_END && std::string(m.what).rfind("size", 0) == 0) continue;
            std::string damaged = bytes;
            m.apply(damaged, e);
            if (damaged == bytes) continue;
            WriteBytes(dir / "damaged.vdx", damaged);
            GridData read;
            XLoader r((dir / "damaged.vdx").c_str(), XLOAD_LOAD);
            const XERROR error =
                r.Read(XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
                           l->Registrate(kGridTag,
                                         XLoadList::RegisterLink([&](XLoadList* n, short a, void*) {
                                             read.Registrate(n, a);
                                         }));
                       }),
                       nullptr);
            if (error != XERR_NONE) {
                ++refused;
                continue;
            }
            if (r.GetLastWarning() != XWARN_NONE) {
                ++warned;
                continue;
            }
            const std::string got = text(read);
            EXPECT_EQ(got, whole) << m.what << " at the entry of tag " << e.tag << ", type "
                                  << e.type << " at offset " << e.offset << " reads as "
                                  << Dots(read).size() << " of " << spots << " spots, error 0";
            ++same;
        }
    EXPECT_GT(refused, 200) << "most damage is refused";
    EXPECT_GT(same, 0) << "damage to what the grid does not hold leaves it as it is";
    (void)warned;
}

TEST(GridFile, OldReferenceItemsBecomeNormalisation)
{
    // Item 9 (a reference spot) and item 27 (old reference settings) are
    // carried into the normalisation settings, marked for recomputation.
    struct Case
    {
        unsigned tag;
        short mode; // of item 27
        short method, range;
        bool oldCompatible;
    };
    const Case cases[] = {{9, 0, 1, 0, false},
                          {27, 1, 1, 0, false},
                          {27, 2, 1, 2, false},
                          {27, 3, 2, 0, true},
                          {27, 0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " mode " + std::to_string(c.mode));
        ByteBuilder b;
        b.Header();
        b.Open(kGridTag, XLT_LIST);
        b.Open(c.tag, XLT_LOADER);
        if (c.tag == 9) {
            b.U16(0x000C).U32(0).U32(0).F64(50).F64(5);
        } else {
            b.Entry(10, XLT_SHORT, ByteBuilder().U16(uint16_t(c.mode)));
            b.End();
        }
        b.Close();
        b.End();
        b.Close();
        b.End();
        TempDir dir;
        WriteBytes(dir / "ref.vdx", b.Bytes());
        GridData grid;
        ASSERT_EQ(LoadGrid(dir / "ref.vdx", grid), XERR_NONE);
        const NormalisationParameter& n = grid.GetNormalisationParameter();
        EXPECT_EQ(n.GetElemental(), 3);
        EXPECT_EQ(n.GetMethod(), c.method);
        EXPECT_EQ(n.GetRange(), c.range);
        EXPECT_TRUE(n.GetInitialise());
        EXPECT_EQ(n.GetDataRangeParameter().GetOldCompatible(), c.oldCompatible);
        EXPECT_TRUE(n.GetReferenceDotsParameter().GetExcludeBad());
    }

    // The reference spot's values as the old settings hold them.
    TempDir dir;
    ByteBuilder b;
    b.Header();
    b.Open(9, XLT_LOADER);
    b.U16(0x000C).U32(0).U32(0).F64(50).F64(5);
    b.Close();
    b.End();
    WriteBytes(dir / "dot.vdx", b.Bytes());
    ReferenceParameter reference;
    ASSERT_EQ(ReadBinary(dir / "dot.vdx",
                         [&](XLoadList* l, short a) { reference.Registrate_300(9, l, a); }),
              XERR_NONE);
    EXPECT_EQ(reference.GetGlobalReference(), 50);
    EXPECT_EQ(reference.GetGlobalBackground(), 5);
}

} // namespace VEXA_UNITY_ID
} // namespace
