/*
 * Works on a TLC plate for both modules: checks it against the image, sizes, moves and turns it,
 * selects, paints and counts it, and words its audit entries. The functions keep no data between
 * calls; they act on what the caller passes, apart from the active evaluation and the settings
 * group, which come from the application. A panel request goes to ChangePlate, which uses
 * PlateAngle, SideLengthForm and SameAngle to decide on its maps and applies them one after
 * another, so their order matters.
 */
#include "modules/tlc-common/tlc_common.h"

#include "base/audit_trail_info.h"
#include "base/geometry/rounding.h"
#include "base/geometry/x_angle.h"
#include "base/x_unit.h"
#include "data2d/region/file_bounds.h"
#include "data2d/region/roi_overlay.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_extension.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/pen_brush.h"

#include <cmath>

namespace TlcCommon {

using GeometryRounding::RoundHalfAway;

SV::T_POINT<int32_t> Round(const DPoint& point)
{
    return SV::T_POINT<int32_t>(RoundHalfAway(point.X()), RoundHalfAway(point.Y()));
}

DPoint Unit(const DPoint& vector)
{
    DPoint v = vector;
    return v.Normalize();
}

GrayScaleImage* ImageOf(const XData* data)
{
    return data ? dynamic_cast<GrayScaleImage*>(data->GetDocData(10)) : nullptr;
}

bool PlateWithinImage(XData& data, std::initializer_list<const XOverlayData*> overlays)
{
    const GrayScaleImage* image = ImageOf(&data);
    const auto raw = image ? image->GetImageRawData() : nullptr;
    // Without raw data there are no bounds to compare with, so the overlays pass.
    if (!raw) return true;
    const SV::T_RECTANGLE<int32_t> bound =
        FileBounds::AroundImage(raw->GetDataWidth(), raw->GetDataHeight());
    // Null entries are skipped, and the first overlay out of reach ends the loop, so the user is
    // told once however many lie outside.
    for (const XOverlayData* o : overlays)
        if (o && !FileBounds::Holds(bound, *o)) {
            FileBounds::TellDamaged(data.GetFullName(),
                                    SV::String("the plate lay far outside the image and was left "
                                               "out: set the plate again"));
            return false;
        }
    return true;
}

SV::String ActiveUnitName()
{
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    if (const GrayScaleImage* image = ImageOf(data))
        return static_cast<const OutputView&>(*image).GetViewResolution().GetUnitString();
    return SV::String();
}

LinXForm SideLengthForm(const DPoint& a, const DPoint& p1, const DPoint& p3, double length1,
                        double length3)
{
    const double l1 = (p1 - a).Length();
    const double l3 = (p3 - a).Length();
    // Each far corner moves along its own side, which keeps the side's direction: with a = (0, 0),
    // p1 = (0, 4) and length1 = 6 the factor is 1.5 and q1 = (0, 6). The length test also prevents
    // a division by zero.
    const DPoint q1 = l1 > 1e-100 ? a + (p1 - a) * (length1 / l1) : p1;
    const DPoint q3 = l3 > 1e-100 ? a + (p3 - a) * (length3 / l3) : p3;
    return LinXForm::CreateFrom6DPoints(a, a, p1, q1, p3, q3);
}

double PlateAngle(const RoiOverlay& plate)
{
    if (plate.DPoints().size() < 4) return 0;
    return XAngle(plate.GetDEdge(1) - plate.GetDEdge(0), DPoint(0, 1)).Phase2();
}

bool SameAngle(double current, double requested)
{
    // The remainder brings the difference into -pi to pi, so angles on both sides of the zero
    // direction compare as neighbours: 359.98 against 0 degrees gives -0.02 degrees, which is
    // within the tolerance of 0.05.
    const double d = std::remainder(current - requested, XAngle::TWO_PI);
    return std::fabs(d) < ANGLE_TOLERANCE;
}

void ChangePlate(RoiOverlay& plate, const PlateRequest& request)
{
    if (plate.DPoints().size() < 4) return;
    // Read before any change; sizing along the sides and shifting do not alter the direction of
    // the side 0 to 1, so the value still holds at the turn below.
    const double a0 = PlateAngle(plate);
    // A side of no length would collapse the plate, and with it the plate
    // coordinates of the lines on it: such a size is not applied.
    if (request.sideLength1 > 0 && request.sideLength2 > 0 && std::isfinite(request.sideLength1) &&
        std::isfinite(request.sideLength2))
        plate.Transform(SideLengthForm(plate.GetDEdge(0), plate.GetDEdge(1), plate.GetDEdge(3),
                                       request.sideLength1, request.sideLength2));
    // The size step holds corner A fixed, so the shift is simply the requested position less this
    // one: from (10, 20) to (12, 20) it is (2, 0).
    const DPoint a = plate.GetDEdge(0);
    if (request.posX != a.X() || request.posY != a.Y())
        plate.Transform(LinXForm(DPoint(request.posX - a.X(), request.posY - a.Y())));
    if (!SameAngle(a0, request.angle)) {
        const std::vector<DPoint>& c = plate.DPoints();
        const DPoint centre = (c[0] + c[1] + c[2] + c[3]) / 4.0;
        // One map is built from three steps: the centre to the origin, the rotation there, and
        // back. Rotating without the two shifts would swing the plate about the origin of the
        // image coordinates.
        LinXForm turn(-centre);
        const double by = a0 - request.angle;
        turn.RotateBy(std::sin(by), std::cos(by));
        turn += centre;
        plate.Transform(turn);
    }
}

int32_t Select(ImgOverlayList& scratch, OverlayEvent* event, const XOutput* output)
{
    const auto* area = dynamic_cast<const SelectArea*>(event->GetOverlay().get());
    SV::T_SIZE<int32_t> size = area ? area->GetSelSize() : SV::T_SIZE<int32_t>(0, 0);
    if (area && output) {
        const SV::T_SIZE<int32_t> least = output->toRaw(SV::T_SIZE<short>(10, 10));
        // The sums of width and height are compared, in 64 bits so that they cannot overflow. With
        // a least size of 20 x 20, an area of 5 x 5 becomes 20 x 20, while 50 x 2 stays as it is
        // because 52 exceeds 40.
        if (int64_t(least.Width()) + least.Height() > int64_t(size.Width()) + size.Height())
            size = least;
    }
    switch (event->GetType()) {
    case OVREVT_SELECT_IN_RECT:
        return area ? scratch.SelectIn(area->GetSelRect(true), area->GetModifier()) : 0;
    case OVREVT_SELECT_AT_POINT:
        return area ? scratch.SelectAt(area->GetSelPoint(), size, area->GetModifier()) : 0;
    case OVREVT_SELECT_ALL:
        return scratch.SelectAll();
    case OVREVT_UNSELECT_ALL:
        return scratch.UnselectAll();
    default:
        return 0;
    }
}

int32_t PlateTrail(OverlayEvent* event, const XOverlayData& plate, bool shownSelected,
                   const SV::String& middle)
{
    auto* query = event->GetValueAs<OverlayTrailQuery>();
    if (!query || !query->trail) return 0;
    const char* word = nullptr;
    if (query->kind == OverlayTrailQuery::CREATE)
        word = "created";
    else if (query->kind == OverlayTrailQuery::DELETE)
        word = "deleted";
    else
        return 0;
    // Only the shown, selected plate is deleted; nothing else is recorded.
    if (query->kind == OverlayTrailQuery::DELETE && !shownSelected) return 1;
    // The middle text must bring its own trailing space: family "Plate", description "A" and
    // middle "was " give "Plate 'A' was created".
    const SV::String text =
        plate.GetFamilyString() + " '" + plate.GetDescription() + "' " + middle + SV::String(word);
    query->trail->AddChange(plate.GetFamily(), text, true);
    return 1;
}

void SetLabelsInside(OvrLabelList& labels, bool inside)
{
    labels.SetFlags(LABELS_INSIDE, inside);
    labels.SetFlags(LABELS_OUTSIDE, !inside);
}

bool LabelsInside(const XOverlayData& overlay)
{
    return overlay.CornerLabels().HasSomeFlags(LABELS_INSIDE);
}

SV::Font LabelFont(short height)
{
    SV::Font font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, height));
    font.ChangeTransparent(true);
    font.ChangeWeight(SV::WEIGHT_LIGHT);
    return font;
}

bool TemplateLabelsInside(const XAppExtension& extension, XOverlayData& scratch)
{
    if (XApp* app = XApp::Get()) {
        // The current group belongs to the whole application, so it is put back after the read.
        // Without an application nothing is read and the answer is the label position scratch came
        // with.
        const SV::String group = app->GetGroup();
        app->SetGroup(extension.GetName());
        scratch.ReadFromIniFile(app, extension.GetName(), SV::String("roi"));
        app->SetGroup(group);
    }
    return LabelsInside(scratch);
}

void PaintPlate(XOutput& output, const OverlayPtr& plate, bool active, const SV::Font& font,
                bool withOwnState)
{
    if (!plate) return;
    const bool xor_ = output.SetXORMode(false);
    const SV::Pen pen = output.GetPen();
    ImgOverlayList scratch;
    scratch.push_back(plate);
    scratch.StateSet(STATE_ACTIVE, active);
    scratch.SetLabelFont(font);
    plate->SetLabelFont(font);
    // The state is read after the active state was set above, so an active plate passes that on as
    // well.
    if (withOwnState) scratch.StateSet(plate->GetState(), true);
    scratch.PaintOverlays2(output);
    output.ChangePen(pen);
    output.SetXORMode(xor_);
}

bool AddCounts(OverlayEvent* event, const ImgOverlayList& list)
{
    auto* record = event->GetValueAs<OverlayCountRecord>();
    if (!record) return false;
    // Added rather than assigned, so the plate's and the children's handlers can fill the same
    // record: one selected plate and two unselected children give 3 and 1.
    record->counts[0] += int32_t(list.size());
    record->counts[1] += list.SelCount();
    return true;
}

} // namespace TlcCommon
