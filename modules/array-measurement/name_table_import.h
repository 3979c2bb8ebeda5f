#pragma once
// The name-table import ("Array Name Table"): a delimited text file names
// the spots of the array result table. Each line finds its spots by label
// or by position, over the whole grid or level by level (field, block,
// spot), and writes up to four of its columns into them: the spots' name,
// identifier and two further link values, whose column headers and link
// patterns the import sets as well. The import is one undoable command.
//
// Decisions kept in this file:
// - Lines are read whole, however long, so that the tail of a long line is
//   never taken for a line of its own (a line beyond the reader's limit
//   ends the import as unreadable data).
// - Numbers from the file are read as decimal leading digits and bounded
//   before they index anything: a number beyond +-1,000,000,000 names
//   nothing.
// - A line whose spot label (label mode) is empty names nothing: an empty
//   label would otherwise name every spot whose label is empty, that is
//   every spot of an unlabelled grid.
// - When no line names a spot, the link headers and patterns set for the
//   import are put back as well: the command leaves no undo entry, so
//   nothing else could restore them.
// - Matching: field and block labels exactly (letter case counts), spot
//   labels ignoring letter case; double quotes are removed from values,
//   never from labels; empty tokens count as columns.
// - SetNameVisitor is the walk over the whole grid for one line. An import
//   indexes the grid once (NameTableIndex) and looks each line up; both
//   give the same spots (the tests hold the index to the walk).

#include "array/grid/grid_visitor.h"
#include "base/persist/load_data.h"
#include "base/persist/url_link.h"
#include "base/persist/xerror.h"
#include "modules/array-measurement/array_commands.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class GridArray;
class GridDot;
class GridDocData;
class GridField;
class GridFieldMatrix;
class GridRefEntry;
class GridSpottingMatrix;
class XAppExtension;
class XData;
class XProgress;

// The import settings of a result table document; columns count from 0.
class ImportNameTableInfo : public XLoadData
{
public:
    enum Mode : short
    {
        MODE_GLOBAL_LABEL = 0,
        MODE_GLOBAL_POSITION = 1,
        MODE_HIERARCHIC_LABEL = 2,
        MODE_HIERARCHIC_POSITION = 3,
    };
    enum Delimiter : short
    {
        DELIMITER_TAB = 0,
        DELIMITER_SPACE = 1,
        DELIMITER_COMMA = 2,
        DELIMITER_SEMICOLON = 3,
    };
    // The columns that find a line's spots.
    enum Column
    {
        COL_LABEL,        // global label
        COL_COLUMN_INDEX, // global position
        COL_ROW_INDEX,
        COL_FIELD_LABEL, // hierarchic label
        COL_BLOCK_LABEL,
        COL_SPOT_LABEL,
        COL_FIELD_COLUMN, // hierarchic position
        COL_FIELD_ROW,
        COL_BLOCK_COLUMN,
        COL_BLOCK_ROW,
        COL_SPOT_COLUMN,
        COL_SPOT_ROW,
        COLUMN_COUNT
    };
    // The four link records: name, identifier, third and fourth link.
    enum Link
    {
        LINK_NAME,
        LINK_ID,
        LINK_3,
        LINK_4,
        LINK_COUNT
    };
    struct LinkRecord
    {
        short column = -1; // -1: not imported
        SV::String header;
        SV::String pattern;
    };

    ImportNameTableInfo();
    ImportNameTableInfo(const ImportNameTableInfo&) = default;
    ImportNameTableInfo& operator=(const ImportNameTableInfo&) = default;
    ~ImportNameTableInfo() override;

    short GetMode() const { return m_mode; }
    void SetMode(short mode) { m_mode = mode; }
    short GetDelimiter() const { return m_delimiter; }
    void SetDelimiter(short delimiter) { m_delimiter = delimiter; }
    short GetColumn(Column which) const { return m_columns[which]; }
    void SetColumn(Column which, short column) { m_columns[which] = column; }
    const LinkRecord& GetLink(Link which) const { return m_links[which]; }
    LinkRecord& GetLink(Link which) { return m_links[which]; }
    void SetLink(Link which, const LinkRecord& record) { m_links[which] = record; }
    // At least one link record is imported.
    bool HasLinkColumn() const;

    // The delimiter's character: tab, space, comma, semicolon (tab for any
    // other setting).
    static char DelimiterChar(short delimiter);
    char GetDelimiterChar() const { return DelimiterChar(m_delimiter); }

    // Binary tags: 1 delimiter, 2 label column, 4 and 5 the name and id
    // record's columns, 6 mode, 7 to 17 the columns from the column index
    // to the spot row, 21 + 10r to 23 + 10r column, header and pattern of
    // record r.
    void Registrate(XLoadList* list, short mode, void* user) override;
    // The settings keys of the document's global group ("NameTableImport...").
    void LoadConfig(const XAppExtension& document);
    void SaveConfig(const XAppExtension& document) const;

    static const char* const LINK_KEYS[LINK_COUNT];

private:
    short m_mode = MODE_GLOBAL_LABEL;
    short m_delimiter = DELIMITER_TAB;
    std::array<short, COLUMN_COUNT> m_columns;
    std::array<LinkRecord, LINK_COUNT> m_links;
};

// The values of one line and the way to find its spots; a walk over a grid
// (or NameTableIndex::Apply) writes the values into every spot found and
// answers their number.
class SetNameVisitor : public GridVisitor
{
public:
    using Position = SV::T_PAIR<int32_t>; // (row, column), 0-based

    enum : uint16_t
    {
        SET_NAME = 0x1,
        SET_ID = 0x2,
        SET_LINK3 = 0x4,
        SET_LINK4 = 0x8,
        SET_MASK = 0xF,
        GLOBAL_LABELING = 0x10, // the grid is labelled globally
        MANY_FIELDS = 0x20,     // level 1 has more than one entry
        MANY_BLOCKS = 0x40,     // level 2 has more entries than level 1
        MODE_MASK = 0xF000,
        MODE_HIERARCHIC_LABEL = 0x1000,
        MODE_GLOBAL_LABEL = 0x2000,
        MODE_HIERARCHIC_POSITION = 0x3000,
        MODE_GLOBAL_POSITION = 0x4000,
        MODE_LABELS_AND_POSITION = 0x5000, // fields and blocks by label, spots by position
        MODE_EVERY_SPOT = 0x8000,
    };

    explicit SetNameVisitor(uint16_t flags = 0) : m_flags(flags) {}

    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    // The matching mode; an unknown one is the global label.
    uint16_t GetMode() const;

    // Label 1 to 3, position 1 to 3 (index 0 to 2).
    const SV::String& GetLabel(int level) const { return m_labels[level]; }
    void SetLabel(int level, const SV::String& label) { m_labels[level] = label; }
    const Position& GetPosition(int level) const { return m_positions[level]; }
    void SetPosition(int level, const Position& position) { m_positions[level] = position; }
    // Name, identifier, link 3 and 4 (index 0 to 3).
    const SV::String& GetValue(int slot) const { return m_values[slot]; }
    void SetValue(int slot, const SV::String& value) { m_values[slot] = value; }

    int32_t VisitFieldMatrix(GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    // The values of the set flags written into the spot; 1.
    int32_t VisitDot(GridDot& dot) override;

    // Whether a field matrix of this level compares its fields (else every
    // field passes), and the label or position it compares with.
    bool ComparesLevel(short level) const;
    static int LevelSlot(short level) { return level <= 1 ? 0 : 1; }

private:
    uint16_t m_flags;
    SV::String m_labels[3];
    Position m_positions[3];
    SV::String m_values[4];
};

// The spots of a grid indexed once by what a line gives in one matching
// mode, so that each line is one look-up; the same spots as a walk of the
// visitor over the grid.
class NameTableIndex
{
public:
    // The grid indexed for the mode of the flags (and their level and
    // global-labelling bits).
    NameTableIndex(GridArray& grid, uint16_t flags);
    ~NameTableIndex();
    NameTableIndex(const NameTableIndex&) = delete;
    NameTableIndex& operator=(const NameTableIndex&) = delete;

    // VisitDot of the visitor for every spot that its labels and positions
    // find; the sum.
    int32_t Apply(SetNameVisitor& visitor) const;

    struct Ancestor
    {
        short level;
        SV::String prefix; // the label the parent gives the matrix
        SV::String label;  // the field's label in it
        SV::T_PAIR<int32_t> logic;
        bool hasLogic; // a position mode finds no field without description
    };
    // One spotting matrix as a walk reaches it.
    struct MatrixVisit
    {
        GridSpottingMatrix* matrix;
        SV::String prefix;
        std::vector<Ancestor> ancestors;
    };

private:
    void Walk(GridField& field, std::vector<Ancestor>& path);
    void AddMatrix(GridSpottingMatrix& matrix, const std::vector<Ancestor>& path);
    // The key of the level components the mode compares, false when the
    // path can be matched by no line (two compared ancestors disagree).
    bool LevelKey(const std::vector<Ancestor>& path, std::string& key) const;
    bool AncestorsPass(const MatrixVisit& visit, std::string_view label) const;

    uint16_t m_flags;
    uint16_t m_mode;
    std::vector<MatrixVisit> m_visits;
    // Key to spots (position and label modes), key to (visit, spot) for the
    // spelled labels of the global label mode, exact block label to visits.
    std::unordered_map<std::string, std::vector<GridDot*>> m_dots;
    std::unordered_map<std::string, std::vector<std::pair<uint32_t, GridDot*>>> m_spelled;
    std::unordered_map<std::string, std::vector<uint32_t>> m_blocks;
    std::vector<GridDot*> m_all;
    // Bit s: some spots lie below compared levels of signature s (bit 0
    // fields, bit 1 blocks).
    uint8_t m_signatures = 0;
};

namespace NameTableText {
// Token n of the line between separator characters (empty tokens count);
// empty when the line has fewer tokens or n is negative.
std::string_view Token(std::string_view line, int n, char separator);
// The text without double quotes.
std::string WithoutQuotes(std::string_view text);
// The leading decimal number (blanks, a sign, digits; 0 without digits),
// false when it lies beyond +-1,000,000,000.
bool LeadingNumber(std::string_view text, int32_t& number);
// The needle is empty or occurs in the text (letter case counts).
bool EmptyOrOccurs(std::string_view needle, std::string_view text);
} // namespace NameTableText

// The outcome of one import run.
struct NameTableImportResult
{
    XERROR error = XERR_NONE; // 7 cannot open, 17 a line beyond the reader's limit
    int32_t lines = 0;        // lines that named at least one spot
    bool cancelled = false;
};

// The import of a name table into a grid, without dialog: links set, the
// lines matched, the spots named. linksChanged runs once the links are set
// (the result table renames its columns); the caller takes its snapshot
// through beforeNames, which runs after that and before any spot changes.
class NameTableImporter
{
public:
    enum class Matching
    {
        INDEX, // the grid indexed once
        WALK   // every line walks the grid (the reference)
    };

    NameTableImporter(GridArray& grid, const ImportNameTableInfo& info,
                      std::function<void()> linksChanged = {});

    // The visitor's flags for the settings' mode and the grid.
    static uint16_t ModeFlags(const GridArray& grid, short mode);
    // One line into the visitor (labels, positions, values); false when
    // its numbers are out of bounds and it can name nothing.
    static bool ParseLine(std::string_view line, const ImportNameTableInfo& info,
                          SetNameVisitor& visitor);

    // Opens and reads the file; savedLinks get the grid's five links from
    // before, beforeNames runs once the links are set and the flags known.
    NameTableImportResult Run(const SV::String& file, std::array<UrlLink, 5>& savedLinks,
                              const std::function<void()>& beforeNames, XProgress* progress,
                              Matching matching = Matching::INDEX);

private:
    GridArray& m_grid;
    const ImportNameTableInfo& m_info;
    std::function<void()> m_linksChanged;
};

// The import as one undoable command of the result table (dialog, import,
// message); undo and redo swap the five links and the grid snapshot.
class ImportNameTableCommand : public ArrayModifyCommand
{
public:
    ImportNameTableCommand(XData& data, GridDocData* table, const SV::String& file,
                           ImportNameTableInfo* info);
    ImportNameTableCommand(const ImportNameTableCommand& other) = default;
    ~ImportNameTableCommand() override;
    XCommand* clone() const override { return new ImportNameTableCommand(*this); }

    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

    // The import after the dialog: the number of lines that named a spot.
    int32_t Import();
    const SV::String& GetFileName() const { return m_file; }

private:
    void SwapLinks();

    SV::String m_file;
    ImportNameTableInfo* m_info;
    std::array<UrlLink, 5> m_links;
};
