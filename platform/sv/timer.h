#pragma once
// Timers of the SV layer. A Timer fires once after its timeout (Start
// again for another round); an AutoTimer repeats until stopped. The
// handler is called from the event loop with the timer as its argument.

#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

namespace SV {

struct TimerData;

class Timer
{
public:
    Timer();
    // A copy has the same timeout and handler; it is not running.
    Timer(const Timer& rTimer);
    Timer& operator=(const Timer& rTimer);
    virtual ~Timer();

    // Called when the time is up; calls the handler with this timer. A
    // handler may restart, stop or delete the timer.
    virtual void Timeout();

    // Starts the timer (again from the full timeout when it is running).
    // Without an event loop nothing happens and the timer stays inactive.
    void Start();
    void Stop();
    bool IsActive() const;

    // Milliseconds; the default is 1.
    void SetTimeout(uint32_t nTimeout);
    uint32_t GetTimeout() const;

    void SetTimeoutHdl(const Link& rLink);
    const Link& GetTimeoutHdl() const;

protected:
    void ImplSetRepeat(bool bRepeat);

private:
    void ImplFire();
    std::unique_ptr<TimerData> mpData;
};

// Repeats every timeout until stopped.
class AutoTimer : public Timer
{
public:
    AutoTimer();
    AutoTimer(const AutoTimer& rTimer);
    AutoTimer& operator=(const AutoTimer& rTimer);
};

} // namespace SV
