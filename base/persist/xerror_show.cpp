// The message boxes of error and warning texts.
#include "base/persist/xerror.h"

#include "base/persist/file_problem.h"

#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/window.h"

namespace {

constexpr uint32_t kBoxStyle = 16;

// The main window when it exists and is visible, else none.
SV::Window* Parent()
{
    SV::WorkWindow* w = SV::Application::GetAppWindow();
    return w && w->IsVisible() ? w : nullptr;
}

XErrorHint g_hint = nullptr;

} // namespace

void SetXErrorHint(XErrorHint hint)
{
    g_hint = hint;
}

void ShowErrorMessage(const char* text)
{
    SV::ErrorBox(Parent(), kBoxStyle, SV::String(text)).Execute();
}

void ShowXErrorMessage(XERROR code, const char* name)
{
    const bool shown = TakeFileProblemShown(name);
    if (code == XERR_NONE || code == XERR_ABORTED || code == XERR_NOTPROCESSED) return;
    // A reader that refused a file's content says so in its own words, which
    // differ with the reader the open dialog's filter chose; what the file
    // itself shows is wrong with it (empty, truncated, not an image) is said
    // the same way whichever reader met it.
    switch (code) {
    case XERR_OPEN:
    case XERR_READ:
    case XERR_EOF:
    case XERR_BADDATA:
    case XERR_BADFORMAT:
    case XERR_UNKNOWNFORMAT: {
        // The reader has shown its own words about this file already.
        if (shown) return;
        const SV::String problem = DescribeFileProblem(name);
        if (!problem.IsEmpty()) {
            ShowErrorMessage(problem.GetStr());
            return;
        }
        break;
    }
    default:
        break;
    }
    SV::String text = GetXErrorMessage(code, name);
    if (g_hint) {
        SV::String hint = g_hint(code, name);
        if (!hint.IsEmpty()) {
            hint.ConvertLineEnd();
            text += SV::String("\n\n") + hint;
        }
    }
    ShowErrorMessage(text.GetStr());
}

void XErrorMessage(XERROR code, const char* name)
{
    ShowXErrorMessage(code, name);
}

void ShowXWarningMessage(XWARNING code, const char* name, const char* extra)
{
    SV::String text = GetXWarningMessage(code, name, extra);
    if (text.IsEmpty()) return;
    SV::WarningBox(Parent(), kBoxStyle, text).Execute();
}

void XWarningMessage(XWARNING code, const char* name)
{
    ShowXWarningMessage(code, name, nullptr);
}
