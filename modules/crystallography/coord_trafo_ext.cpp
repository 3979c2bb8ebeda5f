/*
 * Keeps an evaluation's mapping between image and axes coordinates and converts points for others
 * through messages that overwrite the caller's points in place. Changes go through SetTrafo,
 * except the quiet start in ReadConfig; it marks the evaluation, tells the observers and then the
 * region table. The painter, once linked as an observer, answers by invalidating the image, and
 * the axes are drawn with the inverse when PaintOverlays is called. The extension creates the
 * part, links the observers and turns origin lines or an origin ellipse into a new origin.
 */
#include "modules/crystallography/coord_trafo_ext.h"

#include "base/geometry/d_line.h"
#include "base/geometry/d_rectangle.h"
#include "base/geometry/geometric_figure.h"
#include "base/geometry/transformation.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/xerror.h"
#include "data2d/list/region_list.h"
#include "data2d/region/region_data.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/crystallography/crystallo_util.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "modules/measurement-common/measurement_data.h"
#include "overlay/shapes/axes_overlay.h"

#include <cmath>

namespace {

// The kinds of region rows that get positions: groups and averages too.
constexpr uint32_t kRegionKinds = 0x1881A;
const char* const kCoordGroup = "CoordTrafoExt";
const char* const kPainterKey = "CFG_COORDTRAFOPAINTER";

} // namespace

// ---------------------------------------------------------------- CoordTrafoData

CoordTrafoData::CoordTrafoData() : m_trafo(std::make_shared<RUnityTrafo>()) {}

CoordTrafoData::CoordTrafoData(const RTransformation& trafo) : m_trafo(trafo.Clone()) {}

void CoordTrafoData::SetTrafo(const RTransformation& trafo)
{
    // Clone runs before the old object is released, so trafo may be the transformation held here.
    // The old object itself is not altered, so a copy of this CoordTrafoData that shares it keeps
    // its mapping.
    m_trafo.reset(trafo.Clone());
}

void CoordTrafoData::Transform(DPoint& p) const
{
    m_trafo->Transform(p);
}

void CoordTrafoData::Transform(std::vector<DPoint>& points) const
{
    ::Transform(points, *m_trafo);
}

void CoordTrafoData::TransformInvers(DPoint& p) const
{
    m_trafo->TransformInvers(p);
}

void CoordTrafoData::TransformInvers(std::vector<DPoint>& points) const
{
    ::TransformInvers(points, *m_trafo);
}

bool CoordTrafoData::IsInvertible(const RTransformation& trafo)
{
    // The origin and one point on each image axis fix an affine map, so one that flattens a
    // direction is caught: a map that drops y sends (0, 0) and (0, 1000) to the same point, and
    // the way back cannot return both.
    for (const DPoint& start : {DPoint(0, 0), DPoint(1000, 0), DPoint(0, 1000)}) {
        DPoint p = start;
        trafo.Transform(p);
        if (!std::isfinite(p.X()) || !std::isfinite(p.Y())) return false;
        trafo.TransformInvers(p);
        // The bound grows with the distance from the origin: 1e-6 at (0, 0), about 0.001 at (1000,
        // 0). The negated <= makes a NaN from the way back count as a failure; a plain > would let
        // it pass.
        if (!((p - start).Length() <= 1e-6 * (1 + start.Length()))) return false;
    }
    return true;
}

// ---------------------------------------------------------------- CoordTrafoDocData

CoordTrafoDocData::CoordTrafoDocData(XAppExtension* extension, short id, XData* data)
    : XDocData(extension, id, data)
{
}

CoordTrafoDocData::~CoordTrafoDocData() = default;

void CoordTrafoDocData::SetTrafo(const RTransformation& trafo)
{
    // The new mapping is stored first because the observers and the region table may ask for it
    // while they are being told.
    m_coord.SetTrafo(trafo);
    SetDirty();
    MsgToObservers(MEAMSG_CHANGED, 0);
    CrystalloUtil::TellRegionTable(*this, GetXData());
}

void CoordTrafoDocData::SetTrafo(const LinXForm& form)
{
    SetTrafo(RLinXFormTrafo(form));
}

void CoordTrafoDocData::SetOrigin(const DPoint& o)
{
    // The three points are the images of (0, 0), (1, 0) and (0, 1). For an origin at (30, 20) they
    // are (-30, -20), (-29, -20) and (-30, -19): a pure shift that takes (30, 20) to (0, 0), with
    // any earlier scale or rotation gone.
    SetTrafo(
        LinXForm(DPoint(-o.X(), -o.Y()), DPoint(1 - o.X(), -o.Y()), DPoint(-o.X(), 1 - o.Y())));
}

bool CoordTrafoDocData::ReadConfig(XAppExtension* extension, bool asChange)
{
    if (!extension) return false;
    // The present transformation is passed as the default text, so a missing key leaves the
    // mapping as it is.
    const SV::String text = extension->ReadKey(SV::String("CoordTrafo"), GetTrafo().GetParam());
    std::unique_ptr<RTransformation> trafo(RTransformation::Create(text));
    if (!trafo || !CoordTrafoData::IsInvertible(*trafo)) return false;
    // SetTrafo would set the changed flag and send messages; the other branch writes to m_coord
    // directly and does neither.
    if (asChange)
        SetTrafo(*trafo);
    else
        m_coord.SetTrafo(*trafo);
    return true;
}

void CoordTrafoDocData::WriteConfig(XAppExtension* extension) const
{
    if (extension) extension->WriteKey(SV::String("CoordTrafo"), GetTrafo().GetParam());
}

void CoordTrafoDocData::ImportData(const XData& other)
{
    const auto* source = dynamic_cast<const CoordTrafoDocData*>(other.GetDocData(XID));
    if (source && source != this) SetTrafo(source->GetTrafo());
}

void CoordTrafoDocData::TransformationReadWrite(XLoader* loader, void*)
{
    if (!loader) return;
    if (loader->GetAccess() == XLOAD_LOAD) {
        // A stored transformation without an inverse reads as the identity.
        // (The framework takes what a part does while it is read as no
        // change of the evaluation.)
        std::unique_ptr<RTransformation> trafo(RTransformation::makeTransformation(loader));
        // A null result of the read is treated like a mapping without inverse. Both branches
        // replace what the part held before, so a start value taken from the settings does not
        // survive a failed read.
        if (trafo && CoordTrafoData::IsInvertible(*trafo))
            SetTrafo(*trafo);
        else
            SetTrafo(RUnityTrafo());
    } else if (loader->GetAccess() == XLOAD_SAVE) {
        std::unique_ptr<RTransformation> trafo(GetTrafo().Clone());
        (void)trafo->ReadWrite(loader);
    }
}

void CoordTrafoDocData::Registrate(XLoadList* list, short, void* user)
{
    if (!list) return;
    list->Registrate(
        TAG_TRAFO, XLoadList::LoaderLink(this, &CoordTrafoDocData::TransformationReadWrite), user);
}

XParam CoordTrafoDocData::ReceiveMessage(short, int type, XParam param, XData*)
{
    // param carries a pointer to a DPoint, or for the two _ALL messages to a vector of them. The
    // sender must match message and type, as the casts check nothing. 0 means not handled.
    if (!param) return 0;
    switch (type) {
    case MSG_IMAGE_TO_AXES:
        m_coord.Transform(*reinterpret_cast<DPoint*>(param));
        return 1;
    case MSG_AXES_TO_IMAGE:
        m_coord.TransformInvers(*reinterpret_cast<DPoint*>(param));
        return 1;
    case MSG_IMAGE_TO_AXES_ALL:
        m_coord.Transform(*reinterpret_cast<std::vector<DPoint>*>(param));
        return 1;
    case MSG_AXES_TO_IMAGE_ALL:
        m_coord.TransformInvers(*reinterpret_cast<std::vector<DPoint>*>(param));
        return 1;
    default:
        return 0;
    }
}

XParam CoordTrafoDocData::ReceiveCommand(int cmd, XParam param, XData* data)
{
    // Tested first because this command needs no param, while ReceiveMessage turns a zero param
    // away.
    if (cmd == CMD_REGION_POSITIONS) {
        UpdateRegionPositions(data ? data : GetXData());
        return 1;
    }
    return ReceiveMessage(-1, cmd, param, data);
}

void CoordTrafoDocData::UpdateRegionPositions(XData* data) const
{
    const auto* regions =
        data ? static_cast<const RegionList*>(data->GetData(MEA_REGION_TABLE_XID)) : nullptr;
    if (!regions) return;
    std::vector<RegionData*> records;
    (void)regions->GetRegionDataList(records, true, kRegionKinds);
    for (RegionData* r : records) {
        if (!r) continue;
        // A and B are taken as image coordinates; the conversion works on this local point, and
        // the result goes into the record's transformed position.
        DPoint p(r->GetPosition().A(), r->GetPosition().B());
        m_coord.Transform(p);
        r->SetTransformedPosition(p);
    }
}

// ---------------------------------------------------------------- CoordTrafoPainter

CoordTrafoPainter::CoordTrafoPainter()
{
    MakeNewOverlay();
}

CoordTrafoPainter::~CoordTrafoPainter() = default;

// Leaves exactly one overlay in the list. Pointers handed out by GetAxesOverlay before this call
// must not be used after it, since clear drops the list's reference to that object.
void CoordTrafoPainter::MakeNewOverlay()
{
    m_overlays.clear();
    m_overlays.push_back(std::make_shared<AxesOverlay>(DRectangle(0, 0, m_size, m_size),
                                                       SV::String("X"), SV::String("Y"), false));
}

AxesOverlay* CoordTrafoPainter::GetAxesOverlay()
{
    if (m_overlays.empty()) MakeNewOverlay();
    return static_cast<AxesOverlay*>(m_overlays.front().get());
}

void CoordTrafoPainter::Draw(XOutput& output, XData& data)
{
    const CoordTrafoDocData* coord = CoordTrafoExt::GetCoordData(&data);
    if (!coord) return;
    AxesOverlay* axes = GetAxesOverlay();
    // The overlay lives on from paint to paint, so the mapping of the last paint is reset first.
    // With an origin at (30, 20) the inverse moves the corner (0, 0) to (30, 20); without the
    // reset a second paint would add the shift again and reach (60, 40).
    axes->SetTransformator(LinXForm());
    // The square and its axes go from axes coordinates onto the image.
    std::unique_ptr<RTransformation> inverse(coord->GetTrafo().Clone());
    inverse->Invert();
    axes->Transform(*inverse);
    m_overlays.PaintOverlays2(output);
}

void CoordTrafoPainter::Draw(XData& data)
{
    if (!data.HasData(MEA_IMAGE_XID)) return;
    if (GrayScaleImage* image = MeaImageOf(&data)) {
        ++m_repaints;
        image->Invalidate();
    }
}

XParam CoordTrafoPainter::ReceiveMessage(short sender, int type, XParam, XData* data)
{
    if (!data || sender != CoordTrafoDocData::XID || type != MEAMSG_CHANGED) return 0;
    Draw(*data);
    return 1;
}

void CoordTrafoPainter::ReadConfig(XAppExtension* extension)
{
    if (!extension) return;
    const double size = extension->ReadKey(SV::String(kPainterKey) + SV::String(".SIZE"), m_size);
    // A size that would make no square keeps the one there is.
    if (std::isfinite(size) && size > 0) m_size = size;
    // The size must be read before this, as the overlay takes it at construction, and the
    // overlay's own keys after it, as a new object does not have the settings of the one it
    // replaces.
    MakeNewOverlay();
    GetAxesOverlay()->ReadFromIniFile(extension->GetApp(), SV::String(kCoordGroup),
                                      SV::String(kPainterKey));
}

void CoordTrafoPainter::WriteConfig(XAppExtension* extension)
{
    if (!extension) return;
    extension->WriteKey(SV::String(kPainterKey) + SV::String(".SIZE"), m_size);
    GetAxesOverlay()->WriteToIniFile(extension->GetApp(), SV::String(kCoordGroup),
                                     SV::String(kPainterKey));
}

// ---------------------------------------------------------------- CoordTrafoExt

CoordTrafoExt::CoordTrafoExt(const DynamicLibrary& library, const char* moduleFile,
                             const char* name)
    : XAppExtension(library, moduleFile, name), m_painter(std::make_unique<CoordTrafoPainter>())
{
    SetName(SV::String(kCoordGroup));
}

CoordTrafoExt::~CoordTrafoExt() = default;

CoordTrafoDocData* CoordTrafoExt::GetCoordData(const XData* data)
{
    return data ? dynamic_cast<CoordTrafoDocData*>(data->GetDocData(CoordTrafoDocData::XID))
                : nullptr;
}

void CoordTrafoExt::InitDocDataXIds()
{
    AddUniqueXID(CoordTrafoDocData::XID);
}

XDocData* CoordTrafoExt::NewDocData(short xid, XData* data)
{
    if (xid != CoordTrafoDocData::XID) return nullptr;
    auto* coord = new CoordTrafoDocData(this, xid, data);
    // A new evaluation starts with the transformation last saved.
    (void)coord->ReadConfig(this, false);
    return coord;
}

void CoordTrafoExt::InitData(XData& data, INITDATA_ACCESS access)
{
    // With any other kind of access the evaluation keeps the transformation it has.
    if (access != INITDATA_NEW) return;
    if (CoordTrafoDocData* coord = GetCoordData(&data)) (void)coord->ReadConfig(this);
}

void CoordTrafoExt::LoadConfig(XData& data, short)
{
    if (CoordTrafoDocData* coord = GetCoordData(&data)) (void)coord->ReadConfig(this);
    m_painter->ReadConfig(this);
}

void CoordTrafoExt::SaveConfig(const XData& data, short)
{
    if (const CoordTrafoDocData* coord = GetCoordData(&data)) coord->WriteConfig(this);
    m_painter->WriteConfig(this);
}

void CoordTrafoExt::PaintOverlays(short kind, XOutput& output, XData& data)
{
    if (kind == MEA_IMAGE_XID) m_painter->Draw(output, data);
}

void CoordTrafoExt::ChangeObserverLinks(const XObserverCommand& command)
{
    XData* data = command.GetXData();
    const short kind = command.GetKind();
    // The test relies on the order of the command kinds: ATTACH up to RESET link the observers,
    // those after RESET up to CLOSING unlink them, and values outside are ignored.
    if (!data || kind < XObserverCommand::ATTACH || kind > XObserverCommand::CLOSING) return;
    const bool attach = kind <= XObserverCommand::RESET;
    if (XDocData* coord = data->GetDocData(CoordTrafoDocData::XID)) {
        if (attach)
            coord->AttachObserver(m_painter.get());
        else
            coord->DetachObserver(m_painter.get());
    }
    if (XDocData* measurement = data->GetDocData(MEA_DATA_XID)) {
        if (attach)
            measurement->AttachObserver(this);
        else
            measurement->DetachObserver(this);
    }
}

XParam CoordTrafoExt::ReceiveMessage(short, int type, XParam param, XData* data)
{
    // The measurement data tells its observers of an origin ellipse (4007).
    return ReceiveCommand(type, param, data);
}

XParam CoordTrafoExt::ReceiveCommand(int cmd, XParam param, XData* data)
{
    if (!data) return 0;
    if (cmd == MEACMD_ORIGIN_LINES) {
        SetOriginFromOriginLines(*data);
        return 1;
    }
    CoordTrafoDocData* coord = GetCoordData(data);
    // param points to the figure, whose centre is taken in image coordinates. Other commands go on
    // to the coordinate part, so the extension answers the conversion messages as well.
    if (cmd == MEAMSG_ORIGIN_ELLIPSE && param && coord)
        coord->SetOrigin(reinterpret_cast<const DGeometricFigure*>(param)->GetCenter());
    return coord ? coord->ReceiveCommand(cmd, param, data) : 0;
}

void CoordTrafoExt::SetOriginFromOriginLines(XData& data)
{
    CoordTrafoDocData* coord = GetCoordData(&data);
    const MeasurementData* measurement = DistControl::GetMeasurement(&data);
    if (!coord || !measurement) return;
    std::vector<const DistanceOverlay*> lines;
    for (const OverlayPtr& o : measurement->GetList())
        if (auto* line = dynamic_cast<const OriginSetterDistanceOverlay*>(o.get()))
            lines.push_back(line);
    // A line without edges counts as running from (0, 0) to (0, 0). One with a single edge starts
    // and ends there, so its midpoint is that edge.
    auto ends = [](const DistanceOverlay& line, DPoint& p, DPoint& q) {
        p = line.GetEdgeCount() > 0 ? DPoint(line.GetEdge(0)) : DPoint();
        q = line.GetEdgeCount() > 1 ? DPoint(line.GetEdge(1)) : p;
    };
    DPoint p, q;
    // List order decides: the first two lines count and further ones are ignored. Lines from (0,
    // 0) to (10, 10) and from (0, 10) to (10, 0) put the origin at (5, 5). Without exactly one
    // crossing, as for parallel lines, an error is shown and the transformation stays.
    if (lines.size() >= 2) {
        DPoint r, s;
        ends(*lines[0], p, q);
        ends(*lines[1], r, s);
        DPoint crossing;
        if (DLine(p, q, 1).IntersectLine(DLine(r, s, 1), crossing) == 1)
            coord->SetOrigin(crossing);
        else
            ShowXErrorMessage(XERR_NOINTERSECTION, kCoordGroup);
    } else if (lines.size() == 1) {
        ends(*lines[0], p, q);
        coord->SetOrigin((p + q) / 2.0);
    }
}
