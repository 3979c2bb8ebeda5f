/*
 * Fills and edits one audit record: construction takes the operator from XVersion, and the change
 * list is then appended to, replaced from multi-line text, joined back, thinned or searched by
 * tag. The methods share one ordered list, whose order decides the joined text and which entries
 * count as duplicates.
 */
#include "base/audit_trail_info.h"

#include "base/version.h"

#include <algorithm>

AuditTrailInfo::AuditTrailInfo(uint16_t tag)
    : m_tag(tag), m_userName(XVersion::SoftwareUserName()), m_userId(XVersion::SoftwareUserId())
{
}

// The tag given at construction is not kept: it becomes ntag, while the operator is asked for
// again.
void AuditTrailInfo::Clear()
{
    m_tag = ntag;
    m_userName = XVersion::SoftwareUserName();
    m_userId = XVersion::SoftwareUserId();
    m_stamp = TimeStamp();
    m_reason = SV::String();
    m_warning = SV::String();
    m_changes.clear();
}

void AuditTrailInfo::AddChange(uint16_t tag, const SV::String& text, bool confirm)
{
    m_changes.emplace_back(tag, text, confirm);
}

void AuditTrailInfo::AddChange(const TrailChange& change)
{
    m_changes.push_back(change);
}

void AuditTrailInfo::SetChanges(uint16_t tag, const SV::String& text)
{
    m_changes.clear();
    const uint16_t lines = text.GetTokenCount('\n');
    for (uint16_t i = 0; i < lines; ++i)
        m_changes.emplace_back(tag, text.GetToken(i, '\n'), true);
}

SV::String AuditTrailInfo::GetChanges() const
{
    SV::String text;
    for (const TrailChange& c : m_changes) {
        text += c.text;
        text += '\n';
    }
    text.EraseTrailingChars('\n');
    return text;
}

void AuditTrailInfo::RemoveDuplicateChanges()
{
    // std::unique compares neighbours only, so the texts a, a, b, a become a, b, a.
    auto last =
        std::unique(m_changes.begin(), m_changes.end(),
                    [](const TrailChange& a, const TrailChange& b) { return a.text == b.text; });
    m_changes.erase(last, m_changes.end());
}

bool AuditTrailInfo::QueryTrail(uint16_t tag, bool query)
{
    if (query)
        return std::any_of(m_changes.begin(), m_changes.end(),
                           [tag](const TrailChange& c) { return c.tag == tag; });
    // The false returned after this does not tell whether a change was removed.
    std::erase_if(m_changes, [tag](const TrailChange& c) { return c.tag == tag; });
    return false;
}

bool AuditTrailInfo::HasChangesToConfirm() const
{
    return std::any_of(m_changes.begin(), m_changes.end(),
                       [](const TrailChange& c) { return c.confirm; });
}
