// The receiving end of the hand-over from a later start of the program
// (message 0x501): the command line it left in the single-instance block
// becomes the window library's application events.

#include "base/version.h"
#include "framework/app/single_instance_block.h"
#include "framework/app/x_app.h"
#include "platform/win/file.h"
#include "platform/win/file_mapping.h"

#include <cstring>

namespace SingleInstanceBlock {

namespace {
void Put32(unsigned char* p, uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        p[b] = static_cast<unsigned char>(v >> (8 * b));
}
uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

void WriteArgs(unsigned char* block, int argc, const char* const* argv)
{
    const int count = argc < 0 ? 0 : (argc > int(kSlotCount) ? int(kSlotCount) : argc);
    for (int i = 0; i < count; ++i) {
        unsigned char* slot = block + kArgsOffset + kSlotSize * size_t(i);
        const char* arg = argv && argv[i] ? argv[i] : "";
        const size_t length = strnlen(arg, kSlotSize - 1);
        std::memcpy(slot, arg, length);
        slot[length] = 0;
    }
    Put32(block + kCountOffset, static_cast<uint32_t>(count));
}

std::vector<std::string> ReadArgs(const unsigned char* block)
{
    const int32_t stored = static_cast<int32_t>(Get32(block + kCountOffset));
    const size_t count =
        stored < 0 ? 0 : (size_t(stored) > kSlotCount ? kSlotCount : size_t(stored));
    std::vector<std::string> args;
    args.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const char* slot = reinterpret_cast<const char*>(block + kArgsOffset + kSlotSize * i);
        args.emplace_back(slot, strnlen(slot, kSlotSize));
    }
    return args;
}

uint32_t ReadMainWindow(const unsigned char* block)
{
    return Get32(block + kMainWindowOffset);
}

void WriteMainWindow(unsigned char* block, uint32_t hWnd)
{
    Put32(block + kMainWindowOffset, hWnd);
}

} // namespace SingleInstanceBlock

namespace {
// The user event that opens a handed-over command line.
constexpr uint32_t kHandedOverEvent = 0x501;
} // namespace

unsigned short XApp::DispatchAppEvents()
{
    const SV::String title = XVersion::SoftwareTitle();
    const Win::HANDLE mapping = Win::CreateFileMappingA(
        Win::PAGING_FILE, nullptr, Win::PAGE_READWRITE, 0, SingleInstanceBlock::kSize, title);
    if (!mapping) return 0;
    const void* view = Win::MapViewOfFile(mapping, Win::FILE_MAP_READ, 0, 0, 0);
    if (!view) {
        Win::CloseHandle(mapping);
        return 0;
    }
    // The block is read, never cleared: the sender owns its contents.
    std::vector<std::string> args =
        SingleInstanceBlock::ReadArgs(static_cast<const unsigned char*>(view));
    Win::UnmapViewOfFile(view);
    Win::CloseHandle(mapping);
    // The program and the switches are no files.
    unsigned short names = 0;
    for (size_t i = 1; i < args.size(); ++i)
        if (IsFileArgument(args[i].c_str())) ++names;
    // Answered first: opening may ask, and the later start waits for the
    // answer.
    if (names) {
        m_handedOver.push_back(std::move(args));
        PostUserEvent(kHandedOverEvent, nullptr);
    }
    return names;
}

void XApp::UserEvent(uint32_t event, void* data)
{
    if (event != kHandedOverEvent || m_handedOver.empty()) {
        SV::MDIApplication::UserEvent(event, data);
        return;
    }
    std::vector<std::string> args = std::move(m_handedOver.front());
    m_handedOver.erase(m_handedOver.begin());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    Application::DispatchAppEvents(static_cast<int>(args.size()), argv.data());
}
