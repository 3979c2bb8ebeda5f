#pragma once
// The master name table of region names as the administrator sees it
// ("Master Name Table", from "Master Nametable..." of the administration
// panel): its name, id and stamp and the list of its entries, with
// "Import..." (the differences confirmed first) and "Export...". OK writes
// the shown table to the study's master name-table file, tells every
// extension that the master table changed (message 8 of the GxP control)
// and reads the process-wide table again from that file; the close box
// writes nothing. The dialog has no cancel button.
//
// PromptMasterNameTableCommand runs one such dialog on a working copy of
// the process-wide table; the panel makes it on the stack.

#include "data2d/names/name_table.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class GlpControl;

class DlgMasterNameTable : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RES_ID = 260
    };

    // The list of the entries: ids in one column, names beside the widest
    // id, a whole number of lines high, scrolled by lines.
    class TableView : public SV::Window, public SV::LinkHdl
    {
    public:
        TableView(SV::Window* parent, const SV::ResId& id);
        ~TableView() override;

        // The table shown (not owned; none hides the list).
        void SetTable(const MasterNameTable* table);
        void Paint(const SV::T_RECTANGLE<short>& rect) override;
        void Resize() override;

        SV::ScrollBar& GetScrollBar() { return m_scrollBar; }

    private:
        short LineHeight() const;
        int32_t ScrollHdl(SV::ScrollBar* bar);

        SV::ScrollBar m_scrollBar;
        const MasterNameTable* m_table = nullptr;
    };

    // The handler gets the dialog when "Import..." or "Export..." is
    // pressed; WasImport tells which.
    DlgMasterNameTable(SV::Window* parent, const SV::Link& importExport);
    ~DlgMasterNameTable() override;

    // Shows the table's name, id and stamp and its entries (not owned).
    void ShowTable(const MasterNameTable& table);
    bool WasImport() const { return m_import; }

    SV::PushButton& GetImport() { return m_importButton; }
    SV::PushButton& GetExport() { return m_exportButton; }
    SV::FixedText& GetNameText() { return m_name; }
    SV::FixedText& GetIdText() { return m_id; }
    SV::FixedText& GetStampText() { return m_stamp; }
    TableView& GetView() { return m_view; }

private:
    int32_t ImportHdl(SV::PushButton* button);
    int32_t ExportHdl(SV::PushButton* button);

    SV::OKButton m_ok;
    SV::PushButton m_importButton;
    SV::PushButton m_exportButton;
    SV::FixedText m_nameLabel;
    SV::FixedText m_idLabel;
    SV::FixedText m_stampLabel;
    SV::FixedText m_name;
    SV::FixedText m_id;
    SV::FixedText m_stamp;
    TableView m_view;
    const MasterNameTable* m_table = nullptr;
    SV::Link m_importExport;
    bool m_import = false;
};

class PromptMasterNameTableCommand : public SV::LinkHdl
{
public:
    // path: the active study's master name-table file.
    PromptMasterNameTableCommand(SV::Window* parent, const SV::String& path, GlpControl& control);
    ~PromptMasterNameTableCommand() override;

    // Runs the dialog on a copy of the process-wide table; true when a
    // new table was written and read again. A write error is shown.
    bool Prompt();

    const MasterNameTable& GetTable() const { return m_table; }

private:
    int32_t ImportExportHdl(DlgMasterNameTable* dialog);

    SV::Window* m_parent;
    SV::String m_path;
    MasterNameTable m_table;
    GlpControl& m_control;
};
