#pragma once
// The region mouse commands: one click on the image window in a region
// mouse mode runs one of them, built on the stack by the window's
// left-button handler, run once and discarded. None is kept for undo or
// writes an audit text itself: what they change goes through the overlay
// editor and the region table data, or through the undoable standard
// commands.
//   NewRegionMouseCommand    2011-2015, 2017, 2018: starts drawing a new
//                            region shape (editing mode 2);
//   SnapRegionMouseCommand   1911-1915: a point region at the click, or
//                            snapped to the brightest spot near it;
//   RegionStdMouseCommand    4101 ("Assign Standard"): the calibration
//                            control's next standard value to the region
//                            under the click;
//   PromptStdMouseCommand    4103 ("Enter Standard"): the standard dialog
//                            for the region under the click.

#include "framework/data/x_command.h"
#include "modules/2d-densitometry/region_image.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>

class CaliCtl;
class D2CaliDocData;
class GrayScaleImage;
class PointRegionOverlay;
class RegionDocData;
class RegionOverlay;
class XMouse;
class XOutput;

class ImageMouseCommand : public EventHdl, public XCommand
{
public:
    ImageMouseCommand(XData& data, XMouse* mouse);
    ImageMouseCommand(const ImageMouseCommand& other);
    ~ImageMouseCommand() override;

    // The grey image part, or null where the regions lie on another image.
    GrayScaleImage* GetImage() const;
    RegionDocData* GetRegionData() const { return m_regions; }

protected:
    // The image the regions lie on (region_image.h) and the region table
    // data read into the command; false without either.
    bool Prepare();
    // The region under the mouse with a 5 by 5 window-pixel hit size, or null.
    RegionOverlay* RegionAtMouse() const;

    XMouse* m_mouse;
    RegionImage m_image;
    RegionDocData* m_regions = nullptr;
};

class NewRegionMouseCommand : public ImageMouseCommand
{
public:
    using ImageMouseCommand::ImageMouseCommand;
    XCommand* clone() const override { return new NewRegionMouseCommand(*this); }
    // False on a double click, without image or region data, or for a mode
    // without a region shape; true otherwise, also when no editor started.
    bool DoAction() override;
    // The region overlay type of a new-region mode, 0 for any other mode.
    static uint16_t OverlayType(unsigned short mode);
};

class SnapRegionMouseCommand : public ImageMouseCommand
{
public:
    using ImageMouseCommand::ImageMouseCommand;
    XCommand* clone() const override { return new SnapRegionMouseCommand(*this); }
    bool DoAction() override;

    // The window side, in window pixels, that a snap mode searches (0 for
    // "New Point Region" and other modes).
    static short SnapSide(unsigned short mode);
    // The raw search rectangle of a raw size around the raw point P.
    static SV::T_RECTANGLE<int32_t> SearchRect(const SV::T_POINT<int32_t>& p,
                                               const SV::T_SIZE<int32_t>& size);
    // Whether the image holds one level only in the window's part inside it.
    static bool IsFlat(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& window);
    // A coordinate rounded to the nearest pixel, halves away from zero.
    static int32_t RoundPixel(double value);
    // The point region for the mode at the raw pixel, snapped where the
    // mode asks it; the search size is the raw size of the mode's side.
    static std::shared_ptr<PointRegionOverlay> MakePointRegion(unsigned short mode,
                                                               const GrayScaleImage& image,
                                                               const SV::T_POINT<int32_t>& at,
                                                               const SV::T_SIZE<int32_t>& size);
};

class RegionStdMouseCommand : public ImageMouseCommand
{
public:
    RegionStdMouseCommand(XData& data, XMouse* mouse, CaliCtl* control);
    XCommand* clone() const override { return new RegionStdMouseCommand(*this); }
    bool DoAction() override;

private:
    // After a standard was set: the precision of the current standard
    // list into the first of the columns 104, 105 (calibration table), 11,
    // 12, 35 (region table) that takes it; message (41, 200) when one did.
    void UpdatePrecisions();

    CaliCtl* m_control;
    D2CaliDocData* m_calibration = nullptr;
};

class PromptStdMouseCommand : public ImageMouseCommand
{
public:
    using ImageMouseCommand::ImageMouseCommand;
    XCommand* clone() const override { return new PromptStdMouseCommand(*this); }
    bool DoAction() override;

private:
    D2CaliDocData* m_calibration = nullptr;
};

// The click command of the region calibration control's standard modes:
// "Assign Standard" (4101) takes the standards panel's next value,
// "Enter Standard" (4103) asks for one; other modes make none.
std::unique_ptr<XCommand> MakeRegionStdMouseCommand(unsigned short mouseId, XData& data,
                                                    XMouse& mouse, CaliCtl& control);
