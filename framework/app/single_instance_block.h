#pragma once
// The block in which a later start of the program hands its command line to
// the running instance: the main window's handle, 256 argument slots of 256
// bytes and the argument count, little-endian, 65,544 bytes in all. Its
// name is the software title.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SingleInstanceBlock {

constexpr size_t kSize = 65544;
constexpr size_t kMainWindowOffset = 0;
constexpr size_t kArgsOffset = 4;
constexpr size_t kSlotSize = 256;
constexpr size_t kSlotCount = 256;
constexpr size_t kCountOffset = 65540;

// Writes the command line: at most 256 arguments, each cut to 255
// characters and terminated, and their count.
void WriteArgs(unsigned char* block, int argc, const char* const* argv);
// Reads the arguments back. The count is taken as 0..256 whatever the block
// holds, and no slot is read past its 256 bytes, even when it lacks its
// terminating NUL.
std::vector<std::string> ReadArgs(const unsigned char* block);

uint32_t ReadMainWindow(const unsigned char* block);
void WriteMainWindow(unsigned char* block, uint32_t hWnd);

} // namespace SingleInstanceBlock
