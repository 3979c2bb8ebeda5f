#include "framework/data/x_ctl_data.h"

XCtlData::XCtlData(XAppExtension* extension, short xid, XData* data, unsigned count)
    : XDocData(extension, xid, data), positions_(count)
{
}

XCtlData::~XCtlData() = default;

SV::String XCtlData::GetPosString(short xid) const
{
    auto it = findWindowPos(xid, positions_);
    return it == positions_.end() ? SV::String() : it->GetString();
}

void XCtlData::SetPosString(short xid, const SV::String& text)
{
    auto it = findWindowPos(xid, positions_);
    if (it == positions_.end()) return;
    it->SetString(text);
    // The text carries no XId: the entry stays the one of this document.
    it->xid = xid;
}

XWindowPosVector::iterator XCtlData::GetWindowPos(short xid)
{
    return findWindowPos(xid, positions_);
}

XDocWinData::~XDocWinData() = default;
