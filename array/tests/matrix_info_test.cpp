// Matrix descriptions: the orientations against numpy's array operations,
// the index conversions, turning, patterns in both storage forms, and the
// descriptions that a damaged file gives.
#include "array/grid/grid_label_info.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/tests/array_test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using SV::T_PAIR;

// numpy's layouts: logical (L o), turned (T t), conversions (C o v) and
// composed orientations (O o t) of an R x C matrix.
struct NumpyOrientations
{
    // Each list is indexed by a target cell and holds the matrix index found there. logical[o][k]
    // is the matrix index shown at logical cell k under orientation o, and turned[t][k] is the old
    // index of the cell that lands at k after turn t.
    std::map<int, std::vector<int>> logical, turned;
    // Keyed by (o, v) and indexed by a matrix index under orientation o; the value is the index of
    // the same logical place in a matrix of orientation v.
    std::map<std::pair<int, int>, std::vector<int>> convert;
    // Keyed by (o, t): the orientation that a matrix of orientation o must carry after turn t.
    std::map<std::pair<int, int>, int> composed;
};

// Runs the script once for each matrix size and keeps the parsed answer for the rest of the
// process. Handing out a reference is sound because std::map does not move its elements when
// further sizes are inserted.
const NumpyOrientations& Numpy(int rows, int cols)
{
    static std::map<std::pair<int, int>, NumpyOrientations> cache;
    auto it = cache.find({rows, cols});
    if (it != cache.end()) return it->second;
    NumpyOrientations n;
    const std::string out =
        RunScript("orientations.py", std::to_string(rows) + " " + std::to_string(cols));
    for (const auto& row : Rows(out)) {
        std::vector<int> v;
        // The first word of a row is its tag letter. No number can equal it, so comparing by value
        // drops the tag and keeps every number.
        for (const std::string& w : row)
            if (w != row[0]) v.push_back(std::stoi(w));
        // The leading number or pair of numbers is the key and the rest is the layout, so L and T
        // rows drop one value, C rows drop two, and an O row has a single result in v[2].
        if (row[0] == "L") n.logical[v[0]] = std::vector<int>(v.begin() + 1, v.end());
        if (row[0] == "T") n.turned[v[0]] = std::vector<int>(v.begin() + 1, v.end());
        if (row[0] == "C") n.convert[{v[0], v[1]}] = std::vector<int>(v.begin() + 2, v.end());
        if (row[0] == "O") n.composed[{v[0], v[1]}] = v[2];
    }
    // This has to be an EXPECT, since the ASSERT macros return void and do not compile in a
    // function with a result. After a failed script the callers' at() calls throw instead of
    // reading an empty list.
    EXPECT_EQ(n.logical.size(), 8u) << "numpy answered: " << out.substr(0, 300);
    return cache.emplace(std::make_pair(rows, cols), n).first->second;
}

// Replaces bits 4 to 7 of a label code and leaves the scheme and sign bits alone: 0x1301 with
// orientation 5 becomes 0x1351.
uint16_t WithOrientation(uint16_t code, int o)
{
    return uint16_t((code & ~0xF0) | (o << 4));
}

// A description with the given matrix size whose code supplies scheme, signs and orientation. The
// size is that of the stored matrix, not of the logical view.
GridMatrixInfo Described(short rows, short cols, uint16_t code)
{
    GridMatrixInfo info(rows, cols);
    info.SetNumeration(NumerationInfo(code));
    return info;
}

TEST(MatrixOrientation, LogicalLayoutsAreNumpysArrayOperations)
{
    // For each orientation the logical cells of a 3 x 4 description hold
    // the matrix cells where numpy's rot90, flip and transpose put them, in
    // every index form and both directions.
    const NumpyOrientations& np = Numpy(3, 4);
    for (int o = 0; o < 8; ++o) {
        const GridMatrixInfo info = Described(3, 4, WithOrientation(0x1301, o));
        const std::vector<int>& layout = np.logical.at(o);
        ASSERT_EQ(layout.size(), 12u);
        // These four orientations exchange the axes, so the 3 x 4 matrix is seen as 4 x 3.
        const bool swapped = o == 2 || o == 3 || o == 6 || o == 7;
        EXPECT_EQ(info.IsSwapped(), swapped) << o;
        ASSERT_EQ(info.GetLogicRows(), swapped ? 4 : 3) << o;
        const short lc = info.GetLogicCols();
        for (int k = 0; k < 12; ++k) {
            // k counts through the logical view, so it is split by the logical column count: with
            // 3 columns k = 7 is (2, 1), with 4 it is (1, 3). The matrix index m is split by 4 in
            // every orientation.
            const short lr = short(k / lc), lcol = short(k % lc);
            const int m = layout[size_t(k)];
            EXPECT_EQ(info.GetMatrixIndex(lr, lcol), m) << "orientation " << o << " logical " << k;
            EXPECT_EQ(info.GetLogicIndex(short(m / 4), short(m % 4)), k) << o;
            const T_PAIR<short> cell = info.GetMatrixIndex(k);
            EXPECT_EQ(cell.A() * 4 + cell.B(), m) << o;
            T_PAIR<int32_t> p(m / 4, m % 4);
            // The conversion changes p in place and returns whether the axes were exchanged. The
            // same p then goes back through LogicToMatrix, so the last check is a round trip.
            EXPECT_EQ(info.MatrixToLogic(p), swapped);
            EXPECT_EQ(p, T_PAIR<int32_t>(lr, lcol)) << o;
            info.LogicToMatrix(p);
            EXPECT_EQ(p, T_PAIR<int32_t>(m / 4, m % 4)) << o;
        }
    }
    // A fixed example that needs no numpy. Orientation 2 shows the 3 x 4 matrix as 4 x 3, and
    // logical cell (3, 0) has index 3 * 3 + 0 = 9.
    const GridMatrixInfo two = Described(3, 4, 0x1321);
    T_PAIR<int32_t> origin(0, 0);
    two.MatrixToLogic(origin);
    EXPECT_EQ(origin, T_PAIR<int32_t>(3, 0)) << "orientation 2 puts matrix (0, 0) at (3, 0)";
    EXPECT_EQ(two.GetLogicIndex(0, 0), 9);
}

TEST(MatrixOrientation, SequentialSchemeFlipsWithoutExchangingTheAxes)
{
    // In the sequential scheme the pair forms only flip: 1 and 6 the rows,
    // 2 and 5 the columns, 3 and 4 both; never swapped.
    for (int o = 0; o < 8; ++o) {
        const GridMatrixInfo info = Described(2, 4, WithOrientation(0x0003, o));
        // Cell (0, 2) of a 2 x 4 matrix lies on no mirror line, so either flip is visible: the row
        // goes from 0 to 1 and the column from 2 to 4 - 1 - 2 = 1. Orientation 3 therefore gives
        // (1, 1).
        T_PAIR<int32_t> p(0, 2);
        EXPECT_FALSE(info.MatrixToLogic(p)) << o;
        const bool rows = o == 1 || o == 6 || o == 3 || o == 4;
        const bool cols = o == 2 || o == 5 || o == 3 || o == 4;
        EXPECT_EQ(p, T_PAIR<int32_t>(rows ? 1 : 0, cols ? 1 : 2)) << o;
        EXPECT_FALSE(info.LogicToMatrix(p));
        EXPECT_EQ(p, T_PAIR<int32_t>(0, 2)) << "the flips are their own inverse, " << o;
    }
}

TEST(MatrixOrientation, ConvertIndexAndOpRotComposeAsNumpysPermutations)
{
    // ConvertIndex between all 8 x 8 orientations finds the cell of the
    // same logical place, and OpRot composes an orientation with a turn so
    // that numpy's turned matrix has the old logical layout.
    const NumpyOrientations& np = Numpy(3, 4);
    for (int o = 0; o < 8; ++o) {
        const GridMatrixInfo info = Described(3, 4, WithOrientation(0x1301, o));
        for (int v = 0; v < 8; ++v) {
            const bool swapped = v == 2 || v == 3 || v == 6 || v == 7;
            // The second matrix gets the size that makes both logical views the same shape. For o
            // = 2 the view is 4 x 3, so v = 0 needs a 4 x 3 matrix, while v = 2 exchanges the axes
            // and needs 3 x 4.
            const short r2 = swapped ? info.GetLogicCols() : info.GetLogicRows();
            const short c2 = swapped ? info.GetLogicRows() : info.GetLogicCols();
            const GridMatrixInfo other = Described(r2, c2, WithOrientation(0x1301, v));
            const std::vector<int>& want = np.convert.at({o, v});
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(info.ConvertIndex(i, other), want[size_t(i)])
                    << "from " << o << " to " << v << " index " << i;
        }
        for (int t = 0; t < 8; ++t) {
            // OpRot on the numeration changes the orientation alone; no matrix is turned here.
            // That the cells follow is checked in TurningKeepsEveryCellsLabel.
            NumerationInfo n(WithOrientation(0x1301, o));
            n.OpRot(short(t));
            EXPECT_EQ(n.GetRotOp(), np.composed.at({o, t})) << o << " turned by " << t;
        }
    }
    // The two descriptions differ in shape, 3 x 4 against 4 x 3, so this pins down that equal
    // orientations are enough for the index to stay, without equal sizes.
    EXPECT_EQ(Described(3, 4, 0x1371).ConvertIndex(7, Described(4, 3, 0x1371)), 7)
        << "equal orientations convert to the same index";
}

// Label schemes of every kind, with prefixes and patterns, for turning.
const uint16_t kSchemes[] = {0x1301, 0x1302, 0x4401, 0x2201, 0x1101, 0x3201, 0x2301, 0x0003, 0x0403,
                             0x0303, 0x0203, 0x0004, 0x0104, 0x0204, 0x0404, 0x0005, 0x0105};

// Builds n entries of mixed kinds from the caller's generator, so a seed fixes the whole sequence
// of patterns. Kinds 4 and above all become plain numbers, which makes these more frequent than
// any single special type.
PatternInfo RandomPattern(int32_t n, Random& random)
{
    PatternInfo p;
    p.Size(n);
    for (int32_t i = 0; i < n; ++i) {
        const int kind = random.Below(6);
        // Shifting a value of 0 to 3 by 12 gives 0, 0x1000, 0x2000 or 0x3000: no mark, background,
        // reference, or both.
        const uint16_t marks = uint16_t(random.Below(4) << 12);
        PatternEntry e;
        if (kind == 0) e = PatternEntry(PatternEntry::TYPE_EMPTY, -1, -1);
        if (kind == 1) e = PatternEntry(PatternEntry::TYPE_GUIDE, -1, -1);
        if (kind == 2) e = PatternEntry(PatternEntry::TYPE_CONTROL, 1 + random.Below(9), -1);
        if (kind == 3)
            e = PatternEntry(PatternEntry::TYPE_LETTERED, 1 + random.Below(120),
                             int16_t(random.Below(26)));
        if (kind >= 4) e = PatternEntry(0, random.Below(130), -1);
        // The marks are added last because each assignment above replaces the whole entry, flags
        // included.
        e.SetFlags(uint16_t(e.GetFlags() | marks));
        p.data()[i] = e;
    }
    return p;
}

TEST(MatrixOrientation, TurningKeepsEveryCellsLabel)
{
    // After any turn of a description in any orientation, every cell keeps
    // its label in every scheme (matrix, sequential and pattern labels, with
    // prefixes and zero padding), found where numpy's turned matrix puts it.
    const short R = 3, C = 12;
    // Twelve columns and 36 cells bring labels of one and of two digits into the same matrix, so a
    // change in padding shows up in the text.
    const NumpyOrientations& np = Numpy(R, C);
    Random random(77);
    for (uint16_t scheme : kSchemes) {
        for (int o = 0; o < 8; ++o) {
            // Turn 0 moves no cell and is left out. The 17 schemes, 8 orientations and 7 turns
            // make 952 cases, each with new random patterns.
            for (int t = 1; t < 8; ++t) {
                SpottingMatrixInfo info(R, C);
                info.SetNumeration(NumerationInfo(WithOrientation(scheme, o), "P;Q"));
                info.SetRepeatPattern(RandomPattern(R * C, random));
                info.SetLabelPattern(RandomPattern(R * C, random));
                // Called once the numeration and both patterns are in place, and again after the
                // turn, so that both sets of labels are read from a freshly initialised
                // description.
                info.InitInfo();
                std::vector<std::string> before;
                for (int i = 0; i < R * C; ++i) {
                    const short r = short(i / C), c = short(i % C);
                    // Four texts of one cell are joined into a single string, so one comparison
                    // covers the full label, the label with both options off, and the two partial
                    // labels. The position in the list is the old matrix index.
                    before.push_back(info.GetLabelText(r, c, true, true).StdString() + "|" +
                                     info.GetLabelText(r, c, false, false).StdString() + "|" +
                                     info.GetPreLabelText(r, c, true).StdString() + "|" +
                                     info.GetPostLabelText(r, c, true).StdString());
                }
                info.OpRot(short(t));
                info.InitInfo();
                const std::vector<int>& moved = np.turned.at(t);
                // The column count has to be read after the turn, because a turn that exchanges
                // the axes leaves 12 x 3. Cell k = 14 is then (4, 2) instead of (1, 2).
                const short cols = info.GetCols();
                for (int k = 0; k < R * C; ++k) {
                    const short r = short(k / cols), c = short(k % cols);
                    const std::string now = info.GetLabelText(r, c, true, true).StdString() + "|" +
                                            info.GetLabelText(r, c, false, false).StdString() +
                                            "|" + info.GetPreLabelText(r, c, true).StdString() +
                                            "|" + info.GetPostLabelText(r, c, true).StdString();
                    // moved[k] names the old cell that now lies at k, so its earlier text must be
                    // found here. ASSERT ends the test at the first difference, since one wrong
                    // turn would otherwise fail in up to 36 cells.
                    ASSERT_EQ(now, before[size_t(moved[size_t(k)])])
                        << "code " << std::hex << scheme << std::dec << " orientation " << o
                        << " turned by " << t << " cell " << moved[size_t(k)];
                }
            }
        }
    }
}

TEST(MatrixPattern, TurningAPattern)
{
    // A 2 x 3 pattern turned by type 2 is 3 x 2 with row 0 holding the old
    // column 0 from bottom to top; other counts and types stay as they are.
    PatternInfo p;
    p.Size(6);
    for (int i = 0; i < 6; ++i)
        p.data()[i] = PatternEntry(0, i + 1, -1);
    PatternInfo turned(p);
    turned.OpRot(2, 2, 3);
    // The rows 1 2 3 and 4 5 6 become 4 1, 5 2 and 6 3, listed here row by row.
    const int want[] = {4, 1, 5, 2, 6, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(turned.At(i)->GetNumber(), want[i]) << i;
    PatternInfo wrong(p);
    // 3 x 3 asks for nine entries where the pattern has six. The call after it has the right size
    // but an operation outside 0 to 7; either one leaves the pattern as it was.
    wrong.OpRot(2, 3, 3);
    EXPECT_EQ(wrong, p) << "a pattern of another count than R x C is not turned";
    wrong.OpRot(9, 2, 3);
    EXPECT_EQ(wrong, p);

    GridMatrixInfo info(2, 3);
    info.SetRepeatPattern(p);
    // Turning a description moves the pattern, exchanges the size and records the turn as an
    // orientation, which leads back to the old layout. Matrix cell (0, 0) now holds 4 and maps to
    // logical (1, 0), where 4 stood before.
    info.OpRot(2);
    EXPECT_EQ(info.GetDimension(), T_PAIR<short>(3, 2));
    EXPECT_EQ(info.GetRepeatPatternIndex(0, 0), 4);
    EXPECT_EQ(info.GetNumeration().GetRotOp(), 2);
}

TEST(MatrixPattern, EntriesFlagsAndTexts)
{
    // Setting replaces the type and keeps the marks; clearing needs the
    // same type; texts and mark texts; accessors outside the pattern read
    // as nothing and change nothing.
    GridMatrixInfo info(2, 2);
    // The argument chooses between creating and removing the pattern, and the result tells whether
    // anything changed. Asking twice for the same state therefore gives false the second time,
    // here and at the removal below.
    EXPECT_TRUE(info.InitRepeatPattern(true));
    info.SetRepeatPatternEntry(0, 1, PatternEntry(PatternEntry::TYPE_LETTERED, 12, 1), true);
    EXPECT_FALSE(info.InitRepeatPattern(true)) << "a second creation fails";
    EXPECT_EQ(info.GetRepeatPatternText(0, 1), "12b");
    info.SetRepeatPatternFlags(0, 1, PatternEntry::FLAG_BKG | PatternEntry::FLAG_REF, true);
    EXPECT_EQ(info.GetFlagsText(0, 1), "(Bkg, Ref)");
    EXPECT_EQ(
        info.SetRepeatPatternEntry(0, 1, PatternEntry(PatternEntry::TYPE_CONTROL, 3, -1), true), 1);
    // The control type 0x800 has replaced the lettered type 0x400, while the marks 0x1000 and
    // 0x2000 set before are still there.
    EXPECT_EQ(info.GetRepeatPatternFlags(0, 1), 0x3800);
    EXPECT_EQ(info.GetRepeatPatternText(0, 1), "c3");
    info.SetRepeatPatternEntry(0, 1, PatternEntry(PatternEntry::TYPE_GUIDE, 0, -1), false);
    EXPECT_EQ(info.GetRepeatPatternText(0, 1), "c3") << "clearing another type changes nothing";
    // The entry passed in has number 0 while the cell holds 3, and it is cleared all the same: the
    // type alone has to match. The marks survive as 0x3000 and the number falls to 0.
    info.SetRepeatPatternEntry(0, 1, PatternEntry(PatternEntry::TYPE_CONTROL, 0, -1), false);
    EXPECT_EQ(info.GetRepeatPatternFlags(0, 1), 0x3000);
    EXPECT_EQ(info.GetRepeatPatternIndex(0, 1), 0);
    EXPECT_EQ(info.GetFlagsText(1, 1), "");
    EXPECT_EQ(info.GetRepeatPatternEntry(5, 5), nullptr);
    EXPECT_EQ(info.GetRepeatPatternEntry(-1), nullptr);
    EXPECT_FALSE(info.HasRepeatPatternFlags(9, 0xFFFF));
    info.SetRepeatPatternFlags(7, 7, 0x1000, true); // outside: nothing
    EXPECT_TRUE(info.InitRepeatPattern(false));
    EXPECT_FALSE(info.InitRepeatPattern(false));
    EXPECT_EQ(info.GetRepeatPatternText(0, 1), "");

    const struct
    {
        // Empty and guide entries ignore their number, here 5. Sub-index 0 is the letter a, a
        // sub-index of 40 lies beyond the alphabet and adds no letter, and a plain 0 gives no
        // text.
        PatternEntry e;
        const char* text;
    } texts[] = {{PatternEntry(0x100, 5, -1), "e"},  {PatternEntry(0x200, 5, -1), "g"},
                 {PatternEntry(0x800, 7, -1), "c7"}, {PatternEntry(0x400, 1, 0), "1a"},
                 {PatternEntry(0, 9, -1), "9"},      {PatternEntry(0, 0, -1), ""},
                 {PatternEntry(0x400, 4, 40), "4"}};
    for (const auto& t : texts)
        EXPECT_EQ(t.e.GetText(), t.text);
}

TEST(MatrixNumeration, CodesPrefixesAndSwapping)
{
    // The code's fields, the prefix tokens, Swap and the logical scheme.
    NumerationInfo n(0x1301, "Row;Col");
    // The lowest digit of the code is the scheme, the next the orientation, then the row sign and
    // the column sign. GetColSign moves its digit down to the row sign's place, 0x1000 to 0x100,
    // so both signs share one set of values; GetSeqSign returns the two digits in place.
    EXPECT_EQ(n.GetScheme(), 1);
    EXPECT_EQ(n.GetRowSign(), 0x300);
    EXPECT_EQ(n.GetColSign(), 0x100);
    EXPECT_EQ(n.GetSeqSign(), 0x1300);
    n.Swap();
    // Swapping exchanges the two sign digits, 0x13 to 0x31, and turns scheme 1 into 2.
    EXPECT_EQ(n.GetLabelCode(), 0x3102);
    EXPECT_EQ(n.GetPrefix(), "Col;Row");
    NumerationInfo single(0x1301, "X");
    single.Swap();
    EXPECT_EQ(single.GetPrefix(), "X") << "a prefix without ';' stays";
    EXPECT_EQ(NumerationInfo(0x0004, "A;B").GetLogicNumerationScheme(), 0x0004);
    NumerationInfo seq(0x0303);
    seq.Swap();
    EXPECT_EQ(seq.GetLabelCode(), 0x0303) << "only the matrix schemes swap";
    // The logical scheme has no orientation digit. Orientation 7 exchanges the axes, so signs and
    // scheme are swapped too; orientation 1 does not, and 0x1311 merely loses its digit.
    EXPECT_EQ(NumerationInfo(0x1371).GetLogicNumerationScheme(), 0x3102);
    EXPECT_EQ(NumerationInfo(0x1311).GetLogicNumerationScheme(), 0x1301);

    NumerationInfo c(0x1301);
    // Each Change call returns the old value of its field and leaves the others alone. The code
    // runs through 0x1303, 0x1353 and 0x1253 to 0x4253.
    EXPECT_EQ(c.ChangeScheme(3), 1);
    EXPECT_EQ(c.ChangeOrientation(0x50), 0);
    EXPECT_EQ(c.ChangeRowSign(0x200), 0x300);
    EXPECT_EQ(c.ChangeColSign(0x400), 0x100);
    EXPECT_EQ(c.GetLabelCode(), 0x4253);
    // The sequence sign covers both sign digits, so this also clears the column digit 4 set just
    // before.
    EXPECT_EQ(c.ChangeSeqSign(0x0100), 0x4200);
    EXPECT_EQ(c.GetLabelCode(), 0x0153);
    // The separator is written even while the column prefix is empty, so that R is kept as the row
    // part.
    c.SetRowPrefix("R");
    EXPECT_EQ(c.GetPrefix(), "R;");
    c.SetColPrefix("C");
    EXPECT_EQ(c.GetPrefix(), "R;C");

    const struct
    {
        uint16_t code;
        const char* prefix;
        // Picks the sign to describe: a value in the 0x0F00 digit means the rows, one in the
        // 0xF000 digit the columns, and 0 is used for the schemes with a single running label. The
        // last case has the unknown sign 9 and gives an empty text.
        uint16_t part;
        const char* text;
    } signs[] = {{0x1301, "R;C", 0x0300, "RA,B,C..."}, {0x1301, "R;C", 0x1000, "C1,2,3..."},
                 {0x0403, "S", 0, "S001,002..."},      {0x0203, "", 0, "a,b,c..."},
                 {0x0004, "P", 0, "P1a,1b, 2a,2b..."}, {0x0903, "", 0, ""}};
    for (const auto& s : signs)
        EXPECT_EQ(NumerationInfo(s.code, s.prefix).GetSignString(s.part), s.text) << s.text;

    // Every composition of an orientation with an operation stays in 0-7.
    for (int o = 0; o < 8; ++o)
        for (int t = 0; t < 8; ++t) {
            NumerationInfo r(WithOrientation(0x1301, o));
            r.OpRot(short(t));
            EXPECT_GE(r.GetRotOp(), 0);
            EXPECT_LE(r.GetRotOp(), 7);
        }
    // Orientation 7 undoes itself, so applying it twice ends at 0.
    NumerationInfo seven(0x1371);
    seven.OpRot(7);
    EXPECT_EQ(seven.GetRotOp(), 0);
}

TEST(MatrixNumeration, StoredOrientationsAboveSevenMapAsOrientationZero)
{
    // A code from a file may carry orientation 8 to 15: the mappings treat
    // it as 0, so logical sizes match the matrix and indexes stay inside.
    const GridMatrixInfo info = Described(3, 4, 0x13A1);
    // GetRotOp still reports the stored digit, A = 10. It is the mappings that fall back to
    // orientation 0, not the code that is changed.
    EXPECT_EQ(info.GetNumeration().GetRotOp(), 10);
    EXPECT_FALSE(info.IsSwapped());
    EXPECT_EQ(info.GetLogicRows(), 3);
    for (short r = 0; r < 3; ++r)
        for (short c = 0; c < 4; ++c)
            EXPECT_EQ(info.GetLogicIndex(r, c), r * 4 + c);
}

// ------------------------------------------------------------------ storage

class MatrixStorage : public ::testing::Test
{
protected:
    // googletest builds a new fixture object for every test, so each test works with its own
    // TempDir.
    TempDir m_dir;

    XERROR WriteText(const std::string& name, SpottingMatrixInfo& info)
    {
        // The namespace has to be spelled out in these four helpers: inside the class the plain
        // name finds the member function and hides the one of arraytest.
        return arraytest::WriteText(m_dir / name,
                                    [&](TLoadList* l, int a) { info.TRegistrate(l, a, nullptr); });
    }
    XERROR ReadText(const std::string& name, SpottingMatrixInfo& info)
    {
        return arraytest::ReadText(m_dir / name,
                                   [&](TLoadList* l, int a) { info.TRegistrate(l, a, nullptr); });
    }
    XERROR WriteBinary(const std::string& name, SpottingMatrixInfo& info)
    {
        return arraytest::WriteBinary(m_dir / name, [&](XLoadList* l, short) {
            // The description is registered as a nested list under tag 1. ReadBinary and
            // WriteHandMade use the same nesting, and the three must stay in step for hand-made
            // files to be readable.
            l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short a, void*) {
                              info.XRegistrate(n, a, nullptr);
                          }));
        });
    }
    XERROR ReadBinary(const std::string& name, SpottingMatrixInfo& info)
    {
        return arraytest::ReadBinary(m_dir / name, [&](XLoadList* l, short) {
            l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short a, void*) {
                              info.XRegistrate(n, a, nullptr);
                          }));
        });
    }
    // A file of one nested description list (tag 1) whose entries the
    // builder adds.
    void WriteHandMade(const std::string& name, const std::function<void(ByteBuilder&)>& items)
    {
        // The first End finishes the description's own entries, Close completes the item begun by
        // Open, and the second End finishes the outer list.
        ByteBuilder b;
        b.Header();
        b.Open(1, XLT_LIST);
        items(b);
        b.End();
        b.Close();
        b.End();
        WriteBytes(m_dir / name, b.Bytes());
    }
};

ByteBuilder Short(int v)
{
    ByteBuilder p;
    // The mask keeps the low 16 bits, so a negative value is stored in two's complement: -5
    // becomes 0xFFFB.
    p.U16(unsigned(v) & 0xFFFF);
    return p;
}

// A stored pattern: the count, then 8-byte records (flags, sub-index,
// number), count records given.
ByteBuilder Records(int32_t count, const std::vector<PatternEntry>& entries)
{
    // The count is given apart from the entries so that a test can store one that disagrees with
    // them. In a record the sub-index comes before the number, the reverse of the PatternEntry
    // constructor.
    ByteBuilder p;
    p.U32(uint32_t(count));
    for (const PatternEntry& e : entries)
        p.U16(e.GetFlags()).U16(uint16_t(e.GetSubIndex())).U32(uint32_t(e.GetNumber()));
    return p;
}

TEST_F(MatrixStorage, BothFormatsKeepEveryField)
{
    // A description with name, numeration, resolution and both patterns
    // reads back equal from either format.
    Random random(5);
    SpottingMatrixInfo info(5, 7);
    info.SetId(3);
    info.SetName("Block \"A\"");
    info.SetNumeration(NumerationInfo(0x4421, "R;C"));
    info.SetResolution(XUNIT_MM, 0.025, 0.03);
    info.SetRepeatPattern(RandomPattern(35, random));
    info.SetLabelPattern(RandomPattern(35, random));
    info.SetDiameter(9, 13);
    for (bool text : {true, false}) {
        SpottingMatrixInfo back;
        ASSERT_EQ(text ? WriteText("d.txt", info) : WriteBinary("d.bin", info), XERR_NONE);
        ASSERT_EQ(text ? ReadText("d.txt", back) : ReadBinary("d.bin", back), XERR_NONE);
        // This holds for the text format too, where the name comes back with other quotes, so the
        // comparison does not cover the name. The fields after it are checked one by one, and the
        // resolutions must return exactly, without a tolerance.
        EXPECT_TRUE(back.IsEqualTo(info, 0)) << (text ? "text" : "binary");
        EXPECT_EQ(back.GetId(), 3);
        EXPECT_EQ(back.GetName(), text ? "Block 'A'" : "Block \"A\"")
            << "the text format has no escape for a quote";
        EXPECT_EQ(back.GetResUnit().GetWidth(), 0.025);
        EXPECT_EQ(back.GetResUnit().GetHeight(), 0.03);
        EXPECT_EQ(back.GetMaxRadius(), 6.0);
    }
}

TEST_F(MatrixStorage, PatternTextForm)
{
    // The written rows, and the reading rules: the five kinds of token,
    // marks in parentheses, soft separators, surplus tokens, a token of 256
    // characters, ';' and the end of input.
    SpottingMatrixInfo info(1, 3);
    info.InitRepeatPattern(true);
    info.SetRepeatPatternEntry(0, 0, PatternEntry(PatternEntry::TYPE_EMPTY, -1, -1), true);
    info.SetRepeatPatternEntry(0, 1, PatternEntry(PatternEntry::TYPE_LETTERED, 1, 0), true);
    info.SetRepeatPatternFlags(0, 1, PatternEntry::FLAG_BKG, true);
    info.SetRepeatPatternEntry(0, 2, PatternEntry(PatternEntry::TYPE_GUIDE, -1, -1), true);
    ASSERT_EQ(WriteText("p.txt", info), XERR_NONE);
    EXPECT_NE(ReadBytes(m_dir / "p.txt").find("PATTERN\n{\ne|1a(Bkg)|g|\n"), std::string::npos)
        << ReadBytes(m_dir / "p.txt");

    const struct
    {
        const char* body;
        // The entries expected for a 1 x 5 pattern; {} is an entry that no token has filled. Two
        // bars in a row are empty tokens and give a plain 0, tokens beyond the fifth are dropped,
        // and the comma inside the parentheses does not split a token.
        std::vector<PatternEntry> want;
        XERROR error;
    } cases[] = {
        {"e|g|c7|12b|0|\n}",
         {{0x100, -1, -1}, {0x200, -1, -1}, {0x800, 7, -1}, {0x400, 12, 1}, {0, 0, -1}},
         XERR_NONE},
        {"1a(Bkg, Ref)| |3B, 4 ,5\n}",
         {{0x3400, 1, 0}, {0, 0, -1}, {0x400, 3, 1}, {0, 4, -1}, {0, 5, -1}},
         XERR_NONE},
        {"||e(Ref)|7|8|9|10|\n}",
         {{0, 0, -1}, {0, 0, -1}, {0x2100, -1, -1}, {0, 7, -1}, {0, 8, -1}},
         XERR_NONE},
        {"5|6;|77|88|99|\n}", {{0, 5, -1}, {0, 6, -1}, {}, {}, {}}, XERR_NONE},
        {"2|-4|g(Bkg)", {{0, 2, -1}, {0, -4, -1}, {0x1200, -1, -1}, {}, {}}, XERR_NONE},
    };
    for (const auto& c : cases) {
        // The case without a closing brace tests the end of input, so no further item may follow
        // it. In the others the name shows where reading resumed.
        const bool closed = std::string(c.body).find('}') != std::string::npos;
        WriteBytes(m_dir / "r.txt", std::string("ROWS=1;COLUMNS=5;PATTERN{") + c.body +
                                        (closed ? "\nNAME=\"after\";\n" : ""));
        SpottingMatrixInfo back;
        EXPECT_EQ(ReadText("r.txt", back), c.error) << c.body;
        // An ASSERT, because the loop below dereferences a pointer for each of the five cells.
        ASSERT_EQ(back.GetRepeatPattern().GetCount(), 5) << c.body;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(*back.GetRepeatPatternEntry(i), c.want[size_t(i)]) << c.body << " cell " << i;
        if (closed) {
            EXPECT_EQ(back.GetName(), "after")
                << "the items after the pattern are read, " << c.body;
        }
    }

    WriteBytes(m_dir / "long.txt",
               "ROWS=1;COLUMNS=2;PATTERN{3|" + std::string(300, '7') + "|4|}NAME=\"after\";");
    SpottingMatrixInfo back;
    EXPECT_EQ(ReadText("long.txt", back), XERR_NONE);
    EXPECT_EQ(back.GetRepeatPatternIndex(0, 0), 3);
    // -1 is the number of an entry that was not filled, whereas an empty token would have given 0.
    // So neither the long token nor the 4 after it was stored.
    EXPECT_EQ(back.GetRepeatPatternIndex(0, 1), -1) << "a token of 256 characters ends the reading";
    EXPECT_EQ(back.GetName(), "after") << "the rest of the item is skipped to its brace";
}

TEST_F(MatrixStorage, PatternCountsThatDoNotFitTheSizeAreResized)
{
    // A stored pattern of another count than R x C (binary, or read before
    // the size in the text form) is resized to R x C after the read, so that
    // every cell's entry exists and none beyond.
    for (int32_t count : {3, 10}) {
        std::vector<PatternEntry> entries;
        for (int32_t i = 0; i < count; ++i)
            entries.emplace_back(0, i + 1, -1);
        WriteHandMade("c.bin", [&](ByteBuilder& b) {
            b.Entry(2, XLT_SHORT, Short(2)).Entry(3, XLT_SHORT, Short(3));
            b.Entry(51, XLT_LOADER, Records(count, entries));
            b.Entry(52, XLT_LOADER, Records(count, entries));
            // Scheme 4 takes its labels from the pattern, so the label texts below show which
            // entries survived the resizing.
            b.Entry(7, XLT_SHORT, Short(0x0004));
        });
        SpottingMatrixInfo info;
        ASSERT_EQ(ReadBinary("c.bin", info), XERR_NONE) << count;
        info.InitInfo();
        EXPECT_EQ(info.GetRepeatPattern().GetCount(), 6) << count;
        EXPECT_EQ(info.GetLabelPattern().GetCount(), 6) << count;
        for (short r = 0; r < 2; ++r)
            for (short c = 0; c < 3; ++c) {
                const int i = r * 3 + c;
                // With 3 stored entries the cells 3 to 5 have no text; with 10 the entries 7 to 10
                // are cut off.
                const std::string want = i < count ? std::to_string(i + 1) : "";
                EXPECT_EQ(info.GetLabelText(r, c, true, true), want.c_str()) << count << " " << i;
            }
    }
    // The pattern is read while the size is still unknown and holds two entries. The size 2 x 2
    // then brings it to four, the last two unfilled.
    WriteBytes(m_dir / "early.txt", "PATTERN{1|2|}ROWS=2;COLUMNS=2;");
    SpottingMatrixInfo early;
    ASSERT_EQ(ReadText("early.txt", early), XERR_NONE);
    EXPECT_EQ(early.GetRepeatPattern().GetCount(), 4);
    EXPECT_EQ(early.GetRepeatPatternIndex(0, 0), 1);
    EXPECT_EQ(early.GetRepeatPatternIndex(1, 1), -1);
}

TEST_F(MatrixStorage, DamagedSizesAndCountsAreRefused)
{
    // Rows below 0 read as 0; a description beyond 2^20 cells and a pattern
    // count its item cannot hold are refused with error 17, in both formats,
    // before anything is allocated.
    WriteHandMade("neg.bin", [](ByteBuilder& b) {
        b.Entry(2, XLT_SHORT, Short(-5)).Entry(3, XLT_SHORT, Short(4));
    });
    SpottingMatrixInfo neg;
    EXPECT_EQ(ReadBinary("neg.bin", neg), XERR_NONE);
    EXPECT_EQ(neg.GetRows(), 0);
    EXPECT_EQ(neg.GetSize(), 0);

    WriteHandMade("big.bin", [](ByteBuilder& b) {
        // Each side fits a short, but 2000 * 2000 = 4000000 cells exceed the limit of 1048576, so
        // the product has to be checked as well as the sides.
        b.Entry(2, XLT_SHORT, Short(2000)).Entry(3, XLT_SHORT, Short(2000));
    });
    SpottingMatrixInfo big;
    EXPECT_EQ(ReadBinary("big.bin", big), XERR_BADDATA);
    EXPECT_EQ(big.GetSize(), 0) << "a refused description is left 0 x 0";
    WriteBytes(m_dir / "big.txt", "ROWS=2000;COLUMNS=2000;PATTERN{1|2|3|}NAME=\"x\";");
    SpottingMatrixInfo bigText;
    EXPECT_EQ(ReadText("big.txt", bigText), XERR_BADDATA);
    EXPECT_EQ(bigText.GetSize(), 0);
    EXPECT_FALSE(bigText.HasRepeatPattern());

    // The largest positive count, whose size in bytes exceeds 32 bits, one that is negative as
    // int32_t, and one just past the data: 5 records need 40 bytes and 32 are there. A count that
    // merely differs from R x C is resized instead, as the test before shows.
    for (uint32_t count : {0x7FFFFFFFu, 0x80000000u, 5u}) {
        WriteHandMade("count.bin", [&](ByteBuilder& b) {
            b.Entry(2, XLT_SHORT, Short(2)).Entry(3, XLT_SHORT, Short(2));
            // Four records' bytes, whatever the count says.
            b.Entry(51, XLT_LOADER, Records(int32_t(count), std::vector<PatternEntry>(4)));
        });
        SpottingMatrixInfo info;
        EXPECT_EQ(ReadBinary("count.bin", info), XERR_BADDATA) << count;
        EXPECT_FALSE(info.HasRepeatPattern()) << count;
    }
}

TEST_F(MatrixStorage, OldPatternLayout)
{
    // Tag 9 holds the repeat pattern with the letter of a lettered entry in
    // the signs of its two values.
    ByteBuilder records;
    records.U32(4);
    // In this layout the first value is mostly the number. Read in the order of the newer layout,
    // this record would give number 0 and sub-index -3 instead of 3 with the letter a.
    records.U16(0x400).U16(uint16_t(-3)).U32(0); // -v, 'a'
    records.U16(0x400).U16(5).U32(2);            // v, 'b'
    // A negative second value changes the roles: it is the number itself, and the first value is
    // the letter's index, 2 for c.
    records.U16(0x400).U16(2).U32(uint32_t(-7)); // n, letter v
    // Without the lettered type the second value is dropped: the entry is number 9 with sub-index
    // -1, and its background mark stays.
    records.U16(0x1000).U16(9).U32(4);           // plain v
    WriteHandMade("old.bin", [&](ByteBuilder& b) {
        b.Entry(2, XLT_SHORT, Short(2)).Entry(3, XLT_SHORT, Short(2)).Entry(9, XLT_LOADER, records);
    });
    SpottingMatrixInfo info;
    ASSERT_EQ(ReadBinary("old.bin", info), XERR_NONE);
    EXPECT_EQ(*info.GetRepeatPatternEntry(0), PatternEntry(0x400, 3, 0));
    EXPECT_EQ(*info.GetRepeatPatternEntry(1), PatternEntry(0x400, 5, 1));
    EXPECT_EQ(*info.GetRepeatPatternEntry(2), PatternEntry(0x400, -7, 2));
    EXPECT_EQ(*info.GetRepeatPatternEntry(3), PatternEntry(0x1000, 9, -1));
}

TEST_F(MatrixStorage, BigEndianPatterns)
{
    // A file of the other byte order gives the same entries.
    ByteBuilder b(true);
    b.Header();
    b.Open(1, XLT_LIST);
    // Each payload is built on its own, so every builder needs the byte order; setting it on the
    // outer one alone would leave the values inside in the other order.
    ByteBuilder rows(true), cols(true), records(true);
    rows.U16(1);
    cols.U16(2);
    // 70000 is 0x11170 and does not fit 16 bits, so the number is right only when all four bytes
    // are exchanged as one value. The 0xFFFF has to come back as sub-index -1.
    records.U32(2).U16(0x2400).U16(3).U32(70000).U16(0x800).U16(0xFFFF).U32(12);
    b.Entry(2, XLT_SHORT, rows).Entry(3, XLT_SHORT, cols).Entry(51, XLT_LOADER, records);
    b.End();
    b.Close();
    b.End();
    WriteBytes(m_dir / "be.bin", b.Bytes());
    SpottingMatrixInfo info;
    ASSERT_EQ(ReadBinary("be.bin", info), XERR_NONE);
    EXPECT_EQ(*info.GetRepeatPatternEntry(0), PatternEntry(0x2400, 70000, 3));
    EXPECT_EQ(*info.GetRepeatPatternEntry(1), PatternEntry(0x800, 12, -1));
}

} // namespace VEXA_UNITY_ID
} // namespace
