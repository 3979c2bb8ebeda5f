// open(2) repeated while a signal interrupts it, for the file layers.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/types.h>

namespace Win {

inline int OpenRetry(const std::string& path, int flags, mode_t mode = 0666)
{
    int fd;
    do
        fd = open(path.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace Win
