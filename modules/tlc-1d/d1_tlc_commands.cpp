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
    d.TransformInvers(ROrientationTrafo(image->GetRotOp()));
    tlc->RunDirectionReset(short(DIRECTION(d)));
    // A new run direction changes which lanes carry Rf values.
    tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
    return true;
}

bool CreateRoiCommand::DoAction()
{
    D1TlcDocData* tlc = GetD1TlcData(GetData());
    if (!tlc || tlc->GetRoiIsSet()) return false;
    CreateOverlayCommand create(GetData(), OverlayPtr(), tlc->GetPlateParam(),
                                tlc->GetOverlayPlateHandler());
    if (!create.Do()) return false;
    tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
    return true;
}

bool DeleteRoiCommand::DoAction()
{
    D1TlcDocData* tlc = GetD1TlcData(GetData());
    if (!tlc || !tlc->GetRoiIsSet()) return false;
    DeleteOverlayCommand remove(GetData(), tlc->GetPlateOverlay(), OverlayPtr(),
                                tlc->GetOverlayPlateHandler(), 0);
    if (!remove.Do()) return false;
    tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
    return true;
}

bool ChangeRoiCommand::DoAction()
{
    D1TlcDocData* tlc = GetD1TlcData(GetData());
    if (!tlc) return false;
    const std::shared_ptr<D1TlcPlateOverlay>& plate = tlc->GetPlateParam();
    if (tlc->IsPlateInEdit() || !tlc->IsPlateSet()) {
        if (plate) {
            TlcCommon::ChangePlate(*plate, m_request);
            if (tlc->IsPlateInEdit()) GetData().InvalidateWindow(D1TlcDocData::IMAGE_XID);
        }
        return true;
    }
    if (tlc->GetEditState() != 0 || !plate) return false;
    auto copy = std::dynamic_pointer_cast<D1TlcPlateOverlay>(plate->clone(true));
    if (!copy) return false;
    TlcCommon::ChangePlate(*copy, m_request);
    ChangeOverlayCommand change(GetData(), plate, copy, tlc->GetOverlayPlateHandler());
    // A refused audit step changes nothing and fails the command.
    if (!change.Do()) return false;
    tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
    return true;
}

void ChangeStartFrontCommand::ChangeLine(D1TlcLineOverlay& line, const D1TlcDocData& tlc) const
{
    const std::shared_ptr<D1TlcPlateOverlay>& plate = tlc.GetPlateParam();
    const uint32_t count = line.GetEdgeCount();
    if (!plate || count < 2) return;
    const std::vector<DPoint>& corners = plate->DPoints();
    auto corner = [&corners](int i) {
        return i >= 0 && size_t(i) < corners.size() ? corners[size_t(i)] : DPoint();
    };
    const DPoint r = TlcCommon::Unit(plate->DPointRunDirection());
    line.SetEdge(0, TlcCommon::Round(corner(m_firstCorner) + r * m_firstDistance));
    line.SetEdge(count - 1, TlcCommon::Round(corner(m_lastCorner) + r * m_lastDistance));
}

bool ChangeStartFrontCommand::DoAction()
{
    D1TlcDocData* tlc = GetD1TlcData(GetData());
    if (!tlc) return false;
    const std::shared_ptr<D1TlcLineOverlay> line = Line(*tlc);
    if ((tlc->GetEditState() & EditBit()) || !tlc->IsPlateSet()) {
        if (tlc->GetPlateParam() && line) {
            ChangeLine(*line, *tlc);
            GetData().InvalidateWindow(D1TlcDocData::IMAGE_XID);
        }
        tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
        return true;
    }
    if (tlc->GetEditState() != 0 || !tlc->GetPlateParam() || !line) return false;
    auto copy = std::dynamic_pointer_cast<D1TlcLineOverlay>(line->clone(true));
    if (!copy) return false;
    ChangeLine(*copy, *tlc);
    ChangeOverlayCommand change(GetData(), line, copy, tlc->GetOverlaySFHandler());
    if (!change.Do()) return false;
    tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
    return true;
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
    auto copy = std::dynamic_pointer_cast<D1TlcLineOverlay>(m_line->clone(true));
    if (!copy) return false;
    if (copy->GetLineType() != (unsigned short)m_lineType)
        copy->SetLineType((unsigned short)m_lineType);
    ChangeOverlayCommand change(GetData(), m_line, copy, tlc->GetOverlaySFHandler());
    if (!change.Do()) return false;
    tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
    return true;
}
