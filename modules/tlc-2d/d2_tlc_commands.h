#pragma once
// The commands of the 2D TLC panels. As in the 1D module none enters the
// undo history itself: each changes the stored plate or start/front
// rectangle directly while it is being edited with the mouse (or no plate
// is shown), and otherwise changes a copy and runs the overlay library's
// undoable create, change or delete command on it ("Change TLC
// Calibration\n", ...), which writes the audit trail. A refused audit step,
// or a transform the plate's check refuses, fails the command.
//
// The start/front command gives the side P0-P1, across which the crossing
// points E and F lie, the length E-F, and the side P0-P3 the length G-H,
// so that the lengths applied in the panel are the ones it shows again.

#include "framework/data/x_command.h"
#include "modules/tlc-common/tlc_commands.h"

class D2TlcDocData;
class D2TlcStartFrontOverlay;

// The evaluation's 2D TLC data, or null.
D2TlcDocData* GetD2TlcData(XData& data);

class ChangeRunDirectionCommand : public XCommand
{
public:
    ChangeRunDirectionCommand(XData& data, int direction1, int direction2)
        : XCommand(data), m_direction1(direction1), m_direction2(direction2)
    {
    }
    XCommand* clone() const override { return new ChangeRunDirectionCommand(*this); }
    // Both directions turned back into image orientation, the second made
    // perpendicular to the first, a new template, a full update. True also
    // without TLC data.
    bool DoAction() override;

private:
    int m_direction1;
    int m_direction2;
};

class ChangeStartFrontCommand : public XCommand
{
public:
    ChangeStartFrontCommand(XData& data, double offsetE, double offsetG, double lengthEF,
                            double lengthGH)
        : XCommand(data), m_offsetE(offsetE), m_offsetG(offsetG), m_lengthEF(lengthEF),
          m_lengthGH(lengthGH)
    {
    }
    XCommand* clone() const override { return new ChangeStartFrontCommand(*this); }
    bool DoAction() override;

private:
    // The run lengths, then the position of P0 from the plate corner A.
    void ChangeStartFront(D2TlcStartFrontOverlay& startFront) const;

    double m_offsetE;
    double m_offsetG;
    double m_lengthEF;
    double m_lengthGH;
};
