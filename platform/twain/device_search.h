#pragma once
// SANE's list of devices made on a worker thread of its own, so that
// looking for scanners (which loads every SANE backend, with waits of up to
// a second in some of them) keeps nobody waiting. The worker initialises
// SANE, lists the devices, copies their names and leaves SANE again; while
// it runs it owns every SANE call of the process, so the manager waits for
// it (Wait) before a SANE call of its own.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class DeviceSearch
{
public:
    struct Found
    {
        std::string name;
        std::string vendor;
        std::string model;
    };

    DeviceSearch() = default;
    // Waits for a search that still runs.
    ~DeviceSearch();
    DeviceSearch(const DeviceSearch&) = delete;
    DeviceSearch& operator=(const DeviceSearch&) = delete;

    // Starts the search; false when no thread could be started (then
    // nothing was looked for).
    bool Start();
    bool IsRunning() const { return m_state.load(std::memory_order_acquire) == RUNNING; }
    bool IsDone() const { return m_state.load(std::memory_order_acquire) == DONE; }
    // Waits until the search has ended.
    void Wait();
    // The devices found, in SANE's order; read them after the search has
    // ended (IsDone or Wait).
    const std::vector<Found>& Devices() const { return m_found; }

private:
    enum State : int
    {
        IDLE,
        RUNNING,
        DONE,
    };
    void Run();

    std::atomic<int> m_state{IDLE};
    std::vector<Found> m_found;
    std::thread m_thread;
};
