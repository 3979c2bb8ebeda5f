#pragma once
// One running instance per user and desktop session. The first start holds
// a lock in the session's runtime folder, keeps the single-instance block
// (framework/single_instance_block.h) with its main window's handle and
// answers the messages of later starts on a local socket of the user. A
// later start writes its command line into the block, asks the first to
// restore its window, sends it message 0x501 and waits for the answer;
// hand-overs are serialised by a second lock, so that two later starts
// never write the block at the same time.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <string>

namespace SV {
class InstanceServer;
}
namespace Win {
class InstanceLock;
}

class SingleInstance
{
public:
    enum Role
    {
        ROLE_FAILED = 0,      // no runtime folder, lock, block or view
        ROLE_FIRST = 1,       // this process runs the program
        ROLE_HANDED_OVER = 2, // the command line went to the running one
    };

    explicit SingleInstance(const SV::String& title);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Decides the role. The first instance keeps the block mapped and
    // zeroed; a later one hands its command line over and keeps nothing.
    Role Begin(int argc, char** argv);
    // First instance: records the main window in the block.
    bool SetMainWindow(uint32_t hWnd);
    // First instance: answers later starts from now on; their window
    // messages wait until a message hook is installed.
    bool StartServing();
    // Stops answering, unmaps the block, removes its name and releases the
    // lock.
    void End();

    Role GetRole() const { return role_; }
    // Why Begin failed, for the user: what could not be made, where, and
    // the system's reason.
    const std::string& GetFailure() const { return failure_; }
    // The block's view while this is the first instance.
    unsigned char* GetBlock() const { return block_; }
    std::string GetSocketPath() const;

    // How long a later start waits for the running one to be ready and to
    // answer (milliseconds).
    static constexpr int kReadyTimeoutMs = 20000;
    static constexpr int kAnswerTimeoutMs = 120000;
    // How long a later start that finds the block gone waits for the
    // running instance to answer over its socket before it says so.
    static constexpr int kBlockGoneAnswerMs = 2000;

private:
    enum HandOverResult
    {
        HANDOVER_DONE,    // the running instance took the command line
        HANDOVER_RETRY,   // it ended, or did not get ready in time
        HANDOVER_REFUSED, // it cannot be reached: failure_ says why
    };
    bool BecomeFirst();
    HandOverResult HandOver(int argc, char** argv);
    std::string RuntimePath(const char* suffix) const;

    SV::String title_;
    std::string runtime_;
    std::string failure_;
    Role role_ = ROLE_FAILED;
    int32_t mapping_ = 0;
    unsigned char* block_ = nullptr;
    std::unique_ptr<Win::InstanceLock> lock_;
    std::unique_ptr<SV::InstanceServer> server_;
};
