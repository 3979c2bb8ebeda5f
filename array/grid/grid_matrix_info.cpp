/*
 * Describes a rectangular grid of cells and how it is numbered, translating cells between matrix
 * order and logical order through one of eight orientations. OrientationUtil holds the mapping,
 * NumerationInfo packs scheme, orientation and signs into one 16-bit code, and PatternInfo keeps
 * per-cell entries in row-major matrix order. GridMatrixInfo owns size, numeration and patterns
 * together, so a turn has to change all of them in step. Text and binary loading go through
 * registration callbacks; sizes must be known before a text pattern is read, and FinishRead then
 * fits the patterns to the size and builds the labels.
 */
#include "array/grid/grid_matrix_info.h"

#include "array/grid/grid_label_info.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/text_loader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

using SV::T_PAIR;

// ------------------------------------------------------------ OrientationUtil

T_PAIR<int32_t> OrientationUtil::ToLogic(short o, int32_t R, int32_t C, int32_t r, int32_t c)
{
    // The result of cases 2, 3, 6 and 7 has its first coordinate from the column, so it lies in a
    // C x R layout, while the others stay in R x C. For a 2 x 3 matrix, cell (0,1) becomes (3-1-1,
    // 0) = (1,0) under orientation 2 and (1, 2-1-0) = (1,1) under 6.
    switch (o) {
    case 1:
        return T_PAIR<int32_t>(R - 1 - r, c);
    case 2:
        return T_PAIR<int32_t>(C - 1 - c, r);
    case 3:
        return T_PAIR<int32_t>(C - 1 - c, R - 1 - r);
    case 4:
        return T_PAIR<int32_t>(R - 1 - r, C - 1 - c);
    case 5:
        return T_PAIR<int32_t>(r, C - 1 - c);
    case 6:
        return T_PAIR<int32_t>(c, R - 1 - r);
    case 7:
        return T_PAIR<int32_t>(c, r);
    default:
        return T_PAIR<int32_t>(r, c);
    }
}

namespace {

// The orientation that undoes o: 2 and 6 undo each other, the others
// themselves.
short InverseOrientation(short o)
{
    // Undoing is meant with the layout exchanged as well: on 2 x 3, orientation 2 takes (0,1) to
    // (1,0) in a 3 x 2 layout, and 6 applied with R = 3, C = 2 takes that back to (0, 3-1-1) =
    // (0,1).
    return o == 2 ? 6 : o == 6 ? 2 : o;
}

} // namespace

T_PAIR<int32_t> OrientationUtil::ToMatrix(short o, int32_t R, int32_t C, int32_t r, int32_t c)
{
    // The inverse orientation on the logical layout (C x R when swapped).
    if (o < 0 || o > 7) return T_PAIR<int32_t>(r, c);
    // R and C describe the matrix, but the cell given is a logical one. For the orientations that
    // exchange the axes ToLogic must therefore see the sizes the other way round, or its "size - 1
    // - x" terms would mirror at the wrong edge.
    return Swaps(o) ? ToLogic(InverseOrientation(o), C, R, r, c)
                    : ToLogic(InverseOrientation(o), R, C, r, c);
}

T_PAIR<int32_t> OrientationUtil::Rotate(short t, int32_t R, int32_t C, int32_t r, int32_t c)
{
    // A turn moves each cell to where the inverse orientation reads it.
    if (t < 0 || t > 7) return T_PAIR<int32_t>(r, c);
    // Unlike in ToMatrix, R and C are not exchanged, because the cell still lies in the layout
    // before the turn. Turn 2 of a 2 x 3 matrix moves (0,1) to ToLogic(6, 2, 3, 0, 1) = (1,1) of
    // the 3 x 2 result.
    return ToLogic(InverseOrientation(t), R, C, r, c);
}

// --------------------------------------------------------------- PatternEntry

SV::String PatternEntry::GetText() const
{
    // The order of the tests decides when several type bits are set: empty wins over guide, guide
    // over control, control over lettered. The spellings are those EntryFromToken reads back, so
    // the two must change together.
    if (m_flags & TYPE_EMPTY) return SV::String("e");
    if (m_flags & TYPE_GUIDE) return SV::String("g");
    if (m_flags & TYPE_CONTROL) return SV::String("c") + SV::String(long(m_number));
    if (m_flags & TYPE_LETTERED) {
        SV::String text{long(m_number)};
        // Sub-index 0 is 'a', so number 12 with sub-index 1 gives "12b". A sub-index outside 0 to
        // 25 adds no letter.
        if (m_subIndex >= 0 && m_subIndex < 26) text += char('a' + m_subIndex);
        return text;
    }
    // A plain entry with number 0 or below has an empty text, which EntryFromToken reads as number
    // 0.
    return m_number > 0 ? SV::String(long(m_number)) : SV::String();
}

// The combined form contains a comma and a blank, both of which end a token in the text form. It
// survives reading because TReadPattern ignores them inside parentheses, so the parentheses must
// stay.
SV::String PatternEntry::GetMarksText() const
{
    const bool bkg = HasSomeFlags(FLAG_BKG), ref = HasSomeFlags(FLAG_REF);
    if (bkg && ref) return SV::String("(Bkg, Ref)");
    if (bkg) return SV::String("(Bkg)");
    if (ref) return SV::String("(Ref)");
    return SV::String();
}

// ---------------------------------------------------------------- PatternInfo

PatternInfo::PatternInfo(const PatternInfo& other)
{
    *this = other;
}

PatternInfo& PatternInfo::operator=(const PatternInfo& other)
{
    // Size() clears the entries first, which in a self-assignment would destroy the source.
    if (&other == this) return *this;
    // Size() returns false for an empty source and when memory runs out; either way this pattern
    // ends up empty and nothing is copied.
    if (Size(other.GetCount()))
        std::copy(other.m_entries.begin(), other.m_entries.end(), m_entries.begin());
    return *this;
}

// Replaces the whole content by n default entries; nothing of the old content survives. False
// means the pattern is now empty, either because n was not positive or because the allocation
// failed, so a caller that must tell these apart has to look at n.
bool PatternInfo::Size(int32_t n)
{
    m_entries.clear();
    if (n <= 0) {
        m_entries.shrink_to_fit();
        return false;
    }
    try {
        m_entries.assign(size_t(n), PatternEntry());
    } catch (const std::bad_alloc&) {
        m_entries = std::vector<PatternEntry>();
        return false;
    }
    return true;
}

// Keeps the leading entries and appends default ones, where Size() starts afresh. The entries keep
// their index, not their row and column, when the number of columns changes.
bool PatternInfo::Resize(int32_t n)
{
    if (n <= 0) return Size(0);
    try {
        m_entries.resize(size_t(n), PatternEntry());
    } catch (const std::bad_alloc&) {
        // The old entries are dropped when growing fails, so the count is either the one asked for
        // or 0.
        m_entries = std::vector<PatternEntry>();
        return false;
    }
    return true;
}

// Brings entries to one normal form: a sub-index only on lettered entries, and number -1 on empty
// and guide ones. Reading and turning end with it, so code that sets flags directly should not
// count on these values until it has run.
void PatternInfo::Init()
{
    for (PatternEntry& e : m_entries) {
        if (e.GetType() != PatternEntry::TYPE_LETTERED) e.SetSubIndex(-1);
        if (e.GetFlags() & (PatternEntry::TYPE_EMPTY | PatternEntry::TYPE_GUIDE)) e.SetNumber(-1);
    }
}

// Takes the rows and columns from before the turn. A pattern whose count does not equal rows x
// cols is left as it is, since its indices could not be assigned to cells.
void PatternInfo::OpRot(short type, short rows, short cols)
{
    if (m_entries.empty() || type < 1 || type > 7) return;
    const int32_t R = rows, C = cols;
    if (R <= 0 || C <= 0 || int64_t(R) * C != int64_t(m_entries.size())) return;
    // The turned layout has C rows of R entries for the types that exchange
    // the axes.
    const int32_t newCols = OrientationUtil::Swaps(type) ? R : C;
    // The turn needs a second array, as a target place may hold an entry that has not been moved
    // yet.
    std::vector<PatternEntry> turned(m_entries.size());
    for (int32_t r = 0; r < R; ++r)
        for (int32_t c = 0; c < C; ++c) {
            const T_PAIR<int32_t> to = OrientationUtil::Rotate(type, R, C, r, c);
            // Turn 2 of a 2 x 3 pattern: entry 1 is cell (0,1), goes to (1,1), and with newCols =
            // 2 lands at index 1*2 + 1 = 3.
            turned[size_t(to.A()) * size_t(newCols) + size_t(to.B())] =
                m_entries[size_t(r) * size_t(C) + size_t(c)];
        }
    m_entries = std::move(turned);
    Init();
}

// Gives null outside the entries, which covers an empty pattern too; the entry accessors of
// GridMatrixInfo rely on this instead of checking ranges themselves. The pointer lasts until the
// entries are resized or replaced.
const PatternEntry* PatternInfo::At(int32_t index) const
{
    return index >= 0 && index < GetCount() ? &m_entries[size_t(index)] : nullptr;
}

PatternEntry* PatternInfo::At(int32_t index)
{
    return index >= 0 && index < GetCount() ? &m_entries[size_t(index)] : nullptr;
}

// Starts from 0, so the -1 that Init() gives empty and guide entries never counts, and an empty
// pattern yields 0.
int32_t PatternInfo::GetMaxNumber() const
{
    int32_t n = 0;
    for (const PatternEntry& e : m_entries)
        n = std::max(n, e.GetNumber());
    return n;
}

// ------------------------------------------------------------- NumerationInfo

short NumerationInfo::ChangeScheme(short scheme)
{
    const short old = GetScheme();
    // The code holds four nibbles: scheme in 0xF, orientation in 0xF0, row sign in 0xF00 and
    // column sign in 0xF000. Each Change method replaces its own bits, leaves the rest and returns
    // the former value.
    m_code = uint16_t((m_code & ~0xF) | (scheme & 0xF));
    return old;
}

uint16_t NumerationInfo::ChangeOrientation(uint16_t orientation)
{
    const uint16_t old = GetOrientation();
    // The orientation is expected already shifted into its nibble, as OpRot() does with n << 4; a
    // bare 0 to 7 would be masked away to 0.
    m_code = uint16_t((m_code & ~0xF0) | (orientation & 0xF0));
    return old;
}

uint16_t NumerationInfo::ChangeRowSign(uint16_t sign)
{
    const uint16_t old = GetRowSign();
    m_code = uint16_t((m_code & ~0xF00) | (sign & 0xF00));
    return old;
}

uint16_t NumerationInfo::ChangeColSign(uint16_t sign)
{
    const uint16_t old = GetColSign();
    // A column sign is passed in the row sign's position, so one set of sign constants serves
    // both. The value 0x200 is stored as 0x2000.
    m_code = uint16_t((m_code & ~0xF000) | ((sign & 0xF00) << 4));
    return old;
}

uint16_t NumerationInfo::ChangeSeqSign(uint16_t sign)
{
    const uint16_t old = GetSeqSign();
    // A sequence has a single sign, which takes up both sign nibbles; setting it overwrites the
    // row and column signs.
    m_code = uint16_t((m_code & 0xFF) | (sign & 0xFF00));
    return old;
}

namespace {

SV::String JoinTokens(const SV::String& row, const SV::String& col)
{
    return row + ";" + col;
}

// The code with the scheme toggled between 1 and 2 and the sign nibbles
// exchanged.
uint16_t SwappedMatrixCode(uint16_t code)
{
    // Any scheme but 1 turns into 1, so callers check IsMatrix() first. The orientation nibble is
    // kept: 0x2101 becomes 0x1202, with scheme 1 now 2, row sign 1 moved to the column and column
    // sign 2 to the row.
    const uint16_t scheme = (code & 0xF) == 1 ? 2 : 1;
    const uint16_t row = uint16_t(code & 0x0F00), col = uint16_t(code & 0xF000);
    return uint16_t((code & 0xF0) | scheme | (row << 4) | (col >> 4));
}

const char* SignExample(uint16_t sign)
{
    switch (sign) {
    case NumerationInfo::SIGN_NUMBERS:
        return "1,2,3...";
    case NumerationInfo::SIGN_LOWER:
        return "a,b,c...";
    case NumerationInfo::SIGN_UPPER:
        return "A,B,C...";
    case NumerationInfo::SIGN_ZERO_NUMBERS:
        return "001,002...";
    default:
        return "";
    }
}

} // namespace

void NumerationInfo::SetRowPrefix(const SV::String& token)
{
    // Both prefixes live in one string as "row;column", so setting one means reading the other and
    // joining them again. The postfix setters work the same way on their own string.
    m_prefix = JoinTokens(token, GetColPrefix());
}

void NumerationInfo::SetColPrefix(const SV::String& token)
{
    m_prefix = JoinTokens(GetRowPrefix(), token);
}

void NumerationInfo::SetRowPostfix(const SV::String& token)
{
    m_postfix = JoinTokens(token, GetColPostfix());
}

void NumerationInfo::SetColPostfix(const SV::String& token)
{
    m_postfix = JoinTokens(GetRowPostfix(), token);
}

SV::String NumerationInfo::GetSignString(uint16_t part) const
{
    SV::String text;
    uint16_t sign;
    // The row bits are tested first, so a part with both row and column bits set is answered for
    // the rows. Without bits in either nibble, the whole prefix and the sequence sign are used.
    if (part & 0x0F00) {
        text = GetRowPrefix();
        sign = GetRowSign();
    } else if (part & 0xF000) {
        text = GetColPrefix();
        sign = GetColSign();
    } else {
        text = m_prefix;
        sign = GetSeqSign();
    }
    // For a pattern the numbers and letters come from its entries, so the sign just looked up
    // plays no part in the example.
    if (IsPattern()) return text + "1a,1b, 2a,2b...";
    return text + SignExample(sign);
}

// Exchanges what rows and columns look like without touching the orientation or the postfixes;
// ExchangeRoles() is the variant that moves the postfixes too.
void NumerationInfo::Swap()
{
    if (!IsMatrix()) return;
    m_code = SwappedMatrixCode(m_code);
    // Only a prefix made of two tokens is exchanged; any other form stays as it is.
    if (m_prefix.GetTokenCount(';') == 2) m_prefix = JoinTokens(GetColPrefix(), GetRowPrefix());
}

void NumerationInfo::ExchangeRoles()
{
    if (!IsMatrix()) return;
    m_code = SwappedMatrixCode(m_code);
    // Both tokens are copied before m_prefix is rewritten, because they are read out of that same
    // string.
    const SV::String row = GetRowPrefix(), col = GetColPrefix();
    // Equal tokens need no exchange, and skipping the join keeps the string in the form it already
    // has.
    if (row != col) m_prefix = JoinTokens(col, row);
    const SV::String rowPost = GetRowPostfix(), colPost = GetColPostfix();
    if (rowPost != colPost) m_postfix = JoinTokens(colPost, rowPost);
}

// Combines the present orientation with a turn so that each cell keeps the logical coordinates
// ToLogic gives it. With orientation 0 and turn 2 on a 2 x 3 matrix, cell (0,1) moves to (1,1) of
// a 3 x 2 one, and the new orientation 2 maps that to (2-1-1, 1) = (0,1) again. Odd orientations
// contain a mirroring, which reverses the sense of the turn; hence the two signs.
void NumerationInfo::OpRot(short type)
{
    const int o = GetRotOp();
    const bool even = o % 2 == 0;
    int n = o;
    switch (type) {
    case 1:
        n = o ^ 1;
        break;
    case 4:
        n = o ^ 4;
        break;
    case 2:
        n = even ? o + 2 : o - 2;
        break;
    case 6:
        n = even ? o - 2 : o + 2;
        break;
    case 3:
        n = even ? o + 3 : o - 3;
        break;
    case 5:
        n = even ? o - 3 : o + 3;
        break;
    case 7:
        n = even ? o - 1 : o + 1;
        break;
    default:
        return;
    }
    // Brings the sum back to 0 to 7. Orientation 0 with turn 7 gives n = -1, and since % keeps the
    // sign in C++, the 8 has to be added before the second %.
    n = ((n % 8) + 8) % 8;
    ChangeOrientation(uint16_t(n << 4));
}

uint16_t NumerationInfo::GetLogicNumerationScheme() const
{
    // The orientation is left out, and when it exchanges the axes the scheme and signs are
    // exchanged too. The result describes the logical rows and columns, so matrices that differ
    // only by a turn give the same code.
    uint16_t code = uint16_t(m_code & 0xFF0F);
    if (IsSwapped() && IsMatrix()) code = uint16_t(SwappedMatrixCode(code) & 0xFF0F);
    return code;
}

// ------------------------------------------------------------- GridMatrixInfo

GridMatrixInfo::Resolution::~Resolution() = default;

void GridMatrixInfo::Resolution::Registrate(XLoadList*, short, void*) {}

// Negative sizes become 0, the rule SetSize() and FinishRead() keep as well.
GridMatrixInfo::GridMatrixInfo(short rows, short cols)
    : m_rows(std::max<short>(rows, 0)), m_cols(std::max<short>(cols, 0)),
      m_resolution(XUNIT_MM, 0.1, 0.1)
{
}

// The resolution given here only constructs the member; Copy() replaces it along with the rest.
GridMatrixInfo::GridMatrixInfo(const GridMatrixInfo& other)
    : SV::LinkHdl(other), m_resolution(XUNIT_PIXEL, 0.0, 0.0)
{
    Copy(other);
}

GridMatrixInfo::~GridMatrixInfo() = default;

int32_t GridMatrixInfo::GetMaxPatternNumber() const
{
    return 0;
}

T_PAIR<short> GridMatrixInfo::operator[](int32_t i) const
{
    // Without columns there is no cell to name, and the division below would be by 0. With 12
    // columns, index 14 is row 1, column 2.
    if (m_cols <= 0) return T_PAIR<short>(0, 0);
    return T_PAIR<short>(short(i / m_cols), short(i % m_cols));
}

void GridMatrixInfo::SetSize(short rows, short cols)
{
    m_rows = std::max<short>(rows, 0);
    m_cols = std::max<short>(cols, 0);
    CreateLabeling();
}

// Converts in place and returns whether the axes were exchanged. This overload applies the full
// orientation whatever the scheme, while the T_PAIR overload treats sequential numerations
// separately; the two can disagree for the same cell.
bool GridMatrixInfo::MatrixToLogic(short& r, short& c) const
{
    const T_PAIR<int32_t> l = OrientationUtil::ToLogic(GetRotOp(), m_rows, m_cols, r, c);
    r = short(l.A());
    c = short(l.B());
    return IsSwapped();
}

bool GridMatrixInfo::LogicToMatrix(short& r, short& c) const
{
    const T_PAIR<int32_t> m = OrientationUtil::ToMatrix(GetRotOp(), m_rows, m_cols, r, c);
    r = short(m.A());
    c = short(m.B());
    return IsSwapped();
}

namespace {

// The direction flips of an orientation without the exchange of the axes.
void SequentialFlip(short o, int32_t R, int32_t C, T_PAIR<int32_t>& cell)
{
    // Orientations 6 and 2 each mirror one matrix axis besides exchanging the two, and 7 only
    // exchanges them, so it flips nothing here. A flip undoes itself, which is why both conversion
    // directions can call this function.
    const bool rows = o == 1 || o == 6 || o == 3 || o == 4;
    const bool cols = o == 2 || o == 5 || o == 3 || o == 4;
    if (rows) cell.A() = R - 1 - cell.A();
    if (cols) cell.B() = C - 1 - cell.B();
}

} // namespace

bool GridMatrixInfo::MatrixToLogic(T_PAIR<int32_t>& cell) const
{
    if (m_numeration.IsSequentiell()) {
        SequentialFlip(GetRotOp(), m_rows, m_cols, cell);
        // False, even if the orientation is one that exchanges the axes: the cell still has its
        // row first.
        return false;
    }
    cell = OrientationUtil::ToLogic(GetRotOp(), m_rows, m_cols, cell.A(), cell.B());
    return IsSwapped();
}

bool GridMatrixInfo::LogicToMatrix(T_PAIR<int32_t>& cell) const
{
    if (m_numeration.IsSequentiell()) {
        SequentialFlip(GetRotOp(), m_rows, m_cols, cell);
        return false;
    }
    cell = OrientationUtil::ToMatrix(GetRotOp(), m_rows, m_cols, cell.A(), cell.B());
    return IsSwapped();
}

int32_t GridMatrixInfo::GetLogicIndex(short r, short c) const
{
    // The parameters are copies and are overwritten with the logical cell. On a 2 x 3 matrix with
    // orientation 2, cell (0,1) becomes (1,0), which with 2 logical columns is index 2.
    MatrixToLogic(r, c);
    return int32_t(r) * GetLogicCols() + c;
}

int32_t GridMatrixInfo::GetMatrixIndex(short logicRow, short logicCol) const
{
    // From here on the two parameters hold matrix coordinates in spite of their names.
    LogicToMatrix(logicRow, logicCol);
    return index(logicRow, logicCol);
}

T_PAIR<short> GridMatrixInfo::GetMatrixIndex(int32_t logicIndex) const
{
    const short cols = GetLogicCols();
    if (cols <= 0) return T_PAIR<short>(0, 0);
    short r = short(logicIndex / cols), c = short(logicIndex % cols);
    LogicToMatrix(r, c);
    return T_PAIR<short>(r, c);
}

// Turns a cell index of this matrix into the index of the same logical cell in other. Only the
// orientation of other is read, not its size, so the result fits other only if both have the same
// logical rows and columns.
int32_t GridMatrixInfo::ConvertIndex(int32_t i, const GridMatrixInfo& other) const
{
    const short v = InverseOrientation(other.GetRotOp());
    const short o = GetRotOp();
    // Merges this orientation and the inverse of the other's into one, so the index is converted
    // in a single step. With orientation 1 here and 2 in other, v is 6 and d is (6+1) % 8 = 7: on
    // a 2 x 3 matrix index 1, cell (0,1), becomes 1*2 + 0 = 2. Equal orientations give d = 0 and
    // leave the index alone.
    const int d = v % 2 ? (v - o + 8) % 8 : (v + o) % 8;
    const int32_t R = m_rows, C = m_cols;
    if (C <= 0) return i;
    const int32_t r = i / C, c = i % C;
    switch (d) {
    case 1:
        return (R - 1 - r) * C + c;
    case 2:
        return (C - 1 - c) * R + r;
    case 3:
        return (C - 1 - c) * R + (R - 1 - r);
    case 4:
        return R * C - 1 - i;
    case 5:
        return r * C + (C - 1 - c);
    case 6:
        return c * R + (R - 1 - r);
    case 7:
        return c * R + r;
    default:
        return i;
    }
}

void GridMatrixInfo::SetNumeration(const NumerationInfo& numeration)
{
    m_numeration = numeration;
    // The labelling is built from the numeration, so it is made anew once the numeration has
    // changed.
    CreateLabeling();
}

void GridMatrixInfo::SwapNumeration()
{
    m_numeration.Swap();
    CreateLabeling();
}

// Compares the logical view, not the matrix one: a matrix numeration and the same one after
// OpRot() still match, although rows and columns are exchanged.
bool GridMatrixInfo::IsCompareable(const GridMatrixInfo& other) const
{
    return GetLogicRows() == other.GetLogicRows() && GetLogicCols() == other.GetLogicCols() &&
           GetLogicNumerationScheme() == other.GetLogicNumerationScheme();
}

// Each DIFF bit in ignore leaves one property out of the comparison. Identifier, name, resolution
// and the global objects are not looked at.
bool GridMatrixInfo::IsEqualTo(const GridMatrixInfo& other, uint32_t ignore) const
{
    if (!(ignore & DIFF_ROWS) && m_rows != other.m_rows) return false;
    if (!(ignore & DIFF_COLS) && m_cols != other.m_cols) return false;
    if (!(ignore & DIFF_NUMERATION) && m_numeration != other.m_numeration) return false;
    if (!(ignore & DIFF_REPEAT_PATTERN) && m_repeatPattern != other.m_repeatPattern) return false;
    if (!(ignore & DIFF_LABEL_PATTERN) && m_labelPattern != other.m_labelPattern) return false;
    return true;
}

// The result tells whether the call acted: creating leaves a pattern that is already there
// untouched and returns false, and so does removing one that is not there.
bool GridMatrixInfo::InitRepeatPattern(bool create)
{
    if (create) {
        if (m_repeatPattern) return false;
        m_repeatPattern.Size(GetSize());
        return true;
    }
    if (!m_repeatPattern) return false;
    m_repeatPattern.Clear();
    return true;
}

void GridMatrixInfo::ResetRepeatPattern()
{
    // Sizing to the present count sets every entry back to its default while the pattern stays in
    // place.
    m_repeatPattern.Size(m_repeatPattern.GetCount());
}

int32_t GridMatrixInfo::SetRepeatPatternEntry(short r, short c, const PatternEntry& entry, bool set)
{
    const int32_t i = index(r, c);
    PatternEntry* cell = m_repeatPattern.At(i);
    if (!cell) return i;
    if (set) {
        // Replaces the type but keeps the marks the cell already has, as only the type bits are
        // cleared before the new flags are added.
        cell->SetFlags(uint16_t((cell->GetFlags() & ~PatternEntry::TYPE_MASK) | entry.GetFlags()));
        cell->SetNumber(entry.GetNumber());
        cell->SetSubIndex(entry.GetSubIndex());
    } else if (entry.GetType() == cell->GetType()) {
        cell->SetFlags(uint16_t(cell->GetFlags() & ~entry.GetFlags()));
        cell->SetNumber(0);
        cell->SetSubIndex(-1);
    }
    return i;
}

void GridMatrixInfo::SetRepeatPatternFlags(short r, short c, uint16_t flags, bool set)
{
    if (PatternEntry* cell = m_repeatPattern.At(index(r, c)))
        cell->SetFlags(uint16_t(set ? cell->GetFlags() | flags : cell->GetFlags() & ~flags));
}

const PatternEntry* GridMatrixInfo::GetRepeatPatternEntry(short r, short c) const
{
    return m_repeatPattern.At(index(r, c));
}

const PatternEntry* GridMatrixInfo::GetRepeatPatternEntry(int32_t i) const
{
    return m_repeatPattern.At(i);
}

const PatternEntry* GridMatrixInfo::GetLabelPatternEntry(int32_t i) const
{
    return m_labelPattern.At(i);
}

uint16_t GridMatrixInfo::GetRepeatPatternFlags(short r, short c) const
{
    const PatternEntry* e = GetRepeatPatternEntry(r, c);
    return e ? e->GetFlags() : 0;
}

int32_t GridMatrixInfo::GetRepeatPatternIndex(short r, short c) const
{
    const PatternEntry* e = GetRepeatPatternEntry(r, c);
    return e ? e->GetNumber() : 0;
}

bool GridMatrixInfo::HasRepeatPatternFlags(short r, short c, uint16_t mask) const
{
    const PatternEntry* e = GetRepeatPatternEntry(r, c);
    return e && e->HasSomeFlags(mask);
}

bool GridMatrixInfo::HasRepeatPatternFlags(int32_t i, uint16_t mask) const
{
    const PatternEntry* e = GetRepeatPatternEntry(i);
    return e && e->HasSomeFlags(mask);
}

SV::String GridMatrixInfo::GetRepeatPatternText(short r, short c) const
{
    const PatternEntry* e = GetRepeatPatternEntry(r, c);
    return e ? e->GetText() : SV::String();
}

SV::String GridMatrixInfo::GetFlagsText(short r, short c) const
{
    const PatternEntry* e = GetRepeatPatternEntry(r, c);
    return e ? e->GetMarksText() : SV::String();
}

void GridMatrixInfo::Copy(const GridMatrixInfo& other)
{
    if (&other == this) return;
    m_id = other.m_id;
    m_name = other.m_name;
    m_differences = other.m_differences;
    m_rows = other.m_rows;
    m_cols = other.m_cols;
    m_repeatPattern = other.m_repeatPattern;
    m_labelPattern = other.m_labelPattern;
    m_numeration = other.m_numeration;
    m_resolution = other.m_resolution;
    m_globalLabeling = other.m_globalLabeling;
    m_globalOrientation = other.m_globalOrientation;
    // The labelling is rebuilt, not copied: a pattern scheme points at the pattern of the
    // description it was built for, and a copied one would refer to that of other.
    CreateLabeling();
}

// Folds x into this description, which gathers what several have in common. A property that
// differs is set to a neutral value and marked in m_differences; once marked it is not compared
// again, as the neutral value says nothing about x. Rows of 8 and then 16 leave m_rows = 0 with
// DIFF_ROWS set.
void GridMatrixInfo::MergeCommon(const GridMatrixInfo& x, bool adoptLabelPattern)
{
    uint32_t& mask = m_differences;
    if (!(mask & DIFF_ROWS) && x.m_rows != m_rows) {
        m_rows = 0;
        mask |= DIFF_ROWS;
    }
    if (!(mask & DIFF_COLS) && x.m_cols != m_cols) {
        m_cols = 0;
        mask |= DIFF_COLS;
    }
    if (!(mask & DIFF_NUMERATION) && x.m_numeration != m_numeration) {
        m_numeration.SetLabelCode(NumerationInfo::MIXED_CODE);
        mask |= DIFF_NUMERATION;
    }
    if (!(mask & DIFF_REPEAT_PATTERN) && x.m_repeatPattern != m_repeatPattern) {
        m_repeatPattern.Clear();
        mask |= DIFF_REPEAT_PATTERN;
    }
    if (x.m_labelPattern != m_labelPattern) {
        // Label patterns are compared even when already marked, so the first pattern met can still
        // be adopted after a description without one. The difference bit is set all the same, and
        // TakeCommon() will not hand such a pattern on.
        if (adoptLabelPattern && !m_labelPattern) m_labelPattern = x.m_labelPattern;
        mask |= DIFF_LABEL_PATTERN;
    }
    if (!(mask & DIFF_NAME) && x.m_name != m_name) {
        m_name = SV::String();
        mask |= DIFF_NAME;
    }
}

// The reverse of MergeCommon(): takes from c what is not marked as different and keeps its own
// value for the rest. A size of 0 in c also counts as nothing to take.
void GridMatrixInfo::TakeCommon(const GridMatrixInfo& c)
{
    const uint32_t mask = c.m_differences;
    const short rows = (c.m_rows > 0 && !(mask & DIFF_ROWS)) ? c.m_rows : m_rows;
    const short cols = (c.m_cols > 0 && !(mask & DIFF_COLS)) ? c.m_cols : m_cols;
    const bool resized = rows != m_rows || cols != m_cols;
    // The size is stored before the patterns are handled, because GetSize() below has to give the
    // new cell count.
    m_rows = rows;
    m_cols = cols;
    if (!(mask & DIFF_REPEAT_PATTERN))
        m_repeatPattern = c.m_repeatPattern;
    else if (resized && m_repeatPattern)
        m_repeatPattern.Size(GetSize());
    if (!(mask & DIFF_LABEL_PATTERN))
        m_labelPattern = c.m_labelPattern;
    else if (resized && m_labelPattern)
        m_labelPattern.Size(GetSize());
    // The mixed code stands for differing numerations, so it is refused even where the bit is not
    // set.
    if (c.m_numeration.GetLabelCode() != NumerationInfo::MIXED_CODE && !(mask & DIFF_NUMERATION))
        m_numeration = c.m_numeration;
    if (!(mask & DIFF_NAME)) m_name = c.m_name;
}

void GridMatrixInfo::OpRot(short type)
{
    if (type < 1 || type > 7) return;
    // The patterns are turned first, since they need the rows and columns from before the exchange
    // below. Swapping the sizes earlier would place the entries by the wrong row length.
    m_repeatPattern.OpRot(type, m_rows, m_cols);
    m_labelPattern.OpRot(type, m_rows, m_cols);
    if (OrientationUtil::Swaps(type)) {
        std::swap(m_rows, m_cols);
        // The signs and prefixes belong to the matrix rows and columns, which
        // the turn exchanges.
        m_numeration.ExchangeRoles();
    }
    m_numeration.OpRot(type);
}

SV::String GridMatrixInfo::GetGlobalLabelText(const T_PAIR<short>& cell) const
{
    if (!m_globalLabeling) return SV::String();
    return m_globalLabeling->GetLabelText(cell.A(), cell.B(), true, true);
}

SV::String GridMatrixInfo::GetGlobalLeftLabelText(const T_PAIR<short>& cell) const
{
    if (!m_globalLabeling) return SV::String();
    return m_globalLabeling->GetRowLabelText(cell.A(), 0, true);
}

SV::String GridMatrixInfo::GetGlobalRightLabelText(const T_PAIR<short>& cell) const
{
    if (!m_globalLabeling) return SV::String();
    // The second argument names the edge: the last column of the global layout here, column 0 for
    // the left labels.
    return m_globalLabeling->GetRowLabelText(cell.A(), short(m_globalLabeling->GetCols() - 1),
                                             true);
}

SV::String GridMatrixInfo::GetGlobalTopLabelText(const T_PAIR<short>& cell) const
{
    if (!m_globalLabeling) return SV::String();
    return m_globalLabeling->GetColLabelText(0, cell.B(), true);
}

SV::String GridMatrixInfo::GetGlobalBottomLabelText(const T_PAIR<short>& cell) const
{
    if (!m_globalLabeling) return SV::String();
    return m_globalLabeling->GetColLabelText(short(m_globalLabeling->GetRows() - 1), cell.B(),
                                             true);
}

bool GridMatrixInfo::MatrixToGlobalOrientation(T_PAIR<int32_t>& cell) const
{
    if (!m_globalOrientation) return false;
    const short o = m_globalOrientation->GetRotOp();
    // Takes only the orientation from the global object; the size is this matrix's own. False can
    // also mean that there is no global orientation, in which case the cell is unchanged.
    cell = OrientationUtil::ToLogic(o, m_rows, m_cols, cell.A(), cell.B());
    return OrientationUtil::Swaps(o);
}

bool GridMatrixInfo::GlobalOrientationToMatrix(T_PAIR<int32_t>& cell) const
{
    if (!m_globalOrientation) return false;
    const short o = m_globalOrientation->GetRotOp();
    cell = OrientationUtil::ToMatrix(o, m_rows, m_cols, cell.A(), cell.B());
    return OrientationUtil::Swaps(o);
}

bool GridMatrixInfo::GlobalOrientationMatrixToLogic(T_PAIR<int32_t>& cell) const
{
    // Here the global object converts with its own size and scheme, so a sequential numeration
    // gets only the flips.
    return m_globalOrientation && m_globalOrientation->MatrixToLogic(cell);
}

bool GridMatrixInfo::GlobalOrientationLogicToMatrix(T_PAIR<int32_t>& cell) const
{
    return m_globalOrientation && m_globalOrientation->LogicToMatrix(cell);
}

// ------------------------------------------------------------------ storage

bool GridMatrixInfo::HasItsLines(const TLoadList& list)
{
    for (const char* label : {"Rows", "Columns"}) {
        const TLoadItem* item = list.ItemAtLabel(label);
        if (!item || item->GetLine() <= 0) return false;
    }
    return true;
}

// A hook for checking what was read. If it returns false, FinishRead() reports XERR_BADDATA but
// still completes sizes, patterns and labels.
bool GridMatrixInfo::KeepReadValues()
{
    return true;
}

// Makes the description consistent after a load and goes through all steps even when one has
// failed, so that size, patterns and labels agree whatever the result is.
XERROR GridMatrixInfo::FinishRead()
{
    m_rows = std::max<short>(m_rows, 0);
    m_cols = std::max<short>(m_cols, 0);
    XERROR result = KeepReadValues() ? XERR_NONE : XERR_BADDATA;
    if (GetSize() > MAX_CELLS) {
        // Too many cells leave a 0 x 0 matrix, and the loop below then empties the patterns
        // through Resize(0).
        m_rows = m_cols = 0;
        result = XERR_BADDATA;
    }
    for (PatternInfo* p : {&m_repeatPattern, &m_labelPattern}) {
        if (!*p) continue;
        // A pattern that does not match the size is cut or filled with default entries at its end.
        if (p->GetCount() != GetSize()) p->Resize(GetSize());
        p->Init();
    }
    CreateLabeling();
    return result;
}

namespace {

// One number of a description's text form, read into a value of its own and
// taken over when it converts and lies in its range; once the block is read
// a value that does not is the loader's error at its line.
template <class Member, class T> class CheckedItem
{
public:
    static std::shared_ptr<CheckedItem> Registrate(TLoadList* list, const char* label,
                                                   Member* member, T low, T high)
    {
        // The list keeps addresses inside this item and fills them while reading, long after this
        // call has returned. The notification below captures the shared pointer, which keeps the
        // item alive even where the caller drops the result.
        auto item = std::make_shared<CheckedItem>();
        item->m_member = member;
        item->m_low = low;
        item->m_high = high;
        list->Registrate(label, &item->m_value, &item->m_converted);
        list->RegistrateNotify([list, label, item](TLoader* loader) {
            // Take() runs first in any case; an error the loader already has is not replaced by
            // this one.
            if (item->Take() || !loader->IsOK()) return;
            const TLoadItem* read = list->ItemAtLabel(label);
            loader->SetErrorAt(XERR_BADDATA, read ? read->GetLine() : loader->GetLine());
        });
        return item;
    }
    // The value read put into the member when it is sound; false for one
    // read that is not (the member keeps what it held). Nothing read: true.
    bool Take() const
    {
        if (m_converted < 0) return true;
        // Written as a negated "inside the range" because every comparison with a NaN is false, so
        // a NaN is refused too. The test comes before the conversion to Member, which could
        // otherwise change a value that does not fit.
        if (m_converted != 1 || !(m_value >= m_low && m_value <= m_high)) return false;
        *m_member = Member(m_value);
        return true;
    }

private:
    Member* m_member = nullptr;
    T m_low{}, m_high{};
    T m_value{};
    int m_converted = -1; // -1 while the item is not read
};

} // namespace

// The text value is held as int32_t: 40000 is seen as 40000 and refused by the range, where a
// short could not represent it.
void GridMatrixInfo::TRegistrateChecked(TLoadList* list, const char* label, short* member,
                                        short low, short high)
{
    (void)CheckedItem<short, int32_t>::Registrate(list, label, member, low, high);
}

void GridMatrixInfo::TRegistrateChecked(TLoadList* list, const char* label, double* member,
                                        double low, double high)
{
    (void)CheckedItem<double, double>::Registrate(list, label, member, low, high);
}

// Collects characters up to ';' and drops white space, also inside the value. Returns 0 at the
// ';', 1 when the input ends or fails before it, and 2 once 1024 characters are gathered; text
// then holds what was read so far.
int GridMatrixInfo::TReadValueText(TLoader* loader, std::string& text)
{
    text.clear();
    char c;
    for (;;) {
        if (loader->GetChar(&c) != 0) return 1;
        if (c == ';') return 0;
        if (!TLoader::IsWhiteSpace(c)) text += c;
        if (text.size() > 1023) return 2;
    }
}

void GridMatrixInfo::TRegistrate(TLoadList* list, int access, void*)
{
    const bool read = access == TLOADER_READ;
    list->Registrate("Identifier", &m_id);
    list->Registrate("Name", &m_name);
    // Kept outside the branch so that the pattern readers below can share them; they stay null
    // when writing, where no reader is registered.
    std::shared_ptr<CheckedItem<short, int32_t>> rows, cols;
    if (read) {
        // A size that is none, 0, negative or beyond 16 bits is refused (it
        // read as an empty matrix before), and so is a resolution that is
        // no number or negative.
        rows = CheckedItem<short, int32_t>::Registrate(list, "Rows", &m_rows, 1, INT16_MAX);
        cols = CheckedItem<short, int32_t>::Registrate(list, "Columns", &m_cols, 1, INT16_MAX);
    } else {
        list->Registrate("Rows", &m_rows);
        list->Registrate("Columns", &m_cols);
    }
    list->Registrate("LabelCode", &m_numeration.m_code);
    list->Registrate("LabelPrefix", &m_numeration.m_prefix);
    list->Registrate("Unit", &m_resolution.Unit());
    if (read) {
        TRegistrateChecked(list, "xResolution", &m_resolution.X(), 0.0, MAX_RESOLUTION);
        TRegistrateChecked(list, "yResolution", &m_resolution.Y(), 0.0, MAX_RESOLUTION);
    } else {
        list->Registrate("xResolution", &m_resolution.X());
        list->Registrate("yResolution", &m_resolution.Y());
    }
    if (read) {
        // A pattern takes the size read before it.
        list->Registrate("Pattern",
                         TLoadList::LoaderLink([this, rows, cols](TLoader* loader, void*) {
                             (void)rows->Take();
                             (void)cols->Take();
                             // The notifications that take over rows and columns run only after
                             // the whole block, so the two Take() calls above have to put the size
                             // in place now. Their result is ignored, as the notification reports
                             // a refused value at its line.
                             TReadPattern(loader, m_repeatPattern);
                         }));
        list->Registrate("LabelPattern",
                         TLoadList::LoaderLink([this, rows, cols](TLoader* loader, void*) {
                             (void)rows->Take();
                             (void)cols->Take();
                             TReadPattern(loader, m_labelPattern);
                         }));
        // Fitting the patterns and building the labels waits for the end of the block, when size
        // and numeration are both known.
        list->RegistrateNotify([this](TLoader* loader) {
            if (FinishRead() != XERR_NONE && loader->IsOK()) loader->SetError(XERR_BADDATA);
        });
        return;
    }
    if (m_repeatPattern)
        list->Registrate("Pattern", TLoadList::LoaderLink([this](TLoader* loader, void*) {
                             TWritePattern(loader, m_repeatPattern);
                         }));
    if (m_labelPattern)
        list->Registrate("LabelPattern", TLoadList::LoaderLink([this](TLoader* loader, void*) {
                             TWritePattern(loader, m_labelPattern);
                         }));
}

// Binary items are found by number, so the numbers and the layout behind them belong to the stored
// format and must not be reused for something else.
void GridMatrixInfo::XRegistrate(XLoadList* list, short access, void*)
{
    list->Registrate(1, &m_id);
    list->Registrate(10, &m_name);
    list->Registrate(2, &m_rows);
    list->Registrate(3, &m_cols);
    list->Registrate(7, &m_numeration.m_code);
    list->Registrate(8, &m_numeration.m_prefix);
    list->Registrate(4, &m_resolution.Unit());
    list->Registrate(5, &m_resolution.X());
    list->Registrate(6, &m_resolution.Y());
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        list->Registrate(51, XLoadList::LoaderLink([this](XLoader* loader, void*) {
                             ReadPattern_2(loader, m_repeatPattern);
                         }));
        list->Registrate(52, XLoadList::LoaderLink([this](XLoader* loader, void*) {
                             ReadPattern_2(loader, m_labelPattern);
                         }));
        // Item 9 holds the repeat pattern in the older record layout and is only read; writing
        // uses 51 and 52.
        list->Registrate(9, XLoadList::LoaderLink([this](XLoader* loader, void*) {
                             ReadPattern_1(loader, m_repeatPattern);
                         }));
        list->RegistrateNotify(XLoadList::RegisterLink([this](XLoadList* l, short, void*) {
            XLoader* loader = l->GetLoader();
            if (FinishRead() != XERR_NONE && loader)
                loader->SetError(XERR_BADDATA, loader->GetFilename());
        }));
        return;
    }
    if (m_repeatPattern)
        list->Registrate(51, XLoadList::LoaderLink([this](XLoader* loader, void*) {
                             WritePattern_2(loader, m_repeatPattern);
                         }));
    if (m_labelPattern)
        list->Registrate(52, XLoadList::LoaderLink([this](XLoader* loader, void*) {
                             WritePattern_2(loader, m_labelPattern);
                         }));
}

// ------------------------------------------------------------ pattern texts

void GridMatrixInfo::TWritePattern(TLoader* loader, const PatternInfo& pattern) const
{
    const int32_t C = m_cols;
    if (C <= 0) return;
    std::string text;
    const int32_t n = pattern.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const PatternEntry& e = pattern.data()[i];
        text += e.GetText().View();
        text += e.GetMarksText().View();
        text += '|';
        // Every entry ends in '|' and every row in a line break, so a row can look like
        // "1a|1b|2a|". The second condition writes out a last row that is not full.
        if ((i + 1) % C == 0 || i + 1 == n) {
            text += '\n';
            // Written a row at a time, so that the text of a big pattern
            // never waits whole in memory.
            if (!loader->WriteOK(text.data(), uint32_t(text.size()))) return;
            text.clear();
        }
    }
}

namespace {

constexpr size_t kMaxToken = 256;

// The entry of one token of the text form.
PatternEntry EntryFromToken(const std::string& token)
{
    PatternEntry e;
    // Nothing between two bars is an entry with number 0, which matches the empty text GetText()
    // gives for it.
    if (token.empty()) {
        e.SetNumber(0);
        return e;
    }
    const char first = token[0];
    if (first == 'e') {
        e.SetFlags(PatternEntry::TYPE_EMPTY);
    } else if (first == 'g') {
        e.SetFlags(PatternEntry::TYPE_GUIDE);
    } else {
        // The leading integer (saturated to 32 bits); none reads as 0.
        size_t i = first == 'c' ? 1 : 0;
        if (first == 'c') e.SetFlags(PatternEntry::TYPE_CONTROL);
        bool negative = false;
        if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
        int64_t n = 0;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
            // Limiting n at each digit keeps n * 10 + 9 far inside 64 bits however long the digits
            // run on, and a negated result still fits 32 bits.
            n = std::min<int64_t>(n * 10 + (token[i] - '0'), INT32_MAX);
            ++i;
        }
        if (negative) n = -n;
        e.SetNumber(int32_t(n));
        // A letter counts only behind a number of 1 or more: "12b" gives number 12 with sub-index
        // 1, while "0a" stays a plain 0. Control entries such as "c5" take no letter.
        if (first != 'c' && n >= 1 && i < token.size()) {
            const char l = token[i];
            if (l >= 'a' && l <= 'z') {
                e.SetFlags(PatternEntry::TYPE_LETTERED);
                e.SetSubIndex(int16_t(l - 'a'));
            } else if (l >= 'A' && l <= 'Z') {
                e.SetFlags(PatternEntry::TYPE_LETTERED);
                e.SetSubIndex(int16_t(l - 'A'));
            }
        }
    }
    uint16_t marks = 0;
    // The marks are searched for anywhere in the token, so they are found behind every kind of
    // entry, as in "e(Bkg)" or "3a(Bkg, Ref)".
    if (token.find("Bkg") != std::string::npos) marks |= PatternEntry::FLAG_BKG;
    if (token.find("Ref") != std::string::npos) marks |= PatternEntry::FLAG_REF;
    e.SetFlags(uint16_t(e.GetFlags() | marks));
    return e;
}

bool IsSoftEnd(char c)
{
    return c == ',' || TLoader::IsWhiteSpace(c);
}

} // namespace

void GridMatrixInfo::TReadPattern(TLoader* loader, PatternInfo& pattern)
{
    // The rows and columns read so far give the size (the items follow
    // "Rows" and "Columns").
    const int64_t n = int64_t(std::max<short>(m_rows, 0)) * std::max<short>(m_cols, 0);
    // Checked in 64 bits before the count is narrowed for Size(). The block is still skipped, so
    // the loader does not take its content for further items.
    if (n > MAX_CELLS) {
        loader->SetError(XERR_BADDATA);
        (void)loader->Skip('{', '}');
        return;
    }
    // False for a matrix without cells as well as for lack of memory; the pattern is empty then
    // and its text is passed over.
    if (!pattern.Size(int32_t(n))) {
        (void)loader->Skip('{', '}');
        return;
    }
    PatternEntry* entries = pattern.data();
    int32_t k = 0;
    std::string token;
    char c = 0;
    bool have = false; // c holds a character not yet looked at
    for (;;) {
        if (!have && loader->GetChar(&c) != 0) break;
        have = false;
        if (TLoader::IsWhiteSpace(c)) continue;
        if (c == '}') break;
        if (c == ';') {
            (void)loader->Skip('{', '}');
            break;
        }
        // One token: up to '|', or to ',' or a blank outside parentheses.
        token.clear();
        int depth = 0;
        bool soft = false, closing = false, atEnd = false, stop = false;
        for (;;) {
            // A '|' or '}' ends the token even inside parentheses, so one that is never closed
            // cannot swallow the entries after it. In "1||2|" the second bar ends an empty token,
            // giving the numbers 1, 0 and 2.
            if (c == '|') break;
            if (c == '}') {
                closing = true;
                break;
            }
            if (c == ';' && depth == 0) {
                stop = true;
                break;
            }
            if (depth == 0 && IsSoftEnd(c)) {
                soft = true;
                break;
            }
            if (c == '(')
                ++depth;
            else if (c == ')' && depth > 0)
                --depth;
            token += c;
            // An overlong token gives up on the pattern: the entries read before it stay, the rest
            // keep their defaults.
            if (token.size() >= kMaxToken) {
                (void)loader->Skip('{', '}');
                pattern.Init();
                return;
            }
            if (loader->GetChar(&c) != 0) {
                atEnd = true;
                break;
            }
        }
        // Tokens beyond R·C are read and ignored.
        if (k < n) entries[k] = EntryFromToken(token);
        ++k;
        if (stop) {
            (void)loader->Skip('{', '}');
            break;
        }
        // Tested after the entry is stored, so a last token directly before '}' needs no '|' of
        // its own.
        if (closing || atEnd) break;
        if (soft) {
            // Further blanks and commas, and a '|', end the same token.
            int got;
            while ((got = loader->GetChar(&c)) == 0 && IsSoftEnd(c)) {
            }
            if (got != 0) break;
            // The character read ahead starts the next token and must be looked at again. In "1 |
            // 2" the bar is consumed with the blank and adds no empty entry; in "1, 2" the '2' is
            // kept.
            if (c != '|') have = true;
        }
    }
    // Cells without a token still have the default entry from Size(); Init() then puts all of them
    // in normal form.
    pattern.Init();
}

// ---------------------------------------------------------- binary patterns

namespace {

template <class T> T SwapIf(T v, bool swap)
{
    // The value is turned byte by byte through a buffer, so the same code serves signed and
    // unsigned types of any width.
    if (!swap) return v;
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    std::reverse(b, b + sizeof(T));
    std::memcpy(&v, b, sizeof(T));
    return v;
}

template <class T> T Take(const unsigned char* p, bool swap)
{
    T v;
    // Copied and not read through a cast pointer, as p points into a byte buffer and need not be
    // aligned for T.
    std::memcpy(&v, p, sizeof(T));
    return SwapIf(v, swap);
}

template <class T> void Put(unsigned char* p, T v, bool swap)
{
    v = SwapIf(v, swap);
    std::memcpy(p, &v, sizeof(T));
}

// The count of a stored pattern, refused when the bytes left in its item
// cannot hold its records or it exceeds any description; the raw records
// then. False with the loader's error set.
bool ReadRecords(XLoader* loader, std::vector<unsigned char>& bytes, int32_t& count)
{
    count = 0;
    if (!loader->ReadLongItem(&count, 1)) return false;
    // Checked before anything is allocated, so a damaged count cannot ask for a huge buffer. The
    // negative test must come first, since the conversion to unsigned would turn -1 into an
    // enormous number; 64 bits keep the product with 8 from wrapping.
    if (count < 0 || count > GridMatrixInfo::MAX_CELLS ||
        uint64_t(count) * 8u > loader->Available()) {
        loader->SetError(XERR_BADDATA, loader->GetFilename());
        return false;
    }
    try {
        bytes.resize(size_t(count) * 8u);
    } catch (const std::bad_alloc&) {
        loader->SetError(XERR_MEMORY, loader->GetFilename());
        return false;
    }
    // A count of 0 is a valid empty pattern and needs no further read.
    return count == 0 || loader->ReadOK(bytes.data(), uint32_t(bytes.size())) == 1;
}

} // namespace

// Writes the count and then 8 bytes per entry: flags at 0, sub-index at 2, number at 4.
// ReadPattern_2() and ReadRecords() depend on this layout. Bytes are swapped here because the
// records go out as one raw block.
bool GridMatrixInfo::WritePattern_2(XLoader* loader, const PatternInfo& pattern) const
{
    const int32_t count = pattern.GetCount();
    if (!loader->WriteLongItem(&count, 1)) return false;
    const bool swap = loader->NeedsSwab();
    std::vector<unsigned char> bytes(size_t(count) * 8u);
    for (int32_t i = 0; i < count; ++i) {
        const PatternEntry& e = pattern.data()[i];
        unsigned char* p = bytes.data() + size_t(i) * 8u;
        Put<uint16_t>(p, e.GetFlags(), swap);
        Put<int16_t>(p + 2, e.GetSubIndex(), swap);
        Put<int32_t>(p + 4, e.GetNumber(), swap);
    }
    return count == 0 || loader->WriteOK(bytes.data(), uint32_t(bytes.size())) == 1;
}

bool GridMatrixInfo::ReadPattern_2(XLoader* loader, PatternInfo& pattern)
{
    // A pattern refused or cut short stays as it was; the loader has the error.
    std::vector<unsigned char> bytes;
    int32_t count = 0;
    if (!ReadRecords(loader, bytes, count)) return false;
    pattern.Size(count);
    const bool swap = loader->NeedsSwab();
    // The loop runs to the pattern's own count, not the stored one: if Size() could not get the
    // memory, the pattern is empty and nothing is written to it.
    for (int32_t i = 0; i < pattern.GetCount(); ++i) {
        const unsigned char* p = bytes.data() + size_t(i) * 8u;
        pattern.data()[i] = PatternEntry(Take<uint16_t>(p, swap), Take<int32_t>(p + 4, swap),
                                         Take<int16_t>(p + 2, swap));
    }
    pattern.Init();
    return true;
}

// Reads the older layout: records of the same 8 bytes, but with a value v at offset 2 and a second
// value n at offset 4. For an entry that is not lettered, v is the number and n is unused.
bool GridMatrixInfo::ReadPattern_1(XLoader* loader, PatternInfo& pattern)
{
    std::vector<unsigned char> bytes;
    int32_t count = 0;
    if (!ReadRecords(loader, bytes, count)) return false;
    pattern.Size(count);
    const bool swap = loader->NeedsSwab();
    for (int32_t i = 0; i < pattern.GetCount(); ++i) {
        const unsigned char* p = bytes.data() + size_t(i) * 8u;
        const uint16_t flags = Take<uint16_t>(p, swap);
        const int16_t v = Take<int16_t>(p + 2, swap);
        const int32_t n = Take<int32_t>(p + 4, swap);
        // The old layout kept the letter of a lettered entry in the signs of
        // its two values.
        PatternEntry e(flags, v, -1);
        // With v = -3 the entry is number 3 with sub-index 0, shown as "3a"; v = 3 with n = 0
        // gives sub-index 1, "3b". v is widened before it is negated, so -32768 becomes 32768
        // without overflow.
        if (flags & PatternEntry::TYPE_LETTERED) {
            if (v < 0)
                e = PatternEntry(flags, -int32_t(v), 0);
            else if (n >= 0)
                e = PatternEntry(flags, v, 1);
            else
                e = PatternEntry(flags, n, v);
        }
        pattern.data()[i] = e;
    }
    pattern.Init();
    return true;
}
