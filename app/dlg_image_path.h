#pragma once
// The dialog of the image search path (Options, "Image Search Path..."):
// the list of search folders, whether their subfolders are searched too, a
// folder browser (the levels of the current folder, then its subfolders)
// from which folders are added, and a text with the current folder.

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"
#include "platform/sv/sv_string.h"

#include <vector>

enum : uint16_t
{
    RID_DLG_IMAGE_PATH = 1022,
};

class DlgImagePath2 : public SV::ModalDialog, public SV::LinkHdl
{
public:
    // The entry of the browser and the list that stands for the working
    // folder ("." in the search path).
    static constexpr const char* CURRENT_ENTRY = " current data directory";

    // searchPath: ";"-separated; start: the folder the browser shows first.
    DlgImagePath2(SV::Window* parent, const SV::String& searchPath, bool subfolders,
                  const SV::String& start);

    // The list entries in order, each followed by ";" ("." for the working folder).
    SV::String GetSearchPath() const;
    bool GetSubfolders() const { return m_subfolders.IsChecked(); }

    // The browser's current folder and its entries (full paths).
    const SV::String& GetCurrentFolder() const { return m_current; }
    void SetCurrentFolder(const SV::String& folder);
    const std::vector<SV::String>& GetBrowserPaths() const { return m_paths; }
    // The current-folder text: "~" doubled, shortened to `width` characters.
    static SV::String ShortText(const SV::String& folder, uint16_t width);

    SV::MultiListBox& GetList() { return m_list; }
    SV::ListBox& GetBrowser() { return m_browser; }
    SV::PushButton& GetAdd() { return m_add; }
    SV::PushButton& GetDelete() { return m_delete; }
    SV::CheckBox& GetCheckBox() { return m_subfolders; }

private:
    int32_t BrowserSelectHdl(SV::ListBox*);
    int32_t ListSelectHdl(SV::ListBox*);
    int32_t AddHdl(SV::PushButton*);
    int32_t DeleteHdl(SV::PushButton*);
    void UpdateButtons();
    SV::String EntryOf(const SV::String& path) const;

    SV::MultiListBox m_list;
    SV::CheckBox m_subfolders;
    SV::ListBox m_browser;
    SV::FixedText m_currentText;
    SV::FixedText m_listLabel;
    SV::FixedText m_browserLabel;
    SV::PushButton m_add;
    SV::PushButton m_delete;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
    SV::String m_current;
    std::vector<SV::String> m_paths; // per browser entry; empty: the working folder
};
