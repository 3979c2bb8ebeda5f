#pragma once
// The commands of the 1D TLC panels. None of them enters the undo history
// itself: each changes the stored plate or line directly while that one is
// being edited with the mouse (or no plate is shown), and otherwise changes
// a copy and runs the overlay library's undoable create, change or delete
// command on it, which the undo history keeps, whose name is the undo text
// ("Change 1D TLC Calibration", ...) and which writes the audit trail. A
// refused audit step fails the command.
//
// All lengths and positions are image pixels, the angle is in radians, the
// run direction is a DIRECTION code as the screen shows the image.

#include "framework/data/x_command.h"
#include "modules/tlc-common/tlc_commands.h"

#include <memory>

class D1TlcDocData;
class D1TlcLineOverlay;

// The evaluation's 1D TLC data, or null.
D1TlcDocData* GetD1TlcData(XData& data);

class ChangeRunDirectionCommand : public XCommand
{
public:
    ChangeRunDirectionCommand(XData& data, int direction) : XCommand(data), m_direction(direction)
    {
    }
    XCommand* clone() const override { return new ChangeRunDirectionCommand(*this); }
    // The direction turned back into image orientation, a new template for
    // it and a full update (the lanes' Rf values follow). True also
    // without TLC data (nothing changes).
    bool DoAction() override;

private:
    int m_direction;
};

// The end nodes of a line at distances along the run direction from two
// plate corners (corner-list indices).
class ChangeStartFrontCommand : public XCommand
{
public:
    ChangeStartFrontCommand(XData& data, double firstDistance, double lastDistance, int firstCorner,
                            int lastCorner)
        : XCommand(data), m_firstDistance(firstDistance), m_lastDistance(lastDistance),
          m_firstCorner(firstCorner), m_lastCorner(lastCorner)
    {
    }
    bool DoAction() override;

protected:
    // The line the command changes and its edit bit.
    virtual std::shared_ptr<D1TlcLineOverlay> Line(const D1TlcDocData& tlc) const = 0;
    virtual int32_t EditBit() const = 0;
    // The end nodes set through the line's constraint.
    void ChangeLine(D1TlcLineOverlay& line, const D1TlcDocData& tlc) const;

    double m_firstDistance;
    double m_lastDistance;
    int m_firstCorner;
    int m_lastCorner;
};

class ChangeStartCommand : public ChangeStartFrontCommand
{
public:
    using ChangeStartFrontCommand::ChangeStartFrontCommand;
    XCommand* clone() const override { return new ChangeStartCommand(*this); }

protected:
    std::shared_ptr<D1TlcLineOverlay> Line(const D1TlcDocData& tlc) const override;
    int32_t EditBit() const override;
};

class ChangeFrontCommand : public ChangeStartFrontCommand
{
public:
    using ChangeStartFrontCommand::ChangeStartFrontCommand;
    XCommand* clone() const override { return new ChangeFrontCommand(*this); }

protected:
    std::shared_ptr<D1TlcLineOverlay> Line(const D1TlcDocData& tlc) const override;
    int32_t EditBit() const override;
};

class ChangeStartFrontListCommand : public XCommand
{
public:
    ChangeStartFrontListCommand(XData& data, std::shared_ptr<D1TlcLineOverlay> line, short lineType)
        : XCommand(data), m_line(std::move(line)), m_lineType(lineType)
    {
    }
    XCommand* clone() const override { return new ChangeStartFrontListCommand(*this); }
    // One change step also when the model stays.
    bool DoAction() override;

private:
    std::shared_ptr<D1TlcLineOverlay> m_line;
    short m_lineType;
};
