/*
 * Keeps the 2D TLC plate of an evaluation and derives the regions' Rf pairs from it. ResetData
 * builds a template plate in Rf coordinates, and InitData stretches it over the raw image with
 * UnitSquareToRect or brings back a stored one. Changes go through UpdateChanges, which decides
 * between refreshing the panels and a full pass of recalculating, notifying and repainting. The
 * start/front rectangle belongs to the plate, so m_startFrontParam has to be fetched again
 * whenever m_plateParam is replaced.
 */
#include "modules/tlc-2d/d2_tlc_doc_data.h"

#include "base/geometry/d_direction.h"
#include "base/persist/load_list.h"
#include "data2d/list/region_list.h"
#include "data2d/region/region_overlay.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/tlc-common/tlc_common.h"

#include <cmath>

using SV::T_SIZE;

namespace {

// These tags identify the values in saved evaluation files, so changing a number would cut
// existing files off from their data.
enum : int
{
    TAG_2D_FONT = 1,
    TAG_2D_DRAW = 2,
    TAG_2D_PLATE = 77,
    TAG_2D_RUN_DIRECTION1 = 78,
    TAG_2D_RUN_DIRECTION2 = 79,
    TAG_2D_ROI_SET = 80,
};

struct Corners
{
    DPoint tl, tr, bl;
};

} // namespace

// Each table row gives the Rf pair at the top left, top right and bottom left corners; three
// corners fix the affine map, and inverting it leads from Rf to image. For directions 8 and 1 on a
// 400 x 300 image, Rf (0, 0) lands on (400, 0), Rf (1, 0) on (400, 300) and Rf (0, 1) on (0, 0).
void UnitSquareToRect(LinXForm& result, short direction1, short direction2, double x0, double y0,
                      double x1, double y1)
{
    const DPoint tl(x0, y0), tr(x1, y0), bl(x0, y1);
    struct Row
    {
        short d1, d2;
        Corners rf;
    };
    static const Row table[8] = {
        {1, 4, {{1, 1}, {0, 1}, {1, 0}}}, {1, 8, {{1, 0}, {0, 0}, {1, 1}}},
        {2, 4, {{0, 1}, {1, 1}, {0, 0}}}, {2, 8, {{0, 0}, {1, 0}, {0, 1}}},
        {4, 1, {{1, 1}, {1, 0}, {0, 1}}}, {4, 2, {{1, 0}, {1, 1}, {0, 0}}},
        {8, 1, {{0, 1}, {0, 0}, {1, 1}}}, {8, 2, {{0, 0}, {0, 1}, {1, 0}}},
    };
    // Start value for pairs not in the table: each corner maps to itself, which yields the
    // identity.
    Corners rf{tl, tr, bl};
    for (const Row& row : table)
        if (row.d1 == direction1 && row.d2 == direction2) rf = row.rf;
    result = LinXForm::CreateFrom6DPoints(tl, rf.tl, tr, rf.tr, bl, rf.bl);
    result.Invert();
}

void SetPlateEdgeLengths(D2TlcPlateOverlay* plate, double a, double b)
{
    if (!plate || plate->DPoints().size() < 4) return;
    plate->Transform(TlcCommon::SideLengthForm(plate->GetDEdge(0), plate->GetDEdge(1),
                                               plate->GetDEdge(3), a, b));
}

// -------------------------------------------------------------- D2TlcData

D2TlcData::D2TlcData()
    : PlateDataOf(std::make_shared<D2TlcPlateOverlay>(D2TLC_TYPE_PLATE)),
      m_font(TlcCommon::LabelFont(100))
{
    m_startFrontParam = m_plateParam->SF();
}

D2TlcData::~D2TlcData() = default;

void D2TlcData::SetRoiIsSet(bool flag)
{
    m_roiIsSet = flag ? 1 : 0;
    if (const auto plate = GetPlateOverlay()) plate->StateSet(TlcCommon::STATE_ACTIVE, flag);
}

// The bits add up, so 3 means both are selected. Only the first entry of the plate's start/front
// list is looked at, and without a plate the state is 0.
uint16_t D2TlcData::SelectionState() const
{
    const auto plate = GetPlateOverlay();
    if (!plate) return 0;
    uint16_t state = plate->IsSelected() ? 1 : 0;
    const ImgOverlayList& list = plate->StartFront();
    if (!list.empty() && list.front() && list.front()->IsSelected()) state |= 2;
    return state;
}

// ----------------------------------------------------------- D2TlcDocData

D2TlcDocData::D2TlcDocData(XAppExtension* extension, short xid, XData* data)
    : DocDataOf(extension, xid, data)
{
    ResetData();
    m_font = TlcCommon::LabelFont(100);
    m_drawOn = true;
    m_runDirection1 = 8;
    m_runDirection2 = 1;
    m_updateFlags = 0;
}

// The list receives the address of the current plate object, so ResetData must not replace the
// plate between registering and the list's use of it.
void D2TlcDocData::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(TAG_2D_FONT, &m_font);
    list->Registrate(TAG_2D_DRAW, &m_drawOn);
    if (m_plateParam) list->Registrate(TAG_2D_PLATE, m_plateParam.get());
    list->Registrate(TAG_2D_RUN_DIRECTION1, &m_runDirection1);
    list->Registrate(TAG_2D_RUN_DIRECTION2, &m_runDirection2);
    list->Registrate(TAG_2D_ROI_SET, &m_roiIsSet);
}

void D2TlcDocData::ResetData()
{
    m_plateList.clear();
    m_plateParam = std::make_shared<D2TlcPlateOverlay>(D2TLC_TYPE_PLATE);
    m_startFrontParam = m_plateParam->SF();
    m_active = false;
    XAppExtension* extension = GetExtension();
    // Without an extension there are no settings to read; the new plate then keeps its own label
    // positions and m_font stays as it was.
    if (!extension) return;
    m_font = extension->ReadKey(SV::String("font.0"), m_font);
    // The helper works on a throwaway plate, so only the inside/outside choice reaches the new
    // template.
    D2TlcPlateOverlay scratch(D2TLC_TYPE_PLATE);
    const bool inside = TlcCommon::TemplateLabelsInside(*extension, scratch);
    TlcCommon::SetLabelsInside(m_plateParam->CornerLabels(), inside);
    if (m_startFrontParam)
        m_startFrontParam->SetLabelPosition(inside ? TlcCommon::LABELS_INSIDE
                                                   : TlcCommon::LABELS_OUTSIDE);
}

void D2TlcDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    switch (int(access)) {
    case 0:
    case 4: {
        ResetData();
        GrayScaleImage* image = TlcCommon::ImageOf(&data);
        const auto raw = image ? image->GetImageRawData() : nullptr;
        // With no raw image the template stays in Rf coordinates, since there is no size to
        // stretch it to.
        if (!raw || !m_plateParam) return;
        LinXForm form;
        UnitSquareToRect(form, m_runDirection1, m_runDirection2, 0, 0, raw->GetDataWidth(),
                         raw->GetDataHeight());
        m_plateParam->Transform(form);
        return;
    }
    case 1:
    case 2:
    case 6:
        (void)ShowStoredPlate();
        if (m_plateParam) {
            m_plateParam->InitData(access);
            m_plateParam->SetLabelFont(m_font);
            // A damaged file's plate far outside the image goes.
            if (m_roiIsSet &&
                !TlcCommon::PlateWithinImage(data, {m_plateParam.get(), m_startFrontParam.get()})) {
                // Cleared by hand because ResetData leaves this flag alone; otherwise the
                // replacement template would count as a placed plate.
                m_roiIsSet = 0;
                InitData(data, INITDATA_NEW);
            }
        }
        return;
    default:
        return;
    }
}

// Takes over the display settings and run directions only; the plate, its rectangle and the placed
// flag remain this evaluation's own.
void D2TlcDocData::ImportData(const XData& other)
{
    const auto* source = dynamic_cast<const D2TlcDocData*>(other.GetDocData(XID));
    if (!source || source == this) return;
    m_font = source->m_font;
    m_drawOn = source->m_drawOn;
    m_runDirection1 = source->m_runDirection1;
    m_runDirection2 = source->m_runDirection2;
}

// The cast is unchecked, so part 40 must be the region table's; asking for the part first avoids
// casting the data of an evaluation that has none.
RegionList* D2TlcDocData::GetRegionList() const
{
    XData* data = GetXData();
    // The region table's part hands out its region list.
    return data && data->GetDocData(REGIONS_XID)
               ? static_cast<RegionList*>(data->GetData(REGIONS_XID))
               : nullptr;
}

// Edit progress is dealt with first and its bits dropped, so a drag alone (8) refreshes the panels
// without marking the evaluation dirty. With 4 and 8 together the panels are told, 4 remains, and
// the full update follows.
void D2TlcDocData::UpdateChanges(uint32_t bits)
{
    m_updateFlags |= bits;
    if (m_updateFlags & (UPDATE_PLATE_EDIT | UPDATE_START_FRONT_EDIT)) {
        TellControl();
        m_updateFlags &= ~uint32_t(UPDATE_PLATE_EDIT | UPDATE_START_FRONT_EDIT);
    }
    if (m_updateFlags) {
        SetDirty();
        (void)Recalculate();
        if (XData* data = GetXData()) {
            if (XApp* app = data->GetApp())
                (void)app->MsgToAll(XID, TlcCommon::MSG_PANELS, 0, data);
            data->InvalidateAll();
        }
    }
    m_updateFlags = 0;
}

void D2TlcDocData::DrawImageOverlays(XOutput& output)
{
    // A template that was never placed is not drawn, even with the switch on.
    if (!m_drawOn || !m_roiIsSet) return;
    TlcCommon::PaintPlate(output, GetPlateOverlay(), m_active, m_font, true);
}

void D2TlcDocData::ConfigSave(XApp* app, const SV::String& group, const SV::String&) const
{
    if (!app) return;
    app->SetGroup(group);
    app->WriteKey(SV::String("roiisset"), short(m_roiIsSet));
    app->WriteKey(SV::String("drawon"), short(m_drawOn ? 1 : 0));
    if (m_plateParam) m_plateParam->WriteToIniFile(app, group, SV::String("roi"));
    if (m_startFrontParam) m_startFrontParam->WriteToIniFile(app, group, SV::String("STARTFRONT"));
    app->WriteKey(SV::String("rundirection_0"), short(m_runDirection1));
    app->WriteKey(SV::String("rundirection_1"), short(m_runDirection2));
    app->WriteKey(group, SV::String("font.0"), m_font);
}

void D2TlcDocData::ConfigLoad(XApp* app, const SV::String& group, const SV::String&)
{
    if (!app) return;
    app->SetGroup(group);
    // A group without this key counts as having a placed plate. The flag and both shapes are read
    // before InitData because its check against the image uses them.
    m_roiIsSet = app->ReadKey(SV::String("roiisset"), short(1));
    m_drawOn = app->ReadKey(SV::String("drawon"), short(1)) != 0;
    if (m_plateParam) m_plateParam->ReadFromIniFile(app, group, SV::String("roi"));
    if (m_startFrontParam) m_startFrontParam->ReadFromIniFile(app, group, SV::String("STARTFRONT"));
    m_runDirection1 = app->ReadKey(SV::String("rundirection_0"), short(1));
    m_runDirection2 = app->ReadKey(SV::String("rundirection_1"), short(1));
    if (XData* data = GetXData()) InitData(*data, INITDATA_LOADED);
    m_font = app->ReadKey(group, SV::String("font.0"), m_font);
}

void D2TlcDocData::RunDirectionReset(DIRECTION direction1, DIRECTION direction2)
{
    // Saved because InitData and ResetData both clear m_active; it is put back below together with
    // the new plate's state.
    const bool active = m_active;
    const DDirection d1(direction1);
    DDirection d2(direction2);
    // Parallel directions such as 8 and 8 have a product other than zero, so the second is turned;
    // 8 and 1 pass unchanged. The small tolerance absorbs rounding.
    if (std::fabs(d1 * d2) > 1e-10) d2.Perpendiculate();
    // Stored before InitData, which reads both members to place the template.
    m_runDirection1 = short(DIRECTION(d1));
    m_runDirection2 = short(DIRECTION(d2));
    if (XData* data = GetXData())
        InitData(*data, INITDATA_NEW);
    else
        ResetData();
    m_active = active;
    if (const auto plate = GetPlateOverlay()) plate->StateSet(TlcCommon::STATE_ACTIVE, m_active);
    UpdateChanges(UPDATE_GEOMETRY);
}

void D2TlcDocData::RunDirectionGet(DIRECTION& direction1, DIRECTION& direction2) const
{
    direction1 = DIRECTION(m_runDirection1);
    direction2 = DIRECTION(m_runDirection2);
}

int D2TlcDocData::Recalculate()
{
    RegionList* regions = GetRegionList();
    return regions ? Recalculate(*regions) : 0;
}

// Regions are counted even when their Rf point is undefined; entries of the list that are not
// regions are skipped.
int D2TlcDocData::Recalculate(RegionList& regions)
{
    const auto plate = GetPlateOverlay();
    auto sf = plate ? plate->SF() : nullptr;
    // A start/front rectangle without an inverse (a damaged file) maps no
    // region: its Rf values are not defined.
    if (sf) {
        const double* m = sf->GetInverseTransformator().GetMatrix();
        if (m[0] == 0 && m[1] == 0 && m[3] == 0 && m[4] == 0) sf = nullptr;
    }
    const DPair undefined(TlcCommon::UNDEFINED, TlcCommon::UNDEFINED);
    int n = 0;
    for (const OverlayPtr& o : regions) {
        auto* region = dynamic_cast<RegionOverlay*>(o.get());
        if (!region) continue;
        ++n;
        if (!sf) {
            region->SetRFPoint(undefined);
            continue;
        }
        const DPair& position = region->GetPosition();
        // With Rf (0, 0) at (400, 0), Rf1 running 300 down and Rf2 400 to the left, a region at
        // (300, 150) gets (0.5, 0.25).
        const DPoint rf =
            sf->GetInverseTransformator().TranslateDouble(DPoint(position.A(), position.B()));
        region->SetRFPoint(DPair(rf.X(), rf.Y()));
    }
    return n;
}
