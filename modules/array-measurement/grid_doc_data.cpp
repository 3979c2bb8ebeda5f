/*
 * Keeps the spot grid of an evaluation and the result table beside it in step. Overlay events,
 * commands and table edits change the grid and leave change bits in m_changes; UpdateChanges then
 * works these off in a fixed order: ratings, rows, columns, selection, repainting, and finally the
 * messages to the other documents. The grid holds the selection, and the table rows are brought in
 * line with it. The variants at the end supply a report interface that makes the columns and rows,
 * and set up the grid from their image when the data is initialised. The slide variant also works
 * on the change bits before and after the shared pass, as its compare links and diameters depend
 * on the grid.
 */
#include "modules/array-measurement/grid_doc_data.h"

#include "array/display/bkg_overlay.h"
#include "array/display/draw_grid_visitor.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/array_channel.h"
#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "graphtable/documents/table_commands.h"
#include "graphtable/documents/table_doc_window.h"
#include "graphtable/documents/table_draw_window.h"
#include "image/bitmap/output_view.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_drawing.h"
#include "modules/array-measurement/grid_results_report.h"
#include "overlay/core/img_overlay_manager.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/menu.h"
#include "platform/sv/msgbox.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Overlay kinds of the grid and of the background regions.
constexpr uint16_t kGridOverlay = 4499;
constexpr uint16_t kBkgRegionOverlay = 510;

// Grid events ignored while the grid's select mode has bit 4.
bool IgnoredInSelectMode(int kind)
{
    // OverlayEventHdl answers 0 for these kinds. As 1 and 2 ask for counts, the grid then looks
    // empty to the sender, and the selecting kinds 25, 26, 27 and 30 and the deleting kind 37 do
    // nothing. Kinds not listed, such as 20 to 22, still work.
    switch (kind) {
    case 1:
    case 2:
    case 5:
    case 7:
    case 25:
    case 26:
    case 27:
    case 30:
    case 37:
    case 41:
        return true;
    default:
        return false;
    }
}

// RegionEventHdl asks this before it passes events on: outside modes 3 and 8 the background
// regions play no part, and it answers 0 for nearly every kind.
bool RegionBackgroundMode(const GridArray& grid)
{
    const int mode = int(grid.GetBackgroundParameter().GetMode());
    return mode == 3 || mode == 8;
}

} // namespace

// Gives null for null data, and also where the document data under this id is missing or of
// another class, so callers need a single null check.
GridDocData* GetGridDocData(const XData* data)
{
    return data ? dynamic_cast<GridDocData*>(data->GetDocData(XID_ARRAY_RESULTS)) : nullptr;
}

GridDocData::GridDocData(TableDoc* document, short id, XData* data)
    : TableDocData(document, id, data)
{
}

GridDocData::~GridDocData() = default;

// The base constructor sets no report interface; each variant does so in its own constructor.
// Until then, or with an interface of another class, this is null, which is why the methods here
// check the result before use.
GridResultsReportInterface* GridDocData::GetResultsInterface() const
{
    return dynamic_cast<GridResultsReportInterface*>(GetReportInterface());
}

GrayScaleImage* GridDocData::GetGrayImage() const
{
    XData* data = GetXData();
    return data ? dynamic_cast<GrayScaleImage*>(data->GetDocData(XID_ARRAY_IMAGE)) : nullptr;
}

MultiGrayScaleImage* GridDocData::GetMultiImage() const
{
    XData* data = GetXData();
    return data ? dynamic_cast<MultiGrayScaleImage*>(data->GetDocData(XID_ARRAY_MULTI_IMAGE))
                : nullptr;
}

// ------------------------------------------------------------- settings

void GridDocData::ReadConfig(XAppExtension* ext)
{
    TableData::ReadConfig(ext);
    if (!ext) return;
    const SV::String drawBackground = ext->ReadKey(SV::String("DrawBackground"), SV::String("1"));
    // A missing key reads as "1", so the background marks are drawn unless the settings say "0".
    m_grid.SetDrawFlag(GridData::DRAW_BKG_MARKS, short(drawBackground.ToLong()) != 0);
    ParameterReadConfig reader(ext, SV::String());
    // Each parameter goes through the same three steps: copy it out of the grid, let the reader
    // fill the copy, set it back. Without the last step the values read would be lost with the
    // copy. A new parameter needs its counterpart in WriteConfig if it is to be kept.
    DrawLabelParameter label = m_grid.GetDrawLabelParameter();
    label.Accept(reader);
    m_grid.SetDrawLabelParameter(label);
    BackgroundParameter background = m_grid.GetBackgroundParameter();
    background.Accept(reader);
    m_grid.SetBackgroundParameter(background);
    FilterAlignmentParameter filter = m_grid.GetFilterAlignmentParameter();
    filter.Accept(reader);
    m_grid.SetFilterAlignmentParameter(filter);
    SlideAlignmentParameter slide = m_grid.GetSlideAlignmentParameter();
    slide.Accept(reader);
    m_grid.SetSlideAlignmentParameter(slide);
    NormalisationParameter normalisation = m_grid.GetNormalisationParameter();
    normalisation.Accept(reader);
    m_grid.SetNormalisationParameter(normalisation);
    RatioParameter ratio = m_grid.GetRatioParameter();
    ratio.Accept(reader);
    m_grid.SetRatioParameter(ratio);
    ReportParameter report = m_grid.GetReportParameter();
    report.Accept(reader);
    m_grid.SetReportParameter(report);
}

void GridDocData::WriteConfig(XAppExtension* ext)
{
    TableData::WriteConfig(ext);
    if (!ext) return;
    ext->WriteKey(SV::String("DrawBackground"),
                  SV::String(m_grid.HasDrawFlag(GridData::DRAW_BKG_MARKS) ? "1" : "0"));
    // The ratio parameter is read but not written: its settings come from
    // the ratio panel of each evaluation.
    ParameterWriteConfig writer(ext, SV::String());
    m_grid.GetDrawLabelParameter().Accept(writer);
    m_grid.GetBackgroundParameter().Accept(writer);
    m_grid.GetFilterAlignmentParameter().Accept(writer);
    m_grid.GetSlideAlignmentParameter().Accept(writer);
    m_grid.GetNormalisationParameter().Accept(writer);
    m_grid.GetReportParameter().Accept(writer);
}

// ------------------------------------------------------ evaluation part

void GridDocData::RegistrateReportLink(XLoadList* list, short access, void* user)
{
    RegistrateReport(list, access, user);
}

void GridDocData::Registrate(XLoadList* list, short access, void*)
{
    ++m_textRevision;
    // The rotation is taken from the master view before the grid registers its own parts. It is
    // set only where the master holds data and is an OutputView; otherwise the grid keeps the
    // rotation it has.
    if (XData* data = GetXData())
        if (XDocData* master = data->GetDocData(data->GetMasterId()))
            if (master->HasData())
                if (const auto* view = dynamic_cast<const OutputView*>(master))
                    m_grid.SetRotOp(view->GetRotOp());
    m_grid.Registrate(list, access);
    // These entries are told apart by their numbers 101 to 103, so a further part needs a number
    // of its own.
    list->Registrate(101, XLoadList::RegisterLink(this, &GridDocData::RegistrateReportLink));
    list->Registrate(102, static_cast<XLoadData*>(&GetPrintInfo()));
    GetTableExportParameter().Registrate(103, list, access);
}

void GridDocData::ImportData(const XData& other)
{
    ++m_textRevision;
    // The base part is imported whatever the source is; the grid is taken over only where the
    // other data has a grid result part.
    TableDocData::ImportData(other);
    if (const auto* source = dynamic_cast<const GridDocData*>(other.GetDocData(XID_ARRAY_RESULTS)))
        m_grid.ImportData(source->m_grid);
}

void GridDocData::AddOverlayClients(ImgOverlayManager& manager)
{
    manager.AddClient(kGridOverlay, GetOverlayHandler());
    manager.AddClient(kBkgRegionOverlay, GetRegionHandler());
}

void GridDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    TableDocData::InitData(data, access);
    if (access == INITDATA_LOADED || access == INITDATA_IMPORTED) m_normalisationChosen = true;
    if (access != INITDATA_NEW) return;
    BackgroundParameter background = m_grid.GetBackgroundParameter();
    BackgroundParameter::BkgByLocalParameter local = background.GetBkgByLocalParameter();
    // A ring width that is already positive stays. The width sits in a parameter inside the
    // background parameter, both held here as copies, so each has to be set back into its owner
    // for the grid to see the change.
    if (!(local.GetWidth() > 0)) {
        local.SetWidth(NEW_RING_WIDTH);
        background.SetBkgByLocalParameter(local);
        m_grid.SetBackgroundParameter(background);
    }
}

void GridDocData::InitCommon(XData&, INITDATA_ACCESS access)
{
    ++m_textRevision;
    // Access 6 leaves an empty grid, access 1 sets up the grid with 15; for other values the grid
    // is not touched and only the columns are made.
    if (access == 6) m_grid.InitGrid(0, 0, nullptr, nullptr);
    if (access == 1) m_grid.InitGrid(15, 0, nullptr, nullptr);
    ReinitColumns();
    if (access == 1) {
        // Looks for the finest level the grid has, from 3 downwards. A grid with level 2 but no
        // level 3 ends at 2; one with neither ends at 1, which is taken without asking. The rows
        // are made last, after the level is set and the selection cleared.
        short level = 3;
        while (level > 1 && !m_grid.HasLevel(level, true))
            --level;
        ChangeEditLevel(level);
        m_grid.UnselectAll();
        RebuildRows();
    }
}

void GridDocData::ReinitColumns()
{
    if (ReportInterface* iface = GetReportInterface()) iface->InitColumns(GetColumns());
}

// InitRows makes the rows in the interface's own order, so the sort must follow each time or the
// table would lose the order the user chose.
void GridDocData::RebuildRows()
{
    if (ReportInterface* iface = GetReportInterface()) iface->InitRows(GetRowList());
    Resort();
}

XParam GridDocData::ReceiveCommand(int cmd, XParam param, XData*)
{
    switch (cmd) {
    case CMD_SELECTION_CHANGED:
        // The added CHG_NO_SELECTION_MSG keeps UpdateChanges from sending MSG_SELECTION for a
        // change that was just reported to this document.
        UpdateChanges(CHG_SELECTION | CHG_NO_SELECTION_MSG);
        return 1;
    case CMD_UPDATE:
        UpdateChanges(uint32_t(param));
        return 1;
    case CMD_CALCULATE_MISSING:
        // Compares the number of level 3 entries with the number of calculated spots. With 400 of
        // 400 calculated nothing runs; with 399 the command is run for the whole array. The answer
        // is 0 in both cases, so the caller cannot tell from it whether anything was calculated.
        if (XData* data = GetXData())
            if (m_grid.GetEntryCount(3, 0) !=
                m_grid.CountDotsWithProperty(&GridDot::IsCalculated)) {
                ArrayCalculateAllCommand command(*data, this, false);
                (void)command.Do();
            }
        return 0;
    default:
        return 0;
    }
}

// ------------------------------------------------------- edit level etc.

short GridDocData::ChangeEditLevel(short level)
{
    // The member and the grid's own level have to change together, as selection counts and events
    // are taken at m_editLevel. The old level is returned so that a caller such as EditFrame can
    // go back to it.
    const short previous = m_editLevel;
    m_editLevel = level;
    m_grid.InitLevel(level);
    return previous;
}

bool GridDocData::CanDefineLevel(short level) const
{
    return level == m_editLevel && m_grid.SelCount(level) > 0;
}

bool GridDocData::EditFrame(XOutput& output, const EventLink& link, XDocWin* window)
{
    // Where all flags 0x100 are set, the frame is edited at level 1. If the grid takes the event,
    // that level stays in force; if it refuses, the former level is restored, so a refused event
    // leaves no trace.
    const short previous = m_editLevel;
    if (m_grid.HasAllFlags(0x100)) ChangeEditLevel(1);
    if (m_grid.EditFrame(output, link, window)) return true;
    if (m_editLevel != previous) ChangeEditLevel(previous);
    return false;
}

bool GridDocData::SetDrawFlags(uint16_t flags, bool on)
{
    // The flags are compared before and after, so setting a flag that is already set costs no
    // repaint. A real change also passes CHG_PARAMETER, which makes the quality rating anew unless
    // m_keepRating is set for that pass.
    const uint16_t before = m_grid.GetDrawFlags();
    m_grid.SetDrawFlag(flags, on);
    if (m_grid.GetDrawFlags() == before) return false;
    UpdateChanges(CHG_IMAGE_DRAW | CHG_PARAMETER);
    return true;
}

bool GridDocData::SetDrawLabelInfo(const DrawLabelParameter& parameter)
{
    if (parameter.IsEqual(m_grid.GetDrawLabelParameter())) return false;
    m_grid.SetDrawLabelParameter(parameter);
    UpdateChanges(CHG_IMAGE_DRAW | CHG_PARAMETER);
    return true;
}

void GridDocData::SetCompareMaster(ArrayChannel* channel)
{
    // Only the GridRefEntry part of the grid is assigned; what the derived classes add stays as it
    // was. A null channel, or one without a grid array, leaves the grid alone, whereas
    // SetCompareClient empties its copy in that case.
    if (!channel || !channel->GetGridArray()) return;
    static_cast<GridRefEntry&>(m_grid) = channel->Array();
    UpdateChanges(CHG_COMPARE_ROWS | CHG_COLUMNS | CHG_BKG_REGIONS);
}

void GridDocData::SetCompareClient(ArrayChannel* channel)
{
    // The copy shares the channel's spotting matrices, so the links point
    // into the channel's array and stay valid while the compare data holds
    // them.
    if (channel && channel->GetGridArray())
        m_compare = channel->Array();
    else
        m_compare = GridArray();
    // m_compare has to be filled before this walk, because the visitor is handed its address.
    // Without a usable channel it is handed null instead of the emptied array.
    SetCompareGridVisitor visitor;
    m_grid.Accept(visitor, channel && channel->GetGridArray() ? &m_compare : nullptr);
}

unsigned short GridDocData::GetEditorId() const
{
    // Any missing link on the way from data to window to editor gives 0. GetMouseMode follows the
    // same path but answers 0xFFFF where there is no window, so the two "none" values must not be
    // mixed up.
    XData* data = GetXData();
    const XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    const XEditor* editor = window ? window->GetXEditor() : nullptr;
    return editor ? editor->Id() : 0;
}

unsigned short GridDocData::GetMouseMode() const
{
    XData* data = GetXData();
    const XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    return window ? window->GetMouseId() : 0xFFFF;
}

// The index is the row's place in the table as now sorted, not the spot's place in the grid. An
// index outside the table, such as the -1 that stands for no row, gives null.
GridDot* GridDocData::GetRowDot(int32_t rowIndex) const
{
    const GridResultsReportInterface* iface = GetResultsInterface();
    if (!iface || rowIndex < 0 || rowIndex >= GetRowCount()) return nullptr;
    return iface->GetRowDot(GetRowDataAtIndex(rowIndex));
}

GridDot* GridDocData::GetFirstSelectedDot() const
{
    return GetRowDot(GetFirstSelectedRowIndex());
}

// Steps through the selected spots in table order, starting at row 0 when there is no current spot
// or it has no row. With rows 2, 5 and 9 selected, the step from 5 goes to 9, and from 9, where
// nothing follows, back to 2. It changes the current spot only; the caller asks for the repaint.
void GridDocData::SetNextSelectedDot()
{
    const GridResultsReportInterface* iface = GetResultsInterface();
    if (!iface) return;
    const int32_t n = GetRowCount();
    int32_t current = -1;
    if (GridDot* dot = m_grid.GetFirstSelectedDot())
        for (int32_t i = 0; i < n && current < 0; ++i)
            if (GetRowDot(i) == dot) current = i;
    for (int32_t i = current + 1; i < n; ++i)
        if (iface->IsRowSelected(GetRowDataAtIndex(i), i)) {
            m_grid.SetFirstSelectedDot(GetRowDot(i));
            return;
        }
    if (GridDot* first = GetFirstSelectedDot()) m_grid.SetFirstSelectedDot(first);
}

// The same walk upwards, starting behind the last row when there is no current spot. With rows 2,
// 5 and 9 selected it goes from 9 to 5 to 2 and then stays at 2, since the fallback is the first
// selected row here too.
void GridDocData::SetPreviousSelectedDot()
{
    const GridResultsReportInterface* iface = GetResultsInterface();
    if (!iface) return;
    const int32_t n = GetRowCount();
    int32_t current = n;
    if (GridDot* dot = m_grid.GetFirstSelectedDot())
        for (int32_t i = 0; i < n && current == n; ++i)
            if (GetRowDot(i) == dot) current = i;
    for (int32_t i = current - 1; i >= 0; --i)
        if (iface->IsRowSelected(GetRowDataAtIndex(i), i)) {
            m_grid.SetFirstSelectedDot(GetRowDot(i));
            return;
        }
    if (GridDot* first = GetFirstSelectedDot()) m_grid.SetFirstSelectedDot(first);
}

void GridDocData::GetOverlayRawBound(SV::T_RECTANGLE<int32_t>& rect) const
{
    m_grid.GetOverlayRawBound(rect);
}

void GridDocData::InitHeaderUrl()
{
    if (GetResultsInterface()) GridReportInterface::InitUrlColumnsHeader(GetColumns(), &m_grid);
}

void GridDocData::InitHeaderUnits()
{
    if (GridResultsReportInterface* iface = GetResultsInterface())
        iface->InitColumnUnits(GetColumns());
}

// -------------------------------------------------------------- changes

void GridDocData::SendMessage(int kind, XParam value)
{
    // The data is sent along so that receivers can tell which evaluation has changed; without an
    // application object nothing is sent.
    if (XApp* app = XApp::Get()) app->MsgToAll(XID_ARRAY_RESULTS, kind, value, GetXData());
}

void GridDocData::ScrollTableTo(int32_t row)
{
    XData* data = GetXData();
    auto* window = data ? dynamic_cast<TableDocWindow*>(data->GetDocWindow(XId())) : nullptr;
    if (window && window->GetTableWindow()) window->GetTableWindow()->ScrollTo(row, true);
}

// ------------------------------------------------------ spots repainted

namespace {

// Every spot's selection flag, in the grid's order.
class TakeSelectionVisitor : public ConstGridVisitor
{
public:
    explicit TakeSelectionVisitor(GridDocData::SpotSelection& flags) : m_flags(flags) {}
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override
    {
        for (const GridDot* d = matrix.begin(); d != matrix.end(); ++d)
            m_flags.push_back(d->IsSelected() ? 1 : 0);
        return 0;
    }

private:
    GridDocData::SpotSelection& m_flags;
};

// The spots whose selection flag differs from the one taken before.
class TurnedSpotsVisitor : public ConstGridVisitor
{
public:
    TurnedSpotsVisitor(const GridDocData::SpotSelection& before, std::vector<const GridDot*>& spots)
        : m_before(before), m_spots(spots)
    {
    }
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override
    {
        // A spot is known only by its place in the walk: m_at runs on across the matrices and must
        // meet the flags in the order TakeSelectionVisitor stored them. With flags 0, 1, 0 before
        // and 1, 1, 0 now, the first spot is collected and m_at ends at 3. A fourth spot sets
        // m_lost, and a removed one leaves m_at at 2; both make Told answer false.
        for (const GridDot* d = matrix.begin(); d != matrix.end(); ++d, ++m_at) {
            if (m_at >= m_before.size()) {
                m_lost = true;
                return 0;
            }
            if ((m_before[m_at] != 0) == d->IsSelected()) continue;
            // The check comes before the spot is stored, so the list holds MAX_SHOWN_SPOTS entries
            // at most. The one beyond the limit is only counted, which is enough for Told to
            // answer false.
            if (++m_turned > GridDocData::MAX_SHOWN_SPOTS) return 0;
            m_spots.push_back(d);
        }
        return 0;
    }
    // False where more spots turned than are repainted one by one, or the
    // spots are not those taken.
    bool Told() const
    {
        return !m_lost && m_at == m_before.size() && m_turned <= GridDocData::MAX_SHOWN_SPOTS;
    }

private:
    const GridDocData::SpotSelection& m_before;
    std::vector<const GridDot*>& m_spots;
    size_t m_at = 0;
    size_t m_turned = 0;
    bool m_lost = false;
};

} // namespace

bool GridDocData::SpotLooksAreTheirOwn() const
{
    // Spots edited and drawn by the grid itself, on their own: the levels
    // above draw in one pen whatever is selected; the blocks' rings, the
    // compare drawing and the grid editors' matrices follow the selection
    // of whole blocks.
    if (m_editLevel != 3 || m_grid.HasSelectMode(0x10)) return false;
    if (dynamic_cast<const CompareResultsDocData*>(this)) return false;
    const unsigned short editor = GetEditorId();
    if (editor >= 4500 && editor <= 4504) return false;
    return m_grid.GetBackgroundParameter().GetMode() !=
           BackgroundParameter::BKGMODE_LOCAL_GRID_RING;
}

// An empty result means that no comparison is possible, either because the spots cannot be
// repainted singly or because there are none. TurnedSpots answers false to it, and the caller must
// not read that as "nothing turned".
GridDocData::SpotSelection GridDocData::TakeSelection() const
{
    SpotSelection flags;
    if (!SpotLooksAreTheirOwn()) return flags;
    TakeSelectionVisitor visitor(flags);
    (void)m_grid.Accept(visitor);
    return flags;
}

bool GridDocData::TurnedSpots(const SpotSelection& before, std::vector<const GridDot*>& spots) const
{
    // The drawing conditions are asked again here, since the level, the editor or the background
    // mode may differ from when the flags were taken.
    if (before.empty() || !SpotLooksAreTheirOwn()) return false;
    TurnedSpotsVisitor visitor(before, spots);
    (void)m_grid.Accept(visitor);
    return visitor.Told();
}

bool GridDocData::SpotBounds(const std::vector<const GridDot*>& spots,
                             std::vector<SV::T_RECTANGLE<int32_t>>& rects) const
{
    // The rectangles are appended, so the caller decides whether the list starts empty. False
    // means the master document is no OutputView, and then nothing has been added. Null spots are
    // passed over.
    XData* data = GetXData();
    const auto* view =
        data ? dynamic_cast<const OutputView*>(data->GetDocData(data->GetMasterId())) : nullptr;
    if (!view) return false;
    // Rings and texts as they may be drawn, whatever the marks' settings.
    const int32_t textReach =
        DrawGridVisitor::DotTextReach(view->GetOutput(), m_grid.GetDrawLabelParameter().GetFont());
    for (const GridDot* dot : spots)
        if (dot) rects.push_back(DrawGridVisitor::DotBound(*dot, true, true, textReach));
    return true;
}

// The limit and the drawing conditions are checked before the damage is touched, and bounded is
// counted up only once the rectangles are in it. A refusal therefore leaves the sender's damage as
// it was.
bool GridDocData::BoundSpots(const std::vector<const GridDot*>& spots, OverlayDamage& damage) const
{
    if (spots.size() > MAX_SHOWN_SPOTS || !SpotLooksAreTheirOwn()) return false;
    if (!SpotBounds(spots, damage.rects)) return false;
    ++damage.bounded;
    return true;
}

// Holds for the next UpdateChanges alone, which takes the list and clears the flag. The pointers
// must stay valid until then, so the grid may not be rebuilt in between. Too many spots, or spots
// not drawn on their own, leave the flag off and the image is repainted whole.
void GridDocData::ShowSpotsOnce(std::vector<const GridDot*> spots)
{
    m_shownSpots = std::move(spots);
    m_showSpots = m_shownSpots.size() <= MAX_SHOWN_SPOTS && SpotLooksAreTheirOwn();
}

void GridDocData::UpdateChanges(uint32_t add)
{
    m_changes |= add;
    XData* data = GetXData();
    // The spots' texts change with the grid (spots, their place, the
    // compare rows), the labelling (0x40000) and imported names and links
    // (0x20000); values, marks, settings and the columns (whose headers
    // every fit measures) leave them.
    if (m_changes & (CHG_DELETED | CHG_OVERLAY | CHG_COMPARE_ROWS | 0x20000 | 0x40000))
        ++m_textRevision;

    // Both keep flags are read and cleared at the start, so they hold for this pass only and
    // cannot slip into a later one, whose changes may well need new rows or ratings.
    const bool keepRows = m_keepRows;
    m_keepRows = false;
    // The rows made anew and sorted in this pass: the table window is then
    // only repainted, not asked to make them once more.
    bool rowsMade = false;
    const bool keepRating = m_keepRating;
    m_keepRating = false;
    // The image repainted where the spots given are, for a pass of their
    // selection, marks and the table alone (a rating kept, no new values).
    std::vector<const GridDot*> shownSpots;
    bool showSpots = false;
    if (m_showSpots) {
        constexpr uint32_t spotsOnly = CHG_SELECTION | CHG_IMAGE | CHG_IMAGE_DRAW | CHG_TABLE |
                                       CHG_CURRENT_DOT | CHG_PARAMETER | 0x10000;
        // One bit outside the mask, such as CHG_OVERLAY, is enough to give up the spot-wise
        // repaint. CHG_PARAMETER passes only with the rating kept, because a new rating may change
        // how spots outside the list are drawn.
        showSpots = (m_changes & ~spotsOnly) == 0 && (keepRating || !(m_changes & CHG_PARAMETER));
        shownSpots.swap(m_shownSpots);
        m_showSpots = false;
    }
    // Only the first branch that fits is taken, so the strongest change comes first. The branches
    // add the bits that follow from them, such as CHG_TABLE and CHG_CURRENT_DOT, and the steps
    // below rely on finding these.
    if (m_changes & (CHG_DELETED | CHG_OVERLAY | CHG_COMPARE_ROWS)) {
        m_grid.InitQualityRating();
        m_grid.InitRatioCutOff();
        const GridResultsReportInterface* iface = GetResultsInterface();
        // m_keepRows is only a hint from the caller: the rows are kept when the interface confirms
        // that they are current, otherwise they are rebuilt. An empty table is rebuilt as well.
        if (keepRows && iface && GetRowCount() > 0 && iface->RowsAreCurrent(GetRowList())) {
            // The same rows as a rebuild makes, in the order its resort gives.
            iface->FitColumns();
            Resort();
        } else {
            RebuildRows();
            rowsMade = true;
        }
        m_changes |= CHG_CURRENT_DOT | CHG_TABLE;
    } else if (m_changes & CHG_PARAMETER) {
        if (!keepRating) m_grid.InitQualityRating();
        m_changes |= CHG_CURRENT_DOT | CHG_TABLE;
    } else if (m_changes & CHG_TABLE_DATA) {
        m_changes |= CHG_TABLE;
    } else if (m_changes & CHG_RATIO) {
        m_grid.InitRatioCutOff();
        // The columns are made anew a few lines below, so the bit is taken out to keep the later
        // CHG_COLUMNS step from doing it a second time.
        m_changes &= ~uint32_t(CHG_COLUMNS);
        m_changes |= CHG_TABLE;
        ReinitColumns();
    }

    // The table drawn again row by row where its rows stay: only the
    // selection or the image changes, or the marks of the spots given alone (no text
    // of theirs that sizes a column, their places in the order kept). The
    // rows of those spots and those whose selection turned are drawn, not
    // the whole table.
    bool rowsKept = false;
    TableDrawWindow* rowsWindow = nullptr;
    if (data && data->GetDocWindow(XId()) && GetTableWindow()) {
        const GridResultsReportInterface* iface = GetResultsInterface();
        // The types matter only while the table shows column 3. A null entry in the list counts as
        // a spot that may have a type, which leads to the full redraw.
        auto typeKept = [&] {
            return !GetColumns().ColumnById(3) ||
                   std::none_of(shownSpots.begin(), shownSpots.end(),
                                [](const GridDot* dot) { return !dot || dot->MayHaveType(); });
        };
        rowsKept =
            !(m_changes & (CHG_TABLE | CHG_DATA | CHG_COLUMNS)) ||
            (showSpots && keepRating && iface && typeKept() && iface->SpotsKeepOrder(shownSpots));
        if (rowsKept) rowsWindow = GetTableWindow();
    }
    std::vector<int32_t> drawRows;
    // The table painted whole in this pass, its rows as they now stand.
    bool tablePainted = false;

    if (m_changes & CHG_SELECTION) {
        // The current spot is dropped first and then set to the spot of the topmost selected row,
        // so it stays empty when nothing is selected.
        m_grid.SetFirstSelectedDot(nullptr);
        int32_t first = -1;
        ReportRows& rows = GetRowList();
        if (const GridResultsReportInterface* iface = GetResultsInterface()) {
            // The spots' flags read in their own order, the rows (in theirs,
            // which visits the spots at random) look them up.
            const std::vector<GridDot*>& dots = iface->GetDots();
            std::vector<uint8_t> selected(dots.size());
            for (size_t k = 0; k < dots.size(); ++k)
                selected[k] = dots[k] && dots[k]->IsSelected() ? 1 : 0;
            // A row value of 5 stands for dots[4] and selected[4]. Zero or a value beyond the list
            // has no spot, and such a row counts as not selected. Only rows whose flag differs are
            // switched and noted for drawing.
            for (int32_t i = 0; i < rows.GetCount(); ++i) {
                // The row's spot as GetRowDot finds it: its index from 1.
                const int32_t at = rows[i].GetData().Value();
                const bool on = at >= 1 && size_t(at) <= dots.size() && selected[size_t(at - 1)];
                if (on && first < 0) {
                    first = i;
                    m_grid.SetFirstSelectedDot(dots[size_t(at - 1)]);
                }
                if (rows[i].IsSelected() != on) {
                    rows.Select(i, on);
                    if (rowsWindow) drawRows.push_back(i);
                }
            }
        }
        // A row to be brought into view scrolls the table, which is drawn
        // whole.
        if (!rowsWindow || first < 0 || !rowsWindow->IsRowInView(first)) {
            // Without rowsWindow the rows gathered in drawRows are not drawn one by one further
            // down. tablePainted records that the whole table is dealt with, so the CHG_TABLE step
            // does not invalidate rows that still stand a second time.
            rowsWindow = nullptr;
            tablePainted = GetTableWindow() != nullptr;
            ScrollTableTo(first);
        }
    } else if (m_changes & CHG_CURRENT_DOT) {
        // Reached only without CHG_SELECTION, as the loop above has then already found the current
        // spot. The bit may come from the caller or from the rating and row branches; the first
        // selected spot in table order becomes the current one.
        m_changes &= ~uint32_t(CHG_CURRENT_DOT);
        GridDot* current = nullptr;
        // The rows (in their order, which visits the spots at random) are
        // looked through only where a walk of the grid finds a selected spot.
        const GridResultsReportInterface* iface =
            m_grid.CountDotsWithProperty(&GridDot::IsSelected) > 0 ? GetResultsInterface()
                                                                   : nullptr;
        for (int32_t i = 0; iface && !current && i < GetRowCount(); ++i) {
            GridDot* dot = iface->GetRowDot(GetRowDataAtIndex(i));
            if (dot && dot->IsSelected()) current = dot;
        }
        m_grid.SetFirstSelectedDot(current);
    }

    if ((m_changes & CHG_TABLE) && data && data->GetDocWindow(XId())) {
        m_changes &= ~uint32_t(CHG_TABLE);
        if (!rowsWindow) {
            // Rows that stand or were made in this pass are only repainted.
            if ((rowsKept || rowsMade) && GetTableWindow()) {
                if (!tablePainted) GetTableWindow()->Invalidate();
            } else {
                data->InvalidateWindow(XId());
            }
        } else if (const GridResultsReportInterface* iface = GetResultsInterface()) {
            // The rows of the spots given.
            std::vector<const GridDot*> spots = shownSpots;
            // Sorted by address so that each row can look up its spot with a binary search instead
            // of running through the whole list.
            std::sort(spots.begin(), spots.end());
            const std::vector<GridDot*>& dots = iface->GetDots();
            const ReportRows& rows = GetRowList();
            for (int32_t i = 0; i < rows.GetCount(); ++i) {
                const int32_t at = rows[i].GetData().Value();
                if (at >= 1 && size_t(at) <= dots.size() &&
                    std::binary_search(spots.begin(), spots.end(), dots[size_t(at - 1)]))
                    drawRows.push_back(i);
            }
        }
    }
    if (rowsWindow && !drawRows.empty()) {
        // A row can be in the list twice, once because its selection turned and once because its
        // spot was given. Rows 7 and 3 from the first and 3 and 9 from the second become 3, 7, 9,
        // each drawn once.
        std::sort(drawRows.begin(), drawRows.end());
        drawRows.erase(std::unique(drawRows.begin(), drawRows.end()), drawRows.end());
        for (const int32_t row : drawRows)
            DrawRow(rowsWindow, row);
    }

    bool scrolled = false;
    if (m_changes & CHG_SCROLL_IMAGE) {
        m_changes &= ~uint32_t(CHG_SCROLL_IMAGE);
        // The current spot was settled by the selection step above, which is why the scrolling
        // comes after it. If the view reports that it scrolled, the repaint requests below are
        // left out for this pass.
        GridDot* current = m_grid.GetFirstSelectedDot();
        auto* view =
            data ? dynamic_cast<OutputView*>(data->GetDocData(data->GetMasterId())) : nullptr;
        if (current && view) scrolled = view->ScrollTo(current->GetPosition());
    } else if (m_changes & CHG_TABLE_SELECTION) {
        m_changes &= ~uint32_t(CHG_TABLE_SELECTION);
        m_grid.SetFirstSelectedDot(GetFirstSelectedDot());
    }

    if (!scrolled) {
        std::vector<SV::T_RECTANGLE<int32_t>> shown;
        // Falls back to the whole image when the spots may not be shown singly or their bounds
        // cannot be found. SpotBounds adds nothing when it fails, so no half-filled list is used.
        auto invalidate = [&] {
            if (!data) return;
            if (showSpots && SpotBounds(shownSpots, shown))
                data->InvalidateWindowRaw(data->GetMasterId(), shown);
            else
                data->InvalidateWindow(data->GetMasterId());
        };
        if (m_changes & CHG_IMAGE_DRAW) {
            m_changes &= ~uint32_t(CHG_IMAGE_DRAW);
            invalidate();
        } else if (m_changes & (CHG_IMAGE | CHG_EDIT_SELECT)) {
            invalidate();
        }
        if (m_changes & CHG_INVALIDATE) Invalidate(false);
    }

    // The low four bits say what kind of selection change is reported. They are cleared before the
    // message goes out, so a receiver that calls UpdateChanges on this document does not send the
    // same message again. With CHG_NO_SELECTION_MSG they are dropped at the end of the pass.
    if ((m_changes & 0xf) && !(m_changes & CHG_NO_SELECTION_MSG)) {
        const XParam value = XParam(m_changes & 0xf);
        m_changes &= ~uint32_t(0xf);
        SendMessage(MSG_SELECTION, value);
    }

    if (m_changes & CHG_COLUMNS) {
        m_changes &= ~uint32_t(CHG_COLUMNS);
        ReinitColumns();
    }

    if ((m_changes & CHG_DATA) && data) {
        // The document is marked as changed even if CHG_SILENT holds back the message. The mask
        // lets the bits 0x006f00f0 through: from 0x00040052 the message gets 0x00040050, while the
        // 2 belongs to the selection message above.
        SetDirty();
        // Kind 8 carries the data bits that this pass cleared.
        const uint32_t changed = m_changes & ~uint32_t(0xff90ff0f);
        m_changes &= 0xff90ff0f;
        if (!(m_changes & CHG_SILENT)) SendMessage(MSG_DATA, XParam(changed));
    }
    // Bits that no step has used are dropped here and do not carry over to the next pass. That is
    // why SlideResultsDocData::UpdateChanges reads the bits before it calls this method.
    m_changes = 0;
}

// -------------------------------------------------------------- drawing

void GridDocData::PaintOverlays(XOutput& output, unsigned short editorId)
{
    PaintGrid(*this, output, editorId);
}

void GridDocData::PrintOverlays(XOutput& output)
{
    PrintGrid(*this, output);
}

// ----------------------------------------------------------- overlay events

int32_t GridDocData::OverlayEventHdl(OverlayEvent* event)
{
    if (!event) return 0;
    const int kind = int(event->GetType());
    // Asked before the switch, so the counting kinds 1, 2 and 41 give 0 as well and kind 41 leaves
    // the sender's counters untouched.
    if (m_grid.HasSelectMode(0x10) && IgnoredInSelectMode(kind)) return 0;
    const short level = m_editLevel;
    XApp* app = XApp::Get();
    switch (kind) {
    case 1:
        return m_grid.SelCount(level);
    case 2:
        return m_grid.TotalCount(level);
    case 3:
    case 10:
    case 17:
        return 1;
    case 4:
        m_grid.Activate(event->GetValue() != 0);
        return 1;
    case 16:
        if (app) {
            app->MsgToXId(XID_ARRAY_DEFINITION, XID_ARRAY_RESULTS, 1000, event->GetValue(),
                          GetXData());
            app->MsgToXId(XID_ARRAY_MEASUREMENT, XID_ARRAY_RESULTS, 1000, event->GetValue(),
                          GetXData());
        }
        return 1;
    case 18:
        if (app) {
            app->MsgToXId(XID_ARRAY_DEFINITION, XID_ARRAY_RESULTS, 1005, 0, GetXData());
            app->MsgToXId(XID_ARRAY_MEASUREMENT, XID_ARRAY_RESULTS, 1005, 0, GetXData());
        }
        return 1;
    case 20:
        return AcceptData(event->GetOverlay().get(), event->GetValue() != 0) ? 1 : 0;
    case 21:
        return DataChanged(event->GetOverlay().get()) ? 1 : 0;
    case 22:
        if (app) {
            app->MsgToXId(XID_ARRAY_DEFINITION, XID_ARRAY_RESULTS, 1000, 0, GetXData());
            app->MsgToXId(XID_ARRAY_MEASUREMENT, XID_ARRAY_RESULTS, 1000, 0, GetXData());
        }
        // Adds no bit of its own: it works off what earlier events, such as a selection or a moved
        // grid, have left pending. Kinds 34 and 40 do the same without the messages.
        UpdateChanges(0);
        return 1;
    case 34:
    case 40:
        UpdateChanges(0);
        return 1;
    case 25:
    case 26: {
        const auto* area = dynamic_cast<const SelectArea*>(event->GetOverlay().get());
        if (!area) return 0;
        // Where the sender asks, the spots the selection turns bound what
        // is repainted.
        OverlayDamage* damage = event->GetDamage();
        // The flags have to be taken before the grid changes its selection, or there would be
        // nothing to compare with. They cost a walk over the spots, so they are taken only where
        // the sender passed a damage object.
        const SpotSelection before = damage ? TakeSelection() : SpotSelection();
        const bool changed =
            kind == 25 ? m_grid.SelectIn(level, area->GetSelRect(true), area->GetModifier())
                       : m_grid.SelectAt(level, area->GetSelPoint(), area->GetSelSize(),
                                         area->GetModifier());
        if (changed) AppendChanges(CHG_SELECTION);
        if (changed && damage) {
            std::vector<const GridDot*> turned;
            if (TurnedSpots(before, turned)) (void)BoundSpots(turned, *damage);
        }
        return changed ? 1 : 0;
    }
    case 27:
        m_grid.SelectAll();
        AppendChanges(CHG_SELECTION);
        return 1;
    case 30:
        m_grid.UnselectAll();
        AppendChanges(CHG_SELECTION);
        return 1;
    case 33:
        // The plain value steps to the next selected spot; with 0x1000 added it steps to the
        // previous one. CHG_SCROLL_IMAGE then brings the new current spot into view. Other values
        // are answered with 1 but do nothing.
        if (event->GetValue() == 1282 || event->GetValue() == (1282 | 0x1000)) {
            if (event->GetValue() & 0x1000)
                SetPreviousSelectedDot();
            else
                SetNextSelectedDot();
            UpdateChanges(CHG_SCROLL_IMAGE);
        }
        return 1;
    case 37:
        return DeleteSelected();
    case 41:
        if (auto* counts = event->GetValueAs<int32_t>()) {
            // The counts are added to what is already there, so a sender can total several
            // overlays in one array. At level 3 with 400 spots and 12 selected, entry 0 grows by
            // 400 and entries 1 and 3 by 12. Entries 2 and 4 count the array as a whole, by 1 if
            // it is selected at level 1. The sender must provide at least six entries.
            const int32_t total = m_grid.TotalCount(level);
            const int32_t selected = m_grid.SelCount(level);
            counts[0] += total;
            counts[1] += selected;
            counts[3] += selected;
            if (m_grid.SelCount(1) > 0) {
                counts[2] += 1;
                counts[4] += 1;
            }
            auto* empty = reinterpret_cast<bool*>(counts + 5);
            *empty = total == 0;
        }
        return 1;
    default:
        return 0;
    }
}

bool GridDocData::AcceptData(XOverlayData* overlay, bool keep)
{
    // An overlay the grid does not accept leaves bits and level unchanged. After an accepted one
    // editing goes on at level 3, the single spots.
    if (!overlay || !m_grid.AcceptData(*overlay, keep)) return false;
    AppendChanges(CHG_OVERLAY);
    ChangeEditLevel(3);
    return true;
}

bool GridDocData::DataChanged(XOverlayData* overlay)
{
    if (!overlay || !m_grid.DataChanged(*overlay)) return false;
    // The overlay type tells which level was edited: 4500 gives level 1, 4501 level 2 and 4502
    // level 3. With other types the level stays, but the change is still noted.
    switch (overlay->GetType()) {
    case 4500:
        ChangeEditLevel(1);
        break;
    case 4501:
        ChangeEditLevel(2);
        break;
    case 4502:
        ChangeEditLevel(3);
        break;
    default:
        break;
    }
    AppendChanges(CHG_OVERLAY);
    return true;
}

int32_t GridDocData::DeleteSelected()
{
    // Without a selection, or in the select mode, no question is asked. The default button is No,
    // and any answer but Yes gives 0, the same as nothing removed.
    if (m_grid.HasSelectMode(0x10) || m_grid.SelCount(m_editLevel) == 0) return 0;
    const char* question =
        m_editLevel <= 1   ? "Delete the complete array overlay?"
        : m_editLevel == 2 ? "Delete selection of the 2. level in the array overlay?"
                           : "Delete selection of the 3. level (spotting) in the array overlay?";
    XData* data = GetXData();
    SV::Window* parent = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    SV::QueryBox box(parent, SV::WB_YES_NO | SV::WB_DEF_NO, SV::String(question));
    if (box.Execute() != SV::RET_YES) return 0;
    // The level goes through a local variable and is taken back after the call, because the grid
    // may have to leave a level whose entries are gone.
    short level = m_editLevel;
    const int32_t removed = m_grid.DeleteSelected(level);
    m_editLevel = level;
    if (removed) AppendChanges(CHG_DELETED);
    return removed;
}

int32_t GridDocData::RegionEventHdl(OverlayEvent* event)
{
    if (!event) return 0;
    const int kind = int(event->GetType());
    BackgroundParameter::BkgByRegionsParameter regions =
        m_grid.GetBackgroundParameter().GetBkgByRegionsParameter();
    BkgOverlayList& list = regions.GetRegionList();
    // Handled before the mode is checked, so the regions can be activated or deactivated in any
    // background mode.
    if (kind == 4) {
        list.StateSet(0x10000, event->GetValue() != 0);
        return 1;
    }
    if (!RegionBackgroundMode(m_grid)) return 0;
    switch (kind) {
    case 6:
        return 0;
    case 22:
        UpdateChanges(CHG_IMAGE_DRAW);
        return 1;
    case 40:
        UpdateChanges(0);
        return 1;
    case 21:
        break;
    default:
        return list.VirtualOverlayEventHandler(event);
    }
    // Reached by kind 21 alone. The spots' background and normalised values rest on the regions
    // and are cleared, so that no result of the former regions stays in the table. The bits are
    // only noted here; a later kind 22 or 40 works them off.
    m_grid.ClearDotValues(&GridDot::ClearBkgAndNormalized, true);
    AppendChanges(CHG_BKG_REGIONS | CHG_INVALIDATE);
    return 1;
}

// ------------------------------------------------------- table edit actions

int32_t GridDocData::EditActivate(SV::Menu* menu)
{
    if (!menu) return 0;
    for (uint16_t id = 1203; id <= 1206; ++id)
        menu->EnableItem(id, false);
    // With 10 of 10 rows selected, 1207 is off and 1208 and 1209 are on; with none selected it is
    // the reverse. An empty table has all three off, since 0 is not less than 0.
    const int32_t selected = GetRowSelCount();
    menu->EnableItem(1207, selected < GetRowCount());
    menu->EnableItem(1208, selected > 0);
    menu->EnableItem(1209, selected > 0);
    return 1;
}

int32_t GridDocData::EditCopyContent(XEdit*)
{
    XData* data = GetXData();
    if (!data) return 0;
    TableDoc* doc = GetTableDoc();
    CopyTableContentCommand command(*data, doc, this, doc ? doc->GetName() : SV::String(), true);
    (void)command.Do();
    return 1;
}

int32_t GridDocData::EditSelect(XEdit*)
{
    // Only the grid is changed here. CHG_SELECTION carries the flags over to the table rows, and
    // CHG_EDIT_SELECT has the image repainted.
    m_grid.SelectAll();
    UpdateChanges(CHG_SELECTION | CHG_EDIT_SELECT);
    return 1;
}

int32_t GridDocData::EditUnselect(XEdit*)
{
    m_grid.UnselectAll();
    UpdateChanges(CHG_SELECTION | CHG_EDIT_SELECT);
    return 1;
}

// --------------------------------------------------------------- variants

ArrayResultsDocData::ArrayResultsDocData(TableDoc* document, short id, XData* data)
    : GridDocData(document, id, data)
{
    SetReportInterface(std::make_shared<ArrayResultsReportInterface>(*this));
}

void ArrayResultsDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    // The order matters: the base part first, then the resolution from the image, and InitCommon
    // last, as it makes the columns and rows from the grid set up by then.
    GridDocData::InitData(data, access);
    if (auto* image = dynamic_cast<GrayScaleImage*>(data.GetDocData(XID_ARRAY_IMAGE))) {
        if (access == 0 || access == 1 || access == 6)
            AddOverlayClients(image->GetOverlayManager());
        const ResUnit& resolution = image->GetViewResolution();
        // An image without a usable pixel size does not overwrite the unit that the grid already
        // has.
        if (GridData::PixelSizeInMillimetres(resolution) > 0) GetArrayData().SetResUnit(resolution);
        if (access == 1) InitHeaderUnits();
    }
    InitCommon(data, access);
}

SlideResultsDocData::SlideResultsDocData(TableDoc* document, short id, XData* data)
    : GridDocData(document, id, data)
{
    SetReportInterface(std::make_shared<SlideResultsReportInterface>(*this));
}

// A channel's name: the base name of its image file; a page of the data
// set's one file (which has no file of its own) is named as the channel
// dialog shows it, by its title, else "Image" and its page number.
static SV::String ChannelName(const MultiGrayScaleImage& image, uint32_t i)
{
    const MultiGrayScaleImage::ChannelParameter& p = image.GetChannelParameter(i);
    if (!p.GetImageFileName().IsEmpty() ||
        image.GetCommonParameter().GetDataSetFileName().IsEmpty())
        return SV::DirEntry(p.GetImageFileName()).GetBase();
    if (const auto* channel = image.GetChannel(i))
        if (const auto& access = channel->GetFileAccess()) {
            const SV::String& title = access->GetFormatInfo().GetImageTitle();
            if (!title.IsEmpty()) return title;
        }
    // The page index counts from 0, so index 2 gives "Image 3".
    return SV::String("Image ") + SV::String(int(p.GetImageFileIndex()) + 1);
}

static void NameChannels(GridArray& grid, const MultiGrayScaleImage& image)
{
    const short n = short(image.GetChannelCount());
    // The channel count is set first, because the loop then names the channel entries by index.
    grid.SetChannels(n);
    for (short i = 0; i < n; ++i)
        grid.GetChannelInfo(i).SetName(ChannelName(image, uint32_t(i)));
}

void SlideResultsDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    GridDocData::InitData(data, access);
    // A new slide's diameters follow its grid while they are the built-in
    // ones; a loaded slide keeps what it was evaluated with.
    if (access == INITDATA_NEW) {
        // m_followed holds the spot diameter that was last set automatically, or -1 once the
        // diameters are no longer to follow the grid. A new slide follows only if its diameter
        // still equals that of a freshly made parameter.
        const int32_t built = SlideAlignmentParameter().GetSpotDiameter();
        m_followed =
            GetArrayData().GetSlideAlignmentParameter().GetSpotDiameter() == built ? built : -1;
    } else if (access == INITDATA_LOADED || access == INITDATA_IMPORTED) {
        m_followed = -1;
    }
    auto* image = dynamic_cast<MultiGrayScaleImage*>(data.GetDocData(XID_ARRAY_MULTI_IMAGE));
    if (image && access != 6) {
        if (access == 0 || access == 1) AddOverlayClients(image->GetOverlayManager());
        const ResUnit& resolution = image->GetViewResolution();
        if (GridData::PixelSizeInMillimetres(resolution) > 0) GetArrayData().SetResUnit(resolution);
        NameChannels(GetArrayData(), *image);
        const short channels = GetArrayData().GetChannels();
        RatioParameter ratio = GetArrayData().GetRatioParameter();
        // The master channel may come from settings made for more channels. With 2 channels a
        // master index of 3 becomes 1; without channels it is left alone.
        if (channels > 0 && ratio.GetMasterIndex() >= channels) {
            ratio.SetMasterIndex(short(channels - 1));
            GetArrayData().SetRatioParameter(ratio);
        }
        if (access == 1) InitHeaderUnits();
        LinkToItself();
    } else if (image && access == 6) {
        AddOverlayClients(image->GetOverlayManager());
    }
    InitCommon(data, access);
}

// A slide is compared with itself, its channels taking the place of separate images. The links
// lead to the spots of its own grid, so they must be made again whenever the grid changes, which
// UpdateChanges does for the bits 0x70.
void SlideResultsDocData::LinkToItself()
{
    GetCompareData().Copy(GetArrayData());
    SetCompareGridVisitor visitor;
    GetArrayData().Accept(visitor, &GetArrayData());
}

void SlideResultsDocData::UpdateChanges(uint32_t add)
{
    // The base pass sets the bits to zero, so they are read here first. Diameters and links are
    // brought up to date before that pass makes rows and sends messages; the ratio headers follow
    // after it.
    const uint32_t changes = GetChanges() | add;
    if (changes & CHG_OVERLAY) FollowGridPitch();
    if (changes & 0x70) LinkToItself();
    GridDocData::UpdateChanges(add);
    // A new normalisation (chosen, or a template's) renames the ratios.
    if (changes & CHG_DATA)
        if (const auto* iface =
                dynamic_cast<const SlideResultsReportInterface*>(GetResultsInterface()))
            iface->RefreshRatioHeaders();
}

namespace {

// The first spotting matrix with two spots: their distance in pixels and
// the matrix's description.
struct FirstSpots : ConstGridVisitor
{
    double pitch = 0;
    const SpottingMatrixInfo* info = nullptr;
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override
    {
        // Later matrices are passed over once a distance is found. The neighbour in the same row
        // is preferred, then the one below; a matrix of a single spot gives none. Spots at (100,
        // 200) and (112, 205) give hypot(12, 5) = 13 pixels.
        if (pitch > 0 || !matrix.IsValid()) return 0;
        const GridDot* first = matrix.Dot(0, 0);
        const GridDot* next = matrix.GetCols() > 1   ? matrix.Dot(0, 1)
                              : matrix.GetRows() > 1 ? matrix.Dot(1, 0)
                                                     : nullptr;
        if (!first || !next) return 0;
        const auto a = first->GetPosition(), b = next->GetPosition();
        pitch = std::hypot(double(b.X()) - a.X(), double(b.Y()) - a.Y());
        info = matrix.GetInfo().get();
        return 1;
    }
};

} // namespace

// Gives 0 where no valid matrix has two spots.
double SlideResultsDocData::SpotPitch(const GridArray& grid)
{
    FirstSpots first;
    (void)grid.Accept(first);
    return first.pitch;
}

void SlideResultsDocData::FollowGridPitch()
{
    if (m_followed < 0) return;
    GridData& grid = GetArrayData();
    FirstSpots first;
    (void)grid.Accept(first);
    if (!(first.pitch > 0)) return;
    const double mm = GridData::PixelSizeInMillimetres(grid.GetResUnit());
    // Turns pixels into thousandths of a millimetre where the pixel size is known, and otherwise
    // keeps pixels. The result is rounded and is at least 1. At 0.01 mm per pixel and a pitch of
    // 20 pixels the diameters below become 100, 20 at least and 150 at most.
    const auto stored = [mm](double pixels) {
        return std::max<int32_t>(
            1, GeometryRounding::RoundHalfAway(mm > 0 ? pixels * 1000.0 * mm : pixels));
    };
    SlideAlignmentParameter parameter = grid.GetSlideAlignmentParameter();
    // The spot definition hands the slide its spot diameter; the diameter
    // of a definition left at its default is no choice of the user's.
    const bool defaultSpots =
        first.info && first.info->GetSpotRadius() == SpottingMatrixInfo::DEFAULT_RADIUS;
    // The diameter in pixels of a spot with the default radius: the radius on both sides plus the
    // middle pixel. It has to go through the same rounding as the stored diameter, or the
    // comparison below would miss it.
    const int32_t fromDefault = stored(2 * SpottingMatrixInfo::DEFAULT_RADIUS + 1);
    const int32_t diameter = parameter.GetSpotDiameter();
    // A diameter the user set stays, and the diameters follow no longer.
    if (diameter != m_followed && !(defaultSpots && diameter == fromDefault)) {
        m_followed = -1;
        return;
    }
    parameter.SetSpotDiameter(stored(first.pitch / 2));
    parameter.SetMinDiameter(stored(first.pitch / 10));
    parameter.SetMaxDiameter(stored(first.pitch * 3 / 4));
    grid.SetSlideAlignmentParameter(parameter);
    // Read back from the parameter, so that the next pass compares with the value it really holds.
    // Any difference found then counts as the user's own setting and ends the following.
    m_followed = parameter.GetSpotDiameter();
}

CompareResultsDocData::CompareResultsDocData(TableDoc* document, short id, XData* data)
    : GridDocData(document, id, data)
{
    SetReportInterface(std::make_shared<CompareResultsReportInterface>(*this));
}

void CompareResultsDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    // InitCommon is not called here: for access 1 it would set the grid up afresh, while this
    // variant keeps the grid it has and only picks the level and makes the rows. The steps that
    // both share have to be kept alike by hand.
    GridDocData::InitData(data, access);
    if (auto* image = dynamic_cast<MultiGrayScaleImage*>(data.GetDocData(XID_ARRAY_MULTI_IMAGE)))
        NameChannels(GetArrayData(), *image);
    if (access == 6) GetArrayData().InitGrid(0, 0, nullptr, nullptr);
    ReinitColumns();
    if (access == 1) {
        short level = 3;
        while (level > 1 && !GetArrayData().HasLevel(level, true))
            --level;
        ChangeEditLevel(level);
        GetArrayData().UnselectAll();
        RebuildRows();
    }
}
