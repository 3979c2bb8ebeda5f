/*
 * Joins a dialog window with the level logic of ProgressLevels, which calls the protected
 * overrides whenever a level, text or bar changes. Numbers and flags stay in the base class; only
 * the controls live here.
 */
#pragma once
// The small modeless dialog that shows up to three progress levels, each a
// text and a bar, above a Cancel button.

#include "base/progress.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/progress_bar.h"

class ProgressDialog : public SV::ModelessDialog, public ProgressLevels, public SV::LinkHdl
{
public:
    struct ProgressEntry
    {
        ProgressEntry(SV::Window* parent) : text(parent, 0), bar(parent, 0) {}
        SV::FixedText text;
        SV::ProgressBar bar;
    };

    explicit ProgressDialog(SV::Window* parent);
    // The dialog with one level.
    ProgressDialog(SV::Window* parent, const SV::String& text, int32_t maximum, short flags);
    ~ProgressDialog() override;

    SV::CancelButton& GetCancelButton() { return m_cancel; }
    const ProgressEntry* GetProgressEntry(int level) const
    {
        return level >= 0 && level < MAX_LEVELS ? m_entries[level] : nullptr;
    }

protected:
    void ShowLevel(int level, const SV::String& text) override;
    void HideLevel(int level) override;
    void LayoutFor(int levels) override;
    void ShowText(int level, const SV::String& text) override;
    void ShowBarRange(int level, uint16_t maximum) override;
    void ShowBarPos(int level, uint16_t position) override;
    void EnableCancel(bool enable) override;

private:
    void Init();
    // Target of the button's click link. It hides the base function of the same name, which
    // therefore has to be called with its class name.
    int32_t CancelHdl(void*);

    SV::CancelButton m_cancel;
    // Owned controls by level; null where no level is shown, which the display overrides test
    // before drawing.
    ProgressEntry* m_entries[MAX_LEVELS] = {};
};
