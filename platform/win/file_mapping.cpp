/*
 * Offers named shared memory blocks through Win32 mapping calls on top of shm_open and mmap. A
 * mapping handle is the descriptor itself, registered in FileHandles with its access rights, which
 * MapViewOfFile looks up before it maps anything. Views are tracked apart from handles, in a
 * mutex-guarded map from start address to length that UnmapViewOfFile consults. Creating, opening
 * and deleting all check the name with ValidName and then build the object's name in one place, so
 * the same name reaches the same object.
 */
#include "platform/win/file_mapping.h"

#include "platform/win/file.h"
#include "platform/win/file_handles.h"
#include "platform/win/win_error.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Win {

namespace {

// The handle table keeps the generic access bits.
constexpr DWORD kGenericRead = 0x80000000u;
constexpr DWORD kGenericWrite = 0x40000000u;

// Views and their lengths, for UnmapViewOfFile.
std::mutex& ViewMutex()
{
    static std::mutex m;
    return m;
}
// Touched only with ViewMutex held. munmap needs a length that the caller of UnmapViewOfFile does
// not pass, so it is kept here under the view's start address.
std::map<const void*, size_t>& Views()
{
    static std::map<const void*, size_t> views;
    return views;
}

uint64_t Fnv1a(const char* text)
{
    uint64_t h = 1469598103934665603ull;
    for (; *text; ++text) {
        h ^= static_cast<unsigned char>(*text);
        h *= 1099511628211ull;
    }
    return h;
}

// A '/' may stand only at the front of a shared memory name, so it is refused here. The limit of
// 200 leaves room for the tail: 1 + 200 + 1 + 10 + 1 + 16 = 229 characters at most, below the
// usual 255 for a file name.
bool ValidName(const char* name)
{
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || static_cast<unsigned char>(*p) < 0x20) return false;
    return std::strlen(name) <= 200;
}

// Only a regular object of the user with no rights for others will do.
bool OwnObject(int fd)
{
    struct stat st;
    // Mode 0600 & 077 is 0 and passes; 0640 & 077 is 040 and is refused.
    return fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string FileMappingSystemName(const char* name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%u.%016llx", static_cast<unsigned>(geteuid()),
                  static_cast<unsigned long long>(Fnv1a(runtime ? runtime : "")));
    return std::string("/") + name + tail;
}

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          const char* name)
{
    if (file != PAGING_FILE || !ValidName(name) || sizeHigh != 0 || sizeLow == 0 ||
        (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string sys = FileMappingSystemName(name);
    bool existed = false;
    // O_EXCL makes the kernel decide who created the object, which a plain O_CREAT would not tell.
    // Only EEXIST leads to the second open, and that one does not create: if the name is removed
    // in between, the call fails.
    int fd = shm_open(sys.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        existed = true;
        fd = shm_open(sys.c_str(), O_RDWR | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        FailWithErrno();
        return 0;
    }
    if (!OwnObject(fd)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        FailWithErrno();
        close(fd);
        return 0;
    }
    if (!existed || st.st_size == 0) {
        // A new object (or one whose maker died before sizing it) gets its
        // size; the kernel fills it with zeros.
        if (ftruncate(fd, static_cast<off_t>(sizeLow)) != 0) {
            FailWithErrno();
            close(fd);
            return 0;
        }
    } else if (static_cast<uint64_t>(st.st_size) != sizeLow) {
        close(fd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The descriptor is open for writing even for PAGE_READONLY, because ftruncate needs that. The
    // read-only limit therefore lives in the registered rights, which MapViewOfFile enforces.
    FileHandles::Register(fd, protect == PAGE_READWRITE ? (kGenericRead | kGenericWrite)
                                                        : kGenericRead);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return fd;
}

HANDLE OpenFileMappingA(DWORD access, BOOL, const char* name)
{
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // FILE_MAP_ALL_ACCESS contains the write bit (0xF001F & 0x2 is 2), so it opens for writing
    // too.
    const bool write = (access & FILE_MAP_WRITE) != 0;
    int fd = shm_open(FileMappingSystemName(name).c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC,
                      0600);
    if (fd < 0) {
        FailWithErrno();
        return 0;
    }
    if (!OwnObject(fd)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    FileHandles::Register(fd, write ? (kGenericRead | kGenericWrite) : kGenericRead);
    SetLastError(ERROR_SUCCESS);
    return fd;
}

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes)
{
    DWORD allowed = 0;
    if (!FileHandles::Lookup(mapping, &allowed)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const bool write = (access & FILE_MAP_WRITE) != 0;
    if (write && !(allowed & kGenericWrite)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    struct stat st;
    if (fstat(mapping, &st) != 0) {
        FailWithErrno();
        return nullptr;
    }
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Comparing bytes with size - offset avoids a sum that could overflow, and the first test
    // keeps that difference above zero. With 4096-byte pages and a block of 8192, offset 4096 and
    // bytes 0 map the remaining 4096; bytes 5000 is refused.
    if (offset >= size || (bytes != 0 && bytes > size - offset) ||
        offset % static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t length = bytes ? bytes : static_cast<size_t>(size - offset);
    void* view = mmap(nullptr, length, write ? (PROT_READ | PROT_WRITE) : PROT_READ, MAP_SHARED,
                      mapping, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        FailWithErrno();
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(ViewMutex());
    Views()[view] = length;
    return view;
}

BOOL UnmapViewOfFile(const void* view)
{
    size_t length = 0;
    {
        std::lock_guard<std::mutex> lock(ViewMutex());
        auto it = Views().find(view);
        if (it == Views().end()) return FailWith(ERROR_INVALID_PARAMETER);
        length = it->second;
        // The entry goes before munmap: once the range is free, another thread's mmap may get the
        // same address, and a later erase would remove that new view's entry.
        Views().erase(it);
    }
    if (munmap(const_cast<void*>(view), length) != 0) return FailWithErrno();
    return 1;
}

BOOL DeleteFileMappingName(const char* name)
{
    if (!ValidName(name)) return FailWith(ERROR_INVALID_PARAMETER);
    if (shm_unlink(FileMappingSystemName(name).c_str()) != 0) return FailWithErrno();
    return 1;
}

} // namespace Win
