#pragma once
// Formats of exchanged data, shared by the clipboard and drag and drop.

#include <cstdint>

namespace SV {

constexpr uint32_t FORMAT_STRING = 1;      // text/plain
constexpr uint32_t FORMAT_BITMAP = 2;      // image/png, image/bmp
constexpr uint32_t FORMAT_GDIMETAFILE = 3; // image/x-emf, image/x-wmf
constexpr uint32_t FORMAT_PRIVATE = 4;
constexpr uint32_t FORMAT_FILE = 5; // a list of files (text/uri-list)
// Numbers of registered formats start here.
constexpr uint32_t FORMAT_FIRST_REGISTERED = 100;

} // namespace SV
