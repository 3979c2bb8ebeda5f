#pragma once
// The tool box of the main window's button rows (main, mouse and display
// tool boxes): a window-library tool box with an option handler (the
// drop-down of an item) and helpers that enable, disable and check items.

#include "platform/sv/link.h"
#include "platform/sv/tool_box.h"

#include <cstdint>

class XApp;

namespace SV {
class ResId;
class Window;
} // namespace SV

class XToolBox : public SV::ToolBox
{
public:
    XToolBox(SV::Window* parent, unsigned short style);
    XToolBox(SV::Window* parent, const SV::ResId& resId);
    ~XToolBox() override;

    // The library's select.
    void Select() override;
    // Enables the window and every item.
    virtual void Enable();
    // Disables every item; the window itself stays enabled.
    virtual void Disable();
    // Calls the option handler with this box, when one is set.
    virtual void Option();
    // The user asked for a button's options: Option for that item.
    void ItemOptions() override;

    // Returns the previous handler.
    SV::Link ChangeOptionHdl(const SV::Link& link);
    const SV::Link& GetOptionHdl() const { return m_optionHdl; }
    unsigned short GetCurOptionId() const { return m_curOptionId; }
    // Runs the option handler for an item (the item's drop-down was pressed).
    void OptionItem(unsigned short id);

    // Checks the item with that id and unchecks every other.
    void CheckUncheckItems(unsigned short id);
    // Without an active evaluation Disable(); otherwise Enable() and the
    // application's mouse mode checked alone.
    void CheckUncheckMouseItems(XApp* app);

    // Appends every button of the source (id, bitmaps, text, help text)
    // and every separator to this box.
    void CopyItems(const SV::ToolBox& source);

private:
    SV::Link m_optionHdl;
    unsigned short m_curOptionId = 0;
};
