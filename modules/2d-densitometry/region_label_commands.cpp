/*
 * Each undoable command here changes one label setting of the region list that its base class
 * holds, then tells the document to update. DoAction saves the list's present value before it
 * writes the new one, and Undo and Redo write from those saved members without asking the user
 * again. The prompting commands let the user edit a copy, so a cancelled dialog leaves the list as
 * it was. Moving a label is handed on to the document.
 */
#include "modules/2d-densitometry/region_label_commands.h"

#include "data2d/list/region_list.h"
#include "data2d/region/region_overlay.h"
#include "graphtable/core/x_report.h"
#include "graphtable/documents/dlg_select_columns.h"
#include "gui/gdi_util.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "overlay/text/font_dialog.h"

#include <memory>

SetRegionLabelModeCommand::SetRegionLabelModeCommand(XData& data, RegionTableHost* table,
                                                     int16_t mode)
    : RegionListCommand(data, table), m_mode(mode)
{
    EnableUndo(SV::String("Change Region Label Mode"), true, true);
}

bool SetRegionLabelModeCommand::DoAction()
{
    if (!m_list) return false;
    m_old = m_list->GetRegionLabelMode();
    // Choosing the mode already set returns false before anything is written, so m_old never
    // equals m_mode after a success.
    if (m_old == m_mode) return false;
    return Apply(m_mode);
}

bool SetRegionLabelModeCommand::Apply(int16_t mode)
{
    m_list->SetRegionLabelMode(mode);
    m_doc->Update(0x10404);
    return true;
}

ConfigureRegionLabelCommand::ConfigureRegionLabelCommand(XData& data, RegionTableHost* table,
                                                         SV::Window* parent)
    : RegionListCommand(data, table), m_parent(parent)
{
    EnableUndo(SV::String("Configure Region Label"), true, true);
}

bool ConfigureRegionLabelCommand::DoAction()
{
    if (!m_list) return false;
    m_format = m_list->GetFreeRegionLabelFormat();
    if (!DlgSelectColumnsWithFlags::ConfigureRegionLabelFormat(
            m_parent, m_list->GetReport().GetColumns(), m_format))
        return false;
    return Swap();
}

// The old format is read before the new one is written. With A in the list and B in m_format, the
// first call puts B in the list and keeps A here; Undo then puts A back and keeps B for Redo.
bool ConfigureRegionLabelCommand::Swap()
{
    const RegionLabelFormat current = m_list->GetFreeRegionLabelFormat();
    m_list->SetFreeRegionLabelFormat(m_format);
    m_format = current;
    m_list->SetRegionLabelMode(3);
    m_doc->Update(0x10404);
    return true;
}

PromptRegionLabelFontCommand::PromptRegionLabelFontCommand(XData& data, RegionTableHost* table,
                                                           SV::Window* parent, bool fontFlag)
    : RegionListCommand(data, table), m_parent(parent), m_fontFlag(fontFlag)
{
    EnableUndo(SV::String("Change Region Label Font"), true, true);
}

bool PromptRegionLabelFontCommand::DoAction()
{
    if (!m_list) return false;
    m_oldFont = m_list->GetLabelFont();
    // The dialog starts from the current font, and accepting it unchanged ends below without an
    // update.
    m_newFont = m_oldFont;
    std::unique_ptr<XFontDialog> dialog(XFontDialog::Create(m_parent));
    if (!dialog) return false;
    GdiUtil::PlaceWindowAtMousePos(*dialog);
    dialog->ChangeFont(m_newFont, m_fontFlag);
    if (dialog->Execute() != 1) return false;
    m_newFont = dialog->GetFont();
    if (m_newFont == m_oldFont) return false;
    return Apply(m_newFont);
}

bool PromptRegionLabelFontCommand::Apply(const SV::Font& font)
{
    m_list->SetLabelFont(font);
    m_doc->Update(0x10004);
    return true;
}

bool MoveLabelCommand::DoAction()
{
    if (!m_list || !m_doc || !m_doc->GetImageData()) return false;
    std::shared_ptr<XOverlayData> only;
    for (const auto& o : *m_list) {
        auto* r = dynamic_cast<RegionOverlay*>(o.get());
        if (!r || !r->IsSelected()) continue;
        // A second selected region ends the search, because the edit works on exactly one label.
        if (only) return false;
        only = o;
    }
    return only && m_doc->EditRegionLabel(only);
}
