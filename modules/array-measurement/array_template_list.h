#pragma once
// The array template list: the dialog that shows the templates of the
// template table ("arr-grid.tbl") and imports a template file (an
// evaluation file written by the template export, "*.vtf") into the
// configuration folder and the table under a name the user confirms.
//
// What other parts of the module use: ShowTemplateListDialog (the
// measurement control's template page opens it), and ReadTemplateNames /
// WriteTemplateNames / ReadInternTemplate of array_module.h for the list
// itself. An entry with an identifier is stored in the table; one with a
// file and no identifier is an imported template file, read as a whole
// evaluation's array (GridData registration) when placed.
//
// Decisions kept in this file:
// - An imported entry is written into the table's "ArrayTemplates" block
//   (every other block of the table kept byte for byte), inserted before
//   the selected template or appended; the list is then read again from
//   the table, so what it shows is what the table holds.
// - A file is accepted when it is an evaluation of the active study: its
//   active study has the study's unique id, or it holds a study with the
//   study's unique and family id. Anything else is refused with "Bad
//   format of file " and its name (a file that cannot be opened with
//   "Error opening file "), never silently.
// - The copy into the configuration folder never replaces a file of the
//   same name unasked (a Yes/No query, No the default), never copies a file
//   onto itself (one chosen in the configuration folder stays where it
//   is), and a failed copy is shown with the target's path and changes
//   nothing. A copy made for an import whose table write then fails is
//   deleted again.
// - "Remove" is enabled while the selected entry is an imported file; it
//   removes that entry from the table after a Yes/No query (No the
//   default). The copied file stays.

#include "array/grid/grid_template_list.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"

#include <cstdint>

// Runs the template list dialog over the application window; false when it
// could not be built (no result table document), true however it closed.
bool ShowTemplateListDialog();

class DlgTemplateList : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RES_ID = 264
    };

    // Built with the result table document's resources current; centred
    // on the parent, the list filled.
    explicit DlgTemplateList(SV::Window* parent);
    ~DlgTemplateList() override;

    // The list box again from the template table; "Remove" disabled. A
    // table that cannot be read is shown with its path and leaves the list
    // empty.
    void FillList();

    const GridTemplateList& GetTemplateList() const { return m_templates; }
    SV::ListBox& GetListBox() { return m_list; }
    SV::PushButton& GetImportButton() { return m_import; }
    SV::PushButton& GetRemoveButton() { return m_remove; }

private:
    int32_t ImportHdl(SV::PushButton* button);
    int32_t RemoveHdl(SV::PushButton* button);
    int32_t SelectHdl(SV::ListBox* box);
    // "Remove" follows the selected entry.
    void EnableRemove();

    SV::ListBox m_list;
    SV::PushButton m_import;
    SV::PushButton m_remove;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
    GridTemplateList m_templates;
};

class DlgTemplateName : public SV::ModalDialog
{
public:
    enum : uint16_t
    {
        RES_ID = 265
    };

    // Shows the entry's file and proposes its name; OK stores the edited
    // name in the entry unless the list already holds it.
    DlgTemplateName(SV::Window* parent, const GridTemplateList& list, GridTemplate& entry);
    ~DlgTemplateName() override;

    long OK() override;

    SV::Edit& GetNameEdit() { return m_name; }
    SV::FixedText& GetPathText() { return m_path; }

private:
    SV::FixedText m_fileLabel;
    SV::FixedText m_path;
    SV::FixedText m_nameLabel;
    SV::Edit m_name;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
    const GridTemplateList& m_list;
    GridTemplate& m_entry;
};

// One template file being imported into the list of a list dialog.
struct TemplateImport
{
    GridTemplate entry;
    DlgTemplateList* dialog = nullptr;
    // Where the entry goes in the table's list: before the template at
    // this position, appended when past the last.
    int position = 0;
};

// The import behind "Import...": the file chosen, checked and named, copied
// into the configuration folder and written into the template table; true
// when the table holds the new entry.
bool ImportTemplateToList(TemplateImport& import);
// The file dialog; false when cancelled. The entry's file is the chosen
// path, its name the file's name without its last extension.
bool AskTemplateFile(TemplateImport& import);
// The file's study checked, then the name dialog; false when refused (the
// reason shown) or cancelled.
bool CheckTemplateFile(TemplateImport& import);
