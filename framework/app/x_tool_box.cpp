/*
 * Keeps a row of buttons in step with the application's state and passes a button's drop-down on
 * to an option handler. A drop-down request runs from ItemOptions through OptionItem to Option,
 * which calls the handler. CheckUncheckMouseItems builds on Enable, Disable and CheckUncheckItems,
 * whose loops change buttons only and pass over separators and other items.
 */
#include "framework/app/x_tool_box.h"

#include "framework/app/x_app.h"
#include "platform/sv/res_mgr.h"

XToolBox::XToolBox(SV::Window* parent, unsigned short style) : SV::ToolBox(parent, style) {}

XToolBox::XToolBox(SV::Window* parent, const SV::ResId& resId) : SV::ToolBox(parent, resId) {}

XToolBox::~XToolBox() = default;

void XToolBox::Select()
{
    SV::ToolBox::Select();
}

void XToolBox::Enable()
{
    SV::Window::Enable(true);
    for (uint16_t i = 0; i < GetItemCount(); ++i)
        if (GetItemType(i) == SV::TOOLBOXITEM_BUTTON) EnableItem(GetItemId(i), true);
}

void XToolBox::Disable()
{
    for (uint16_t i = 0; i < GetItemCount(); ++i)
        if (GetItemType(i) == SV::TOOLBOXITEM_BUTTON) EnableItem(GetItemId(i), false);
}

void XToolBox::Option()
{
    if (m_optionHdl.IsSet()) m_optionHdl.Call(this);
}

void XToolBox::ItemOptions()
{
    SV::ToolBox::ItemOptions();
    OptionItem(GetCurItemId());
}

SV::Link XToolBox::ChangeOptionHdl(const SV::Link& link)
{
    SV::Link previous = m_optionHdl;
    m_optionHdl = link;
    return previous;
}

void XToolBox::OptionItem(unsigned short id)
{
    // The handler is called with just the box, so it learns the item from GetCurOptionId(), which
    // is reset to 0 once the handler returns.
    m_curOptionId = id;
    Option();
    m_curOptionId = 0;
}

void XToolBox::CheckUncheckItems(unsigned short id)
{
    for (uint16_t i = 0; i < GetItemCount(); ++i) {
        if (GetItemType(i) != SV::TOOLBOXITEM_BUTTON) continue;
        const uint16_t itemId = GetItemId(i);
        CheckItem(itemId, itemId == id);
    }
}

void XToolBox::CheckUncheckMouseItems(XApp* app)
{
    if (!app || !app->GetActiveData()) {
        Disable();
        return;
    }
    Enable();
    // The mouse mode doubles as an item id; a mode that matches no button leaves all of them
    // unchecked.
    CheckUncheckItems(app->GetMouseMode());
}

void XToolBox::CopyItems(const SV::ToolBox& source)
{
    for (uint16_t i = 0; i < source.GetItemCount(); ++i) {
        switch (source.GetItemType(i)) {
        case SV::TOOLBOXITEM_BUTTON:
            CopyItem(source, source.GetItemId(i));
            break;
        case SV::TOOLBOXITEM_SEPARATOR:
            InsertSeparator();
            break;
        default:
            break;
        }
    }
}
