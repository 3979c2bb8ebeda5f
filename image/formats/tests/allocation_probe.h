#pragma once
// The largest single allocation made while a probe lives, to show that a
// reader refuses a header that declares a huge image before it sizes
// anything from it. Under AddressSanitizer every allocation is seen through
// its allocation hooks; elsewhere the growth of the process's peak resident
// memory stands in for it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define FORMATS_TEST_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FORMATS_TEST_ALLOCATION_HOOKS 1
#endif
#endif

#if FORMATS_TEST_ALLOCATION_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace formatstest {

class AllocationProbe
{
public:
    AllocationProbe()
    {
#if FORMATS_TEST_ALLOCATION_HOOKS
        // The sanitizer keeps a few hook pairs for the process: install once.
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        m_hooked = installed;
        LargestSeen().store(0);
        Armed().store(true);
#endif
        m_peakBefore = PeakResidentBytes();
    }
    ~AllocationProbe()
    {
#if FORMATS_TEST_ALLOCATION_HOOKS
        Armed().store(false);
#endif
    }
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // The largest allocation since the probe was made, or (without hooks)
    // how far the peak resident memory grew.
    uint64_t Largest() const
    {
        if (m_hooked) return LargestSeen().load();
        const uint64_t now = PeakResidentBytes();
        return now > m_peakBefore ? now - m_peakBefore : 0;
    }

private:
    static std::atomic<uint64_t>& LargestSeen()
    {
        static std::atomic<uint64_t> largest{0};
        return largest;
    }
    static std::atomic<bool>& Armed()
    {
        static std::atomic<bool> armed{false};
        return armed;
    }
    static void OnMalloc(const volatile void*, size_t size)
    {
        if (!Armed().load(std::memory_order_relaxed)) return;
        uint64_t seen = LargestSeen().load(std::memory_order_relaxed);
        while (size > seen && !LargestSeen().compare_exchange_weak(seen, size)) {
        }
    }
    static void OnFree(const volatile void*) {}

    // VmHWM of /proc/self/status in bytes (0 when it cannot be read).
    static uint64_t PeakResidentBytes()
    {
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            if (key == "VmHWM:") {
                uint64_t kb = 0;
                status >> kb;
                return kb * 1024;
            }
            status.ignore(4096, '\n');
        }
        return 0;
    }

    bool m_hooked = false;
    uint64_t m_peakBefore = 0;
};

} // namespace formatstest
