/*
 * Holds the one shared identity record: Init replaces it whole, operator included, so
 * SetSoftwareOperator, which sets only the two user fields, has to come after Init.
 */
#include "base/version.h"

XVersionData XVersion::_data;

XVersionData::~XVersionData() = default;

bool XVersionData::operator==(const XVersionData& other) const
{
    return internalName.IEquals(other.internalName) && versionNumber == other.versionNumber;
}

void XVersion::Init(const XVersionData& data)
{
    _data = data;
}

SV::String XVersion::SoftwareTitleWithVersion()
{
    return _data.title + " " + _data.versionText;
}

void XVersion::SetSoftwareOperator(const SV::String& userName, const SV::String& userId)
{
    _data.userName = userName;
    _data.userId = userId;
}
