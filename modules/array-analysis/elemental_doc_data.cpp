/*
 * Keeps the schematic display of an evaluated array in step with the result table and the compared
 * channels. Changes are collected as flags in m_pending, and RunUpdate works them off in a fixed
 * order: layout, copies, ratio settings, resolution, rotation, statistics, then repaint and
 * messages. Earlier steps set flags that later ones act on, so their order matters. An UpdateSteps
 * value switches single steps on or off. Selection, hit tests and the spot count work on m_master,
 * a private copy, and not on the result table itself.
 */
#include "modules/array-analysis/elemental_doc_data.h"

#include "array/display/edge_form.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_filter.h"
#include "array/quantify/array_channel.h"
#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "gui/x_mouse.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/elemental_doc.h"
#include "modules/array-analysis/schematic_drawing.h"
#include "modules/array-analysis/schematic_layout.h"
#include "modules/array-analysis/schematic_legend.h"
#include "overlay/core/overlay_data.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/menu.h"
#include "platform/sv/pointer.h"
#include "platform/sv/window.h"

#include <algorithm>

using LPoint = SV::T_POINT<int32_t>;

ElementalDocData::ElementalDocData(ElementalDoc* document, short xid, XData* data)
    : XDocData(document, xid, data),
      m_print(SV::String("Print Parameter"), PRINT_PARAMETER_ID, OutputViewPrintParameter::COUNT)
{
    SetOutputInterface(std::make_shared<ElementalOutputInterface>(*this));
}

ElementalDocData::~ElementalDocData() = default;

// Null without an evaluation or without a result table, which callers have to test. The cast is
// unchecked: what is stored under this id must be a GridData.
GridData* ElementalDocData::GetResultGrid() const
{
    XData* data = GetXData();
    return data ? static_cast<GridData*>(data->GetData(ArrayAnalysis::XID_RESULT_TABLE)) : nullptr;
}

// ------------------------------------------------------------- settings

void ElementalDocData::ReadConfig(XAppExtension* extension)
{
    if (!extension) return;
    // The ini value is a signed short. Going through uint16_t keeps a set top bit from being
    // sign-extended: -32768 becomes 0x8000. The masks below then drop bits that are no type or
    // quality, and a missing key gives 0, which excludes nothing.
    const auto types = uint16_t(extension->ReadKey(SV::String("ExcludeDotTypes"), short(0)));
    const auto quality = uint16_t(extension->ReadKey(SV::String("ExcludeDotQuality"), short(0)));
    m_elemental.SetExcludeDots(GridDotFilter(uint16_t(types & GridDotFilter::TYPES),
                                             short(quality & GridDotFilter::QUALITY)));
    ParameterReadConfig reader(extension, SV::String());
    // The parameters are read into a copy and handed back through the setter, so m_elemental
    // learns of the change.
    ElementalParameter elemental = m_elemental.GetElementalParameter();
    elemental.Accept(reader);
    m_elemental.SetElementalParameter(elemental);
    ElementalRatioParameter ratio = m_elemental.GetRatioParameter();
    ratio.Accept(reader);
    m_elemental.SetRatioParameter(ratio);
}

void ElementalDocData::WriteConfig(XAppExtension* extension) const
{
    if (!extension) return;
    const GridDotFilter& filter = m_elemental.GetExcludeDots();
    // Written as short under the same key names that ReadConfig uses; a top bit that turns
    // negative here is restored there.
    extension->WriteKey(SV::String("ExcludeDotTypes"), short(filter.GetExcludeDotTypes()));
    extension->WriteKey(SV::String("ExcludeDotQuality"), short(filter.GetExcludeDotQuality()));
}

// ------------------------------------------------------------- XDocData

void ElementalDocData::Registrate(XLoadList* list, short access, void* user)
{
    (void)user;
    list->Registrate(TAG_ELEMENTAL, &m_elemental);
    // The corners travel as pairs; read ones are taken over once the list
    // is read.
    for (int i = 0; i < 4; ++i)
        m_cornerItems[i] = SV::T_PAIR<int32_t>(m_corners[i].X(), m_corners[i].Y());
    // The list fills m_cornerItems after this method has returned, which is why the pairs are a
    // member and not a local array.
    list->Registrate(TAG_CORNERS, m_cornerItems, 4);
    // For these two access values the pairs are copied back into m_corners when the list reports.
    // The link captures this part, so the part must still exist at that moment.
    if (access == 0 || access == 3)
        list->RegistrateNotify(XLoadList::RegisterLink([this](XLoadList*, short, void*) {
            for (int i = 0; i < 4; ++i)
                m_corners[i] = LPoint(m_cornerItems[i].A(), m_cornerItems[i].B());
        }));
    m_print.Registrate(TAG_PRINT, list, access);
}

void ElementalDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    XDocData::InitData(data, access);
    const int how = int(access);
    // For these two kinds of access the exclusions may come from the result table. They replace
    // those that ReadConfig set when the part was made.
    if (how == 1 || how == 6)
        if (GridData* grid = GetResultGrid()) {
            // A negative first evaluation setting of the result table (its
            // excluded rows) holds the spots to leave out.
            const auto first = short(grid->GetReportParameter().GetExcludedFlags());
            // The sign is the top bit of the 16-bit value: 0x8001 reads as -32767 and is taken as
            // a filter, while 0x0001 stays positive and is ignored.
            if (first < 0) {
                m_elemental.SetExcludeDots(GridDotFilter(int(first)));
                SetPending(UPDATE_STATISTIC);
            }
        }
    // The flag is just noted here, so that the statistics are calculated within the single update
    // below and not in a pass of their own.
    if (!m_elemental.InitData(how)) SetPending(UPDATE_STATISTIC);
    // UPDATE_NOT_DIRTY keeps the first layout and copy from marking the evaluation as changed.
    UpdateData(UPDATE_COPY | UPDATE_NOT_DIRTY | UPDATE_LAYOUT);
}

void ElementalDocData::ImportData(const XData& other)
{
    // Takes over the display settings alone and starts no update. An evaluation without such a
    // part leaves everything as it was.
    if (const auto* part =
            dynamic_cast<const ElementalDocData*>(other.GetDocData(ArrayAnalysis::XID_ELEMENTAL)))
        m_elemental.ImportData(part->m_elemental);
}

bool ElementalDocData::HasData() const
{
    // Counts the spots of the private copy, so it is false until a copy step or SetCompareMaster
    // has filled m_master.
    return m_master.TotalCount(3) > 0;
}

XParam ElementalDocData::ReceiveCommand(int cmd, XParam param, XData* data)
{
    (void)data;
    switch (cmd) {
    case CMD_UPDATE:
        UpdateData(uint32_t(param));
        return 1;
    case CMD_DRAW_LABEL:
        // The parameter is a pointer here, where CMD_UPDATE takes it as flags. A null pointer
        // changes nothing but still counts as handled.
        if (param)
            m_master.SetDrawLabelParameter(*reinterpret_cast<const DrawLabelParameter*>(param));
        return 1;
    case CMD_INIT_UNIT:
        InitElementalUnit();
        return 1;
    default:
        return 0;
    }
}

// ------------------------------------------------------------- compare arrays

void ElementalDocData::SetCompareMaster(const ArrayChannel* channel, bool notify)
{
    // A channel without a grid array is treated like no channel: the copy is emptied, while pixel
    // size, index and cut-off keep their last values.
    if (channel && channel->GetGridArray()) {
        GridArray* array = channel->GetGridArray().get();
        // The channel may hold m_master itself, in which case there is nothing to copy.
        if (array != &m_master) m_master = *array;
        GetOutput().SetPixelSize(m_master.GetPixelSize());
        m_elemental.SetMaxLevel(m_master.GetMaxValue());
        ElementalRatioParameter ratio = m_elemental.GetRatioParameter();
        ratio.SetMasterIndex(channel->GetChannelIndex());
        m_elemental.SetRatioParameter(ratio);
        m_elemental.SetMasterCutOff(channel->GetRatioCutOff());
    } else {
        m_master = GridArray();
    }
    if (notify) {
        // Set before the update, because RunUpdate may hand this flag to CalcStatistic. Without
        // notify the statistics stay as they are until a later update asks for them.
        SetPending(UPDATE_COMPARE);
        UpdateData(UPDATE_COPY | UPDATE_STATISTIC | UPDATE_LAYOUT);
    }
}

void ElementalDocData::SetCompareClient(const ArrayChannel* channel, bool notify)
{
    // Works like the master's side, but leaves the pixel size and the maximum level alone, since
    // those follow the master. Its update therefore asks for statistics and no new layout.
    if (channel && channel->GetGridArray()) {
        GridArray* array = channel->GetGridArray().get();
        if (array != &m_client) m_client = *array;
        ElementalRatioParameter ratio = m_elemental.GetRatioParameter();
        ratio.SetClientIndex(channel->GetChannelIndex());
        m_elemental.SetRatioParameter(ratio);
        m_elemental.SetClientCutOff(channel->GetRatioCutOff());
    } else {
        m_client = GridArray();
    }
    if (notify) {
        SetPending(UPDATE_COMPARE);
        UpdateData(UPDATE_STATISTIC);
    }
}

int32_t ElementalDocData::Accept(ConstCompanionVisitor& visitor) const
{
    // The client copy goes along as companion even when it is empty.
    return m_master.Accept(visitor, &m_client);
}

SV::T_SIZE<short> ElementalDocData::GetLegendeSize(SV::OutputDevice* device) const
{
    return ElementalLegend::GetSize(device, m_elemental);
}

// ------------------------------------------------------------- update pass

short ElementalDocData::CombineRotation(short edges, short image)
{
    // Even edge operations add the image's rotation, odd ones subtract it: edges 2 and image 3
    // give 5, edges 1 and image 3 give 1 - 3 + 8 = 6.
    const int v = (edges & 1) ? (edges - image + 8) : (image + edges);
    // Brings the sum into 0 to 7, negative values included: 11 becomes 3 and -1 becomes 7.
    return short(((v % 8) + 8) % 8);
}

short ElementalDocData::ImageRotation(bool fromCompare) const
{
    // Falls back to 0, no rotation, when the evaluation or the part is missing or the part is no
    // OutputView.
    XData* data = GetXData();
    if (!data) return 0;
    XDocData* part = fromCompare ? data->GetDocData(ArrayAnalysis::XID_COMPARE)
                                 : data->GetDocData(data->GetMasterId());
    if (auto* view = dynamic_cast<OutputView*>(part)) return view->GetRotOp();
    return 0;
}

void ElementalDocData::LayoutDiagram(GridArray& array, bool alsoMaster)
{
    Schematic::LayoutDiagram(array, GetOutput(), m_corners);
    // The private master is placed on the same four corners as the array just laid out. The
    // visitor gets a local copy of them, so m_corners cannot change through it.
    if (alsoMaster && &array != &m_master) {
        SV::T_POINT<int32_t> corners[4];
        std::copy(m_corners, m_corners + 4, corners);
        InitDiagramVisitor place(corners);
        m_master.Accept(place);
    }
    // A negative result is stored as 0, so that CombineRotation gets a usable value.
    const short edges = ::GetEdgesRotOp(array.GetEdges());
    m_edgesRotOp = edges < 0 ? 0 : edges;
}

void ElementalDocData::RunUpdate(uint32_t flags, const UpdateSteps& steps)
{
    // The new flags join those noted earlier through SetPending, and all of them are worked off in
    // this pass.
    m_pending |= flags;
    XData* data = GetXData();
    // 1: the diagram layout.
    if (IsPending(UPDATE_LAYOUT)) {
        if (GridData* grid = GetResultGrid()) {
            // LayoutDiagram also sets m_edgesRotOp, which the rotation below needs, so it has to
            // come first.
            LayoutDiagram(*grid, steps.layoutMaster);
            GetOutput().SetRotOp(
                CombineRotation(m_edgesRotOp, ImageRotation(steps.rotationFromCompare)));
            SetPending(steps.layoutSets);
        } else if (steps.layoutWithoutGrid) {
            SetPending(steps.layoutSets);
        }
    }
    // 2: the private copies of the result table's array.
    if (IsPending(UPDATE_COPY) && steps.copy != UpdateSteps::Copy::None)
        if (GridData* grid = GetResultGrid()) {
            // Copied after the layout step, so that the copies carry the diagram positions just
            // given to the table's spots. Copying before it would keep the old ones.
            m_master = *grid;
            if (steps.copy == UpdateSteps::Copy::Master) {
                ElementalParameter elemental = m_elemental.GetElementalParameter();
                elemental.SetChannel(0);
                m_elemental.SetElementalParameter(elemental);
            } else {
                m_client = *grid;
            }
            // New arrays make the ratio settings and statistics stale; these flags bring on the
            // steps that renew them.
            SetPending(UPDATE_RATIO | UPDATE_STATISTIC);
        }
    // 3: the ratio settings of the result table.
    if (IsPending(UPDATE_RATIO) && steps.ratio)
        if (GridData* grid = GetResultGrid()) {
            const RatioParameter& source = grid->GetRatioParameter();
            ElementalRatioParameter ratio = m_elemental.GetRatioParameter();
            ratio.SetMaxRatio(source.GetMaxRatio());
            ratio.SetUpperRatio(source.GetUpperRatio());
            ratio.SetLowerRatio(source.GetLowerRatio());
            // The master index comes from the table, but the client index is left as it was. Both
            // are checked against the channel count before use: with two channels, 0 and 1 are
            // looked up, while -1 or 2 keeps the old cut-off.
            ratio.SetMasterIndex(source.GetMasterIndex());
            m_elemental.SetRatioParameter(ratio);
            const short channels = grid->GetChannels();
            const short master = ratio.GetMasterIndex();
            if (master >= 0 && master < channels)
                m_elemental.SetMasterCutOff(grid->GetChannelInfo(master).GetRatioCutOff());
            const short client = ratio.GetClientIndex();
            if (client >= 0 && client < channels)
                m_elemental.SetClientCutOff(grid->GetChannelInfo(client).GetRatioCutOff());
            // A scatter-plot channel beyond the table's channels goes back to 0, for instance
            // channel 2 when the table has two.
            if (steps.scatter && m_elemental.GetScatterPlotParameter().GetChannel() >= channels) {
                ScatterPlotParameter scatter = m_elemental.GetScatterPlotParameter();
                scatter.SetChannel(0);
                m_elemental.SetScatterPlotParameter(scatter);
            }
        }
    // 4: the master image's resolution.
    if (IsPending(UPDATE_RESOLUTION) && steps.resolution && data)
        if (auto* view = dynamic_cast<OutputView*>(data->GetDocData(data->GetMasterId())))
            m_master.SetResUnit(view->GetViewResolution());
    // 5: the view's rotation.
    if (IsPending(UPDATE_ROTATION) && data && data->GetDocData(data->GetMasterId()))
        ChangeRotOpView(CombineRotation(m_edgesRotOp, ImageRotation(steps.rotationFromCompare)));
    // 6, 7: unit and statistics.
    if (!steps.unitAfterStatistic) InitElementalUnit();
    if (IsPending(UPDATE_STATISTIC)) {
        // The argument has two sources. With thresholdsOnCompare it is true when a compare change
        // is pending; otherwise it is true unless UPDATE_KEEP_THRESHOLDS is set.
        CalcStatistic(steps.thresholdsOnCompare ? IsPending(UPDATE_COMPARE)
                                                : !IsPending(UPDATE_KEEP_THRESHOLDS));
        SetPending(UPDATE_CONTENT);
    }
    // Skipped when a selection is all that is pending, since that does not touch the unit.
    if (steps.unitAfterStatistic && m_pending != UPDATE_SELECTION) InitElementalUnit();
    // 8: show the result table's first selected spot.
    if (IsPending(UPDATE_SCROLL))
        if (GridData* grid = GetResultGrid())
            if (const GridDot* dot = grid->GetFirstSelectedDot())
                if (GetOutputInterface())
                    (void)GetOutputInterface()->ScrollTo(dot->GetDiagramPos());
    // The scatter-plot settings (slide).
    if (steps.scatter && IsPending(UPDATE_SCATTER) && data) {
        if (!IsPending(UPDATE_NOT_DIRTY)) SetDirty();
        if (!IsPending(UPDATE_NO_BROADCAST))
            if (XApp* app = XApp::Get())
                (void)app->MsgToAll(ArrayAnalysis::XID_SLIDE_DOT_SCATTER, MSG_CHANGED,
                                    XParam(m_pending), data);
    }
    // 9: the displayed content changed.
    if (IsPending(UPDATE_CONTENT) && (!steps.broadcastOptional || data)) {
        if (!IsPending(UPDATE_NOT_DIRTY)) SetDirty();
        // The whole window is invalidated next, so a separate repaint of the foreground is
        // dropped. Receivers of the message below do not see the flag either.
        m_pending &= ~uint32_t(UPDATE_FOREGROUND);
        if (data) data->InvalidateWindow(ArrayAnalysis::XID_ELEMENTAL);
        // UPDATE_NO_BROADCAST is heeded just where the steps make the broadcast optional;
        // otherwise the message goes out regardless.
        if (!steps.broadcastOptional || !IsPending(UPDATE_NO_BROADCAST))
            if (XApp* app = XApp::Get())
                (void)app->MsgToAll(ArrayAnalysis::XID_ELEMENTAL, MSG_CHANGED, XParam(m_pending),
                                    data);
    }
    // 10: zoom all, or repaint the foreground.
    if (steps.zoom && IsPending(UPDATE_ZOOM_ALL)) {
        if (GetOutputInterface() && GetOutputInterface()->GetWindow())
            GetOutputInterface()->ZoomAll();
    } else if (IsPending(UPDATE_FOREGROUND | UPDATE_SELECTION) && GetOutputInterface()) {
        if (GetOutputInterface()->GetWindow()) GetOutput().InvalidateForeground();
    }
    // 11: done; announce a selection.
    const bool selection = IsPending(UPDATE_SELECTION);
    // Cleared before the selection is announced, with the selection flag saved above: a receiver
    // may start another update of this part, which must begin without old flags and must not lose
    // its own.
    m_pending = 0;
    if (selection && data) {
        (void)data->CmdToXId(ArrayAnalysis::XID_RESULT_TABLE, CMD_RESULT_REFRESH, 0);
        if (XApp* app = XApp::Get())
            (void)app->MsgToAll(ArrayAnalysis::XID_ELEMENTAL, MSG_SELECTION, 0, data);
    }
}

// ------------------------------------------------------------- selection

int32_t ElementalDocData::SelectDown(XMouse* mouse)
{
    if (!mouse) return 0;
    // Nothing is selected yet. The area starts at the mouse position in raw coordinates and keeps
    // the modifier keys, which SelectEventHdl reads when the selection event arrives.
    auto area =
        std::make_shared<SelectArea>(GetOutput().toRaw(mouse->GetPoint()), mouse->GetModifier());
    XData* data = GetXData();
    XDocWin* window = data ? data->GetDocWindow(ArrayAnalysis::XID_ELEMENTAL) : nullptr;
    return XOverlayData::Edit(area, GetOutput(), EventLink(&m_selection, &SelectionHandler::Event),
                              mouse, OVREDIT_CREATE_DRAG, window) != nullptr;
}

int32_t ElementalDocData::SelectMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer());
    return 1;
}

int32_t ElementalDocData::SelectRight(XMouse* mouse)
{
    (void)mouse;
    return 1;
}

int32_t ElementalDocData::SelectEventHdl(OverlayEvent* event)
{
    if (!event) return 0;
    const auto* area = dynamic_cast<const SelectArea*>(event->GetOverlay().get());
    if (!area) return 1;
    // The lowest bit is forced on, so the mode is never 0: modifier 0 gives 1, modifier 4 gives 5.
    const auto mode = uint16_t(area->GetModifier() | 1);
    bool changed = false;
    switch (int32_t(event->GetType())) {
    case OVREVT_SELECT_IN_RECT:
        changed = m_master.SelectIn(3, area->GetSelRect(true), mode);
        break;
    case OVREVT_SELECT_AT_POINT:
        changed = m_master.SelectAt(3, area->GetSelPoint(), area->GetSelSize(), mode);
        break;
    default:
        return 0;
    }
    // A click or rectangle that changes nothing starts no update, so no selection message goes
    // out.
    if (changed) UpdateData(UPDATE_SELECTION);
    return 1;
}

int32_t ElementalDocData::EditSelect(XEdit* edit)
{
    (void)edit;
    // Unlike the mouse selection, this updates without asking whether the selection changed.
    m_master.SelectAll();
    UpdateData(UPDATE_SELECTION);
    return 1;
}

int32_t ElementalDocData::EditUnselect(XEdit* edit)
{
    (void)edit;
    m_master.UnselectAll();
    UpdateData(UPDATE_SELECTION);
    return 1;
}

int32_t ElementalDocData::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    menu->EnableItem(1209, HasData());
    for (uint16_t id : {1203, 1204, 1205, 1206})
        menu->EnableItem(id, false);
    // An empty root counts as no spots. With 100 spots and 40 selected, items 1207 and 1208 are
    // both enabled; with all 100 selected just 1208 is, and with none just 1207.
    const int32_t spots = m_master.IsEmptyRoot() ? 0 : m_master.TotalCount(3);
    const int32_t selected = m_master.SelCount(3);
    menu->EnableItem(1207, selected < spots);
    menu->EnableItem(1208, selected > 0);
    return 1;
}
