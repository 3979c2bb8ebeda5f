#pragma once
// Base of everything a module contributes to the application: a module
// (library, module file, identifier, interface version), a resource manager
// over the module's resources and a receiver of framework messages.

#include "framework/x_message.h"
#include "framework/x_module.h"
#include "framework/x_res_mgr.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class Study;
class XData;
class XDocData;
class XLoadList;

namespace SV {
class Window;
class Config;
} // namespace SV

class XAppExtension : public XModule, public XResMgr, public XMessageReceiver
{
public:
    enum : uint32_t
    {
        FLAG_OPEN = 0x10000,
        FLAG_ACTIVE = 0x20,
        FLAG_GLP = 0x10000000,
        FLAG_RELOAD = 0x40000000,
    };

    // The module's library (kept loaded while this object lives), the module
    // file and the extension name, which becomes the identifier.
    XAppExtension(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~XAppExtension() override;

    virtual void Acquire(SV::Window* mainWindow);
    virtual void Terminate();
    // The menu ids become exactly first; returns the next free id.
    virtual unsigned short InitMenuIds(unsigned short first);
    virtual void InitDocDataXIds();
    // By the application's user level: administrators always, users only in
    // fully GxP studies, nobody without a login.
    virtual bool InitGlp(const Study* study);
    virtual void ActivateData(XData* data);
    virtual void LoadConfig(XData& data, short xid);
    virtual void SaveConfig(const XData& data, short xid);
    // A new part of that XId for the evaluation, or null.
    virtual XDocData* NewDocData(short xid, XData* data);
    // Creates the parts of every unique XId the evaluation lacks; returns 0.
    virtual int CreateMissingDocData(XData& data);
    // Creates missing parts, then registers each part under its XId.
    virtual void RegistrateData(XLoadList* list, XData* data, short access);

    XData* GetXData() const override { return data_; }

    const SV::String& GetName() const { return name_; }
    void SetName(const SV::String& name) { name_ = name; }
    uint32_t GetClipboardFormat() const { return clipboardFormat_; }

    bool HasAllFlags(uint32_t mask) const { return (flags_ & mask) == mask; }
    bool HasSomeFlags(uint32_t mask) const { return (flags_ & mask) != 0; }
    void SetFlags(uint32_t mask, bool on) { flags_ = on ? (flags_ | mask) : (flags_ & ~mask); }
    bool IsGlp() const { return HasAllFlags(FLAG_GLP); }
    bool IsOpen() const { return HasAllFlags(FLAG_OPEN); }

    unsigned short GetFirstMenuId() const { return GetNthMenuId(0); }
    unsigned short GetNthMenuId(int n) const;
    bool HasMenuId(unsigned short id) const;
    void AddUniqueXID(short xid);
    const std::vector<short>& GetUniqueXIds() const { return xids_; }

    // Forgets the evaluation when it is the current one.
    void ReceiveDeleteMessage(XData* data);

    // Settings keys in the preferences group named after the extension.
    SV::String ReadKey(const SV::String& key, const SV::String& defaultValue) const;
    void WriteKey(const SV::String& key, const SV::String& value) const;
    // Doubles in fixed notation with 12 decimals; an empty or unreadable
    // text gives the default.
    double ReadKey(const SV::String& key, double defaultValue) const;
    void WriteKey(const SV::String& key, double value) const;
    // The preferences file the keys live in (the application's).
    static void SetPreferences(SV::Config* config) { preferences_ = config; }

    // The user level the default InitGlp decides by (set by the application
    // at login; 0 and below: no login).
    static void SetUserLevel(short level) { userLevel_ = level; }
    static short GetUserLevel() { return userLevel_; }

protected:
    // A placeholder without module: identifier "SEPARATOR".
    XAppExtension();

    std::vector<unsigned short> menuIds_;

private:
    SV::String name_;
    uint32_t flags_ = 0;
    std::vector<short> xids_;
    uint32_t clipboardFormat_ = 0;
    XData* data_ = nullptr;

    static short userLevel_;
    static SV::Config* preferences_;
};

// A separator line between menu entries; recognised by its XId of -1.
class XExtSeperator : public XAppExtension
{
public:
    XExtSeperator() = default;
    short XId() const override { return -1; }
};

// What every module exports: builds the extension of that name on the
// library that loaded the module, or returns null.
extern "C" {
using XCreateAppExtProc = XAppExtension* (*)(DynamicLibrary* library, const char* moduleFile,
                                             const char* name);
}
