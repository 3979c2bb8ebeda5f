/*
 * Groups the program's names, version, filters and operator in one record and gives read access to
 * a single static copy of it. The caller fills a record of its own and passes it to Init, which
 * assigns it to the static one; the getters read only from there.
 */
#pragma once
// The process-wide identity of the running software, filled once by the main
// program at start-up; afterwards only the current operator changes (login).

#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XVersionData : public SV::LinkHdl
{
public:
    // The declared destructor would suppress the implicit move operations, so they are defaulted
    // explicitly along with the copies.
    XVersionData() = default;
    XVersionData(const XVersionData&) = default;
    XVersionData(XVersionData&&) = default;
    XVersionData& operator=(const XVersionData&) = default;
    XVersionData& operator=(XVersionData&&) = default;
    virtual ~XVersionData();

    // Same internal name (without case) and version number.
    bool operator==(const XVersionData& other) const;

    SV::String internalName;
    // With the minor part below 65536, plain integer comparison ranks versions: 3.2 is 196608 + 2
    // = 196610.
    int32_t versionNumber = 0; // major * 65536 + minor
    SV::String title;
    SV::String versionText;
    SV::String versionDate;
    SV::String product;
    SV::String company;
    SV::String companyDomain;
    SV::String userName;
    SV::String userId;
    SV::String dataFilter;
    SV::String backupFilter;
    SV::String defaultIniName;
};

class XVersion
{
public:
    static void Init(const XVersionData& data);

    // The getters return by value, so callers hold no reference into _data, which Init and
    // SetSoftwareOperator overwrite.
    static int32_t SoftwareVersionLong() { return _data.versionNumber; }
    static SV::String SoftwareTitle() { return _data.title; }
    static SV::String SoftwareVersionString() { return _data.versionText; }
    static SV::String SoftwareVersionDate() { return _data.versionDate; }
    static SV::String SoftwareProduct() { return _data.product; }
    static SV::String SoftwareCompany() { return _data.company; }
    static SV::String SoftwareCompanyDomain() { return _data.companyDomain; }
    static SV::String SoftwareUserName() { return _data.userName; }
    static SV::String SoftwareUserId() { return _data.userId; }
    static SV::String DataFilter() { return _data.dataFilter; }
    static SV::String BackupFilter() { return _data.backupFilter; }
    static SV::String DefaultIniName() { return _data.defaultIniName; }
    static SV::String SoftwareTitleWithVersion();

    static void SetSoftwareOperator(const SV::String& userName, const SV::String& userId);

private:
    static XVersionData _data;
};
