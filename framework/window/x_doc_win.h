#pragma once
// A document window: an MDI child of the main window that shows one part of
// one evaluation. Mouse, key, drop and edit input go through the layered
// input helpers; the window may host one editor (an overlay editor or the
// click editor). Its caption is the evaluation's file name, shortened to
// fit, after the window's own name for windows other than the master.

#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "platform/sv/events.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <vector>

class XData;
class XDocument;
class XDocWinData;
class XEditor;

namespace SV {
class ResId;
class ResMgr;
} // namespace SV

class XDocWin : public SV::MDIWindow
{
public:
    // The style of every document window.
    static constexpr uint32_t DOCWIN_STYLE = 498;

    XDocWin(XDocument* document, XData& data);
    XDocWin(XDocument* document, XData& data, const SV::String& name);
    // From a resource record: no name, no icon.
    XDocWin(XDocument* document, XData& data, const SV::ResId& resId);
    XDocWin(const XDocWin&) = delete;
    XDocWin& operator=(const XDocWin&) = delete;
    ~XDocWin() override;

    // Ends the editor without keeping its edit and deletes the window.
    virtual void CloseDoc(XData* data);
    // The text form of the window's default place; empty for the master.
    virtual SV::String DefaultPosWindowString();
    virtual void SetFromDocWinData(const XDocWinData*) {}
    virtual void SetToDocWinData(XDocWinData*) const {}
    virtual void InvalidateDocWin() { Invalidate(); }
    // The parts that show these raw rectangles of the window's picture
    // (image coordinates); a window that cannot tell them invalidates all.
    virtual void InvalidateDocWinRaw(const std::vector<SV::T_RECTANGLE<int32_t>>&)
    {
        InvalidateDocWin();
    }
    virtual void UpdateDocWin() { Update(); }
    virtual void PaintOverlays() {}

    void KeyInput(const SV::KeyEvent& event) override;
    void Resize() override;
    void Activate() override;
    void Deactivate() override;
    bool Close() override;

    void SetCaption();
    void ChangeName(const SV::String& name);
    const SV::String& GetName() const { return m_name; }
    bool IsMaster() const;
    short XId() const { return m_xid; }
    void SetXId(short xid) { m_xid = xid; }
    XData* GetXData() const { return m_data; }
    XDocument* GetXDoc() const { return m_document; }
    XEditor* GetXEditor() const { return m_editor; }
    bool IsActive() const { return m_active; }
    int32_t GetZOrder() const { return m_zOrder; }
    void SetZOrder(int32_t z) { m_zOrder = z; }

    XMouse& GetMouse() { return m_mouse; }
    XEdit& GetEdit() { return m_edit; }
    XKey& GetKey() { return m_key; }
    XDrop& GetDrop() { return m_drop; }
    void SetMouseId(uint16_t id) { m_mouse.SetId(id); }
    uint16_t GetMouseId() const { return m_mouse.GetId(); }
    void ChangeFirstMouse(const XMouseAction& a) { m_mouse.ChangeFirstMouse(a); }
    void ChangeSecondMouse(const XMouseAction& a) { m_mouse.ChangeSecondMouse(a); }
    void ChangeOverlayMouse(const XMouseAction& a) { m_mouse.ChangeOverlayMouse(a); }
    void ChangeKey(const XKeyAction& a) { m_key.LinkKey(a); }
    void ChangeOverlayKey(const XKeyAction& a) { m_key.ChangeOverlayKey(a); }
    void ChangeEdit(const XEditAction& a, const SV::Link& copyContent, const SV::Link& menu)
    {
        m_edit.LinkEdit(a, copyContent, menu);
    }
    void ChangeOverlayEdit(const XEditAction& a, const SV::Link& menu)
    {
        m_edit.ChangeOverlayEdit(a, menu);
    }
    void ChangeDrop(const XDropAction& a) { m_drop.LinkDrop(a); }

    // A different editor already set is ended without keeping its edit; a
    // null editor clears the overlay input handlers. The mouse tool box
    // follows the editor, the status bar shows the editor's hint, and a
    // double click ends the editing where the editor says it does.
    void SetXEditor(XEditor* editor);
    void EndOverlayEdit(bool keep);
    void ClearOverlayHandler();
    // Reflects the editor in the editor items of the mouse tool box.
    void UpdateEditorToolItems();

    // Makes the document's resource manager current; returns the previous.
    SV::ResMgr* SetResManager();
    bool IsResAvailable(short type, unsigned short id) const;
    void SetKeyFocus();

    // The edit command (1 undo, 3 cut, 4 copy, 5 paste, 6 delete, 7 select
    // all) a key stands for, 0 for any other key.
    static unsigned short EditCodeOfKey(const SV::KeyCode& code);

private:
    void InitWindow(const SV::String& name, bool withIcon);

    // Ends the window's editor, keeping its edit, on a double click.
    struct DoubleClickEnd : SV::LinkHdl
    {
        XDocWin* window = nullptr;
        int32_t Hdl(XMouse* mouse);
    };

    SV::String m_name;
    XDocument* m_document;
    XData* m_data;
    bool m_active = false;
    int32_t m_zOrder = 0;
    short m_xid = -1;
    XMouse m_mouse;
    XEdit m_edit;
    XKey m_key;
    SV::KeyCode m_keyCode;
    XDrop m_drop;
    SV::DropEvent m_dropEvent;
    XEditor* m_editor = nullptr;
    DoubleClickEnd m_doubleClickEnd;
};
