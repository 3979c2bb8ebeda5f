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
    virtual void UpdateDocWin() { Update(); }
    virtual void PaintOverlays() {}

    void KeyInput(const SV::KeyEvent& event) override;
    void Resize() override;
    void Activate() override;
    void Deactivate() override;
    bool Close() override;

    void SetCaption();
    void ChangeName(const SV::String& name);
    const SV::String& GetName() const { return name_; }
    bool IsMaster() const;
    short XId() const { return xid_; }
    void SetXId(short xid) { xid_ = xid; }
    XData* GetXData() const { return data_; }
    XDocument* GetXDoc() const { return document_; }
    XEditor* GetXEditor() const { return editor_; }
    bool IsActive() const { return active_; }
    int32_t GetZOrder() const { return zOrder_; }
    void SetZOrder(int32_t z) { zOrder_ = z; }

    XMouse& GetMouse() { return mouse_; }
    XEdit& GetEdit() { return edit_; }
    XKey& GetKey() { return key_; }
    XDrop& GetDrop() { return drop_; }
    void SetMouseId(uint16_t id) { mouse_.SetId(id); }
    uint16_t GetMouseId() const { return mouse_.GetId(); }
    void ChangeFirstMouse(const XMouseAction& a) { mouse_.ChangeFirstMouse(a); }
    void ChangeSecondMouse(const XMouseAction& a) { mouse_.ChangeSecondMouse(a); }
    void ChangeOverlayMouse(const XMouseAction& a) { mouse_.ChangeOverlayMouse(a); }
    void ChangeKey(const XKeyAction& a) { key_.LinkKey(a); }
    void ChangeOverlayKey(const XKeyAction& a) { key_.ChangeOverlayKey(a); }
    void ChangeEdit(const XEditAction& a, const SV::Link& copyContent, const SV::Link& menu)
    {
        edit_.LinkEdit(a, copyContent, menu);
    }
    void ChangeOverlayEdit(const XEditAction& a, const SV::Link& menu)
    {
        edit_.ChangeOverlayEdit(a, menu);
    }
    void ChangeDrop(const XDropAction& a) { drop_.LinkDrop(a); }

    // A different editor already set is ended without keeping its edit; a
    // null editor clears the overlay input handlers. The mouse tool box
    // follows the editor.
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

    SV::String name_;
    XDocument* document_;
    XData* data_;
    bool active_ = false;
    int32_t zOrder_ = 0;
    short xid_ = -1;
    XMouse mouse_;
    XEdit edit_;
    XKey key_;
    SV::KeyCode keyCode_;
    XDrop drop_;
    SV::DropEvent dropEvent_;
    XEditor* editor_ = nullptr;
};
