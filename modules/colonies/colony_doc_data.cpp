/*
 * Keeps the colony part of an evaluation: the search area with its segments, colonies and
 * background regions, and the settings for search, shape, editing and labels. InitData checks
 * loaded regions against the image and links the part to the image's overlay manager; the
 * destructor takes the same links out. Changes are gathered as bits in m_pending, which Update
 * turns into messages, scrolling and a repaint. Update reads the table rows but does not rebuild
 * them, so RefreshTable has to run first when the colonies have changed.
 */
#include "modules/colonies/colony_doc_data.h"

#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/region/file_bounds.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "graphtable/documents/table_draw_window.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/colonies/colony_report_interface.h"
#include "platform/sv/font.h"

#include <string>

namespace {

// Registrate pairs these tags with the stored members; each must stay unique and keep its number,
// or evaluations already stored would no longer match.
enum : int
{
    TAG_SEARCH_AREA = 100,
    TAG_AREA_SET = 101,
    TAG_SEARCH_PARAM = 110,
    TAG_SHAPE_PARAM = 111,
    TAG_EDIT_PARAM = 112,
    TAG_LABEL_FORMAT = 113,
    TAG_LABEL_MODE = 114,
};

} // namespace

ColonyDocData::ColonyDocData(TableDoc* document, short xid, XData* data)
    : TableDocData(document, xid, data)
{
    // The base class gets the same object; m_report keeps it under its own type for the column
    // units and the rows.
    m_report = std::make_shared<ColonyReportInterface>(*this);
    SetReportInterface(m_report);
}

ColonyDocData::~ColonyDocData()
{
    // The image may outlive this part: its clients must not call it.
    if (GrayScaleImage* image = GetImage()) {
        // Each pair of family and handler must match one added in InitData, so a family added
        // there needs its removal here.
        ImgOverlayManager& manager = image->GetOverlayManager();
        manager.RemoveClient(FAMILY_SEARCH_AREA,
                             EventLink(this, &ColonyDocData::SearchAreaEventHdl));
        manager.RemoveClient(FAMILY_COLONY, EventLink(this, &ColonyDocData::ColonyEventHdl));
        manager.RemoveClient(FAMILY_INTERSECTION, EventLink(this, &ColonyDocData::ColonyEventHdl));
        manager.RemoveClient(FAMILY_BKG, EventLink(this, &ColonyDocData::BkgEventHdl));
    }
}

void ColonyDocData::Registrate(XLoadList* list, short access, void* user)
{
    TableDocData::Registrate(list, access, user);
    list->Registrate(TAG_SEARCH_AREA,
                     XLoadList::RegisterLink(&m_searchArea, &SearchArea::Registrate));
    list->Registrate(TAG_AREA_SET, &m_areaSet);
    list->Registrate(TAG_LABEL_FORMAT, &m_labelFormat);
    list->Registrate(TAG_LABEL_MODE, &m_labelMode);
    m_searchParam.Registrate(TAG_SEARCH_PARAM, list, access);
    m_shapeParam.Registrate(TAG_SHAPE_PARAM, list, access);
    m_editParam.Registrate(TAG_EDIT_PARAM, list, access);
}

void ColonyDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    XDocData::InitData(data, access);
    // A stored sensitivity below 1 would divide the search by zero.
    m_searchParam.ClampSensitivity();
    // Only loaded regions are checked, and only when the image's raw data is there to give the
    // width and height that the bounds are made from.
    if (access == INITDATA_LOADED || int(access) == 6) // 6: loaded from a file
        if (const auto raw = GetRawData()) {
            const SV::String gone =
                LeaveOutBeyond(FileBounds::AroundImage(raw->GetDataWidth(), raw->GetDataHeight()));
            if (!gone.IsEmpty()) FileBounds::TellDamaged(data.GetFullName(), gone);
        }
    if (GrayScaleImage* image = GetImage()) {
        ImgOverlayManager& manager = image->GetOverlayManager();
        manager.AddClient(FAMILY_SEARCH_AREA, EventLink(this, &ColonyDocData::SearchAreaEventHdl));
        manager.AddClient(FAMILY_COLONY, EventLink(this, &ColonyDocData::ColonyEventHdl));
        manager.AddClient(FAMILY_INTERSECTION, EventLink(this, &ColonyDocData::ColonyEventHdl));
        manager.AddClient(FAMILY_BKG, EventLink(this, &ColonyDocData::BkgEventHdl));
    }
    // All units are set once here; later image messages refresh only the length or the activity
    // units.
    m_report->SetColumnUnits(GetColumns(), ColonyReportInterface::UNITS_ALL);
}

void ColonyDocData::ImportData(const XData& other)
{
    TableDocData::ImportData(other);
    // An evaluation without a colony part, or this part itself, leaves the members below as they
    // are. The edit and label settings are not taken over in any case.
    auto* source = dynamic_cast<ColonyDocData*>(other.GetDocData(XId()));
    if (!source || source == this) return;
    m_searchArea = source->m_searchArea;
    m_searchParam = source->m_searchParam;
    m_shapeParam = source->m_shapeParam;
}

// Removes regions outside the bound and returns a text for the user, empty when nothing was
// removed. The area is tested first, because losing it drops everything; only if it holds are
// colonies and background regions removed one by one.
SV::String ColonyDocData::LeaveOutBeyond(const SV::T_RECTANGLE<int32_t>& bound)
{
    // A null overlay counts as holding, so it is neither removed nor counted.
    const auto holds = [&](const OverlayPtr& o) { return !o || FileBounds::Holds(bound, *o); };
    SegmentList& segments = m_searchArea.GetSegments();
    bool areaHolds = holds(m_searchArea.GetAreaOverlay());
    for (const Segment& s : segments)
        areaHolds = areaHolds && (!s.GetArea() || FileBounds::Holds(bound, *s.GetArea()));
    if (!areaHolds) {
        // Without its area no segment, colony or background region stands.
        size_t colonies = 0;
        // Counted before the reset below, which empties the segments.
        for (const Segment& s : segments)
            colonies += s.GetColonies().size();
        m_searchArea = SearchArea();
        m_areaSet = false;
        return SV::String("the search area lay far outside the image and was left out with its ") +
               SV::String(int(colonies)) +
               SV::String(colonies == 1 ? " colony and its background regions"
                                        : " colonies and its background regions");
    }
    int64_t colonies = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const ColonyList& list = segments[i].GetColonies();
        // Segments that lose nothing are passed over, so only lists that really change are opened
        // for writing.
        if (std::all_of(list.begin(), list.end(), holds)) continue;
        ColonyList& own = segments.At(i).GetColoniesForWrite();
        const size_t before = own.size();
        own.erase(
            std::remove_if(own.begin(), own.end(), [&](const OverlayPtr& o) { return !holds(o); }),
            own.end());
        colonies += int64_t(before - own.size());
    }
    ColonyList& bkg = m_searchArea.GetBkgList();
    const size_t before = bkg.size();
    bkg.erase(
        std::remove_if(bkg.begin(), bkg.end(), [&](const OverlayPtr& o) { return !holds(o); }),
        bkg.end());
    const int64_t backgrounds = int64_t(before - bkg.size());
    // With 2 colonies and 1 background region the text starts "2 colonies and 1 background region"
    // and goes on with "were", as the sum is 3; a single colony alone gets "was".
    SV::String what;
    if (colonies > 0)
        what = SV::String(int(colonies)) + SV::String(colonies == 1 ? " colony" : " colonies");
    if (backgrounds > 0)
        what += SV::String(what.IsEmpty() ? "" : " and ") + SV::String(int(backgrounds)) +
                SV::String(backgrounds == 1 ? " background region" : " background regions");
    if (what.IsEmpty()) return what;
    return what + SV::String(colonies + backgrounds == 1
                                 ? " lay far outside the image and was left out"
                                 : " lay far outside the image and were left out");
}

// A search area alone is no data: it needs at least one colony or background region in it.
bool ColonyDocData::HasData() const
{
    if (!m_searchArea.GetAreaOverlay()) return false;
    return !m_searchArea.GetBkgList().empty() || AnyColonies();
}

bool ColonyDocData::AnyColonies() const
{
    for (const Segment& s : m_searchArea.GetSegments())
        if (!s.GetColonies().empty()) return true;
    return false;
}

void ColonyDocData::ReadConfig(XAppExtension* extension)
{
    TableDocData::ReadConfig(extension);
    if (!extension) return;
    ColonyParamConfig::Read(extension, m_shapeParam, m_searchParam, m_editParam);
    m_labelFormat.ReadKeys(extension, SV::String("Segment Label"));
    m_labelMode = extension->ReadKey(SV::String("RegionLabelsSelected"), short(0));
}

void ColonyDocData::WriteConfig(XAppExtension* extension)
{
    TableDocData::WriteConfig(extension);
    if (!extension) return;
    ColonyParamConfig::Write(extension, m_shapeParam, m_searchParam, m_editParam);
    m_labelFormat.WriteKeys(extension, SV::String("Segment Label"));
    extension->WriteKey(SV::String("RegionLabelsSelected"), short(m_labelMode));
}

void ColonyDocData::SetSearchParam(const CCSearchParam& settings)
{
    m_searchParam = settings;
    // Keeps the maximum from lying below the minimum: a minimum of 500 with a maximum of 300 sets
    // the maximum to 1000, while equal values stay.
    if (m_searchParam.GetMinArea() > m_searchParam.GetMaxArea())
        m_searchParam.SetMaxArea(2 * m_searchParam.GetMinArea());
}

int32_t ColonyDocData::SegmentAt(const DPoint& point) const
{
    return m_searchArea.GetSegments().FindIndex(point);
}

// Mode 1 shows the segment's number, 0 no text, and other modes its name. The text is set on the
// shared area overlay, which is why a const segment is enough.
void ColonyDocData::SetSegmentLabel(const Segment& segment) const
{
    const std::shared_ptr<RegionOverlay>& area = segment.GetArea();
    if (!area) return;
    SV::String text;
    if (m_labelMode == 1)
        text = SV::String(std::to_string(segment.GetNumber()).c_str());
    else if (m_labelMode != 0)
        text = segment.GetName();
    area->SetLabelText(text, 0x10121);
}

// Looked up on each call and not kept, since the image is a part of its own; callers must expect
// null.
GrayScaleImage* ColonyDocData::GetImage() const
{
    XData* data = GetXData();
    return data ? dynamic_cast<GrayScaleImage*>(data->GetDocData(IMAGE_XID)) : nullptr;
}

std::shared_ptr<GrayScaleImageRawData> ColonyDocData::GetRawData() const
{
    GrayScaleImage* image = GetImage();
    return image ? image->GetImageRawData() : nullptr;
}

ColonyDocData::ImageUnits ColonyDocData::GetImageUnits() const
{
    ImageUnits units;
    if (GrayScaleImage* image = GetImage()) {
        units.resolution = image->GetViewResolution();
        if (const auto raw = image->GetImageRawData()) units.activityUnit = raw->GetActivityUnit();
    }
    return units;
}

// Without raw data the integration is skipped and the region keeps its earlier values, but
// perimeter and circularity are still computed.
void ColonyDocData::Measure(RegionOverlay& region) const
{
    if (const auto raw = GetRawData()) region.Integrate(*raw);
    (void)region.CalcPerimeter();
    (void)region.CalcCircularity();
}

// Sent at once, without touching the bits that wait for Update.
void ColonyDocData::SendChanged()
{
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(XID, 3, 0, GetXData());
}

// The index counts table rows in their present order. Rows without a record and computed rows are
// passed over even if selected; -1 means none is left.
int32_t ColonyDocData::FirstSelectedRow() const
{
    for (int32_t i = 0; i < GetRowCount(); ++i) {
        const RegionData* r = ColonyReportInterface::Record(GetRowDataAtIndex(i));
        if (r && r->IsSelected() && !r->HasSomeFlags(REGMASK_COMPUTED)) return i;
    }
    return -1;
}

void ColonyDocData::RefreshTable()
{
    m_report->InitRows(GetRowList());
    // The rows are newly filled, so the sort order has to be applied again; row indexes taken
    // earlier no longer hold.
    Resort();
}

void ColonyDocData::Update(int32_t flags)
{
    // The labels live on the area overlays: the segments stay shared.
    for (const Segment& s : m_searchArea.GetSegments())
        SetSegmentLabel(s);
    // Bits already waiting are handled together with those of this call.
    m_pending |= flags;
    XApp* app = XApp::Get();
    XData* data = GetXData();
    // Only settings or colony changes mark the evaluation as changed; scrolling alone does not.
    if (m_pending & (UPDATE_SETTINGS | UPDATE_COLONIES)) {
        SetDirty();
        if (app) (void)app->MsgToAll(XID, 8, 0, data);
    }
    // -2 means not searched yet, -1 nothing selected, so the image scroll can reuse the row found
    // for the table.
    int32_t row = -2;
    if (m_pending & UPDATE_SCROLL_TABLE) {
        row = FirstSelectedRow();
        if (TableDrawWindow* window = GetTableWindow()) window->ScrollTo(row, true);
    }
    if (m_pending & UPDATE_SCROLL_IMAGE) {
        if (row == -2) row = FirstSelectedRow();
        GrayScaleImage* image = GetImage();
        if (row >= 0 && image)
            if (const RegionData* r = ColonyReportInterface::Record(GetRowDataAtIndex(row))) {
                const DPair& c = r->GetPosition();
                (void)image->ScrollTo(SV::T_POINT<int32_t>(GeometryRounding::RoundHalfAway(c.A()),
                                                           GeometryRounding::RoundHalfAway(c.B())));
            }
    }
    // The sent bit is set before the message goes out, so an Update called while it is being
    // handled does not send it again.
    if ((m_pending & 0x0F) && !(m_pending & UPDATE_SENT)) {
        m_pending |= UPDATE_SENT;
        if (app) (void)app->MsgToAll(XID, 1, flags & 0x0F, data);
    }
    m_pending = 0;
    // An area that is still empty keeps its selection; once it holds colonies or background
    // regions it is deselected.
    if (const OverlayPtr& area = m_searchArea.GetAreaOverlay())
        if (AnyColonies() || !m_searchArea.GetBkgList().empty())
            area->StateSet(OVRSTATE_SELECTED, false);
    if (GrayScaleImage* image = GetImage()) image->Invalidate();
}

void ColonyDocData::PaintOverlays(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    SV::Font font(m_labelFormat.GetFont());
    SV::T_SIZE<int32_t> raw = output.LogicToRaw(DSize(0, font.GetSize().Height() / 10.0), 8);
    // Half the operation number is odd for 2, 3, 6 and 7, and there width and height change
    // places: a raw size of 12 by 0 becomes 0 by 12, so the font keeps its height.
    if ((output.GetRotOp() / 2) % 2 == 1) raw = SV::T_SIZE<int32_t>(raw.Height(), raw.Width());
    font.ChangeSize(output.toDevice(raw));
    font.ChangeAlign(SV::ALIGN_TOP);
    const SV::Font old = output.ChangeFont(font);
    m_searchArea.Paint(output);
    // The caller's font is put back, so later drawing on this output is not affected.
    output.ChangeFont(old);
}

// Takes the same font steps as PaintOverlays, and both must change together or printed labels
// would differ in size from painted ones.
void ColonyDocData::PrintOverlays(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    SV::Font font(m_labelFormat.GetFont());
    SV::T_SIZE<int32_t> raw = output.LogicToRaw(DSize(0, font.GetSize().Height() / 10.0), 8);
    if ((output.GetRotOp() / 2) % 2 == 1) raw = SV::T_SIZE<int32_t>(raw.Height(), raw.Width());
    font.ChangeSize(output.toDevice(raw));
    font.ChangeAlign(SV::ALIGN_TOP);
    const SV::Font old = output.ChangeFont(font);
    m_searchArea.Print(output);
    output.ChangeFont(old);
}

void ColonyDocData::SetAllActive(bool on)
{
    m_searchArea.GetSegments().SetActive(on);
}

// Clears the selection of the area overlay and of the segments, which is kept separately; a
// repaint is left to the caller.
void ColonyDocData::UnselectSearchArea()
{
    if (const OverlayPtr& area = m_searchArea.GetAreaOverlay())
        area->StateSet(OVRSTATE_SELECTED, false);
    m_searchArea.GetSegments().UnselectAll();
}
