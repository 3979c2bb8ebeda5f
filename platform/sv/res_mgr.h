#pragma once
// Resource managers: one per resource file, the process-wide current one,
// resource ids, and the context of the dialog being built.
//
// A library's resource text is embedded into the library at build time
// (cmake: vexa_add_resources) and registered under the library's name.
// ResMgr("vxd1_510.dll"), ResMgr("/path/libkvsvx510.so") and
// ResMgr("kvsvx510") all find the text registered as "kvsvx510"; a name that
// is not registered is read from disk as given, or as <name>.res.

#include "platform/sv/resource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SV {

class ResMgr;

// Picks one resource by id; the type is set by the class that reads it
// unless given here. Without a manager the current one is used.
class ResId
{
public:
    ResId(uint16_t id, ResMgr* mgr = nullptr) : id_(id), mgr_(mgr) {}
    ResId(uint16_t id, uint16_t type, ResMgr* mgr) : id_(id), type_(type), mgr_(mgr) {}

    uint16_t GetId() const { return id_; }
    uint16_t GetRT() const { return type_; }
    // Sets the type when none is set yet; returns this id.
    const ResId& SetRT(uint16_t type) const
    {
        if (type_ == 0) type_ = type;
        return *this;
    }
    ResMgr* GetResMgr() const { return mgr_; }
    // The manager this id reads from: its own or the current one.
    ResMgr* GetManager() const;

private:
    uint16_t id_;
    mutable uint16_t type_ = 0;
    ResMgr* mgr_;
};

class ResMgr
{
public:
    // Opens the resources of a library or a file; check IsValid.
    explicit ResMgr(const char* file);
    ~ResMgr();
    ResMgr(const ResMgr&) = delete;
    ResMgr& operator=(const ResMgr&) = delete;

    // The manager of a file, or null when it cannot be opened (the reason
    // goes to the log).
    static ResMgr* CreateResMgr(const char* file);

    bool IsValid() const { return file_ != nullptr; }
    // Why the file could not be opened: "<name>:<line>: <what>", or empty.
    const std::string& GetError() const { return error_; }
    const std::string& GetName() const { return name_; }

    // Whether a top-level record of that type and id exists.
    bool IsAvailable(uint16_t type, uint16_t id) const;
    bool IsAvailable(const ResId& id) const { return IsAvailable(id.GetRT(), id.GetId()); }

    // A top-level record, or null.
    const ResEntry* Find(uint16_t type, uint16_t id) const;
    // The ids of the top-level records of a type, in increasing order.
    std::vector<uint16_t> GetIds(uint16_t type) const;
    // Where a resource id leads: within the record of the dialog being
    // built when there is one and it holds the entry, else a top-level
    // record. Null when neither holds it.
    const ResEntry* Lookup(uint16_t type, uint16_t id) const;

    // The record of a window being built becomes the context in which its
    // children look themselves up; owner identifies it for PopContext(owner).
    void PushContext(const ResEntry* record, const void* owner);
    // Removes the innermost context.
    void PopContext();
    // Removes the context of that owner, wherever it is (a dialog that is
    // destroyed before it popped its own).
    void PopContext(const void* owner);
    const ResEntry* GetContext() const;
    // The context pushed by that owner, or null.
    const ResEntry* GetContextOf(const void* owner) const;

    // A string resource (type 273): its text, or empty when there is none.
    std::string GetString(uint16_t id) const;
    // The entries of a string list (type 273 with Item children or several
    // texts).
    std::vector<std::string> GetStringList(uint16_t id) const;

    // Whether a manager still exists (windows that pushed a context check
    // before they pop it, as the manager may have gone first).
    static bool IsAlive(const ResMgr* mgr);

    // A resource that was asked for and is not there: logged as
    // "resources: <what>" and handed to the watcher when one is set (tests
    // make every missing resource a failure that way).
    static void ReportMissing(const std::string& what);
    using MissingWatcher = std::function<void(const std::string& what)>;
    // Sets the watcher (empty for none) and returns the previous one.
    static MissingWatcher SetMissingWatcher(MissingWatcher watcher);

    // Texts embedded into libraries at build time, by library name.
    static void Register(const char* name, const char* text, size_t length);
    static void Unregister(const char* name);

private:
    std::string name_;
    std::string error_;
    std::unique_ptr<ResFile> file_;
    struct Context
    {
        const ResEntry* record;
        const void* owner;
    };
    std::vector<Context> contexts_;
};

// The current resource manager of the process, used by ResIds without their
// own manager.
class Resource
{
public:
    static ResMgr* GetResManager();
    // Sets the current manager and returns the previous one.
    static ResMgr* SetResManager(ResMgr* mgr);
};

// Registers an embedded resource text while its library is loaded.
class ResourceRegistration
{
public:
    ResourceRegistration(const char* name, const char* text, size_t length);
    ~ResourceRegistration();

private:
    std::string name_;
};

} // namespace SV
