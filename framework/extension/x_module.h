#pragma once
// A unit of code named by identifier: the descriptor of a study's module and
// the library file holding it, or the first base of every extension with the
// library it came from and the interface version it was built for.

#include "base/persist/dynamic_library.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XModule
{
public:
    // Interface version of extensions built against this framework (1.5).
    static constexpr int32_t INTERFACE_VERSION = 0x10005;

    // Extension form: version 1.5, the identifier and library path given,
    // empty code library; the copy of library keeps it loaded.
    XModule(const DynamicLibrary& library, const char* path, const char* identifier);
    // Descriptor form of the study table: version 0, no library.
    XModule(const SV::String& identifier, const SV::String& codeLibrary);
    XModule(const XModule& other) = default;
    XModule& operator=(const XModule&) = delete;
    virtual ~XModule();

    int32_t GetVersion() const { return m_version; }
    uint16_t GetMajorVersion() const { return uint16_t(uint32_t(m_version) >> 16); }
    uint16_t GetMinorVersion() const { return uint16_t(uint32_t(m_version) & 0xFFFF); }
    const SV::String& GetIdentifier() const { return m_identifier; }
    const SV::String& GetCodeDLL() const { return m_codeLibrary; }
    const SV::String& GetLibraryPath() const { return m_libraryPath; }
    const DynamicLibrary& GetLibrary() const { return m_library; }

protected:
    void SetVersion(int32_t version) { m_version = version; }

private:
    int32_t m_version;
    SV::String m_identifier;
    SV::String m_codeLibrary;
    SV::String m_libraryPath;
    DynamicLibrary m_library;
};
