// The handlers of the application's popup menus: what each popup offers
// when it opens and what a chosen item does.

#include "base/string_util.h"
#include "framework/app/user_guide.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_menu_local.h"
#include "framework/app/x_app_win.h"
#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_document.h"
#include "framework/files/x_file_commands.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "gui/x_palette.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/help.h"
#include "platform/sv/menu.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/tool_box.h"
#include "platform/win/shell.h"

#include <memory>
#include <string>
#include <vector>

using xappmenu::EXT_FIT_WINDOW;
using xappmenu::EXT_OVERLAYS;
using xappmenu::EXT_ZOOM_ALL;
using xappmenu::RemoveMenuItem;
using xappmenu::STUDY_UNDO;

namespace {

// The text up to its first blank.
SV::String FirstWord(const SV::String& text)
{
    // Without a blank the whole text comes back, so "~Undo" stays "~Undo" and "~Undo 'Move'" is
    // cut to "~Undo". ActivateEditHdl relies on this to drop the command name that an earlier
    // opening of the menu appended.
    const std::string s(text.GetStr());
    const size_t blank = s.find(' ');
    return blank == std::string::npos ? text : SV::String(std::string_view(s).substr(0, blank));
}

// The text after its first blank, or the whole text without one.
SV::String AfterFirstBlank(const SV::String& text)
{
    const std::string s(text.GetStr());
    const size_t blank = s.find(' ');
    return blank == std::string::npos ? text : SV::String(std::string_view(s).substr(blank + 1));
}

} // namespace

// While the preview item is checked, the handler leaves the item states as they are. Otherwise the
// template and print items need an active evaluation.
int32_t XApp::ActivateFileHdl(SV::Menu* menu)
{
    if (!menu || menu->IsItemChecked(ID_PREVIEW)) return 1;
    const bool data = m_activeData != nullptr;
    menu->EnableItem(ID_EXPORT_TEMPLATE, data);
    menu->EnableItem(ID_IMPORT_TEMPLATE, data);
    menu->EnableItem(ID_PRINT, data);
    return 1;
}

// The template item is an application command. Other ids are looked up among the documents, and an
// id that no document owns, or a missing evaluation, does nothing. The command also receives the
// id, because one document can own several export items.
int32_t XApp::SelectExportHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (id == ID_EXPORT_TEMPLATE) return AppCommand(id);
    XDocument* doc = XDocAtMenuId(id);
    if (doc && m_activeData) {
        ExportDocDataCommand command(*m_activeData, doc, id);
        command.Do();
    }
    return 1;
}

// Only the template item is set here. The documents' items go through the same pass that runs when
// the menu closes, so both moments apply one rule.
int32_t XApp::ActivateExportHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    menu->EnableItem(ID_EXPORT_TEMPLATE, m_activeData != nullptr);
    return DeactivateExportHdl(menu);
}

// Closing does not enable everything again, as the Edit and Window menus do, but evaluates the
// items once more: a document's export items are enabled only if the active evaluation has data
// for it. Without an evaluation they are all disabled.
int32_t XApp::DeactivateExportHdl(SV::Menu* menu)
{
    if (!menu || !m_documents) return 1;
    for (XAppExtension* doc : *m_documents) {
        const bool has = m_activeData && m_activeData->HasData(doc->XId());
        // A document lists its menu ids by index and ends the list with 0xFFFF. With two ids, n
        // runs 0 and 1, and n = 2 breaks off. A document that never returned 0xFFFF would keep
        // this loop running forever.
        for (int n = 0;; ++n) {
            const unsigned short id = doc->GetNthMenuId(n);
            if (id == 0xFFFF) break;
            menu->EnableItem(id, has);
        }
    }
    return 1;
}

// Mirrors SelectExportHdl with the import command. The document needs no data in the evaluation
// beforehand, only an evaluation to import into.
int32_t XApp::SelectImportHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (id == ID_IMPORT_TEMPLATE) return AppCommand(id);
    XDocument* doc = XDocAtMenuId(id);
    if (doc && m_activeData) {
        ImportDocDataCommand command(*m_activeData, doc, id);
        command.Do();
    }
    return 1;
}

// The id alone decides the route: 1500 and above go to AcquireXCtl, 1499 and below are application
// commands. A new application command in this menu must therefore stay below 1500.
int32_t XApp::SelectToolHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (id >= 1500) return AcquireXCtl(id);
    return AppCommand(id);
}

int32_t XApp::SelectEditHdl(SV::Menu* menu)
{
    XDocWin* window = GetActiveDocWin();
    if (!menu || !window) return 1;
    const uint16_t id = menu->GetCurItemId();
    if (id == ID_UNDO || id == ID_REDO) {
        // The menu's items are all enabled again once it closes, so that
        // their keys reach this handler: while an editor runs, the keys do
        // what the open menu shows, nothing (the edit ends first).
        if (window->GetXEditor() && window->GetXEditor()->HoldsEdit()) return 1;
        // CanUndo and CanRedo are asked again here because a key can arrive with the menu closed,
        // when its items are enabled whatever the buffer holds.
        if (m_activeData) {
            UndoBuffer& undo = m_activeData->GetUndoBuffer();
            if (id == ID_UNDO && undo.CanUndo()) undo.Undo();
            if (id == ID_REDO && undo.CanRedo()) undo.Redo();
        }
        return 1;
    }
    // Editor commands are numbered from the base 1200, so item 1203 arrives as command 3.
    // ActivateEditHdl passes the same base to ActivateMenu, and the two must change together.
    window->GetEdit().EditCmd(window, static_cast<unsigned short>(id - 1200), m_activeData);
    return 1;
}

// Undo and redo are touched only for studies with the undo flag, in three ways: named after the
// pending command for an ordinary evaluation, removed for a GLP one, and cut back to the bare word
// and disabled when no evaluation is active. The remaining items are then left to the active
// window's editor.
int32_t XApp::ActivateEditHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    const Study* study = GetActiveStudy();
    if (study && study->HasAllFlags(STUDY_UNDO)) {
        auto cutBack = [menu](uint16_t id) {
            // The items may be absent, since an earlier opening for a GLP evaluation removes them.
            if (menu->GetItemPos(id) == SV::MENU_ITEM_NOTFOUND) return;
            menu->SetItemText(id, FirstWord(menu->GetItemText(id)));
            menu->EnableItem(id, false);
        };
        if (m_activeData && !m_activeData->IsGlp()) {
            // Puts back what an earlier GLP evaluation took out. Undo goes to position 0, redo to
            // 1 and the separator to 2, so they must be inserted in this order. The test for both
            // ids keeps a second opening from inserting duplicates.
            if (menu->GetItemPos(ID_UNDO) == SV::MENU_ITEM_NOTFOUND &&
                menu->GetItemPos(ID_REDO) == SV::MENU_ITEM_NOTFOUND) {
                menu->InsertItem(ID_UNDO, SV::String("~Undo"), 0, 0);
                menu->SetAccelKey(ID_UNDO, SV::KeyCode(SV::KEYFUNC_UNDO));
                menu->InsertItem(ID_REDO, SV::String("~Redo"), 0, 1);
                menu->SetAccelKey(ID_REDO, SV::KeyCode(SV::KEYFUNC_REDO));
                menu->InsertSeparator(2);
            }
            UndoBuffer& undo = m_activeData->GetUndoBuffer();
            auto name = [menu](uint16_t id, const SV::String& command) {
                // The old text is reduced to its first word before the name is added, so "~Undo
                // 'Move'" becomes "~Undo 'Delete'" and names do not pile up from one opening to
                // the next.
                menu->SetItemText(id, FirstWord(menu->GetItemText(id)) + " '" + command + "'");
                menu->EnableItem(id, true);
            };
            // While an editor runs, its edit is not in the buffer yet: undo
            // and redo wait for its end (their keys too, SelectEditHdl);
            // an editor whose clicks are commands holds no edit back.
            const XDocWin* window = GetActiveDocWin();
            const bool editing =
                window && window->GetXEditor() && window->GetXEditor()->HoldsEdit();
            if (undo.CanUndo() && !editing)
                name(ID_UNDO, undo.GetUndoGUIName());
            else
                cutBack(ID_UNDO);
            if (undo.CanRedo() && !editing)
                name(ID_REDO, undo.GetRedoGUIName());
            else
                cutBack(ID_REDO);
        } else if (m_activeData) {
            // GxP evaluations offer no undo.
            RemoveMenuItem(menu, ID_UNDO);
            RemoveMenuItem(menu, ID_REDO);
            GdiUtil::RemoveDoubleSeparators(*menu);
        } else {
            cutBack(ID_UNDO);
            cutBack(ID_REDO);
        }
    }
    if (XDocWin* window = GetActiveDocWin()) {
        window->GetEdit().ActivateMenu(menu, 1200, m_activeData);
    } else {
        // With no window there is no editor to set these items, and DeactivateEditHdl left them
        // enabled at the last closing, so they are disabled here by number.
        for (uint16_t id : {1209, 1205, 1203, 1204, 1206, 1207})
            menu->EnableItem(id, false);
    }
    return 1;
}

// Enables the ids that ActivateEditHdl disables without a window, plus 1201 and 1202. An id added
// to the list there belongs here too, or its item stays disabled after the menu closes.
int32_t XApp::DeactivateEditHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    for (uint16_t id : {1201, 1202, 1209, 1205, 1203, 1204, 1206, 1207})
        menu->EnableItem(id, true);
    return 1;
}

int32_t XApp::ActivateOptionHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    if (menu->GetItemPos(ID_OVERLAYS) != SV::MENU_ITEM_NOTFOUND) {
        SV::String text = AfterFirstBlank(menu->GetItemText(ID_OVERLAYS));
        XDocument* doc = ActiveXDoc();
        if (doc && doc->HasAllFlags(EXT_OVERLAYS)) {
            menu->SetItemText(ID_OVERLAYS, doc->GetName() + " " + text);
            menu->EnableItem(ID_OVERLAYS, true);
        } else {
            menu->SetItemText(ID_OVERLAYS, text);
            menu->EnableItem(ID_OVERLAYS, false);
        }
    }
    menu->EnableItem(ID_DRAG_MODE, !XPalette::hasSystemPalette());
    menu->EnableItem(ID_PREFERENCES, m_activeData != nullptr);
    return 1;
}

// Tries the documents' own items first, then the status bar, and passes the rest to AppCommand.
// The result is 1 for what is handled here and 0 for what was passed on.
int32_t XApp::SelectViewHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (XDocument* doc = XDocAtMenuId(id)) {
        ShowDocData(doc->XId(), m_activeData);
        return 1;
    }
    if (id == ID_STATUS_BAR && m_statusBar) {
        // The status bar shown or hidden; the document area follows.
        m_statusBar->Show(!m_statusBar->IsVisible());
        // The check mark is read back from the bar after the switch, so it follows the actual
        // state rather than the intended one.
        menu->CheckItem(ID_STATUS_BAR, m_statusBar->IsVisible());
        if (m_appWin) m_appWin->Resize();
        return 1;
    }
    AppCommand(id);
    return 0;
}

// Only a document's first menu id counts here, while the export menu walks through all of them. A
// first id of 0xFFFF means that the document has no item.
int32_t XApp::ActivateViewHdl(SV::Menu* menu)
{
    if (!menu || !m_documents) return 1;
    for (XAppExtension* doc : *m_documents) {
        const unsigned short id = doc->GetFirstMenuId();
        if (id != 0xFFFF)
            menu->EnableItem(id, m_activeData && m_activeData->HasDocData(doc->XId()));
    }
    return 1;
}

int32_t XApp::DeactivateViewHdl(SV::Menu* menu)
{
    return ActivateViewHdl(menu);
}

int32_t XApp::ActivateWindowHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    XDocument* doc = ActiveXDoc();
    menu->EnableItem(ID_FIT_WINDOW, doc && doc->HasAllFlags(EXT_FIT_WINDOW));
    menu->EnableItem(ID_ZOOM_ALL, doc && doc->HasAllFlags(EXT_ZOOM_ALL));
    return 0;
}

// Enables both items again on closing. Otherwise an item disabled for one document would stay so
// after a switch to another, until the menu is next opened.
int32_t XApp::DeactivateWindowHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    menu->EnableItem(ID_FIT_WINDOW, true);
    menu->EnableItem(ID_ZOOM_ALL, true);
    return 0;
}

// Ids from ID_FIRST_MANUAL on stand for the active study's manuals. The id does not index the
// list: the manual is found by comparing its identifier with the item's text, and the first match
// wins. Without a match nothing opens.
int32_t XApp::SelectHelpHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (id < ID_FIRST_MANUAL) {
        AppCommand(id);
        return 0;
    }
    const Study* study = GetActiveStudy();
    if (!study) return 1;
    const SV::String text = menu->GetItemText(id);
    for (const XModule* manual : study->GetManualList()) {
        if (!(manual->GetIdentifier() == text)) continue;
        const SV::String file = manual->GetCodeDLL();
        // A file with an extension other than PDF is opened by the help system from the Help
        // folder beside the program. A PDF, or a manual without a file, goes to OpenGuide.
        if (!file.IsEmpty() && !SV::DirEntry(file).GetExtension().IEquals(SV::String("PDF"))) {
            SV::DirEntry root = SV::DirEntry(m_programPath).GetPath();
            root += SV::DirEntry("Help");
            root += SV::DirEntry(file);
            SV::Help::SetHelpFile(root.GetFull());
            SV::Help::Start();
        } else {
            (void)OpenGuide(text, file);
        }
        break;
    }
    return 1;
}

bool XApp::OpenGuide(const SV::String& named, const SV::String& manualFile)
{
    // Named as the menu shows it, without its mnemonic mark.
    SV::String name(named);
    name.EraseAllChars('~');
    // Collects the places searched without success, for the message at the end. The search goes
    // from the manual's own PDF to the guide's HTML page, and the first one found ends it.
    std::vector<std::string> looked;
    if (!manualFile.IsEmpty()) {
        SV::DirEntry pdf = SV::DirEntry(m_programPath).GetPath();
        pdf += SV::DirEntry("Manuals");
        pdf += SV::DirEntry(manualFile);
        if (pdf.Exists()) {
            LaunchURL(pdf.GetFull());
            return true;
        }
        looked.push_back(pdf.GetFull().StdString());
    }
    // A manual's own name tells its subject, else the name of its file
    // ("Performing 1D-Multilabeling.pdf").
    std::string page = UserGuide::PageFor(name.StdString());
    // "index" is taken as the sign that the name led to no particular page. Only then is the file
    // name tried, so a subject found from the name takes precedence.
    if (page == "index" && !manualFile.IsEmpty()) page = UserGuide::PageFor(manualFile.StdString());
    const std::string programFolder = m_programPath.StdString();
    const std::string found = UserGuide::FindPage(programFolder, page);
    if (!found.empty()) {
        // Without a browser (or any program for HTML pages) the system's
        // "no application associated" says neither which page nor where it
        // lies: name both, so that the user can open it by hand.
        const SV::String page8 = SV::String::FromUtf8(found);
        const intptr_t code = Win::ShellExecuteA(nullptr, "open", page8.GetStr(), nullptr, nullptr,
                                                 Win::SW_SHOWNORMAL);
        if (code == Win::SE_ERR_NOASSOC) {
            SV::InfoBox(m_appWin, SV::WB_OK,
                        SV::String("The guide's page for \"") + name +
                            "\" could not be opened: no web browser is installed (or none is "
                            "set up for HTML pages).\n\nThe page is\n" +
                            page8 + "\n\nOpen it in a web browser.")
                .Execute();
            return false;
        }
        ShowShellError(code, page8);
        // ShellExecute reports success with a value above 32; lower values are error codes.
        return code > 32;
    }
    for (const std::string& folder : UserGuide::Folders(programFolder))
        looked.push_back(folder + "/" + page + ".html");
    SV::String places;
    for (const std::string& place : looked)
        places += SV::String("\n") + SV::String::FromUtf8(place);
    SV::InfoBox(m_appWin, SV::WB_OK,
                SV::String("The manual \"") + name + "\" is not installed.\n\nIt is looked for as" +
                    places)
        .Execute();
    return false;
}

int32_t XApp::ActivateHelpHdl(SV::Menu* menu)
{
    if (menu) menu->CheckItem(ID_BALLOON_HELP, SV::Help::IsBalloonHelpEnabled());
    return 1;
}
