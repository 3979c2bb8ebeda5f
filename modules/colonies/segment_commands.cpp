/*
 * Changes label mode, label font, segment names and label positions so that each change can be
 * undone. The mode, font and name commands record the old state in DoAction and then apply the new
 * one through Redo, so the first run and a repeat take the same path. A label move is different:
 * the dragger lets the user move the label first, and the command only records both offsets. Each
 * undo and redo ends with Update, after the new state is in place.
 */
#include "modules/colonies/segment_commands.h"

#include "framework/data/x_data.h"
#include "image/display/gray_scale_image.h"
#include "modules/colonies/colony_doc_data.h"

// -------------------------------------------------------- SegmentListCommand

SegmentListCommand::SegmentListCommand(XData& data, ColonyDocData& colonies)
    : XCommand(data), m_colonies(&colonies), m_segments(colonies.GetSearchArea().GetSegments())
{
}

SegmentListCommand::~SegmentListCommand() = default;

void SegmentListCommand::Update()
{
    m_colonies->Update(0);
}

// ------------------------------------------------ SetSegmentLabelModeCommand

SetSegmentLabelModeCommand::SetSegmentLabelModeCommand(XData& data, ColonyDocData& colonies,
                                                       int16_t mode)
    : SegmentListCommand(data, colonies), m_new(mode)
{
    EnableUndo(SV::String("Change Label Mode"), true, true);
}

// The old mode is read when the command runs, not when it is built, so Undo returns to the mode in
// force just before. If the mode is unchanged, neither the document nor the display is touched.
bool SetSegmentLabelModeCommand::DoAction()
{
    m_old = m_colonies->GetLabelMode();
    if (m_new == m_old) return false;
    return Redo();
}

bool SetSegmentLabelModeCommand::Undo()
{
    m_colonies->SetLabelMode(m_old);
    Update();
    return true;
}

bool SetSegmentLabelModeCommand::Redo()
{
    m_colonies->SetLabelMode(m_new);
    Update();
    return true;
}

// --------------------------------------------------- SegmentLabelFontCommand

SegmentLabelFontCommand::SegmentLabelFontCommand(XData& data, ColonyDocData& colonies,
                                                 const SV::Font& font)
    : SegmentListCommand(data, colonies), m_new(font)
{
    EnableUndo(SV::String("Change Label Font"), true, true);
}

// The old font is stored before the comparison, and an equal font ends the command before Redo.
bool SegmentLabelFontCommand::DoAction()
{
    m_old = m_colonies->GetLabelFormat().GetFont();
    if (m_old == m_new) return false;
    return Redo();
}

bool SegmentLabelFontCommand::Undo()
{
    m_colonies->GetLabelFormat().SetFont(m_old);
    Update();
    return true;
}

bool SegmentLabelFontCommand::Redo()
{
    m_colonies->GetLabelFormat().SetFont(m_new);
    Update();
    return true;
}

// ------------------------------------------- SetName2SelectedSegmentsCommand

SetName2SelectedSegmentsCommand::SetName2SelectedSegmentsCommand(XData& data,
                                                                 ColonyDocData& colonies,
                                                                 const SV::String& name)
    : SegmentNameCommand(data, colonies, name)
{
    EnableUndo(SV::String("Set Name to Selected Segments"), true, true);
}

bool SetName2SelectedSegmentsCommand::DoAction()
{
    // Both lists start on the same vector. The first At() gives m_after its own, and SetName then
    // copies the record, so m_before keeps the old names. If only the second of three segments is
    // selected, just that record is copied. The test uses the reading operator[], so with nothing
    // selected both lists go on sharing.
    m_before = m_after = m_colonies->GetSearchArea().GetSegments();
    for (size_t i = 0; i < m_after.size(); ++i)
        if (m_after[i].IsSelected()) m_after.At(i).SetName(m_name);
    return Redo();
}

// Puts back the whole list, not just the names: numbers and selection flags held in the records
// also return to what they were when the command ran.
void SetName2SelectedSegmentsCommand::Install(const SegmentList& segments)
{
    m_colonies->GetSearchArea().SetSegments(segments);
    Update();
}

bool SetName2SelectedSegmentsCommand::Undo()
{
    Install(m_before);
    return true;
}

bool SetName2SelectedSegmentsCommand::Redo()
{
    Install(m_after);
    return true;
}

// --------------------------------------------------- MoveSegmentLabelCommand

MoveSegmentLabelCommand::MoveSegmentLabelCommand(XData& data, ColonyDocData& colonies,
                                                 const std::shared_ptr<RegionOverlay>& area,
                                                 const SV::T_POINT<int32_t>& oldOffset)
    : SegmentListCommand(data, colonies), m_area(area), m_old(oldOffset),
      m_new(area ? area->GetOvrLabel().GetOffset() : oldOffset)
{
    EnableUndo(SV::String("Move Label"), true, true);
}

// The offset is set on the overlay directly, not through a segment list, and the command's pointer
// keeps that overlay alive. Without an area only the update runs.
bool MoveSegmentLabelCommand::Undo()
{
    if (m_area) m_area->GetOvrLabel().SetOffset(m_old);
    Update();
    return true;
}

bool MoveSegmentLabelCommand::Redo()
{
    if (m_area) m_area->GetOvrLabel().SetOffset(m_new);
    Update();
    return true;
}

// --------------------------------------------------- MoveSegmentLabelDragger

MoveSegmentLabelDragger::MoveSegmentLabelDragger(ColonyDocData& colonies, XData& data,
                                                 const std::shared_ptr<RegionOverlay>& area)
    : m_colonies(colonies), m_data(data), m_area(area), m_offset(area->GetOvrLabel().GetOffset())
{
}

bool MoveSegmentLabelDragger::Start(XData& data)
{
    // The casts give null for a missing part as well as for one of another type, so one test below
    // covers both.
    auto* colonies = dynamic_cast<ColonyDocData*>(data.GetDocData(ColonyDocData::XID));
    auto* image = dynamic_cast<GrayScaleImage*>(data.GetDocData(ColonyDocData::IMAGE_XID));
    if (!colonies || !image) return false;
    const SegmentList& segments = colonies->GetSearchArea().GetSegments();
    // With exactly one selected segment, the loop below assigns the area once at most. It stays
    // null if that segment has none.
    if (segments.SelCount() != 1) return false;
    std::shared_ptr<RegionOverlay> area;
    for (const Segment& s : segments)
        if (s.IsSelected()) area = s.GetArea();
    if (!area) return false;
    // The constructor reads the label offset through the area, so the null check must come first.
    // It must also run before EditLabel, while the label is still at its old place.
    auto* dragger = new MoveSegmentLabelDragger(*colonies, data, area);
    if (!XOverlayData::EditLabel(
            area, image->GetOutput(), EventLink(dragger, &MoveSegmentLabelDragger::EventHandler),
            data.GetDocWindow(ColonyDocData::IMAGE_XID), colonies->GetLabelFormat().GetFont())) {
        // If editing did not start, no end event is relied on to free the dragger, so it is
        // deleted here. After a successful start it belongs to itself and EventHandler deletes it.
        delete dragger;
        return false;
    }
    return true;
}

int32_t MoveSegmentLabelDragger::EventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    if (event->GetType() == OVREVT_ACCEPT) {
        // The command takes the offset from before the drag and reads the current one from the
        // overlay. A label dragged from (0, 0) to (15, 4) thus undoes to (0, 0) and redoes to (15,
        // 4). The dragger stays alive here, since only the end event deletes it.
        MoveSegmentLabelCommand command(m_data, m_colonies, m_area, m_offset);
        (void)command.Do();
        return 1;
    }
    if (event->GetType() == OVREVT_EDITOR_END) {
        // Requires an object made with new, as Start does. No member may be used after this line.
        delete this;
        return 1;
    }
    return 0;
}
