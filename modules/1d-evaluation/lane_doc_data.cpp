// The 1D profile document's part of an evaluation: storage, initialisation,
// view mode, smoothing, band matrix, background regions and level, legends
// and the paste of lanes.
#include "modules/1d-evaluation/lane_doc_data.h"

#include "base/persist/load_list.h"
#include "base/x_unit.h"
#include "data1d/baseline/base_line.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "graphtable/core/report_interface.h"
#include "graphtable/documents/table_draw_window.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_report_interface.h"
#include "modules/1d-evaluation/legends.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/application.h"

#include <algorithm>

// The drag baseline and the annotation list are created here and not replaced later in these
// methods, which is why Registrate, ImportData and GetDragBase dereference them without a test.
LaneDocData::LaneDocData(LaneDoc* document, short id, XData* data)
    : GraphData("Position", "pixel", "Intensity", ""), TableData(), LaneGraphData(),
      GraphTableDocData(document, id, data), m_document(document),
      m_dragBase(std::make_unique<BaseLine>()),
      m_annotations(std::make_unique<DataAnnotationList>())
{
    SetGraphFlags(5);
    SetReportInterface(std::make_shared<LaneReportInterface>(*this));
    m_logBound = CoordinateAxes::GetLogBound();
    m_units.position = XLength(m_unit.unit, m_unit.pixelSize, m_unit.pixelSize);
}

// Defined here and not in the header, because the header only forward-declares BaseLine and
// DataAnnotationList, and a unique_ptr needs the complete type to delete what it owns.
LaneDocData::~LaneDocData() = default;

// ------------------------------------------------------------ stored form

void LaneDocData::Registrate(XLoadList* list, short access, void* user)
{
    LaneGraphData::Registrate(list, access, user);
    GraphTableDocData::Registrate(list, access, user);
    list->Registrate(TAG_LABEL_BOUNDS, &m_labelBounds);
    // The annotations go through a callback that captures this object, so the load list must be
    // done with its entries before the object is destroyed.
    list->Registrate(TAG_ANNOTATIONS,
                     XLoadList::RegisterLink([this](XLoadList* l, short m, void* u) {
                         m_annotations->RegistrateList(l, m, u);
                     }));
}

// --------------------------------------------------------- initialisation

void LaneDocData::initData(GraphTableDoc* document, int flags)
{
    GraphTableDocData::initData(document, flags);
    // LaneDoc::LoadConfig picks the bits: 0x100C for id -1 and 0x1004 for most other ids contain
    // 0x1000 and read the settings again, while 0x8 for CONFIG_PRINT does not, so a change of the
    // print settings leaves the lane settings alone.
    if ((flags & 0x1000) && document) ReadSettings(document);
}

void LaneDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    // The state stays set for the whole run because UpdateLegends consults it: with INITDATA_NEW
    // or INITDATA_LOADED, calls arriving from the steps below create or rewrite no legend.
    // LoadConfig passes INIT_IDLE, which does not hold them back.
    m_initState = access;
    // Only a new evaluation takes its lane width and label formats from the document's settings at
    // this point; with any other access the width it already holds stays in force.
    if (access == INITDATA_NEW && m_document) {
        ReadProfileWidth(m_document);
        ReadLabelFormats(m_document);
    }
    if (ReportInterface* iface = GetReportInterface()) iface->SortColumnsByIndex(GetColumns());
    LanesInit();
    Unscale();
    CoordInit();
    if (ReportInterface* iface = GetReportInterface()) iface->InitColumns(GetColumns());
    // The table's rows are the bands the evaluation holds, shown or not:
    // its export on save writes them without the window ever opened.
    (void)InitReport();
    (void)ChangeViewMode(m_lanes.GetLaneViewMode(), false);
    (void)m_lanes.SetSmoothWidth(m_lanes.GetSmoothWidth(), true);
    (void)m_lanes.SetBaseViewMode(m_lanes.GetBaseViewMode(), true);
    // Back to idle before the message goes out, so that an extension answering it by a call into
    // this data finds the initialisation finished and UpdateLegends working again.
    m_initState = INIT_IDLE;
    // The controls' panels were shown for the evaluation before its lane
    // width was read: they show what it holds now.
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(XID, D1MSG_SET_UP, 0, &data);
}

void LaneDocData::ImportData(const XData& other)
{
    // The graph and table part is imported even if the other evaluation holds no lane data; the
    // lanes and annotations need a source, and one that is not this object, since they would
    // otherwise be copied onto themselves.
    GraphTableDocData::ImportData(other);
    // The cast from void* is valid only because GetData() of this class returns the LaneDocData
    // pointer itself. With several base classes, a pointer to one of the bases passed through
    // void* could give a wrong address.
    auto* source = static_cast<LaneDocData*>(other.GetData(XId()));
    if (!source || source == this) return;
    LaneGraphData::ImportData(*source);
    m_annotations->CopyList(*source->m_annotations);
}

bool LaneDocData::HasData() const
{
    return m_lanes.GetCount() > 0;
}

const DRectangle& LaneDocData::GetLogBound() const
{
    // The member is recomputed on each call and returned by reference, so a reference kept from an
    // earlier call shows the new values. The bottom must stay above zero for a logarithmic axis: a
    // lowest value of 3.5 is taken as it is, 0 becomes 1e-10.
    m_logBound = CoordinateAxes::GetLogBound();
    const double lowest = m_lanes.YMinViewAbove(0.0);
    m_logBound.Bottom() = lowest > 0.0 ? lowest : 1e-10;
    return m_logBound;
}

// ------------------------------------------------------------ units

namespace {

// The unit and factor of the band table's column of that id, when it has one.
void ColumnUnit(ReportColumns& columns, unsigned short id, const SV::String& unit, double factor)
{
    if (XColumn* column = columns.ColumnById(id)) column->SetUnit(unit, factor);
}

// The name and, from 0 on, the precision of the column of that id.
void ColumnName(ReportColumns& columns, unsigned short id, const SV::String& name, short digits)
{
    XColumn* column = columns.ColumnById(id);
    if (!column) return;
    column->SetName(name);
    if (digits >= 0) column->ChangePrecision(digits);
}

} // namespace

void LaneDocData::FitTableColumns(bool all)
{
    TableDrawWindow* table = GetTableWindow();
    if (!table) return;
    RecalcColumnsWidth(table, all);
    FitColumnsToCells(table);
}

void LaneDocData::UnitsChanged()
{
    FitTableColumns(false);
    // A unit change rewrites a shown legend; it does not make one, so that
    // undoing the change gives back the evaluation as it was.
    if (m_annotations && ImgOverlayListGetLegend(*m_annotations, LEGEND_ID)) UpdateLegends();
    if (XData* data = GetXData()) data->InvalidateWindow(XID);
}

SV::String LaneDocData::PerLengthUnit() const
{
    return m_units.intensity + SV::String("/") + m_units.position.GetUnitString(false);
}

void LaneDocData::SetActivityUnit(const SV::String& unit)
{
    m_units.intensity = unit;
    // Only the activity modes show the image's unit on the y axis; the
    // others show values in the unit of their own kind.
    const short mode = GetWorkMode();
    if (mode == WORKMODE_ABSOLUT || mode == WORKMODE_RELATIV)
        SetYUnit(unit, 0, 1.0);
    else
        m_units.intensity = GetYUnit();
    // From here on m_units.intensity is final, either the argument or the y axis's unit. The
    // columns and PerLengthUnit read the member, so the choice above has to come first.
    ReportColumns& columns = GetColumns();
    for (unsigned short id : {11, 13, 14, 9})
        ColumnUnit(columns, id, m_units.intensity, 1.0);
    // The values per width stay per length unit, as their header says.
    ColumnUnit(columns, 28, PerLengthUnit(), XUnit::GetFactor(m_unit.unit, m_unit.pixelSize));
    UnitsChanged();
}

void LaneDocData::SetQuantityUnit(const SV::String& name, const SV::String& unit, short digits)
{
    ReportColumns& columns = GetColumns();
    ColumnName(columns, 15, SV::String("Std. ") + name, digits);
    ColumnName(columns, 16, SV::String("Recalc. ") + name, digits);
    ColumnUnit(columns, 15, unit, 1.0);
    ColumnUnit(columns, 16, unit, 1.0);
    m_units.quantity = unit;
    UnitsChanged();
}

void LaneDocData::SetRunlengthUnit(const SV::String& name, const SV::String& unit, short digits)
{
    m_units.runlength = unit;
    // Kept as given: a negative value leaves the columns' precision alone but is still what
    // GetRunlengthDigits returns.
    m_runlengthDigits = digits;
    ReportColumns& columns = GetColumns();
    ColumnName(columns, 17, SV::String("Std. ") + name, digits);
    ColumnName(columns, 18, SV::String("Recalc. ") + name, digits);
    ColumnUnit(columns, 17, unit, 1.0);
    ColumnUnit(columns, 18, unit, 1.0);
    UnitsChanged();
}

void LaneDocData::SetResolution(const ResUnit& resolution, bool bound)
{
    // An image without a length unit measures in pixels.
    SetLengthUnit(resolution.GetUnit() > XUNIT_NONE ? resolution.GetUnit() : short(XUNIT_PIXEL));
    const double pixelSize = (resolution.GetWidth() + resolution.GetHeight()) * 0.5;
    if (bound)
        TakeResolution(pixelSize);
    else
        LaneData::SetResolution(pixelSize);
    // Built only after the resolution has been set above, and before PerLengthUnit is called for
    // column 28 below, which takes its length unit from this member.
    m_units.position = XLength(m_unit.unit, m_unit.pixelSize, m_unit.pixelSize);
    const SV::String unit = m_units.position.GetUnitString(false);
    const double f = XUnit::GetFactor(m_unit.unit, m_unit.pixelSize);
    // The axis takes the reciprocal of the factor the table columns get: with f = 0.1 the columns
    // receive 0.1 and the axis 10. A factor of zero or below would make the division meaningless,
    // so the axis then gets 1.
    SetXUnit(unit, 0, f > 0 ? 1.0 / f : 1.0);
    ReportColumns& columns = GetColumns();
    const int digits = XUnit::PixelDecimals(f);
    for (unsigned short id : {7, 6, 10, 23, 24}) {
        ColumnUnit(columns, id, unit, f);
        // Never fewer decimals than one pixel needs; more where they were chosen.
        if (XColumn* column = columns.ColumnById(id); column && column->GetPrecision() < digits)
            column->ChangePrecision(digits);
    }
    ColumnUnit(columns, 28, PerLengthUnit(), f);
    UnitsChanged();
}

void LaneDocData::UnionBoundsOfLabelsOnImage(const SV::T_RECTANGLE<int32_t>& rect)
{
    m_labelBounds.Union(rect);
}

// ------------------------------------------------------ view and smoothing

XERROR LaneDocData::ChangeViewMode(short mode, bool flag)
{
    // The wait state is ended once at the bottom, so every path has to reach it; this is why a
    // failed normalisation leaves the loop with break instead of returning.
    SV::Application::Wait(true);
    XERROR result = XERR_NONE;
    if (mode != 4) {
        (void)m_lanes.SetLaneViewMode(mode);
    } else {
        (void)m_lanes.SetLaneViewMode(4);
        XApp* app = XApp::Get();
        // Kinds are normalised in this order and the first error ends the loop. Kinds done before
        // it stay normalised and the view mode stays 4; only the Unscale below is skipped.
        for (short kind : {short(2), short(3), short(14)}) {
            // An extension that normalises this kind itself answers non-zero.
            const XParam value = (XParam(flag ? 1 : 0) << 16) | kind;
            // The value carries the flag above the low 16 bits and the kind in them: kind 14 with
            // the flag set is 0x1000E. Without an application nobody can be asked, and the lanes
            // normalise the kind themselves.
            if (app && app->CmdToAny(1009, value, GetXData()) != 0) continue;
            const XERROR e = m_lanes.Normalize(kind, flag);
            if (e != XERR_NONE) {
                XErrorMessage(e, "Align profiles");
                result = e;
                break;
            }
        }
        if (result == XERR_NONE) Unscale();
    }
    SV::Application::Wait(false);
    return result;
}

XERROR LaneDocData::ChangeViewSmooth(double width)
{
    const XERROR result = m_lanes.SetSmoothWidth(width, false);
    XErrorMessage(result, "Smooth Profiles");
    return result;
}

// ------------------------------------------------------------- band matrix

void LaneDocData::CreatePeakMatrix(const PeakMatrixInfo* settings)
{
    if (!settings) return;
    double start = settings->start;
    double end = settings->start + settings->width;
    // The step runs from one band's start to the next one's start. With start 10, width 5, gap 2
    // and count 3 the bands are 10 to 15, 17 to 22 and 24 to 29.
    const double step = settings->width + settings->gap;
    for (int32_t i = 0; i < settings->count; ++i, start += step, end += step) {
        // The band is described once without a lane or channel and then converted for each
        // selected profile, so the same extent is applied to all of them.
        const DragPeak dragged(start, end, MultipleIndex(-1, -1, PEAK_NONE), 0);
        for (const LaneList::LanePtr& lane : m_lanes) {
            if (!lane) continue;
            for (const Lane::ProfilePtr& profile : *lane) {
                if (!profile || !profile->IsSelected()) continue;
                const Peak band = DragPeakToPeak(dragged, *profile);
                // A width of zero (or below) leaves no sample in the band.
                if (band.GetEnd() < band.GetStart()) continue;
                (void)profile->AddPeak(band, ADD_OVERLAP);
            }
        }
    }
}

// ---------------------------------------------------- background regions

bool LaneDocData::HasBkgRegions() const
{
    return m_lanes.HasPeakWithFlags(PEAK_FLAG_BKG);
}

bool LaneDocData::HasBaseLines() const
{
    for (const LaneList::LanePtr& lane : m_lanes)
        if (lane)
            for (const Lane::ProfilePtr& profile : *lane)
                if (profile && profile->HasBaseNodes()) return true;
    return false;
}

void LaneDocData::SendToAll(int message, XParam value) const
{
    // Without an application object the message is dropped, so callers need no test of their own.
    if (XApp* app = XApp::Get()) app->MsgToAll(XID, message, value, GetXData());
}

void LaneDocData::ChangeBkgRegions(bool on)
{
    // Flags are set on the selected bands of selected profiles only. A profile's baseline is
    // rebuilt once, after all its flags are changed, and the message follows once at the end, or
    // not at all if no band was selected. The background mode is not tested here, unlike in
    // UpdateBkgRegions.
    bool rebuilt = false;
    for (const LaneList::LanePtr& lane : m_lanes) {
        if (!lane) continue;
        for (const Lane::ProfilePtr& profile : *lane) {
            if (!profile || !profile->IsSelected()) continue;
            bool selected = false;
            PeakList& bands = profile->PeakListRef();
            for (Peak& band : bands) {
                if (!band.IsSelected()) continue;
                band.SetFlag(PEAK_FLAG_BKG, on);
                selected = true;
            }
            if (!selected) continue;
            (void)BaselineFromRegions(profile.get());
            rebuilt = true;
        }
    }
    if (rebuilt) SendToAll(D1MSG_BASELINE, 0);
}

void LaneDocData::RebuildBaselinesFromRegions(LaneIndex index)
{
    // A negative index takes every lane. Profiles are rebuilt whether selected or not, and the
    // message goes out even if no profile was found.
    for (LaneIndex i = 0; i < m_lanes.GetCount(); ++i) {
        if (index >= 0 && i != index) continue;
        const LaneList::LanePtr& lane = m_lanes.GetLaneAt(i);
        if (!lane) continue;
        for (const Lane::ProfilePtr& profile : *lane)
            if (profile) (void)BaselineFromRegions(profile.get());
    }
    SendToAll(D1MSG_BASELINE, 0);
}

void LaneDocData::UpdateBkgRegions()
{
    if (GetBkgMode() != BKG_REGIONS) return;
    RebuildBaselinesFromRegions(-1);
}

void LaneDocData::UpdateBkgRegionsInLane(LaneIndex lane)
{
    // Negative indexes must be turned away here, because RebuildBaselinesFromRegions would read
    // them as a request for all lanes.
    if (GetBkgMode() != BKG_REGIONS || lane < 0 || lane >= m_lanes.GetCount()) return;
    RebuildBaselinesFromRegions(lane);
}

double LaneDocData::GetBkgLevel() const
{
    if (GetBkgMode() != BKG_LEVEL) return 1e100;
    bool found = false;
    double level = 1e100;
    for (const LaneList::LanePtr& lane : m_lanes) {
        if (!lane) continue;
        for (const Lane::ProfilePtr& profile : *lane) {
            if (!profile || !profile->IsSelected() || !profile->HasBaseNodes()) continue;
            const ProfileData& base = profile->GetBaseData();
            if (base.GetCount() == 0) continue;
            // The baseline's first sample stands for its level, and levels are compared exactly:
            // profiles at 12 and 12 give 12, profiles at 12 and 13 give 1e100, the same answer as
            // for another mode or no baseline at all.
            const double first = base.Y(0);
            if (found && first != level) return 1e100;
            level = first;
            found = true;
        }
    }
    if (!found) return 1e100;
    // Converts by 60 for "cpm", and ChangeBkgLevel divides by 60 on the way back: a stored level
    // of 2 is reported as 120, and 120 entered is stored as 2. The two must be changed together.
    return GetActivityUnit() == SV::String("cpm") ? level * 60.0 : level;
}

void LaneDocData::ChangeBkgLevel(double level)
{
    if (GetBkgMode() != BKG_LEVEL) return;
    if (GetActivityUnit() == SV::String("cpm")) level /= 60.0;
    const bool normalized = GetWorkMode() == WORKMODE_NORMALIZED;
    for (const LaneList::LanePtr& lane : m_lanes) {
        if (!lane) continue;
        // Each lane starts again from the entered level, so one lane's division does not carry
        // over to the next. In the normalised mode a level of 50 in a region with maximum 200
        // becomes 0.25.
        double value = level;
        if (normalized) {
            // Normalised profiles are divided by the region's maximum; a
            // region without one (no image sampled yet) gets no level.
            const double maximum = lane->GetLaneRegion().GetMaxValue();
            if (maximum == 0.0) continue;
            value = level / maximum;
        }
        for (const Lane::ProfilePtr& profile : *lane)
            if (profile && profile->IsSelected()) (void)BaselineFromLevel(profile.get(), value);
    }
    SendToAll(D1MSG_BASELINE, 0);
}

void LaneDocData::SetBkgMode(BKGMODE mode)
{
    // Read before the base class overwrites it. Setting the same mode again still reaches the base
    // class but causes no mouse change and no message. Baselines are not recomputed here;
    // UpdateBkgRegions and ChangeBkgLevel test the mode, so it has to be set before they are
    // called.
    const BKGMODE previous = GetBkgMode();
    LaneData::SetBkgMode(mode);
    if (previous == mode) return;
    if (XApp* app = XApp::Get()) app->ChangeMouse(1901);
    SendToAll(D1MSG_BKG_MODE, 0);
}

// ------------------------------------------------------------------ legends

void LaneDocData::UpdateLegends()
{
    if (m_initState == INITDATA_NEW || m_initState == INITDATA_LOADED ||
        m_initState == INITDATA_ACCESS(6))
        return;
    XData* evaluation = GetXData();
    if (!evaluation) return;
    // Creates the legend when there is none, which is why UnitsChanged looks for an existing one
    // before calling this method.
    LegendTextOverlay* legend =
        FindOrCreateLegendOverlay(evaluation, *this, *m_annotations, LEGEND_ID);
    if (!legend) return;
    SV::String text = BuildLegendSection(*this, 1) + BuildLegendSection(*this, 2);
    text.EraseTrailingChars('\n');
    legend->SetText(text);
    TextParameter style = legend->GetTextStyle();
    // The legend is hidden only if both label formats carry 0x80; one without it is enough to show
    // the legend. Hiding changes the style alone, so the overlay remains in the list with its text
    // up to date.
    const bool noLegend = GetLabel(LABEL_IMAGE_BANDS).HasDrawFlags(0x80) &&
                          GetLabel(LABEL_IMAGE_LANES).HasDrawFlags(0x80);
    if (noLegend)
        style.AddStyle(TEXTSTYLE_MEASURE_ONLY);
    else
        style.ClearStyle(TEXTSTYLE_MEASURE_ONLY);
    // The style edited above is a local copy and takes effect only when written back.
    legend->SetTextStyle(style);
}

// ------------------------------------------------------------------- paste

void LaneDocData::PasteData(const LineLane* lane, unsigned short mode)
{
    // Mode 1 adds nothing and only refreshes the axes and the window, as does mode 2 with a null
    // lane. An added lane is a clone, so the caller's lane stays its own.
    if (mode != 1 && mode != 2) return;
    if (mode == 2 && lane) m_lanes.AddLane(lane->Clone());
    CoordInit();
    if (XData* data = GetXData()) data->InvalidateWindow(XID);
}

void LaneDocData::PasteData(const LaneList* list, unsigned short mode)
{
    // Unlike the overload for a single lane, this one ignores mode 1 and does not invalidate the
    // window, so a caller that wants a redraw has to ask for it.
    if (mode != 2 || !list) return;
    for (const LaneList::LanePtr& lane : *list)
        if (lane && lane->IsSelected(-1)) m_lanes.AddLane(lane->Clone());
    CoordInit();
}
