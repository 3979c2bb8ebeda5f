/*
 * Finds a document window's default place by XId in a table of fixed size and turns it to and from
 * text.
 */
#include "framework/data/x_ctl_data.h"

XCtlData::XCtlData(XAppExtension* extension, short xid, XData* data, unsigned count)
    : XDocData(extension, xid, data), m_positions(count)
{
}

XCtlData::~XCtlData() = default;

SV::String XCtlData::GetPosString(short xid) const
{
    auto it = findWindowPos(xid, m_positions);
    return it == m_positions.end() ? SV::String() : it->GetString();
}

void XCtlData::SetPosString(short xid, const SV::String& text)
{
    auto it = findWindowPos(xid, m_positions);
    // With every entry taken by other XIds the text is dropped, and the caller gets no sign of it.
    if (it == m_positions.end()) return;
    it->SetString(text);
    // The text carries no XId: the entry stays the one of this document.
    it->xid = xid;
}

XWindowPosVector::iterator XCtlData::GetWindowPos(short xid)
{
    return findWindowPos(xid, m_positions);
}

XDocWinData::~XDocWinData() = default;
