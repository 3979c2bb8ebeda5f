#include "platform/win/file_handles.h"

#include <mutex>
#include <vector>

namespace Win::FileHandles {

namespace {

constexpr uint8_t kOpen = 0x80;
constexpr uint8_t kRead = 0x01;
constexpr uint8_t kWrite = 0x02;

// The lock and the table live as long as the process and are never
// destroyed: a file held by an object in a static (made before them) is
// closed by that object's destructor at exit, after every static made later.
std::mutex& Mutex()
{
    static auto* m = new std::mutex;
    return *m;
}

// Indexed by descriptor number.
std::vector<uint8_t>& Table()
{
    static auto* t = new std::vector<uint8_t>;
    return *t;
}

} // namespace

void Register(int fd, DWORD access)
{
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(Mutex());
    auto& t = Table();
    if (static_cast<size_t>(fd) >= t.size()) t.resize(static_cast<size_t>(fd) + 1, 0);
    t[fd] = kOpen | ((access & 0x80000000u) ? kRead : 0) | ((access & 0x40000000u) ? kWrite : 0);
}

bool Lookup(int fd, DWORD* access)
{
    if (fd < 0) return false;
    std::lock_guard<std::mutex> lock(Mutex());
    const auto& t = Table();
    if (static_cast<size_t>(fd) >= t.size() || !(t[fd] & kOpen)) return false;
    if (access)
        *access = ((t[fd] & kRead) ? 0x80000000u : 0) | ((t[fd] & kWrite) ? 0x40000000u : 0);
    return true;
}

bool Unregister(int fd)
{
    if (fd < 0) return false;
    std::lock_guard<std::mutex> lock(Mutex());
    auto& t = Table();
    if (static_cast<size_t>(fd) >= t.size() || !(t[fd] & kOpen)) return false;
    t[fd] = 0;
    return true;
}

} // namespace Win::FileHandles
