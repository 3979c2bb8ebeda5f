#pragma once
// The undoable commands that change the selected lanes themselves: flip
// their direction, stretch them to the image edges, change their width and
// delete their baselines. Lanes are replaced, never changed in place: the
// command keeps the lanes as they were and changed clones, and undo and
// redo swap them into the lane list by lane id. The geometry commands
// sample the image again for every channel of a changed lane and keep its
// bands on the same places of the image.

#include "base/audit_trail_info.h"
#include "framework/data/x_command.h"

#include <memory>
#include <vector>

class Lane;
class LaneData;
class LaneDoc;
class LaneDocData;
class XEditor;

class ChangeImgLaneRegionCommand : public XCommand
{
public:
    using Lanes = std::vector<std::shared_ptr<Lane>>;

    ChangeImgLaneRegionCommand(XData& data, LaneData* lanes);
    ChangeImgLaneRegionCommand(const ChangeImgLaneRegionCommand& other) = default;
    ~ChangeImgLaneRegionCommand() override;

    bool Undo() override;
    bool Redo() override;

    const Lanes& GetBefore() const { return m_before; }
    const Lanes& GetAfter() const { return m_after; }

protected:
    // The lanes selected in any channel, in list order, and their clones.
    void Collect();
    // Each lane of the list put at the index of its id (a lane deleted
    // meanwhile is skipped); then 1002 with 3 to every extension.
    void Install(const Lanes& lanes);
    // "Lane n" and, for a named lane, " 'name'".
    static SV::String Designation(const Lane& lane, bool blankAfterName);
    // Hands the trail over; true when the user cancelled the reason.
    bool Trail();
    // The document data of the evaluation (sampling), or null.
    LaneDocData* DocData() const;

    AuditTrailInfo m_trail{uint16_t(-1)};
    Lanes m_before;
    Lanes m_after;
    LaneData* m_lanes;
};

class ReverseProfilesCommand : public ChangeImgLaneRegionCommand
{
public:
    ReverseProfilesCommand(XData& data, LaneData* lanes);
    XCommand* clone() const override { return new ReverseProfilesCommand(*this); }
    bool DoAction() override;
};

class ExpandLanesToEdgeCommand : public ChangeImgLaneRegionCommand
{
public:
    ExpandLanesToEdgeCommand(XData& data, LaneData* lanes);
    XCommand* clone() const override { return new ExpandLanesToEdgeCommand(*this); }
    bool DoAction() override;
};

class SetLaneWidthCommand : public ChangeImgLaneRegionCommand
{
public:
    // half: the new half lane width in pixels.
    SetLaneWidthCommand(XData& data, LaneData* lanes, double half);
    XCommand* clone() const override { return new SetLaneWidthCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;

protected:
    double m_new;
    double m_old = 0.0;
};

// Asks for the width and runs a SetLaneWidthCommand, which enters the undo
// history; itself never does.
class LaneWidthDialogCommand : public SetLaneWidthCommand
{
public:
    LaneWidthDialogCommand(XData& data, LaneData* lanes, LaneDoc* doc);
    XCommand* clone() const override { return new LaneWidthDialogCommand(*this); }
    bool DoAction() override;

private:
    LaneDoc* m_doc;
};

class DeleteBaseCommand : public ChangeImgLaneRegionCommand
{
public:
    DeleteBaseCommand(XData& data, LaneData* lanes);
    XCommand* clone() const override { return new DeleteBaseCommand(*this); }
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
};

// The width of the open line overlay editor (not undoable).
class SetEditorLaneWidthCommand : public XCommand
{
public:
    SetEditorLaneWidthCommand(XData& data, XEditor* editor, double half);
    XCommand* clone() const override { return new SetEditorLaneWidthCommand(*this); }
    bool DoAction() override;

private:
    double m_half;
    XEditor* m_editor;
};
