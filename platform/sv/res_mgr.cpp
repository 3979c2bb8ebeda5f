/*
 * Opens resource texts by library or file name and answers lookups by type and id. The ResMgr
 * constructor first searches the process-wide registry, which ResourceRegistration objects fill
 * and empty, then the disk, and hands the text to ResFile::Parse. Lookup asks the innermost pushed
 * context before the top-level records of the parsed file. The registry is guarded by a mutex,
 * while the current manager, the set of live managers and the missing-resource watcher are shared
 * without a lock.
 */
#include "platform/sv/res_mgr.h"

#include "platform/win/charset.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>
#include <set>

namespace SV {

namespace {

// Not owned: SetResManager stores the pointer as given, and the destructor of the manager it
// points to resets it to null.
ResMgr* g_current = nullptr;

// The managers that exist; GUI thread only, as the managers themselves.
std::set<const ResMgr*>& Alive()
{
    static std::set<const ResMgr*> alive;
    return alive;
}

struct Registry
{
    std::mutex lock;
    std::map<std::string, std::string> texts;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // outlives every library's static objects
    return *registry;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(Win::ToLower1252(static_cast<unsigned char>(c)));
    return s;
}

// "dir/libkvsvx510.so" -> "libkvsvx510"; "vxd1_510.DLL" -> "vxd1_510".
std::string BaseName(const std::string& file)
{
    size_t slash = file.find_last_of("/\\");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // Cuts at the first dot, so "libkvsvx510.so.1" also gives "libkvsvx510". A dot in first place
    // is kept, as cutting there would leave an empty name.
    size_t dot = base.find('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return Lower(base);
}

bool FindRegistered(const std::string& file, std::string& name, std::string& text)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::string base = BaseName(file);
    // The full base name is tried before the one without "lib", so a text registered with the
    // prefix wins. An empty candidate, from an empty file name or from "lib" alone, is skipped.
    for (const std::string& candidate :
         {base, base.rfind("lib", 0) == 0 ? base.substr(3) : std::string()}) {
        if (candidate.empty()) continue;
        auto it = r.texts.find(candidate);
        if (it != r.texts.end()) {
            name = candidate;
            // Copied under the lock: the entry may be replaced or erased once the guard is gone.
            text = it->second;
            return true;
        }
    }
    return false;
}

// Resource files larger than this are damaged, not resources.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

bool ReadFromDisk(const std::string& file, std::string& text, std::string& error)
{
    QString path = QString::fromStdString(Win::ToUtf8(file));
    QFileInfo info(path);
    if (!info.isFile() || info.suffix().compare("res", Qt::CaseInsensitive) != 0) {
        // A path that is not an existing .res file leads to one beside it: "/path/libkvsvx510.so"
        // gives "/path/libkvsvx510.res".
        QFileInfo res(info.path() + "/" + info.completeBaseName() + ".res");
        if (!res.isFile()) {
            error = file + ": no resources of that name";
            return false;
        }
        info = res;
    }
    QFile f(info.filePath());
    if (info.size() > kMaxFileSize) {
        error = file + ": resource file too large";
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        error = file + ": cannot be read";
        return false;
    }
    QByteArray bytes = f.readAll();
    text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

} // namespace

ResMgr* ResId::GetManager() const
{
    return mgr_ ? mgr_ : Resource::GetResManager();
}

ResMgr::ResMgr(const char* file)
{
    // Comes before the early return below, so a manager that failed to open is listed as well
    // until its destructor removes it.
    Alive().insert(this);
    std::string f = file ? file : "";
    std::string text;
    if (!FindRegistered(f, name_, text)) {
        name_ = f;
        if (f.empty() || !ReadFromDisk(f, text, error_)) {
            // ReadFromDisk sets a reason for each of its failures, so only an empty file name gets
            // here without one.
            if (error_.empty()) error_ = "no resource file given";
            return;
        }
    }
    // Null when the text is refused; error_ then holds the reason and IsValid is false.
    file_ = ResFile::Parse(name_, text, error_);
}

ResMgr::~ResMgr()
{
    Alive().erase(this);
    if (g_current == this) g_current = nullptr;
}

namespace {
ResMgr::MissingWatcher& Watcher()
{
    static ResMgr::MissingWatcher watcher;
    return watcher;
}
} // namespace

void ResMgr::ReportMissing(const std::string& what)
{
    qWarning("resources: %s", what.c_str());
    if (Watcher()) Watcher()(what);
}

ResMgr::MissingWatcher ResMgr::SetMissingWatcher(MissingWatcher watcher)
{
    MissingWatcher previous = std::move(Watcher());
    Watcher() = std::move(watcher);
    return previous;
}

bool ResMgr::IsAlive(const ResMgr* mgr)
{
    return mgr && Alive().count(mgr) > 0;
}

ResMgr* ResMgr::CreateResMgr(const char* file)
{
    auto* mgr = new ResMgr(file);
    if (mgr->IsValid()) return mgr;
    qWarning("resources: %s", mgr->GetError().c_str());
    delete mgr;
    return nullptr;
}

bool ResMgr::IsAvailable(uint16_t type, uint16_t id) const
{
    return Find(type, id) != nullptr;
}

const ResEntry* ResMgr::Find(uint16_t type, uint16_t id) const
{
    return file_ ? file_->Find(type, id) : nullptr;
}

std::vector<uint16_t> ResMgr::GetIds(uint16_t type) const
{
    return file_ ? file_->GetIds(type) : std::vector<uint16_t>();
}

const ResEntry* ResMgr::Lookup(uint16_t type, uint16_t id) const
{
    // Only the innermost context is asked; outer ones are passed over even when they hold the
    // entry.
    if (!contexts_.empty())
        if (const ResEntry* e = contexts_.back().record->FindChild(type, id)) return e;
    return Find(type, id);
}

void ResMgr::PushContext(const ResEntry* record, const void* owner)
{
    // A null record pushes nothing, so a later PopContext() without an owner would take off a
    // context pushed earlier.
    if (record) contexts_.push_back({record, owner});
}

void ResMgr::PopContext()
{
    if (!contexts_.empty()) contexts_.pop_back();
}

void ResMgr::PopContext(const void* owner)
{
    // Searches from the innermost outwards, so an owner that pushed twice loses its latest context
    // first.
    for (size_t i = contexts_.size(); i-- > 0;)
        if (contexts_[i].owner == owner) {
            contexts_.erase(contexts_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

const ResEntry* ResMgr::GetContext() const
{
    return contexts_.empty() ? nullptr : contexts_.back().record;
}

const ResEntry* ResMgr::GetContextOf(const void* owner) const
{
    for (size_t i = contexts_.size(); i-- > 0;)
        if (contexts_[i].owner == owner) return contexts_[i].record;
    return nullptr;
}

std::string ResMgr::GetString(uint16_t id) const
{
    const ResEntry* e = Find(RSC_STRING, id);
    return e ? e->Text() : std::string();
}

std::vector<std::string> ResMgr::GetStringList(uint16_t id) const
{
    std::vector<std::string> out;
    const ResEntry* e = Find(RSC_STRING, id);
    if (!e) return out;
    // The id is a number and is passed over, so String 5 "a" "b" gives "a" and "b"; the Item
    // children follow.
    for (const ResValue& v : e->args)
        if (v.isText) out.push_back(v.text);
    for (const ResEntry& c : e->children)
        out.push_back(c.Text());
    return out;
}

void ResMgr::Register(const char* name, const char* text, size_t length)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Replaces a text already held under the same base name. The bytes are copied, so the caller's
    // buffer may go afterwards.
    r.texts[BaseName(name)] = std::string(text, length);
}

void ResMgr::Unregister(const char* name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.texts.erase(BaseName(name));
}

ResMgr* Resource::GetResManager()
{
    return g_current;
}

ResMgr* Resource::SetResManager(ResMgr* mgr)
{
    ResMgr* old = g_current;
    g_current = mgr;
    return old;
}

ResourceRegistration::ResourceRegistration(const char* name, const char* text, size_t length)
    : name_(name)
{
    ResMgr::Register(name, text, length);
}

ResourceRegistration::~ResourceRegistration()
{
    ResMgr::Unregister(name_.c_str());
}

} // namespace SV
