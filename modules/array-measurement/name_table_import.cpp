#include "modules/array-measurement/name_table_import.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_matrix_info.h"
#include "array/grid/grid_spotting_matrix.h"
#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/progress.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/dlg_name_table_import.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

using Position = SetNameVisitor::Position;
using SPair = SV::T_PAIR<short>;

constexpr int32_t kNumberBound = 1000000000;

// The change bits of an import and of its undo (the link columns).
constexpr uint32_t CHG_IMPORTED = 0x20280;
constexpr uint32_t CHG_LINKS = 0x20000;

const char* const kColumnKeys[ImportNameTableInfo::COLUMN_COUNT] = {
    "NameTableImportColLabel",   "NameTableImportColX",     "NameTableImportColY",
    "NameTableImportColLabel_1", "NameTableImportColLabel_2", "NameTableImportColLabel_3",
    "NameTableImportColX_1",     "NameTableImportColY_1",   "NameTableImportColX_2",
    "NameTableImportColY_2",     "NameTableImportColX_3",   "NameTableImportColY_3",
};
constexpr short kColumnDefaults[ImportNameTableInfo::COLUMN_COUNT] = {0, 0, 1, 0, 1, 2,
                                                                      0, 1, 2, 3, 4, 5};

// The label the parent matrix gives a matrix's parent entry; empty at the top.
SV::String MatrixPrefix(const GridFieldMatrix& matrix)
{
    if (!matrix.GetOwner() || !matrix.GetContainer()) return SV::String();
    return matrix.GetContainer()->GetLabel(matrix.GetOwner());
}

// The label a mode compares a field of a field matrix with: the matrix's
// label of the field for the hierarchic modes, the prefix and the field's
// label text for the global label.
SV::String FieldLabel(uint16_t mode, const GridFieldMatrix& matrix, int32_t index,
                      const SV::String& prefix)
{
    const GridField* field = matrix.begin(index);
    if (mode != SetNameVisitor::MODE_GLOBAL_LABEL) return matrix.GetLabel(field);
    SV::String label = prefix;
    if (const auto& info = matrix.GetInfo(); info && matrix.GetCols() > 0)
        label += info->GetLabelText(short(index / matrix.GetCols()),
                                    short(index % matrix.GetCols()), true, true);
    return label;
}

// The label the parent gives a spotting matrix (its block's label).
SV::String BlockPrefix(const GridSpottingMatrix& matrix)
{
    return matrix.GetLabel(static_cast<const GridRefEntry*>(nullptr));
}

bool Inside(const Position& p, int32_t rows, int32_t cols)
{
    return p.A() >= 0 && p.B() >= 0 && p.A() < rows && p.B() < cols;
}

// The cell of the global labelling description of a spot of the matrix.
SPair GlobalCell(const GridSpottingMatrix& matrix, short r, short c)
{
    const auto total = matrix.GetTotalIndex();
    return SPair(short(std::clamp<int32_t>(r + total.A(), 0, INT16_MAX)),
                 short(std::clamp<int32_t>(c + total.B(), 0, INT16_MAX)));
}

SV::String GlobalLabel(const GridMatrixInfo& labeling, const SPair& cell)
{
    return labeling.GetLabelText(cell.A(), cell.B(), true, true);
}

void AppendPart(std::string& key, std::string_view part)
{
    const uint32_t n = uint32_t(part.size());
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key.append(part);
}

void AppendPart(std::string& key, const Position& p)
{
    const int32_t v[2] = {p.A(), p.B()};
    key.append(reinterpret_cast<const char*>(v), sizeof v);
}

std::string Upper(const SV::String& text)
{
    return text.Upper().StdString();
}

} // namespace

// ------------------------------------------------------------------- text

namespace NameTableText {

std::string_view Token(std::string_view line, int n, char separator)
{
    if (n < 0) return {};
    size_t start = 0;
    for (int k = 0; k < n; ++k) {
        const size_t at = line.find(separator, start);
        if (at == std::string_view::npos) return {};
        start = at + 1;
    }
    const size_t end = line.find(separator, start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string WithoutQuotes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '"') out += c;
    return out;
}

bool LeadingNumber(std::string_view text, int32_t& number)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kNumberBound) return false;
    }
    number = int32_t(negative ? -value : value);
    return true;
}

bool EmptyOrOccurs(std::string_view needle, std::string_view text)
{
    return needle.empty() || text.find(needle) != std::string_view::npos;
}

} // namespace NameTableText

using namespace NameTableText;

// --------------------------------------------------------------- settings

const char* const ImportNameTableInfo::LINK_KEYS[LINK_COUNT] = {"Name", "Id", "Link3", "Link4"};

ImportNameTableInfo::ImportNameTableInfo()
{
    std::copy(std::begin(kColumnDefaults), std::end(kColumnDefaults), m_columns.begin());
    m_links[LINK_NAME] = {1, SV::String("Name"), SV::String()};
    for (int r = LINK_ID; r < LINK_COUNT; ++r)
        m_links[r] = {-1, SV::String("<unused>"), SV::String()};
}

ImportNameTableInfo::~ImportNameTableInfo() = default;

bool ImportNameTableInfo::HasLinkColumn() const
{
    return std::any_of(m_links.begin(), m_links.end(),
                       [](const LinkRecord& r) { return r.column >= 0; });
}

char ImportNameTableInfo::DelimiterChar(short delimiter)
{
    switch (delimiter) {
    case DELIMITER_SPACE:
        return ' ';
    case DELIMITER_COMMA:
        return ',';
    case DELIMITER_SEMICOLON:
        return ';';
    default:
        return '\t';
    }
}

void ImportNameTableInfo::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_delimiter);
    list->Registrate(2, &m_columns[COL_LABEL]);
    list->Registrate(4, &m_links[LINK_NAME].column);
    list->Registrate(5, &m_links[LINK_ID].column);
    list->Registrate(6, &m_mode);
    for (int c = COL_COLUMN_INDEX; c < COLUMN_COUNT; ++c)
        list->Registrate(short(7 + c - COL_COLUMN_INDEX), &m_columns[size_t(c)]);
    for (int r = 0; r < LINK_COUNT; ++r) {
        list->Registrate(short(21 + 10 * r), &m_links[size_t(r)].column);
        list->Registrate(short(22 + 10 * r), &m_links[size_t(r)].header);
        list->Registrate(short(23 + 10 * r), &m_links[size_t(r)].pattern);
    }
}

void ImportNameTableInfo::LoadConfig(const XAppExtension& document)
{
    m_delimiter = document.ReadKey(SV::String("NameTableImportListSep"), short(0));
    m_mode = document.ReadKey(SV::String("NameTableImportColUse"), short(0));
    for (int c = 0; c < COLUMN_COUNT; ++c)
        m_columns[size_t(c)] = document.ReadKey(SV::String(kColumnKeys[c]), kColumnDefaults[c]);
    for (int r = 0; r < LINK_COUNT; ++r) {
        LinkRecord& link = m_links[size_t(r)];
        const SV::String base = SV::String("NameTableImport") + LINK_KEYS[r];
        link.column = document.ReadKey(base + "Col", link.column);
        link.header = document.ReadKey(base + "Name", link.header);
        link.pattern = document.ReadKey(base + "Link", link.pattern);
        // A column below -1 reads as not imported.
        if (link.column < -1) link.column = -1;
    }
}

void ImportNameTableInfo::SaveConfig(const XAppExtension& document) const
{
    document.WriteKey(SV::String("NameTableImportListSep"), m_delimiter);
    document.WriteKey(SV::String("NameTableImportColUse"), m_mode);
    for (int c = 0; c < COLUMN_COUNT; ++c)
        document.WriteKey(SV::String(kColumnKeys[c]), m_columns[size_t(c)]);
    for (int r = 0; r < LINK_COUNT; ++r) {
        const LinkRecord& link = m_links[size_t(r)];
        const SV::String base = SV::String("NameTableImport") + LINK_KEYS[r];
        document.WriteKey(base + "Col", link.column);
        document.WriteKey(base + "Name", link.header);
        document.WriteKey(base + "Link", link.pattern);
    }
}

// ---------------------------------------------------------------- visitor

uint16_t SetNameVisitor::GetMode() const
{
    const uint16_t mode = uint16_t(m_flags & MODE_MASK);
    switch (mode) {
    case MODE_HIERARCHIC_LABEL:
    case MODE_HIERARCHIC_POSITION:
    case MODE_GLOBAL_POSITION:
    case MODE_LABELS_AND_POSITION:
    case MODE_EVERY_SPOT:
        return mode;
    default:
        return MODE_GLOBAL_LABEL;
    }
}

bool SetNameVisitor::ComparesLevel(short level) const
{
    return (m_flags & (level <= 1 ? MANY_FIELDS : MANY_BLOCKS)) != 0;
}

int32_t SetNameVisitor::VisitFieldMatrix(GridFieldMatrix& matrix)
{
    const uint16_t mode = GetMode();
    switch (mode) {
    case MODE_GLOBAL_POSITION:
    case MODE_EVERY_SPOT:
        return GridVisitor::VisitFieldMatrix(matrix);
    case MODE_HIERARCHIC_LABEL:
    case MODE_LABELS_AND_POSITION: {
        if (!ComparesLevel(matrix.GetLevel())) return GridVisitor::VisitFieldMatrix(matrix);
        const SV::String& wanted = m_labels[LevelSlot(matrix.GetLevel())];
        int32_t sum = 0;
        for (int32_t i = 0; i < matrix.GetSize(); ++i)
            if (FieldLabel(mode, matrix, i, SV::String()) == wanted)
                sum += matrix.begin(i)->Accept(*this);
        return sum;
    }
    case MODE_HIERARCHIC_POSITION: {
        if (!ComparesLevel(matrix.GetLevel())) return GridVisitor::VisitFieldMatrix(matrix);
        if (!matrix.GetInfo()) return 0;
        Position p = m_positions[LevelSlot(matrix.GetLevel())];
        matrix.GetInfo()->LogicToMatrix(p);
        if (!Inside(p, matrix.GetRows(), matrix.GetCols())) return 0;
        return matrix.begin(SPair(short(p.A()), short(p.B())))->Accept(*this);
    }
    default: {
        if (m_flags & GLOBAL_LABELING) return GridVisitor::VisitFieldMatrix(matrix);
        const SV::String prefix = MatrixPrefix(matrix);
        const std::string_view label = m_labels[0].View();
        if (!EmptyOrOccurs(prefix.View(), label)) return 0;
        int32_t sum = 0;
        for (int32_t i = 0; i < matrix.GetSize(); ++i)
            if (EmptyOrOccurs(FieldLabel(mode, matrix, i, prefix).View(), label))
                sum += matrix.begin(i)->Accept(*this);
        return sum;
    }
    }
}

int32_t SetNameVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    const std::shared_ptr<SpottingMatrixInfo>& info = matrix.GetInfo();
    const uint16_t mode = GetMode();
    if (mode == MODE_EVERY_SPOT) return GridVisitor::VisitSpottingMatrix(matrix);
    if (!info) return 0;
    const GridMatrixInfo& description = *info;
    const short rows = matrix.GetRows(), cols = matrix.GetCols();
    switch (mode) {
    case MODE_GLOBAL_POSITION: {
        if (!description.GetGlobalOrientation()) return 0;
        Position p = m_positions[0];
        description.GlobalOrientationLogicToMatrix(p);
        const auto total = matrix.GetTotalIndex();
        p = Position(p.A() - total.A(), p.B() - total.B());
        if (!Inside(p, rows, cols)) return 0;
        return VisitDot(*matrix.Dot(short(p.A()), short(p.B())));
    }
    case MODE_HIERARCHIC_LABEL: {
        if (m_labels[2].IsEmpty()) return 0;
        int32_t sum = 0;
        for (short r = 0; r < rows; ++r)
            for (short c = 0; c < cols; ++c)
                if (description.GetLabelText(r, c, true, true).IEquals(m_labels[2]))
                    sum += VisitDot(*matrix.Dot(r, c));
        return sum;
    }
    case MODE_HIERARCHIC_POSITION:
    case MODE_LABELS_AND_POSITION: {
        Position p = m_positions[2];
        description.LogicToMatrix(p);
        if (!Inside(p, rows, cols)) return 0;
        return VisitDot(*matrix.Dot(short(p.A()), short(p.B())));
    }
    default:
        break;
    }
    // The global label.
    const SV::String& label = m_labels[0];
    if (label.IsEmpty()) return 0;
    if (m_flags & GLOBAL_LABELING) {
        const GridMatrixInfo* labeling = description.GetGlobalLabeling();
        if (!labeling) return 0;
        for (short r = 0; r < rows; ++r)
            for (short c = 0; c < cols; ++c)
                if (GlobalLabel(*labeling, GlobalCell(matrix, r, c)).IEquals(label))
                    return VisitDot(*matrix.Dot(r, c));
        return 0;
    }
    const SV::String prefix = BlockPrefix(matrix);
    if (label == prefix) return GridVisitor::VisitSpottingMatrix(matrix);
    if (!prefix.IsEmpty() && !EmptyOrOccurs(prefix.View(), label.View())) return 0;
    int32_t sum = 0;
    for (short r = 0; r < rows; ++r)
        for (short c = 0; c < cols; ++c) {
            const SV::String pre = description.GetPreLabelText(r, c, true) + prefix;
            if ((pre + description.GetPostLabelText(r, c, false)).IEquals(label) ||
                (pre + description.GetPostLabelText(r, c, true)).IEquals(label))
                sum += VisitDot(*matrix.Dot(r, c));
        }
    return sum;
}

int32_t SetNameVisitor::VisitDot(GridDot& dot)
{
    if (m_flags & SET_NAME) dot.SetName(m_values[0]);
    if (m_flags & SET_ID) dot.SetIdentifier(m_values[1]);
    if (m_flags & SET_LINK3) dot.SetLink3(m_values[2]);
    if (m_flags & SET_LINK4) dot.SetLink4(m_values[3]);
    return 1;
}

// ------------------------------------------------------------------ index

NameTableIndex::NameTableIndex(GridArray& grid, uint16_t flags) : m_flags(flags)
{
    m_mode = SetNameVisitor(flags).GetMode();
    // The modes keyed by level and position or label give most spots a key
    // of their own: the table sized once for them all.
    if (m_mode == SetNameVisitor::MODE_GLOBAL_POSITION ||
        m_mode == SetNameVisitor::MODE_HIERARCHIC_LABEL ||
        m_mode == SetNameVisitor::MODE_HIERARCHIC_POSITION ||
        m_mode == SetNameVisitor::MODE_LABELS_AND_POSITION)
        m_dots.reserve(size_t(std::max<int32_t>(grid.GetEntryCount(3, 0), 0)));
    std::vector<Ancestor> path;
    Walk(grid.GetField(), path);
}

NameTableIndex::~NameTableIndex() = default;

void NameTableIndex::Walk(GridField& field, std::vector<Ancestor>& path)
{
    const std::shared_ptr<GridRefEntry>& entry = field.GetEntry();
    if (!entry) return;
    if (entry->GetType() == GridEntry::SPOTTING_MATRIX) {
        AddMatrix(static_cast<GridSpottingMatrix&>(*entry), path);
        return;
    }
    if (entry->GetType() != GridEntry::FIELD_MATRIX) return;
    auto& matrix = static_cast<GridFieldMatrix&>(*entry);
    const SV::String prefix = MatrixPrefix(matrix);
    const bool globalLabel = m_mode == SetNameVisitor::MODE_GLOBAL_LABEL;
    const bool positions = m_mode == SetNameVisitor::MODE_HIERARCHIC_POSITION;
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        Ancestor a{matrix.GetLevel(), prefix, SV::String(), Position(-1, -1), false};
        if (positions && matrix.GetInfo()) {
            a.logic = Position(i / matrix.GetCols(), i % matrix.GetCols());
            matrix.GetInfo()->MatrixToLogic(a.logic);
            a.hasLogic = true;
        } else if (globalLabel || m_mode == SetNameVisitor::MODE_HIERARCHIC_LABEL ||
                   m_mode == SetNameVisitor::MODE_LABELS_AND_POSITION) {
            a.label = FieldLabel(m_mode, matrix, i, prefix);
        }
        path.push_back(std::move(a));
        Walk(*matrix.begin(i), path);
        path.pop_back();
    }
}

bool NameTableIndex::LevelKey(const std::vector<Ancestor>& path, std::string& key) const
{
    const SetNameVisitor probe(m_flags);
    const Ancestor* slots[2] = {nullptr, nullptr};
    const bool positions = m_mode == SetNameVisitor::MODE_HIERARCHIC_POSITION;
    for (const Ancestor& a : path) {
        if (!probe.ComparesLevel(a.level)) continue;
        // A compared matrix without description finds no position.
        if (positions && !a.hasLogic) return false;
        const Ancestor*& slot = slots[SetNameVisitor::LevelSlot(a.level)];
        if (slot && (slot->label != a.label || slot->logic != a.logic)) return false;
        slot = &a;
    }
    key.clear();
    key += char((slots[0] ? 1 : 0) | (slots[1] ? 2 : 0));
    for (const Ancestor* a : slots) {
        if (!a) continue;
        if (m_mode == SetNameVisitor::MODE_HIERARCHIC_POSITION)
            AppendPart(key, a->logic);
        else
            AppendPart(key, a->label.View());
    }
    return true;
}

void NameTableIndex::AddMatrix(GridSpottingMatrix& matrix, const std::vector<Ancestor>& path)
{
    const short rows = matrix.GetRows(), cols = matrix.GetCols();
    if (m_mode == SetNameVisitor::MODE_EVERY_SPOT) {
        for (short r = 0; r < rows; ++r)
            for (short c = 0; c < cols; ++c)
                m_all.push_back(matrix.Dot(r, c));
        return;
    }
    const std::shared_ptr<SpottingMatrixInfo>& info = matrix.GetInfo();
    if (!info) return;
    const GridMatrixInfo& description = *info;
    std::string key;
    switch (m_mode) {
    case SetNameVisitor::MODE_GLOBAL_POSITION: {
        if (!description.GetGlobalOrientation()) return;
        const auto total = matrix.GetTotalIndex();
        for (short r = 0; r < rows; ++r)
            for (short c = 0; c < cols; ++c) {
                Position p(r + total.A(), c + total.B());
                description.GlobalOrientationMatrixToLogic(p);
                key.clear();
                AppendPart(key, p);
                m_dots[key].push_back(matrix.Dot(r, c));
            }
        return;
    }
    case SetNameVisitor::MODE_HIERARCHIC_LABEL:
    case SetNameVisitor::MODE_HIERARCHIC_POSITION:
    case SetNameVisitor::MODE_LABELS_AND_POSITION: {
        std::string levels;
        if (!LevelKey(path, levels)) return;
        m_signatures |= uint8_t(1u << uint8_t(levels[0]));
        for (short r = 0; r < rows; ++r)
            for (short c = 0; c < cols; ++c) {
                key = levels;
                if (m_mode == SetNameVisitor::MODE_HIERARCHIC_LABEL) {
                    const SV::String label = description.GetLabelText(r, c, true, true);
                    if (label.IsEmpty()) continue;
                    AppendPart(key, Upper(label));
                } else {
                    Position p(r, c);
                    description.MatrixToLogic(p);
                    AppendPart(key, p);
                }
                m_dots[key].push_back(matrix.Dot(r, c));
            }
        return;
    }
    default:
        break;
    }
    // The global label.
    if (m_flags & SetNameVisitor::GLOBAL_LABELING) {
        const GridMatrixInfo* labeling = description.GetGlobalLabeling();
        if (!labeling) return;
        std::unordered_set<std::string> seen;
        for (short r = 0; r < rows; ++r)
            for (short c = 0; c < cols; ++c) {
                std::string label = Upper(GlobalLabel(*labeling, GlobalCell(matrix, r, c)));
                // Only the first spot of a label in each matrix.
                if (label.empty() || !seen.insert(label).second) continue;
                m_dots[label].push_back(matrix.Dot(r, c));
            }
        return;
    }
    const uint32_t visit = uint32_t(m_visits.size());
    m_visits.push_back({&matrix, BlockPrefix(matrix), path});
    const SV::String& prefix = m_visits.back().prefix;
    if (!prefix.IsEmpty()) m_blocks[prefix.StdString()].push_back(visit);
    for (short r = 0; r < rows; ++r)
        for (short c = 0; c < cols; ++c) {
            const SV::String pre = description.GetPreLabelText(r, c, true) + prefix;
            const std::string a = Upper(pre + description.GetPostLabelText(r, c, false));
            const std::string b = Upper(pre + description.GetPostLabelText(r, c, true));
            GridDot* dot = matrix.Dot(r, c);
            if (!a.empty()) m_spelled[a].emplace_back(visit, dot);
            if (b != a && !b.empty()) m_spelled[b].emplace_back(visit, dot);
        }
}

bool NameTableIndex::AncestorsPass(const MatrixVisit& visit, std::string_view label) const
{
    for (const Ancestor& a : visit.ancestors)
        if (!EmptyOrOccurs(a.prefix.View(), label) || !EmptyOrOccurs(a.label.View(), label))
            return false;
    return true;
}

int32_t NameTableIndex::Apply(SetNameVisitor& visitor) const
{
    int32_t sum = 0;
    auto visitAll = [&](const std::vector<GridDot*>* dots) {
        if (dots)
            for (GridDot* d : *dots)
                sum += visitor.VisitDot(*d);
    };
    auto find = [&](const std::string& key) -> const std::vector<GridDot*>* {
        const auto it = m_dots.find(key);
        return it == m_dots.end() ? nullptr : &it->second;
    };
    std::string key;
    switch (m_mode) {
    case SetNameVisitor::MODE_EVERY_SPOT:
        visitAll(&m_all);
        return sum;
    case SetNameVisitor::MODE_GLOBAL_POSITION:
        AppendPart(key, visitor.GetPosition(0));
        visitAll(find(key));
        return sum;
    case SetNameVisitor::MODE_HIERARCHIC_LABEL:
    case SetNameVisitor::MODE_HIERARCHIC_POSITION:
    case SetNameVisitor::MODE_LABELS_AND_POSITION: {
        const bool labels = m_mode != SetNameVisitor::MODE_HIERARCHIC_POSITION;
        if (m_mode == SetNameVisitor::MODE_HIERARCHIC_LABEL && visitor.GetLabel(2).IsEmpty())
            return 0;
        for (uint8_t signature = 0; signature < 4; ++signature) {
            if (!(m_signatures & (1u << signature))) continue;
            key.clear();
            key += char(signature);
            for (int slot = 0; slot < 2; ++slot) {
                if (!(signature & (1 << slot))) continue;
                if (labels)
                    AppendPart(key, visitor.GetLabel(slot).View());
                else
                    AppendPart(key, visitor.GetPosition(slot));
            }
            if (m_mode == SetNameVisitor::MODE_HIERARCHIC_LABEL)
                AppendPart(key, Upper(visitor.GetLabel(2)));
            else
                AppendPart(key, visitor.GetPosition(2));
            visitAll(find(key));
        }
        return sum;
    }
    default:
        break;
    }
    const SV::String& label = visitor.GetLabel(0);
    if (label.IsEmpty()) return 0;
    if (m_flags & SetNameVisitor::GLOBAL_LABELING) {
        visitAll(find(Upper(label)));
        return sum;
    }
    // Whole blocks whose label the line gives exactly.
    if (const auto it = m_blocks.find(label.StdString()); it != m_blocks.end())
        for (uint32_t v : it->second) {
            const MatrixVisit& visit = m_visits[v];
            if (!AncestorsPass(visit, label.View())) continue;
            GridSpottingMatrix& m = *visit.matrix;
            for (GridDot* d = m.begin(); d != m.end(); ++d)
                sum += visitor.VisitDot(*d);
        }
    // Single spots by their spelled labels.
    if (const auto it = m_spelled.find(Upper(label)); it != m_spelled.end())
        for (const auto& [v, dot] : it->second) {
            const MatrixVisit& visit = m_visits[v];
            if (visit.prefix == label) continue; // named as a whole block above
            if (!visit.prefix.IsEmpty() && !EmptyOrOccurs(visit.prefix.View(), label.View()))
                continue;
            if (!AncestorsPass(visit, label.View())) continue;
            sum += visitor.VisitDot(*dot);
        }
    return sum;
}

// --------------------------------------------------------------- importer

NameTableImporter::NameTableImporter(GridArray& grid, const ImportNameTableInfo& info,
                                     std::function<void()> linksChanged)
    : m_grid(grid), m_info(info), m_linksChanged(std::move(linksChanged))
{
}

uint16_t NameTableImporter::ModeFlags(const GridArray& grid, short mode)
{
    const auto levels = [&grid] {
        uint16_t flags = 0;
        const int32_t fields = grid.HasLevel(1, true) ? grid.GetEntryCount(1, 0) : 0;
        if (fields > 1) flags |= SetNameVisitor::MANY_FIELDS;
        if (grid.HasLevel(2, true) && grid.GetEntryCount(2, 0) > fields)
            flags |= SetNameVisitor::MANY_BLOCKS;
        return flags;
    };
    switch (mode) {
    case ImportNameTableInfo::MODE_GLOBAL_POSITION:
        return SetNameVisitor::MODE_GLOBAL_POSITION;
    case ImportNameTableInfo::MODE_HIERARCHIC_LABEL:
        return uint16_t(SetNameVisitor::MODE_HIERARCHIC_LABEL | levels());
    case ImportNameTableInfo::MODE_HIERARCHIC_POSITION:
        return uint16_t(SetNameVisitor::MODE_HIERARCHIC_POSITION | levels());
    default:
        return uint16_t(SetNameVisitor::MODE_GLOBAL_LABEL |
                        (grid.IsGlobalLabeling() ? SetNameVisitor::GLOBAL_LABELING : 0));
    }
}

bool NameTableImporter::ParseLine(std::string_view line, const ImportNameTableInfo& info,
                                  SetNameVisitor& visitor)
{
    const char separator = info.GetDelimiterChar();
    const uint16_t flags = visitor.GetFlags();
    for (int r = 0; r < ImportNameTableInfo::LINK_COUNT; ++r)
        if (flags & (1u << r))
            visitor.SetValue(r, SV::String(WithoutQuotes(Token(
                                    line, info.GetLink(ImportNameTableInfo::Link(r)).column,
                                    separator))));
    auto token = [&](ImportNameTableInfo::Column c) {
        return Token(line, info.GetColumn(c), separator);
    };
    // A 1-based number pair of the file as a 0-based position.
    auto position = [&](ImportNameTableInfo::Column column, ImportNameTableInfo::Column row,
                        Position& out) {
        int32_t c = 0, r = 0;
        if (!LeadingNumber(token(column), c) || !LeadingNumber(token(row), r)) return false;
        out = Position(r - 1, c - 1);
        return true;
    };
    using Info = ImportNameTableInfo;
    Position p;
    switch (visitor.GetMode()) {
    case SetNameVisitor::MODE_GLOBAL_POSITION:
        if (!position(Info::COL_COLUMN_INDEX, Info::COL_ROW_INDEX, p)) return false;
        visitor.SetPosition(0, p);
        return true;
    case SetNameVisitor::MODE_HIERARCHIC_LABEL:
        if (flags & SetNameVisitor::MANY_FIELDS)
            visitor.SetLabel(0, SV::String(token(Info::COL_FIELD_LABEL)));
        if (flags & SetNameVisitor::MANY_BLOCKS)
            visitor.SetLabel(1, SV::String(token(Info::COL_BLOCK_LABEL)));
        visitor.SetLabel(2, SV::String(token(Info::COL_SPOT_LABEL)));
        return true;
    case SetNameVisitor::MODE_HIERARCHIC_POSITION:
        if (flags & SetNameVisitor::MANY_FIELDS) {
            if (!position(Info::COL_FIELD_COLUMN, Info::COL_FIELD_ROW, p)) return false;
            visitor.SetPosition(0, p);
        }
        if (flags & SetNameVisitor::MANY_BLOCKS) {
            if (!position(Info::COL_BLOCK_COLUMN, Info::COL_BLOCK_ROW, p)) return false;
            visitor.SetPosition(1, p);
        }
        if (!position(Info::COL_SPOT_COLUMN, Info::COL_SPOT_ROW, p)) return false;
        visitor.SetPosition(2, p);
        return true;
    default:
        visitor.SetLabel(0, SV::String(token(Info::COL_LABEL)));
        return true;
    }
}

NameTableImportResult NameTableImporter::Run(const SV::String& file,
                                             std::array<UrlLink, 5>& savedLinks,
                                             const std::function<void()>& beforeNames,
                                             XProgress* progress, Matching matching)
{
    NameTableImportResult result;
    const int handle = openFile(file, XFILE_READ | XFILE_DENYWRITE);
    if (handle < 0) {
        result.error = XERR_OPEN;
        return result;
    }
    GridArray& grid = m_grid;
    for (int i = 0; i < 5; ++i)
        savedLinks[size_t(i)] = grid.GetUrlLink(i);
    uint16_t flags = 0;
    for (int r = 0; r < ImportNameTableInfo::LINK_COUNT; ++r) {
        const ImportNameTableInfo::LinkRecord& link = m_info.GetLink(ImportNameTableInfo::Link(r));
        if (link.column < 0) continue;
        flags |= uint16_t(1u << r);
        grid.SetUrlLink(r + 1, UrlLink(link.header, link.pattern));
    }
    if (m_linksChanged) m_linksChanged();
    flags |= ModeFlags(grid, m_info.GetMode());
    if (beforeNames) beforeNames();

    std::unique_ptr<NameTableIndex> index;
    if (matching == Matching::INDEX) index = std::make_unique<NameTableIndex>(grid, flags);
    SetNameVisitor visitor(flags);
    std::string line;
    FileLineReader lines(handle);
    for (;;) {
        const unsigned short end = lines.Next(line);
        if (end == XFILE_LINE_TOO_LONG) {
            result.error = XERR_BADDATA;
            break;
        }
        if (end == 0xFFFF && line.empty()) break;
        if (progress && !progress->IncrProgress(1)) {
            result.cancelled = true;
            break;
        }
        if (!line.empty() && ParseLine(line, m_info, visitor)) {
            const int32_t n = index ? index->Apply(visitor) : grid.Accept(visitor);
            if (n > 0) ++result.lines;
        }
        if (end == 0xFFFF) break;
    }
    (void)closeFile(handle);
    return result;
}

// ---------------------------------------------------------------- command

ImportNameTableCommand::ImportNameTableCommand(XData& data, GridDocData* table,
                                               const SV::String& file, ImportNameTableInfo* info)
    : ArrayModifyCommand(data, table, true), m_file(file), m_info(info)
{
    EnableUndo(SV::String("Import name table"), true, true);
}

ImportNameTableCommand::~ImportNameTableCommand() = default;

int32_t ImportNameTableCommand::Import()
{
    GridDocData* table = GetTable();
    if (!table || !m_info) return 0;
    XApp* app = XApp::Get();
    const int32_t spots = table->GetArrayData().GetEntryCount(3, 0);
    XProgress* progress =
        app ? app->BeginProgress(SV::String("Importing name table..."), spots, 7) : nullptr;
    NameTableImporter importer(table->GetArrayData(), *m_info,
                               [table] { table->InitHeaderUrl(); });
    const NameTableImportResult result =
        importer.Run(m_file, m_links, [this] { SaveSnapshot(); }, progress);
    if (app && progress) app->EndProgress(progress);
    if (result.error == XERR_OPEN) return 0;
    if (result.lines == 0) {
        // Nothing named: the links go back, as no undo entry will.
        SwapLinks();
        table->InitHeaderUrl();
    }
    if (result.error != XERR_NONE) XErrorMessage(result.error, m_file.GetStr());
    return result.lines;
}

bool ImportNameTableCommand::DoAction()
{
    GridDocData* table = GetTable();
    if (!table || !m_info) return false;
    const GridData& grid = table->GetArrayData();
    const int32_t fields = grid.HasLevel(1, true) ? grid.GetEntryCount(1, 0) : 0;
    const bool manyFields = fields > 1;
    const bool manyBlocks = grid.HasLevel(2, true) && grid.GetEntryCount(2, 0) > fields;
    std::unique_ptr<DlgImportNameTable> dialog;
    {
        ArrayDialogResources resources;
        if (!resources.IsValid()) return false;
        dialog = std::make_unique<DlgImportNameTable>(SV::Application::GetAppWindow());
    }
    if (const XERROR e = dialog->Init(m_file, *m_info, manyFields, manyBlocks)) {
        XErrorMessage(e, m_file.GetStr());
        return false;
    }
    if (dialog->Execute() != SV::RET_OK) return false;
    dialog->Store(*m_info);
    dialog.reset();

    int32_t lines = 0;
    {
        ArrayWaitScope wait;
        lines = Import();
        if (lines > 0) table->UpdateChanges(CHG_IMPORTED);
    }
    if (lines == 0) {
        SV::ErrorBox box(SV::Application::GetAppWindow(), SV::WB_OK,
                         SV::String("Import name table doesn't fit in the array result table."));
        box.SetText(GetGUIName());
        (void)box.Execute();
    }
    return lines > 0;
}

void ImportNameTableCommand::SwapLinks()
{
    GridDocData* table = GetTable();
    if (!table) return;
    GridData& grid = table->GetArrayData();
    for (int i = 0; i < 5; ++i) {
        const UrlLink present = grid.GetUrlLink(i);
        grid.SetUrlLink(i, m_links[size_t(i)]);
        m_links[size_t(i)] = present;
    }
}

bool ImportNameTableCommand::Undo()
{
    SwapLinks();
    if (GridDocData* table = GetTable()) {
        table->InitHeaderUrl();
        table->UpdateChanges(CHG_LINKS);
    }
    RestoreSnapshot();
    return true;
}

bool ImportNameTableCommand::Redo()
{
    return Undo();
}
