#include "modules/array-analysis/elemental_histogram.h"

#include "array/display/elemental_color.h"
#include "array/display/elemental_data.h"
#include "array/display/elemental_value.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_channel.h"
#include "base/geometry/array_map.h"
#include "base/geometry/interpolation.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "graphtable/documents/graph_print.h"
#include "gui/x_mouse.h"
#include "gui/x_pen.h"
#include "modules/array-analysis/analysis_module.h"
#include "platform/sv/menu.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kHistogramCmdSelection = 1001;
// The graph flag that the histogram clears, and the draw-mode bits of the
// map set to the simple mode: one sample per class column, maxima where
// classes share a column.
constexpr uint16_t kHistogramGraphFlag = 0x40;
constexpr long kHistogramMapMask = 496;
constexpr long kHistogramMapSimple = 256;
constexpr uint32_t kHistogramExportFlag = 0x20000;
constexpr short kHistogramLogProduct = 3;
constexpr short kHistogramLogRatio = 4;

bool IsLogOperation(short operation)
{
    return operation == kHistogramLogProduct || operation == kHistogramLogRatio;
}

SV::Color HistogramColor(uint16_t index)
{
    return SV::Color(SV::ColorName(std::min<int>(index, 15)));
}

bool InRange(double v, double low, double high)
{
    return low <= v && v <= high;
}

const GridData* EvaluationGrid(const XData* data)
{
    return data ? static_cast<const GridData*>(data->GetData(ArrayAnalysis::XID_RESULT_TABLE))
                : nullptr;
}

const ElementalData* EvaluationElemental(const XData* data)
{
    return data ? static_cast<const ElementalData*>(data->GetData(ArrayAnalysis::XID_ELEMENTAL))
                : nullptr;
}

// The channel's array as the compare document hands it over (an empty one
// for none).
void CopyChannelArray(GridArray& target, XParam value)
{
    const auto* channel = reinterpret_cast<const ArrayChannel*>(value);
    if (channel && channel->GetGridArray()) {
        if (channel->GetGridArray().get() != &target) target = *channel->GetGridArray();
    } else {
        target = GridArray();
    }
}

} // namespace

// ------------------------------------------------------------- document

GridHistogramDoc::GridHistogramDoc(const DynamicLibrary& library, const char* moduleFile,
                                   const char* name)
    : GraphDoc(library, moduleFile, name, RESOURCE_INDEX)
{
    AddUniqueXID(XID);
}

GridHistogramDoc::~GridHistogramDoc() = default;

GridHistogramDocData* GridHistogramDoc::GetHistogramData(const XData* data)
{
    return data ? dynamic_cast<GridHistogramDocData*>(data->GetDocData(XID)) : nullptr;
}

XDocData* GridHistogramDoc::Configure(GridHistogramDocData* part)
{
    if (!part) return nullptr;
    part->SetXAxis(SV::String(), SV::String(), 0, 1.0);
    part->SetYAxis(SV::String("Count"), SV::String(), 0, 1.0);
    ReadConfig(part, -1);
    return part;
}

XDocData* FilterHistogramDoc::NewDocData(short xid, XData* data)
{
    if (xid != XID) return nullptr;
    return Configure(new (std::nothrow) FilterHistogramDocData(this, data));
}

XDocData* SlideHistogramDoc::NewDocData(short xid, XData* data)
{
    if (xid != XID) return nullptr;
    return Configure(new (std::nothrow) SlideHistogramDocData(this, data));
}

XDocData* CompareHistogramDoc::NewDocData(short xid, XData* data)
{
    if (xid != XID) return nullptr;
    return Configure(new (std::nothrow) CompareHistogramDocData(this, data));
}

void GridHistogramDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    GridHistogramDocData* part = GetHistogramData(&data);
    if (!part) return;
    if (access == INITDATA_NEW) {
        SetFlags(kHistogramExportFlag, true);
        ReadConfig(part, 0);
    }
    if (const ElementalData* elemental = EvaluationElemental(&data))
        part->InitHistogram(elemental);
}

void GridHistogramDoc::ChangeMouse(unsigned short mode, XDocWin* window)
{
    auto* histogram = dynamic_cast<GridHistogramDocWindow*>(window);
    if (!histogram || window->XId() != XID) return;
    GraphDoc::ChangeMouse(mode, window);
    histogram->InstallMouse();
}

XDocWin* GridHistogramDoc::NewWindow(XData& data)
{
    return new GridHistogramDocWindow(this, data);
}

XParam GridHistogramDoc::ReceiveMessage(short sender, int message, XParam flags, XData* data)
{
    if (!data) return 0;
    GridHistogramDocData* part = GetHistogramData(data);
    if (sender == ArrayAnalysis::XID_COMPARE) {
        if (message == MSG_CHANGED) {
            if (part) {
                part->InitHistogram(EvaluationElemental(data));
                data->InvalidateWindow(XID);
            }
            return 0;
        }
        if (message < CMD_COMPARE_MASTER || message > CMD_COMPARE_CLIENT_QUIET) return 0;
        if (part) {
            if (message == CMD_COMPARE_MASTER || message == CMD_COMPARE_MASTER_QUIET)
                CopyChannelArray(part->GetArray(), flags);
            else
                CopyChannelArray(part->GetCompareArray(), flags);
            if (message == CMD_COMPARE_CLIENT) part->InitHistogram(EvaluationElemental(data));
        }
        data->InvalidateWindow(XID);
        return 0;
    }
    if (sender == ArrayAnalysis::XID_ELEMENTAL && message == MSG_CHANGED && (flags & 0x60) &&
        part) {
        part->InitHistogram(EvaluationElemental(data));
        data->InvalidateWindow(XID);
    }
    return 0;
}

// ------------------------------------------------------------- data

GridHistogramDocData::GridHistogramDocData(GridHistogramDoc* document, XData* data)
    : GraphDocData(document, GridHistogramDoc::XID, data)
{
    SetGraphFlags(uint16_t(GetGraphFlags() & ~kHistogramGraphFlag));
    SetMapFlags(kHistogramMapMask, kHistogramMapSimple);
    SetCoordMode(MODE_MULTIPLE);
    InitEmpty();
}

GridHistogramDocData::~GridHistogramDocData() = default;

void GridHistogramDocData::CopyEvaluationArray()
{
    if (const GridData* grid = EvaluationGrid(GetXData()))
        m_array = *grid;
    else
        m_array = GridArray();
}

void GridHistogramDocData::InitEmpty()
{
    m_histogram.Init(0, 0, 1);
}

bool GridHistogramDocData::InitRange(double low, double high, bool log)
{
    if (log) {
        low = std::log10(low);
        high = std::log10(high);
    }
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) {
        InitEmpty();
        return false;
    }
    m_histogram.Init(low, high, CLASSES);
    return true;
}

void GridHistogramDocData::FinishAxes()
{
    SetYAxis(SV::String("Counts"), SV::String(), 0, 1.0);
    SetMapFlags(kHistogramMapMask, kHistogramMapSimple);
}

void GridHistogramDocData::AnnounceSelection(int32_t included)
{
    XData* data = GetXData();
    if (!data || included <= 0) return;
    (void)data->CmdToXId(ArrayAnalysis::XID_RESULT_TABLE, kHistogramCmdSelection, 0);
    if (XApp* app = XApp::Get())
        (void)app->MsgToAll(GridHistogramDoc::XID, GridHistogramDoc::MSG_SELECTION, 0, data);
}

// ---- the variants

void FilterHistogramDocData::InitHistogram(const ElementalData* elemental)
{
    CopyEvaluationArray();
    m_elemental = elemental;
    m_color.reset();
    InitEmpty();
    if (elemental) {
        std::shared_ptr<GetElementalValue> value = elemental->BuildGetElementalValue(0);
        const ElementalStatisticData& statistic = elemental->GetElementalStatistic();
        double low = statistic.GetMin(), high = statistic.GetMax();
        if (high == low && std::fabs(low) < 1e100) {
            low -= 0.1;
            high += 0.1;
        }
        if (low < 1e100 && high < 1e100 && InitRange(low, high, false) && value) {
            CalcFilterHistogramInfo visitor(m_histogram, value, elemental->GetExcludeDots());
            m_array.Accept(visitor);
        }
        m_color = elemental->BuildGetElementalColor(0);
        const short kind = elemental->GetElementalParameter().GetElemental();
        SetXAxis(GetElementalValue::GetElementalString(kind), elemental->GetUnitString(false), 0,
                 1.0);
    }
    FinishAxes();
}

void SlideHistogramDocData::InitHistogram(const ElementalData* elemental)
{
    CopyEvaluationArray();
    m_elemental = elemental;
    m_color.reset();
    InitEmpty();
    if (elemental) {
        std::shared_ptr<GetElementalValue> value = elemental->BuildGetStatisticValue(0);
        const ElementalStatisticData& statistic = elemental->GetElementalStatistic();
        const ElementalParameter& p = elemental->GetElementalParameter();
        const short operation = p.GetOperation();
        if (statistic.GetMax() > statistic.GetMin() && m_array.HasLevel(3, true) &&
            InitRange(statistic.GetMin(), statistic.GetMax(), IsLogOperation(operation)) &&
            value) {
            CalcSlideHistogramInfo visitor(m_histogram, value, elemental->GetExcludeDots());
            m_array.Accept(visitor);
        }
        m_color = elemental->BuildGetStatisticColor(0);
        SV::String title;
        const auto channelName = [&](short channel) {
            return channel >= 0 && channel < m_array.GetChannels()
                       ? m_array.GetChannelInfo(channel).GetName()
                       : SV::String();
        };
        if (operation != 0) {
            title = channelName(elemental->GetRatioParameter().GetClientIndex());
            if (IsLogOperation(operation)) title += SV::String("log ");
            title += GetElemental::GetOperationString(operation);
            SetXAxis(title, SV::String(), 0, 1.0);
        } else {
            title = channelName(p.GetChannel()) + SV::String(" ") +
                    GetElementalValue::GetElementalString(p.GetElemental());
            SetXAxis(title, elemental->GetUnitString(false), 0, 1.0);
        }
    }
    FinishAxes();
}

void CompareHistogramDocData::InitHistogram(const ElementalData* elemental)
{
    if (!elemental) return;
    m_elemental = elemental;
    m_color.reset();
    InitEmpty();
    std::shared_ptr<GetElementalValue> value = elemental->BuildGetStatisticValue(0);
    const ElementalStatisticData& statistic = elemental->GetElementalStatistic();
    const ElementalParameter& p = elemental->GetElementalParameter();
    const short operation = p.GetOperation();
    if (m_array.HasLevel(3, true) && m_compare.HasLevel(3, true) &&
        statistic.GetMax() > statistic.GetMin() &&
        InitRange(statistic.GetMin(), statistic.GetMax(), IsLogOperation(operation)) && value) {
        CalcCompareHistogramInfo visitor(m_histogram, value, elemental->GetExcludeDots());
        m_array.Accept(visitor, &m_compare);
    }
    m_color = elemental->BuildGetStatisticColor(0);
    SV::String title(IsLogOperation(operation) ? "Log " : "");
    title += GetElemental::GetOperationString(operation) + SV::String(" of ") +
             GetElementalValue::GetElementalString(p.GetElemental());
    SetXAxis(title, SV::String(), 0, 1.0);
    FinishAxes();
}

void FilterHistogramDocData::SelectRange(double low, double high)
{
    if (!m_elemental) return;
    SelectArrayElementalVisitor visitor(low, high, m_elemental->BuildGetElementalValue(0),
                                        m_elemental->GetExcludeDots());
    AnnounceSelection(m_array.Accept(visitor));
}

void SlideHistogramDocData::SelectRange(double low, double high)
{
    if (!m_elemental) return;
    SelectArrayElementalVisitor visitor(low, high, m_elemental->BuildGetStatisticValue(0),
                                        m_elemental->GetExcludeDots());
    AnnounceSelection(m_array.Accept(visitor));
}

void CompareHistogramDocData::SelectRange(double low, double high)
{
    if (!m_elemental) return;
    SelectCompareElementalVisitor visitor(low, high, m_elemental->BuildGetStatisticValue(0),
                                          m_elemental->GetExcludeDots());
    AnnounceSelection(m_array.Accept(visitor, &m_compare));
}

// ---- the graph

const DRectangle& GridHistogramDocData::GetLogBound() const
{
    m_logBound = CoordinateAxes::GetLogBound();
    m_logBound.Bottom() = 1.0;
    return m_logBound;
}

DRectangle GridHistogramDocData::GetDataRect(const CoordinateAxes*)
{
    const HistogramInfo& h = GetHistogramInfo();
    double left = h.GetMinData(), right = h.GetMaxData();
    if (right - left < 1e-10) {
        left -= 0.1;
        right += 0.1;
    }
    const double bottom = HasMapFlags(MAP_LOG_Y) ? 0.1 : 0.0;
    return DRectangle(left, double(h.GetMax()), right, bottom);
}

void GridHistogramDocData::DrawInit(SV::OutputDevice* device, CoordinateAxes* axes)
{
    if (!device || !axes) return;
    const SV::T_SIZE<short> size = device->GetOutputSizePixel();
    const Rect view(0, 0, short(size.Width() - 1 - RIGHT_MARGIN), short(size.Height() - 1));
    axes->MapInit(device, GetDataRect(axes), view, GetHistogram().GetResolution(), 0);
}

void GridHistogramDocData::DrawGraph(SV::OutputDevice* device, const Rect& rect)
{
    if (!device) return;
    GraphDocData::DrawGraph(device, rect);
    DrawHistogram(device, GetMap(), nullptr, nullptr);
}

void GridHistogramDocData::PrintGraph(SV::OutputDevice* device, const Rect& rect,
                                      GraphPrintData* data, double factor)
{
    if (!device || !data) return;
    GraphDocData::PrintGraph(device, rect, data, factor);
    const bool colours = device->GetColorCount() > 2;
    const SV::Pen line = colours ? XPen::GetPen(XPEN_RED_19) : SV::Pen(SV::Color(SV::COL_BLACK));
    const SV::Pen bar = colours ? XPen::GetPen(XPEN_BLUE_20) : SV::Pen(SV::Color(SV::COL_BLACK));
    const SV::Pen linePen(line.GetColor(), 1, line.GetStyle());
    const SV::Pen barPen(bar.GetColor(), 1, bar.GetStyle());
    DrawHistogram(device, data->GetMap(), &linePen, &barPen);
}

void GridHistogramDocData::DrawHistogram(SV::OutputDevice* device, const XMap& map,
                                         const SV::Pen* linePen, const SV::Pen* barPen)
{
    const SV::T_RECTANGLE<short>& view = map.ViewRect();
    if (view.GetWidth() <= 0 || view.GetHeight() <= 0) return;
    device->Push();
    device->IntersectClipRegion(view);

    // The colour limits, from the middle one outwards.
    if (m_elemental) {
        const std::shared_ptr<ElementalColorInfo> info = m_elemental->BuildElementalColorInfo();
        if (info && info->IsValid() && info->GetCount() > 0) {
            device->ChangePen(linePen ? *linePen : XPen::GetPen(XPEN_RED_19));
            const int n = info->GetCount(), middle = (n - 1) / 2;
            const auto limit = [&](int i) {
                const double x = info->GetStatisticThreshold(i);
                if (!std::isfinite(x) || std::fabs(x) >= 1e100) return;
                const short vx = map.ToViewX(x);
                device->DrawLine(SV::T_POINT<short>(vx, view.Top()),
                                 SV::T_POINT<short>(vx, view.Bottom()));
            };
            for (int i = middle; i >= 0; --i)
                limit(i);
            for (int i = middle + 1; i < n; ++i)
                limit(i);
        }
    }

    // The bars: the classes condensed to the view's columns.
    const HistogramInfo& h = GetHistogramInfo();
    if (m_color && h.IsValid()) {
        ArrayMapT<int32_t> columns;
        h.MapInit(map, columns, 0);
        std::vector<SV::T_POINT<short>> points;
        columns.StretchPoint(h.GetCounts().data(), points);
        const bool expanded = columns.ViewLength() > columns.DataLength();
        const short last = std::min<short>(
            view.Right(),
            expanded ? short(columns.ToViewX(columns.DataEnd() + 1 + columns.DataOffset()) - 1)
                     : columns.ViewEnd());
        for (size_t i = 0; i < points.size(); ++i) {
            const short x0 = points[i].X();
            const short x1 = i + 1 < points.size() ? short(points[i + 1].X() - 1) : last;
            const short top = std::max<short>(points[i].Y(), view.Top());
            if (top >= view.Bottom() || x1 < x0) continue;
            const short left = x1 > x0 ? short(x0 + 1) : x0;
            const SV::Color colour =
                barPen ? barPen->GetColor()
                       : HistogramColor(m_color->GetValueColor(map.ToDataX((left + x1) / 2)));
            device->ChangePen(barPen ? *barPen : SV::Pen(colour));
            if (left == x1) {
                device->DrawLine(SV::T_POINT<short>(left, top),
                                 SV::T_POINT<short>(left, view.Bottom()));
            } else {
                device->ChangeFillInBrush(SV::Brush(colour));
                device->DrawRect(SV::T_RECTANGLE<short>(left, top, x1, view.Bottom()));
            }
        }
    }
    device->Pop();
}

int32_t GridHistogramDocData::PositionClass(double v) const
{
    const HistogramInfo& h = GetHistogramInfo();
    const int32_t n = h.GetClassCount();
    if (n < 1 || !(h.GetMaxData() - h.GetMinData() >= 1e-10) || v == 1e100 || std::isnan(v))
        return -1;
    const double at = LinearDouble(h.GetMinData(), h.GetMaxData(), 0, double(n), v);
    // Truncated toward zero: less than one class left of the range is the
    // first class.
    if (!(at > -1)) return -1;
    return at >= double(n) ? n - 1 : int32_t(at);
}

SV::String GridHistogramDocData::PositionText(short x) const
{
    const double v = GetMap().ToDataX(x);
    const int32_t i = PositionClass(v);
    if (i < 0) return SV::String();
    return StringUtil::StringPrintf("%.3lf   %ld counts", v, long(GetHistogramInfo().GetCount(i)));
}

SV::String GridHistogramDocData::PipetteDraw(SV::OutputDevice* device,
                                             const SV::T_POINT<short>& point, long)
{
    const SV::String text = PositionText(point.X());
    if (text.Len() == 0 || !device) return text;
    const XMap& map = GetMap();
    const SV::T_RECTANGLE<short>& view = map.ViewRect();
    const int32_t count = GetHistogramInfo().GetCount(PositionClass(map.ToDataX(point.X())));
    const short y = map.ToViewY(double(count), 1);
    device->DrawLine(SV::T_POINT<short>(point.X(), view.Top()),
                     SV::T_POINT<short>(point.X(), view.Bottom()));
    device->DrawLine(SV::T_POINT<short>(view.Left(), y), SV::T_POINT<short>(view.Right(), y));
    return text;
}

int32_t GridHistogramDocData::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    menu->EnableItem(1209, HasData());
    for (uint16_t id = 1203; id <= 1208; ++id)
        menu->EnableItem(id, false);
    return 1;
}

// ------------------------------------------------------------- window

GridHistogramDocWindow::GridHistogramDocWindow(GridHistogramDoc* document, XData& data)
    : GraphDocWindow(document, data, true), m_histogram(GridHistogramDoc::GetHistogramData(&data))
{
    if (m_histogram)
        ChangeEdit(XEditAction(), LINK(this, GraphDocWindow, EditCopyContent),
                   LINK(m_histogram, GridHistogramDocData, EditActivate));
    InstallMouse();
}

GridHistogramDocWindow::~GridHistogramDocWindow()
{
    CancelRange();
}

void GridHistogramDocWindow::InstallMouse()
{
    ChangeSecondMouse(XMouseAction(LINK(this, GridHistogramDocWindow, RangeDown),
                                   LINK(this, GridHistogramDocWindow, GraphRightDown),
                                   LINK(this, GridHistogramDocWindow, PointerMove)));
}

int32_t GridHistogramDocWindow::PointerMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer());
    return 1;
}

void GridHistogramDocWindow::StartRange(const SV::T_POINT<short>& point)
{
    SV::Window* window = GetGraphWindow();
    if (!window || !m_histogram || m_drag || !GetXData()) return;
    m_drag = std::make_unique<SelectHistogramMouseCommand>(*GetXData(), window,
                                                           m_histogram->GetMap(), point.X());
}

void GridHistogramDocWindow::MoveRange(const SV::T_POINT<short>& point)
{
    if (m_drag) m_drag->MoveTo(point.X());
}

void GridHistogramDocWindow::CancelRange()
{
    if (!m_drag) return;
    m_drag->Finish();
    m_drag.reset();
}

void GridHistogramDocWindow::EndRange(const SV::T_POINT<short>& point)
{
    if (!m_drag) return;
    m_drag->MoveTo(point.X());
    m_drag->Finish();
    const XMap map = m_drag->GetMap();
    const double a = map.ToDataX(m_drag->GetStart()), b = map.ToDataX(m_drag->GetLast());
    m_drag.reset();
    // The evaluation's part looked up anew rather than the one the window
    // was made with.
    if (GridHistogramDocData* part = GridHistogramDoc::GetHistogramData(GetXData()))
        part->SelectRange(std::min(a, b), std::max(a, b));
}

int32_t GridHistogramDocWindow::RangeDown(XMouse* mouse)
{
    SV::Window* window = GetGraphWindow();
    if (!mouse || !window || !m_histogram || mouse->GetWindow() != window) return 0;
    StartRange(mouse->GetPoint());
    if (!m_drag) return 0;
    mouse->LinkDraging(window, LINK(this, GridHistogramDocWindow, RangeDrag),
                       LINK(this, GridHistogramDocWindow, RangeUp),
                       LINK(this, GridHistogramDocWindow, RangeCancel));
    const SV::T_RECTANGLE<short> area(SV::T_POINT<short>(0, 0), window->GetOutputSizePixel());
    mouse->Capture(&area);
    return 1;
}

int32_t GridHistogramDocWindow::RangeDrag(XMouse* mouse)
{
    if (mouse) MoveRange(mouse->GetPoint());
    return 1;
}

int32_t GridHistogramDocWindow::RangeUp(XMouse* mouse)
{
    if (mouse) {
        mouse->Release();
        mouse->UnlinkDraging();
        EndRange(mouse->GetPoint());
    }
    return 1;
}

int32_t GridHistogramDocWindow::RangeCancel(XMouse* mouse)
{
    if (mouse) {
        mouse->Release();
        mouse->UnlinkDraging();
    }
    CancelRange();
    return 1;
}

// ------------------------------------------------------------- drag state

SelectHistogramMouseCommand::SelectHistogramMouseCommand(XData& data, SV::OutputDevice* device,
                                                         const XMap& map, short start)
    : XCommand(data), m_device(device), m_map(map), m_start(start), m_last(start)
{
    if (!m_device) return;
    m_rasterOp = m_device->ChangeRasterOp(SV::ROP_INVERT);
    Line(m_start);
    Line(m_last);
}

SelectHistogramMouseCommand::~SelectHistogramMouseCommand()
{
    Finish();
}

// Inverted: drawn twice it is gone. The start and the pointer share a
// column at first, so both lines are drawn, each once.
void SelectHistogramMouseCommand::Line(short x) const
{
    if (!m_device) return;
    const SV::T_RECTANGLE<short>& view = m_map.ViewRect();
    m_device->DrawLine(SV::T_POINT<short>(x, view.Top()), SV::T_POINT<short>(x, view.Bottom()));
}

void SelectHistogramMouseCommand::MoveTo(short x)
{
    if (m_finished || x == m_last) return;
    Line(m_last);
    m_last = x;
    Line(m_last);
}

void SelectHistogramMouseCommand::Finish()
{
    if (m_finished) return;
    m_finished = true;
    if (!m_device) return;
    Line(m_last);
    Line(m_start);
    m_device->ChangeRasterOp(m_rasterOp);
}

// ------------------------------------------------------------- walks

CalcFilterHistogramInfo::CalcFilterHistogramInfo(ElementalHistogram& histogram,
                                                 std::shared_ptr<GetElementalValue> value,
                                                 const GridDotFilter& filter)
    : m_histogram(histogram), m_value(std::move(value)), m_filter(filter)
{
}

int32_t CalcFilterHistogramInfo::VisitDot(const GridDot& dot)
{
    if (!m_value || m_filter.ExcludeDot(dot)) return 0;
    double v = 0;
    if (m_value->GetValue(v, &dot, dot.GetCompareDot()) != 0) return 0;
    m_histogram.AddValue(v);
    return 1;
}

int32_t CalcSlideHistogramInfo::VisitDot(const GridDot& dot)
{
    if (!m_value || m_filter.ExcludeDot(dot)) return 0;
    double v = 0;
    const int code = m_value->GetValue(v, &dot, dot.GetCompareDot());
    if (code == 1 || code == 2) return 0;
    m_histogram.AddValue(v);
    return 1;
}

CalcCompareHistogramInfo::CalcCompareHistogramInfo(ElementalHistogram& histogram,
                                                   std::shared_ptr<GetElementalValue> value,
                                                   const GridDotFilter& filter)
    : m_histogram(histogram), m_value(std::move(value)), m_filter(filter)
{
}

int32_t CalcCompareHistogramInfo::VisitDot(GridDot& dot, GridDot* companion)
{
    if (!m_value || m_filter.ExcludeDot(dot) || (companion && m_filter.ExcludeDot(*companion)))
        return 0;
    double v = 0;
    const int code = m_value->GetValue(v, &dot, companion);
    if (code == 1 || code == 2) return 0;
    m_histogram.AddValue(v);
    return 1;
}

SelectArrayElementalVisitor::SelectArrayElementalVisitor(double low, double high,
                                                         std::shared_ptr<GetElementalValue> value,
                                                         const GridDotFilter& filter)
    : m_low(low), m_high(high), m_value(std::move(value)), m_filter(filter)
{
}

int32_t SelectArrayElementalVisitor::VisitDot(GridDot& dot)
{
    if (m_filter.ExcludeDot(dot)) {
        dot.Select(false);
        return 0;
    }
    double v = 0;
    const bool value = m_value && m_value->GetValue(v, &dot, dot.GetCompareDot()) == 0;
    dot.Select(value && InRange(v, m_low, m_high));
    return 1;
}

SelectCompareElementalVisitor::SelectCompareElementalVisitor(
    double low, double high, std::shared_ptr<GetElementalValue> value, const GridDotFilter& filter)
    : m_low(low), m_high(high), m_value(std::move(value)), m_filter(filter)
{
}

int32_t SelectCompareElementalVisitor::VisitDot(GridDot& dot, GridDot* companion)
{
    if (m_filter.ExcludeDot(dot) || (companion && m_filter.ExcludeDot(*companion))) {
        dot.Select(false);
        return 0;
    }
    double v = 0;
    const bool value = m_value && m_value->GetValue(v, &dot, companion) == 0;
    dot.Select(value && InRange(v, m_low, m_high));
    return 1;
}
