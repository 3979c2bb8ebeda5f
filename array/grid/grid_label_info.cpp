/*
 * Forms the text labels of matrix cells, rows and columns and works out their lengths without
 * building the text. CreateLabeling reads the numeration and puts one labeling object into
 * m_labeling, so it has to run again after a change of the numeration or the matrix size. The text
 * methods of GridMatrixInfo turn matrix coordinates into logical ones, except for patterns, and
 * pass them to that object; without one they return empty text or length 0. The length methods
 * repeat the branches of the text methods.
 */
#include "array/grid/grid_label_info.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

using Info = GridMatrixInfo;

// ------------------------------------------------------------------ LabelInfo

Info::LabelInfo::~LabelInfo() = default;

SV::String Info::LabelInfo::GetLabel(short, short, bool, bool) const
{
    return SV::String();
}

SV::String Info::LabelInfo::GetPreLabel(short, short, bool) const
{
    return SV::String();
}

SV::String Info::LabelInfo::GetPostLabel(short, short, bool, bool) const
{
    return SV::String();
}

// Rows are counted from 0 but labelled from 1. The sum is formed in 32 bits, so row 32767 gives
// 32768 and does not wrap.
SV::String Info::LabelInfo::GetRowLabel(short row, bool) const
{
    return Number(int32_t(row) + 1, m_rowPrecision);
}

SV::String Info::LabelInfo::GetColLabel(short col, bool) const
{
    return Number(int32_t(col) + 1, m_colPrecision);
}

// Gives 0 for zero and negative numbers, which as a precision means no padding; 96 gives 2 and 384
// gives 3.
short Info::LabelInfo::Digits(int32_t n)
{
    if (n <= 0) return 0;
    short d = 0;
    for (; n > 0; n /= 10)
        ++d;
    return d;
}

SV::String Info::LabelInfo::Number(int32_t n, int precision)
{
    // As printf's "%.*d" into 32 bytes: the digits of |n|, zero-padded to
    // the precision, after a minus sign for a negative n, cut at 31
    // characters (many labels are formed at once: no format parsing).
    constexpr int kMost = 31;
    // A 32-bit magnitude has at most 10 decimal digits, so 16 places are enough. The digits are
    // collected from the last to the first and turned round below.
    char digits[16];
    int k = 0;
    // Negating in unsigned arithmetic also works for the smallest int32_t, whose magnitude does
    // not fit a signed 32-bit value. The test k == 0 lets the loop run once for 0, which gives
    // "0".
    for (uint32_t v = n < 0 ? 0u - uint32_t(n) : uint32_t(n); k == 0 || v > 0; v /= 10)
        digits[k++] = char('0' + v % 10);
    char buf[2 * kMost + 16];
    int at = 0;
    if (n < 0) buf[at++] = '-';
    // The precision counts digits without the sign: 7 with precision 3 has k = 1 and gets two
    // zeros, "007". The cap at kMost bounds the writes to buf for a huge precision, and a negative
    // pad adds nothing.
    for (int pad = std::min(precision - k, kMost); pad > 0; --pad)
        buf[at++] = '0';
    while (k > 0)
        buf[at++] = digits[--k];
    return SV::String(std::string_view(buf, size_t(std::min(at, kMost))));
}

// Index 0 is the first letter, and the labels grow by a letter after the last one: for A to Z, 25
// gives "Z", 26 gives "AA" and 27 gives "AB". A negative index gives empty text, and a range of
// fewer than two letters gives the first letter for every other index.
SV::String Info::LabelInfo::BuildLabel(int32_t n, char first, char last)
{
    if (n < 0) return SV::String();
    const int base = int(last) - int(first) + 1;
    if (base < 2) return SV::String(first);
    // Bijective numbering: digits 1 to base, written as first to last.
    char buf[40];
    int k = 0;
    // The decrement in each round turns the digits 1 to base into the offsets 0 to base - 1. For n
    // = 27 and base 26, v runs 28, 27 (offset 1, "B"), 1, 0 (offset 0, "A"), and the letters are
    // then read backwards as "AB". The 64-bit v keeps n + 1 from overflowing, and base 2 needs at
    // most 31 places of buf.
    for (int64_t v = int64_t(n) + 1; v > 0; v /= base) {
        --v;
        buf[k++] = char(first + v % base);
    }
    SV::String text;
    while (k > 0)
        text += buf[--k];
    return text;
}

// ------------------------------------------------------------- matrix schemes

SV::String Info::LabelMatrixInfo::GetLabel(short row, short col, bool withPrefix, bool) const
{
    // withPrefix governs only the leading part; the second part is always asked for with its
    // prefix, which can keep two numbers apart. With number labels and the prefixes "R" and "C",
    // row 1 and column 2 give "R2C3", or "2C3" without the leading prefix.
    if (m_rowFirst) return GetRowLabel(row, withPrefix) + GetColLabel(col, true);
    return GetColLabel(col, withPrefix) + GetRowLabel(row, true);
}

SV::String Info::LabelMatrixInfo::GetRowLabel(short row, bool withPrefix) const
{
    // The qualified call takes the plain number from the base class and bypasses virtual dispatch,
    // which would lead back into this method.
    const SV::String n = LabelInfo::GetRowLabel(row, withPrefix);
    return withPrefix ? m_rowPrefix + n : n;
}

SV::String Info::LabelMatrixInfo::GetColLabel(short col, bool withPrefix) const
{
    const SV::String n = LabelInfo::GetColLabel(col, withPrefix);
    return withPrefix ? m_colPrefix + n : n;
}

SV::String Info::Label_r_j::GetRowLabel(short row, bool withPrefix) const
{
    const SV::String l = BuildLabel(row, m_first, m_last);
    return withPrefix ? m_rowPrefix + l : l;
}

SV::String Info::Label_i_c::GetColLabel(short col, bool withPrefix) const
{
    const SV::String l = BuildLabel(col, m_first, m_last);
    return withPrefix ? m_colPrefix + l : l;
}

// Letters on both axes stand without prefixes whatever the caller asks for, so with A to Z on
// both, row 1 and column 2 give "BC". GetRowLabelLength must ignore the prefix as well.
SV::String Info::Label_r_c::GetRowLabel(short row, bool) const
{
    return BuildLabel(row, m_rowFirstLetter, m_rowLastLetter);
}

SV::String Info::Label_r_c::GetColLabel(short col, bool) const
{
    return BuildLabel(col, m_colFirstLetter, m_colLastLetter);
}

// --------------------------------------------------------- sequential schemes

SV::String Info::LabelSeqInfo::GetRowLabel(short row, bool withPrefix) const
{
    // A running number has no separate row part, so a row is named by the label of its first cell.
    // The call is virtual and reaches the numbered or the lettered scheme.
    return GetLabel(row, 0, withPrefix, true);
}

SV::String Info::LabelSeqInfo::GetColLabel(short col, bool withPrefix) const
{
    return GetLabel(0, col, withPrefix, true);
}

SV::String Info::Label_n::GetLabel(short row, short col, bool withPrefix, bool) const
{
    // m_count is the length of a logical row. With 12 cells in a row, row 2 and column 3 give 2 *
    // 12 + 3 + 1 = 28, or "028" at precision 3.
    const SV::String n = Number(int32_t(row) * m_count + col + 1, m_rowPrecision);
    return withPrefix ? m_prefix + n : n;
}

SV::String Info::Label_s::GetLabel(short row, short col, bool withPrefix, bool) const
{
    // No 1 is added here, because BuildLabel counts from 0: with 12 cells in a row, row 2 and
    // column 3 give index 27, which is "AB" for A to Z.
    const SV::String l = BuildLabel(int32_t(m_count) * row + col, m_first, m_last);
    return withPrefix ? m_prefix + l : l;
}

// ------------------------------------------------------------ pattern schemes

const PatternEntry* Info::LabelPattern::Entry(short row, short col) const
{
    // The column needs an upper check because a larger one would silently address an entry of the
    // next row. The row has none here: its index goes to At as it is, and callers test the
    // returned pointer for null.
    if (!m_pattern || row < 0 || col < 0 || col >= m_columns) return nullptr;
    return m_pattern->At(int32_t(row) * m_columns + col);
}

// Pads to the width of the larger of n and the pattern's own highest number, so n can widen the
// labels but not narrow them: n = 96 with a pattern maximum of 384 gives 3. Without a usable
// pattern, or with no positive number, the precision is 0.
void Info::LabelPattern::InitPrecision(int32_t n)
{
    if (m_pattern) n = std::max(n, m_pattern->GetMaxNumber());
    m_precision = (m_pattern && *m_pattern && n > 0) ? Digits(n) : 0;
}

void Info::LabelPattern::SetZeroExtended(bool on, int32_t n)
{
    if (on)
        InitPrecision(n);
    else
        m_precision = 0;
}

// The prefix is put in before the entry type is looked at, so an empty, guide or control cell
// without marks still yields the bare prefix. Cells outside the pattern yield no text at all.
SV::String Info::LabelPattern::GetLabel(short row, short col, bool withPrefix, bool withMarks) const
{
    const PatternEntry* e = Entry(row, col);
    if (!e) return SV::String();
    SV::String text = withPrefix ? m_prefix : SV::String();
    switch (e->GetType()) {
    case PatternEntry::TYPE_EMPTY:
        if (withMarks) text += "e";
        break;
    case PatternEntry::TYPE_GUIDE:
        if (withMarks) text += "g";
        break;
    case PatternEntry::TYPE_CONTROL:
        // The number after "c" is written without zero padding, whatever m_precision says;
        // GetLabelLength relies on this.
        if (withMarks) text += SV::String("c") + SV::String(long(e->GetNumber()));
        break;
    case PatternEntry::TYPE_LETTERED:
        text += Number(e->GetNumber(), m_precision);
        // The sub-index counts from 0 and is shown only while it maps to a to z: number 5 with
        // sub-index 1 at precision 3 gives "005b". An index of 26 or more leaves just the number.
        if (m_letterFlag && withMarks && e->GetSubIndex() >= 0 && e->GetSubIndex() < 26)
            text += char('a' + e->GetSubIndex());
        break;
    default:
        if (e->GetNumber() > 0) text += Number(e->GetNumber(), m_precision);
        break;
    }
    return text;
}

SV::String Info::LabelPattern::GetPostLabel(short row, short col, bool withPrefix,
                                            bool withMarks) const
{
    // The class is named so that this stays the pattern's complete label even if a derived class
    // overrides GetLabel.
    return LabelPattern::GetLabel(row, col, withPrefix, withMarks);
}

SV::String Info::LabelPattern::GetRowLabel(short row, bool withPrefix) const
{
    return GetLabel(row, 0, withPrefix, true);
}

SV::String Info::LabelPattern::GetColLabel(short col, bool withPrefix) const
{
    return GetLabel(0, col, withPrefix, true);
}

Info::LabelPrefixPattern::LabelPrefixPattern(const SV::String& prefix, const PatternInfo* pattern,
                                             short columns, bool letterFlag)
    : LabelPattern(prefix, pattern, columns, letterFlag)
{
    // With 0 the width comes from the pattern alone; CreateLabeling calls InitPrecision again with
    // a maximum that may widen it.
    InitPrecision(0);
}

// Gives the part of a split label that holds prefix and number, while GetPostLabel adds the letter
// or mark. Prefix "P", number 7 and sub-index 1 at precision 2 split into "P07" and "b". Empty,
// guide and control cells leave this part blank, without even the prefix.
SV::String Info::LabelPrefixPattern::GetPreLabel(short row, short col, bool withPrefix) const
{
    const PatternEntry* e = Entry(row, col);
    if (!e) return SV::String();
    const SV::String prefix = withPrefix ? m_prefix : SV::String();
    switch (e->GetType()) {
    case PatternEntry::TYPE_EMPTY:
    case PatternEntry::TYPE_GUIDE:
    case PatternEntry::TYPE_CONTROL:
        return SV::String();
    case PatternEntry::TYPE_LETTERED:
        return prefix + Number(e->GetNumber(), m_precision);
    default:
        // Entries of the remaining types are written here without padding, so the matching length
        // is DecimalLength and not NumberLength.
        return e->GetNumber() > 0 ? prefix + SV::String(long(e->GetNumber())) : SV::String();
    }
}

// The prefix flag is ignored because the prefix is already in the pre-label. Without marks there
// is nothing left to show.
SV::String Info::LabelPrefixPattern::GetPostLabel(short row, short col, bool, bool withMarks) const
{
    const PatternEntry* e = Entry(row, col);
    if (!e || !withMarks) return SV::String();
    switch (e->GetType()) {
    case PatternEntry::TYPE_EMPTY:
        return SV::String("e");
    case PatternEntry::TYPE_GUIDE:
        return SV::String("g");
    case PatternEntry::TYPE_CONTROL:
        return SV::String("c") + SV::String(long(e->GetNumber()));
    case PatternEntry::TYPE_LETTERED:
        if (m_letterFlag && e->GetSubIndex() >= 0 && e->GetSubIndex() < 26)
            return SV::String(char('a' + e->GetSubIndex()));
        return SV::String();
    default:
        return SV::String();
    }
}

// ------------------------------------------------- labels of the description

namespace {

bool IsNumbers(uint16_t sign)
{
    return sign == NumerationInfo::SIGN_NUMBERS || sign == NumerationInfo::SIGN_ZERO_NUMBERS;
}

bool IsLetters(uint16_t sign)
{
    return sign == NumerationInfo::SIGN_LOWER || sign == NumerationInfo::SIGN_UPPER;
}

// Any sign but SIGN_LOWER is taken as upper case, so callers test IsLetters first. LastLetter must
// use the same test, or the range of BuildLabel would mix the cases.
char FirstLetter(uint16_t sign)
{
    return sign == NumerationInfo::SIGN_LOWER ? 'a' : 'A';
}

char LastLetter(uint16_t sign)
{
    return sign == NumerationInfo::SIGN_LOWER ? 'z' : 'Z';
}

} // namespace

// Chooses the labeling class from scheme and signs, then sets the zero padding on the new object.
// The order matters, since each branch replaces m_labeling and a padding set earlier would go to
// the old object.
void GridMatrixInfo::CreateLabeling()
{
    const NumerationInfo& n = m_numeration;
    const short scheme = n.GetScheme();
    if (scheme >= 1 && scheme <= 3 && n.GetRotOp() > 7) return; // the previous object stays
    if (n.IsMatrix()) {
        const bool swapped = n.IsSwapped();
        // The row sign and prefix belong to the matrix rows: in a swapped
        // orientation the logical rows are the matrix columns.
        const uint16_t rowSign = swapped ? n.GetColSign() : n.GetRowSign();
        const uint16_t colSign = swapped ? n.GetRowSign() : n.GetColSign();
        const SV::String rowPrefix = swapped ? n.GetColPrefix() : n.GetRowPrefix();
        const SV::String colPrefix = swapped ? n.GetRowPrefix() : n.GetColPrefix();
        // Scheme 1 puts the matrix row part first in both orientations. When swapped, that part is
        // the logical column, so rowFirst is false for scheme 1 and true for scheme 2.
        const bool rowFirst = swapped ? scheme == 2 : scheme == 1;
        // The four tests cover each pairing of numbers and letters. If either sign is neither of
        // the two, the final branch falls back to rows from A to Z and numbered columns.
        if (IsNumbers(rowSign) && IsNumbers(colSign))
            m_labeling = std::make_shared<Label_i_j>(rowPrefix, colPrefix, rowFirst);
        else if (IsLetters(rowSign) && IsNumbers(colSign))
            m_labeling = std::make_shared<Label_r_j>(rowPrefix, colPrefix, rowFirst,
                                                     FirstLetter(rowSign), LastLetter(rowSign));
        else if (IsNumbers(rowSign) && IsLetters(colSign))
            m_labeling = std::make_shared<Label_i_c>(rowPrefix, colPrefix, rowFirst,
                                                     FirstLetter(colSign), LastLetter(colSign));
        else if (IsLetters(rowSign) && IsLetters(colSign))
            m_labeling = std::make_shared<Label_r_c>(rowPrefix, colPrefix, rowFirst,
                                                     FirstLetter(rowSign), LastLetter(rowSign),
                                                     FirstLetter(colSign), LastLetter(colSign));
        else
            m_labeling = std::make_shared<Label_r_j>(rowPrefix, colPrefix, rowFirst, 'A', 'Z');
        // These two flags use the signs of the matrix axes, not the logical rowSign and colSign
        // above. That is why the swapped branch hands m_rows to SetMaxCols: in a swapped matrix of
        // 8 rows and 12 columns, the logical columns run to 8 and the logical rows to 12.
        const bool rowZeros = n.GetRowSign() == NumerationInfo::SIGN_ZERO_NUMBERS;
        const bool colZeros = n.GetColSign() == NumerationInfo::SIGN_ZERO_NUMBERS;
        if (!swapped) {
            if (rowZeros) m_labeling->SetMaxRows(m_rows);
            if (colZeros) m_labeling->SetMaxCols(m_cols);
        } else {
            if (rowZeros) m_labeling->SetMaxCols(m_rows);
            if (colZeros) m_labeling->SetMaxRows(m_cols);
        }
    } else if (n.IsSequentiell()) {
        // The sequence advances along logical columns, and when swapped there are m_rows of them.
        // With the wrong count, cells of neighbouring rows would get equal labels or leave gaps.
        const short count = n.IsSwapped() ? m_rows : m_cols;
        const uint16_t sign = n.GetSeqSign();
        if (sign == NumerationInfo::SIGN_LOWER)
            m_labeling = std::make_shared<Label_s>(n.GetPrefix(), count, 'a', 'z');
        else if (sign == NumerationInfo::SIGN_UPPER)
            m_labeling = std::make_shared<Label_s>(n.GetPrefix(), count, 'A', 'Z');
        else
            m_labeling = std::make_shared<Label_n>(n.GetPrefix(), count);
        if (sign == NumerationInfo::SIGN_ZERO_NUMBERS) m_labeling->SetMaxSeq(GetSize());
    } else if (n.IsPattern()) {
        const PatternInfo* pattern =
            scheme == NumerationInfo::SCHEME_REPEAT_PATTERN ? &m_repeatPattern : &m_labelPattern;
        const uint16_t options = n.GetLabelCode();
        const bool letter = !(options & NumerationInfo::OPTION_NO_LETTER);
        std::shared_ptr<LabelPattern> p;
        // The prefix option is tested first and takes its padding width unconditionally;
        // OPTION_ZERO_PADDED matters only in the other branch.
        if (options & NumerationInfo::OPTION_PREFIX_LABEL) {
            p = std::make_shared<LabelPrefixPattern>(n.GetPrefix(), pattern, m_cols, letter);
            p->InitPrecision(GetMaxPatternNumber());
        } else {
            p = std::make_shared<LabelPattern>(n.GetPrefix(), pattern, m_cols, letter);
            p->SetZeroExtended((options & NumerationInfo::OPTION_ZERO_PADDED) != 0,
                               GetMaxPatternNumber());
        }
        m_labeling = p;
    } else {
        // An unknown scheme drops the old labeling, so the label texts become empty instead of
        // showing the former scheme.
        m_labeling.reset();
    }
}

SV::String GridMatrixInfo::GetLabelText(short r, short c, bool withPrefix, bool withMarks) const
{
    if (!m_labeling) return SV::String();
    // Patterns are read at the cell's matrix coordinates.
    if (!m_numeration.IsPattern()) MatrixToLogic(r, c);
    return m_labeling->GetLabel(r, c, withPrefix, withMarks);
}

// The pre-label exists only for repeat patterns. In the other schemes GetPostLabelText returns the
// entire label, so pre-label followed by post-label can be used in either case.
SV::String GridMatrixInfo::GetPreLabelText(short r, short c, bool withPrefix) const
{
    if (!m_labeling || m_numeration.GetScheme() != NumerationInfo::SCHEME_REPEAT_PATTERN)
        return SV::String();
    return m_labeling->GetPreLabel(r, c, withPrefix);
}

SV::String GridMatrixInfo::GetPostLabelText(short r, short c, bool withMarks) const
{
    if (!m_labeling) return SV::String();
    if (m_numeration.GetScheme() == NumerationInfo::SCHEME_REPEAT_PATTERN)
        return m_labeling->GetPostLabel(r, c, true, withMarks);
    if (!m_numeration.IsPattern()) MatrixToLogic(r, c);
    return m_labeling->GetLabel(r, c, true, withMarks);
}

SV::String GridMatrixInfo::GetRowLabelText(short r, short c, bool spaced) const
{
    if (!m_labeling) return SV::String();
    SV::String text = spaced ? SV::String(" ") : SV::String();
    if (m_numeration.IsPattern()) return text + m_labeling->GetLabel(r, c, false, true);
    // MatrixToLogic rewrites r and c, and both are used as logical coordinates from here on. When
    // swapped, the matrix row lies along the logical columns, so its name comes from GetColLabel.
    // The spaced form leaves out the prefix.
    const bool swapped = MatrixToLogic(r, c);
    if (m_numeration.IsMatrix())
        text += swapped ? m_labeling->GetColLabel(c, !spaced) : m_labeling->GetRowLabel(r, !spaced);
    else
        text += m_labeling->GetLabel(r, c, !spaced, true);
    if (spaced) text += " ";
    return text;
}

SV::String GridMatrixInfo::GetColLabelText(short r, short c, bool spaced) const
{
    if (!m_labeling) return SV::String();
    SV::String text = spaced ? SV::String(" ") : SV::String();
    if (m_numeration.IsPattern()) {
        text += m_labeling->GetLabel(r, c, !spaced, true);
    } else {
        const bool swapped = MatrixToLogic(r, c);
        if (m_numeration.IsMatrix())
            text +=
                swapped ? m_labeling->GetRowLabel(r, !spaced) : m_labeling->GetColLabel(c, !spaced);
        else
            text += m_labeling->GetLabel(r, c, !spaced, true);
    }
    if (spaced) text += " ";
    return text;
}

// ------------------------------------------------------------------ lengths
// Each length follows the text it stands for step by step: a change of a
// text above needs the same change here (a test compares them cell by cell).

int32_t Info::LabelInfo::GetLabelLength(short, short, bool, bool) const
{
    return 0;
}

int32_t Info::LabelInfo::GetPreLabelLength(short, short, bool) const
{
    return 0;
}

int32_t Info::LabelInfo::GetPostLabelLength(short, short, bool, bool) const
{
    return 0;
}

int32_t Info::LabelInfo::GetRowLabelLength(short row, bool) const
{
    return NumberLength(int32_t(row) + 1, m_rowPrecision);
}

int32_t Info::LabelInfo::GetColLabelLength(short col, bool) const
{
    return NumberLength(int32_t(col) + 1, m_colPrecision);
}

// Slow general way that asks for each cell; schemes whose lengths follow from the indices override
// it. Without rows or columns the result is 0.
int32_t Info::LabelInfo::GetMaxLabelLength(short rows, short cols, bool withPrefix,
                                           bool withMarks) const
{
    int32_t most = 0;
    for (short r = 0; r < rows; ++r)
        for (short c = 0; c < cols; ++c)
            most = std::max(most, GetLabelLength(r, c, withPrefix, withMarks));
    return most;
}

// Must use the same limit and padding rule as Number: 7 at precision 3 has k = 1 and pad = 2,
// length 3. The sign is taken off k because the precision counts digits only.
int32_t Info::LabelInfo::NumberLength(int32_t n, int precision)
{
    constexpr int kMost = 31;
    const int k = int(DecimalLength(n)) - (n < 0 ? 1 : 0);
    const int pad = std::max(std::min(precision - k, kMost), 0);
    return std::min((n < 0 ? 1 : 0) + pad + k, kMost);
}

// Length of a number written without padding, including a minus sign. Unlike Digits it gives 1 for
// 0, since "0" is one character.
int32_t Info::LabelInfo::DecimalLength(int32_t n)
{
    int32_t k = 0;
    for (uint32_t v = n < 0 ? 0u - uint32_t(n) : uint32_t(n); k == 0 || v > 0; v /= 10)
        ++k;
    return k + (n < 0 ? 1 : 0);
}

int32_t Info::LabelInfo::BuildLabelLength(int32_t n, char first, char last)
{
    if (n < 0) return 0;
    const int base = int(last) - int(first) + 1;
    if (base < 2) return 1;
    int32_t k = 0;
    // Same steps as in BuildLabel, counting letters instead of storing them: index 25 gives 1 and
    // index 26 gives 2 for A to Z.
    for (int64_t v = int64_t(n) + 1; v > 0; v /= base) {
        --v;
        ++k;
    }
    return k;
}

int32_t Info::LabelMatrixInfo::GetLabelLength(short row, short col, bool withPrefix, bool) const
{
    if (m_rowFirst) return GetRowLabelLength(row, withPrefix) + GetColLabelLength(col, true);
    return GetColLabelLength(col, withPrefix) + GetRowLabelLength(row, true);
}

int32_t Info::LabelMatrixInfo::GetMaxLabelLength(short rows, short cols, bool withPrefix,
                                                 bool) const
{
    // Without this test a matrix with rows but no columns would still report the length of its row
    // part.
    if (rows <= 0 || cols <= 0) return 0;
    // The label is the row part and the column part, each of its own index.
    int32_t row = 0, col = 0;
    // The two parts do not depend on each other, so the longest label is the sum of their longest
    // parts. For 8 rows and 12 columns this takes 20 length calls instead of 96. The prefix flags
    // must match GetLabelLength: only the leading part follows the caller.
    for (short r = 0; r < rows; ++r)
        row = std::max(row, GetRowLabelLength(r, m_rowFirst ? withPrefix : true));
    for (short c = 0; c < cols; ++c)
        col = std::max(col, GetColLabelLength(c, m_rowFirst ? true : withPrefix));
    return row + col;
}

int32_t Info::LabelMatrixInfo::GetRowLabelLength(short row, bool withPrefix) const
{
    const int32_t n = LabelInfo::GetRowLabelLength(row, withPrefix);
    return withPrefix ? m_rowPrefix.Len() + n : n;
}

int32_t Info::LabelMatrixInfo::GetColLabelLength(short col, bool withPrefix) const
{
    const int32_t n = LabelInfo::GetColLabelLength(col, withPrefix);
    return withPrefix ? m_colPrefix.Len() + n : n;
}

int32_t Info::Label_r_j::GetRowLabelLength(short row, bool withPrefix) const
{
    const int32_t l = BuildLabelLength(row, m_first, m_last);
    return withPrefix ? m_rowPrefix.Len() + l : l;
}

int32_t Info::Label_i_c::GetColLabelLength(short col, bool withPrefix) const
{
    const int32_t l = BuildLabelLength(col, m_first, m_last);
    return withPrefix ? m_colPrefix.Len() + l : l;
}

int32_t Info::Label_r_c::GetRowLabelLength(short row, bool) const
{
    return BuildLabelLength(row, m_rowFirstLetter, m_rowLastLetter);
}

int32_t Info::Label_r_c::GetColLabelLength(short col, bool) const
{
    return BuildLabelLength(col, m_colFirstLetter, m_colLastLetter);
}

int32_t Info::LabelSeqInfo::GetRowLabelLength(short row, bool withPrefix) const
{
    return GetLabelLength(row, 0, withPrefix, true);
}

int32_t Info::LabelSeqInfo::GetColLabelLength(short col, bool withPrefix) const
{
    return GetLabelLength(0, col, withPrefix, true);
}

int32_t Info::LabelSeqInfo::GetMaxLabelLength(short rows, short cols, bool withPrefix,
                                              bool withMarks) const
{
    if (rows <= 0 || cols <= 0) return 0;
    // The last cell has the highest index, and neither numbers nor letter labels get shorter as
    // the index grows, so one call is enough. With 8 rows of 12, it is number 96 and takes 2
    // characters plus the prefix.
    return GetLabelLength(short(rows - 1), short(cols - 1), withPrefix, withMarks);
}

int32_t Info::Label_n::GetLabelLength(short row, short col, bool withPrefix, bool) const
{
    const int32_t n = NumberLength(int32_t(row) * m_count + col + 1, m_rowPrecision);
    return withPrefix ? m_prefix.Len() + n : n;
}

int32_t Info::Label_s::GetLabelLength(short row, short col, bool withPrefix, bool) const
{
    const int32_t l = BuildLabelLength(int32_t(m_count) * row + col, m_first, m_last);
    return withPrefix ? m_prefix.Len() + l : l;
}

int32_t Info::LabelPattern::GetLabelLength(short row, short col, bool withPrefix,
                                           bool withMarks) const
{
    const PatternEntry* e = Entry(row, col);
    if (!e) return 0;
    int32_t n = withPrefix ? m_prefix.Len() : 0;
    switch (e->GetType()) {
    case PatternEntry::TYPE_EMPTY:
    case PatternEntry::TYPE_GUIDE:
        if (withMarks) n += 1;
        break;
    case PatternEntry::TYPE_CONTROL:
        // One character for "c" and the unpadded number: control 12 takes 3.
        if (withMarks) n += 1 + DecimalLength(e->GetNumber());
        break;
    case PatternEntry::TYPE_LETTERED:
        n += NumberLength(e->GetNumber(), m_precision);
        if (m_letterFlag && withMarks && e->GetSubIndex() >= 0 && e->GetSubIndex() < 26) n += 1;
        break;
    default:
        if (e->GetNumber() > 0) n += NumberLength(e->GetNumber(), m_precision);
        break;
    }
    return n;
}

int32_t Info::LabelPattern::GetPostLabelLength(short row, short col, bool withPrefix,
                                               bool withMarks) const
{
    return LabelPattern::GetLabelLength(row, col, withPrefix, withMarks);
}

int32_t Info::LabelPattern::GetRowLabelLength(short row, bool withPrefix) const
{
    return GetLabelLength(row, 0, withPrefix, true);
}

int32_t Info::LabelPattern::GetColLabelLength(short col, bool withPrefix) const
{
    return GetLabelLength(0, col, withPrefix, true);
}

int32_t Info::LabelPrefixPattern::GetPreLabelLength(short row, short col, bool withPrefix) const
{
    const PatternEntry* e = Entry(row, col);
    if (!e) return 0;
    const int32_t prefix = withPrefix ? m_prefix.Len() : 0;
    switch (e->GetType()) {
    case PatternEntry::TYPE_EMPTY:
    case PatternEntry::TYPE_GUIDE:
    case PatternEntry::TYPE_CONTROL:
        return 0;
    case PatternEntry::TYPE_LETTERED:
        return prefix + NumberLength(e->GetNumber(), m_precision);
    default:
        return e->GetNumber() > 0 ? prefix + DecimalLength(e->GetNumber()) : 0;
    }
}

int32_t Info::LabelPrefixPattern::GetPostLabelLength(short row, short col, bool,
                                                     bool withMarks) const
{
    const PatternEntry* e = Entry(row, col);
    if (!e || !withMarks) return 0;
    switch (e->GetType()) {
    case PatternEntry::TYPE_EMPTY:
    case PatternEntry::TYPE_GUIDE:
        return 1;
    case PatternEntry::TYPE_CONTROL:
        return 1 + DecimalLength(e->GetNumber());
    case PatternEntry::TYPE_LETTERED:
        return m_letterFlag && e->GetSubIndex() >= 0 && e->GetSubIndex() < 26 ? 1 : 0;
    default:
        return 0;
    }
}

// Gives the longest label over the whole matrix, with prefixes and marks, cut at the string limit
// like the single cell lengths.
int32_t GridMatrixInfo::GetMaxCellLabelLength() const
{
    if (!m_labeling || m_rows <= 0 || m_cols <= 0) return 0;
    if (m_numeration.IsPattern()) {
        // Pattern labels are read cell by cell at the matrix coordinates.
        int32_t most = 0;
        for (short r = 0; r < m_rows; ++r)
            for (short c = 0; c < m_cols; ++c)
                most = std::max(most, GetCellLabelLength(r, c));
        return most;
    }
    // The cells' logical coordinates are the logical rows and columns.
    const int32_t n = m_labeling->GetMaxLabelLength(GetLogicRows(), GetLogicCols(), true, true);
    return std::min<int32_t>(n, SV::STRING_MAXLEN);
}

int32_t GridMatrixInfo::GetCellLabelLength(short r, short c) const
{
    if (!m_labeling) return 0;
    int64_t n = 0;
    // A repeat pattern shows its label in two parts, so both lengths are added. The sum is formed
    // in 64 bits and cut only at the end, so that two long parts cannot overflow before the limit
    // applies.
    if (m_numeration.GetScheme() == NumerationInfo::SCHEME_REPEAT_PATTERN) {
        n = int64_t(m_labeling->GetPreLabelLength(r, c, true)) +
            m_labeling->GetPostLabelLength(r, c, true, true);
    } else {
        if (!m_numeration.IsPattern()) MatrixToLogic(r, c);
        n = m_labeling->GetLabelLength(r, c, true, true);
    }
    return int32_t(std::min<int64_t>(n, SV::STRING_MAXLEN));
}
