#include "modules/tlc-2d/d2_tlc_commands.h"

#include "base/geometry/d_direction.h"
#include "base/geometry/transformation.h"
#include "framework/data/x_data.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "overlay/commands/overlay_commands.h"

D2TlcDocData* GetD2TlcData(XData& data)
{
    return dynamic_cast<D2TlcDocData*>(data.GetDocData(D2TlcDocData::XID));
}

bool ChangeRunDirectionCommand::DoAction()
{
    D2TlcDocData* tlc = GetD2TlcData(GetData());
    GrayScaleImage* image = TlcCommon::ImageOf(&GetData());
    if (!tlc || !image) return true;
    const ROrientationTrafo orientation(image->GetRotOp());
    DDirection d1{DIRECTION(m_direction1)}, d2{DIRECTION(m_direction2)};
    d1.TransformInvers(orientation);
    d2.TransformInvers(orientation);
    tlc->RunDirectionReset(DIRECTION(d1), DIRECTION(d2));
    tlc->UpdateChanges(D2TlcDocData::UPDATE_GEOMETRY);
    return true;
}

bool CreateRoiCommand::DoAction()
{
    D2TlcDocData* tlc = GetD2TlcData(GetData());
    if (!tlc || tlc->GetRoiIsSet()) return false;
    CreateOverlayCommand create(GetData(), OverlayPtr(), tlc->GetPlateParam(),
                                tlc->GetOverlayPlateHandler());
    if (!create.Do()) return false;
    tlc->UpdateChanges(D2TlcDocData::UPDATE_GEOMETRY);
    return true;
}

bool DeleteRoiCommand::DoAction()
{
    D2TlcDocData* tlc = GetD2TlcData(GetData());
    if (!tlc || !tlc->GetRoiIsSet()) return false;
    DeleteOverlayCommand remove(GetData(), tlc->GetPlateOverlay(), OverlayPtr(),
                                tlc->GetOverlayPlateHandler(), 0);
    if (!remove.Do()) return false;
    tlc->UpdateChanges(D2TlcDocData::UPDATE_GEOMETRY);
    return true;
}

bool ChangeRoiCommand::DoAction()
{
    D2TlcDocData* tlc = GetD2TlcData(GetData());
    if (!tlc) return false;
    const std::shared_ptr<D2TlcPlateOverlay>& plate = tlc->GetPlateParam();
    if (tlc->IsPlateInEdit() || !tlc->IsPlateSet()) {
        if (plate) {
            TlcCommon::ChangePlate(*plate, m_request);
            if (tlc->IsPlateInEdit()) GetData().InvalidateWindow(D2TlcDocData::IMAGE_XID);
        }
        return true;
    }
    if (tlc->GetEditState() != 0 || !plate) return false;
    auto copy = std::dynamic_pointer_cast<D2TlcPlateOverlay>(plate->clone(true));
    if (!copy) return false;
    TlcCommon::ChangePlate(*copy, m_request);
    ChangeOverlayCommand change(GetData(), plate, copy, tlc->GetOverlayPlateHandler());
    if (!change.Do()) return false;
    tlc->UpdateChanges(D2TlcDocData::UPDATE_GEOMETRY);
    return true;
}

void ChangeStartFrontCommand::ChangeStartFront(D2TlcStartFrontOverlay& sf) const
{
    if (sf.DPoints().size() < 4) return;
    sf.Transform(TlcCommon::SideLengthForm(sf.GetDEdge(0), sf.GetDEdge(1), sf.GetDEdge(3),
                                           m_lengthEF, m_lengthGH));
    const DPoint p = sf.GetOrigin() + sf.GetAxis1() * m_offsetE + sf.GetAxis2() * m_offsetG;
    const DPoint p0 = sf.GetDEdge(0);
    if (p != p0) sf.Transform(LinXForm(p - p0));
}

bool ChangeStartFrontCommand::DoAction()
{
    D2TlcDocData* tlc = GetD2TlcData(GetData());
    if (!tlc) return false;
    const std::shared_ptr<D2TlcStartFrontOverlay>& sf = tlc->GetStartFrontParam();
    if (tlc->IsStartFrontInEdit() || !tlc->IsPlateSet()) {
        if (tlc->GetPlateParam() && sf) {
            ChangeStartFront(*sf);
            GetData().InvalidateWindow(D2TlcDocData::IMAGE_XID);
        }
        tlc->UpdateChanges(D2TlcDocData::UPDATE_START_FRONT_EDIT);
        return true;
    }
    if (tlc->GetEditState() != 0 || !sf) return false;
    auto copy = std::dynamic_pointer_cast<D2TlcStartFrontOverlay>(sf->clone(true));
    if (!copy) return false;
    ChangeStartFront(*copy);
    ChangeOverlayCommand change(GetData(), sf, copy, tlc->GetOverlaySFHandler());
    if (!change.Do()) return false;
    tlc->UpdateChanges(D2TlcDocData::UPDATE_START_FRONT_EDIT);
    return true;
}
