#pragma once
// Focus changes of a window for an owner that does not derive from it (a
// panel that builds its controls from a resource), and the focus mark: the
// dotted rectangle a window shows to say that it stands for the focus
// while another has it.
//
//     SV::FocusHdl watch(*button, LINK(this, Panel, GotFocus),
//                        LINK(this, Panel, LostFocus));
//     SV::ShowFocusMark(*field, SV::T_RECTANGLE<short>(2, 2, 20, 10));
//
// The links are called with the window, after the window's own GetFocus
// and LoseFocus; watchers of one change are called in the order they were
// made, and a change that an earlier one's handler undid is not reported.

#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <memory>

namespace SV {

class Window;

class FocusHdl
{
public:
    FocusHdl(Window& window, const Link& getFocus, const Link& loseFocus);
    ~FocusHdl();
    FocusHdl(const FocusHdl&) = delete;
    FocusHdl& operator=(const FocusHdl&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> mpFilter;
};

// Shows the mark on the rectangle (window coordinates; a mark shown before
// moves there); HideFocusMark takes it away.
void ShowFocusMark(Window& window, const T_RECTANGLE<short>& rect);
void HideFocusMark(Window& window);
bool IsFocusMarkShown(const Window& window);
// The rectangle of the shown mark, empty without one.
T_RECTANGLE<short> GetFocusMarkRect(const Window& window);

} // namespace SV
