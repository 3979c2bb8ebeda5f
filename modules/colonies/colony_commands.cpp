/*
 * Undoable commands change a document's colony settings, the colony lists of its segments and its
 * search area. They record the state before and after the change, and undo and redo put the
 * recorded state back instead of working it out again. Colony lists are written through Install or
 * Apply, which compare segment identities first, and then shown through Refresh. The search area
 * command works beside its overlay base class, whose step has to run first because it rebuilds the
 * segments that the recorded ones then replace.
 */
#include "modules/colonies/colony_commands.h"

#include "base/progress.h"
#include "framework/data/x_data.h"
#include "image/display/gray_scale_image.h"
#include "image/lines/image_line_list.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/colonies/colony_doc_data.h"
#include "modules/colonies/colony_param.h"
#include "modules/colonies/colony_search.h"

namespace {

// The pixels a segment owns as a region of its own, for the search.
class SegmentPixels : public RegionOverlay
{
public:
    explicit SegmentPixels(const ImageLineList& lines)
        : RegionOverlay(OVRTYPE_REGION, 0), m_lines(lines)
    {
        // The bounds are taken once; m_lines does not change afterwards, which is why recalcBounds
        // can be empty.
        m_rect = lines.CalcBoundRectangle();
    }
    void BuildLineList(ImageLineList& list) override
    {
        for (const ImageLineSegment& run : m_lines)
            list.AddLine(run);
    }
    std::shared_ptr<XOverlayData> clone(bool) const override
    {
        return std::make_shared<SegmentPixels>(*this);
    }
    XOverlayEditor* CreateEditor(XOutput&, const std::shared_ptr<XOverlayData>&) override
    {
        return nullptr;
    }
    void recalcBounds() override {}

private:
    ImageLineList m_lines;
};

// Null when the document has no colony part. Commands that keep this pointer do not own it, so the
// colony part has to outlive them.
ColonyDocData* ColoniesOf(XData& data)
{
    return dynamic_cast<ColonyDocData*>(data.GetDocData(ColonyDocData::XID));
}

} // namespace

// ------------------------------------------------ ColonyCountingBasicCommand

ColonyCountingBasicCommand::~ColonyCountingBasicCommand() = default;

// --------------------------------------------------- ResetSearchParamCommand

ResetSearchParamCommand::ResetSearchParamCommand(XData& data)
    : ColonyCountingBasicCommand(data), m_colonies(ColoniesOf(data))
{
    EnableUndo(SV::String("Reset Search Parameter"), true, true);
}

ResetSearchParamCommand::~ResetSearchParamCommand() = default;

// DoAction, Undo and Redo all write the settings here, so none of them can miss the update.
// Without a colony part nothing happens.
void ResetSearchParamCommand::Set(const CCSearchParam& settings)
{
    if (!m_colonies) return;
    m_colonies->SetSearchParam(settings);
    m_colonies->Update(ColonyDocData::UPDATE_SETTINGS);
}

bool ResetSearchParamCommand::DoAction()
{
    if (!m_colonies) return false;
    // Read before Set overwrites it; Undo has no other source for the old settings.
    m_before = m_colonies->GetSearchParam();
    // A copy of its own, so that the defaults do not change the kept state.
    m_after = CCSearchParam();
    Set(m_after);
    return true;
}

// Undo and Redo report success even without a colony part, since Set then simply returns.
bool ResetSearchParamCommand::Undo()
{
    Set(m_before);
    return true;
}

bool ResetSearchParamCommand::Redo()
{
    Set(m_after);
    return true;
}

ChangeColonySearchParamCommand::ChangeColonySearchParamCommand(XData& data,
                                                               const CCSearchParam& settings)
    : ResetSearchParamCommand(data)
{
    // Fixed at construction and kept for DoAction and Redo.
    m_after = settings;
    EnableUndo(SV::String("Change Search Parameter"), true, true);
}

ChangeColonySearchParamCommand::~ChangeColonySearchParamCommand() = default;

// The override is needed because the base DoAction would replace m_after with the defaults. Undo
// and Redo are inherited and work on the same two members.
bool ChangeColonySearchParamCommand::DoAction()
{
    if (!m_colonies) return false;
    m_before = m_colonies->GetSearchParam();
    Set(m_after);
    return true;
}

// ---------------------------------------------------- ChangeEditParamCommand

ChangeEditParamCommand::ChangeEditParamCommand(XData& data, const CCEditColonyParam& settings)
    : ColonyCountingBasicCommand(data), m_colonies(ColoniesOf(data)), m_after(settings)
{
    EnableUndo(SV::String("Change Intersectrion Gap"), true, true);
}

ChangeEditParamCommand::~ChangeEditParamCommand() = default;

void ChangeEditParamCommand::Set(const CCEditColonyParam& settings)
{
    if (!m_colonies) return;
    // GetEditParam hands out a reference, so this writes straight into the colony part, and the
    // update has to be sent separately.
    m_colonies->GetEditParam() = settings;
    m_colonies->Update(ColonyDocData::UPDATE_SETTINGS);
}

bool ChangeEditParamCommand::DoAction()
{
    if (!m_colonies) return false;
    m_before = m_colonies->GetEditParam();
    Set(m_after);
    return true;
}

bool ChangeEditParamCommand::Undo()
{
    Set(m_before);
    return true;
}

bool ChangeEditParamCommand::Redo()
{
    Set(m_after);
    return true;
}

// -------------------------------------------------------- ColonyListsCommand

ColonyListsCommand::ColonyListsCommand(XData& data)
    : ColonyCountingBasicCommand(data), m_colonies(ColoniesOf(data)),
      m_image(dynamic_cast<GrayScaleImage*>(data.GetDocData(ColonyDocData::IMAGE_XID)))
{
}

ColonyListsCommand::~ColonyListsCommand() = default;

// The last step after lists were replaced. Without an image the table is still rebuilt and the
// update still sent.
void ColonyListsCommand::Refresh()
{
    if (!m_colonies) return;
    m_colonies->GetSearchArea().GetSegments().SetActive(true);
    if (m_image) m_image->Invalidate();
    m_colonies->RefreshTable();
    m_colonies->Update(ColonyDocData::UPDATE_COLONIES);
}

bool ColonyListsCommand::Install(const std::vector<ColonyList>& lists,
                                 const std::vector<uint32_t>& segments)
{
    if (!m_colonies) return false;
    SegmentList& current = m_colonies->GetSearchArea().GetSegments();
    // Checked before the first write, so either all lists go in or none. Order counts too: lists
    // taken from identities 4, 7 are refused when the segments now read 7, 4. Equal sizes keep
    // both indexes below in range.
    if (current.size() != lists.size() || current.Identities() != segments) return false;
    for (size_t i = 0; i < lists.size(); ++i)
        current.At(i).SetColonies(lists[i]);
    return true;
}

// ----------------------------------------------------- DetectColoniesCommand

DetectColoniesCommand::DetectColoniesCommand(XData& data, CCSearchParam* settings)
    : ColonyListsCommand(data), m_settings(settings)
{
    EnableUndo(SV::String("Detect Colonies"), true, true);
}

DetectColoniesCommand::~DetectColoniesCommand() = default;

bool DetectColoniesCommand::DoAction()
{
    // Has to come before the loop, which empties each segment's list ahead of its search; without
    // image data the colonies would be gone with nothing to replace them.
    if (!m_colonies || !m_image || !m_image->GetImageRawData()) return false;
    SegmentList& segments = m_colonies->GetSearchArea().GetSegments();
    m_before.clear();
    m_after.clear();
    for (const Segment& s : segments)
        m_before.push_back(s.GetColonies());
    // Same order as the lists in m_before and m_after, since Install pairs list i with segment i.
    m_segments = segments.Identities();
    const ColonyList& backgrounds = m_colonies->GetSearchArea().GetBkgList();
    for (size_t i = 0; i < segments.size(); ++i) {
        // Every colony goes, those drawn by hand and the examples too.
        segments.At(i).SetColonies(ColonyList());
        // May return early, for instance when StartRange gives no range; the segment then keeps
        // the empty list set above.
        DetectSegmentColonies(i);
        ColonyList& list = segments.At(i).GetColoniesForWrite();
        (void)ColonySearch::RemoveBackgroundColonies(list, backgrounds);
        // Numbering follows the removal of background colonies, and the list for redo is stored
        // last, so redo brings back the finished result.
        list.RefreshNumbers();
        m_after.push_back(list);
    }
    Refresh();
    return true;
}

void DetectColoniesCommand::DetectSegmentColonies(size_t index)
{
    const std::shared_ptr<GrayScaleImageRawData> raw =
        m_image ? m_image->GetImageRawData() : nullptr;
    if (!m_colonies || !raw) return;
    SegmentList& segments = m_colonies->GetSearchArea().GetSegments();
    if (index >= segments.size()) return;
    // A null m_settings selects the colony part's own settings. The pointer is followed only here,
    // so its target must still exist when a search runs; Undo and Redo use the stored lists
    // instead.
    const CCSearchParam& settings = m_settings ? *m_settings : m_colonies->GetSearchParam();
    ColonySearch search(*raw, settings);
    search.SetOutput(&m_image->GetOutput());
    int32_t lower = 0, upper = 0;
    // This exit comes before BeginProgress, otherwise a progress entry would stay open without its
    // EndProgress.
    if (!search.StartRange(lower, upper)) return;
    XProgress* progress = XProgress::BeginProgress(SV::String("Searching colonies..."), 16, 7);
    Segment& segment = segments.At(index);
    // The search runs on the segment's own pixels; its area keeps the window.
    if (const std::shared_ptr<RegionOverlay>& area = segment.GetArea()) {
        // The segment's area records the same range that the search gets below.
        area->SetLimits(SV::T_RANGE<int32_t>(lower, upper), raw->GetMaxLevel());
        area->SetFlag(REGFLAG_LIMITS, true);
    }
    SegmentPixels region(segments.OwnPixels(index));
    const uint16_t group = uint16_t(segment.GetNumber());
    ColonyList& list = segment.GetColoniesForWrite();
    if (m_recursive)
        (void)search.SearchColonyLevelsRecursive(list, group, region, lower, upper, progress);
    else
        (void)search.SearchColonyLevels(list, group, region, lower, upper, progress);
    if (progress) (void)XProgress::EndProgress(progress);
}

// Returns true even when Install refuses because the segments have changed; lists and display then
// stay as they are.
bool DetectColoniesCommand::Undo()
{
    const std::vector<ColonyList> lists = m_before;
    if (Install(lists, m_segments)) Refresh();
    return true;
}

bool DetectColoniesCommand::Redo()
{
    const std::vector<ColonyList> lists = m_after;
    if (Install(lists, m_segments)) Refresh();
    return true;
}

// ---------------------------------------------------- IntersectColonyCommand

IntersectColonyCommand::IntersectColonyCommand(XData& data, size_t segment, const ColonyList& after)
    : ColonyListsCommand(data), m_segment(segment), m_after(after)
{
    EnableUndo(SV::String("Intersect Colony"), true, true);
    if (!m_colonies) return;
    const SegmentList& segments = m_colonies->GetSearchArea().GetSegments();
    if (segment < segments.size()) {
        m_identity = segments[segment].GetIdentity();
        // Read at construction and not in DoAction, so the command must be built before the new
        // list reaches the segment.
        m_before = segments[segment].GetColonies();
    }
}

IntersectColonyCommand::~IntersectColonyCommand() = default;

bool IntersectColonyCommand::Apply(ColonyList list)
{
    if (!m_colonies) return false;
    SegmentList& segments = m_colonies->GetSearchArea().GetSegments();
    // The index alone is not enough: once segment 0 of three is removed, index 1 holds the former
    // segment 2. Its identity differs, so it does not receive a list that belongs to another
    // segment.
    if (m_segment >= segments.size() || segments[m_segment].GetIdentity() != m_identity)
        return false;
    list.RefreshNumbers();
    segments.At(m_segment).SetColonies(list);
    Refresh();
    return true;
}

bool IntersectColonyCommand::DoAction()
{
    // A refusal is reported only here; Undo and Redo drop the result of Apply.
    return Apply(m_after);
}

bool IntersectColonyCommand::Undo()
{
    (void)Apply(m_before);
    return true;
}

bool IntersectColonyCommand::Redo()
{
    (void)Apply(m_after);
    return true;
}

// --------------------------------------------------- ChangeSearchAreaCommand

ChangeSearchAreaCommand::ChangeSearchAreaCommand(XData& data, const OverlayPtr& area,
                                                 const OverlayPtr& edited, const EventLink& link)
    : ChangeOverlayCommand(data, area, edited, link)
{
}

ChangeSearchAreaCommand::~ChangeSearchAreaCommand() = default;

bool ChangeSearchAreaCommand::DoAction()
{
    ColonyDocData* colonies = ColoniesOf(GetData());
    // Must precede the base call, which rebuilds the segments and would leave no old colonies to
    // record.
    if (colonies) m_before = colonies->GetSearchArea().GetSegments();
    if (!ChangeOverlayCommand::DoAction()) return false;
    // The segments as rebuilt for the new area. If the base call fails, m_after keeps its former
    // value.
    if (colonies) m_after = colonies->GetSearchArea().GetSegments();
    return true;
}

void ChangeSearchAreaCommand::Put(const SegmentList& segments)
{
    ColonyDocData* colonies = ColoniesOf(GetData());
    if (!colonies) return;
    colonies->GetSearchArea().SetSegments(segments);
    // Follows SetSegments so that it reaches the segments just put in, not those they replaced.
    colonies->GetSearchArea().GetSegments().SetActive(true);
    colonies->RefreshTable();
    colonies->Update(ColonyDocData::UPDATE_COLONIES);
}

bool ChangeSearchAreaCommand::Undo()
{
    if (!ChangeOverlayCommand::Undo()) return false;
    // The change event made new segments for the old area; the old ones
    // with their colonies come back instead.
    Put(m_before);
    return true;
}

bool ChangeSearchAreaCommand::Redo()
{
    if (!ChangeOverlayCommand::Redo()) return false;
    // Same order as in Undo: put back any earlier, the recorded segments would be replaced by the
    // rebuild in the base class.
    Put(m_after);
    return true;
}

bool ChangeSearchAreaCommand::MergeWith(const XCommand& later)
{
    if (!ChangeOverlayCommand::MergeWith(later)) return false;
    // Only m_after moves on. When a change from A to B absorbs one from B to C, a single undo
    // gives the segments of A and a redo those of C. The cast requires that the base accepts only
    // commands of this class.
    m_after = static_cast<const ChangeSearchAreaCommand&>(later).m_after;
    return true;
}
