#pragma once
// The source manager behind DSM_Entry: the applications that opened it,
// the SANE devices as TWAIN sources (listed, the default one remembered
// per user, chosen in the selection dialog), and the one open source.

#include "platform/twain/twain.h"

#include <memory>
#include <string>
#include <vector>

class SaneSource;

class SourceManager
{
public:
    static SourceManager& Get();

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data);

    // The open source of that Id, null when none (for tests).
    SaneSource* FindSource(TW_UINT32 id) const;
    // Where the default source is remembered.
    static std::string DefaultsFile();

private:
    struct Device
    {
        TW_UINT32 id = 0;
        std::string name;
        std::string vendor;
        std::string model;
    };

    TW_UINT16 Fail(TW_UINT16 condition, TW_UINT16 rc = TWRC_FAILURE);
    TW_UINT16 Succeed(TW_UINT16 rc = TWRC_SUCCESS);
    TW_UINT16 Parent(TW_IDENTITY* origin, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity);
    TW_UINT16 OpenSource(TW_IDENTITY* origin, TW_IDENTITY* identity);
    TW_UINT16 CloseSource(TW_IDENTITY* origin, TW_IDENTITY* identity);
    TW_UINT16 UserSelect(TW_IDENTITY* identity);

    bool IsOpenFor(const TW_IDENTITY* origin) const;
    // Lists SANE's devices (once while the manager is open).
    const std::vector<Device>& Devices();
    Device& Remember(const std::string& name, const std::string& vendor, const std::string& model);
    const Device* DefaultDevice();
    void StoreDefault(const Device& device);
    void FillIdentity(const Device& device, TW_IDENTITY& identity) const;

    std::vector<TW_UINT32> m_apps; // Ids of the applications that opened the manager
    TW_UINT32 m_nextAppId = 1;
    bool m_saneReady = false;
    bool m_listed = false;
    std::vector<Device> m_known;   // every device seen, so that Ids stay fixed
    std::vector<Device> m_devices; // as SANE listed them
    size_t m_cursor = 0;           // of MSG_GETNEXT
    std::unique_ptr<SaneSource> m_source;
    TW_UINT32 m_sourceApp = 0;
    uint32_t m_parent = 0;
    TW_UINT16 m_condition = TWCC_SUCCESS;
};
