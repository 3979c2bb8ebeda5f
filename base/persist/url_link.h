#pragma once
// A named link (a URL or a file pattern in which "%1" stands for an
// argument), stored in both the binary and the labelled text format.

#include "base/persist/load_data.h"
#include "base/persist/text_loader.h"
#include "platform/sv/sv_string.h"

class UrlLink : public XLoadData, public TLoadData
{
public:
    UrlLink() = default;
    UrlLink(const SV::String& name, const SV::String& link) : m_name(name), m_link(link) {}
    UrlLink(const UrlLink& other);
    UrlLink& operator=(const UrlLink& other);
    ~UrlLink() override;

    bool operator==(const UrlLink& o) const { return m_name == o.m_name && m_link == o.m_link; }
    bool operator!=(const UrlLink& o) const { return !(*this == o); }

    // Binary: tag 1 the name, tag 2 the link.
    void Registrate(XLoadList* list, short mode, void* user) override;
    // Text: "Name" and "Link".
    void Registrate(TLoadList* list, int access, void* arg) override;

    // The link with its first "%1" replaced by the argument.
    SV::String GetExpandedLink(const SV::String& argument) const;
    // The text as a hypertext anchor to the link (the text alone without one).
    SV::String GetExpandedHypertext(const SV::String& text) const;
    bool IsLink() const { return !m_link.IsEmpty(); }
    bool IsSet() const;

    const SV::String& GetName() const { return m_name; }
    const SV::String& GetLink() const { return m_link; }
    void SetName(const SV::String& name) { m_name = name; }
    void SetLink(const SV::String& link) { m_link = link; }

private:
    SV::String m_name;
    SV::String m_link;
};
