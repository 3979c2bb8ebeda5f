#pragma once
// The record an editing command hands to the audit trail: who changed what,
// when, for which kind of data, why, and the list of changes with the data
// tag each concerns and whether the user must confirm it.

#include "base/time_stamp.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class TrailChange
{
public:
    TrailChange() = default;
    TrailChange(uint16_t tag, const SV::String& text, bool confirm)
        : tag(tag), text(text), confirm(confirm)
    {
    }

    uint16_t tag = 0;
    SV::String text;
    bool confirm = false;
};

class AuditTrailInfo
{
public:
    static constexpr uint16_t ntag = 65535; // no tag

    using ChangeList = std::vector<TrailChange>;
    using const_iterator = ChangeList::const_iterator;

    // The current operator and the current date and time in the local zone.
    explicit AuditTrailInfo(uint16_t tag = ntag);
    AuditTrailInfo(const AuditTrailInfo&) = default;
    AuditTrailInfo(AuditTrailInfo&&) = default;
    AuditTrailInfo& operator=(const AuditTrailInfo&) = default;
    AuditTrailInfo& operator=(AuditTrailInfo&&) = default;

    void Clear();

    void AddChange(uint16_t tag, const SV::String& text, bool confirm);
    void AddChange(const TrailChange& change);
    // One change per line of text, each to be confirmed.
    void SetChanges(uint16_t tag, const SV::String& text);
    // The texts joined by line feeds, without trailing ones.
    SV::String GetChanges() const;
    // A change whose text equals the one directly before it is dropped.
    void RemoveDuplicateChanges();
    // query: whether any change has the tag; otherwise removes them (false).
    bool QueryTrail(uint16_t tag, bool query);

    bool HasChanges() const { return !m_changes.empty(); }
    bool HasChangesToConfirm() const;
    const TrailChange& GetChange(int index) const { return m_changes.at(index); }
    const ChangeList& Changes() const { return m_changes; }
    ChangeList& GetChangeList() { return m_changes; }
    const_iterator begin() const { return m_changes.begin(); }
    const_iterator end() const { return m_changes.end(); }

    void SetWarning(const SV::String& warning) { m_warning = warning; }
    const SV::String& GetWarning() const { return m_warning; }
    bool HasWarning() const { return !m_warning.IsEmpty(); }
    void SetReason(const SV::String& reason) { m_reason = reason; }
    const SV::String& GetReason() const { return m_reason; }
    void SetUserName(const SV::String& name) { m_userName = name; }
    const SV::String& GetUserName() const { return m_userName; }
    void SetUserId(const SV::String& id) { m_userId = id; }
    const SV::String& GetUserId() const { return m_userId; }
    void SetTimeStamp(const TimeStamp& stamp) { m_stamp = stamp; }
    const TimeStamp& GetTimeStamp() const { return m_stamp; }
    uint16_t GetTag() const { return m_tag; }

private:
    uint16_t m_tag;
    SV::String m_userName;
    SV::String m_userId;
    TimeStamp m_stamp;
    SV::String m_reason;
    SV::String m_warning;
    ChangeList m_changes;
};
