#pragma once
// The image mouse commands of the colony counting control: one per drawing
// mode, each run once by the button-down action of its mode. It makes the
// new overlay of its mode and starts drawing it (editing mode 2) with the
// link of its client on the image's overlay manager, through which the
// colony part receives the finished overlay:
//   2011-2014 a rectangular or circular dish or a 24- or 96-well plate
//             (CreateSearchAreaCommand; the shape setting follows);
//   2023, 2027, 2028 an elliptical, polygonal or auto-contour colony drawn
//             by hand (CreateColonyCommand, region flag 0x20000);
//   2020 an example colony (DetermineSearchParamCommand, an auto-contour
//             region with flag 0x40000), whose outline sets the search
//             settings;
//   2018, 2033 a rectangular or elliptical background region.
// None is kept for undo: the drawn overlay enters the evaluation through
// the overlay command of the editor.
//
// The disjoin mode (2029) draws a ColonyIntersectionOverlay across a
// colony; IntersectColonyDragger receives the accepted line, splits the
// first colony that the line crosses in the list of the segment under the
// press (or, when it crosses none there, of the first other segment where
// it crosses one: a line begun outside the dish or in the next sector) and
// records the split as an IntersectColonyCommand. A line that splits
// nothing says why in a message.

#include "framework/data/x_command.h"
#include "modules/colonies/colony_list.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class ColonyDocData;
class GrayScaleImage;
class XMouse;

// Mouse-mode ids of the colony counting control.
enum : unsigned short
{
    COLONY_MOUSE_RECTANGULAR_DISH = 2011,
    COLONY_MOUSE_CIRCULAR_DISH = 2012,
    COLONY_MOUSE_PLATE24 = 2013,
    COLONY_MOUSE_PLATE96 = 2014,
    COLONY_MOUSE_BKG_RECTANGLE = 2018,
    COLONY_MOUSE_EXAMPLE = 2020,
    COLONY_MOUSE_ELLIPSE = 2023,
    COLONY_MOUSE_POLYGON = 2027,
    COLONY_MOUSE_AUTO_CONTOUR = 2028,
    COLONY_MOUSE_DISJOIN = 2029,
    COLONY_MOUSE_BKG_ELLIPSE = 2033,
};

class ImageMouseCommand : public EventHdl, public XCommand
{
public:
    ImageMouseCommand(XData& data, XMouse* mouse, ColonyDocData* colonies);
    ImageMouseCommand(const ImageMouseCommand& other);
    ~ImageMouseCommand() override;

    // False on a double click or without image data; otherwise starts the
    // drawing of the overlay (when the overlay manager has a client for it)
    // and is true.
    bool DoAction() override;

    // The overlay of the command's mode, null for none.
    virtual std::shared_ptr<XOverlayData> MakeOverlay() = 0;
    // The client's link: by the overlay (the search areas by their family).
    virtual EventLink FindLink(const std::shared_ptr<XOverlayData>& overlay) const;

    XMouse* GetMouse() const { return m_mouse; }
    ColonyDocData* GetColonyData() const { return m_colonies; }
    // The mode of the button event.
    unsigned short GetMode() const;

protected:
    XMouse* m_mouse;
    GrayScaleImage* m_image = nullptr;
    ColonyDocData* m_colonies;
};

class CreateSearchAreaCommand : public ImageMouseCommand
{
public:
    CreateSearchAreaCommand(XData& data, XMouse* mouse, ColonyDocData* colonies);
    XCommand* clone() const override { return new CreateSearchAreaCommand(*this); }
    // The area of the mode (none outside 2011 to 2014); the shape setting
    // takes its name.
    std::shared_ptr<XOverlayData> MakeOverlay() override;
    EventLink FindLink(const std::shared_ptr<XOverlayData>& overlay) const override;
};

class CreateColonyCommand : public ImageMouseCommand
{
public:
    CreateColonyCommand(XData& data, XMouse* mouse, ColonyDocData* colonies)
        : ImageMouseCommand(data, mouse, colonies)
    {
    }
    XCommand* clone() const override { return new CreateColonyCommand(*this); }
    // An ellipse (2023), an auto-contour region (2028), else a polygon.
    std::shared_ptr<XOverlayData> MakeOverlay() override;
};

class DetermineSearchParamCommand : public ImageMouseCommand
{
public:
    DetermineSearchParamCommand(XData& data, XMouse* mouse, ColonyDocData* colonies)
        : ImageMouseCommand(data, mouse, colonies)
    {
    }
    XCommand* clone() const override { return new DetermineSearchParamCommand(*this); }
    std::shared_ptr<XOverlayData> MakeOverlay() override;
};

class CreateBkgCommand : public ImageMouseCommand
{
public:
    CreateBkgCommand(XData& data, XMouse* mouse, ColonyDocData* colonies)
        : ImageMouseCommand(data, mouse, colonies)
    {
    }
    XCommand* clone() const override { return new CreateBkgCommand(*this); }
    std::shared_ptr<XOverlayData> MakeOverlay() override;
};

class CreateCircBkgCommand : public ImageMouseCommand
{
public:
    CreateCircBkgCommand(XData& data, XMouse* mouse, ColonyDocData* colonies)
        : ImageMouseCommand(data, mouse, colonies)
    {
    }
    XCommand* clone() const override { return new CreateCircBkgCommand(*this); }
    std::shared_ptr<XOverlayData> MakeOverlay() override;
};

// Receives the disjoin line of one segment and splits a colony with it.
class IntersectColonyDragger : public EventHdl
{
public:
    IntersectColonyDragger(XData& data, ColonyDocData& colonies, size_t segment);
    ~IntersectColonyDragger() override;

    // Starts the disjoin line at the press (mode 2029); false (nothing
    // started) on a double click or without image data or colony part.
    static bool Start(XData& data, XMouse* mouse, ColonyDocData* colonies);

    // 20: the line accepted: the first colony it crosses is split, in the
    // segment of the press or else in the first other segment that holds
    // a colony it crosses; when none is split a message says why. 22: the
    // dragger deletes itself. Both are handled.
    int32_t EventHandler(OverlayEvent* event);

    // Some colony of the list is crossed by the line.
    static bool Crossed(const ColonyList& list, const std::vector<SV::T_POINT<int32_t>>& line);
    // The first colony of the list that the line crosses, split along it
    // with the gap into two measured, selected polygon colonies of the
    // segment's group at the end of the list, the list renumbered; false
    // (the list unchanged) when none is crossed or its split fails, with
    // the reason for the user.
    bool Disjoin(ColonyList& list, const std::vector<SV::T_POINT<int32_t>>& line, int32_t gap,
                 size_t segment, const char** reason = nullptr) const;

    size_t GetSegment() const { return m_segment; }

private:
    XData& m_data;
    ColonyDocData& m_colonies;
    size_t m_segment;
    uint32_t m_identity = 0;
    ColonyList m_work;
};
