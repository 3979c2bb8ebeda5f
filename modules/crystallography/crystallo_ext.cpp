/*
 * Holds the image plate distance, the wavelength and the region finder of an evaluation, and
 * searches the image for spots that become rows of the region table. Settings fill a new part
 * quietly, while the setters mark the evaluation as changed and tell the observers. The extension
 * creates the part and answers commands by writing into objects the caller supplies. For the
 * origin ellipse it prefers one from the measurement data and falls back on the axes origin, asked
 * from the coordinate service.
 */
#include "modules/crystallography/crystallo_ext.h"

#include "base/geometry/d_ellipse.h"
#include "base/persist/load_list.h"
#include "base/string_util.h"
#include "data2d/list/region_list.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "graphtable/core/x_report.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/crystallography/coord_trafo_ext.h"
#include "modules/crystallography/crystallo_region_finder.h"
#include "modules/crystallography/crystallo_util.h"
#include "modules/crystallography/ellipse_overlay.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/measurement_data.h"

namespace {

const char* const kCrystalloGroup = "CrystalloExt";
const char* const kWaveLengthKey = "CFG_WAVE_LENGTH";
const char* const kDistanceKey = "CFG_IMAGE_PLATE_DISTANCE";
const char* const kFinderKey = "CFG_REGION_FINDER";

} // namespace

// ---------------------------------------------------------------- ImagePlatePositionData

ImagePlatePositionData::ImagePlatePositionData()
{
    m_distance.SetValExp(0, 0, PQ_METRE, 1);
    m_waveLength.SetValExp(0, 0, PQ_METRE, 1);
}

ImagePlatePositionData::~ImagePlatePositionData() = default;

void ImagePlatePositionData::Registrate(XLoadList* list, short, void* user)
{
    if (!list) return;
    list->Registrate(TAG_DISTANCE, &m_distance, user);
    list->Registrate(TAG_WAVE_LENGTH, &m_waveLength, user);
}

// ---------------------------------------------------------------- CrystalloData

CrystalloData::CrystalloData()
    : m_finder(std::make_shared<CrystalloRegionFinder0900>(10.0, 1)),
      m_plate(std::make_unique<ImagePlatePositionData>())
{
}

CrystalloData::~CrystalloData() = default;

CrystalloData& CrystalloData::operator=(const CrystalloData& other)
{
    if (&other == this) return *this;
    // Both objects hold the same finder from here on. The plate values are instead copied into the
    // record this object already has, so the address given to a load list in Registrate stays the
    // same.
    m_finder = other.m_finder;
    *m_plate = *other.m_plate;
    return *this;
}

void CrystalloData::Registrate(XLoadList* list, short, void* user)
{
    // The finder is not registered: its parameters are kept in the settings through ReadConfig and
    // WriteConfig, while the plate values go with the evaluation.
    if (list) list->Registrate(TAG_PLATE, m_plate.get(), user);
}

XERROR CrystalloData::FindRegions(RegionList& list, const GrayScaleImage* image,
                                  const SV::T_RECTANGLE<int32_t>& rect)
{
    return m_finder->FindRegions(list, image, rect);
}

// ---------------------------------------------------------------- CrystalloDocData

CrystalloDocData::CrystalloDocData(XAppExtension* extension, short id, XData* data)
    : XDocData(extension, id, data), m_data(std::make_unique<CrystalloData>())
{
}

CrystalloDocData::~CrystalloDocData() = default;

void CrystalloDocData::Registrate(XLoadList* list, short mode, void* user)
{
    m_data->Registrate(list, mode, user);
}

void CrystalloDocData::ImportData(const XData& other)
{
    const auto* source = dynamic_cast<const CrystalloDocData*>(other.GetDocData(XID));
    if (source && source != this) *m_data = *source->m_data;
}

void CrystalloDocData::ReadConfig(XAppExtension* extension, bool asChange)
{
    if (!extension) return;
    // These texts serve twice: as defaults for missing keys and, at the end, as the state to
    // compare with.
    const SV::String distance = m_data->GetDistance().GetParam();
    const SV::String waveLength = m_data->GetWaveLength().GetParam();
    RPhysicalQuantity q = m_data->GetWaveLength();
    q.SetParam(extension->ReadKey(SV::String(kWaveLengthKey), waveLength));
    m_data->SetWaveLength(q);
    q = m_data->GetDistance();
    q.SetParam(extension->ReadKey(SV::String(kDistanceKey), distance));
    m_data->SetDistance(q);
    RegionFinder& finder = m_data->GetFinder();
    finder.SetParam(extension->ReadKey(SV::String(kFinderKey), finder.GetParam()));
    // The finder's parameters are left out of the comparison because they are not stored with the
    // evaluation. Settings equal to the present values leave it unmarked.
    if (asChange && (m_data->GetDistance().GetParam() != distance ||
                     m_data->GetWaveLength().GetParam() != waveLength))
        SetDirty();
}

void CrystalloDocData::WriteConfig(XAppExtension* extension) const
{
    if (!extension) return;
    extension->WriteKey(SV::String(kWaveLengthKey), m_data->GetWaveLength().GetParam());
    extension->WriteKey(SV::String(kDistanceKey), m_data->GetDistance().GetParam());
    extension->WriteKey(SV::String(kFinderKey), m_data->GetFinder().GetParam());
}

void CrystalloDocData::SetDistance(double value, short unit)
{
    RPhysicalQuantity q;
    PhysQuanXUnit::ToPhysQuan(q, value, unit);
    m_data->SetDistance(q);
    SetDirty();
    MsgToObservers(MEAMSG_CHANGED, 0);
}

void CrystalloDocData::SetWaveLength(double value, short unit)
{
    RPhysicalQuantity q;
    PhysQuanXUnit::ToPhysQuan(q, value, unit);
    m_data->SetWaveLength(q);
    SetDirty();
    MsgToObservers(MEAMSG_CHANGED, 0);
}

XParam CrystalloDocData::ReceiveCommand(int cmd, XParam, XData* data)
{
    if (cmd != MEACMD_SEARCH_REGIONS) return 0;
    // Without data the part's own evaluation is searched. The answer 1 says that the command was
    // recognised, even if no region was found or added.
    if (XData* evaluation = data ? data : GetXData()) SearchRegions(*evaluation);
    return 1;
}

// Searches into a list of its own first and passes the result on to the region table only when all
// of it fits, so a refused search leaves the table unchanged.
void CrystalloDocData::SearchRegions(XData& data)
{
    if (!data.HasData(MEA_IMAGE_XID)) return;
    const auto* image = static_cast<const GrayScaleImage*>(data.GetData(MEA_IMAGE_XID));
    if (!image) return;
    // Declared before found, which is built on it, so that it is destroyed after the list.
    XReport report;
    RegionList found(report);
    const XERROR error =
        m_data->FindRegions(found, image,
                            SV::T_RECTANGLE<int32_t>(0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                                     SV::T_RECTANGLE<int32_t>::EMPTY));
    XDocData* part = data.GetDocData(MEA_REGION_TABLE_XID);
    // The region table's part; its id is the region table's alone.
    auto* table = part ? static_cast<RegionDocData*>(part) : nullptr;
    const size_t have = table ? table->GetRegionList().GetRegionCount() : 0;
    const auto* finder = dynamic_cast<const CrystalloRegionFinder0900*>(&m_data->GetFinder());
    const size_t spots = finder ? finder->GetFoundCount() : found.size();
    // Capping have at MaxRegions keeps the unsigned subtraction from wrapping round. If the limit
    // were 1000, a table with 990 rows would take 10 spots and refuse 11; one with 1005 rows would
    // have room for 0. XERR_INPUTLARGE is caught ahead of the general error branch to get the
    // message with the counts.
    if (error == XERR_INPUTLARGE ||
        (table && found.size() > RegionList::MaxRegions - std::min(have, RegionList::MaxRegions))) {
        ShowErrorMessage(
            StringUtil::StringPrintf("The search found %zu spots, but the region table holds %zu "
                                     "regions and takes at most %zu: no region was added.",
                                     spots, have, RegionList::MaxRegions)
                .GetStr());
        return;
    }
    if (error != XERR_NONE) {
        ShowXErrorMessage(error, kCrystalloGroup);
        return;
    }
    if (found.empty() || !table) return;
    for (const OverlayPtr& region : found)
        (void)table->AddRegion(region);
    // Sent once after the loop, so observers meet the full set of new regions.
    MsgToObservers(MEAMSG_CHANGED, 0);
    CrystalloUtil::TellRegionTable(*this, &data);
}

// ---------------------------------------------------------------- CrystalloExt

CrystalloExt::CrystalloExt(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : XAppExtension(library, moduleFile, name)
{
    SetName(SV::String(kCrystalloGroup));
}

CrystalloExt::~CrystalloExt() = default;

CrystalloDocData* CrystalloExt::GetCrystalloData(const XData* data)
{
    return data ? dynamic_cast<CrystalloDocData*>(data->GetDocData(CrystalloDocData::XID))
                : nullptr;
}

void CrystalloExt::InitDocDataXIds()
{
    AddUniqueXID(CrystalloDocData::XID);
}

XDocData* CrystalloExt::NewDocData(short xid, XData* data)
{
    if (xid != CrystalloDocData::XID) return nullptr;
    auto* crystallo = new CrystalloDocData(this, xid, data);
    // The settings are the starting values of the new part, so taking them is no change of the
    // evaluation.
    crystallo->ReadConfig(this, false);
    return crystallo;
}

void CrystalloExt::InitData(XData& data, INITDATA_ACCESS access)
{
    if (access != INITDATA_NEW) return;
    if (CrystalloDocData* crystallo = GetCrystalloData(&data)) crystallo->ReadConfig(this);
}

void CrystalloExt::LoadConfig(XData& data, short)
{
    if (CrystalloDocData* crystallo = GetCrystalloData(&data)) crystallo->ReadConfig(this);
}

void CrystalloExt::SaveConfig(const XData& data, short)
{
    if (const CrystalloDocData* crystallo = GetCrystalloData(&data)) crystallo->WriteConfig(this);
}

void CrystalloExt::GetOriginEllipse(DEllipse& ellipse, XData& data)
{
    // The command replaces the axes origin (0, 0) by its image position, for example (30, 20)
    // after the origin was set there. If there is no application or nothing answers, the centre
    // stays (0, 0).
    DPoint origin(0, 0);
    if (XApp* app = XApp::Get())
        (void)app->CmdToAny(CoordTrafoDocData::MSG_AXES_TO_IMAGE, reinterpret_cast<XParam>(&origin),
                            &data);
    // Only the centre is set here; everything else the caller put into ellipse remains unless an
    // origin ellipse of the measurement replaces it below.
    ellipse.SetCenter(origin);
    const MeasurementData* measurement = DistControl::GetMeasurement(&data);
    if (!measurement) return;
    for (const OverlayPtr& o : measurement->GetList()) {
        if (!o || !o->IsA(MEATYPE_ORIGIN_ELLIPSE)) continue;
        if (const auto* e = dynamic_cast<const EllipseOverlayData*>(o.get()))
            ellipse = e->GetEllipse();
        return;
    }
}

XParam CrystalloExt::ReceiveCommand(int cmd, XParam param, XData* data)
{
    if (!param || !data) return 0;
    // param points to a DEllipse for the first command and to an RPhysicalQuantity for the other
    // two. The caller must pass the matching object, because the casts check nothing.
    switch (cmd) {
    case CMD_ORIGIN_ELLIPSE:
        GetOriginEllipse(*reinterpret_cast<DEllipse*>(param), *data);
        return 1;
    case CMD_PLATE_DISTANCE:
    case CMD_WAVE_LENGTH: {
        const CrystalloDocData* crystallo = GetCrystalloData(data);
        if (!crystallo) return 0;
        const CrystalloData& c = crystallo->GetCrystalloData();
        *reinterpret_cast<RPhysicalQuantity*>(param) =
            cmd == CMD_PLATE_DISTANCE ? c.GetDistance() : c.GetWaveLength();
        return 1;
    }
    default:
        return 0;
    }
}

// The measurement code reaches this through the function pointer in the crystallography variant,
// so it can pass on a plate value knowing just XDocData. A part of another type is ignored;
// otherwise waveLength picks which of the two values is set.
void CrystalloPlateValueChanged(XDocData& crystallography, bool waveLength, double value,
                                short unit)
{
    auto* crystallo = dynamic_cast<CrystalloDocData*>(&crystallography);
    if (!crystallo) return;
    if (waveLength)
        crystallo->SetWaveLength(value, unit);
    else
        crystallo->SetDistance(value, unit);
}
