#include "app/single_instance.h"

#include "framework/app/single_instance_block.h"
#include "framework/x_ids.h"
#include "platform/sv/instance_server.h"
#include "platform/win/file.h"
#include "platform/win/file_mapping.h"
#include "platform/win/instance_channel.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The arguments as the running instance must read them: a file named
// relative to this start's working folder is named from the root, since
// the running instance works in a folder of its own (where the same name
// may be another file or none). Switches and the program stay as given.
std::vector<std::string> ArgsForHandOver(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (i > 0 && !arg.empty() && arg[0] != '-' && arg[0] != '/') {
            std::error_code error;
            const std::filesystem::path full = std::filesystem::absolute(arg, error);
            if (!error) arg = full.lexically_normal().string();
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace

SingleInstance::SingleInstance(const SV::String& title)
    : title_(title), lock_(std::make_unique<Win::InstanceLock>())
{
}

SingleInstance::~SingleInstance()
{
    End();
}

std::string SingleInstance::RuntimePath(const char* suffix) const
{
    return runtime_ + "/" + title_.GetStr() + suffix;
}

std::string SingleInstance::GetSocketPath() const
{
    return RuntimePath(".socket");
}

SingleInstance::Role SingleInstance::Begin(int argc, char** argv)
{
    End();
    failure_.clear();
    runtime_ = Win::RuntimeFolder();
    if (title_.Len() == 0) {
        failure_ = "the program has no title to name its single-instance block after";
        return role_ = ROLE_FAILED;
    }
    if (runtime_.empty()) {
        failure_ = "no private runtime folder: $XDG_RUNTIME_DIR is not a folder of this user "
                   "alone, and none can be made in the temporary folder";
        return role_ = ROLE_FAILED;
    }
    // A running instance that ends while a later start waits for it leaves
    // the lock free: the later start then runs the program itself.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (lock_->TryAcquire(RuntimePath(".lock")))
            return role_ = BecomeFirst() ? ROLE_FIRST : ROLE_FAILED;
        if (lock_->GetError() != EWOULDBLOCK) {
            failure_ = "the lock file " + RuntimePath(".lock") +
                       " cannot be made: " + std::strerror(lock_->GetError());
            return role_ = ROLE_FAILED;
        }
        const HandOverResult result = HandOver(argc, argv);
        if (result == HANDOVER_DONE) return role_ = ROLE_HANDED_OVER;
        if (result == HANDOVER_REFUSED) return role_ = ROLE_FAILED;
    }
    failure_ = "Vexa is running already but does not answer (" + GetSocketPath() + ")";
    return role_ = ROLE_FAILED;
}

namespace {

// The system's reason for the last failed call of the stand-ins (an object
// of another owner or open to others is refused as access denied).
std::string Reason(int err)
{
    if (Win::GetLastError() == Win::ERROR_ACCESS_DENIED) return std::strerror(EACCES);
    if (err) return std::strerror(err);
    return "error " + std::to_string(Win::GetLastError());
}

} // namespace

bool SingleInstance::BecomeFirst()
{
    // A block left by a crashed instance is simply taken over.
    errno = 0;
    mapping_ = Win::CreateFileMappingA(Win::PAGING_FILE, nullptr, Win::PAGE_READWRITE, 0,
                                       SingleInstanceBlock::kSize, title_);
    if (!mapping_ && Win::GetLastError() == Win::ERROR_INVALID_PARAMETER) {
        // A block of another size under our name: replace it.
        Win::DeleteFileMappingName(title_);
        errno = 0;
        mapping_ = Win::CreateFileMappingA(Win::PAGING_FILE, nullptr, Win::PAGE_READWRITE, 0,
                                           SingleInstanceBlock::kSize, title_);
    }
    const std::string where =
        "the single-instance block /dev/shm" + Win::FileMappingSystemName(title_);
    if (!mapping_) {
        failure_ = where + " cannot be made: " + Reason(errno);
        return false;
    }
    errno = 0;
    block_ = static_cast<unsigned char*>(
        Win::MapViewOfFile(mapping_, Win::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!block_) {
        failure_ = where + " cannot be mapped: " + Reason(errno);
        Win::CloseHandle(mapping_);
        mapping_ = 0;
        return false;
    }
    std::memset(block_, 0, SingleInstanceBlock::kSize);
    return true;
}

bool SingleInstance::SetMainWindow(uint32_t hWnd)
{
    if (role_ != ROLE_FIRST || !block_) return false;
    SingleInstanceBlock::WriteMainWindow(block_, hWnd);
    return true;
}

bool SingleInstance::StartServing()
{
    if (role_ != ROLE_FIRST) return false;
    if (!server_) server_ = std::make_unique<SV::InstanceServer>();
    return server_->IsListening() || server_->Start(GetSocketPath());
}

SingleInstance::HandOverResult SingleInstance::HandOver(int argc, char** argv)
{
    Win::InstanceLock handOver;
    if (!handOver.Acquire(RuntimePath(".handover.lock"), kAnswerTimeoutMs)) return HANDOVER_RETRY;
    const std::vector<std::string> args = ArgsForHandOver(argc, argv);
    std::vector<const char*> names;
    for (const std::string& arg : args)
        names.push_back(arg.c_str());
    // The running instance may still be starting: wait until its block
    // names its main window and its socket answers.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(kReadyTimeoutMs);
    for (;;) {
        Win::InstanceLock probe;
        if (probe.TryAcquire(RuntimePath(".lock"))) return HANDOVER_RETRY; // it is gone
        probe.Release();
        Win::HANDLE mapping = Win::OpenFileMappingA(Win::FILE_MAP_ALL_ACCESS, 0, title_);
        uint32_t hWnd = 0;
        if (!mapping) {
            // The holder of the lock made its block at once, so a block that
            // is missing was taken away (a cleaner of /dev/shm, the end of a
            // login session): the running instance, asked over its socket,
            // names its window, and a block made anew carries the files to
            // it (it reads the block by name at each hand-over).
            int32_t window = 0;
            const bool answered =
                Win::SendInstanceMessage(
                    GetSocketPath(), Win::InstanceMessage{0, SV::INSTANCE_MSG_MAIN_WINDOW, 0, 0},
                    window, kBlockGoneAnswerMs) &&
                window != 0;
            if (answered) {
                errno = 0;
                mapping = Win::CreateFileMappingA(Win::PAGING_FILE, nullptr, Win::PAGE_READWRITE, 0,
                                                  SingleInstanceBlock::kSize, title_);
                if (!mapping) {
                    failure_ = "Vexa is running already, but its single-instance block /dev/shm" +
                               Win::FileMappingSystemName(title_) +
                               " has gone and cannot be made anew: " + Reason(errno);
                    return HANDOVER_REFUSED;
                }
                hWnd = uint32_t(window);
            } else if (std::chrono::steady_clock::now() - start >=
                       std::chrono::milliseconds(kBlockGoneAnswerMs)) {
                failure_ = "Vexa is running already (it holds " + RuntimePath(".lock") +
                           "), but its single-instance block /dev/shm" +
                           Win::FileMappingSystemName(title_) +
                           " has gone and it does not answer on " + GetSocketPath() +
                           ": open the files in the running Vexa, or end it and start again";
                return HANDOVER_REFUSED;
            }
        }
        unsigned char* block = mapping ? static_cast<unsigned char*>(Win::MapViewOfFile(
                                             mapping, Win::FILE_MAP_ALL_ACCESS, 0, 0, 0))
                                       : nullptr;
        if (block && hWnd) SingleInstanceBlock::WriteMainWindow(block, hWnd);
        hWnd = block ? SingleInstanceBlock::ReadMainWindow(block) : 0;
        bool sent = false;
        if (hWnd) {
            SingleInstanceBlock::WriteArgs(block, int(names.size()), names.data());
            Win::InstanceMessage restore{hWnd, SV::INSTANCE_MSG_RESTORE, SV::INSTANCE_RESTORE_PARAM,
                                         0};
            int32_t result = 0;
            if (Win::SendInstanceMessage(GetSocketPath(), restore, result, kReadyTimeoutMs)) {
                Win::InstanceMessage open{hWnd, WM_INSTANCE_OPEN, 0, 0};
                // Sent once only: the files must not arrive twice.
                Win::SendInstanceMessage(GetSocketPath(), open, result, kAnswerTimeoutMs);
                sent = true;
            }
        }
        if (block) Win::UnmapViewOfFile(block);
        if (mapping) Win::CloseHandle(mapping);
        if (sent) return HANDOVER_DONE;
        if (std::chrono::steady_clock::now() >= deadline) return HANDOVER_RETRY;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void SingleInstance::End()
{
    if (server_) server_->Stop();
    server_.reset();
    if (block_) Win::UnmapViewOfFile(block_);
    block_ = nullptr;
    if (mapping_) Win::CloseHandle(mapping_);
    mapping_ = 0;
    if (role_ == ROLE_FIRST) Win::DeleteFileMappingName(title_);
    if (lock_) lock_->Release();
    role_ = ROLE_FAILED;
}
