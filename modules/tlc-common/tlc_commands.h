#pragma once
// The plate commands of the sample and plate panels, declared alike for
// both TLC modules; each module defines them (in its own copy, hidden like
// the rest of the module) with the steps below on its TLC data (Doc). None
// enters the undo history itself: the overlay library's undoable create,
// change or delete command it runs does.

#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "modules/tlc-common/tlc_common.h"
#include "overlay/commands/overlay_commands.h"

#include <memory>

namespace TlcCommon {

// The stored plate placed by an undoable create command, then a geometry
// update. False without TLC data, with a placed plate, or when the step
// fails.
template <class Doc> bool CreatePlate(XData& data, Doc* tlc)
{
    if (!tlc || tlc->GetRoiIsSet()) return false;
    CreateOverlayCommand create(data, OverlayPtr(), tlc->GetPlateParam(),
                                tlc->GetOverlayPlateHandler());
    if (!create.Do()) return false;
    tlc->UpdateChanges(Doc::UPDATE_GEOMETRY);
    return true;
}

// The shown plate removed by an undoable delete command, then a geometry
// update. False without a placed plate or when the step fails (the shown
// plate is not selected).
template <class Doc> bool DeletePlate(XData& data, Doc* tlc)
{
    if (!tlc || !tlc->GetRoiIsSet()) return false;
    DeleteOverlayCommand remove(data, tlc->GetPlateOverlay(), OverlayPtr(),
                                tlc->GetOverlayPlateHandler(), 0);
    if (!remove.Do()) return false;
    tlc->UpdateChanges(Doc::UPDATE_GEOMETRY);
    return true;
}

// A copy of the overlay changed by change(copy) and swapped in by an
// undoable change command through the handler, then the update bits.
// False while anything is edited, without the overlay, and when the step
// fails (a refused audit step changes nothing).
template <class Doc, class Overlay, class Change>
bool ChangeByCommand(XData& data, Doc& tlc, const std::shared_ptr<Overlay>& overlay,
                     const EventLink& handler, Change change, uint32_t bits)
{
    if (tlc.GetEditState() != 0 || !overlay) return false;
    auto copy = std::dynamic_pointer_cast<Overlay>(overlay->clone(true));
    if (!copy) return false;
    change(*copy);
    ChangeOverlayCommand command(data, overlay, copy, handler);
    if (!command.Do()) return false;
    tlc.UpdateChanges(bits);
    return true;
}

// The plate panel's request applied: to the stored plate itself while it
// is edited with the mouse or no plate is shown (the image repainted while
// edited), else through ChangeByCommand with a geometry update.
template <class Doc> bool ChangePlateBy(XData& data, Doc* tlc, const PlateRequest& request)
{
    if (!tlc) return false;
    const auto& plate = tlc->GetPlateParam();
    if (tlc->IsPlateInEdit() || !tlc->IsPlateSet()) {
        if (plate) {
            ChangePlate(*plate, request);
            if (tlc->IsPlateInEdit()) data.InvalidateWindow(Doc::IMAGE_XID);
        }
        return true;
    }
    return ChangeByCommand(
        data, *tlc, plate, tlc->GetOverlayPlateHandler(),
        [&request](auto& copy) { ChangePlate(copy, request); }, Doc::UPDATE_GEOMETRY);
}

// A child of the plate (a line, the start/front rectangle) changed by
// change(child): itself while it is edited with the mouse (inEdit) or no
// plate is shown, the image repainted, and the update bits; else through
// ChangeByCommand with the children's handler.
template <class Doc, class Child, class Change>
bool ChangeChildBy(XData& data, Doc& tlc, const std::shared_ptr<Child>& child, bool inEdit,
                   Change change, uint32_t bits)
{
    if (inEdit || !tlc.IsPlateSet()) {
        if (tlc.GetPlateParam() && child) {
            change(*child);
            data.InvalidateWindow(Doc::IMAGE_XID);
        }
        tlc.UpdateChanges(bits);
        return true;
    }
    return ChangeByCommand(data, tlc, tlc.GetPlateParam() ? child : nullptr,
                           tlc.GetOverlaySFHandler(), change, bits);
}

} // namespace TlcCommon

class CreateRoiCommand : public XCommand
{
public:
    explicit CreateRoiCommand(XData& data) : XCommand(data) {}
    XCommand* clone() const override { return new CreateRoiCommand(*this); }
    // False when a plate was placed already.
    bool DoAction() override;
};

class DeleteRoiCommand : public XCommand
{
public:
    explicit DeleteRoiCommand(XData& data) : XCommand(data) {}
    XCommand* clone() const override { return new DeleteRoiCommand(*this); }
    // False without a placed plate, and when the shown plate is not selected.
    bool DoAction() override;
};

// The plate's corner A, its side lengths and its angle as the plate panel
// asks for them.
class ChangeRoiCommand : public XCommand
{
public:
    ChangeRoiCommand(XData& data, double posX, double posY, double sideLength1, double sideLength2,
                     double angle)
        : XCommand(data), m_request{posX, posY, sideLength1, sideLength2, angle}
    {
    }
    XCommand* clone() const override { return new ChangeRoiCommand(*this); }
    // False while another overlay is edited and when the change step fails.
    bool DoAction() override;

private:
    TlcCommon::PlateRequest m_request;
};
