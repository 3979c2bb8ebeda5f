/*
 * Turns a click on the image window into a new region, a point region or a standard value for an
 * existing region. Each DoAction first calls Prepare, which reads the image and the region table
 * data that the later steps use. Mouse positions and sizes arrive in window pixels and are
 * converted to raw pixels before they meet the region list or the spot finder. New shapes go to
 * the overlay editor, snapped points to the table data as an accept event, and standards through
 * the commands of region_std_commands.h.
 */
#include "modules/2d-densitometry/region_mouse_commands.h"

#include "calibration/cali_ctl.h"
#include "calibration/cali_std_value_list.h"
#include "data2d/list/region_finder.h"
#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/reg_overlay_list.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/2d-densitometry/d2_cali_ctl.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_report_interface.h"
#include "modules/2d-densitometry/region_std_commands.h"
#include "platform/sv/pointer.h"

#include <cmath>

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;
using LSize = SV::T_SIZE<int32_t>;

namespace {

// The hit size of the standard tools, in window pixels.
constexpr short kHitSize = 5;

} // namespace

// --------------------------------------------------------- ImageMouseCommand

ImageMouseCommand::ImageMouseCommand(XData& data, XMouse* mouse) : XCommand(data), m_mouse(mouse) {}

// The EventHdl base is built afresh instead of copied, so a clone takes over no event state. The
// mouse and region data pointers are shared with the original, not owned.
ImageMouseCommand::ImageMouseCommand(const ImageMouseCommand& other)
    : EventHdl(), XCommand(other), m_mouse(other.m_mouse), m_image(other.m_image),
      m_regions(other.m_regions)
{
}

ImageMouseCommand::~ImageMouseCommand() = default;

GrayScaleImage* ImageMouseCommand::GetImage() const
{
    // A null view gives null as well, since dynamic_cast passes null through.
    return dynamic_cast<GrayScaleImage*>(m_image.view);
}

// Runs at the start of each DoAction rather than in the constructor, so the command works on the
// image and table as they are at the click. Until it has succeeded, m_regions may be null and
// RegionAtMouse finds nothing.
bool ImageMouseCommand::Prepare()
{
    m_image = RegionImageOf(&GetData());
    m_regions = RegionDoc::GetRegionDocData(&GetData());
    return m_image.IsValid() && m_regions;
}

RegionOverlay* ImageMouseCommand::RegionAtMouse() const
{
    if (!m_mouse || !m_image.IsValid() || !m_regions) return nullptr;
    const XOutput& output = m_image.view->GetOutput();
    // The region list is searched in raw pixels, so the point and the hit size are both converted.
    // The hit size thus stays the same on the screen at every zoom.
    const LPoint at = output.toRaw(m_mouse->GetPoint());
    const LSize size = output.toRaw(SV::T_SIZE<short>(kHitSize, kHitSize));
    return m_regions->GetRegionList().GetRegionAtPos(at, size);
}

// ----------------------------------------------------- NewRegionMouseCommand

uint16_t NewRegionMouseCommand::OverlayType(unsigned short mode)
{
    // Mode 2016 has no case: it gives 0 like any foreign mode, and DoAction then returns false.
    switch (mode) {
    case 2011:
        return OVRTYPE_REG_RECTANGLE;
    case 2012:
        return OVRTYPE_REG_ELLIPSE;
    case 2013:
        return OVRTYPE_REG_POLYGON;
    case 2014:
        return OVRTYPE_REG_FREEHAND;
    case 2015:
        return OVRTYPE_REG_CONTOUR;
    case 2017:
        return OVRTYPE_REG_SQUARE;
    case 2018:
        return OVRTYPE_REG_CIRCLE;
    default:
        return 0;
    }
}

bool NewRegionMouseCommand::DoAction()
{
    if (!m_mouse || m_mouse->GetClicks() >= 2) return false;
    if (!Prepare()) return false;
    const uint16_t type = OverlayType(m_mouse->GetId());
    if (type == 0) return false;
    // The list refuses shapes beyond its 16-bit numbers.
    if (m_regions->GetRegionList().size() >= RegionList::MaxRegions) return true;
    const OverlayPtr overlay = RegOverlayList::CreateRegionOverlay(OvrType(type));
    // The shape is not added to the region list here. It goes to the editor with the handler that
    // the overlay manager names for it; without a handler the overlay is released on return.
    const EventLink link =
        overlay ? m_image.view->GetOverlayManager().GetEventHandler(overlay.get()) : EventLink();
    if (overlay && link.IsSet())
        (void)XOverlayData::Edit(overlay, m_image.view->GetOutput(), link, m_mouse,
                                 OVREDIT_CREATE_DRAG, GetData().GetDocWindow(m_image.windowId));
    return true;
}

// ---------------------------------------------------- SnapRegionMouseCommand

short SnapRegionMouseCommand::SnapSide(unsigned short mode)
{
    // The result 0 also tells MakePointRegion not to search, which is how mode 1911 leaves the
    // point at the click.
    switch (mode) {
    case 1912:
        return 32;
    case 1913:
        return 16;
    case 1914:
        return 23;
    case 1915:
        return 11;
    default:
        return 0;
    }
}

LRect SnapRegionMouseCommand::SearchRect(const LPoint& p, const LSize& size)
{
    // Edges are inclusive. With p.X() = 100 and a width of 32, left is 100 - 31 / 2 = 85 and right
    // is 85 + 31 = 116, so an even width reaches one pixel further to the right. A width of 11
    // gives 95 to 105, centred on the click.
    const int32_t w = size.Width(), h = size.Height();
    // A side of no raw pixel leaves that far edge empty, from P.
    const int32_t left = w > 0 ? p.X() - (w - 1) / 2 : p.X();
    const int32_t top = h > 0 ? p.Y() - (h - 1) / 2 : p.Y();
    const int32_t right = w > 0 ? left + w - 1 : LRect::EMPTY;
    const int32_t bottom = h > 0 ? top + h - 1 : LRect::EMPTY;
    return LRect(left, top, right, bottom);
}

// Missing raw data, an empty window and a window wholly outside the image count as flat too, so
// MakePointRegion skips the finder for them. The scan stops at the first pixel that differs from
// the top left one.
bool SnapRegionMouseCommand::IsFlat(const GrayScaleImage& image, const LRect& window)
{
    const std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    if (!raw || window.IsEmpty()) return true;
    // Clipping keeps the pixel reads inside the image when the click is near a border. The far
    // edges are width - 1 and height - 1 because they are inclusive.
    const LRect part =
        window.GetIntersection(LRect(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1));
    if (part.IsEmpty()) return true;
    const int32_t first = raw->GetPixelLevel(LPoint(part.Left(), part.Top()));
    for (int32_t y = part.Top(); y <= part.Bottom(); ++y)
        for (int32_t x = part.Left(); x <= part.Right(); ++x)
            if (raw->GetPixelLevel(LPoint(x, y)) != first) return false;
    return true;
}

int32_t SnapRegionMouseCommand::RoundPixel(double value)
{
    // A plain cast would cut 2.7 down to 2; lround gives 3, and turns 2.5 into 3 and -2.5 into -3.
    return int32_t(std::lround(value));
}

std::shared_ptr<PointRegionOverlay>
SnapRegionMouseCommand::MakePointRegion(unsigned short mode, const GrayScaleImage& image,
                                        const LPoint& at, const LSize& size)
{
    auto point = std::make_shared<PointRegionOverlay>();
    // The point is placed at the click first, so each early return and a search without a result
    // leave it there.
    point->MoveTo(at);
    if (SnapSide(mode) == 0) return point;
    const LRect window = SearchRect(at, size);
    // A window of one level holds no spot: the finder would take its first
    // pixel, a corner that has nothing to do with the click.
    if (IsFlat(image, window)) return point;
    RegionList found;
    PointRegionFinder0900 finder(10.0, 1);
    // Only the first region found counts. An error from the finder or a null first entry keeps the
    // clicked position.
    if (finder.FindRegions(found, &image, window) == XERR_NONE)
        if (const RegionOverlay* spot = found.GetRegionAt(0)) {
            const DPair& position = spot->GetPosition();
            point->MoveTo(LPoint(RoundPixel(position.A()), RoundPixel(position.B())));
        }
    return point;
}

bool SnapRegionMouseCommand::DoAction()
{
    if (!m_mouse || m_mouse->GetClicks() >= 2) return false;
    if (!Prepare()) return false;
    // The pixel data comes from m_image.grey, not from GetImage, which is null when the view is no
    // GrayScaleImage. Such a view still gets its point, integrated on this data.
    const std::shared_ptr<GrayScaleImageRawData> raw = m_image.grey->GetImageRawData();
    if (!raw) return false;
    const XOutput& output = m_image.view->GetOutput();
    const short side = SnapSide(m_mouse->GetId());
    // The spot finder works on a grey image; on another image the point
    // stays where it was clicked.
    const GrayScaleImage* grey = GetImage();
    std::shared_ptr<PointRegionOverlay> point;
    if (grey) {
        // The side is given in window pixels, so the raw area searched shrinks as the image is
        // zoomed in.
        point = MakePointRegion(m_mouse->GetId(), *grey, output.toRaw(m_mouse->GetPoint()),
                                output.toRaw(SV::T_SIZE<short>(side, side)));
    } else {
        point = std::make_shared<PointRegionOverlay>();
        point->MoveTo(output.toRaw(m_mouse->GetPoint()));
    }
    (void)point->Integrate(*raw);
    // The point is integrated before this event hands it to the table data, so it arrives there
    // with its values. Update follows last, when the region has been passed on.
    OverlayEvent accept(point, OVREVT_ACCEPT, 0);
    (void)m_regions->OverlayEventHandler(&accept);
    m_regions->Update(REGCHG_TRANSFORM);
    return true;
}

// ----------------------------------------------------- RegionStdMouseCommand

RegionStdMouseCommand::RegionStdMouseCommand(XData& data, XMouse* mouse, CaliCtl* control)
    : ImageMouseCommand(data, mouse), m_control(control)
{
}

bool RegionStdMouseCommand::DoAction()
{
    if (!Prepare()) return false;
    m_calibration = dynamic_cast<D2CaliDocData*>(GetData().GetDocData(XID_REGION_CALIBRATION));
    if (!m_calibration) return false;
    RegionOverlay* region = RegionAtMouse();
    double value = 0;
    // The order of the tests matters: the control is asked for its next value only once a region
    // was hit, so a click beside the regions requests none.
    if (region && m_control && m_control->GetNextValue(value)) {
        RegionList& list = m_regions->GetRegionList();
        (void)list.UnselectAll();
        // The region is selected and the image invalidated before the standard is set, and the
        // selection stays even when Do fails.
        region->Select(true);
        InvalidateRegionImage(m_image, &GetData());
        SetRegionStdCommand set(GetData(), m_regions, m_calibration, region, value, SV::String(),
                                nullptr);
        if (!set.Do()) return false;
        UpdatePrecisions();
        return true;
    }
    // Reached when the click hit no region or the control had no value to give.
    if (m_mouse) (void)m_mouse->ChangePointer(SV::Pointer(SV::PointerStyle(0)));
    return false;
}

void RegionStdMouseCommand::UpdatePrecisions()
{
    // m_control needs no test here: DoAction calls this only after it got a value from the
    // control.
    const CaliStdValueList* values = m_control->GetMethodList().GetCurrentStdValueList();
    if (!values) return;
    // Without a name the list holds no standards to take the precision of.
    if (values->GetName().IsEmpty()) return;
    const int precision = values->GetDigits();
    bool changed = m_calibration->GetColumns().ChangePrecision(104, precision) ||
                   m_calibration->GetColumns().ChangePrecision(105, precision);
    for (unsigned short id : {11, 12, 35})
        changed = changed || m_regions->GetColumns().ChangePrecision(id, precision);
    // The value per area keeps the decimals its values need.
    if (changed)
        if (RegionReportInterface* iface = m_regions->GetRegionReportInterface())
            iface->FitPerAreaPrecision(m_regions->GetColumns());
    if (changed)
        if (XApp* app = GetData().GetApp()) (void)app->MsgToAll(41, 200, 0, &GetData());
}

// ----------------------------------------------------- PromptStdMouseCommand

bool PromptStdMouseCommand::DoAction()
{
    if (!Prepare()) return false;
    m_calibration = dynamic_cast<D2CaliDocData*>(GetData().GetDocData(XID_REGION_CALIBRATION));
    if (!m_calibration) return false;
    RegionOverlay* region = RegionAtMouse();
    // Returns before the selection is touched, so a click beside the regions keeps it.
    if (!region) return false;
    (void)m_regions->GetRegionList().UnselectAll();
    region->Select(true);
    // Announced before the prompt runs, so the new selection is already known to the table while
    // the dialog is open. The prompt's result is dropped: the click counts as handled even if no
    // standard was set.
    m_regions->Update(REGCHG_SEL_IMAGE);
    PromptRegionStdCommand prompt(GetData(), m_regions, m_calibration, region);
    (void)prompt.Do();
    return true;
}

// The command keeps the addresses of mouse and control, so both must outlive it.
std::unique_ptr<XCommand> MakeRegionStdMouseCommand(unsigned short mouseId, XData& data,
                                                    XMouse& mouse, CaliCtl& control)
{
    if (mouseId == D2CaliCtl::MOUSE_ASSIGN_STD)
        return std::make_unique<RegionStdMouseCommand>(data, &mouse, &control);
    if (mouseId == D2CaliCtl::MOUSE_ENTER_STD)
        return std::make_unique<PromptStdMouseCommand>(data, &mouse);
    return nullptr;
}
