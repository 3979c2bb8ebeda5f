#pragma once
// The undoable commands through which every change that an editor or an
// image-window command makes to overlays enters the evaluation's undo
// history and, in studies with an audit trail, the audit trail. The commands
// never touch an overlay list themselves: they send overlay events through a
// link to the client that owns the overlays (a module's overlay list, the
// overlay manager), which adds, removes or refreshes them.
//
// Two families: commands on one overlay (create, change, delete) and on a
// list of overlays. The overlays are shared between the clients' lists, the
// command and its clone in the undo buffer, so a removed overlay survives
// in the command for a later undo.

#include "base/audit_trail_info.h"
#include "base/time_zone.h"
#include "framework/data/x_command.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/date_time.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

// Audit-trail kinds of overlay changes.
enum : uint16_t
{
    OVRTRAIL_CREATE = 1001,
    OVRTRAIL_CHANGE = 1002,
    OVRTRAIL_DELETE = 1003,
    OVRTRAIL_ALIGN = 1004,
};

// Value of event 36: the client may write the trail text itself (and answer
// non-zero) instead of the command's default text.
struct OverlayTrailQuery
{
    enum Kind : int32_t
    {
        CREATE = 0,
        CHANGE = 1,
        DELETE = 2,
    };
    OverlayEvent::DeleteOverlayParam deleteParam = 0;
    AuditTrailInfo* trail = nullptr;
    int32_t kind = CREATE;
};

// Value of event 21: who changed the overlays, and when.
struct OverlayChangeRecord
{
    SV::String userName;
    SV::String userId;
    SV::Date date{0};
    SV::Time time{0};
    TimeZone zone{0};
};

// Value of event 5: the clients append their selected overlays and may set
// both bytes (the command then deletes with parameter 2).
struct OverlayDeleteRecord
{
    uint8_t a = 0;
    uint8_t b = 0;
    OverlayEvent::DeleteOverlayParam deleteParam = 0;
};

// Merge ids of the overlay commands.
enum : int
{
    OVRMERGE_CHANGE = 6203,
    OVRMERGE_CHANGE_LIST = 6206,
};

class OvrEditCommand : public XCommand, public EventLink
{
public:
    OvrEditCommand(XData& data, const EventLink& link);
    OvrEditCommand(const OvrEditCommand& other) = default;
    ~OvrEditCommand() override;

    // False once the client that owns the overlays has been destroyed.
    bool IsTargetAlive() const override { return !IsReceiverGone(); }

protected:
    // One event through the link; true when the client answers non-zero.
    bool Notify(const OverlayPtr& overlay, int type, intptr_t value);
    bool NotifyList(OverlayVector& list, int type, intptr_t value);
    // Repaints the evaluation's master document window.
    void InvalidateMaster();
    // False without an audit trail; otherwise asks the clients (event 36),
    // adds the default texts of the overlays they did not describe and lets
    // the evaluation decide: true means the change is refused.
    bool QueryTrail(AuditTrailInfo& trail, uint16_t kind, OverlayVector& overlays,
                    const OverlayVector* before, OverlayEvent::DeleteOverlayParam deleteParam);
};

class EditOverlayCommand : public OvrEditCommand
{
public:
    EditOverlayCommand(XData& data, const OverlayPtr& a, const OverlayPtr& b, const EventLink& link,
                       const OverlayEvent::DeleteOverlayParam& param);
    EditOverlayCommand(const EditOverlayCommand& other) = default;
    ~EditOverlayCommand() override;

    const OverlayPtr& GetOverlayA() const { return m_a; }
    const OverlayPtr& GetOverlayB() const { return m_b; }
    const AuditTrailInfo& GetTrail() const { return m_trail; }

protected:
    bool QueryCreate();
    bool QueryChange();
    bool QueryDelete();
    // Event 21 with the who-and-when record of the trail.
    bool NotifyDataChanged(const OverlayPtr& overlay);

    OverlayPtr m_a; // the overlay kept in the client's list
    OverlayPtr m_b; // the new overlay, the edited copy or the previous state
    AuditTrailInfo m_trail;
    OverlayEvent::DeleteOverlayParam m_deleteParam;
};

class CreateOverlayCommand : public EditOverlayCommand
{
public:
    // b is the new overlay.
    CreateOverlayCommand(XData& data, const OverlayPtr& a, const OverlayPtr& b,
                         const EventLink& link);
    CreateOverlayCommand(const CreateOverlayCommand& other) = default;
    ~CreateOverlayCommand() override;

    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new CreateOverlayCommand(*this); }
};

class ChangeOverlayCommand : public EditOverlayCommand
{
public:
    // a is the overlay in the list, b its edited copy; after DoAction b
    // holds the previous state, and every undo and redo exchanges them.
    // When b has a's data (XOverlayData::HasSameData), DoAction succeeds
    // without changing anything and the command keeps out of the undo
    // history and the audit trail.
    ChangeOverlayCommand(XData& data, const OverlayPtr& a, const OverlayPtr& b,
                         const EventLink& link);
    ChangeOverlayCommand(const ChangeOverlayCommand& other) = default;
    ~ChangeOverlayCommand() override;

    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new ChangeOverlayCommand(*this); }

    // Repeated changes of one overlay of one client merge: undo restores
    // the state before the first.
    int GetMergeId() const override { return OVRMERGE_CHANGE; }
    bool MergeWith(const XCommand& later) override;

protected:
    // The list's overlay keeps its identity and takes the other state.
    void ChangeOverlay(bool notify);
};

class DeleteOverlayCommand : public EditOverlayCommand
{
public:
    // a is the overlay to delete; the trail query is sent with b.
    DeleteOverlayCommand(XData& data, const OverlayPtr& a, const OverlayPtr& b,
                         const EventLink& link, const OverlayEvent::DeleteOverlayParam& param);
    DeleteOverlayCommand(const DeleteOverlayCommand& other) = default;
    ~DeleteOverlayCommand() override;

    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new DeleteOverlayCommand(*this); }
};

class EditOvrlistCommand : public OvrEditCommand
{
public:
    EditOvrlistCommand(XData& data, const OverlayVector& a, const OverlayVector& b,
                       const EventLink& link, const OverlayEvent::DeleteOverlayParam& param);
    EditOvrlistCommand(XData& data, const EventLink& link,
                       const OverlayEvent::DeleteOverlayParam& param);
    EditOvrlistCommand(const EditOvrlistCommand& other) = default;
    ~EditOvrlistCommand() override;

    const OverlayVector& GetListA() const { return m_a; }
    const OverlayVector& GetListB() const { return m_b; }
    const AuditTrailInfo& GetTrail() const { return m_trail; }
    OverlayEvent::DeleteOverlayParam GetDeleteParam() const { return m_deleteParam; }

protected:
    bool QueryCreate();
    bool QueryChange();
    bool QueryDelete();
    bool NotifyDataChanged(OverlayVector& list);

    OverlayVector m_a; // the overlays as they stand in their lists
    OverlayVector m_b; // the new states or copies, entry i for entry i of m_a
    AuditTrailInfo m_trail;
    OverlayEvent::DeleteOverlayParam m_deleteParam;
};

class CreateOvrlistCommand : public EditOvrlistCommand
{
public:
    // b holds the new overlays.
    CreateOvrlistCommand(XData& data, const OverlayVector& a, const OverlayVector& b,
                         const EventLink& link);
    CreateOvrlistCommand(XData& data, const EventLink& link);
    CreateOvrlistCommand(const CreateOvrlistCommand& other) = default;
    ~CreateOvrlistCommand() override;

    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new CreateOvrlistCommand(*this); }
};

class ChangeOvrlistCommand : public EditOvrlistCommand
{
public:
    ChangeOvrlistCommand(XData& data, const OverlayVector& a, const OverlayVector& b,
                         const EventLink& link);
    ChangeOvrlistCommand(XData& data, const EventLink& link);
    ChangeOvrlistCommand(const ChangeOvrlistCommand& other) = default;
    ~ChangeOvrlistCommand() override;

    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new ChangeOvrlistCommand(*this); }

    // Repeated changes of the same overlays by a command of the same kind
    // merge: undo restores the states before the first.
    int GetMergeId() const override { return OVRMERGE_CHANGE_LIST; }
    bool MergeWith(const XCommand& later) override;

protected:
    // Pairs run over the length of the second list.
    void ChangeOverlays(bool notify);
};

class DeleteOvrlistCommand : public EditOvrlistCommand
{
public:
    // The clients' selected overlays are collected by DoAction.
    DeleteOvrlistCommand(XData& data, const EventLink& link,
                         const OverlayEvent::DeleteOverlayParam& param);
    DeleteOvrlistCommand(const DeleteOvrlistCommand& other) = default;
    ~DeleteOvrlistCommand() override;

    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new DeleteOvrlistCommand(*this); }
};
