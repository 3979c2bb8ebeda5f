#pragma once
// The plate commands of the sample and plate panels, declared alike for
// both TLC modules; each module defines what they do with its plate and
// its TLC data (in its own copy, hidden like the rest of the module). None
// enters the undo history itself: the overlay library's undoable create,
// change or delete command it runs does.

#include "framework/data/x_command.h"
#include "modules/tlc-common/tlc_common.h"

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
