/*
 * Holds a named link template, persists it through two kinds of load list, and fills its %1
 * placeholder on request.
 */
#include "base/persist/url_link.h"

#include "base/persist/load_list.h"

UrlLink::UrlLink(const UrlLink& other)
    : XLoadData(other), TLoadData(other), m_name(other.m_name), m_link(other.m_link)
{
}

UrlLink& UrlLink::operator=(const UrlLink& other)
{
    m_name = other.m_name;
    m_link = other.m_link;
    return *this;
}

UrlLink::~UrlLink() = default;

void UrlLink::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_name);
    list->Registrate(2, &m_link);
}

void UrlLink::Registrate(TLoadList* list, int, void*)
{
    // Files store these labels, so renaming one leaves its existing entries unread.
    list->Registrate("Name", &m_name);
    list->Registrate("Link", &m_link);
}

SV::String UrlLink::GetExpandedLink(const SV::String& argument) const
{
    // Expands a copy, so the stored link keeps its %1.
    SV::String link = m_link;
    link.SearchAndReplace("%1", argument);
    return link;
}

SV::String UrlLink::GetExpandedHypertext(const SV::String& text) const
{
    if (m_link.IsEmpty()) return text;
    SV::String joined = "<a href=" + m_link + ">" + text + "</a>";
    // Link q=%1 with text abc gives target q=abc, shown as abc.
    joined.SearchAndReplace("%1", text);
    return joined;
}

bool UrlLink::IsSet() const
{
    return !m_name.IsEmpty() && m_name.Match("<not used>") != SV::STRING_MATCH;
}
