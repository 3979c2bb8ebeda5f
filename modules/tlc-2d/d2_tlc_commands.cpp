/*
 * Carries out edits of the 2D TLC plate, its start/front rectangle and the run directions.
 * DoAction looks up the TLC part through GetD2TlcData on every run and reports success as a bool.
 * The plate commands hand that part to the TlcCommon helpers, the start/front command passes a
 * callback that reshapes the rectangle the helper gives it, and the run directions are reset on
 * the part itself.
 */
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
    // The template is placed on the raw image, so the image's rotation is taken out of both
    // directions first.
    d1.TransformInvers(orientation);
    d2.TransformInvers(orientation);
    tlc->RunDirectionReset(DIRECTION(d1), DIRECTION(d2));
    tlc->UpdateChanges(D2TlcDocData::UPDATE_GEOMETRY);
    return true;
}

bool CreateRoiCommand::DoAction()
{
    return TlcCommon::CreatePlate(GetData(), GetD2TlcData(GetData()));
}

bool DeleteRoiCommand::DoAction()
{
    return TlcCommon::DeletePlate(GetData(), GetD2TlcData(GetData()));
}

bool ChangeRoiCommand::DoAction()
{
    return TlcCommon::ChangePlateBy(GetData(), GetD2TlcData(GetData()), m_request);
}

void ChangeStartFrontCommand::ChangeStartFront(D2TlcStartFrontOverlay& sf) const
{
    if (sf.DPoints().size() < 4) return;
    sf.Transform(TlcCommon::SideLengthForm(sf.GetDEdge(0), sf.GetDEdge(1), sf.GetDEdge(3),
                                           m_lengthEF, m_lengthGH));
    // Read after the resize, so P0 meets the offsets wherever scaling left it: from (12, 20) to a
    // target of (15, 25) it shifts by (3, 5).
    const DPoint p = sf.GetOrigin() + sf.GetAxis1() * m_offsetE + sf.GetAxis2() * m_offsetG;
    const DPoint p0 = sf.GetDEdge(0);
    if (p != p0) sf.Transform(LinXForm(p - p0));
}

bool ChangeStartFrontCommand::DoAction()
{
    D2TlcDocData* tlc = GetD2TlcData(GetData());
    if (!tlc) return false;
    return TlcCommon::ChangeChildBy(
        GetData(), *tlc, tlc->GetStartFrontParam(), tlc->IsStartFrontInEdit(),
        [this](D2TlcStartFrontOverlay& sf) { ChangeStartFront(sf); },
        D2TlcDocData::UPDATE_START_FRONT_EDIT);
}
