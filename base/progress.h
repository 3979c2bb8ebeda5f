#pragma once
// Progress and cancellation of long operations on the GUI thread. An
// operation gets an XProgress handle for one level (up to three nest), sets
// its position after each step and stops when a call returns false: the
// user pressed Cancel. Between steps the event loop handles pending input,
// so the user interface stays alive and the Cancel button can be pressed.
//
// ProgressLevels is the logic of the levels (maximum, step, shown bar
// position, the cancelled flag that is never cleared); the dialog that shows
// them (ProgressDialog) draws through its display operations.

#include "platform/sv/sv_string.h"

#include <cstdint>

class ProgressLevels;
class XProgress;

// Installed once by the application; XProgress's static functions forward to it.
class ProgressFactory
{
public:
    virtual ~ProgressFactory();
    virtual XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned int flags);
    virtual bool EndProgress(XProgress* progress);
    virtual void SetStatusText(const SV::String& text);
};

class XProgress
{
    friend class ProgressLevels;
    friend class ProgressDialog;

public:
    XProgress& operator=(const XProgress& other) = default;

    // Level operations; nothing (0, false) once the level no longer exists.
    int32_t GetMaximum() const;
    void SetText(const SV::String& text);
    void SetMaximum(int32_t maximum);
    // False once the user has cancelled.
    bool SetValue(int32_t value);
    bool IncrProgress(int32_t delta);
    bool Progress(int32_t value);

    // Deletes the factory installed before and installs this one (owned).
    static void SetFactory(ProgressFactory* factory);
    static XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned int flags);
    static bool EndProgress(XProgress* progress);
    static void SetStatusText(const SV::String& text);

    ProgressLevels* GetDialog() const { return m_dialog; }
    int GetLevel() const { return m_level; }

private:
    XProgress(ProgressLevels* dialog, int level) : m_dialog(dialog), m_level(level) {}
    ~XProgress() = default;

    ProgressLevels* m_dialog;
    int m_level;
    static ProgressFactory* _factory;
};

class ProgressLevels
{
public:
    static constexpr int MAX_LEVELS = 3;
    static constexpr short GROWING = 0x10; // each Progress call raises the maximum

    struct Entry
    {
        short flags = 0;
        int32_t maximum = 100;
        int32_t position = 0;
        int32_t step = 1;
        short shown = 0;
        uint16_t barMax = 100;
    };

    ProgressLevels() = default;
    ProgressLevels(const ProgressLevels&) = delete;
    ProgressLevels& operator=(const ProgressLevels&) = delete;
    virtual ~ProgressLevels();

    // A new innermost level (the caller hands the handle to PopProgress);
    // null when three levels are in use.
    XProgress* PushProgress(const SV::String& text, int32_t maximum, short flags);
    // Removes the innermost level, whichever handle is given, and deletes the
    // handle; nothing at all without levels.
    void PopProgress(XProgress* handle);

    // A null handle selects the innermost level; a handle of another dialog
    // or of a removed level selects nothing.
    int32_t GetProgressMaximum(const XProgress* handle) const;
    void SetMessage(const SV::String& text, XProgress* handle);
    void SetProgressMaximum(int32_t maximum, XProgress* handle);
    // Position, then pending input is handled on every call.
    void SetProgressPos(int32_t value, XProgress* handle);
    void IncProgressPos(int32_t delta, XProgress* handle);
    // Position; pending input only when the bar moved. False once cancelled.
    bool Progress(int32_t value, XProgress* handle);

    void SetAbortable(bool abortable);
    bool IsAbortable() const { return m_abortable; }
    // Sets the cancelled flag when Cancel is enabled; returns the flag.
    bool Cancel();
    bool IsCancelled() const { return m_cancelled; }
    int NumProgresses() const { return m_count; }
    const Entry* GetEntry(int level) const;

protected:
    // The user pressed Cancel: the flag is set for good.
    void CancelHdl() { m_cancelled = true; }

    // Display of the levels; the logic alone shows nothing.
    virtual void ShowLevel(int level, const SV::String& text);
    virtual void HideLevel(int level);
    virtual void LayoutFor(int levels);
    virtual void ShowText(int level, const SV::String& text);
    virtual void ShowBarRange(int level, uint16_t maximum);
    virtual void ShowBarPos(int level, uint16_t position);
    virtual void EnableCancel(bool enable);

    // The event loop: whether input is pending, and one batch of it handled
    // (false when the application is quitting). AnyInput reports nothing
    // once a loop of the two has run for a time slice, so the loop ends even
    // while input keeps arriving.
    virtual bool AnyInput();
    virtual bool Reschedule();

private:
    Entry* select(const XProgress* handle) const;
    int levelOf(const XProgress* handle) const;
    void setMaximum(int level, int32_t maximum);
    bool setPosition(int level, int32_t value);
    void processInput(bool stopWhenQuitting);

    Entry* m_levels[MAX_LEVELS] = {};
    int m_count = 0;
    bool m_cancelled = false;
    bool m_abortable = true;
};
