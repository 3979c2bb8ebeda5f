/*
 * Turns an array list file, whose blocks are given in micrometres, into a grid template and places
 * that template on the evaluation's master image. A reader opens the file, turns each block record
 * into a spotting field and lets block groups join those fields into rasters, and the rasters into
 * one root field. The import command drives this: it loads the template, asks for a pixel size
 * where the image has none, starts the placement and then reads the file a second time for the
 * names. Spot count, shape lines and diameters add up in the reader from block to block, so one
 * reader serves one template.
 */
#include "modules/array-measurement/gal_import.h"

#include "array/display/grid_entry_editor.h"
#include "array/display/grid_template_overlay.h"
#include "array/grid/background_parameter.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_template_data.h"
#include "array/grid/normalisation_parameter.h"
#include "array/grid/reference_parameter.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/geometry/rounding.h"
#include "base/persist/file_io.h"
#include "base/persist/message_digest.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/window/x_doc_win.h"
#include "gui/gdi_util.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Point = GridRefEntry::Point;

// Spots of all blocks together, the largest outline coordinate, and the
// lines of all blocks' spot shapes together (the outer shape's diameter
// summed over the blocks).
constexpr int64_t kMaxSpots = GridTemplateData::MAX_SPOTS;
// Below 2^30 the width or height of an outline still fits into 32 bits, even where its left or top
// edge is slightly negative.
constexpr int64_t kMaxCoordinate = int64_t(1) << 30;
constexpr double kMaxShapeLines = double(1 << 22);

// The bound of a block field's outline.
struct Extent
{
    int32_t left, top, right, bottom;
};

Extent ExtentOf(const GridField& field)
{
    const GridRefEntry::Rect r = field.GetBound();
    return {r.Left(), r.Top(), r.Right(), r.Bottom()};
}

// The corners (left, top), (left, bottom), (right, bottom), (right, top).
void Corners(const Extent& e, Point corners[4])
{
    corners[0] = Point(e.left, e.top);
    corners[1] = Point(e.left, e.bottom);
    corners[2] = Point(e.right, e.bottom);
    corners[3] = Point(e.right, e.top);
}

// A whole text as a number; false for anything else.
bool ToNumber(const std::string& text, double& out)
{
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
    if (*first == '+') ++first;
    const auto result = std::from_chars(first, last, out);
    // std::from_chars stops at the first character that does not fit and also reads "inf" and
    // "nan". The end check refuses "12x", the finite check the other two. Leading blanks fail as
    // well, so callers strip them first.
    return result.ec == std::errc() && result.ptr == last && std::isfinite(out);
}

// The identifiers of the spotting descriptions of a field matrix's cells,
// stored in its repeat pattern, and (for blocks) the block number in its
// label pattern.
void NameCell(GridFieldMatrix& matrix, int32_t cell, const GridField& block)
{
    const std::shared_ptr<FieldMatrixInfo>& info = matrix.GetInfo();
    const std::shared_ptr<GridRefEntry>& child = block.GetEntry();
    // A cell without a block or outside the matrix is left as it is, without an error.
    if (!info || !child || cell < 0 || cell >= info->GetSize()) return;
    // Stays -1 when the block's entry has no info or is of neither type below.
    int32_t id = -1;
    if (child->GetType() == GridEntry::SPOTTING_MATRIX) {
        if (const auto& s = static_cast<const GridSpottingMatrix&>(*child).GetInfo())
            id = s->GetId();
    } else if (child->GetType() == GridEntry::FIELD_MATRIX) {
        if (const auto& f = static_cast<const GridFieldMatrix&>(*child).GetInfo()) id = f->GetId();
    }
    // Cells count row by row: with 4 columns, cell 6 is row 1, column 2.
    const short r = short(cell / info->GetCols()), c = short(cell % info->GetCols());
    (void)info->SetRepeatPatternEntry(r, c, PatternEntry(PatternEntry::TYPE_PLAIN, id, -1), true);
    // A cell holding a field matrix gets its repeat entry but no label; labels are for blocks of
    // spots.
    if (child->GetType() != GridEntry::SPOTTING_MATRIX) return;
    PatternInfo labels = info->GetLabelPattern();
    // The first labelled cell finds no label pattern yet and sizes one with an entry for each
    // cell; later cells fill in the same pattern. The changed pattern has to be set back on the
    // info below.
    if (!labels && !labels.Size(info->GetSize())) return;
    if (PatternEntry* e = labels.At(cell)) *e = PatternEntry(PatternEntry::TYPE_PLAIN, id, -1);
    info->SetLabelPattern(labels);
}

} // namespace

// ------------------------------------------------------------------ text

namespace GenePixText {

// Drops every double quote, not just an enclosing pair, so a"b"c becomes abc. Text without a quote
// comes back unchanged.
std::string WithoutQuotes(const std::string& text)
{
    const size_t first = text.find('"');
    if (first == std::string::npos) return text;
    std::string out(text, 0, first);
    out.reserve(text.size());
    for (size_t i = first + 1; i < text.size(); ++i)
        if (text[i] != '"') out += text[i];
    return out;
}

// Strips blanks and tabs at both ends and keeps those inside. A text of nothing but blanks becomes
// empty, since the second loop stops where the first one ended.
std::string Trimmed(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    return text.substr(a, b - a);
}

// Removes inner blanks and tabs too: "1 200" becomes "1200", which ToNumber would otherwise
// refuse.
std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// Gives one field more than there are separators, so empty fields keep their place: "a,,b" yields
// three fields and an empty text yields one empty field. Callers rely on this when they check the
// field count.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Folds the ASCII letters a to z only and does not depend on the locale; any other byte has to
// match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

} // namespace GenePixText

using namespace GenePixText;

// ------------------------------------------------------------ commands

LoadArrayTemplateCommand::~LoadArrayTemplateCommand() = default;

// Returns false before anything is opened when the evaluation lacks its grid data, a master image
// view or the master's window. The pixel size is in millimetres; zero or less leaves the
// resolution in the editor as it is.
bool LoadArrayTemplateCommand::PlaceTemplate(GridTemplateData& data, double pixelSize)
{
    XData& evaluation = GetData();
    GridDocData* table = GetGridDocData(&evaluation);
    auto* master = dynamic_cast<OutputView*>(evaluation.GetDocData(evaluation.GetMasterId()));
    XDocWin* window = evaluation.GetDocWindow(evaluation.GetMasterId());
    if (!table || !master || !window) return false;
    ShowPlacementPanels();
    (void)data.EditTemplate(master->GetOutput(), table->GetOverlayHandler(), window);
    // The editor is fetched back from the window once the placement has been started. If a
    // different editor or none runs there, the cast gives null and the pixel size is not applied.
    auto* editor = dynamic_cast<GridTemplateEditor*>(window->GetXEditor());
    if (pixelSize > 0 && editor) {
        if (auto* placed = static_cast<TemplatePositionInfo*>(editor->GetData())) {
            // The position info is changed in a copy and handed back through SetData, so the
            // editor receives the new resolution as a regular change.
            TemplatePositionInfo info = *placed;
            info.SetAppliedResolution(ResUnit(XUNIT_MM, pixelSize, pixelSize));
            (void)editor->SetData(&info);
            if (XApp* app = XApp::Get()) {
                // Both controls are addressed because either may be the one that shows the
                // placement's fields.
                app->MsgToXId(XID_ARRAY_DEFINITION, XID_ARRAY_RESULTS, 1005, 0, &evaluation);
                app->MsgToXId(XID_ARRAY_MEASUREMENT, XID_ARRAY_RESULTS, 1005, 0, &evaluation);
            }
        }
    }
    return true;
}

// ------------------------------------------------------------ pixel size

DlgImagePixelSize::DlgImagePixelSize(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_text(this, SV::ResId(1)),
      m_label(this, SV::ResId(2)), m_field(this, SV::ResId(1)), m_unit(this, SV::ResId(3)),
      m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    // The controls above read their parts from the dialog's resource, so it is released only after
    // all of them have been built.
    FreeResource();
    if (parent) GdiUtil::CenterOnParent(*this);
}

DlgImagePixelSize::~DlgImagePixelSize() = default;

// The formatter returns the field's digits as a whole number: 100 stands for 10.0 micrometres and
// gives 0.01 mm, the unit PlaceTemplate expects.
double DlgImagePixelSize::GetMillimetres() const
{
    // Tenths of a micrometre.
    return double(m_field.SV::NumericFormatter::GetValue()) / 10000.0;
}

void LoadArrayTemplateCommand::ShowPlacementPanels()
{
    // The placement's fields are panels of the definition and measurement
    // controls: with neither shown, the definition control opens, as if
    // chosen from the Evaluation menu.
    XApp* app = XApp::Get();
    if (!app) return;
    // An active control that is hidden does not count, nor does a visible one of another kind; in
    // both cases the definition control is opened.
    const XControl* active = app->ActiveXCtl();
    if (active && active->IsVisible() &&
        (active == app->XCtlAtXId(XID_ARRAY_DEFINITION) ||
         active == app->XCtlAtXId(XID_ARRAY_MEASUREMENT)))
        return;
    // The result is ignored: the placement goes on even if the control cannot be opened.
    if (XControl* definition = app->XCtlAtXId(XID_ARRAY_DEFINITION))
        (void)app->AcquireXCtl(definition->GetFirstMenuId());
}

// When the load gives no template, the command fails before the evaluation is touched.
bool LoadArrayTemplateCommand::DoAction()
{
    const std::unique_ptr<GridTemplateData> data = LoadTemplate();
    return data && PlaceTemplate(*data);
}

ImportGenePixArrayListCommand::ImportGenePixArrayListCommand(XData& data,
                                                             const SV::String& fileName)
    : LoadArrayTemplateCommand(data), m_fileName(fileName)
{
}

ImportGenePixArrayListCommand::~ImportGenePixArrayListCommand() = default;

std::unique_ptr<GridTemplateData> ImportGenePixArrayListCommand::LoadTemplate()
{
    GenePixArrayListReader reader;
    std::unique_ptr<GridTemplateData> data = reader.ReadTemplate(m_fileName);
    // Copied out because the reader ends with this method, while DoAction needs the diameters
    // after the placement. They are taken over even when reading failed; the last diameter is 0
    // then.
    m_diameters = reader.GetBlockDiameters();
    m_lastDiameter = data ? data->GetSpotDiameter() : 0;
    return data;
}

// Builds the notice shown after an import, or an empty text when there are fewer than two
// different diameters. Three diameters read like "100 µm, 150 µm and 200 µm".
SV::String ImportGenePixArrayListCommand::MixedDiametersText(const SV::String& fileName,
                                                             const std::vector<double>& diameters,
                                                             double last)
{
    if (diameters.size() < 2) return SV::String();
    // The escape is the Latin-1 micro sign; it ends before the "m" because m is no hexadecimal
    // digit. The cast loses nothing, as ReadBlock stores whole diameters.
    const auto um = [](double d) { return std::to_string(int64_t(d)) + " \xB5m"; };
    std::string list;
    for (size_t i = 0; i < diameters.size(); ++i) {
        if (i > 0) list += i + 1 == diameters.size() ? " and " : ", ";
        list += um(diameters[i]);
    }
    std::string text = "The blocks of the array list \"" +
                       SV::DirEntry(fileName).GetName().StdString() +
                       "\" have spots of different diameters: " + list + ".\n";
    text += "The slide's Diameter, Dia. max and Dia. min (Settings > Alignment) follow the last "
            "block's " +
            um(last) +
            " for every spot: set them there to the spots you measure, or evaluate the blocks "
            "of one diameter at a time.";
    return SV::String(text.c_str());
}

bool ImportGenePixArrayListCommand::DoAction()
{
    {
        // The template data lives in this inner scope and is freed before the name pass below
        // opens the file again.
        const std::unique_ptr<GridTemplateData> data = LoadTemplate();
        if (!data) return false;
        // The list's micrometres need the image's pixel size.
        XData& evaluation = GetData();
        auto* master = dynamic_cast<OutputView*>(evaluation.GetDocData(evaluation.GetMasterId()));
        double pixelSize = 0;
        // These are the conditions PlaceTemplate checks itself. Testing them first keeps the user
        // from being asked for a pixel size when the placement would fail anyway.
        const bool placeable = master && GetGridDocData(&evaluation) &&
                               evaluation.GetDocWindow(evaluation.GetMasterId());
        // Written as a negation so that a size that is not a number also leads to the question.
        if (placeable && !(master->GetOutput().GetPixelSize() > 0)) {
            // Declared outside the inner block because the resources are needed while the dialog
            // is built, but are given back before it runs.
            std::unique_ptr<DlgImagePixelSize> dialog;
            {
                ArrayDialogResources resources;
                if (!resources.IsValid()) return false;
                dialog = std::make_unique<DlgImagePixelSize>(SV::Application::GetAppWindow());
            }
            // Cancelling ends the command before anything has been placed.
            if (dialog->Execute() != SV::RET_OK) return false;
            pixelSize = dialog->GetMillimetres();
        }
        // The list brings the slides' normalisation (a trimmed data range)
        // unless the user chose one.
        const GridDocData* table = GetGridDocData(&GetData());
        if (table && table->IsNormalisationChosen())
            data->SetNormalisationParameter(table->GetArrayData().GetNormalisationParameter());
        if (!PlaceTemplate(*data, pixelSize)) return false;
    }
    // The names need a pass of their own with a new reader, which starts again at the top of the
    // file. Its result is ignored, so a template that has been placed stays even if the names
    // cannot be read.
    GenePixArrayListReader names;
    (void)names.ImportNames(m_fileName, GetData());
    const SV::String mixed = MixedDiametersText(m_fileName, m_diameters, m_lastDiameter);
    if (mixed.Len() > 0) {
        SV::InfoBox box(SV::Application::GetAppWindow(), SV::WB_OK, mixed);
        box.SetText(SV::String("GAL-File Template Import"));
        (void)box.Execute();
    }
    return true;
}

// ------------------------------------------------------------ block groups

bool BlockGroup::TryAdd(const Block& block)
{
    // Takes the block if it fits the raster built so far, and returns false otherwise without
    // changing the group. The first block always fits. Blocks should arrive by top, then left,
    // because gaps are measured to blocks already present on the left or above.
    if (!block) return false;
    if (m_blocks.empty()) {
        m_blocks.push_back(block);
        return true;
    }
    const Extent n = ExtentOf(*block);
    // Two blocks share a row when the vertical range of one lies within the other's. Ranges 0 to
    // 100 and 10 to 90 do, 0 to 100 and 50 to 150 do not.
    auto containsV = [&](const Extent& b) {
        return (b.top <= n.top && b.bottom >= n.bottom) || (n.top <= b.top && n.bottom >= b.bottom);
    };
    auto containsH = [&](const Extent& b) {
        return (b.left <= n.left && b.right >= n.right) || (n.left <= b.left && n.right >= b.right);
    };
    // The same row: the gap from the nearest block on its left.
    const Block* row = nullptr;
    for (const Block& b : m_blocks)
        if (containsV(ExtentOf(*b))) row = &b;
    if (row) {
        // Starts with the gap to the block last found in the row and shrinks it to the smallest
        // non-negative distance to any block's right edge.
        int64_t gap = int64_t(n.left) - ExtentOf(**row).right;
        for (const Block& b : m_blocks) {
            const int64_t d = int64_t(n.left) - ExtentOf(*b).right;
            if (d >= 0 && d < gap) gap = d;
        }
        // Once a gap is stored, m_minHGap is no larger than m_hGap, so the first test fails and
        // just an equal gap passes. With blocks at 0 to 100 and 120 to 220 the gap is 20: a third
        // block starting at 240 is taken, one starting at 250 is refused.
        if (!(m_hGap < m_minHGap || m_hGap == gap)) return false;
        m_hGap = int32_t(gap);
        m_minHGap = std::min(m_minHGap, m_hGap);
        m_blocks.push_back(block);
        return true;
    }
    // The same column: the gap from the nearest block above.
    const Block* column = nullptr;
    for (const Block& b : m_blocks)
        if (containsH(ExtentOf(*b))) column = &b;
    if (column) {
        int64_t gap = int64_t(n.top) - ExtentOf(**column).bottom;
        for (const Block& b : m_blocks) {
            const int64_t d = int64_t(n.top) - ExtentOf(*b).bottom;
            if (d >= 0 && d < gap) gap = d;
        }
        // The rule of the horizontal gap, applied downwards: the first vertical gap is adopted and
        // later ones have to equal it.
        if (!(m_vGap < m_minVGap || m_vGap == gap)) return false;
        m_vGap = int32_t(gap);
        m_minVGap = std::min(m_minVGap, m_vGap);
        m_blocks.push_back(block);
        return true;
    }
    // Diagonal to the only block: both gaps from the facing edges.
    if (m_blocks.size() != 1) return false;
    const Extent o = ExtentOf(*m_blocks.front());
    // With one block at 0 to 100 both ways, a block at 120 to 220 across and 150 to 250 down sets
    // the gaps to 20 and 50. Ranges that overlap without one containing the other give a negative
    // distance and are refused.
    const int64_t h = n.right <= o.left ? int64_t(o.left) - n.right : int64_t(n.left) - o.right;
    const int64_t v = n.bottom <= o.top ? int64_t(o.top) - n.bottom : int64_t(n.top) - o.bottom;
    if (h < 0 || v < 0) return false;
    m_hGap = m_minHGap = int32_t(h);
    m_vGap = m_minVGap = int32_t(v);
    m_blocks.push_back(block);
    return true;
}

// Derives the raster from the order of the blocks, builds a field matrix over their common outline
// and puts the blocks into its cells. Null for an empty group, for more rows or columns than a
// short holds, or when the matrix cannot be built.
std::shared_ptr<GridField> BlockGroup::MakeField() const
{
    if (m_blocks.empty()) return nullptr;
    Extent outline = ExtentOf(*m_blocks.front());
    int32_t rows = 1, cols = 1, count = 1;
    for (size_t k = 1; k < m_blocks.size(); ++k) {
        const Extent e = ExtentOf(*m_blocks[k]);
        const Extent p = ExtentOf(*m_blocks[k - 1]);
        outline.left = std::min(outline.left, e.left);
        outline.top = std::min(outline.top, e.top);
        outline.right = std::max(outline.right, e.right);
        outline.bottom = std::max(outline.bottom, e.bottom);
        // Each block is compared with the one before it. For a 2 by 2 raster of blocks 100 wide
        // and high with gaps of 20, the second block starts at 120 and raises the count to 2; the
        // third starts at 0, which opens row 2 and sets the columns to 2.
        const int64_t nextColumn = int64_t(p.right) + m_minHGap;
        if (e.left >= nextColumn) ++count;
        if (e.left < nextColumn || e.top >= int64_t(p.bottom) + m_minVGap) {
            ++rows;
            cols = std::max(cols, count);
            count = 1;
        }
    }
    const int32_t n = int32_t(m_blocks.size());
    // The last row's count never reaches cols in the loop. A single row of three blocks leaves it
    // with 1 row and 1 column, and (3 + 1 - 1) / 1 gives the 3 columns. The division rounds up so
    // that every block finds a cell.
    if (int64_t(rows) * cols < n) cols = (n + rows - 1) / rows;
    if (rows > std::numeric_limits<short>::max() || cols > std::numeric_limits<short>::max())
        return nullptr;

    auto info = std::make_shared<FieldMatrixInfo>(short(rows), short(cols));
    // One tip is enough because TryAdd lets a single gap width into a group. A raster of one
    // column has no gap to describe.
    if (cols > 1) {
        FieldMatrixInfo::FieldTips tips;
        tips.AddEntry(FieldMatrixInfo::Tip(0, m_hGap));
        info->SetColTips(tips);
    }
    if (rows > 1) {
        FieldMatrixInfo::FieldTips tips;
        tips.AddEntry(FieldMatrixInfo::Tip(0, m_vGap));
        info->SetRowTips(tips);
    }
    // The grid's coordinates are micrometres: one unit is 0.001 mm.
    info->SetResolution(XUNIT_MM, 0.001, 0.001);
    (void)info->InitRepeatPattern(true);
    NumerationInfo numeration = info->GetNumeration();
    numeration.SetLabelCode(5);
    info->SetNumeration(numeration);
    info->InitInfo();

    auto field = std::make_shared<GridField>(0);
    Point corners[4];
    Corners(outline, corners);
    field->Rearange(corners, true);
    if (!field->SetFieldMatrix(info, nullptr)) return nullptr;
    const std::shared_ptr<GridRefEntry>& child = field->GetEntry();
    if (!child || child->GetType() != GridEntry::FIELD_MATRIX) return nullptr;
    auto& matrix = static_cast<GridFieldMatrix&>(*child);
    // With as many blocks as cells, block n goes straight into cell n. This relies on the blocks
    // having been added row by row, as BuildTemplate sorts them.
    if (int64_t(rows) * cols == n) {
        for (int32_t u = 0; u < n; ++u) {
            if (!matrix.SetField(u, *m_blocks[size_t(u)])) return nullptr;
            NameCell(matrix, u, *m_blocks[size_t(u)]);
        }
    } else {
        // Cells in order take the blocks in order where a cell lies within
        // the current block's bound.
        size_t current = 0;
        for (int32_t u = 0; u < matrix.GetSize() && current < m_blocks.size(); ++u) {
            const GridRefEntry::Rect cell = matrix.begin(u)->GetBound();
            const GridRefEntry::Rect bound = m_blocks[current]->GetBound();
            // A cell belongs to the current block when both its corners lie within the block's
            // bound; other cells stay empty as holes. Cells and blocks only move forward, so a
            // block that matches no cell also holds up those after it. BuildTemplate checks for
            // that afterwards.
            if (!bound.IsInside(cell.TopLeft()) || !bound.IsInside(cell.BottomRight())) continue;
            if (!matrix.SetField(u, *m_blocks[current])) return nullptr;
            NameCell(matrix, u, *m_blocks[current]);
            ++current;
        }
    }
    field->SelectAll();
    return field;
}

// ------------------------------------------------------------ the reader

GenePixArrayListReader::GenePixArrayListReader() = default;

// Closes a file still open when the reader goes away; -1 marks that there is none.
GenePixArrayListReader::~GenePixArrayListReader()
{
    if (m_file >= 0) (void)closeFile(m_file);
}

// Gives the next line that is not empty, with its quotes. False means the end of the file or an
// error; callers tell the two apart by m_readError, which is set for a line that is too long.
bool GenePixArrayListReader::ReadLine(std::string& line)
{
    line.clear();
    if (m_file < 0 || !m_lines) return false;
    for (;;) {
        const unsigned short end = m_lines->Next(m_raw, MAX_LINE);
        if (end == XFILE_LINE_TOO_LONG) {
            m_readError = XERR_BADDATA;
            return false;
        }
        // The last line may lack a line end: 0xFFFF with text in the buffer is still a line, and
        // without text it is the end.
        if (end == 0xFFFF && m_raw.empty()) return false;
        // The digest is updated before empty lines are skipped below, because it covers them and
        // all line ends as well.
        if (m_digest) {
            // The watermark's own value does not take part in the digest.
            const std::string parsed = WithoutQuotes(m_raw);
            const size_t equals = parsed.find('=');
            if (equals != std::string::npos && parsed.compare(0, equals, "Watermark") == 0) {
                const size_t next = parsed.find('=', equals + 1);
                m_watermark = SV::String(parsed
                                             .substr(equals + 1, next == std::string::npos
                                                                     ? std::string::npos
                                                                     : next - equals - 1)
                                             .c_str());
                // The value is overwritten in place up to the closing quote or the end of the
                // line, so the length stays the same: "Watermark=AB12" enters the digest as
                // "Watermark=XXXX". The returned line carries the X's too; the real value remains
                // in m_watermark.
                const size_t raw = m_raw.find('=');
                for (size_t i = raw + 1; i < m_raw.size() && m_raw[i] != '"'; ++i)
                    m_raw[i] = 'X';
            }
            m_digest->Update(m_raw.data(), uint32_t(m_raw.size()));
            static const char* const ends[] = {"\r", "\n", "\r\n"};
            // Codes 0, 1 and 2 index the line ends above. The end of the file has no line end to
            // add.
            if (end <= 2) m_digest->Update(ends[end], end == 2 ? 2 : 1);
        }
        if (!m_raw.empty()) {
            line = m_raw;
            return true;
        }
        if (end == 0xFFFF) return false;
    }
}

// Opens the file and reads its first two lines: the format mark with its version, then the counts
// of header records and data columns. On an error the file can stay open, so the caller still has
// to call Close.
XERROR GenePixArrayListReader::Open(const SV::String& fileName, bool withDigest)
{
    m_file = openFile(fileName, XFILE_READ | XFILE_DENYWRITE);
    if (m_file < 0) return XERR_OPEN;
    m_lines = std::make_unique<FileLineReader>(m_file);
    // The digest has to exist before the first ReadLine, since the format line belongs to it.
    if (withDigest) {
        m_digest.reset(MessageDigest::CreateMD5());
        if (!m_digest) return XERR_MEMORY;
    }
    std::string line;
    if (!ReadLine(line)) return m_readError != XERR_NONE ? m_readError : XERR_BADFORMAT;
    line = WithoutQuotes(line);
    if (line.size() <= 3 || line.compare(0, 3, "ATF") != 0) return XERR_BADFORMAT;
    // Blanks and tabs between mark and version are dropped, so "ATF 1.0" and "ATF", a tab and
    // "1.0" both give "1.0".
    const std::string version = WithoutBlanks(line.substr(3));
    if (version != "1" && version != "1.0") return XERR_NEWERVERSION;
    if (!ReadLine(line)) return m_readError != XERR_NONE ? m_readError : XERR_BADFORMAT;
    const std::vector<std::string> counts = Split(WithoutQuotes(line), '\t');
    double records = 0, columns = 0;
    // Both counts have to be whole and within 0 to 65535, or the casts to unsigned short below
    // would change them.
    if (counts.size() < 2 || !ToNumber(Trimmed(counts[0]), records) ||
        !ToNumber(Trimmed(counts[1]), columns) || records < 0 || columns < 0 || records > 65535 ||
        columns > 65535 || records != std::floor(records) || columns != std::floor(columns))
        return XERR_BADFORMAT;
    m_recordCount = static_cast<unsigned short>(records);
    m_columnCount = static_cast<unsigned short>(columns);
    m_description.SetFilename(fileName);
    return XERR_NONE;
}

// Stores a key that describes the array and returns true. False leaves the key to ReadHeader,
// which then tests it for a block record.
bool GenePixArrayListReader::ReadDescriptiveKey(const std::string& key, const std::string& value)
{
    const SV::String v(value.c_str());
    if (EqualsNoCase(key, "Supplier"))
        m_description.SetArraySupplier(v);
    else if (EqualsNoCase(key, "ArrayerSoftwareName"))
        m_description.SetArrayerSoftware(v);
    else if (EqualsNoCase(key, "ArrayerSoftwareVersion"))
        m_description.SetArrayerSoftwareVersion(v);
    else if (EqualsNoCase(key, "ArrayName"))
        m_description.SetArrayName(v);
    else if (EqualsNoCase(key, "ArrayRevision"))
        m_description.SetArrayRevision(v);
    else if (EqualsNoCase(key, "SlideBarCode"))
        m_description.SetSlideBarCode(v);
    else
        return false;
    return true;
}

XERROR GenePixArrayListReader::ReadHeader(GridTemplateData& data)
{
    std::string line;
    // The count refers to lines that are not empty, as ReadLine skips the others. A file that ends
    // before the announced number is refused.
    for (unsigned short k = 0; k < m_recordCount; ++k) {
        if (!ReadLine(line)) return m_readError != XERR_NONE ? m_readError : XERR_BADDATA;
        line = WithoutQuotes(line);
        // The first equals sign separates key and value, so a value may contain more of them. A
        // line without one is a key with an empty value; a key that no branch knows is passed
        // over.
        const size_t equals = line.find('=');
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? std::string() : Trimmed(line.substr(equals + 1));
        if (EqualsNoCase(key, "Type")) {
            if (!EqualsNoCase(value, "GenePix ArrayList V1.0")) return XERR_BADDATA;
        } else if (EqualsNoCase(key, "BlockCount") || EqualsNoCase(key, "URL") ||
                   EqualsNoCase(key, "Watermark")) {
            // Read by the name pass.
        } else if (EqualsNoCase(key, "BlockType")) {
            double type = -1;
            if (!ToNumber(value, type) || type != 0) return XERR_BADFORMAT;
        } else if (ReadDescriptiveKey(key, value)) {
        } else if (key.size() > 5 && EqualsNoCase(key.substr(0, 5), "Block") &&
                   std::all_of(key.begin() + 5, key.end(),
                               [](char c) { return c >= '0' && c <= '9'; })) {
            // "Block12" gives 12. The key has digits only after "Block", so the number cannot be
            // negative, and it is limited to what the short passed to ReadBlock can hold.
            int32_t number = 0;
            const auto r = std::from_chars(key.data() + 5, key.data() + key.size(), number);
            if (r.ec != std::errc() || number > std::numeric_limits<short>::max())
                return XERR_BADDATA;
            if (const XERROR e = ReadBlock(short(number), value, data)) return e;
        }
    }
    return XERR_NONE;
}

XERROR GenePixArrayListReader::ReadBlock(short block, const std::string& value,
                                         GridTemplateData& data)
{
    // The seven values are separated by commas or, failing that, by tabs.
    std::vector<std::string> parts = Split(value, ',');
    if (parts.size() != 7) parts = Split(value, '\t');
    if (parts.size() != 7) return XERR_BADDATA;
    double v[7];
    for (size_t i = 0; i < 7; ++i)
        if (!ToNumber(WithoutBlanks(parts[i]), v[i]) || !(v[i] > 0)) return XERR_BADDATA;
    // x, y, diameter, spots per row, horizontal spacing, rows, vertical
    // spacing; the counts whole.
    const double columns = v[3], rows = v[5];
    if (columns != std::floor(columns) || rows != std::floor(rows)) return XERR_BADDATA;
    // Checked in double, where the product cannot overflow, against the spots of all blocks read
    // so far.
    if (columns * rows + double(m_spots) > double(kMaxSpots) ||
        columns > std::numeric_limits<short>::max() || rows > std::numeric_limits<short>::max())
        return XERR_MEMORY;
    for (double d : {v[0], v[1], v[2], v[4], v[6]})
        if (d >= double(kMaxCoordinate)) return XERR_MEMORY;
    const int64_t x = GeometryRounding::RoundHalfAway(v[0]),
                  y = GeometryRounding::RoundHalfAway(v[1]);
    const int64_t hs = GeometryRounding::RoundHalfAway(v[4]),
                  vs = GeometryRounding::RoundHalfAway(v[6]);
    // x and y are the centre of the first spot, and the outline reaches half a spacing beyond the
    // outer spots. With x 1000, a spacing of 200 and 10 columns it runs from 900 to 1000 + 100 + 9
    // * 200 = 2900, which is 10 spacings wide.
    const int64_t left = x - hs / 2, top = y - vs / 2;
    const int64_t right = x + hs / 2 + (int64_t(columns) - 1) * hs;
    const int64_t bottom = y + vs / 2 + (int64_t(rows) - 1) * vs;
    // Tested while the values are still 64 bits wide; the outline below narrows them to 32.
    if (right >= kMaxCoordinate || bottom >= kMaxCoordinate) return XERR_MEMORY;

    // The spot radius, and the local widths with the background shape kept
    // within the largest spot shape.
    const double radius = (v[2] - 1) / 2;
    if (radius > SpottingMatrixInfo::MAX_RADIUS) return XERR_MEMORY;
    // A third of the smaller spacing, but no more than keeps radius + 2 * width within MAX_RADIUS.
    // Spacings of 200 and 180 give 60.
    const double width = std::min(std::min(v[4], v[6]) / 3.0,
                                  std::max(0.0, (SpottingMatrixInfo::MAX_RADIUS - radius) / 2));
    // The diameter of the outer shape: radius 50 and width 60 give 2 * (50 + 120) + 1 = 341 lines.
    // The radius is negative for a diameter below 1 and counts as 0 here.
    const double shapeLines = 2 * (std::max(radius, 0.0) + 2 * width) + 1;
    if (m_shapeLines + shapeLines > kMaxShapeLines) return XERR_MEMORY;
    m_shapeLines += shapeLines;

    auto info = std::make_shared<SpottingMatrixInfo>(short(rows), short(columns));
    info->SetId(block);
    info->SetSpotRadius(radius);
    info->SetMaxRadius(radius);
    NumerationInfo numeration = info->GetNumeration();
    numeration.SetLabelCode(0x1101);
    numeration.SetPrefix(SV::String("-;,"));
    info->SetNumeration(numeration);
    info->SetResolution(XUNIT_MM, 0.001, 0.001);
    info->SetShapeType(0);
    info->SetLocalWidths(width, width);
    if (!info->InitInfo()) return XERR_MEMORY;

    auto field = std::make_shared<GridField>(0);
    const Extent outline{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    Point corners[4];
    Corners(outline, corners);
    field->Rearange(corners, true);
    if (!field->SetSpotting(info, nullptr)) return XERR_MEMORY;
    field->SelectAll();
    m_spots += int64_t(rows) * int64_t(columns);
    // The radius turned back into a whole diameter: 50 gives 101. Each block overwrites the
    // template's value, so the last block's remains, which is what MixedDiametersText tells the
    // user.
    data.SetSpotDiameter(std::floor(2 * radius + 1 + 0.5));
    // Collects each diameter once, in the order of first appearance. Comparing doubles for
    // equality works because the values are whole.
    if (std::find(m_diameters.begin(), m_diameters.end(), data.GetSpotDiameter()) ==
        m_diameters.end())
        m_diameters.push_back(data.GetSpotDiameter());
    data.AddSpottingMatrix(field);
    return XERR_NONE;
}

// Sets the template's defaults and then builds its grid in two levels: blocks into field matrices,
// and field matrices into one root. Needs the blocks that ReadHeader has added to the template.
XERROR GenePixArrayListReader::BuildTemplate(const SV::String& fileName, GridTemplateData& data)
{
    const GridFieldList& blocks = data.GetSpottingMatrixList();
    if (blocks.GetCount() == 0) return XERR_BADDATA;
    data.SetResUnit(ResUnit(XUNIT_MM, 0.001, 0.001));

    DrawLabelParameter label = data.GetDrawLabelParameter();
    label.SetFontSize(SV::T_SIZE<short>(0, 4));
    label.SetMode(0x4F);
    data.SetDrawLabelParameter(label);

    // Settings suited to slides.
    BackgroundParameter background = data.GetBackgroundParameter();
    // Each parameter here is a local copy, and so are its parts: a change counts once the part is
    // set back on the parameter and the parameter on the template.
    background.SetMode(BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
    BackgroundParameter::BkgByLocalParameter local = background.GetBkgByLocalParameter();
    local.SetWidth(20.0);
    local.SetInflate(0.0);
    local.SetValueMode(1);
    background.SetBkgByLocalParameter(local);
    BackgroundParameter::BkgByDotsParameter dots = background.GetBkgByDotsParameter();
    dots.SetUseEmptyDots(0);
    background.SetBkgByDotsParameter(dots);
    BackgroundParameter::BkgByLowestParameter lowest = background.GetBkgByLowestParameter();
    lowest.SetLowestDots(3);
    background.SetBkgByLowestParameter(lowest);
    data.SetBackgroundParameter(background);

    ReferenceParameter reference = data.GetReferenceParameter();
    reference.SetMode(ReferenceParameter::REFMODE_DATA_RANGE);
    ReferenceParameter::DataRangeParameter refRange = reference.GetDataRangeParameter();
    refRange.SetUpperLevel(0.1);
    refRange.SetLowerLevel(0.1);
    refRange.SetExcludeGuide(true);
    refRange.SetExcludeEmpty(true);
    reference.SetDataRangeParameter(refRange);
    data.SetReferenceParameter(reference);

    // The import command replaces this normalisation before placing the template if the user has
    // chosen one.
    NormalisationParameter normalisation = data.GetNormalisationParameter();
    normalisation.SetMethod(NormalisationParameter::METHOD_DATA_RANGE);
    NormalisationParameter::DataRangeParameter normRange = normalisation.GetDataRangeParameter();
    normRange.SetUpperLevel(0.1);
    normRange.SetLowerLevel(0.1);
    normRange.SetExcludeGuide(true);
    normRange.SetExcludeEmpty(true);
    normalisation.SetDataRangeParameter(normRange);
    data.SetNormalisationParameter(normalisation);

    FilterAlignmentParameter filter = data.GetFilterAlignmentParameter();
    filter.SetUsePattern(false);
    data.SetFilterAlignmentParameter(filter);

    const double diameter = data.GetSpotDiameter();
    SlideAlignmentParameter slide = data.GetSlideAlignmentParameter();
    slide.SetSegmentation(2);
    slide.SetLocalPositioning(true);
    slide.SetDoPositioning(true);
    slide.SetDoSegmentation(true);
    slide.SetSpotDiameter(int32_t(diameter));
    // A diameter of 101 gives a maximum of 152 (151.5 rounded up) and a minimum of 25 (25.25 cut
    // off).
    slide.SetMaxDiameter(GeometryRounding::RoundHalfAway(1.5 * diameter));
    slide.SetMinDiameter(int32_t(0.25 * diameter));
    data.SetSlideAlignmentParameter(slide);

    data.SetArrayName(TemplateNameOfFile(fileName));

    // The blocks by top, then left.
    std::vector<BlockGroup::Block> remaining;
    for (int32_t i = 0; i < blocks.GetCount(); ++i)
        remaining.push_back(blocks[i]);
    // TryAdd measures gaps to the left and upwards, and MakeField counts rows and fills cells in
    // this order, so both depend on the sort.
    std::stable_sort(remaining.begin(), remaining.end(),
                     [](const BlockGroup::Block& a, const BlockGroup::Block& b) {
                         const Extent x = ExtentOf(*a), y = ExtentOf(*b);
                         return x.top != y.top ? x.top < y.top : x.left < y.left;
                     });

    // First level: regular rasters of blocks, with their holes filled by
    // the nearest blocks left over.
    std::vector<std::shared_ptr<GridField>> matrices;
    // Every pass takes at least the first remaining block, because an empty group accepts it, so
    // the loop ends. Blocks with another gap wait for a later group.
    while (!remaining.empty()) {
        BlockGroup group;
        std::vector<BlockGroup::Block> rest;
        for (const BlockGroup::Block& b : remaining)
            if (!group.TryAdd(b)) rest.push_back(b);
        std::shared_ptr<GridField> matrixField = group.MakeField();
        if (!matrixField) return XERR_MEMORY;
        remaining = std::move(rest);
        // The cast holds because MakeField returns null unless the field's entry is a field
        // matrix.
        auto& matrix = static_cast<GridFieldMatrix&>(*matrixField->GetEntry());
        // Numbered from 1. The id has to be set before the second level, where NameCell stores it
        // in the root's repeat pattern.
        if (matrix.GetInfo()) matrix.GetInfo()->SetId(int32_t(matrices.size() + 1));
        // Every block of the group has its cell, or the template would lose
        // it.
        for (const BlockGroup::Block& b : group.GetBlocks()) {
            // Looks for the block's own entry object in the cells, not for one of equal position.
            bool placed = false;
            for (int32_t u = 0; u < matrix.GetSize() && !placed; ++u)
                placed = matrix.begin(u)->GetEntry() == b->GetEntry();
            if (!placed) return XERR_BADDATA;
        }
        // The cells the group left empty take the nearest blocks left over.
        for (int32_t u = 0; u < matrix.GetSize() && !remaining.empty(); ++u) {
            if (matrix.begin(u)->GetEntry()) continue;
            const Extent cell = ExtentOf(*matrix.begin(u));
            size_t best = remaining.size();
            int64_t distance = std::numeric_limits<int64_t>::max();
            for (size_t k = 0; k < remaining.size(); ++k) {
                const Extent b = ExtentOf(*remaining[k]);
                // A block that shares neither row nor column with the cell keeps the largest
                // distance and is never chosen. For a cell from 0 to 100 and a block from 130 to
                // 230 in its row, the distances are 30 and 230, and 30 counts.
                int64_t d = std::numeric_limits<int64_t>::max();
                const bool vertical = (b.top <= cell.top && b.bottom >= cell.bottom) ||
                                      (cell.top <= b.top && cell.bottom >= b.bottom);
                const bool horizontal = (b.left <= cell.left && b.right >= cell.right) ||
                                        (cell.left <= b.left && cell.right >= b.right);
                if (vertical)
                    d = std::min<int64_t>(std::llabs(int64_t(b.left) - cell.right),
                                          std::llabs(int64_t(b.right) - cell.left));
                if (horizontal)
                    d = std::min<int64_t>(
                        d, std::min<int64_t>(std::llabs(int64_t(b.top) - cell.bottom),
                                             std::llabs(int64_t(b.bottom) - cell.top)));
                // At equal distance the block that comes first by top, then left, wins.
                if (d < distance) {
                    distance = d;
                    best = k;
                }
            }
            // No block left over lines up with this cell, so it stays empty.
            if (best == remaining.size()) continue;
            if (!matrix.SetField(u, *remaining[best])) return XERR_MEMORY;
            NameCell(matrix, u, *remaining[best]);
            // Removed so that it is not placed twice; erasing keeps the others in the sorted order
            // the next group needs.
            remaining.erase(remaining.begin() + std::ptrdiff_t(best));
        }
        data.AddFieldMatrix(matrixField);
        matrices.push_back(matrixField);
    }

    // Second level: the field matrices in one raster.
    std::shared_ptr<GridField> root;
    // A single field matrix is the root itself, without an outer level around it.
    if (matrices.size() == 1) {
        root = matrices.front();
    } else {
        // The matrices are in the order they were built, which need not be that of their
        // positions.
        std::stable_sort(
            matrices.begin(), matrices.end(),
            [](const std::shared_ptr<GridField>& a, const std::shared_ptr<GridField>& b) {
                const Extent x = ExtentOf(*a), y = ExtentOf(*b);
                return x.top != y.top ? x.top < y.top : x.left < y.left;
            });
        BlockGroup group;
        // There is no further group to take what is left over here: a matrix that does not fit the
        // common raster fails the whole import.
        for (const std::shared_ptr<GridField>& m : matrices)
            if (!group.TryAdd(m)) return XERR_BADDATA;
        root = group.MakeField();
        if (!root) return XERR_MEMORY;
        const auto& matrix = static_cast<const GridFieldMatrix&>(*root->GetEntry());
        for (const std::shared_ptr<GridField>& m : matrices) {
            bool placed = false;
            for (int32_t u = 0; u < matrix.GetSize() && !placed; ++u)
                placed = matrix.begin(u)->GetEntry() == m->GetEntry();
            if (!placed) return XERR_BADDATA;
        }
    }
    root->InitGrid(15, 0, nullptr, nullptr);
    data.SetArrayData(*root);
    return XERR_NONE;
}

// Each step runs only if the one before succeeded, while the file is closed in any case. After an
// error the template may be partly filled and should be dropped, as the overload below does.
XERROR GenePixArrayListReader::ReadTemplate(const SV::String& fileName, GridTemplateData& data)
{
    XERROR e = Open(fileName, false);
    if (e == XERR_NONE) e = ReadHeader(data);
    if (e == XERR_NONE) e = BuildTemplate(fileName, data);
    (void)Close(false);
    return e;
}

std::unique_ptr<GridTemplateData> GenePixArrayListReader::ReadTemplate(const SV::String& fileName)
{
    auto data = std::make_unique<GridTemplateData>();
    const XERROR e = ReadTemplate(fileName, *data);
    if (e == XERR_NONE) return data;
    // Reports the error with the file's name here, so the caller just has to stop on null.
    XErrorMessage(e, fileName.GetStr());
    return nullptr;
}

// Closes the file and, on request, compares its digest with the watermark in it. Calling it again,
// or without an open file, does nothing.
XERROR GenePixArrayListReader::Close(bool check)
{
    if (m_file < 0) return XERR_NONE;
    // The line reader works on the file handle, so it goes first.
    m_lines.reset();
    const XERROR closed = closeFile(m_file);
    m_file = -1;
    if (closed != XERR_NONE || !check) return closed;
    // A file without a watermark, or one opened without a digest, is no error; the description's
    // verified state is left alone.
    if (m_watermark.IsEmpty() || !m_digest) return XERR_NONE;
    // The digest covers the lines that went through ReadLine, so the file has to be read to its
    // end before this comparison means anything.
    const SV::String digest = m_digest->GetDigest();
    m_description.SetWatermark(digest);
    if (EqualsNoCase(digest.StdString(), m_watermark.StdString())) {
        m_description.SetVerified(true);
        return XERR_NONE;
    }
    m_description.SetVerified(false);
    // On a mismatch the description keeps the file's own value instead of the calculated one.
    m_description.SetWatermark(m_watermark);
    return XERR_DIGEST;
}
