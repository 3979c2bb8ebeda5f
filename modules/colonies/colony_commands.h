#pragma once
// The undoable commands on the colonies of an evaluation: the colony search
// ("Detect Colonies"), which replaces every segment's colonies by those it
// finds and keeps the lists before and after, and the change of the search
// area through its editors, which keeps the segments with their colonies
// from before the change, so that undoing a moved dish gives them back.
//
// A command that stored colony lists per segment gives them back only to
// the same segments (the same records, by their identities, in the same
// order); after any other change of the segments it leaves them alone.

#include "base/audit_trail_info.h"
#include "framework/data/x_command.h"
#include "modules/colonies/colony_list.h"
#include "modules/colonies/colony_param.h"
#include "modules/colonies/segment.h"
#include "overlay/commands/overlay_commands.h"

#include <cstdint>
#include <vector>

class ColonyDocData;
class GrayScaleImage;

class ColonyCountingBasicCommand : public XCommand
{
public:
    explicit ColonyCountingBasicCommand(XData& data) : XCommand(data) {}
    ColonyCountingBasicCommand(const ColonyCountingBasicCommand&) = default;
    ~ColonyCountingBasicCommand() override;

    AuditTrailInfo& GetTrail() { return m_trail; }

protected:
    AuditTrailInfo m_trail{0xFFFF};
};

// "Reset Search Parameter": the search settings back to their defaults.
class ResetSearchParamCommand : public ColonyCountingBasicCommand
{
public:
    explicit ResetSearchParamCommand(XData& data);
    ResetSearchParamCommand(const ResetSearchParamCommand&) = default;
    ~ResetSearchParamCommand() override;

    // False without the colony part.
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new ResetSearchParamCommand(*this); }

    const CCSearchParam& GetBefore() const { return m_before; }
    const CCSearchParam& GetAfter() const { return m_after; }

protected:
    // The settings through the colony part (a minimum area above the
    // maximum doubles into it), then the colony part updated with 0x20.
    void Set(const CCSearchParam& settings);

    ColonyDocData* m_colonies;
    CCSearchParam m_before;
    CCSearchParam m_after;
};

// "Change Search Parameter": the settings given.
class ChangeColonySearchParamCommand : public ResetSearchParamCommand
{
public:
    ChangeColonySearchParamCommand(XData& data, const CCSearchParam& settings);
    ChangeColonySearchParamCommand(const ChangeColonySearchParamCommand&) = default;
    ~ChangeColonySearchParamCommand() override;

    bool DoAction() override;
    XCommand* clone() const override { return new ChangeColonySearchParamCommand(*this); }
};

// "Change Intersectrion Gap": the gap of the disjoin.
class ChangeEditParamCommand : public ColonyCountingBasicCommand
{
public:
    ChangeEditParamCommand(XData& data, const CCEditColonyParam& settings);
    ChangeEditParamCommand(const ChangeEditParamCommand&) = default;
    ~ChangeEditParamCommand() override;

    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new ChangeEditParamCommand(*this); }

private:
    void Set(const CCEditColonyParam& settings);

    ColonyDocData* m_colonies;
    CCEditColonyParam m_before;
    CCEditColonyParam m_after;
};

class ColonyListsCommand : public ColonyCountingBasicCommand
{
public:
    explicit ColonyListsCommand(XData& data);
    ColonyListsCommand(const ColonyListsCommand&) = default;
    ~ColonyListsCommand() override;

    ColonyDocData* GetColonyData() const { return m_colonies; }

protected:
    // Active colony lists, the image redrawn, the table's rows anew and
    // resorted, and the colony part updated with 0x40.
    void Refresh();
    // The lists in segment order, when the segments are still those they
    // were taken from; false (nothing changes) otherwise.
    bool Install(const std::vector<ColonyList>& lists, const std::vector<uint32_t>& segments);

    ColonyDocData* m_colonies;
    GrayScaleImage* m_image;
};

class DetectColoniesCommand : public ColonyListsCommand
{
public:
    // The settings are read when the command runs (the panel passes the
    // colony part's own).
    DetectColoniesCommand(XData& data, CCSearchParam* settings);
    DetectColoniesCommand(const DetectColoniesCommand&) = default;
    ~DetectColoniesCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new DetectColoniesCommand(*this); }
    // False (nothing changes) without image data.
    bool DoAction() override;

    const std::vector<ColonyList>& GetListsBefore() const { return m_before; }
    const std::vector<ColonyList>& GetListsAfter() const { return m_after; }

    // The search of one segment (with its own progress entry); the search
    // runs on the pixels the segment owns.
    void DetectSegmentColonies(size_t segment);

    // Runs the plain recursive search instead (for the tests that compare
    // the two).
    void SetRecursive(bool on) { m_recursive = on; }

private:
    CCSearchParam* m_settings;
    std::vector<ColonyList> m_before;
    std::vector<ColonyList> m_after;
    std::vector<uint32_t> m_segments;
    bool m_recursive = false;
};

// "Intersect Colony": one segment's colonies after a disjoin, the list
// before kept for undo. The lists go back only to the same segment (its
// identity at the same place of the segment list).
class IntersectColonyCommand : public ColonyListsCommand
{
public:
    IntersectColonyCommand(XData& data, size_t segment, const ColonyList& after);
    IntersectColonyCommand(const IntersectColonyCommand&) = default;
    ~IntersectColonyCommand() override;

    // False (nothing changes) when the segment is gone.
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new IntersectColonyCommand(*this); }

    const ColonyList& GetBefore() const { return m_before; }
    const ColonyList& GetAfter() const { return m_after; }

private:
    // Renumbered, given to the segment, every list active, the image
    // redrawn, the table rebuilt and resorted, and the part updated (0x40).
    bool Apply(ColonyList list);

    size_t m_segment;
    uint32_t m_identity = 0;
    ColonyList m_before;
    ColonyList m_after;
};

// A change of the search-area overlay (moving, scaling, dividing): the
// overlay command of the overlay library, which rebuilds the segments
// through the change event, and beside it the segment lists before and
// after, put back by undo and redo.
class ChangeSearchAreaCommand : public ChangeOverlayCommand
{
public:
    ChangeSearchAreaCommand(XData& data, const OverlayPtr& area, const OverlayPtr& edited,
                            const EventLink& link);
    ChangeSearchAreaCommand(const ChangeSearchAreaCommand&) = default;
    ~ChangeSearchAreaCommand() override;

    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new ChangeSearchAreaCommand(*this); }
    bool MergeWith(const XCommand& later) override;

private:
    void Put(const SegmentList& segments);

    SegmentList m_before;
    SegmentList m_after;
};
