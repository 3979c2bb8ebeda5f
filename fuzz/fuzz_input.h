#pragma once
// The fuzz targets hand their input to the readers as a file, as the program
// reads an evaluation: a file of this process's own in the temporary folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// TMPDIR (or /tmp) / <target>.<process id><ext>
inline std::string FuzzInputPath(const char* target, const char* ext = "")
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + target + "." + std::to_string(getpid()) +
           ext;
}

// The input written whole to path; false when the file cannot be made. The
// bytes go over the old ones and the file is then cut to their size: a file
// truncated to nothing and written again is flushed to the disk when it is
// closed, which would make every run wait for the disk.
inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = true;
    for (size_t done = 0; written && done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
        written = n > 0;
        if (written) done += size_t(n);
    }
    written = written && ftruncate(fd, off_t(size)) == 0;
    return close(fd) == 0 && written;
}
