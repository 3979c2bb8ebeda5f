#include "framework/data/x_doc_data.h"

#include "framework/data/x_data.h"

XDocData::~XDocData() = default;

void XDocData::SetDirty()
{
    // What a part makes of what it reads from the file is no change.
    if (m_data && m_data->IsReading()) return;
    m_dirty = true;
    if (m_data) m_data->SetChanged();
}

void XDocData::InitData(XData&, INITDATA_ACCESS) {}
void XDocData::ImportData(const XData&) {}
void XDocData::SetParameter(const ParameterSet&) {}
void XDocData::GetParameter(ParameterSet&) const {}

bool XDocData::TrailChanges(AuditTrailInfo&, SV::Window*)
{
    return false;
}

XERROR XDocData::ContentWritten(XLoader&)
{
    return XERR_NONE;
}

void XDocData::FileWritten(const SV::String&, XERROR) {}

void XDocData::AddProperties(PropertyList&, XData::PROPERTY) const {}
