#pragma once
// The fuzz targets hand their input to the readers as a file, as the program
// reads an evaluation: a file of this process's own in the temporary folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// TMPDIR (or /tmp) / <target>.<process id><ext>
inline std::string FuzzInputPath(const char* target, const char* ext = "")
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + target + "." + std::to_string(getpid()) +
           ext;
}

// The input written whole to path; false when the file cannot be made.
inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}
