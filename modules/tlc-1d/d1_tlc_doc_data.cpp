/*
 * Keeps the plate with its origin and front lines and derives from them the run direction and the
 * lanes' Rf values. PrepareData either lays out a template plate (ResetPlate, then
 * FitPlateToImage) or adopts a stored one and recalculates. Later edits arrive through
 * UpdateChanges, which collects update bits, runs Recalculate and then informs the control and the
 * windows. m_runDirection ties these steps together: it shapes the template, is derived again from
 * a placed plate, and decides through Apply which lane orientation carries Rf values.
 */
#include "modules/tlc-1d/d1_tlc_doc_data.h"

#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/line_img_profile.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "gui/draw_helpers.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/tlc-common/tlc_common.h"
#include "platform/sv/output_device.h"

#include <cmath>
#include <cstdlib>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;
using LPoint = T_POINT<int32_t>;

namespace {

// Tags identify members in the stored evaluation, so a number in use must not be moved to another
// member.
enum : int
{
    TAG_FONT_IMAGE = 1,
    TAG_FONT_PROFILES = 2,
    TAG_DRAW_IMAGE = 3,
    TAG_DRAW_PROFILES = 4,
    TAG_PLATE = 66,
    TAG_RUN_DIRECTION = 67,
    TAG_ROI_SET = 68,
};

// Must match MSG_GEOMETRY in the control, which receives it.
constexpr int MSG_TLC_GEOMETRY = 8;

// font.0 is the image font, font.1 the profile font.
SV::String FontKey(int output)
{
    return SV::String("font.") + SV::String(output);
}

// The chord of a line runs more up and down than across.
bool RunsVertically(const LineLaneRegion& line)
{
    // A single point has no direction and counts as not vertical, as does a chord with equal
    // extents. From (0, 0) to (10, 40) the result is true.
    if (line.size() < 2) return false;
    const LPoint d = line.Pt(line.size() - 1) - line.Pt(0);
    return std::llabs(int64_t(d.Y())) > std::llabs(int64_t(d.X()));
}

// The rectangle (0, 0, w, h) turned onto itself so that a template built
// for a downward run points the run direction's way: the image of the
// top-left, top-right and bottom-left corners.
LinXForm RunDirectionRotation(short direction, double w, double h)
{
    // Arguments come in pairs of source and target. For direction 1 with w = 200 and h = 100, (0,
    // 0) goes to (200, 0) and (0, 100) to (0, 0), so the downward template runs left. Codes 2 and
    // 4 make it run right and up, other values keep it downward.
    const DPoint tl(0, 0), tr(w, 0), bl(0, h), br(w, h);
    switch (direction) {
    case 1:
        return LinXForm::CreateFrom6DPoints(tl, tr, tr, br, bl, tl);
    case 2:
        return LinXForm::CreateFrom6DPoints(tl, bl, tr, tl, bl, br);
    case 4:
        return LinXForm::CreateFrom6DPoints(tl, br, tr, bl, bl, tr);
    default:
        return LinXForm::CreateFrom6DPoints(tl, tl, tr, tr, bl, bl);
    }
}

} // namespace

// -------------------------------------------------------------- D1TlcData

D1TlcData::D1TlcData()
    : PlateDataOf(std::make_shared<D1TlcPlateOverlay>(D1TLC_TYPE_PLATE)),
      m_font{TlcCommon::LabelFont(100), TlcCommon::LabelFont(6)}
{
    // The line pointers come from the plate, so they must be fetched again whenever the plate is
    // replaced, as ResetPlate does.
    m_startParam = m_plateParam->Start();
    m_frontParam = m_plateParam->Front();
}

D1TlcData::~D1TlcData() = default;

short D1TlcData::Apply() const
{
    // Directions 1 and 2 run across the image and have one of the two low bits set; 4 and 8 run up
    // or down and have neither.
    return (m_runDirection & 3) ? LANES_HORIZONTAL : LANES_VERTICAL;
}

int32_t D1TlcData::Check(const LPoint& point, const T_SIZE<int32_t>& size) const
{
    // A hit puts the line's hit code in the upper 16 bits and the line in the lower, 0 for the
    // origin and 1 for the front: code 3 on the front gives 3 * 65536 + 1 = 196609. The origin is
    // asked first and wins where both are hit.
    const auto plate = GetPlateOverlay();
    if (!plate) return -1;
    if (const LineLaneRegionEx* start = plate->StartEx())
        if (const int32_t h = start->Check(point, size) & 0xFFFF) return h * 65536;
    if (const LineLaneRegionEx* front = plate->FrontEx())
        if (const int32_t h = front->Check(point, size) & 0xFFFF) return h * 65536 + 1;
    return -1;
}

uint16_t D1TlcData::SelectionState() const
{
    const auto plate = GetPlateOverlay();
    if (!plate) return 0;
    // Bit values add up: plate and front selected give 1 + 4 = 5.
    uint16_t state = plate->IsSelected() ? 1 : 0;
    if (const auto start = plate->Start(); start && start->IsSelected()) state |= 2;
    if (const auto front = plate->Front(); front && front->IsSelected()) state |= 4;
    return state;
}

uint16_t D1TlcData::PointLocation(const LPoint& point) const
{
    const auto plate = GetPlateOverlay();
    if (!plate) return 0;
    const DPoint centre = (plate->GetA() + plate->GetB() + plate->GetC() + plate->GetD()) / 4.0;
    return ::PointLocation(point, centre, 1);
}

DPoint D1TlcData::DPointRunDirection() const
{
    return m_plateParam ? m_plateParam->DPointRunDirection() : DPoint();
}

// ----------------------------------------------------------- D1TlcDocData

D1TlcDocData::D1TlcDocData(XAppExtension* extension, short xid, XData* data)
    : DocDataOf(extension, xid, data)
{
    // The assignments below come after ResetPlate, so they replace the fonts and the run direction
    // it may have read from the extension's settings.
    ResetPlate(1);
    m_font[0] = TlcCommon::LabelFont(100);
    m_font[1] = TlcCommon::LabelFont(6);
    m_drawOn[0] = m_drawOn[1] = true;
    m_runDirection = 8;
    m_updateFlags = 0;
}

void D1TlcDocData::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(TAG_FONT_IMAGE, &m_font[0]);
    list->Registrate(TAG_FONT_PROFILES, &m_font[1]);
    list->Registrate(TAG_DRAW_IMAGE, &m_drawOn[0]);
    list->Registrate(TAG_DRAW_PROFILES, &m_drawOn[1]);
    if (m_plateParam) list->Registrate(TAG_PLATE, m_plateParam.get());
    list->Registrate(TAG_RUN_DIRECTION, &m_runDirection);
    list->Registrate(TAG_ROI_SET, &m_roiIsSet);
}

void D1TlcDocData::ImportData(const XData& other)
{
    const auto* source = dynamic_cast<const D1TlcDocData*>(other.GetDocData(XID));
    if (!source || source == this) return;
    m_font[0] = source->m_font[0];
    m_font[1] = source->m_font[1];
    m_drawOn[0] = source->m_drawOn[0];
    m_drawOn[1] = source->m_drawOn[1];
    m_runDirection = source->m_runDirection;
}

LaneData* D1TlcDocData::GetLaneData() const
{
    XData* data = GetXData();
    return data ? dynamic_cast<LaneData*>(data->GetDocData(LANES_XID)) : nullptr;
}

void D1TlcDocData::UpdateChanges(uint32_t bits)
{
    m_updateFlags |= bits;
    XData* data = GetXData();
    if (m_updateFlags & UPDATE_GEOMETRY) {
        // Rf values are recalculated before the message goes out, because its receiver refreshes
        // the panels and the image window.
        SetDirty();
        (void)Recalculate();
        if (data) {
            if (XApp* app = data->GetApp()) (void)app->MsgToAll(XID, MSG_TLC_GEOMETRY, 0, data);
            data->InvalidateAll();
        }
    }
    if (m_updateFlags & UPDATE_SELECTION) TellControl();
    if (m_updateFlags & UPDATE_EDIT) TellControl();
    m_updateFlags = 0;
}

void D1TlcDocData::DeriveRunDirection()
{
    const auto plate = GetPlateOverlay();
    const LineLaneRegionEx* start = plate ? plate->StartEx() : nullptr;
    const LineLaneRegionEx* front = plate ? plate->FrontEx() : nullptr;
    // Without points on both lines the previous direction stays.
    if (!start || !front || start->size() == 0 || front->size() == 0) return;
    const LPoint s = start->Pt(0), f = front->Pt(0);
    // First nodes are compared: with lines running across, an origin at y 20 and a front at y 400
    // give 8. Both lines must run vertically for a 1 or 2; a mixed pair is judged by y.
    if (RunsVertically(*start) && RunsVertically(*front))
        m_runDirection = s.X() < f.X() ? 2 : 1;
    else
        m_runDirection = s.Y() < f.Y() ? 8 : 4;
}

int D1TlcDocData::Recalculate()
{
    // The direction comes first, since Apply and with it the choice of lanes depend on it.
    if (IsPlateSet()) DeriveRunDirection();
    LaneData* lanes = GetLaneData();
    if (!GetXData() || !lanes) return 0;
    LaneList& list = lanes->GetLanes();
    (void)UpdateLaneRF(list);
    const short code = Apply();
    if (list.GetLaneViewMode() == 0) return 0;
    // Normalize is the fallback when the Rf normalisation reports an error.
    if (RFNormalizeLanes(list, code, true) == XERR_NONE) return 1;
    return list.Normalize(code, true) == XERR_NONE ? 1 : 0;
}

int D1TlcDocData::UpdateLaneRF(LaneList& lanes)
{
    const auto plate = GetPlateOverlay();
    const LineLaneRegionEx* start = plate ? plate->StartEx() : nullptr;
    const LineLaneRegionEx* front = plate ? plate->FrontEx() : nullptr;
    const short code = Apply();
    int n = 0;
    double sum = 0;
    std::vector<LineLaneRegion*> regions;
    regions.reserve(size_t(lanes.GetCount()));
    for (const LaneList::LanePtr& lane : lanes) {
        auto* region = lane ? dynamic_cast<LineLaneRegion*>(&lane->GetLaneRegion()) : nullptr;
        if (!region || !region->Is(code)) continue;
        regions.push_back(region);
        region->SetRFStart(start);
        region->SetRFFront(front);
        const double r0 = region->RFToRel(0), r1 = region->RFToRel(1);
        if (r0 != TlcCommon::UNDEFINED && r1 != TlcCommon::UNDEFINED) {
            ++n;
            sum += std::fabs(r1 - r0);
        }
    }
    // Spans of 300 and 303 average 301.5, and the common length becomes 302. Without a measurable
    // lane it is 0. Lanes of this orientation with an undefined Rf end do not enter the mean but
    // still get the common length.
    const double mean = n > 0 ? sum / n : 0.0;
    const int32_t length = GeometryRounding::RoundHalfAway(mean);
    for (LineLaneRegion* region : regions)
        region->RFLength() = length;
    return n;
}

XERROR D1TlcDocData::RFNormalizeLanes(LaneList& lanes, short code, bool force)
{
    // An orientation that does not match the run direction is turned down before any lane is
    // touched.
    if (code != Apply()) return XERR_NOTPROCESSED;
    (void)UpdateLaneRF(lanes);
    const short target = code == LANES_VERTICAL ? 3 : 2;
    for (LaneIndex i = 0; i < lanes.GetCount(); ++i) {
        const LaneList::LanePtr& lane = lanes.GetLaneAt(i);
        if (!dynamic_cast<const LineLane*>(lane.get()) || !lane->GetLaneRegion().Is(code)) continue;
        // Without force, lanes already in the target view mode are skipped. The first failing
        // profile ends the loop, with earlier lanes already normalised.
        if (!force && lane->GetLaneViewMode() == target) continue;
        auto* profile = dynamic_cast<LineImgProfile*>(lane->GetImgProfile(0).get());
        if (!profile) continue;
        if (const XERROR e = profile->RFNormalize(); e != XERR_NONE) return e;
    }
    return XERR_NONE;
}

void D1TlcDocData::PrepareData(XData& data, INITDATA_ACCESS access, int readFlags)
{
    switch (int(access)) {
    case 0:
    case 4:
        ResetPlate(readFlags);
        FitPlateToImage(data, access);
        return;
    case 1:
    case 2:
    case 6:
        if (ShowStoredPlate()) {
            // The lines take the plate's transform before they are crossed
            // with the lanes: a parabola is computed in plate coordinates.
            m_plateParam->InitData(access);
            // A damaged file's plate far outside the image goes first.
            if (!TlcCommon::PlateWithinImage(
                    data, {m_plateParam.get(), m_startParam.get(), m_frontParam.get()})) {
                // m_roiIsSet is cleared before the nested call, and flag 2 lacks the bit that
                // makes ResetPlate read a direction.
                m_roiIsSet = 0;
                PrepareData(data, INITDATA_NEW, 2); // the file's run direction stays
                return;
            }
            (void)Recalculate();
        } else {
            ResetPlate(readFlags);
            if (m_plateParam) m_plateParam->InitData(access);
        }
        return;
    default:
        return;
    }
}

void D1TlcDocData::ResetPlate(int readFlags)
{
    m_plateList.clear();
    m_plateParam = std::make_shared<D1TlcPlateOverlay>(D1TLC_TYPE_PLATE);
    m_startParam = m_plateParam->Start();
    m_frontParam = m_plateParam->Front();
    m_active = false;
    XAppExtension* extension = GetExtension();
    if (!extension) return;
    // Bit value 1 in readFlags decides whether the direction comes from the settings; a caller
    // passing 2 keeps the current one.
    if (readFlags & 1) m_runDirection = extension->ReadKey(SV::String("rundirection"), short(1));
    m_font[0] = extension->ReadKey(FontKey(0), m_font[0]);
    m_font[1] = extension->ReadKey(FontKey(1), m_font[1]);
    D1TlcPlateOverlay scratch(D1TLC_TYPE_PLATE);
    const bool inside = TlcCommon::TemplateLabelsInside(*extension, scratch);
    TlcCommon::SetLabelsInside(m_plateParam->CornerLabels(), inside);
    if (m_startParam) TlcCommon::SetLabelsInside(m_startParam->CornerLabels(), inside);
    if (m_frontParam) TlcCommon::SetLabelsInside(m_frontParam->CornerLabels(), inside);
}

void D1TlcDocData::FitPlateToImage(XData& data, INITDATA_ACCESS access)
{
    GrayScaleImage* image = TlcCommon::ImageOf(&data);
    if (!image || !m_plateParam) return;
    // For an access other than INITDATA_NEW a nominal area of 100 by 100 is used, and no raw data
    // is needed.
    int32_t w = 100, h = 100;
    if (access == INITDATA_NEW) {
        const auto raw = image->GetImageRawData();
        if (!raw) return;
        w = raw->GetDataWidth();
        h = raw->GetDataHeight();
    }
    LinXForm form(double(w), 0, 0, 0, double(h), 0);
    form ^= RunDirectionRotation(m_runDirection, w, h);
    m_plateParam->Transform(form);
    // The run direction is read after Transform, as it comes from the transformed plate. For w =
    // 400 and h = 200 the inset k is 0.05 * (100 + 400) = 25 pixels: the origin moves 25 along the
    // run, the front 25 against it.
    const DPoint v = TlcCommon::Unit(DPointRunDirection());
    const double k = 0.05 * double(h / 2 + w);
    const LPoint d = TlcCommon::Round(v * k);
    if (m_startParam) m_startParam->MoveBy(d);
    if (m_frontParam) m_frontParam->MoveBy(LPoint(-d.X(), -d.Y()));
}

void D1TlcDocData::RunDirectionReset(short direction)
{
    // ResetPlate clears m_active, so the state is saved here and set again on the new plate.
    const bool active = m_active;
    m_runDirection = direction;
    if (XData* data = GetXData())
        PrepareData(*data, INITDATA_NEW, 2);
    else
        ResetPlate(2);
    m_active = active;
    if (const auto plate = GetPlateOverlay()) plate->StateSet(TlcCommon::STATE_ACTIVE, m_active);
}

void D1TlcDocData::DrawImageOverlays(XOutput& output)
{
    if (!m_drawOn[0] || !m_roiIsSet) return;
    TlcCommon::PaintPlate(output, GetPlateOverlay(), m_active, m_font[0], false);
}

void D1TlcDocData::DrawProfileOverlays(SV::OutputDevice* device, const LaneList& lanes,
                                       const std::vector<XMap>* views, double pixelsPerPoint)
{
    if (!device || !views || !m_drawOn[1] || !m_roiIsSet) return;
    // The old raster operation, pen and font are kept and put back at the end, so later painting
    // on the device does not inherit these settings.
    const uint16_t rop = device->ChangeRasterOp(SV::ROP_OVERPAINT);
    const SV::Pen pen =
        device->ChangePen(device->GetColorCount() > 2 ? XPen::GetPen(XPEN(10)) : SV::Pen());
    SV::Font font = m_font[1];
    font.ChangeLineOrientation(899);
    font.ChangeColor(device->GetPen().GetColor());
    // A height of 6 at 1.33 pixels per point becomes 7.98 + 0.5, cut to 8 pixels.
    font.ChangeSize(T_SIZE<short>(font.GetSize().Width(),
                                  short(double(font.GetSize().Height()) * pixelsPerPoint + 0.5)));
    const SV::Font oldFont = device->ChangeFont(font);
    // Views and lanes are paired by index, so the shorter list sets the limit.
    const size_t count = std::min(views->size(), size_t(lanes.GetCount()));
    for (size_t i = 0; i < count; ++i) {
        const XMap& view = (*views)[i];
        if (!view.IsSelected()) continue;
        const LaneList::LanePtr& lane = lanes.GetLaneAt(LaneIndex(i));
        const auto* region =
            lane ? dynamic_cast<const LineLaneRegion*>(&lane->GetLaneRegion()) : nullptr;
        const ImgProfile* profile = lane ? lane->GetImgProfile(0).get() : nullptr;
        if (!region || !profile) continue;
        // The map is fitted to this view in a local variable, since each view needs its own scale.
        ProMap map = profile->GetMap();
        profile->MapInit(view, &map);
        static const char* const names[2] = {"Origin", "Front"};
        for (int rf = 0; rf < 2; ++rf) {
            const double rel = region->RFToRel(rf);
            if (rel == TlcCommon::UNDEFINED) continue;
            const short x = map.DataToViewX(rel);
            if (x < view.ViewRect().Left() || x > view.ViewRect().Right()) continue;
            const T_POINT<short> top(x, view.ViewRect().Top());
            device->DrawLine(top, T_POINT<short>(x, view.ViewRect().Bottom()));
            DrawAlignText(*device, top, SV::String(names[rf]), 0x4000);
        }
    }
    device->ChangeFont(oldFont);
    device->ChangePen(pen);
    device->ChangeRasterOp(rop);
}

void D1TlcDocData::ConfigSave(XApp* app, const SV::String& group, const SV::String&) const
{
    if (!app) return;
    app->SetGroup(group);
    // Keys written without a group name rely on the SetGroup call just before.
    app->WriteKey(SV::String("roiisset"), short(m_roiIsSet));
    if (m_startParam) m_startParam->WriteToIniFile(app, group, SV::String("vert_start"));
    if (m_frontParam) m_frontParam->WriteToIniFile(app, group, SV::String("vert_front"));
    if (m_plateParam) m_plateParam->WriteToIniFile(app, group, SV::String("roi"));
    app->WriteKey(SV::String("rundirection"), short(m_runDirection));
    app->WriteKey(group, FontKey(0), m_font[0]);
    app->WriteKey(group, FontKey(1), m_font[1]);
}

void D1TlcDocData::ConfigLoad(XApp* app, const SV::String& group, const SV::String&)
{
    if (!app) return;
    app->SetGroup(group);
    m_roiIsSet = app->ReadKey(SV::String("roiisset"), short(1));
    if (m_startParam) m_startParam->ReadFromIniFile(app, group, SV::String("vert_start"));
    if (m_frontParam) m_frontParam->ReadFromIniFile(app, group, SV::String("vert_front"));
    if (m_plateParam) m_plateParam->ReadFromIniFile(app, group, SV::String("roi"));
    // For a placed plate the stored key is not used, and the direction follows from its lines in
    // Recalculate.
    if (!IsPlateSet()) m_runDirection = app->ReadKey(SV::String("rundirection"), short(1));
    if (XData* data = GetXData()) InitData(*data, INITDATA_LOADED);
    // The fonts are read after InitData because initialising can pass through ResetPlate, which
    // sets them from the extension's settings.
    m_font[0] = app->ReadKey(group, FontKey(0), m_font[0]);
    m_font[1] = app->ReadKey(group, FontKey(1), m_font[1]);
}
