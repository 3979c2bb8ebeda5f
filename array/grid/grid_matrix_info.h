#pragma once
// Matrix descriptions: the shared description of one rectangular matrix of
// grid elements (spots or fields). It holds the size, the resolution its
// pixel sizes refer to, the numeration (where counting starts, in which
// direction, with which signs and prefixes) and two optional per-cell
// patterns. Matrices of a grid point to a description; many may share one.
//
// Two coordinate systems: matrix coordinates (row r, column c) are physical,
// row 0 the top and column 0 the left of the matrix as it lies on the image,
// cell index r·C + c for R rows and C columns. Logical coordinates (r', c')
// are those in which the numeration counts; the orientation maps one onto
// the other. Patterns are always stored in matrix order.
//
// Decisions kept in this file (the later parts of the grid model rely on
// them):
// - Every stored number that the system's files hold as a long is int32_t.
// - Orientations and rotation operations share one code of eight values,
//   0 identity to 7 transposed (the table below). A stored label code may
//   carry an orientation value of 8 to 15: such a value acts as 0 in every
//   mapping (never swapped), so that logical and matrix sizes always agree;
//   the code itself is kept as read.
// - Turning a description (OpRot) keeps every cell's label: the cell keeps
//   its logical position, and for the matrix schemes a turn that exchanges
//   the axes also exchanges the roles of the row and column signs and
//   prefixes (as NumerationInfo::Swap does), because those belong to the
//   matrix rows and columns.
// - The pattern schemes (4 and 5) read a cell's entry at its matrix
//   coordinates in every label text, GetLabelText included.
// - Pattern accessors check a cell index against the pattern's entries: an
//   index outside them reads as no entry and changes nothing.
// - In the text form (the pattern tables and template records) "Rows" and
//   "Columns" must be numbers from 1 to 32767, "xResolution" and
//   "yResolution" numbers from 0 to MAX_RESOLUTION; anything else is
//   refused with XERR_BADDATA at its line, as the spotting description's
//   radii and widths are (spotting_matrix_info.h).
// - After a description is read, in either format, FinishRead runs (the
//   registrations arrange it): rows and columns below 0 become 0, a
//   description of more than MAX_CELLS cells is refused with XERR_BADDATA
//   and left 0 × 0, and a pattern whose count is not R·C is resized to R·C
//   (surplus dropped, missing entries default) and normalised. A binary
//   pattern whose count the bytes left in its item cannot hold, or above
//   MAX_CELLS, is refused with XERR_BADDATA before anything is allocated.
//   A derived description's values out of their ranges (KeepReadValues)
//   are refused with XERR_BADDATA too, in the binary form as in the text.

#include "base/persist/xerror.h"
#include "base/x_unit.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLoader;
class TLoadList;
class XLoader;
class XLoadList;

// One cell of a pattern: its flags, its number and the letter of a lettered
// entry. The flag values are those of a spot's flag word.
class PatternEntry
{
public:
    enum : uint16_t
    {
        TYPE_MASK = 0x0F00,
        TYPE_PLAIN = 0x0000,    // a plain number
        TYPE_EMPTY = 0x0100,    // "e": not spotted
        TYPE_GUIDE = 0x0200,    // "g": a guide spot
        TYPE_LETTERED = 0x0400, // a number with a letter ("12b")
        TYPE_CONTROL = 0x0800,  // "c" and a number
        FLAG_BKG = 0x1000,      // "Bkg": a background spot
        FLAG_REF = 0x2000,      // "Ref": a reference spot
    };

    // Flags 0, number -1, sub-index -1.
    PatternEntry() = default;
    PatternEntry(uint16_t flags, int32_t number, int16_t subIndex)
        : m_flags(flags), m_number(number), m_subIndex(subIndex)
    {
    }

    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    uint16_t GetType() const { return uint16_t(m_flags & TYPE_MASK); }
    int32_t GetNumber() const { return m_number; }
    void SetNumber(int32_t number) { m_number = number; }
    // The letter of a lettered entry, 0 for 'a'; -1 otherwise.
    int16_t GetSubIndex() const { return m_subIndex; }
    void SetSubIndex(int16_t subIndex) { m_subIndex = subIndex; }
    bool HasAllFlags(uint16_t mask) const { return (m_flags & mask) == mask; }
    bool HasSomeFlags(uint16_t mask) const { return (m_flags & mask) != 0; }

    // The cell's text as patterns show and store it: "e", "g", "c" and the
    // number, the number and its letter, the number when above 0, else
    // nothing. A letter outside 'a' to 'z' is left out.
    SV::String GetText() const;
    // "(Bkg)", "(Ref)" or "(Bkg, Ref)" for the two marks; empty without them.
    SV::String GetMarksText() const;

    friend bool operator==(const PatternEntry& a, const PatternEntry& b)
    {
        return a.m_flags == b.m_flags && a.m_number == b.m_number && a.m_subIndex == b.m_subIndex;
    }
    friend bool operator!=(const PatternEntry& a, const PatternEntry& b) { return !(a == b); }

private:
    uint16_t m_flags = 0;
    int32_t m_number = -1;
    int16_t m_subIndex = -1;
};

// The entries of a pattern, R·C of them in row-major matrix order when
// present.
class PatternInfo
{
public:
    PatternInfo() = default;
    PatternInfo(const PatternInfo& other);
    PatternInfo& operator=(const PatternInfo& other);
    PatternInfo(PatternInfo&&) noexcept = default;
    PatternInfo& operator=(PatternInfo&&) noexcept = default;

    // n default entries in place of the present ones (none for n <= 0);
    // whether entries exist. A failed allocation leaves the pattern empty.
    bool Size(int32_t n);
    void Clear() { Size(0); }
    // n entries keeping the first ones (surplus dropped, missing ones
    // default); false when the allocation failed (the pattern is then empty).
    bool Resize(int32_t n);
    // Every entry that is not lettered loses its sub-index; empty and guide
    // entries lose their number too.
    void Init();
    // Turns the pattern of an R × C matrix by the rotation operation (0-7)
    // and runs Init; a pattern of another count, or another type, is left
    // as it is.
    void OpRot(short type, short rows, short cols);

    explicit operator bool() const { return !m_entries.empty(); }
    int32_t GetCount() const { return int32_t(m_entries.size()); }
    // Null for an index outside the entries.
    const PatternEntry* At(int32_t index) const;
    PatternEntry* At(int32_t index);
    const PatternEntry* data() const { return m_entries.data(); }
    PatternEntry* data() { return m_entries.data(); }
    // The largest number of the entries, 0 when none is above 0.
    int32_t GetMaxNumber() const;

    friend bool operator==(const PatternInfo& a, const PatternInfo& b)
    {
        return a.m_entries == b.m_entries;
    }
    friend bool operator!=(const PatternInfo& a, const PatternInfo& b) { return !(a == b); }

private:
    std::vector<PatternEntry> m_entries;
};

// The numeration of a description: the label code, the prefix and the
// postfix. Prefix and postfix hold a row token and a column token separated
// by ';'.
//
// Label code bits: 0-3 the scheme (1 matrix labels, row part first; 2 matrix
// labels, column part first; 3 sequential numbers; 4 pattern labels of the
// repeat pattern; 5 pattern labels of the label pattern; other values no
// labels; the whole code 15 marks differing numerations in a common
// description); 4-7 the orientation (bit 0x20: swapped); 8-11 the row sign
// and 12-15 the column sign of the matrix schemes, 8-15 the sequence sign of
// scheme 3 and the pattern options of schemes 4 and 5.
//
// Orientations, matrix (r, c) to logical (r', c') and as rotation operations
// where the cell at (r, c) moves to:
//   0 (r, c)              stays
//   1 (R-1-r, c)          (R-1-r, c)        rows flipped
//   2 (C-1-c, r)          (c, R-1-r)        90 degrees clockwise
//   3 (C-1-c, R-1-r)      (C-1-c, R-1-r)
//   4 (R-1-r, C-1-c)      (R-1-r, C-1-c)    180 degrees
//   5 (r, C-1-c)          (r, C-1-c)        columns flipped
//   6 (c, R-1-r)          (C-1-c, r)        90 degrees counter-clockwise
//   7 (c, r)              (c, r)            transposed
class NumerationInfo
{
public:
    enum : uint16_t
    {
        DEFAULT_CODE = 0x1301, // scheme 1, orientation 0, rows A, B, C..., columns 1, 2, 3...
        MIXED_CODE = 15,       // a common description of differing numerations
        SCHEME_ROWFIRST = 1,
        SCHEME_COLFIRST = 2,
        SCHEME_SEQUENTIAL = 3,
        SCHEME_REPEAT_PATTERN = 4,
        SCHEME_LABEL_PATTERN = 5,
        // Signs in the 0x0F00 position.
        SIGN_NUMBERS = 0x100,        // 1, 2, 3...
        SIGN_LOWER = 0x200,          // a, b, c...
        SIGN_UPPER = 0x300,          // A, B, C...
        SIGN_ZERO_NUMBERS = 0x400,   // 001, 002...
        OPTION_PREFIX_LABEL = 0x100, // pattern schemes: a pre-label and a post-label
        OPTION_ZERO_PADDED = 0x200,  // pattern schemes: numbers of one width
        OPTION_NO_LETTER = 0x400,    // pattern schemes: no letter suffix
        SWAPPED = 0x20,
    };

    NumerationInfo() = default;
    explicit NumerationInfo(uint16_t code, const SV::String& prefix = SV::String(),
                            const SV::String& postfix = SV::String())
        : m_code(code), m_prefix(prefix), m_postfix(postfix)
    {
    }

    uint16_t GetLabelCode() const { return m_code; }
    void SetLabelCode(uint16_t code) { m_code = code; }
    const SV::String& GetPrefix() const { return m_prefix; }
    void SetPrefix(const SV::String& prefix) { m_prefix = prefix; }
    // Copied and compared with the numeration; no labelling uses it.
    const SV::String& GetPostfix() const { return m_postfix; }
    void SetPostfix(const SV::String& postfix) { m_postfix = postfix; }

    short GetScheme() const { return short(m_code & 0xF); }
    // The orientation in its position, code & 0xF0.
    uint16_t GetOrientation() const { return uint16_t(m_code & 0xF0); }
    // The orientation value as stored (0-15).
    short GetRotOp() const { return short((m_code >> 4) & 0xF); }
    // The orientation as the mappings use it: values above 7 act as 0.
    short GetMappedRotOp() const { return GetRotOp() > 7 ? 0 : GetRotOp(); }
    bool IsSwapped() const { return (GetMappedRotOp() & 0x2) != 0; }
    uint16_t GetRowSign() const { return uint16_t(m_code & 0xF00); }
    // The column sign moved to the 0x0F00 position.
    uint16_t GetColSign() const { return uint16_t((m_code >> 4) & 0xF00); }
    uint16_t GetSeqSign() const { return uint16_t(m_code & 0xFF00); }
    uint16_t GetSign() const { return GetSeqSign(); }
    bool IsMatrix() const { return GetScheme() == 1 || GetScheme() == 2; }
    bool IsSequentiell() const { return GetScheme() == 3; }
    bool IsPattern() const { return GetScheme() == 4 || GetScheme() == 5; }

    // Each replaces its field from the argument in the same position and
    // returns the old value; ChangeColSign takes and returns the column sign
    // in the 0x0F00 position; ChangeSeqSign (ChangeSign) the whole high byte.
    short ChangeScheme(short scheme);
    uint16_t ChangeOrientation(uint16_t orientation);
    uint16_t ChangeRowSign(uint16_t sign);
    uint16_t ChangeColSign(uint16_t sign);
    uint16_t ChangeSeqSign(uint16_t sign);
    uint16_t ChangeSign(uint16_t sign) { return ChangeSeqSign(sign); }

    // Token 0 of prefix or postfix for rows, token 1 for columns. A setter
    // replaces its token and rebuilds the text as row token, ";", column
    // token.
    SV::String GetRowPrefix() const { return m_prefix.GetToken(0, ';'); }
    SV::String GetColPrefix() const { return m_prefix.GetToken(1, ';'); }
    SV::String GetRowPostfix() const { return m_postfix.GetToken(0, ';'); }
    SV::String GetColPostfix() const { return m_postfix.GetToken(1, ';'); }
    void SetRowPrefix(const SV::String& token);
    void SetColPrefix(const SV::String& token);
    void SetRowPostfix(const SV::String& token);
    void SetColPostfix(const SV::String& token);

    // The prefix token and an example of the sign, for a numeration dialog:
    // part bits in 0x0F00 the rows, in 0xF000 the columns, otherwise the
    // whole prefix and the sequence sign.
    SV::String GetSignString(uint16_t part) const;

    // Exchanges the roles of rows and columns in the matrix schemes: the
    // scheme toggles between 1 and 2, the sign nibbles are exchanged and a
    // prefix of exactly two tokens gets them exchanged. Others unchanged.
    void Swap();
    // Composes the orientation with a rotation operation (the scheme and
    // the signs stay); every cell keeps its logical position.
    void OpRot(short type);
    // The code without its orientation, with the matrix roles exchanged for
    // a swapped orientation: equal values label equal logical cells alike.
    uint16_t GetLogicNumerationScheme() const;

    friend bool operator==(const NumerationInfo& a, const NumerationInfo& b)
    {
        return a.m_code == b.m_code && a.m_prefix == b.m_prefix && a.m_postfix == b.m_postfix;
    }
    friend bool operator!=(const NumerationInfo& a, const NumerationInfo& b) { return !(a == b); }

private:
    friend class GridMatrixInfo;
    // Swap for the matrix schemes, with the prefix and postfix tokens
    // exchanged whatever their count (a turn keeps every label with it).
    void ExchangeRoles();

    uint16_t m_code = DEFAULT_CODE;
    SV::String m_prefix;
    SV::String m_postfix;
};

class SpottingMatrixInfoList;
class FieldMatrixInfoList;

class GridMatrixInfo : public SV::LinkHdl
{
public:
    // The labelling schemes (grid_label_info.h).
    class LabelInfo;
    class LabelMatrixInfo;
    class Label_i_j;
    class Label_r_j;
    class Label_i_c;
    class Label_r_c;
    class LabelSeqInfo;
    class Label_n;
    class Label_s;
    class LabelPattern;
    class LabelPrefixPattern;

    // Bits of the difference mask of a common description (never stored).
    enum : uint32_t
    {
        DIFF_ROWS = 0x1,
        DIFF_COLS = 0x2,
        DIFF_NUMERATION = 0x4,
        DIFF_REPEAT_PATTERN = 0x8,
        DIFF_LABEL_PATTERN = 0x10,
        DIFF_NAME = 0x20,
        DIFF_DERIVED_1 = 0x100, // spotting: shape type; field: row tabs
        DIFF_DERIVED_2 = 0x200, // spotting: spot radius; field: column tabs
        DIFF_DERIVED_3 = 0x400, // spotting: maximum radius
    };
    // The largest description a file may give.
    static constexpr int32_t MAX_CELLS = 1 << 20;
    // The largest resolution (size of a pixel in the unit) a file may give.
    static constexpr double MAX_RESOLUTION = 1e6;

    // Id -1, no name, unit mm with resolutions 0.1, code 0x1301, no patterns,
    // no labelling (the first SetSize, SetNumeration, SwapNumeration, Copy or
    // a derived description's initialisation builds it).
    GridMatrixInfo(short rows, short cols);
    GridMatrixInfo() : GridMatrixInfo(1, 1) {}
    // Unit pixel, resolutions 0, then Copy.
    GridMatrixInfo(const GridMatrixInfo& other);
    GridMatrixInfo& operator=(const GridMatrixInfo& other)
    {
        Copy(other);
        return *this;
    }
    ~GridMatrixInfo() override;

    // The largest pattern number of the list that owns the description; 0
    // here.
    virtual int32_t GetMaxPatternNumber() const;
    // After a read: false when a value of the derived description lies
    // outside its range, each such value set back to its default; true
    // here.
    virtual bool KeepReadValues();

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& name) { m_name = name; }
    uint32_t GetDifferenceMask() const { return m_differences; }
    void SetDifferenceMask(uint32_t mask) { m_differences = mask; }
    bool HasDifferences(uint32_t mask) const { return (m_differences & mask) != 0; }

    // Size and indexing.
    short GetRows() const { return m_rows; }
    short GetCols() const { return m_cols; }
    int32_t GetSize() const { return int32_t(m_rows) * int32_t(m_cols); }
    SV::T_PAIR<short> GetDimension() const { return SV::T_PAIR<short>(m_rows, m_cols); }
    int32_t index(short r, short c) const { return int32_t(r) * m_cols + c; }
    int32_t operator[](const SV::T_PAIR<short>& cell) const { return index(cell.A(), cell.B()); }
    // (i div C, i mod C); (0, 0) for a description without columns.
    SV::T_PAIR<short> operator[](int32_t i) const;
    // The size (below 0 taken as 0) and a new labelling; the patterns keep
    // their entries (SpottingMatrixInfo::SetSize resizes them).
    void SetSize(short rows, short cols);

    const ResUnit& GetResUnit() const { return m_resolution; }
    void SetResolution(short unit, double x, double y) { m_resolution.SetUnit(unit, x, y); }

    // Orientation.
    short GetLogicRows() const { return IsSwapped() ? m_cols : m_rows; }
    short GetLogicCols() const { return IsSwapped() ? m_rows : m_cols; }
    bool IsSwapped() const { return m_numeration.IsSwapped(); }
    short GetRotOp() const { return m_numeration.GetMappedRotOp(); }
    // The logical serial index of a matrix cell, r'·(logical columns) + c'.
    int32_t GetLogicIndex(short r, short c) const;
    // The matrix index of a logical cell.
    int32_t GetMatrixIndex(short logicRow, short logicCol) const;
    // The matrix cell of a logical serial index.
    SV::T_PAIR<short> GetMatrixIndex(int32_t logicIndex) const;
    // Matrix (row, column) to logical and back, in place; true when the axes
    // were exchanged. The sequential scheme never exchanges them here: only
    // the direction flips of the orientation apply (1 and 6 rows, 2 and 5
    // columns, 3 and 4 both).
    bool MatrixToLogic(SV::T_PAIR<int32_t>& cell) const;
    bool LogicToMatrix(SV::T_PAIR<int32_t>& cell) const;
    // A matrix index of this description as the matrix index of the same
    // logical cell in a description of another orientation.
    int32_t ConvertIndex(int32_t i, const GridMatrixInfo& other) const;

    // Numeration.
    const NumerationInfo& GetNumeration() const { return m_numeration; }
    void SetNumeration(const NumerationInfo& numeration);
    void SwapNumeration();
    uint16_t GetLogicNumerationScheme() const { return m_numeration.GetLogicNumerationScheme(); }
    // Equal logical rows, columns and logical numeration.
    bool IsCompareable(const GridMatrixInfo& other) const;
    // Rows (unless ignore has DIFF_ROWS), columns, numeration, repeat and
    // label pattern equal.
    bool IsEqualTo(const GridMatrixInfo& other, uint32_t ignore) const;

    // Patterns.
    bool HasRepeatPattern() const { return bool(m_repeatPattern); }
    bool HasLabelPattern() const { return bool(m_labelPattern); }
    const PatternInfo& GetRepeatPattern() const { return m_repeatPattern; }
    const PatternInfo& GetLabelPattern() const { return m_labelPattern; }
    void SetRepeatPattern(const PatternInfo& pattern) { m_repeatPattern = pattern; }
    void SetLabelPattern(const PatternInfo& pattern) { m_labelPattern = pattern; }
    // create: R·C default entries, false when a pattern exists; otherwise
    // removes it, false when there is none.
    bool InitRepeatPattern(bool create);
    void ResetRepeatPattern();
    // Setting: the cell's type bits are cleared and the entry's flags OR-ed
    // in, number and sub-index taken over. Clearing, only when the types
    // agree: the entry's flags removed, number 0, sub-index -1. Returns the
    // cell index.
    int32_t SetRepeatPatternEntry(short r, short c, const PatternEntry& entry, bool set);
    void SetRepeatPatternFlags(short r, short c, uint16_t flags, bool set);
    const PatternEntry* GetRepeatPatternEntry(short r, short c) const;
    const PatternEntry* GetRepeatPatternEntry(int32_t index) const;
    const PatternEntry* GetLabelPatternEntry(int32_t index) const;
    uint16_t GetRepeatPatternFlags(short r, short c) const;
    int32_t GetRepeatPatternIndex(short r, short c) const;
    bool HasRepeatPatternFlags(short r, short c, uint16_t mask) const;
    bool HasRepeatPatternFlags(int32_t index, uint16_t mask) const;
    SV::String GetRepeatPatternText(short r, short c) const;
    // "(Bkg)", "(Ref)" or "(Bkg, Ref)" of the repeat pattern cell.
    SV::String GetFlagsText(short r, short c) const;

    // Copy and turning.
    void Copy(const GridMatrixInfo& other);
    // Turns both patterns, exchanges R and C for types 2, 3, 6 and 7 and
    // composes the orientation (keeping every label, see above). The
    // labelling is rebuilt by the next SetSize, SetNumeration,
    // SwapNumeration, Copy or a derived description's initialisation.
    void OpRot(short type);

    // Label texts (grid_label_info.cpp); row and column are matrix
    // coordinates.
    SV::String GetLabelText(short r, short c, bool withPrefix, bool withMarks) const;
    SV::String GetPreLabelText(short r, short c, bool withPrefix) const;
    SV::String GetPostLabelText(short r, short c, bool withMarks) const;
    // The length of GetPreLabelText(r, c, true) + GetPostLabelText(r, c,
    // true), a spot's own part of its label, worked out without forming
    // the texts.
    int32_t GetCellLabelLength(short r, short c) const;
    // The longest of them over the description's cells.
    int32_t GetMaxCellLabelLength() const;
    SV::String GetRowLabelText(short r, short c, bool spaced) const;
    SV::String GetColLabelText(short r, short c, bool spaced) const;
    SV::String GetLeftLabelText(short r) const { return GetRowLabelText(r, 0, true); }
    SV::String GetRightLabelText(short r) const
    {
        return GetRowLabelText(r, short(m_cols - 1), true);
    }
    SV::String GetTopLabelText(short c) const { return GetColLabelText(0, c, true); }
    SV::String GetBottomLabelText(short c) const
    {
        return GetColLabelText(short(m_rows - 1), c, true);
    }
    const std::shared_ptr<LabelInfo>& GetLabeling() const { return m_labeling; }

    // Global references, set through the lists; the lists' owner keeps the
    // descriptions they point to alive.
    bool IsGlobalLabeling() const { return m_globalLabeling != nullptr; }
    const GridMatrixInfo* GetGlobalLabeling() const { return m_globalLabeling; }
    const GridMatrixInfo* GetGlobalOrientation() const { return m_globalOrientation; }
    // Labels of the global description at (row, column) of its own
    // coordinates; empty while global labelling is off.
    SV::String GetGlobalLabelText(const SV::T_PAIR<short>& cell) const;
    SV::String GetGlobalLeftLabelText(const SV::T_PAIR<short>& cell) const;
    SV::String GetGlobalRightLabelText(const SV::T_PAIR<short>& cell) const;
    SV::String GetGlobalTopLabelText(const SV::T_PAIR<short>& cell) const;
    SV::String GetGlobalBottomLabelText(const SV::T_PAIR<short>& cell) const;
    // The global description's orientation applied with this description's
    // R and C; false and no change without one.
    bool MatrixToGlobalOrientation(SV::T_PAIR<int32_t>& cell) const;
    bool GlobalOrientationToMatrix(SV::T_PAIR<int32_t>& cell) const;
    // The global description's own MatrixToLogic and LogicToMatrix; false
    // and no change without one.
    bool GlobalOrientationMatrixToLogic(SV::T_PAIR<int32_t>& cell) const;
    bool GlobalOrientationLogicToMatrix(SV::T_PAIR<int32_t>& cell) const;

    // Storage. Text labels "Identifier", "Name", "Rows", "Columns",
    // "LabelCode", "LabelPrefix", "Unit", "xResolution", "yResolution",
    // "Pattern" and "LabelPattern" (each written only when present); binary
    // tags 1, 10, 2, 3, 7, 8, 4, 5, 6, 51, 52 and, read only, 9 (the repeat
    // pattern in its old entry layout). Access 0 reads; in the binary format
    // 0 and 3 read.
    void TRegistrate(TLoadList* list, int access, void* data);
    void XRegistrate(XLoadList* list, short access, void* data);
    // What the registrations run after reading (see above); XERR_BADDATA
    // for a description refused.
    XERROR FinishRead();
    // Whether the text block read into the list held the lines without
    // which it is no description: "Rows" and "Columns".
    static bool HasItsLines(const TLoadList& list);
    // After a pattern table's record was read into the list: HasItsLines
    // (a derived description completes what its record may leave out).
    bool TakeRecordLines(const TLoadList& list) { return HasItsLines(list); }
    // Reading the text form: a number item taken over once the block is
    // read when it converts and lies in [low, high]; otherwise the loader's
    // error XERR_BADDATA at the item's line, the member as it was.
    static void TRegistrateChecked(TLoadList* list, const char* label, short* member, short low,
                                   short high);
    static void TRegistrateChecked(TLoadList* list, const char* label, double* member, double low,
                                   double high);
    // The value of an item read by a link: its text up to the ';', blanks
    // dropped. 0 once read; 1 when the file ends before the ';'; 2 for a
    // text past the format's 1023 characters (the rest left unread).
    static int TReadValueText(TLoader* loader, std::string& text);

protected:
    friend class SpottingMatrixInfoList;
    friend class FieldMatrixInfoList;
    // The array keeps the global descriptions the lists' entries point to.
    friend class GridArray;
    // A template record holds a global label of its own as well.
    friend class GridTemplateData;

    // The scheme object for the numeration (grid_label_info.cpp).
    void CreateLabeling();
    // A common description (see the lists): each property of this
    // description's own part in which other differs is marked in the
    // difference mask and cleared (rows and columns 0, label code 15, no
    // repeat pattern, no name); a differing label pattern only marks, and is
    // taken over when adoptLabelPattern is set and this one has none.
    void MergeCommon(const GridMatrixInfo& other, bool adoptLabelPattern);
    // The properties of this part that an edited common description holds
    // and does not mark: rows and columns above 0, patterns, numeration
    // (unless code 15), name. A pattern not taken over is resized to a new
    // size as default entries.
    void TakeCommon(const GridMatrixInfo& common);
    void SetGlobalLabeling(const GridMatrixInfo* info) { m_globalLabeling = info; }
    void SetGlobalOrientation(const GridMatrixInfo* info) { m_globalOrientation = info; }
    // The table form of the orientation mapping, which the label texts use.
    bool MatrixToLogic(short& r, short& c) const;
    bool LogicToMatrix(short& r, short& c) const;

    // Pattern items of both formats.
    void TWritePattern(TLoader* loader, const PatternInfo& pattern) const;
    void TReadPattern(TLoader* loader, PatternInfo& pattern);
    bool WritePattern_2(XLoader* loader, const PatternInfo& pattern) const;
    bool ReadPattern_2(XLoader* loader, PatternInfo& pattern);
    bool ReadPattern_1(XLoader* loader, PatternInfo& pattern);

    // A resolution that its holder stores itself: its own registration is
    // empty.
    class Resolution : public ResUnit
    {
    public:
        using ResUnit::ResUnit;
        Resolution(const Resolution&) = default;
        Resolution& operator=(const Resolution&) = default;
        ~Resolution() override;
        void Registrate(XLoadList* list, short mode, void* user) override;
        short& Unit() { return m_type; }
        double& X() { return m_width; }
        double& Y() { return m_height; }
    };

    int32_t m_id = -1;
    SV::String m_name;
    uint32_t m_differences = 0;
    short m_rows = 1;
    short m_cols = 1;
    Resolution m_resolution;
    NumerationInfo m_numeration;
    PatternInfo m_repeatPattern;
    PatternInfo m_labelPattern;
    std::shared_ptr<LabelInfo> m_labeling;
    const GridMatrixInfo* m_globalLabeling = nullptr;
    const GridMatrixInfo* m_globalOrientation = nullptr;
};

// The orientation mappings of one code, for callers that have no
// description (the grid's rotation, overlays, the display rotation).
namespace OrientationUtil {
// Matrix (r, c) of an R × C matrix to logical by orientation o (table
// above); values outside 0-7 act as 0.
SV::T_PAIR<int32_t> ToLogic(short o, int32_t rows, int32_t cols, int32_t r, int32_t c);
SV::T_PAIR<int32_t> ToMatrix(short o, int32_t rows, int32_t cols, int32_t r, int32_t c);
// Where rotation operation t moves the cell (r, c) of an R × C matrix.
SV::T_PAIR<int32_t> Rotate(short t, int32_t rows, int32_t cols, int32_t r, int32_t c);
// Types 2, 3, 6 and 7 exchange the axes.
inline bool Swaps(short o)
{
    return o >= 0 && o <= 7 && (o & 0x2) != 0;
}
} // namespace OrientationUtil
