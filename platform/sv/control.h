#pragma once
// The base of all controls: a child window with a resource type and id.
//
// A control built from a ResId looks itself up by its type and id in the
// record of the dialog (or other window) it is built in, while that
// window's resource context is pushed; otherwise among the top-level
// records. The record gives its position and size in pixels, its text, its
// help text and whether it starts disabled or hidden. A control whose record
// is missing still exists, empty and at (0, 0), and the log says which one.

#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>

class QWidget;

namespace SV {

class ResId;
class ResEntry;
class ResMgr;
class Dialog;

// Text alignment and other control styles.
constexpr uint32_t WB_LEFT = 0x00010000;
constexpr uint32_t WB_CENTER = 0x00020000;
constexpr uint32_t WB_RIGHT = 0x00040000;
constexpr uint32_t WB_WORDBREAK = 0x00080000;
constexpr uint32_t WB_GROUP = 0x00100000;     // starts a new group of radio buttons
constexpr uint32_t WB_DEFBUTTON = 0x00200000; // the button Return presses
constexpr uint32_t WB_DROPDOWN = 0x00400000;
constexpr uint32_t WB_SPIN = 0x00800000;
constexpr uint32_t WB_READONLY = 0x01000000;
constexpr uint32_t WB_SORT = 0x02000000;
constexpr uint32_t WB_SIMPLEMODE = 0x04000000; // multi-selection by plain clicks
constexpr uint32_t WB_NOLABEL = 0x08000000;

class Control : public Window
{
public:
    // A control that paints itself (through the window's device).
    Control(Window* pParent, uint32_t nStyle = 0);
    Control(Window* pParent, const ResId& rResId);
    ~Control() override;

    // The type and id the control was built with (0 without a resource;
    // the type is the control's kind).
    uint16_t GetResType() const { return mnResType; }
    uint16_t GetResId() const { return mnResId; }
    // Gives a control built in code the id by which its dialog finds it.
    void ImplSetResId(uint16_t nId);
    // The dialog the control belongs to, or null.
    Dialog* GetDialog() const;

    // Applies a record to any window: position, size, text, help text,
    // disabled and hidden. For windows built from resources outside the
    // control classes.
    static void ImplApplyRecord(Window& rWindow, const ResEntry& rEntry);
    // The record of a resource id for a window built under pParent: the
    // context of the nearest ancestor that has one first, then the
    // top-level records. The type is taken from the id or else nType.
    static const ResEntry* ImplFindRecord(Window* pParent, const ResId& rResId, uint16_t nType);
    // A text with "~" marks in the toolkit's form ("&" marks, "&&" for a
    // literal "&"), or without any mark; "~~" is a literal "~" in both.
    static String ImplMnemonicText(const String& rText);
    static String ImplPlainText(const String& rText);
    // A text shown as it is, whatever "~" it holds (a path such as a
    // backup's "*.vd~"): each "~" doubled.
    static String LiteralText(const String& rText);

protected:
    // A control with a toolkit widget of its own (owned by the window).
    Control(Window* pParent, uint32_t nStyle, QWidget* pWidget, uint16_t nResType);
    // The same built from a resource: the record, or null when it is
    // missing; derived classes read their own attributes from it.
    Control(Window* pParent, const ResId& rResId, QWidget* pWidget, uint16_t nResType);
    const ResEntry* ImplGetRecord() const { return mpRecord; }

private:
    friend class Dialog;
    void ImplInit(Window* pParent, const ResId* pResId, uint16_t nResType);

    uint16_t mnResType = 0;
    uint16_t mnResId = 0;
    const ResEntry* mpRecord = nullptr; // valid while its manager lives
    Dialog* mpDialog = nullptr;
    ResMgr* mpPushedMgr = nullptr; // where this control pushed its record
};

} // namespace SV
