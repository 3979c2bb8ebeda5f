/*
 * Tracks nested progress levels and a shared cancelled flag, and lets long operations report to
 * them through handles. A handle holds only a dialog pointer and a level index, so its methods
 * forward to ProgressLevels, where levelOf finds the entry. setMaximum scales the maximum to a
 * small bar range, and setPosition redraws only when the scaled position changes. Position updates
 * can then run the event loop, where a click on Cancel sets the flag that the caller gets back as
 * false. Beginning and ending an operation goes to the installed factory and gives null or false
 * without one.
 */
#include "base/progress.h"

#include "platform/sv/application.h"

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------- factory

ProgressFactory::~ProgressFactory() = default;

XProgress* ProgressFactory::BeginProgress(const SV::String&, int32_t, unsigned int)
{
    return nullptr;
}

bool ProgressFactory::EndProgress(XProgress*)
{
    return false;
}

void ProgressFactory::SetStatusText(const SV::String&) {}

// ---------------------------------------------------------------- XProgress

ProgressFactory* XProgress::_factory = nullptr;

int32_t XProgress::GetMaximum() const
{
    return m_dialog ? m_dialog->GetProgressMaximum(this) : 0;
}

void XProgress::SetText(const SV::String& text)
{
    if (m_dialog) m_dialog->SetMessage(text, this);
}

void XProgress::SetMaximum(int32_t maximum)
{
    if (m_dialog) m_dialog->SetProgressMaximum(maximum, this);
}

bool XProgress::SetValue(int32_t value)
{
    if (!m_dialog) return false;
    m_dialog->SetProgressPos(value, this);
    // Read after SetProgressPos has handled pending input, so a Cancel click during this very step
    // already counts.
    return !m_dialog->IsCancelled();
}

bool XProgress::IncrProgress(int32_t delta)
{
    if (!m_dialog) return false;
    m_dialog->IncProgressPos(delta, this);
    return !m_dialog->IsCancelled();
}

bool XProgress::Progress(int32_t value)
{
    return m_dialog ? m_dialog->Progress(value, this) : false;
}

void XProgress::SetFactory(ProgressFactory* factory)
{
    // The test keeps a repeated install of the same factory from deleting the object that stays in
    // use. Null removes the factory.
    if (_factory != factory) delete _factory;
    _factory = factory;
}

XProgress* XProgress::BeginProgress(const SV::String& text, int32_t maximum, unsigned int flags)
{
    return _factory ? _factory->BeginProgress(text, maximum, flags) : nullptr;
}

bool XProgress::EndProgress(XProgress* progress)
{
    return _factory ? _factory->EndProgress(progress) : false;
}

void XProgress::SetStatusText(const SV::String& text)
{
    if (_factory) _factory->SetStatusText(text);
}

// ---------------------------------------------------------------- levels

ProgressLevels::~ProgressLevels()
{
    for (int i = 0; i < m_count; ++i)
        delete m_levels[i];
}

void ProgressLevels::ShowLevel(int, const SV::String&) {}
void ProgressLevels::HideLevel(int) {}
void ProgressLevels::LayoutFor(int) {}
void ProgressLevels::ShowText(int, const SV::String&) {}
void ProgressLevels::ShowBarRange(int, uint16_t) {}
void ProgressLevels::ShowBarPos(int, uint16_t) {}
void ProgressLevels::EnableCancel(bool) {}

bool ProgressLevels::AnyInput()
{
    return SV::Application::AnyInput(SV::INPUT_ANY);
}

bool ProgressLevels::Reschedule()
{
    return SV::Application::Reschedule();
}

void ProgressLevels::processInput(bool stopWhenQuitting)
{
    // With stopWhenQuitting the loop ends as soon as Reschedule returns false; otherwise it runs
    // until AnyInput finds nothing more.
    while (AnyInput())
        if (!Reschedule() && stopWhenQuitting) break;
}

XProgress* ProgressLevels::PushProgress(const SV::String& text, int32_t maximum, short flags)
{
    if (m_count >= MAX_LEVELS) return nullptr;
    const int i = m_count++;
    m_levels[i] = new Entry;
    m_levels[i]->flags = flags;
    // ShowLevel comes first because the dialog creates there the controls that ShowText and
    // ShowBarRange fill.
    ShowLevel(i, text);
    ShowText(i, text);
    setMaximum(i, maximum);
    LayoutFor(i + 1);
    return new XProgress(this, i);
}

void ProgressLevels::PopProgress(XProgress* handle)
{
    if (m_count == 0) return;
    const int i = --m_count;
    HideLevel(i);
    delete m_levels[i];
    m_levels[i] = nullptr;
    LayoutFor(m_count);
    delete handle;
}

int ProgressLevels::levelOf(const XProgress* handle) const
{
    // Without levels this gives -1, so a null handle then selects nothing.
    if (!handle) return m_count - 1;
    if (handle->m_dialog != this || handle->m_level < 0 || handle->m_level >= m_count) return -1;
    return handle->m_level;
}

ProgressLevels::Entry* ProgressLevels::select(const XProgress* handle) const
{
    const int i = levelOf(handle);
    return i >= 0 ? m_levels[i] : nullptr;
}

const ProgressLevels::Entry* ProgressLevels::GetEntry(int level) const
{
    return level >= 0 && level < m_count ? m_levels[level] : nullptr;
}

void ProgressLevels::setMaximum(int level, int32_t maximum)
{
    Entry& e = *m_levels[level];
    e.maximum = maximum;
    // Keeps the bar range below 500: a maximum of 499 has step 1 and range 499, a maximum of 1000
    // has step 4 and range 250. The step is at least 1, as setPosition divides by it.
    e.step = maximum > 250 ? maximum / 250 : 1;
    const int32_t range = std::clamp<int32_t>(maximum / e.step, 0, 0xFFFF);
    e.barMax = static_cast<uint16_t>(range);
    ShowBarRange(level, e.barMax);
    setPosition(level, std::min(e.position, e.maximum));
}

bool ProgressLevels::setPosition(int level, int32_t value)
{
    Entry& e = *m_levels[level];
    e.position = std::min(value, e.maximum);
    // Rounds to the nearest bar step: with step 4, position 9 gives 2 and position 10 gives 3. The
    // sum is 64-bit because a position near INT32_MAX plus half a step would overflow.
    const int64_t s = (static_cast<int64_t>(e.position) + e.step / 2) / e.step;
    if (s == e.shown) return false;
    e.shown = static_cast<short>(s);
    ShowBarPos(level, static_cast<uint16_t>(std::clamp<int64_t>(s, 0, 0xFFFF)));
    return true;
}

int32_t ProgressLevels::GetProgressMaximum(const XProgress* handle) const
{
    const Entry* e = select(handle);
    return e ? e->maximum : 0;
}

void ProgressLevels::SetMessage(const SV::String& text, XProgress* handle)
{
    const int i = levelOf(handle);
    if (i >= 0) ShowText(i, text);
}

void ProgressLevels::SetProgressMaximum(int32_t maximum, XProgress* handle)
{
    const int i = levelOf(handle);
    if (i >= 0) setMaximum(i, maximum);
}

void ProgressLevels::SetProgressPos(int32_t value, XProgress* handle)
{
    const int i = levelOf(handle);
    if (i >= 0) setPosition(i, value);
    processInput(true);
}

void ProgressLevels::IncProgressPos(int32_t delta, XProgress* handle)
{
    const int i = levelOf(handle);
    if (i >= 0) {
        // Added in 64 bits so that a large delta cannot wrap; setPosition then caps the result, so
        // 90 plus 20 with a maximum of 100 ends at 100.
        const int64_t v = static_cast<int64_t>(m_levels[i]->position) + delta;
        setPosition(i, static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
    }
    processInput(true);
}

bool ProgressLevels::Progress(int32_t value, XProgress* handle)
{
    if (m_cancelled) return false;
    const int i = levelOf(handle);
    if (i < 0) return false;
    Entry& e = *m_levels[i];
    // A growing level ignores the value passed in and raises maximum and position by one: 100 and
    // 0 become 101 and 1. At INT32_MAX one more would overflow.
    if (e.flags & GROWING) {
        if (e.maximum == INT32_MAX) return false;
        setMaximum(i, e.maximum + 1);
        value = e.position + 1;
    }
    if (setPosition(i, value))
        processInput(false); // the bar moved: let the user interface catch up
    return !m_cancelled;
}

void ProgressLevels::SetAbortable(bool abortable)
{
    m_abortable = abortable;
    EnableCancel(abortable);
}

bool ProgressLevels::Cancel()
{
    if (m_abortable) m_cancelled = true;
    return m_cancelled;
}
