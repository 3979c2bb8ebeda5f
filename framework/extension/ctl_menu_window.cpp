/*
 * Stacks windows in a scrollable column below a header with a bitmap and a caption. Added windows
 * become items sorted by y; InitSection groups overlapping items into sections, and Resize decides
 * from the section heights whether the spin button is needed and which sections show. Scrolling
 * moves the whole canvas inside the inner window. Adding or removing items does not regroup them,
 * so RecalcSection has to follow a batch of changes.
 */
#include "framework/extension/ctl_menu_window.h"

#include "framework/app/x_app.h"
#include "framework/extension/x_control.h"
#include "framework/panels/ctl_panel_window.h"
#include "framework/x_ids.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>

namespace {

constexpr short START_WIDTH = 180;
constexpr short START_HEIGHT = 800;
// Style of the fixed separator line.
constexpr uint32_t SEPARATOR_STYLE = 32;

void ClearStatusItems()
{
    if (XApp* app = XApp::Get()) {
        app->SetStatusItemText(STATUS_ITEM_POSITION, SV::String());
        app->SetStatusItemText(STATUS_ITEM_VALUE, SV::String());
    }
}

SV::Font MenuFont()
{
    SV::Font font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, 12));
    font.ChangeTransparent(true);
    font.ChangeFillColor(SV::Color(SV::COL_3DFACE));
    font.ChangeWeight(SV::WEIGHT_BOLD);
    return font;
}

SV::String WithoutMnemonics(const SV::String& text)
{
    // Each tilde is dropped, so "~Open" becomes "Open" and a doubled tilde vanishes entirely.
    SV::String out;
    for (const char* p = text.GetStr(); *p; ++p)
        if (*p != '~') out += *p;
    return out;
}

} // namespace

// --- Canvas and bitmap -------------------------------------------------

CtlMenuWindow::CtlCanvas::CtlCanvas(SV::Window* parent, CtlMenuWindow* owner)
    : SV::Window(parent, 0), m_owner(owner)
{
}

void CtlMenuWindow::CtlCanvas::MouseMove(const SV::MouseEvent& event)
{
    if (m_owner) m_owner->MouseMove(event);
}

CtlMenuWindow::CtlBitmap::CtlBitmap(SV::Window* parent, XControl* control)
    : SV::Window(parent, 0), m_control(control)
{
}

void CtlMenuWindow::CtlBitmap::Paint(const SV::T_RECTANGLE<short>&)
{
    if (!m_control || !m_control->IsResAvailable(SV::RSC_BITMAP, XControl::RID_NAME)) return;
    // The control's resource manager is current only while the bitmap loads; the previous one is
    // put back before drawing.
    SV::ResMgr* previous = m_control->SetResManager();
    const SV::Bitmap bitmap(m_control->MakeResId(XControl::RID_NAME));
    SV::Resource::SetResManager(previous);
    DrawBitmap(SV::T_POINT<short>(0, 0), GetOutputSizePixel(), bitmap);
}

void CtlMenuWindow::CtlBitmap::MouseButtonDown(const SV::MouseEvent& event)
{
    XApp* app = XApp::Get();
    if (!app || !m_control || !event.IsLeft()) return;
    if (event.GetClicks() >= 2)
        app->CloseXCtl(m_control);
    else
        app->XCtlMenu(m_control, OutputToScreenPixel(SV::T_POINT<short>(-3, 14)));
}

// --- Menu window -------------------------------------------------------

CtlMenuWindow::CtlMenuWindow(SV::Window* parent, XControl* control)
    : SV::Window(parent, 0), m_control(control)
{
    const SV::Font font = MenuFont();
    const SV::Brush face{SV::Color(SV::COL_3DFACE)};
    ChangeFont(font);
    ChangeBackgroundBrush(face);

    m_bitmap = new CtlBitmap(this, control);
    m_bitmap->ChangeBackgroundBrush(face);
    m_bitmap->Show();

    m_caption = new SV::FixedText(this);
    SV::String caption;
    if (control && control->IsResAvailable(SV::RSC_STRING, XControl::RID_CAPTION))
        caption = SV::String(std::string_view(control->GetResManager()->GetString(
            uint16_t(XControl::RID_CAPTION + control->GetIdOffset()))));
    // A missing or empty caption resource falls back to the control's name, which is used
    // unchanged, tildes included.
    caption = caption.IsEmpty() ? (control ? control->GetName() : SV::String())
                                : WithoutMnemonics(caption);
    m_caption->SetText(caption);
    m_caption->ChangeFont(font);
    m_caption->Show();

    // Two nested windows: the inner one stays fixed below the header while PlaceCanvas slides the
    // canvas within it.
    m_inner = new SV::Window(this, 0);
    m_inner->ChangeBackgroundBrush(face);
    m_inner->Show();
    m_canvas = new CtlCanvas(m_inner, this);
    m_canvas->ChangeFont(font);
    m_canvas->ChangeBackgroundBrush(face);
    m_canvas->Show();

    m_spin = new SV::SpinButton(this);
    m_spin->ChangeUpHdl(LINK(this, CtlMenuWindow, SpinUp));
    m_spin->ChangeDownHdl(LINK(this, CtlMenuWindow, SpinDown));
    m_spin->Hide();

    // Sized last because Resize uses the child windows without null checks, so they must all exist
    // by then.
    SetSizePixel(SV::T_SIZE<short>(START_WIDTH, START_HEIGHT));
}

CtlMenuWindow::~CtlMenuWindow()
{
    // Panels belong to the control's panel list; everything else is ours.
    for (CtlItem& item : m_items)
        if (!(item.flags & ITEM_NOT_OWNED)) delete item.window;
    m_items.clear();
    // Panels still on the canvas must not go with it.
    for (uint16_t i = m_canvas->GetChildCount(); i > 0; --i) {
        // Counting down keeps the remaining indexes valid when a child leaves the list.
        SV::Window* child = m_canvas->GetChild(uint16_t(i - 1));
        if (dynamic_cast<CtlPanelWindow*>(child)) child->SetParent(nullptr);
    }
    delete m_spin;
    // The canvas is a child of the inner window and is deleted before it.
    delete m_canvas;
    delete m_inner;
    delete m_caption;
    delete m_bitmap;
}

SV::Window* CtlMenuWindow::GetBitmapWindow() const
{
    return m_bitmap;
}

SV::Window* CtlMenuWindow::GetCanvas() const
{
    return m_canvas;
}

SV::String CtlMenuWindow::GetCaption() const
{
    return m_caption->GetText();
}

bool CtlMenuWindow::IsSpinVisible() const
{
    return m_spin->IsVisible();
}

void CtlMenuWindow::MouseMove(const SV::MouseEvent&)
{
    ClearStatusItems();
}

void CtlMenuWindow::KeyInput(const SV::KeyEvent& event)
{
    // A set key action replaces the default handling. The link takes an untyped pointer, hence the
    // cast; the handler receives the caller's event itself, not a copy.
    if (m_keyAction.IsSet())
        m_keyAction.Call(const_cast<SV::KeyEvent*>(&event));
    else
        SV::Window::KeyInput(event);
}

void CtlMenuWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short r = static_cast<short>(size.Width() - 1);
    const short b = static_cast<short>(size.Height() - 1);
    // A raised frame: light lines at the top and left, shadow at the bottom and right, each one
    // pixel wide. Resize insets the inner window by one pixel at the sides to leave it visible.
    // The old pen and brush are restored at the end.
    const SV::Pen oldPen = ChangePen(SV::Pen(SV::Color(SV::COL_3DFACE)));
    const SV::Brush oldBrush = ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_3DFACE)));
    DrawRect(SV::T_RECTANGLE<short>(0, 0, r, b));
    ChangePen(SV::Pen(SV::Color(SV::COL_3DLIGHT)));
    DrawLine(SV::T_POINT<short>(0, 0), SV::T_POINT<short>(r, 0));
    DrawLine(SV::T_POINT<short>(0, 0), SV::T_POINT<short>(0, b));
    ChangePen(SV::Pen(SV::Color(SV::COL_3DSHADOW)));
    DrawLine(SV::T_POINT<short>(0, b), SV::T_POINT<short>(r, b));
    DrawLine(SV::T_POINT<short>(r, 0), SV::T_POINT<short>(r, b));
    ChangeFillInBrush(oldBrush);
    ChangePen(oldPen);
}

int32_t CtlMenuWindow::SectionSpace(bool spin) const
{
    // An output height of 800 leaves 776 pixels without the spin button and 754 with it.
    const int32_t h = GetOutputSizePixel().Height();
    return spin ? h - HEADER_HEIGHT - SPIN_HEIGHT : h - HEADER_HEIGHT;
}

int CtlMenuWindow::LastFitting(int first, int32_t space) const
{
    // With heights 300, 300, 300 and a space of 754, starting at 0, the sum reaches 900 at the
    // third section, so the result is 1. Without sections the result is first - 1, that is -1 from
    // the start.
    int last = first - 1;
    int32_t used = 0;
    for (int i = first; i < static_cast<int>(m_sections.size()); ++i) {
        used += m_sections[size_t(i)].first;
        if (used > space && i > first) break;
        last = i;
        if (used > space) break; // a section taller than the space still shows
    }
    return last;
}

void CtlMenuWindow::PlaceCanvas()
{
    // The offset is the distance from the first section's top to that of the first visible one.
    // With tops 10 and 310, showing section 1 puts the canvas at -300, so that section appears at
    // 10, where section 0 was. The index must be valid here: InitSection resets it and Resize
    // clamps it.
    m_scrollOffset = m_sections.empty() || m_firstSection <= 0
                         ? 0
                         : m_sections[size_t(m_firstSection)].second - m_sections[0].second;
    m_canvas->SetPosPixel(SV::T_POINT<short>(0, static_cast<short>(-m_scrollOffset)));
}

void CtlMenuWindow::Resize()
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short w = size.Width();
    const short h = size.Height();
    m_bitmap->SetPosSizePixel(SV::T_POINT<short>(2, 2), SV::T_SIZE<short>(20, 20));
    m_caption->SetPosSizePixel(SV::T_POINT<short>(24, 4),
                               SV::T_SIZE<short>(static_cast<short>(w - 25), 16));
    m_inner->SetPosSizePixel(
        SV::T_POINT<short>(1, HEADER_HEIGHT),
        SV::T_SIZE<short>(static_cast<short>(w - 2), static_cast<short>(h - HEADER_HEIGHT)));

    int32_t total = 0;
    for (const auto& s : m_sections)
        total += s.first;
    // The need for the button is judged on the full space, and only then does the button reduce
    // it. At height 800 a total of 770 fits in 776 and needs no button, although it would exceed
    // the 754 left beside one.
    const bool spin = total > SectionSpace(false);
    if (!spin) m_firstSection = 0;
    // Sections may have become fewer since the last scroll. With none left this gives 0, and
    // LastFitting then returns -1.
    m_firstSection = std::min(m_firstSection, std::max(0, int(m_sections.size()) - 1));
    m_lastSection = LastFitting(m_firstSection, SectionSpace(spin));
    if (spin) {
        m_spin->SetPosSizePixel(SV::T_POINT<short>(0, static_cast<short>(h - SPIN_HEIGHT)),
                                SV::T_SIZE<short>(w, SPIN_HEIGHT));
        m_spin->Show();
        // The inner window reaches down to the bottom edge, so the button overlaps it and has to
        // lie above it.
        m_spin->ToTop();
    } else {
        m_spin->Hide();
    }
    PlaceCanvas();
}

int32_t CtlMenuWindow::SpinUp(void*)
{
    // Jumps to the end of the column: starting from the last section, earlier ones are added while
    // they still fit. With heights 300, 300, 300 and a space of 754 the first visible section
    // becomes 1, since all three would need 900. The last section is shown even when it alone is
    // too tall.
    if (m_sections.empty()) return 0;
    const int32_t space = SectionSpace(true);
    int first = static_cast<int>(m_sections.size()) - 1;
    int32_t used = m_sections.back().first;
    while (first > 0 && used + m_sections[size_t(first - 1)].first <= space) {
        --first;
        used += m_sections[size_t(first)].first;
    }
    m_firstSection = first;
    m_lastSection = static_cast<int>(m_sections.size()) - 1;
    PlaceCanvas();
    return 1;
}

int32_t CtlMenuWindow::SpinDown(void*)
{
    // Jumps back to the start of the column, the counterpart of SpinUp.
    m_firstSection = 0;
    m_lastSection = LastFitting(0, SectionSpace(m_spin->IsVisible()));
    PlaceCanvas();
    return 1;
}

void CtlMenuWindow::InitSection()
{
    // The grouping below compares an item only with the bottom reached so far, which works only in
    // order of y.
    std::sort(m_items.begin(), m_items.end());
    m_sections.clear();
    int32_t top = 0, bottom = 0;
    std::vector<size_t> sectionOf(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        const CtlItem& item = m_items[i];
        const int32_t itemBottom = item.y + std::max<int32_t>(0, item.height);
        // An item that starts at or below the current bottom opens a new section; one that
        // overlaps extends the current section. Items at y 0 height 100, y 50 height 80 and y 140
        // height 20 give sections 0 to 130 and 140 to 160.
        if (m_sections.empty() || item.y >= bottom) {
            top = item.y;
            bottom = itemBottom;
            m_sections.emplace_back(bottom - top, top);
        } else {
            bottom = std::max(bottom, itemBottom);
            m_sections.back().first = bottom - top;
        }
        sectionOf[i] = m_sections.size() - 1;
    }
    // A section reaches to the next one's top; the last keeps its height.
    for (size_t s = 0; s + 1 < m_sections.size(); ++s)
        m_sections[s].first = m_sections[s + 1].second - m_sections[s].second;
    int32_t total = 0;
    for (const auto& s : m_sections)
        total += s.first;
    // Done in a second pass because the section heights are final only now.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const auto& s = m_sections[sectionOf[i]];
        m_items[i].sectionTop = s.second;
        m_items[i].sectionHeight = s.first;
        m_items[i].offset = static_cast<int16_t>(m_items[i].y - s.second);
    }
    // Any gap above the first section is included, because items keep their y on the canvas.
    // Window sizes are short, hence the limit of 32767.
    const int32_t canvasHeight = m_sections.empty() ? 0 : m_sections[0].second + total;
    m_canvas->SetSizePixel(SV::T_SIZE<short>(
        GetOutputSizePixel().Width(), static_cast<short>(std::min<int32_t>(canvasHeight, 32767))));
    m_firstSection = 0;
}

void CtlMenuWindow::RecalcSection()
{
    // InitSection resets the first visible section but leaves the last one, the canvas position
    // and the spin button as they were; Resize brings them up to date.
    InitSection();
    Resize();
}

CtlMenuWindow::CtlItem CtlMenuWindow::MakeItem(SV::Window* window, const SV::T_POINT<short>& pos,
                                               const SV::T_SIZE<short>& size,
                                               unsigned short flags) const
{
    // Starts from the window's own geometry and lets the flags override it in order, so a later
    // flag wins: ITEM_RIGHT over ITEM_LEFT over ITEM_CENTER, and ITEM_BELOW_LAST over the other y
    // flags. The window itself is not moved.
    CtlItem item;
    item.window = window;
    item.flags = flags;
    if (window) {
        const SV::T_POINT<short> own = window->GetPosPixel();
        const SV::T_SIZE<short> ownSize = window->GetSizePixel();
        item.x = own.X();
        item.y = own.Y();
        item.width = ownSize.Width();
        item.height = ownSize.Height();
    }
    if (flags & ITEM_GIVEN_X) item.x = pos.X();
    if (flags & ITEM_GIVEN_Y) item.y = pos.Y();
    if (flags & ITEM_Y_RELATIVE) item.y = static_cast<int16_t>(item.y + pos.Y());
    if (flags & ITEM_GIVEN_WIDTH) item.width = size.Width();
    if ((flags & ITEM_GIVEN_HEIGHT) && size.Height() > 0) item.height = size.Height();
    const short width = GetOutputSizePixel().Width();
    // Needs the final item width, so the width flags come first. In a column of 180 an item of
    // width 100 gets x 40 when centred and 80 at the right.
    if (flags & ITEM_CENTER) item.x = static_cast<int16_t>((width - item.width) / 2);
    if (flags & ITEM_LEFT) item.x = 0;
    if (flags & ITEM_RIGHT) item.x = static_cast<int16_t>(width - item.width);
    // The last item is the one with the greatest y, which relies on m_items being sorted: y 200
    // and height 50 put the new item at 250.
    if (flags & ITEM_BELOW_LAST)
        item.y =
            m_items.empty() ? 0 : static_cast<int16_t>(m_items.back().y + m_items.back().height);
    return item;
}

void CtlMenuWindow::AddItem(SV::Window* window, const SV::T_POINT<short>& pos,
                            const SV::T_SIZE<short>& size, unsigned short flags)
{
    // Only records the item: the window is neither moved nor shown. Unless the flags hold
    // ITEM_NOT_OWNED, the menu window now owns it and deletes it.
    m_items.push_back(MakeItem(window, pos, size, flags));
    std::sort(m_items.begin(), m_items.end());
}

void CtlMenuWindow::RemoveItem(SV::Window* window)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->window == window) {
            // Read before the erase, which invalidates the iterator. A window that is not in the
            // list is left alone.
            const bool owned = !(it->flags & ITEM_NOT_OWNED);
            m_items.erase(it);
            if (owned) delete window;
            return;
        }
}

void CtlMenuWindow::ShowAllItems(bool show, SV::Window* from, int offset)
{
    size_t first = 0;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].window == from) {
            // Signed arithmetic, so that a negative offset cannot wrap: index 0 with offset -2
            // gives -1, which becomes 0. Index 3 with offset 0 starts at 4.
            first = size_t(std::max<int64_t>(0, int64_t(i) + 1 + offset));
            break;
        }
    for (size_t i = first; i < m_items.size(); ++i)
        if (m_items[i].window) m_items[i].window->Show(show);
}

void CtlMenuWindow::AddSeparator(const CtlPanelWindow* below, unsigned short flags)
{
    auto* line = new SV::FixedLine(m_canvas, SEPARATOR_STYLE);
    short y = 0;
    if (below) {
        // The panel's bottom on the canvas.
        for (const CtlItem& item : m_items)
            if (item.window == below) y = static_cast<short>(item.y + item.height);
        // Reached when the panel is not an item, or its recorded bottom is 0; the window's own
        // position is used instead.
        if (y == 0)
            y = static_cast<short>(below->GetPosPixel().Y() + below->GetSizePixel().Height());
    }
    // Placed before AddItem, because MakeItem reads the geometry from the window for whatever the
    // flags do not give.
    line->SetPosSizePixel(SV::T_POINT<short>(0, y),
                          SV::T_SIZE<short>(GetOutputSizePixel().Width(), 2));
    line->Show();
    AddItem(line, SV::T_POINT<short>(0, y), SV::T_SIZE<short>(GetOutputSizePixel().Width(), 2),
            flags);
}

void CtlMenuWindow::AddCtlPanel(CtlPanelWindow* panel, const SV::T_POINT<short>& pos,
                                unsigned short flags)
{
    if (!panel) return;
    // ITEM_NOT_OWNED is not added here, so the caller must pass it for a panel that belongs
    // elsewhere; otherwise the destructor deletes the panel.
    const CtlItem item = MakeItem(panel, pos, panel->GetSizePixel(), flags | ITEM_GIVEN_HEIGHT);
    // A panel wider than the column widens it (the frame takes one pixel
    // each side), so that no panel is cut at the right.
    const int32_t needed = int32_t(item.x) + item.width + 2;
    const short width = GetOutputSizePixel().Width();
    // A panel at x 0 with width 200 needs 202 pixels, so a column of 180 grows by 22. The column
    // never shrinks here.
    if (needed > width) {
        const SV::T_SIZE<short> size = GetSizePixel();
        SetSizePixel(
            SV::T_SIZE<short>(static_cast<short>(size.Width() + (needed - width)), size.Height()));
    }
    panel->SetParent(m_canvas);
    panel->SetPosPixel(SV::T_POINT<short>(item.x, item.y));
    m_items.push_back(item);
    std::sort(m_items.begin(), m_items.end());
    // Called last, when the panel already has its canvas position, which AddPanelItem reads to
    // place the panel's windows.
    panel->AddItems(this);
}

void CtlMenuWindow::AddPanelItem(const CtlPanelWindow* panel, SV::Window* window)
{
    if (!panel || !window) return;
    // The window's y counts from the panel's top, so the panel's y is added: 30 within a panel at
    // 140 is recorded as 170. This lets the item fall into the same section as its panel.
    AddItem(window, SV::T_POINT<short>(0, panel->GetPosPixel().Y()), SV::T_SIZE<short>(0, 0),
            ITEM_NOT_OWNED | ITEM_Y_RELATIVE);
}

void CtlMenuWindow::ChangeKeyAction(const SV::Link& link)
{
    // Passing an unset link restores the default key handling in KeyInput.
    m_keyAction = link;
}
