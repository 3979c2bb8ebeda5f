/*
 * Lists the SANE devices once on a worker thread. Start launches Run, which gathers into a local
 * list, moves it into the member and only then stores DONE with release order; the header's
 * acquire loads pair with that store, so a caller who sees DONE sees the whole list.
 */
#include "platform/twain/device_search.h"

#include <sane/sane.h>

#include <exception>

DeviceSearch::~DeviceSearch()
{
    Wait();
}

bool DeviceSearch::Start()
{
    // A finished search returns true here without running again.
    if (m_state.load() != IDLE) return true;
    m_state = RUNNING;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::exception&) {
        m_state = IDLE;
        return false;
    }
    return true;
}

void DeviceSearch::Wait()
{
    // Destroying a joinable std::thread would end the program.
    if (m_thread.joinable()) m_thread.join();
}

void DeviceSearch::Run()
{
    std::vector<Found> found;
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) == SANE_STATUS_GOOD) {
        const SANE_Device** list = nullptr;
        try {
            if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list)
                for (const SANE_Device** d = list; *d; ++d) {
                    if (!(*d)->name || !*(*d)->name) continue;
                    found.push_back({(*d)->name, (*d)->vendor ? (*d)->vendor : "",
                                     (*d)->model ? (*d)->model : ""});
                }
        } catch (const std::exception&) {
            // No memory for the names: what was copied is what was found.
        }
        // The list is SANE's until sane_exit: the names are copies.
        sane_exit();
    }
    m_found = std::move(found);
    m_state.store(DONE, std::memory_order_release);
}
