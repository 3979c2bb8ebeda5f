#pragma once
// The file dialog for opening and saving: filters with a name, a wildcard
// and a type, a start path given as a folder plus a wildcard or a file, a
// default extension, and handlers through which the owner may refuse the
// chosen file (OK) and follow filter changes. Built on the toolkit's own
// (non-native) file dialog, so that it looks the same everywhere and a test
// can drive it. The dialog never asks about overwriting: the callers' save
// code asks its own question from its OK handler.

#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SV {

class Window;
class ResId;

// Styles.
constexpr uint32_t WB_OPEN = 0x1000;
constexpr uint32_t WB_SAVEAS = 0x2000;
constexpr uint32_t WB_MULTISELECTION = 0x4000;

struct FileDialogData;

class FileDialog : public LinkHdl
{
public:
    FileDialog(Window* pParent, uint32_t nStyle);
    // A file dialog resource gives the title (its text) and the style.
    FileDialog(Window* pParent, const ResId& rResId);
    ~FileDialog() override;
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // 1 when the user chose a file that OK accepted, 0 when cancelled.
    short Execute();

    // Before Execute: the start folder, optionally with a file name or a
    // wildcard ("/data/images/*.tif"). After Execute: the chosen file.
    void SetPath(const String& rPath);
    String GetPath() const;
    // All chosen files (several with WB_MULTISELECTION).
    const std::vector<String>& GetPathList() const;

    // The type is kept for the owner and not shown.
    void AddFilter(const String& rName, const String& rWildcard, const String& rType = String());
    void RemoveFilter(const String& rName);
    void RemoveAllFilter();
    // The filter of that name becomes the current one (unchanged when none
    // has the name); GetCurFilter gives the current filter's name, empty
    // when there are no filters.
    void SetCurFilter(const String& rName);
    String GetCurFilter() const;
    uint16_t GetFilterCount() const;
    String GetFilterName(uint16_t nPos) const;
    String GetFilterWildcard(uint16_t nPos) const;
    String GetFilterType(uint16_t nPos) const;

    // Appended to a typed name without an extension when saving.
    void SetDefaultExt(const String& rExt);
    const String& GetDefaultExt() const;
    void SetText(const String& rTitle);
    const String& GetText() const;
    uint32_t GetStyle() const;
    Window* GetParent() const;

    // Called with the chosen file in GetPath: returns non-zero to accept it.
    // The base calls the OK handler (accepts without one).
    virtual long OK();
    // Called when the user picks another filter; the base calls the
    // filter-select handler.
    virtual void FilterSelect();
    Link ChangeOKHdl(const Link& rLink);
    Link ChangeFilterSelectHdl(const Link& rLink);
    const Link& GetOKHdl() const;
    const Link& GetFilterSelectHdl() const;

    // Driving the open dialog (tests, through the dialog test hook): type a
    // file name or path into it, pick a filter by name, press Open/Save or
    // Cancel. Accept returns whether the dialog closed (OK may refuse, the
    // toolkit refuses an open dialog's file that does not exist).
    void SelectFile(const String& rPath);
    bool SelectFilter(const String& rName);
    bool Accept();
    void Cancel();
    bool IsRunning() const;

private:
    std::unique_ptr<FileDialogData> mpData;
    friend struct FileDialogData;
};

} // namespace SV
