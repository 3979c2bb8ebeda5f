#include "platform/sv/timer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace SV {

struct TimerData
{
    uint32_t nTimeout = 1;
    bool bRepeat = false;
    Link aHandler;
    // Made on the first Start, when an event loop exists; it belongs to the
    // toolkit application, so a timer that outlives the application (a
    // static one) finds it gone and stays quiet.
    QPointer<QTimer> pTimer;
    // Cleared by the destructor so that a handler that deletes its timer
    // ends the firing safely.
    bool* pAlive = nullptr;
};

Timer::Timer() : mpData(std::make_unique<TimerData>()) {}

Timer::Timer(const Timer& rTimer) : mpData(std::make_unique<TimerData>())
{
    mpData->nTimeout = rTimer.mpData->nTimeout;
    mpData->bRepeat = rTimer.mpData->bRepeat;
    mpData->aHandler = rTimer.mpData->aHandler;
}

Timer& Timer::operator=(const Timer& rTimer)
{
    if (this != &rTimer) {
        Stop();
        mpData->nTimeout = rTimer.mpData->nTimeout;
        mpData->bRepeat = rTimer.mpData->bRepeat;
        mpData->aHandler = rTimer.mpData->aHandler;
    }
    return *this;
}

Timer::~Timer()
{
    if (mpData->pAlive) *mpData->pAlive = false;
    delete mpData->pTimer.data();
}

void Timer::Timeout()
{
    mpData->aHandler.Call(this);
}

void Timer::ImplFire()
{
    bool bAlive = true;
    bool* pOuter = mpData->pAlive;
    mpData->pAlive = &bAlive;
    Timeout();
    if (bAlive)
        mpData->pAlive = pOuter;
    else if (pOuter)
        *pOuter = false;
}

void Timer::Start()
{
    if (!QCoreApplication::instance()) return;
    if (!mpData->pTimer) {
        QTimer* pTimer = new QTimer(QCoreApplication::instance());
        QObject::connect(pTimer, &QTimer::timeout, pTimer, [this] { ImplFire(); });
        mpData->pTimer = pTimer;
    }
    mpData->pTimer->setSingleShot(!mpData->bRepeat);
    mpData->pTimer->setTimerType(Qt::PreciseTimer);
    mpData->pTimer->start(static_cast<int>(std::min<uint32_t>(mpData->nTimeout, 0x7FFFFFFF)));
}

void Timer::Stop()
{
    if (mpData->pTimer) mpData->pTimer->stop();
}

bool Timer::IsActive() const
{
    return mpData->pTimer && mpData->pTimer->isActive();
}

void Timer::SetTimeout(uint32_t nTimeout)
{
    mpData->nTimeout = nTimeout;
    // A running timer runs on with the new time, counted from now.
    if (IsActive()) Start();
}

uint32_t Timer::GetTimeout() const
{
    return mpData->nTimeout;
}

void Timer::SetTimeoutHdl(const Link& rLink)
{
    mpData->aHandler = rLink;
}

const Link& Timer::GetTimeoutHdl() const
{
    return mpData->aHandler;
}

void Timer::ImplSetRepeat(bool bRepeat)
{
    mpData->bRepeat = bRepeat;
}

AutoTimer::AutoTimer()
{
    ImplSetRepeat(true);
}

AutoTimer::AutoTimer(const AutoTimer& rTimer) : Timer(rTimer) {}

AutoTimer& AutoTimer::operator=(const AutoTimer& rTimer)
{
    Timer::operator=(rTimer);
    return *this;
}

} // namespace SV
