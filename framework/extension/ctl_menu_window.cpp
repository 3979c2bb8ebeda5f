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
    SV::String out;
    for (const char* p = text.GetStr(); *p; ++p)
        if (*p != '~') out += *p;
    return out;
}

} // namespace

// --- Canvas and bitmap -------------------------------------------------

CtlMenuWindow::CtlCanvas::CtlCanvas(SV::Window* parent, CtlMenuWindow* owner)
    : SV::Window(parent, 0), owner_(owner)
{
}

void CtlMenuWindow::CtlCanvas::MouseMove(const SV::MouseEvent& event)
{
    if (owner_) owner_->MouseMove(event);
}

CtlMenuWindow::CtlBitmap::CtlBitmap(SV::Window* parent, XControl* control)
    : SV::Window(parent, 0), control_(control)
{
}

void CtlMenuWindow::CtlBitmap::Paint(const SV::T_RECTANGLE<short>&)
{
    if (!control_ || !control_->IsResAvailable(SV::RSC_BITMAP, XControl::RID_NAME)) return;
    SV::ResMgr* previous = control_->SetResManager();
    const SV::Bitmap bitmap(control_->MakeResId(XControl::RID_NAME));
    SV::Resource::SetResManager(previous);
    DrawBitmap(SV::T_POINT<short>(0, 0), GetOutputSizePixel(), bitmap);
}

void CtlMenuWindow::CtlBitmap::MouseButtonDown(const SV::MouseEvent& event)
{
    XApp* app = XApp::Get();
    if (!app || !control_ || !event.IsLeft()) return;
    if (event.GetClicks() >= 2)
        app->CloseXCtl(control_);
    else
        app->XCtlMenu(control_, OutputToScreenPixel(SV::T_POINT<short>(-3, 14)));
}

// --- Menu window -------------------------------------------------------

CtlMenuWindow::CtlMenuWindow(SV::Window* parent, XControl* control)
    : SV::Window(parent, 0), control_(control)
{
    const SV::Font font = MenuFont();
    const SV::Brush face{SV::Color(SV::COL_3DFACE)};
    ChangeFont(font);
    ChangeBackgroundBrush(face);

    bitmap_ = new CtlBitmap(this, control);
    bitmap_->ChangeBackgroundBrush(face);
    bitmap_->Show();

    caption_ = new SV::FixedText(this);
    SV::String caption;
    if (control && control->IsResAvailable(SV::RSC_STRING, XControl::RID_CAPTION))
        caption = SV::String(std::string_view(control->GetResManager()->GetString(
            uint16_t(XControl::RID_CAPTION + control->GetIdOffset()))));
    caption = caption.IsEmpty() ? (control ? control->GetName() : SV::String())
                                : WithoutMnemonics(caption);
    caption_->SetText(caption);
    caption_->ChangeFont(font);
    caption_->Show();

    inner_ = new SV::Window(this, 0);
    inner_->ChangeBackgroundBrush(face);
    inner_->Show();
    canvas_ = new CtlCanvas(inner_, this);
    canvas_->ChangeFont(font);
    canvas_->ChangeBackgroundBrush(face);
    canvas_->Show();

    spin_ = new SV::SpinButton(this);
    spin_->ChangeUpHdl(LINK(this, CtlMenuWindow, SpinUp));
    spin_->ChangeDownHdl(LINK(this, CtlMenuWindow, SpinDown));
    spin_->Hide();

    SetSizePixel(SV::T_SIZE<short>(START_WIDTH, START_HEIGHT));
}

CtlMenuWindow::~CtlMenuWindow()
{
    // Panels belong to the control's panel list; everything else is ours.
    for (CtlItem& item : items_)
        if (!(item.flags & ITEM_NOT_OWNED)) delete item.window;
    items_.clear();
    // Panels still on the canvas must not go with it.
    for (uint16_t i = canvas_->GetChildCount(); i > 0; --i) {
        SV::Window* child = canvas_->GetChild(uint16_t(i - 1));
        if (dynamic_cast<CtlPanelWindow*>(child)) child->SetParent(nullptr);
    }
    delete spin_;
    delete canvas_;
    delete inner_;
    delete caption_;
    delete bitmap_;
}

SV::Window* CtlMenuWindow::GetBitmapWindow() const
{
    return bitmap_;
}

SV::Window* CtlMenuWindow::GetCanvas() const
{
    return canvas_;
}

SV::String CtlMenuWindow::GetCaption() const
{
    return caption_->GetText();
}

bool CtlMenuWindow::IsSpinVisible() const
{
    return spin_->IsVisible();
}

void CtlMenuWindow::MouseMove(const SV::MouseEvent&)
{
    ClearStatusItems();
}

void CtlMenuWindow::KeyInput(const SV::KeyEvent& event)
{
    if (keyAction_.IsSet())
        keyAction_.Call(const_cast<SV::KeyEvent*>(&event));
    else
        SV::Window::KeyInput(event);
}

void CtlMenuWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short r = static_cast<short>(size.Width() - 1);
    const short b = static_cast<short>(size.Height() - 1);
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
    const int32_t h = GetOutputSizePixel().Height();
    return spin ? h - HEADER_HEIGHT - SPIN_HEIGHT : h - HEADER_HEIGHT;
}

int CtlMenuWindow::LastFitting(int first, int32_t space) const
{
    int last = first - 1;
    int32_t used = 0;
    for (int i = first; i < static_cast<int>(sections_.size()); ++i) {
        used += sections_[size_t(i)].first;
        if (used > space && i > first) break;
        last = i;
        if (used > space) break; // a section taller than the space still shows
    }
    return last;
}

void CtlMenuWindow::PlaceCanvas()
{
    scrollOffset_ = sections_.empty() || firstSection_ <= 0
                        ? 0
                        : sections_[size_t(firstSection_)].second - sections_[0].second;
    canvas_->SetPosPixel(SV::T_POINT<short>(0, static_cast<short>(-scrollOffset_)));
}

void CtlMenuWindow::Resize()
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short w = size.Width();
    const short h = size.Height();
    bitmap_->SetPosSizePixel(SV::T_POINT<short>(2, 2), SV::T_SIZE<short>(20, 20));
    caption_->SetPosSizePixel(SV::T_POINT<short>(24, 4),
                              SV::T_SIZE<short>(static_cast<short>(w - 25), 16));
    inner_->SetPosSizePixel(
        SV::T_POINT<short>(1, HEADER_HEIGHT),
        SV::T_SIZE<short>(static_cast<short>(w - 2), static_cast<short>(h - HEADER_HEIGHT)));

    int32_t total = 0;
    for (const auto& s : sections_)
        total += s.first;
    const bool spin = total > SectionSpace(false);
    if (!spin) firstSection_ = 0;
    firstSection_ = std::min(firstSection_, std::max(0, int(sections_.size()) - 1));
    lastSection_ = LastFitting(firstSection_, SectionSpace(spin));
    if (spin) {
        spin_->SetPosSizePixel(SV::T_POINT<short>(0, static_cast<short>(h - SPIN_HEIGHT)),
                               SV::T_SIZE<short>(w, SPIN_HEIGHT));
        spin_->Show();
        spin_->ToTop();
    } else {
        spin_->Hide();
    }
    PlaceCanvas();
}

int32_t CtlMenuWindow::SpinUp(void*)
{
    if (sections_.empty()) return 0;
    const int32_t space = SectionSpace(true);
    int first = static_cast<int>(sections_.size()) - 1;
    int32_t used = sections_.back().first;
    while (first > 0 && used + sections_[size_t(first - 1)].first <= space) {
        --first;
        used += sections_[size_t(first)].first;
    }
    firstSection_ = first;
    lastSection_ = static_cast<int>(sections_.size()) - 1;
    PlaceCanvas();
    return 1;
}

int32_t CtlMenuWindow::SpinDown(void*)
{
    firstSection_ = 0;
    lastSection_ = LastFitting(0, SectionSpace(spin_->IsVisible()));
    PlaceCanvas();
    return 1;
}

void CtlMenuWindow::InitSection()
{
    std::sort(items_.begin(), items_.end());
    sections_.clear();
    int32_t top = 0, bottom = 0;
    std::vector<size_t> sectionOf(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        const CtlItem& item = items_[i];
        const int32_t itemBottom = item.y + std::max<int32_t>(0, item.height);
        if (sections_.empty() || item.y >= bottom) {
            top = item.y;
            bottom = itemBottom;
            sections_.emplace_back(bottom - top, top);
        } else {
            bottom = std::max(bottom, itemBottom);
            sections_.back().first = bottom - top;
        }
        sectionOf[i] = sections_.size() - 1;
    }
    // A section reaches to the next one's top; the last keeps its height.
    for (size_t s = 0; s + 1 < sections_.size(); ++s)
        sections_[s].first = sections_[s + 1].second - sections_[s].second;
    int32_t total = 0;
    for (const auto& s : sections_)
        total += s.first;
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& s = sections_[sectionOf[i]];
        items_[i].sectionTop = s.second;
        items_[i].sectionHeight = s.first;
        items_[i].offset = static_cast<int16_t>(items_[i].y - s.second);
    }
    const int32_t canvasHeight = sections_.empty() ? 0 : sections_[0].second + total;
    canvas_->SetSizePixel(SV::T_SIZE<short>(
        GetOutputSizePixel().Width(), static_cast<short>(std::min<int32_t>(canvasHeight, 32767))));
    firstSection_ = 0;
}

void CtlMenuWindow::RecalcSection()
{
    InitSection();
    Resize();
}

CtlMenuWindow::CtlItem CtlMenuWindow::MakeItem(SV::Window* window, const SV::T_POINT<short>& pos,
                                               const SV::T_SIZE<short>& size,
                                               unsigned short flags) const
{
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
    if (flags & ITEM_CENTER) item.x = static_cast<int16_t>((width - item.width) / 2);
    if (flags & ITEM_LEFT) item.x = 0;
    if (flags & ITEM_RIGHT) item.x = static_cast<int16_t>(width - item.width);
    if (flags & ITEM_BELOW_LAST)
        item.y = items_.empty() ? 0 : static_cast<int16_t>(items_.back().y + items_.back().height);
    return item;
}

void CtlMenuWindow::AddItem(SV::Window* window, const SV::T_POINT<short>& pos,
                            const SV::T_SIZE<short>& size, unsigned short flags)
{
    items_.push_back(MakeItem(window, pos, size, flags));
    std::sort(items_.begin(), items_.end());
}

void CtlMenuWindow::RemoveItem(SV::Window* window)
{
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->window == window) {
            const bool owned = !(it->flags & ITEM_NOT_OWNED);
            items_.erase(it);
            if (owned) delete window;
            return;
        }
}

void CtlMenuWindow::ShowAllItems(bool show, SV::Window* after, int)
{
    bool past = after == nullptr;
    for (CtlItem& item : items_) {
        if (past && item.window) item.window->Show(show);
        if (item.window == after) past = true;
    }
}

void CtlMenuWindow::AddSeparator(const CtlPanelWindow* below, unsigned short flags)
{
    auto* line = new SV::FixedLine(canvas_, SEPARATOR_STYLE);
    short y = 0;
    if (below) {
        // The panel's bottom on the canvas.
        for (const CtlItem& item : items_)
            if (item.window == below) y = static_cast<short>(item.y + item.height);
        if (y == 0)
            y = static_cast<short>(below->GetPosPixel().Y() + below->GetSizePixel().Height());
    }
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
    const CtlItem item = MakeItem(panel, pos, panel->GetSizePixel(), flags | ITEM_GIVEN_HEIGHT);
    panel->SetParent(canvas_);
    panel->SetPosPixel(SV::T_POINT<short>(item.x, item.y));
    items_.push_back(item);
    std::sort(items_.begin(), items_.end());
    panel->AddItems(this);
}

void CtlMenuWindow::AddPanelItem(const CtlPanelWindow* panel, SV::Window* window)
{
    if (!panel || !window) return;
    AddItem(window, SV::T_POINT<short>(0, panel->GetPosPixel().Y()), SV::T_SIZE<short>(0, 0),
            ITEM_NOT_OWNED | ITEM_Y_RELATIVE);
}

void CtlMenuWindow::ChangeKeyAction(const SV::Link& link)
{
    keyAction_ = link;
}
