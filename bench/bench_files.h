// An object stored in an evaluation file of the temporary folder while the
// benchmarks run, and the plain reads and writes of the same bytes that
// the loader's benchmarks compare with.
#pragma once

#include "base/persist/load_data.h"
#include "base/persist/loader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace VexaBench {

// The object written to <tmp>/<program>.<pid>.vdx; raw names a second file
// for copies of its bytes. Both files go with the object.
struct StoredFile
{
    std::string path, raw;
    size_t bytes = 0;
    StoredFile(const char* program, XLoadData& object)
    {
        const char* dir = std::getenv("TMPDIR");
        const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/" + program + "." +
                                 std::to_string(getpid());
        path = base + ".vdx";
        raw = base + ".raw";
        XLoader w(path.c_str(), XLOAD_SAVE);
        (void)w.Write(&object);
        w.Close();
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fseek(f, 0, SEEK_END);
            bytes = size_t(std::ftell(f));
            std::fclose(f);
        }
    }
    StoredFile(const StoredFile&) = delete;
    StoredFile& operator=(const StoredFile&) = delete;
    ~StoredFile()
    {
        std::remove(path.c_str());
        std::remove(raw.c_str());
    }
};

// The bytes written to a new file in 64 KB blocks, as a plain program
// writes them; with `flushed`, written out to the disk (fsync) before the
// file is closed, as a save does.
inline void WriteRaw(const std::string& path, const std::vector<uint8_t>& data,
                     bool flushed = false)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    for (size_t at = 0; at < data.size(); at += 65536)
        if (::write(fd, data.data() + at, std::min<size_t>(65536, data.size() - at)) < 0) break;
    if (flushed) (void)::fsync(fd);
    ::close(fd);
}

// The file's first data.size() bytes read in 64 KB blocks.
inline void ReadRaw(const std::string& path, std::vector<uint8_t>& data)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    for (size_t at = 0; at < data.size(); at += 65536)
        if (::read(fd, data.data() + at, std::min<size_t>(65536, data.size() - at)) < 0) break;
    ::close(fd);
}

// The file's pages written out and dropped from the page cache, so that
// the next read comes from the disk (false where the system keeps them).
inline bool DropFromCache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool dropped =
        ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

} // namespace VexaBench
