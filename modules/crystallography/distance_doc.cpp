/*
 * Shows the distances of an evaluation's measurement data as a table of number, name, length and
 * the angle between the plane normals at both ends. DistanceTableDocData filters the distance
 * overlays out of the measurement list, DistanceReportInterface turns them into rows and cells,
 * and DistanceDoc creates data and window and handles menus and renaming. Rows refer to the list
 * by position, so the list is rebuilt before the rows are. Selection lives in the overlays
 * themselves. Messages from the measurement, crystallography and coordinate parts drop the cached
 * plate values and invalidate the window.
 */
#include "modules/crystallography/distance_doc.h"

#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/table_commands.h"
#include "graphtable/documents/table_print_panels.h"
#include "gui/gdi_util.h"
#include "gui/x_key.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/single_image_raw_data.h"
#include "modules/crystallography/crystallo_ext.h"
#include "modules/crystallography/crystallo_util.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "modules/measurement-common/measurement_data.h"
#include "overlay/commands/overlay_commands.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Menu items of the Edit menu.
constexpr uint16_t kMenuCut = 1203;
constexpr uint16_t kMenuCopy = 1204;
constexpr uint16_t kMenuPaste = 1205;
constexpr uint16_t kMenuDelete = 1206;
constexpr uint16_t kMenuSelectAll = 1207;
constexpr uint16_t kMenuUnselect = 1208;
constexpr uint16_t kMenuCopyContent = 1209;

// The measurement data of the evaluation, or null.
MeasurementData* Measurement(const XData* data)
{
    return DistControl::GetMeasurement(data);
}

} // namespace

// ---------------------------------------------------------------- DistanceDoc

DistanceDoc::DistanceDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : TableDoc(library, moduleFile, name, 0)
{
}

DistanceDoc::~DistanceDoc() = default;

DistanceTableDocData* DistanceDoc::GetDistanceData(const XData* data)
{
    // Null both for null data and for an evaluation that has no distance table; the callers here
    // test for it.
    return data ? dynamic_cast<DistanceTableDocData*>(data->GetDocData(XID)) : nullptr;
}

void DistanceDoc::InitDocDataXIds()
{
    AddUniqueXID(XID);
    // The window's state, so that it reopens as it was.
    AddUniqueXID(WINDOW_XID);
}

XDocData* DistanceDoc::NewDocData(short xid, XData* data)
{
    if (xid == XID) {
        auto* table = new DistanceTableDocData(this, xid, data);
        table->InitTable(5);
        return table;
    }
    if (xid == WINDOW_XID) return new TableDocWinData(this, xid, data);
    return nullptr;
}

void DistanceDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    XAppExtension::InitData(data, access);
}

XDocWin* DistanceDoc::NewWindow(XData& data)
{
    // Links the table to its parts before the window is made, so that changes made while it is
    // open reach it.
    if (DistanceTableDocData* table = GetDistanceData(&data)) table->ObserveParts(true);
    auto* window = new DistanceDocWindow(this, data);
    window->Init(&data);
    return window;
}

DlgPanelWindow* DistanceDoc::CreatePanelWindow(SV::Window* parent, short configuration,
                                               unsigned short panel)
{
    if (configuration == CONFIG_PRINT_PREVIEW && panel == PANEL_PRINT_SETUP)
        return new TablePrintSetup(XId(), parent, MakeResId(PANEL_PRINT_SETUP), false, true);
    if (configuration == CONFIG_PRINT_PREVIEW && panel == PANEL_PRINT_REDUCED)
        return new TableReducedPrintSetup(XId(), parent, MakeResId(PANEL_PRINT_REDUCED), true);
    return TableDoc::CreatePanelWindow(parent, configuration, panel);
}

bool DistanceDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    XApp* app = GetApp();
    XData* data = app ? app->GetActiveData() : nullptr;
    DistanceTableDocData* table = GetDistanceData(data);
    if (!table) return false;
    // True as soon as the active evaluation has a distance table; a menu other than the table menu
    // is left as it is.
    if (id != MENU_TABLE || !menu) return true;
    menu->ChangeSelectHdl(LINK(this, DistanceDoc, TableMenuSelectHdl));
    // Renaming works on the selected lines, so without a selected row the entry is greyed.
    menu->EnableItem(CMD_CHANGE_NAMES, table->GetRowSelCount() > 0);
    GdiUtil::RemoveDoubleSeparators(*menu);
    return true;
}

int32_t DistanceDoc::TableMenuSelectHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    XApp* app = GetApp();
    DistanceTableDocData* table = GetDistanceData(app ? app->GetActiveData() : nullptr);
    // The entries of the column header get the first chance. After them only the rename entry is
    // handled, and 0 reports any other item as not handled.
    if (table && table->BackHeaderSelectHdl(menu)) return 1;
    if (menu->GetCurItemId() != CMD_CHANGE_NAMES) return 0;
    (void)Command(CMD_CHANGE_NAMES);
    return 1;
}

int32_t DistanceDoc::Command(int cmd)
{
    // The base class goes first, so a command it handles never reaches the renaming below.
    if (TableDoc::Command(cmd)) return 1;
    if (cmd != CMD_CHANGE_NAMES) return 0;
    XApp* app = GetApp();
    (void)CmdNameDistances(app ? app->GetActiveData() : GetXData());
    return 1;
}

bool DistanceDoc::CmdNameDistances(XData* data)
{
    DistanceTableDocData* table = GetDistanceData(data);
    if (!table) return false;
    MeasurementData* measurement = Measurement(data);
    // The dialog is loaded while this extension's resource manager is set. The inner block
    // destroys the dialog before the former manager is put back, so both the block and the
    // restoring call at the end have to stay.
    SV::ResMgr* previous = SetResManager();
    XApp* app = GetApp();
    XDocWin* parent = app ? app->GetActiveDocWin() : nullptr;
    {
        DlgName dialog(parent, SV::String("distance"), SV::ResId(DlgName::RID));
        data->InitDialog(dialog, 2);
        // Copies: the list may be rebuilt while a dialog runs.
        const OverlayVector entries(*static_cast<const ImgOverlayList*>(table->GetData()));
        // GetData rebuilt the list just before it was copied, so lines without a number have
        // received one before the prompt shows it.
        for (const OverlayPtr& o : entries) {
            auto* line = dynamic_cast<MeaDistanceOverlay*>(o.get());
            if (!line || !line->IsSelected()) continue;
            dialog.SetNameOf(line->GetNumber(), line->GetName());
            // Cancelling ends the whole run, not just one line: with three lines selected and the
            // second cancelled, the first keeps its new name and the third is not asked for.
            if (!dialog.Execute()) break;
            line->SetName(dialog.GetName());
            if (measurement) {
                // Done after each name rather than after the loop, so that names already given
                // count as a change even when a later dialog is cancelled.
                measurement->SetDirty();
                measurement->MsgToObservers(MEAMSG_CHANGED, 0);
            }
        }
    }
    SV::Resource::SetResManager(previous);
    return true;
}

void DistanceDoc::ChangeObserverLinks(const XObserverCommand& command)
{
    XData* data = command.GetXData();
    DistanceTableDocData* table = GetDistanceData(data);
    if (!data || !table) return;
    const short kind = command.GetKind();
    // Loading and resetting count as attaching, closing as detaching; a command of another kind
    // leaves the links as they are.
    const bool attach = kind == XObserverCommand::ATTACH || kind == XObserverCommand::LOADED ||
                        kind == XObserverCommand::RESET;
    const bool detach = kind == XObserverCommand::DETACH || kind == XObserverCommand::CLOSING;
    if (attach || detach) table->ObserveParts(attach);
}

// ---------------------------------------------------------------- DistanceReportInterface

DistanceReportInterface::DistanceReportInterface(DistanceTableDocData& data)
    : TableDataReportInterface(data, data), m_distances(data)
{
    // Runs while DistanceTableDocData is still being constructed, since m_report is made in its
    // initializer list. The update may therefore use only members that are constructed before
    // m_report, and not m_report itself.
    data.UpdateDistanceList();
}

DistanceReportInterface::~DistanceReportInterface() = default;

DistanceOverlay* DistanceReportInterface::RowOverlay(const RowData& row) const
{
    const ImgOverlayList& list = m_distances.GetDistanceList();
    // Row values count from 1: value 3 is list index 2, and value 0 gives -1 and no overlay. The
    // upper check covers rows that are older than a list which has since become shorter.
    const int32_t i = row.Value() - 1;
    if (i < 0 || size_t(i) >= list.size()) return nullptr;
    return dynamic_cast<MeaDistanceOverlay*>(list[size_t(i)].get());
}

void DistanceReportInterface::InitColumns(ReportColumns& columns) const
{
    // Columns that already exist are left to the base class and keep their choice. Their unit text
    // is not set here but by InitRows at the next rebuild.
    if (columns.GetCount() > 0) {
        ReportInterface::InitColumns(columns);
        return;
    }
    columns.Add(std::make_shared<IntegerColumn>(COL_NUMBER, SV::String("No"), 3, 0, 4, 0x10), true);
    columns.Add(std::make_shared<StringColumn>(COL_NAME, SV::String("Name"), 1, 15, 0x30), true);
    // The length and the angle are what the report is for: a new report
    // shows them.
    columns.Add(std::make_shared<DoubleColumn>(COL_DISTANCE, SV::String("Distance"), 1, 2, 12, 0),
                true);
    columns.Add(std::make_shared<AngleColumn>(COL_NORMAL_ANGLE,
                                              SV::String("Flaechennormalenwinkel"), 2, 3, 12, 0),
                true);
    UpdateDistanceUnit(columns);
}

void DistanceReportInterface::UpdateDistanceUnit(ReportColumns& columns) const
{
    const MeasurementData* measurement = Measurement(m_distances.GetXData());
    XColumn* column = columns.ColumnById(COL_DISTANCE);
    // GetCellValue has already converted the lengths, so only the unit text changes and the factor
    // stays 1.0.
    if (measurement && column)
        column->SetUnit(XUnit::GetUnitString(ShownUnit(measurement->GetDistanceUnit()), false),
                        1.0);
}

short DistanceReportInterface::ShownUnit(short unit) const
{
    // Without a pixel size a length is known in pixels only, as the image's
    // labels show it.
    return GetPixelSize() > 0 ? unit : short(XUNIT_PIXEL);
}

int32_t DistanceReportInterface::InitRows(ReportRows& rows) const
{
    m_distances.UpdateDistanceList();
    // The unit text follows the measurement data at every rebuild too: a
    // unit set before the table observed the measurement data (a new
    // evaluation takes the control's unit while its parts are made) sends
    // no message the table hears.
    UpdateDistanceUnit(m_distances.GetColumns());
    // Makes the next angle cell ask for plate distance and origin again, so that a rebuild also
    // picks up a change that came without a message.
    ForgetPlate();
    rows.Clear();
    // The rows were just cleared, so an index kept from before would point at a different row or
    // at none.
    rows.SetLastSelIndex(-1);
    const ImgOverlayList& list = m_distances.GetDistanceList();
    // The row stores the list position plus 1, not its own row number. If the second of three
    // entries is no MeaDistanceOverlay, the rows carry 1 and 3, and RowOverlay still finds the
    // right lines.
    for (size_t i = 0; i < list.size(); ++i)
        if (auto* line = dynamic_cast<const MeaDistanceOverlay*>(list[i].get()))
            rows.AddRow(ReportRow(ReportRow::KIND_NORMAL, int32_t(i + 1), line->IsSelected()));
    return rows.GetCount();
}

// 0 stands for no pixel size: no image, no raw data, or a resolution whose unit is not a real
// length. ShownUnit turns that 0 into lengths in pixels. Otherwise the width of a pixel serves for
// both directions.
double DistanceReportInterface::GetPixelSize() const
{
    const GrayScaleImage* image = MeaImageOf(m_distances.GetXData());
    const auto raw = image ? image->GetImageRawData() : nullptr;
    if (!raw) return 0;
    const ResUnit resolution = raw->GetResolution();
    if (resolution.GetUnit() <= XUNIT_PIXEL || !XUnit::IsDistanceUnit(resolution.GetUnit()))
        return 0;
    return resolution.GetWidth();
}

double DistanceReportInterface::GetNormalAngle(const DistanceOverlay& line) const
{
    XData* data = m_distances.GetXData();
    // Plate distance and origin are the same for every row, so they are asked for once and kept
    // until ForgetPlate. The flag is set before asking, so a failed query is not repeated for each
    // cell either.
    if (!m_plateKnown) {
        m_plateKnown = true;
        m_plateDefined = false;
        if (XApp* app = XApp::Get()) {
            // Both are reset first, so that no value of an earlier query is left when a command
            // goes unanswered.
            m_plateDistance = RPhysicalQuantity();
            m_origin = DEllipse();
            const XParam distance = app->CmdToAny(CrystalloExt::CMD_PLATE_DISTANCE,
                                                  reinterpret_cast<XParam>(&m_plateDistance), data);
            const XParam origin = app->CmdToAny(CrystalloExt::CMD_ORIGIN_ELLIPSE,
                                                reinterpret_cast<XParam>(&m_origin), data);
            // Bit 0 of each answer tells that the value was supplied. The angle needs both, so one
            // missing answer makes every angle undefined.
            m_plateDefined = (distance & 1) && (origin & 1);
        }
    }
    if (!m_plateDefined) return CrystalloUtil::NOT_DEFINED;
    // The ends of the line and the origin are in image pixels, hence XUNIT_PIXEL; the pixel size
    // is needed to bring the plate distance into the same unit.
    return CrystalloUtil::GetVelmarNormalAngle(DPoint(line.GetEdge(0)), DPoint(line.GetEdge(1)),
                                               m_origin.GetCenter(), XUNIT_PIXEL, m_plateDistance,
                                               GetPixelSize());
}

void DistanceReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                           CellValue& cell) const
{
    const DistanceOverlay* o = RowOverlay(row);
    // A row without its line leaves the cell as it came.
    if (!o) return;
    switch (column.Id()) {
    case COL_NUMBER:
        cell.SetValue(long(o->GetNumber()));
        return;
    case COL_DISTANCE: {
        // The overlay's length is in pixels and stays so when no other unit can be shown. With a
        // pixel size of 0.05 mm, 100 pixels become 5 mm.
        double length = o->GetDistance();
        const short unit = ShownUnit(o->GetUnit());
        if (unit != XUNIT_PIXEL) {
            length = XUnit::ToUnit(unit, length, GetPixelSize());
            // Each distance in its own unit, with the decimals one pixel
            // needs there (more where the column has them).
            const int digits = XUnit::PixelDecimals(XUnit::ToUnit(unit, 1.0, GetPixelSize()));
            // Only ever raises the precision: a column set to 4 decimals keeps them when a pixel
            // needs just 2.
            if (cell.GetPrecision() < digits) cell.SetPrecision(short(digits));
        }
        cell.SetValue(length);
        return;
    }
    case COL_NORMAL_ANGLE: {
        const double angle = GetNormalAngle(*o);
        // An angle of practically 0 is shown as not defined too. A line whose two ends coincide
        // gives exactly that, because the points then have the same normal.
        if (angle < CrystalloUtil::NOT_DEFINED && std::fabs(angle) > 1e-10)
            cell.SetValue(AngleColumn::GetAngleString(&column, XAngle(angle)));
        else
            cell.SetValue(CellValue::INVALID_NOT_DEFINED);
        return;
    }
    case COL_NAME:
        cell.SetValue(RowName(*o));
        return;
    default:
        return;
    }
}

SV::String DistanceReportInterface::RowName(const DistanceOverlay& line)
{
    // An origin line sets the axes' origin: its row says so, beside its name.
    if (!line.IsA(MEATYPE_ORIGIN_LINE)) return line.GetName();
    const SV::String mark("origin line");
    // A line named A shows as "A (origin line)", one without a name as "origin line" alone.
    if (line.GetName().IsEmpty()) return mark;
    return line.GetName() + SV::String(" (") + mark + SV::String(")");
}

bool DistanceReportInterface::IsCellSelected(const XColumn&, const RowData& row,
                                             const int32_t&) const
{
    const DistanceOverlay* o = RowOverlay(row);
    return o && o->IsSelected();
}

bool DistanceReportInterface::IsRowSelected(const RowData& row, const int32_t&) const
{
    const DistanceOverlay* o = RowOverlay(row);
    return o && o->IsSelected();
}

void DistanceReportInterface::DoSelectCell(const XColumn&, const RowData& row, bool select)
{
    // The state is set on the overlay that the image uses as well, so table and image share one
    // selection and no copy has to be kept in step.
    if (DistanceOverlay* o = RowOverlay(row)) o->StateSet(OVRSTATE_SELECTED, select);
}

void DistanceReportInterface::NotifySelectionChanged()
{
    // The selection marks in the image follow from the same overlay state, so the image has to be
    // drawn again.
    m_distances.RepaintImage();
}

void DistanceReportInterface::NotifyColumnChanged(const XColumn&)
{
    if (XData* data = m_distances.GetXData()) data->InvalidateWindow(DistanceDoc::XID);
}

// ---------------------------------------------------------------- DistanceTableDocData

DistanceTableDocData::DistanceTableDocData(DistanceDoc* document, short id, XData* data)
    : TableDocData(document, id, data), m_report(std::make_shared<DistanceReportInterface>(*this))
{
    SetReportInterface(m_report);
}

DistanceTableDocData::~DistanceTableDocData()
{
    // The parts hold a pointer to this object as their observer; without detaching they would send
    // messages to a destroyed table.
    ObserveParts(false);
}

void* DistanceTableDocData::GetData()
{
    // Every access rebuilds the list, so a caller that loops over it while it may be fetched again
    // has to work on a copy, as CmdNameDistances does.
    UpdateDistanceList();
    return &m_distances;
}

void DistanceTableDocData::UpdateDistanceList()
{
    const MeasurementData* measurement = Measurement(GetXData());
    // Without measurement data the list keeps its former entries; it is not emptied.
    if (!measurement) return;
    ObserveParts(true);
    m_distances.clear();
    // The largest number so far is carried along: NextDistanceNumber of each
    // entry without walking the list again.
    Numbering numbering;
    for (const OverlayPtr& o : measurement->GetList()) {
        if (!o || !o->IsA(MEATYPE_DISTANCE)) continue;
        if (auto* line = dynamic_cast<DistanceOverlay*>(o.get())) {
            // A line without a number gets the one after the largest so far: after 1 and 5 the
            // next is 6. The number is written into the overlay itself, so the next rebuild finds
            // it set and the row keeps it.
            if (line->GetNumber() == DistanceOverlay::NUMBER_IS_UNSET)
                line->SetNumber(numbering.Following());
            // Has to follow the assignment, so that the new number counts for the next line: two
            // unset lines after 5 become 6 and 7.
            numbering.Take(line->GetNumber());
        }
        m_distances.push_back(o);
    }
}

void DistanceTableDocData::Numbering::Take(short number)
{
    // The unset mark and anything below it do not count as numbers. m_any records whether a real
    // one was seen, so m_largest is not read before it has a value.
    if (number <= DistanceOverlay::NUMBER_IS_UNSET) return;
    if (!m_any || number > m_largest) m_largest = number;
    m_any = true;
}

short DistanceTableDocData::Numbering::Following() const
{
    // Numbers are 16-bit: one after 32767 is -32768.
    if (!m_any) return 1;
    // The sum is made in int, so adding 1 to 32767 does not overflow; the conversion through
    // uint16_t does the wrapping.
    return static_cast<short>(static_cast<uint16_t>(m_largest + 1));
}

short DistanceTableDocData::NextDistanceNumber() const
{
    // Walks the list as it was last built and does not refresh it. A line added to the measurement
    // data since then counts only after UpdateDistanceList.
    Numbering numbering;
    for (const OverlayPtr& o : m_distances)
        if (const auto* line = dynamic_cast<const DistanceOverlay*>(o.get()))
            numbering.Take(line->GetNumber());
    return numbering.Following();
}

void DistanceTableDocData::ObserveParts(bool observe)
{
    // The measurement part may be made after the evaluation was activated
    // (a study switched while it is open): the table links itself whenever
    // it builds its list, so that it hears every change.
    XData* data = GetXData();
    if (!data) return;
    // The angle depends on the plate and the origin, the rows on the measurement data, so all
    // three parts are observed. One that does not exist yet is skipped and gets linked at a later
    // list update.
    for (short xid : {short(MEA_DATA_XID), short(MEA_CRYSTALLO_XID), short(MEA_COORD_XID)})
        if (XDocData* part = data->GetDocData(xid)) {
            if (observe)
                part->AttachObserver(this);
            else
                part->DetachObserver(this);
        }
}

XParam DistanceTableDocData::ReceiveMessage(short sender, int type, XParam, XData* data)
{
    // Only the measurement data can announce a new unit, while a general change counts from any of
    // the three observed parts. Other messages are answered with 0 and cause no repaint.
    const bool unit = sender == MEA_DATA_XID && type == MEAMSG_UNIT_CHANGED;
    const bool changed =
        type == MEAMSG_CHANGED &&
        (sender == MEA_DATA_XID || sender == MEA_CRYSTALLO_XID || sender == MEA_COORD_XID);
    if (!unit && !changed) return 0;
    // The cached plate values go before the window is invalidated, so that the repaint computes
    // its angles from the new distance and origin.
    m_report->ForgetPlate();
    if (unit) m_report->UpdateDistanceUnit(GetColumns());
    if (data) data->InvalidateWindow(DistanceDoc::XID);
    return 1;
}

void DistanceTableDocData::RepaintImage() const
{
    if (GrayScaleImage* image = MeaImageOf(GetXData())) image->Invalidate();
}

int32_t DistanceTableDocData::SelectDistances(bool select)
{
    UpdateDistanceList();
    // Counts only lines whose state really changes: selecting all of five lines when two are
    // already selected gives 3. The callers repaint only for a count above 0.
    int32_t changed = 0;
    for (const OverlayPtr& o : m_distances)
        if (o && o->IsSelected() != select) {
            o->StateSet(OVRSTATE_SELECTED, select);
            ++changed;
        }
    return changed;
}

int32_t DistanceTableDocData::EditSelect(XEdit*)
{
    if (SelectDistances(true) > 0) {
        RepaintImage();
        if (XData* data = GetXData()) data->InvalidateWindow(DistanceDoc::XID);
    }
    return 1;
}

int32_t DistanceTableDocData::EditUnselect(XEdit*)
{
    // Other selected measurements are not in the list and stay selected.
    if (SelectDistances(false) > 0) {
        RepaintImage();
        if (XData* data = GetXData()) data->InvalidateWindow(DistanceDoc::XID);
    }
    return 1;
}

int32_t DistanceTableDocData::EditDelete(XEdit*)
{
    XData* data = GetXData();
    MeasurementData* measurement = Measurement(data);
    if (!data || !measurement) return 1;
    // Rebuilt first, so that the check below sees the distances the evaluation holds now and not
    // those of the last paint.
    UpdateDistanceList();
    bool any = false;
    for (const OverlayPtr& o : m_distances)
        any = any || (o && o->IsSelected());
    // Leaves before the selection is touched: with no distance selected, other selected
    // measurements stay selected and nothing is deleted.
    if (!any) return 1;
    // Only the listed distances go: other measurements leave the selection.
    for (const OverlayPtr& o : measurement->GetList())
        if (o && o->IsSelected() && !o->IsA(MEATYPE_DISTANCE))
            o->StateSet(OVRSTATE_SELECTED, false);
    DeleteOvrlistCommand command(*data, measurement->GetOverlayHandler(), 0);
    (void)command.Do();
    return 1;
}

int32_t DistanceTableDocData::EditCopyContent(XEdit*)
{
    XData* data = GetXData();
    if (!data) return 1;
    TableDoc* doc = GetTableDoc();
    const SV::String name = doc ? doc->GetName() : SV::String();
    // Document, table and name are passed on as they are; the name falls back to an empty text
    // when there is no document.
    CopyTableContentCommand command(*data, doc, this, name, true);
    command.EnableUndo(name, false, false);
    (void)command.Do();
    return 1;
}

int32_t DistanceTableDocData::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    const int32_t selected = GetRowSelCount();
    // Cut, copy and paste stay off whatever is selected; what the table offers is copying its
    // content as a whole command of its own.
    menu->EnableItem(kMenuPaste, false);
    menu->EnableItem(kMenuCut, false);
    menu->EnableItem(kMenuCopy, false);
    menu->EnableItem(kMenuCopyContent, selected > 0);
    menu->EnableItem(kMenuDelete, selected > 0);
    menu->EnableItem(kMenuUnselect, selected > 0);
    // Greyed once every row is selected, which includes an empty table (0 of 0). With 2 of 5 rows
    // selected, this entry, delete and unselect are all enabled.
    menu->EnableItem(kMenuSelectAll, selected < GetRowCount());
    return 1;
}

// ---------------------------------------------------------------- DistanceDocWindow

DistanceDocWindow::DistanceDocWindow(TableDoc* document, XData& data)
    : TableDocWindow(document, data, true), m_distances(DistanceDoc::GetDistanceData(&data))
{
    // The edit links below point straight at the table data, so without it the window keeps the
    // edit handlers of its base class.
    if (!m_distances) return;
    ChangeEdit(XEditAction(SV::Link(), SV::Link(), SV::Link(),
                           LINK(m_distances, DistanceTableDocData, EditDelete),
                           LINK(m_distances, DistanceTableDocData, EditSelect),
                           LINK(m_distances, DistanceTableDocData, EditUnselect)),
               LINK(m_distances, DistanceTableDocData, EditCopyContent),
               LINK(m_distances, DistanceTableDocData, EditActivate));
}

DistanceDocWindow::~DistanceDocWindow() = default;

void DistanceDocWindow::Paint(const SV::T_RECTANGLE<short>& rect)
{
    TableDocWindow::Paint(rect);
    // Passes the repaint on to the inner table window, so that invalidating the document window
    // also redraws the rows.
    if (TableMouseWindow* table = GetTableWindow()) table->Invalidate();
}

// ---------------------------------------------------------------- DlgName

DlgName::DlgName(SV::Window* parent, const SV::String& word, const SV::ResId& resource)
    : SV::ModalDialog(parent, resource), m_word(word),
      m_prompt(std::make_unique<SV::FixedText>(this, SV::ResId(1))),
      m_name(std::make_unique<SV::Edit>(this, SV::ResId(1))),
      m_ok(std::make_unique<SV::OKButton>(this, SV::ResId(1))),
      m_cancel(std::make_unique<SV::CancelButton>(this, SV::ResId(1)))
{
}

DlgName::~DlgName() = default;

void DlgName::SetNameOf(short number, const SV::String& name)
{
    // For number 3 and the word distance the prompt reads "Set name of 3. distance to".
    SV::String text("Set name of ");
    text += SV::String(std::to_string(number).c_str());
    text += ". ";
    text += m_word;
    text += " to";
    m_prompt->SetText(text);
    m_name->SetText(name);
    // The same dialog runs again for each selected line, so the focus is put back into the name
    // field every time.
    m_name->GrabFocus();
}

SV::String DlgName::GetName() const
{
    return m_name->GetText();
}

SV::String DlgName::GetPrompt() const
{
    return m_prompt->GetText();
}
