#pragma once
// Labelling schemes: the objects a matrix description builds from its
// numeration (CreateLabeling) and answers every label question through: the
// label of a cell, the row and column labels along the edges of a matrix,
// the pre- and post-labels of pattern labels. Rows and columns passed to a
// scheme object are logical coordinates, except for the pattern schemes,
// which take matrix coordinates (their pattern is stored in matrix order).
//
// Letter labels count in bijective base 26 (for 'A' to 'Z': 0 A, 25 Z, 26 AA,
// 675 YZ, 676 ZA, 701 ZZ, 702 AAA): values up to 675 give the one- and
// two-letter labels of the letter code, and no label beyond repeats an
// earlier one.

#include "array/grid/grid_matrix_info.h"

#include <cstdint>

class GridMatrixInfo::LabelInfo
{
public:
    LabelInfo() = default;
    LabelInfo(const LabelInfo&) = default;
    LabelInfo& operator=(const LabelInfo&) = default;
    virtual ~LabelInfo();

    // The whole label of a cell; empty here.
    virtual SV::String GetLabel(short row, short col, bool withPrefix, bool withMarks) const;
    virtual SV::String GetPreLabel(short row, short col, bool withPrefix) const;
    virtual SV::String GetPostLabel(short row, short col, bool withPrefix, bool withMarks) const;
    // row + 1 (col + 1) in decimal, zero-padded to the row (column)
    // precision when that is above 0.
    virtual SV::String GetRowLabel(short row, bool withPrefix) const;
    virtual SV::String GetColLabel(short col, bool withPrefix) const;

    // The lengths of those labels without forming them. The parts are
    // added up; the caller limits the sum to STRING_MAXLEN as joining the
    // texts would.
    virtual int32_t GetLabelLength(short row, short col, bool withPrefix, bool withMarks) const;
    virtual int32_t GetPreLabelLength(short row, short col, bool withPrefix) const;
    virtual int32_t GetPostLabelLength(short row, short col, bool withPrefix, bool withMarks) const;
    virtual int32_t GetRowLabelLength(short row, bool withPrefix) const;
    virtual int32_t GetColLabelLength(short col, bool withPrefix) const;
    // The longest GetLabelLength over the logical cells of rows x cols: here
    // every cell's; the schemes whose lengths grow with the row and the
    // column take it from the longest parts.
    virtual int32_t GetMaxLabelLength(short rows, short cols, bool withPrefix,
                                      bool withMarks) const;

    // The precision becomes the number of decimal digits of n, 0 for n <= 0.
    void SetMaxRows(int32_t n) { m_rowPrecision = Digits(n); }
    void SetMaxCols(int32_t n) { m_colPrecision = Digits(n); }
    void SetMaxSeq(int32_t n) { m_rowPrecision = m_colPrecision = Digits(n); }
    short GetRowPrecision() const { return m_rowPrecision; }
    short GetColPrecision() const { return m_colPrecision; }

    // The letter label of n >= 0 with the letters first to last (bijective
    // base last - first + 1); empty for n < 0.
    static SV::String BuildLabel(int32_t n, char first, char last);
    // n in decimal, zero-padded to precision digits when that is above 0.
    static SV::String Number(int32_t n, int precision);
    // Their lengths, and that of a number in decimal (SV::String(long)).
    static int32_t BuildLabelLength(int32_t n, char first, char last);
    static int32_t NumberLength(int32_t n, int precision);
    static int32_t DecimalLength(int32_t n);

protected:
    static short Digits(int32_t n);

    short m_rowPrecision = 0;
    short m_colPrecision = 0;
};

// Labels of a row part and a column part, each with its own prefix; the
// leading part carries its prefix only when asked, the second always.
class GridMatrixInfo::LabelMatrixInfo : public GridMatrixInfo::LabelInfo
{
public:
    LabelMatrixInfo(const SV::String& rowPrefix, const SV::String& colPrefix, bool rowFirst)
        : m_rowPrefix(rowPrefix), m_colPrefix(colPrefix), m_rowFirst(rowFirst)
    {
    }
    SV::String GetLabel(short row, short col, bool withPrefix, bool withMarks) const override;
    SV::String GetRowLabel(short row, bool withPrefix) const override;
    SV::String GetColLabel(short col, bool withPrefix) const override;
    int32_t GetLabelLength(short row, short col, bool withPrefix, bool withMarks) const override;
    int32_t GetRowLabelLength(short row, bool withPrefix) const override;
    int32_t GetColLabelLength(short col, bool withPrefix) const override;
    // The longest row part and the longest column part.
    int32_t GetMaxLabelLength(short rows, short cols, bool withPrefix,
                              bool withMarks) const override;
    bool IsRowFirst() const { return m_rowFirst; }

protected:
    SV::String m_rowPrefix;
    SV::String m_colPrefix;
    bool m_rowFirst;
};

// Numbers for rows and columns.
class GridMatrixInfo::Label_i_j : public GridMatrixInfo::LabelMatrixInfo
{
public:
    using LabelMatrixInfo::LabelMatrixInfo;
};

// Letters for the rows, numbers for the columns.
class GridMatrixInfo::Label_r_j : public GridMatrixInfo::LabelMatrixInfo
{
public:
    Label_r_j(const SV::String& rowPrefix, const SV::String& colPrefix, bool rowFirst, char first,
              char last)
        : LabelMatrixInfo(rowPrefix, colPrefix, rowFirst), m_first(first), m_last(last)
    {
    }
    SV::String GetRowLabel(short row, bool withPrefix) const override;
    int32_t GetRowLabelLength(short row, bool withPrefix) const override;

protected:
    char m_first;
    char m_last;
};

// Numbers for the rows, letters for the columns.
class GridMatrixInfo::Label_i_c : public GridMatrixInfo::LabelMatrixInfo
{
public:
    Label_i_c(const SV::String& rowPrefix, const SV::String& colPrefix, bool rowFirst, char first,
              char last)
        : LabelMatrixInfo(rowPrefix, colPrefix, rowFirst), m_first(first), m_last(last)
    {
    }
    SV::String GetColLabel(short col, bool withPrefix) const override;
    int32_t GetColLabelLength(short col, bool withPrefix) const override;

protected:
    char m_first;
    char m_last;
};

// Letters for both; letter labels of this scheme carry no prefix.
class GridMatrixInfo::Label_r_c : public GridMatrixInfo::LabelMatrixInfo
{
public:
    Label_r_c(const SV::String& rowPrefix, const SV::String& colPrefix, bool rowFirst,
              char rowFirstLetter, char rowLastLetter, char colFirstLetter, char colLastLetter)
        : LabelMatrixInfo(rowPrefix, colPrefix, rowFirst), m_rowFirstLetter(rowFirstLetter),
          m_rowLastLetter(rowLastLetter), m_colFirstLetter(colFirstLetter),
          m_colLastLetter(colLastLetter)
    {
    }
    SV::String GetRowLabel(short row, bool withPrefix) const override;
    SV::String GetColLabel(short col, bool withPrefix) const override;
    int32_t GetRowLabelLength(short row, bool withPrefix) const override;
    int32_t GetColLabelLength(short col, bool withPrefix) const override;

protected:
    char m_rowFirstLetter;
    char m_rowLastLetter;
    char m_colFirstLetter;
    char m_colLastLetter;
};

// Sequential labels: one count over the cells, row by row.
class GridMatrixInfo::LabelSeqInfo : public GridMatrixInfo::LabelInfo
{
public:
    explicit LabelSeqInfo(const SV::String& prefix) : m_prefix(prefix) {}
    // The labels of the row's first cell and of the column's cell in row 0.
    SV::String GetRowLabel(short row, bool withPrefix) const override;
    SV::String GetColLabel(short col, bool withPrefix) const override;
    int32_t GetRowLabelLength(short row, bool withPrefix) const override;
    int32_t GetColLabelLength(short col, bool withPrefix) const override;
    // The count over the cells grows with the row and the column, and the
    // length with the count: the last cell's.
    int32_t GetMaxLabelLength(short rows, short cols, bool withPrefix,
                              bool withMarks) const override;

protected:
    SV::String m_prefix;
};

// row·count + col + 1 in decimal, zero-padded to the row precision.
class GridMatrixInfo::Label_n : public GridMatrixInfo::LabelSeqInfo
{
public:
    Label_n(const SV::String& prefix, short count) : LabelSeqInfo(prefix), m_count(count) {}
    SV::String GetLabel(short row, short col, bool withPrefix, bool withMarks) const override;
    int32_t GetLabelLength(short row, short col, bool withPrefix, bool withMarks) const override;

protected:
    short m_count;
};

// The letter label of row·count + col.
class GridMatrixInfo::Label_s : public GridMatrixInfo::LabelSeqInfo
{
public:
    Label_s(const SV::String& prefix, short count, char first, char last)
        : LabelSeqInfo(prefix), m_count(count), m_first(first), m_last(last)
    {
    }
    SV::String GetLabel(short row, short col, bool withPrefix, bool withMarks) const override;
    int32_t GetLabelLength(short row, short col, bool withPrefix, bool withMarks) const override;

protected:
    short m_count;
    char m_first;
    char m_last;
};

// The label of a cell's pattern entry. The pattern belongs to the owning
// description (not owned here); a cell outside its entries has no label.
class GridMatrixInfo::LabelPattern : public GridMatrixInfo::LabelInfo
{
public:
    LabelPattern(const SV::String& prefix, const PatternInfo* pattern, short columns,
                 bool letterFlag)
        : m_prefix(prefix), m_pattern(pattern), m_columns(columns), m_letterFlag(letterFlag)
    {
    }
    SV::String GetLabel(short row, short col, bool withPrefix, bool withMarks) const override;
    SV::String GetPostLabel(short row, short col, bool withPrefix, bool withMarks) const override;
    SV::String GetRowLabel(short row, bool withPrefix) const override;
    SV::String GetColLabel(short col, bool withPrefix) const override;
    int32_t GetLabelLength(short row, short col, bool withPrefix, bool withMarks) const override;
    int32_t GetPostLabelLength(short row, short col, bool withPrefix,
                               bool withMarks) const override;
    int32_t GetRowLabelLength(short row, bool withPrefix) const override;
    int32_t GetColLabelLength(short col, bool withPrefix) const override;
    // InitPrecision(n) when on, else precision 0.
    void SetZeroExtended(bool on, int32_t n);
    int GetPrecision() const { return m_precision; }

protected:
    friend class GridMatrixInfo;
    // n raised to the largest number of the pattern; the precision becomes
    // its number of digits when the pattern has entries and n is above 0.
    void InitPrecision(int32_t n);
    const PatternEntry* Entry(short row, short col) const;

    SV::String m_prefix;
    const PatternInfo* m_pattern;
    short m_columns;
    int m_precision = 0;
    bool m_letterFlag;
};

// A pattern label split into a pre-label (prefix and number) and a
// post-label (marks and letter).
class GridMatrixInfo::LabelPrefixPattern : public GridMatrixInfo::LabelPattern
{
public:
    LabelPrefixPattern(const SV::String& prefix, const PatternInfo* pattern, short columns,
                       bool letterFlag);
    SV::String GetPreLabel(short row, short col, bool withPrefix) const override;
    SV::String GetPostLabel(short row, short col, bool withPrefix, bool withMarks) const override;
    int32_t GetPreLabelLength(short row, short col, bool withPrefix) const override;
    int32_t GetPostLabelLength(short row, short col, bool withPrefix,
                               bool withMarks) const override;
};
