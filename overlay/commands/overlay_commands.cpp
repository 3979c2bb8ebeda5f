/*
 * Runs, undoes and redoes overlay edits by sending events to the client behind the link. DoAction
 * normally puts the edit to the audit trail first, stops with false if it is refused, then names
 * an undo step and sends the events that make the change. The trail filled at that point stays in
 * the command and supplies the record for later changed events, so Undo and Redo rely on an
 * earlier DoAction and never query again. Create and delete commands have the same overlay objects
 * added and removed, while change commands exchange contents and leave the client's objects in
 * place.
 */
#include "overlay/commands/overlay_commands.h"

#include "framework/data/x_data.h"
#include "overlay/core/overlay_data.h"

#include <algorithm>
#include <typeinfo>

namespace {

// Shared start of the trail texts: family string, then the description in single quotes. Family
// "Line" with description "left edge" gives: Line 'left edge'.
SV::String Quoted(const XOverlayData& o)
{
    return o.GetFamilyString() + " '" + o.GetDescription() + "'";
}

// The default texts of the audit trail.
SV::String CreatedText(const XOverlayData& o)
{
    return Quoted(o) + " created";
}

SV::String ChangedText(const XOverlayData& o)
{
    return Quoted(o) + " changed";
}

SV::String DeletedText(const XOverlayData& o)
{
    return Quoted(o) + " deleted";
}

SV::String ChangedToText(const XOverlayData& before, const XOverlayData& after)
{
    return Quoted(before) + " changed to " + " '" + after.GetDescription() + "'";
}

} // namespace

// ------------------------------------------------------------ OvrEditCommand

OvrEditCommand::OvrEditCommand(XData& data, const EventLink& link) : XCommand(data), EventLink(link)
{
}

OvrEditCommand::~OvrEditCommand() = default;

// The event is a local object and value often points to a local record of the caller, so both are
// valid only until Call returns. A receiver must copy whatever it wants to keep.
bool OvrEditCommand::Notify(const OverlayPtr& overlay, int type, intptr_t value)
{
    OverlayEvent event(overlay, OverlayEventType(type), value);
    return Call(&event) != 0;
}

// The event carries a pointer to the caller's own list, not a copy, so a receiver can alter the
// command's list. DeleteOvrlistCommand::DoAction depends on this to collect the selected overlays
// in m_b.
bool OvrEditCommand::NotifyList(OverlayVector& list, int type, intptr_t value)
{
    OverlayEvent event(&list, OverlayEventType(type), value);
    return Call(&event) != 0;
}

void OvrEditCommand::InvalidateMaster()
{
    GetData().InvalidateWindow(GetData().GetMasterId());
}

// Starts from a fresh trail of the given kind, even when the evaluation keeps no audit trail, so
// nothing from an earlier query remains. Each overlay is offered to the client first, and a
// default text is added only where the client answers zero.
bool OvrEditCommand::QueryTrail(AuditTrailInfo& trail, uint16_t kind, OverlayVector& overlays,
                                const OverlayVector* before,
                                OverlayEvent::DeleteOverlayParam deleteParam)
{
    trail = AuditTrailInfo(kind);
    if (!GetData().IsGlp()) return false;
    OverlayTrailQuery query;
    query.deleteParam = deleteParam;
    query.trail = &trail;
    query.kind = kind == OVRTRAIL_CREATE   ? OverlayTrailQuery::CREATE
                 : kind == OVRTRAIL_CHANGE ? OverlayTrailQuery::CHANGE
                                           : OverlayTrailQuery::DELETE;
    for (size_t i = 0; i < overlays.size(); ++i) {
        const OverlayPtr& o = overlays[i];
        // The event goes out before the null test, so a null entry still reaches the client but
        // gets no default text, which would have to read the overlay.
        if (Notify(o, OVREVT_TRAIL_QUERY, reinterpret_cast<intptr_t>(&query)) || !o) continue;
        // The earlier state is looked up by the same index and may be absent. With three overlays
        // and two earlier states, entries 0 and 1 can get a "changed to" text and entry 2 falls
        // back to the plain "changed" text.
        const XOverlayData* prior = before && i < before->size() ? (*before)[i].get() : nullptr;
        if (kind == OVRTRAIL_CREATE)
            trail.AddChange(o->GetFamily(), CreatedText(*o), true);
        else if (kind == OVRTRAIL_DELETE)
            trail.AddChange(o->GetFamily(), DeletedText(*o), true);
        else if (prior)
            trail.AddChange(o->GetFamily(), ChangedToText(*prior, *o), true);
        else
            trail.AddChange(o->GetFamily(), ChangedText(*o), true);
    }
    return GetData().TrailChanges(trail, nullptr);
}

// ------------------------------------------------------- EditOverlayCommand

EditOverlayCommand::EditOverlayCommand(XData& data, const OverlayPtr& a, const OverlayPtr& b,
                                       const EventLink& link,
                                       const OverlayEvent::DeleteOverlayParam& param)
    : OvrEditCommand(data, link), m_a(a), m_b(b), m_trail(AuditTrailInfo::ntag),
      m_deleteParam(param)
{
}

EditOverlayCommand::~EditOverlayCommand() = default;

bool EditOverlayCommand::QueryCreate()
{
    // Wraps the single overlay in a temporary list to reuse the list query. A null m_b makes a
    // list with one null entry: the client is asked, but no default text is added.
    OverlayVector with{m_b};
    return QueryTrail(m_trail, OVRTRAIL_CREATE, with, nullptr, m_deleteParam);
}

// Must run before the contents are exchanged, because the text reads the old state from m_a. If
// the description goes from A to B, the entry names the overlay 'A'.
bool EditOverlayCommand::QueryChange()
{
    m_trail = AuditTrailInfo(OVRTRAIL_CHANGE);
    if (!GetData().IsGlp()) return false;
    OverlayTrailQuery query{m_deleteParam, &m_trail, OverlayTrailQuery::CHANGE};
    // The text names the overlay as it stands, the family id comes from the edit.
    if (!Notify(m_b, OVREVT_TRAIL_QUERY, reinterpret_cast<intptr_t>(&query)) && m_a && m_b)
        m_trail.AddChange(m_b->GetFamily(), ChangedText(*m_a), true);
    return GetData().TrailChanges(m_trail, nullptr);
}

// The client is asked about m_b, but the default text describes m_a, the overlay being deleted. No
// text is added if m_a is null.
bool EditOverlayCommand::QueryDelete()
{
    m_trail = AuditTrailInfo(OVRTRAIL_DELETE);
    if (!GetData().IsGlp()) return false;
    OverlayTrailQuery query{m_deleteParam, &m_trail, OverlayTrailQuery::DELETE};
    if (!Notify(m_b, OVREVT_TRAIL_QUERY, reinterpret_cast<intptr_t>(&query)) && m_a)
        m_trail.AddChange(m_a->GetFamily(), DeletedText(*m_a), true);
    return GetData().TrailChanges(m_trail, nullptr);
}

// Builds the record from m_trail as the last query or merge left it. Undo and Redo therefore
// report the user and time of the recorded edit, not those of the undo or redo itself.
bool EditOverlayCommand::NotifyDataChanged(const OverlayPtr& overlay)
{
    OverlayChangeRecord record;
    record.userName = m_trail.GetUserName();
    record.userId = m_trail.GetUserId();
    record.date = m_trail.GetTimeStamp().DatePart();
    record.time = m_trail.GetTimeStamp().TimePart();
    record.zone = m_trail.GetTimeStamp().GetZone();
    return Notify(overlay, OVREVT_CHANGED, reinterpret_cast<intptr_t>(&record));
}

// ----------------------------------------------------- CreateOverlayCommand

CreateOverlayCommand::CreateOverlayCommand(XData& data, const OverlayPtr& a, const OverlayPtr& b,
                                           const EventLink& link)
    : EditOverlayCommand(data, a, b, link, 0)
{
}

CreateOverlayCommand::~CreateOverlayCommand() = default;

// The creating event precedes the trail query, so the client sees the overlay before its text is
// written. A refusal returns before the undo step is named and before the overlay is offered for
// acceptance.
bool CreateOverlayCommand::DoAction()
{
    Notify(m_b, OVREVT_CREATING, 0);
    if (QueryCreate()) return false;
    EnableUndo(SV::String("Create ") + (m_b ? m_b->GetFamilyString() : SV::String()), true, true);
    Notify(m_b, OVREVT_ACCEPT, 0);
    NotifyDataChanged(m_b);
    return true;
}

// Sends nothing if the client is gone. Otherwise the removal is bracketed by begin and end events
// without an overlay, and the repaint follows once the end event has been handled.
bool CreateOverlayCommand::Undo()
{
    if (!IsTargetAlive()) return false;
    Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, 0);
    Notify(m_b, OVREVT_REMOVE, 1);
    Notify(OverlayPtr(), OVREVT_CHANGE_END, 0);
    InvalidateMaster();
    return true;
}

// Offers the same object again, still held in m_b. The creating event and the trail query belong
// to DoAction alone and are not repeated.
bool CreateOverlayCommand::Redo()
{
    if (!IsTargetAlive()) return false;
    Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, 0);
    Notify(m_b, OVREVT_ACCEPT, intptr_t(m_deleteParam));
    NotifyDataChanged(m_b);
    Notify(OverlayPtr(), OVREVT_CHANGE_END, 0);
    InvalidateMaster();
    return true;
}

// ----------------------------------------------------- ChangeOverlayCommand

ChangeOverlayCommand::ChangeOverlayCommand(XData& data, const OverlayPtr& a, const OverlayPtr& b,
                                           const EventLink& link)
    : EditOverlayCommand(data, a, b, link, 0)
{
}

ChangeOverlayCommand::~ChangeOverlayCommand() = default;

bool ChangeOverlayCommand::DoAction()
{
    // An edit that changed nothing (Return at once, or moved back to where
    // it began) is done: no trail entry, no undo step, no event.
    if (m_a && m_b && m_a->HasSameData(*m_b)) return true;
    // The query has to precede ChangeOverlay, which overwrites the old state that the trail text
    // is taken from.
    if (QueryChange()) return false;
    EnableUndo(SV::String("Change ") + (m_b ? m_b->GetFamilyString() : SV::String()), true, true);
    ChangeOverlay(false);
    return true;
}

// Identical to Redo, because exchanging the two states a second time reverses the first exchange.
bool ChangeOverlayCommand::Undo()
{
    if (!IsTargetAlive()) return false;
    ChangeOverlay(true);
    return true;
}

bool ChangeOverlayCommand::Redo()
{
    if (!IsTargetAlive()) return false;
    ChangeOverlay(true);
    return true;
}

// Suppose one overlay goes from state 1 to 2 and then to 3 in two commands. This command holds
// state 1 in m_b and the later one holds 2, which is not taken over. Undo then restores 1 and puts
// 3 into m_b for Redo.
bool ChangeOverlayCommand::MergeWith(const XCommand& later)
{
    // The exact type match is what makes the cast below valid. The next test also demands the same
    // overlay object and an equal link.
    if (typeid(later) != typeid(*this)) return false;
    const auto& other = static_cast<const ChangeOverlayCommand&>(later);
    if (!m_a || other.m_a != m_a || EventLink(other) != EventLink(*this)) return false;
    // m_b keeps the state before the first change; redo tells the latest
    // change's who and when.
    m_trail = other.m_trail;
    return true;
}

// Exchanges the contents of m_a and m_b. With m_a in state 1 and m_b in state 2, DoAction leaves 2
// and 1, Undo gives 1 and 2, and Redo gives 2 and 1 again. If either is null nothing is exchanged,
// but the changed event is still sent. DoAction passes false and so gets neither the bracketing
// events nor the repaint.
void ChangeOverlayCommand::ChangeOverlay(bool notify)
{
    if (notify) Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, 0);
    if (m_a && m_b) {
        // The old state must be cloned before the assignment overwrites it. Assigning through the
        // pointer keeps the object that the client's list refers to, so only its contents change.
        OverlayPtr previous = m_a->clone(true);
        *m_a = *m_b;
        m_b = previous;
    }
    NotifyDataChanged(m_a);
    if (notify) {
        Notify(OverlayPtr(), OVREVT_CHANGE_END, 0);
        InvalidateMaster();
    }
}

// ----------------------------------------------------- DeleteOverlayCommand

DeleteOverlayCommand::DeleteOverlayCommand(XData& data, const OverlayPtr& a, const OverlayPtr& b,
                                           const EventLink& link,
                                           const OverlayEvent::DeleteOverlayParam& param)
    : EditOverlayCommand(data, a, b, link, param)
{
}

DeleteOverlayCommand::~DeleteOverlayCommand() = default;

// The removal is sent only after the trail query lets the deletion pass. The command's hold on m_a
// keeps the object available for Undo.
bool DeleteOverlayCommand::DoAction()
{
    if (QueryDelete()) return false;
    Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, 0);
    if (!Notify(m_a, OVREVT_REMOVE, 0)) return false;
    EnableUndo(SV::String("Delete ") + (m_a ? m_a->GetFamilyString() : SV::String()), true, true);
    Notify(OverlayPtr(), OVREVT_CHANGE_END, 0);
    InvalidateMaster();
    return true;
}

// Hands the same object back through the accept event, then sends the changed event with the
// record made for the deletion.
bool DeleteOverlayCommand::Undo()
{
    if (!IsTargetAlive()) return false;
    Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, 0);
    Notify(m_a, OVREVT_ACCEPT, 0);
    NotifyDataChanged(m_a);
    Notify(OverlayPtr(), OVREVT_CHANGE_END, 0);
    InvalidateMaster();
    return true;
}

bool DeleteOverlayCommand::Redo()
{
    if (!IsTargetAlive()) return false;
    Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, 0);
    Notify(m_a, OVREVT_REMOVE, 0);
    Notify(OverlayPtr(), OVREVT_CHANGE_END, 0);
    InvalidateMaster();
    return true;
}

// ------------------------------------------------------- EditOvrlistCommand

EditOvrlistCommand::EditOvrlistCommand(XData& data, const OverlayVector& a, const OverlayVector& b,
                                       const EventLink& link,
                                       const OverlayEvent::DeleteOverlayParam& param)
    : OvrEditCommand(data, link), m_a(a), m_b(b), m_trail(AuditTrailInfo::ntag),
      m_deleteParam(param)
{
}

// Leaves both lists empty. The list delete starts this way and has its overlays filled in through
// an event.
EditOvrlistCommand::EditOvrlistCommand(XData& data, const EventLink& link,
                                       const OverlayEvent::DeleteOverlayParam& param)
    : OvrEditCommand(data, link), m_trail(AuditTrailInfo::ntag), m_deleteParam(param)
{
}

EditOvrlistCommand::~EditOvrlistCommand() = default;

bool EditOvrlistCommand::QueryCreate()
{
    return QueryTrail(m_trail, OVRTRAIL_CREATE, m_b, nullptr, m_deleteParam);
}

// Passes m_a as the earlier states, so an entry names both the old and the new description. This
// holds only before ChangeOverlays has exchanged them.
bool EditOvrlistCommand::QueryChange()
{
    return QueryTrail(m_trail, OVRTRAIL_CHANGE, m_b, &m_a, m_deleteParam);
}

// Describes m_b, since that is where the list delete collects its overlays; m_a plays no part.
bool EditOvrlistCommand::QueryDelete()
{
    return QueryTrail(m_trail, OVRTRAIL_DELETE, m_b, nullptr, m_deleteParam);
}

bool EditOvrlistCommand::NotifyDataChanged(OverlayVector& list)
{
    OverlayChangeRecord record;
    record.userName = m_trail.GetUserName();
    record.userId = m_trail.GetUserId();
    record.date = m_trail.GetTimeStamp().DatePart();
    record.time = m_trail.GetTimeStamp().TimePart();
    record.zone = m_trail.GetTimeStamp().GetZone();
    return NotifyList(list, OVREVT_CHANGED, reinterpret_cast<intptr_t>(&record));
}

// ----------------------------------------------------- CreateOvrlistCommand

CreateOvrlistCommand::CreateOvrlistCommand(XData& data, const OverlayVector& a,
                                           const OverlayVector& b, const EventLink& link)
    : EditOvrlistCommand(data, a, b, link, 0)
{
}

CreateOvrlistCommand::CreateOvrlistCommand(XData& data, const EventLink& link)
    : EditOvrlistCommand(data, link, 0)
{
}

CreateOvrlistCommand::~CreateOvrlistCommand() = default;

// Follows the single create, but each event carries the whole list, so the client answers once for
// all overlays. The trail query is the exception and goes out per entry.
bool CreateOvrlistCommand::DoAction()
{
    NotifyList(m_b, OVREVT_CREATING, 0);
    if (QueryCreate()) return false;
    EnableUndo(SV::String("Create overlay list"), true, true);
    NotifyList(m_b, OVREVT_ACCEPT, 0);
    NotifyDataChanged(m_b);
    return true;
}

bool CreateOvrlistCommand::Undo()
{
    if (!IsTargetAlive()) return false;
    Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, 0);
    NotifyList(m_b, OVREVT_REMOVE_LIST, 1);
    Notify(OverlayPtr(), OVREVT_CHANGE_END, 0);
    InvalidateMaster();
    return true;
}

bool CreateOvrlistCommand::Redo()
{
    if (!IsTargetAlive()) return false;
    Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, 0);
    NotifyList(m_b, OVREVT_ACCEPT, 0);
    NotifyDataChanged(m_b);
    Notify(OverlayPtr(), OVREVT_CHANGE_END, 0);
    InvalidateMaster();
    return true;
}

// ----------------------------------------------------- ChangeOvrlistCommand

ChangeOvrlistCommand::ChangeOvrlistCommand(XData& data, const OverlayVector& a,
                                           const OverlayVector& b, const EventLink& link)
    : EditOvrlistCommand(data, a, b, link, 0)
{
}

// Both lists start empty. While they stay so, ChangeOverlays finds no pairs and MergeWith refuses.
ChangeOvrlistCommand::ChangeOvrlistCommand(XData& data, const EventLink& link)
    : EditOvrlistCommand(data, link, 0)
{
}

ChangeOvrlistCommand::~ChangeOvrlistCommand() = default;

// Unlike the single change, there is no test for unchanged data: even a list of identical states
// is queried, gets an undo step and sends the changed event.
bool ChangeOvrlistCommand::DoAction()
{
    if (QueryChange()) return false;
    EnableUndo(SV::String("Change overlay list"), true, true);
    ChangeOverlays(false);
    return true;
}

bool ChangeOvrlistCommand::Undo()
{
    if (!IsTargetAlive()) return false;
    ChangeOverlays(true);
    return true;
}

bool ChangeOvrlistCommand::Redo()
{
    if (!IsTargetAlive()) return false;
    ChangeOverlays(true);
    return true;
}

bool ChangeOvrlistCommand::MergeWith(const XCommand& later)
{
    if (typeid(later) != typeid(*this)) return false;
    const auto& other = static_cast<const ChangeOvrlistCommand&>(later);
    // Equal lengths of m_b matter because they limit which overlays are exchanged. If this command
    // held two earlier states and the later one three, undoing the merged step could not restore
    // the third overlay.
    if (m_a.empty() || other.m_a != m_a || other.m_b.size() != m_b.size() ||
        EventLink(other) != EventLink(*this))
        return false;
    m_trail = other.m_trail;
    return true;
}

void ChangeOvrlistCommand::ChangeOverlays(bool notify)
{
    if (notify) Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, 0);
    // Only complete pairs are exchanged. With three overlays in m_a and two states in m_b, the
    // third overlay keeps its contents, though the changed event still carries all of m_a.
    const size_t n = std::min(m_a.size(), m_b.size());
    for (size_t i = 0; i < n; ++i) {
        // A pair with a null on either side is skipped in place, so the remaining entries keep
        // their matching indexes.
        if (!m_a[i] || !m_b[i]) continue;
        OverlayPtr previous = m_a[i]->clone(true);
        *m_a[i] = *m_b[i];
        m_b[i] = previous;
    }
    NotifyDataChanged(m_a);
    if (notify) {
        Notify(OverlayPtr(), OVREVT_CHANGE_END, 0);
        InvalidateMaster();
    }
}

// ----------------------------------------------------- DeleteOvrlistCommand

DeleteOvrlistCommand::DeleteOvrlistCommand(XData& data, const EventLink& link,
                                           const OverlayEvent::DeleteOverlayParam& param)
    : EditOvrlistCommand(data, link, param)
{
}

DeleteOvrlistCommand::~DeleteOvrlistCommand() = default;

bool DeleteOvrlistCommand::DoAction()
{
    OverlayDeleteRecord record;
    record.deleteParam = m_deleteParam;
    // Has to come first: the client fills m_b and the record here, and the parameter choice, trail
    // query, undo name and deletion all use the result.
    NotifyList(m_b, OVREVT_GET_SELECTED, reinterpret_cast<intptr_t>(&record));
    // A parameter given by the caller stays as it is. For 0, both bytes set gives 2, and one or
    // none set gives 1, so the query, the deletion and later Undo and Redo see a value other than
    // 0.
    if (m_deleteParam == 0) m_deleteParam = record.a && record.b ? 2 : 1;
    if (QueryDelete()) return false;
    // A command that already has a name keeps it, and EnableUndo is not called here. Otherwise the
    // family is named only for a single non-null overlay without bit 2 in the parameter: one
    // overlay with parameter 1 qualifies, with parameter 2 it gets the general name.
    if (GetGUIName().IsEmpty()) {
        SV::String name("Delete ");
        if (m_b.size() == 1 && m_b[0] && !(m_deleteParam & 2))
            name += m_b[0]->GetFamilyString();
        else
            name += " image overlays";
        EnableUndo(name, true, true);
    }
    NotifyList(m_b, OVREVT_CHANGE_BEGIN, 0);
    // The client's answer decides both the repaint and the result, but it is kept until the end
    // event has gone out, so begin and end stay paired on failure too.
    const bool deleted = NotifyList(m_b, OVREVT_DELETE_SELECTED, intptr_t(m_deleteParam));
    NotifyList(m_b, OVREVT_CHANGE_END, 0);
    if (deleted) InvalidateMaster();
    return deleted;
}

// Offers the overlays collected by DoAction back to the client, with the parameter settled there.
bool DeleteOvrlistCommand::Undo()
{
    if (!IsTargetAlive()) return false;
    NotifyList(m_b, OVREVT_CHANGE_BEGIN, 0);
    NotifyList(m_b, OVREVT_ACCEPT, intptr_t(m_deleteParam));
    NotifyDataChanged(m_b);
    NotifyList(m_b, OVREVT_CHANGE_END, 0);
    InvalidateMaster();
    return true;
}

// Removes the overlays held in m_b and does not ask for the selection again, so Redo works on the
// same list that Undo gave back.
bool DeleteOvrlistCommand::Redo()
{
    if (!IsTargetAlive()) return false;
    NotifyList(m_b, OVREVT_CHANGE_BEGIN, 0);
    NotifyList(m_b, OVREVT_REMOVE_LIST, intptr_t(m_deleteParam));
    NotifyList(m_b, OVREVT_CHANGE_END, 0);
    InvalidateMaster();
    return true;
}
