/*
 * Turns panel requests into changes of an evaluation's TLC data. Each action looks the data up
 * through GetD1TlcData when it runs, and the plate actions pass it on, null included, to the
 * shared TlcCommon functions. The origin and front commands share one algorithm and differ in the
 * line and edit bit they supply. Changes of direction, line and line type request a geometry
 * update.
 */
#include "modules/tlc-1d/d1_tlc_commands.h"

#include "base/geometry/d_direction.h"
#include "base/geometry/transformation.h"
#include "framework/data/x_data.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "overlay/commands/overlay_commands.h"

D1TlcDocData* GetD1TlcData(XData& data)
{
    return dynamic_cast<D1TlcDocData*>(data.GetDocData(D1TlcDocData::XID));
}

bool ChangeRunDirectionCommand::DoAction()
{
    D1TlcDocData* tlc = GetD1TlcData(GetData());
    GrayScaleImage* image = TlcCommon::ImageOf(&GetData());
    if (!tlc || !image) return true;
    DDirection d{DIRECTION(m_direction)};
    // m_direction refers to the image as displayed, so the image's rotation is undone before the
    // template is laid out in stored coordinates.
    d.TransformInvers(ROrientationTrafo(image->GetRotOp()));
    tlc->RunDirectionReset(short(DIRECTION(d)));
    // A new run direction changes which lanes carry Rf values.
    tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
    return true;
}

bool CreateRoiCommand::DoAction()
{
    return TlcCommon::CreatePlate(GetData(), GetD1TlcData(GetData()));
}

bool DeleteRoiCommand::DoAction()
{
    return TlcCommon::DeletePlate(GetData(), GetD1TlcData(GetData()));
}

bool ChangeRoiCommand::DoAction()
{
    return TlcCommon::ChangePlateBy(GetData(), GetD1TlcData(GetData()), m_request);
}

void ChangeStartFrontCommand::ChangeLine(D1TlcLineOverlay& line, const D1TlcDocData& tlc) const
{
    const std::shared_ptr<D1TlcPlateOverlay>& plate = tlc.GetPlateParam();
    const uint32_t count = line.GetEdgeCount();
    // Without a plate there are no corners to measure from, and one node cannot be both ends; the
    // line then stays as it is.
    if (!plate || count < 2) return;
    const std::vector<DPoint>& corners = plate->DPoints();
    auto corner = [&corners](int i) {
        return i >= 0 && size_t(i) < corners.size() ? corners[size_t(i)] : DPoint();
    };
    const DPoint r = TlcCommon::Unit(plate->DPointRunDirection());
    // With r = (0, 1), a corner at (10, 20) and a distance of 30, the first node is set to (10,
    // 50). Nodes between the ends are not set here.
    line.SetEdge(0, TlcCommon::Round(corner(m_firstCorner) + r * m_firstDistance));
    line.SetEdge(count - 1, TlcCommon::Round(corner(m_lastCorner) + r * m_lastDistance));
}

bool ChangeStartFrontCommand::DoAction()
{
    D1TlcDocData* tlc = GetD1TlcData(GetData());
    if (!tlc) return false;
    return TlcCommon::ChangeChildBy(
        GetData(), *tlc, Line(*tlc), (tlc->GetEditState() & EditBit()) != 0,
        [this, tlc](D1TlcLineOverlay& line) { ChangeLine(line, *tlc); },
        D1TlcDocData::UPDATE_GEOMETRY);
}

std::shared_ptr<D1TlcLineOverlay> ChangeStartCommand::Line(const D1TlcDocData& tlc) const
{
    return tlc.GetStartParam();
}

int32_t ChangeStartCommand::EditBit() const
{
    return D1TlcData::EDIT_START;
}

std::shared_ptr<D1TlcLineOverlay> ChangeFrontCommand::Line(const D1TlcDocData& tlc) const
{
    return tlc.GetFrontParam();
}

int32_t ChangeFrontCommand::EditBit() const
{
    return D1TlcData::EDIT_FRONT;
}

bool ChangeStartFrontListCommand::DoAction()
{
    D1TlcDocData* tlc = GetD1TlcData(GetData());
    if (!tlc || !m_line) return false;
    // The new type goes to a clone, so m_line still holds the old state when the undoable command
    // receives both.
    auto copy = std::dynamic_pointer_cast<D1TlcLineOverlay>(m_line->clone(true));
    if (!copy) return false;
    if (copy->GetLineType() != (unsigned short)m_lineType)
        copy->SetLineType((unsigned short)m_lineType);
    ChangeOverlayCommand change(GetData(), m_line, copy, tlc->GetOverlaySFHandler());
    if (!change.Do()) return false;
    tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
    return true;
}
