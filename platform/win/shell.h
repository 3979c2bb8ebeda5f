#pragma once
// Opening documents and addresses with the desktop's handler, as
// ShellExecuteA with the "open" verb does: the target goes to xdg-open as
// one argument of a started program, never through a shell, so no character
// of it can become a command.

#include "platform/win/win_types.h"

#include <cstdint>
#include <string>

namespace Win {

constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_RESTORE = 9;

// Results at or below 32 are errors.
constexpr intptr_t SE_ERR_FNF = 2; // file not found
constexpr intptr_t SE_ERR_PNF = 3; // path not found
constexpr intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr intptr_t SE_ERR_OOM = 8;      // out of memory
constexpr intptr_t SE_ERR_NOASSOC = 31; // no handler for the target

// Opens a file, folder or URL (a text with a scheme such as "https:" or
// "mailto:"). verb must be null, empty or "open" (others: SE_ERR_NOASSOC).
// parameters and directory are not used: a document is opened, never a
// program started with arguments. A missing local file gives SE_ERR_FNF,
// a missing folder on its path SE_ERR_PNF. The launcher is waited for at
// most a few seconds: when it reports that no application handles the
// target (or cannot be started) the result is SE_ERR_NOASSOC, a missing
// file reported by it SE_ERR_FNF; a launcher still running then counts as
// success. Success is a value above 32. Relative local paths are made
// absolute, so a name never reaches the launcher as an option.
intptr_t ShellExecuteA(HWND owner, const char* verb, const char* target, const char* parameters,
                       const char* directory, int show);

// Replaces the launcher program (a path, or a name looked up on PATH);
// empty restores "xdg-open". For tests.
void SetShellLauncher(const std::string& program);

} // namespace Win
