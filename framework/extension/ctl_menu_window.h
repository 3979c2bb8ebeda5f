#pragma once
// The column of an acquired control in the main window's control area: the
// control's bitmap and caption, then its panels (and separators) stacked
// on a canvas, scrolled section by section by a spin button when they do
// not all fit.

#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <utility>
#include <vector>

class CtlPanelWindow;
class XControl;

namespace SV {
class FixedText;
class KeyEvent;
class MouseEvent;
class SpinButton;
} // namespace SV

class CtlMenuWindow : public SV::Window, public SV::LinkHdl
{
public:
    // Item flags.
    enum : unsigned short
    {
        ITEM_NOT_OWNED = 0x1,  // a panel: never deleted by the menu window
        ITEM_Y_RELATIVE = 0x4, // y is added to the window's own y
        ITEM_GIVEN_X = 0x10,
        ITEM_GIVEN_Y = 0x20,
        ITEM_GIVEN_WIDTH = 0x40,
        ITEM_GIVEN_HEIGHT = 0x80, // when positive
        ITEM_BELOW_LAST = 0x100,
        ITEM_CENTER = 0x200,
        ITEM_LEFT = 0x400,
        ITEM_RIGHT = 0x800,
    };

    // The window's header: bitmap and caption above the inner window.
    static constexpr short HEADER_HEIGHT = 24;
    static constexpr short SPIN_HEIGHT = 22;

    // One item of the column.
    struct CtlItem
    {
        int16_t x = 0, y = 0, width = 0, height = 0;
        int16_t offset = 0; // inside its section
        SV::Window* window = nullptr;
        int32_t sectionHeight = 0;
        int32_t sectionTop = 0;
        uint16_t flags = 0;

        bool operator<(const CtlItem& other) const
        {
            return y != other.y ? y < other.y : height < other.height;
        }
    };

    // A plain child that forwards mouse moves to the menu window.
    class CtlCanvas : public SV::Window
    {
    public:
        CtlCanvas(SV::Window* parent, CtlMenuWindow* owner);
        void MouseMove(const SV::MouseEvent& event) override;

    private:
        CtlMenuWindow* m_owner;
    };

    // Shows the control's bitmap 4000; a press opens the control menu, a
    // double click closes the control.
    class CtlBitmap : public SV::Window
    {
    public:
        CtlBitmap(SV::Window* parent, XControl* control);
        void Paint(const SV::T_RECTANGLE<short>& rect) override;
        void MouseButtonDown(const SV::MouseEvent& event) override;

    private:
        XControl* m_control;
        SV::Bitmap* m_bitmap = nullptr;
        friend class CtlMenuWindow;
    };

    CtlMenuWindow(SV::Window* parent, XControl* control);
    ~CtlMenuWindow() override;

    void MouseMove(const SV::MouseEvent& event) override;
    void KeyInput(const SV::KeyEvent& event) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;

    void InitSection();
    void RecalcSection();
    void AddItem(SV::Window* window, const SV::T_POINT<short>& pos, const SV::T_SIZE<short>& size,
                 unsigned short flags);
    void RemoveItem(SV::Window* window);
    // Shows or hides the items from the one after `from` moved by the
    // offset to the end (offset -1: from `from` itself); every item when
    // `from` is not among them (null included).
    void ShowAllItems(bool show, SV::Window* from, int offset = 0);
    void AddSeparator(const CtlPanelWindow* below, unsigned short flags);
    void AddCtlPanel(CtlPanelWindow* panel, const SV::T_POINT<short>& pos, unsigned short flags);
    void AddPanelItem(const CtlPanelWindow* panel, SV::Window* window);
    void ChangeKeyAction(const SV::Link& link);

    int32_t SpinUp(void*);
    int32_t SpinDown(void*);

    SV::Window* GetInnerWindow() const { return m_inner; }
    SV::Window* GetBitmapWindow() const;
    SV::Window* GetCanvas() const;
    XControl* GetControl() const { return m_control; }
    const std::vector<CtlItem>& GetItems() const { return m_items; }
    const std::vector<std::pair<int32_t, int32_t>>& GetSections() const { return m_sections; }
    bool IsSpinVisible() const;
    int GetFirstVisibleSection() const { return m_firstSection; }
    int GetLastVisibleSection() const { return m_lastSection; }
    SV::String GetCaption() const;

private:
    CtlItem MakeItem(SV::Window* window, const SV::T_POINT<short>& pos,
                     const SV::T_SIZE<short>& size, unsigned short flags) const;
    // Space for sections with or without the spin button.
    int32_t SectionSpace(bool spin) const;
    // The last section shown from first on in that space.
    int LastFitting(int first, int32_t space) const;
    void PlaceCanvas();

    CtlBitmap* m_bitmap = nullptr;
    SV::FixedText* m_caption = nullptr;
    SV::Window* m_inner = nullptr;
    CtlCanvas* m_canvas = nullptr;
    SV::SpinButton* m_spin = nullptr;
    std::vector<CtlItem> m_items;
    std::vector<std::pair<int32_t, int32_t>> m_sections; // height, top
    int m_firstSection = 0;
    int m_lastSection = -1;
    int32_t m_scrollOffset = 0;
    XControl* m_control = nullptr;
    SV::Link m_keyAction;
};
