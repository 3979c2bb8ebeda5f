#pragma once
// The undoable commands on the segments' labels and names: the label mode,
// the label font, a name for the selected segments and a moved label. Each
// updates the colony part with 0 (labels only) after every step; none adds
// audit-trail texts of its own. MoveSegmentLabelDragger drags the label of
// the one selected segment and records the move as a command.

#include "framework/data/x_command.h"
#include "modules/colonies/segment.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <memory>

class ColonyDocData;
class RegionOverlay;

class SegmentListCommand : public XCommand
{
public:
    SegmentListCommand(XData& data, ColonyDocData& colonies);
    SegmentListCommand(const SegmentListCommand&) = default;
    ~SegmentListCommand() override;

protected:
    void Update();

    ColonyDocData* m_colonies;
    SegmentList m_segments;
};

class SetSegmentLabelModeCommand : public SegmentListCommand
{
public:
    SetSegmentLabelModeCommand(XData& data, ColonyDocData& colonies, int16_t mode);
    SetSegmentLabelModeCommand(const SetSegmentLabelModeCommand&) = default;
    // Fails for the mode in force.
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SetSegmentLabelModeCommand(*this); }

private:
    int16_t m_new;
    int16_t m_old = 0;
};

class SegmentLabelFontCommand : public SegmentListCommand
{
public:
    SegmentLabelFontCommand(XData& data, ColonyDocData& colonies, const SV::Font& font);
    SegmentLabelFontCommand(const SegmentLabelFontCommand&) = default;
    // Fails for the font in use.
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SegmentLabelFontCommand(*this); }

private:
    SV::Font m_new;
    SV::Font m_old;
};

class SegmentNameCommand : public SegmentListCommand
{
public:
    SegmentNameCommand(XData& data, ColonyDocData& colonies, const SV::String& name)
        : SegmentListCommand(data, colonies), m_name(name)
    {
    }
    SegmentNameCommand(const SegmentNameCommand&) = default;

protected:
    SV::String m_name;
};

class SetName2SelectedSegmentsCommand : public SegmentNameCommand
{
public:
    SetName2SelectedSegmentsCommand(XData& data, ColonyDocData& colonies, const SV::String& name);
    SetName2SelectedSegmentsCommand(const SetName2SelectedSegmentsCommand&) = default;
    // With no segment selected it still succeeds (and changes nothing).
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SetName2SelectedSegmentsCommand(*this); }

private:
    void Install(const SegmentList& segments);

    SegmentList m_before;
    SegmentList m_after;
};

class MoveSegmentLabelCommand : public SegmentListCommand
{
public:
    // The label has moved already (while dragging): the new offset is the
    // one it has now.
    MoveSegmentLabelCommand(XData& data, ColonyDocData& colonies,
                            const std::shared_ptr<RegionOverlay>& area,
                            const SV::T_POINT<int32_t>& oldOffset);
    MoveSegmentLabelCommand(const MoveSegmentLabelCommand&) = default;
    bool DoAction() override { return true; }
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new MoveSegmentLabelCommand(*this); }

private:
    std::shared_ptr<RegionOverlay> m_area;
    SV::T_POINT<int32_t> m_old;
    SV::T_POINT<int32_t> m_new;
};

// Drags the label of the one selected segment and records the move.
class MoveSegmentLabelDragger : public EventHdl
{
public:
    MoveSegmentLabelDragger(ColonyDocData& colonies, XData& data,
                            const std::shared_ptr<RegionOverlay>& area);
    // Starts the drag on the evaluation's image window; false (and nothing
    // started) without image data, colony part or exactly one selected
    // segment with an area. The dragger then lives until the drag ends.
    static bool Start(XData& data);
    // 20 records the move, 22 ends the dragger.
    int32_t EventHandler(OverlayEvent* event);

private:
    ColonyDocData& m_colonies;
    XData& m_data;
    std::shared_ptr<RegionOverlay> m_area;
    SV::T_POINT<int32_t> m_offset;
};
