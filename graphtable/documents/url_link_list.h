#pragma once
// Named link templates of URL columns ("%1" stands for the cell's value):
// the list of the process with one active link, its list file in the
// labelled text format, and the dialog in which the user picks or edits a
// link.

#include "base/persist/text_loader.h"
#include "base/persist/url_link.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <vector>

namespace SV {
class CancelButton;
class Edit;
class FixedText;
class ListBox;
class OKButton;
class PushButton;
} // namespace SV

class UrlLinkList
{
public:
    UrlLinkList() = default;
    UrlLinkList(const UrlLinkList&) = default;
    UrlLinkList(UrlLinkList&&) noexcept = default;
    UrlLinkList& operator=(const UrlLinkList&) = default;
    UrlLinkList& operator=(UrlLinkList&&) noexcept = default;
    ~UrlLinkList() = default;

    // The last link of exactly that name takes the given texts; without one
    // the link is appended.
    void AppendLink(const UrlLink& link);
    bool HasActive() const { return m_active.IsSet(); }
    const UrlLink& GetActive() const { return m_active; }
    void SetActive(const UrlLink& link) { m_active = link; }

    std::vector<UrlLink>& GetLinks() { return m_links; }
    const std::vector<UrlLink>& GetLinks() const { return m_links; }

private:
    std::vector<UrlLink> m_links;
    UrlLink m_active;
};

// The root of the list file: one "LinkItem" block per link.
class UrlLinkListLoader : public TLoadData
{
public:
    explicit UrlLinkListLoader(std::vector<UrlLink>& links) : m_links(links) {}
    void Registrate(TLoadList* list, int access, void* arg) override;

private:
    void ReadItem(TLoader* loader, void*);
    std::vector<UrlLink>& m_links;
};

class UrlLinkListFactory
{
public:
    // The list of the process, made empty on first use.
    static UrlLinkList* Instance();
    // The list becomes what the file holds (what was read before an error
    // stays); the loader's error, if any.
    static XERROR Read(const SV::String& file);
    // Writes the list; the loader's error, if any (nothing is put in place
    // then).
    static XERROR Write(const SV::String& file);
    // Runs the link list dialog; on OK the link gets the texts of its name
    // and link fields (true).
    static bool Select(SV::Window* parent, UrlLink& link);
    // Deletes the list (when the library goes, and for tests).
    static void Release();
};

class DlgUrlLinkList : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RID_DIALOG = 1110,
    };

    DlgUrlLinkList(SV::Window* parent, UrlLinkList& list);
    ~DlgUrlLinkList() override;

    SV::String GetNameText() const;
    SV::String GetLinkText() const;
    bool IsEditing() const { return m_editing; }
    const UrlLink& GetWorkingLink() const { return m_working; }
    SV::ListBox* GetListBox() const { return m_list; }

private:
    void ShowView();
    void ShowEdit();
    void ShowWorking();
    void Message(const SV::String& text);
    bool Question(const SV::String& text);
    int32_t ClickHdl(SV::PushButton* button);
    int32_t SelectHdl(SV::ListBox* box);
    bool InListBox(const SV::String& name) const;
    void ApplyAdd();
    void ApplyModify();
    void Delete();

    SV::PushButton* m_add;
    SV::PushButton* m_modify;
    SV::PushButton* m_delete;
    SV::PushButton* m_apply;
    SV::PushButton* m_leave;
    SV::ListBox* m_list;
    SV::FixedText* m_nameText;
    SV::Edit* m_name;
    SV::FixedText* m_linkText;
    SV::Edit* m_link;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    UrlLinkList& m_links;
    UrlLink m_working;
    bool m_editing = false;
    bool m_adding = false;
};
