#pragma once
// Small helpers and ids the multi-channel module's sources share.

#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "platform/sv/geometry.h"
#include "platform/sv/res_mgr.h"

#include <cstdint>

namespace mchanlocal {

// The multi-channel image's part of the evaluation and the histogram document.
constexpr short kMultiXId = 16;
constexpr short kHistogramXId = 11;
// The message that the display of a channel changed.
constexpr int kMsgDisplay = 5;
// Window updates: channel windows shown and laid out, repaint.
constexpr uint32_t kWinShowLayout = 6;
constexpr uint32_t kWinRepaint = 8;

// The coordinate that marks an empty rectangle's right or bottom.
constexpr int32_t kEmpty = SV::T_RECTANGLE<int32_t>::EMPTY;

// A rectangle moved by (dx, dy); an empty one stays empty.
inline SV::T_RECTANGLE<int32_t> Moved(SV::T_RECTANGLE<int32_t> r, int32_t dx, int32_t dy)
{
    if (r.IsEmpty()) return r;
    r.Move(dx, dy);
    return r;
}

// A child resource of a panel, read from the panel's resource manager.
inline SV::ResId Child(const SV::ResId& parent, uint16_t id)
{
    return SV::ResId(id, parent.GetManager());
}

// The program's main window, the parent of the module's dialogs.
inline SV::Window* AppWindow()
{
    XApp* app = XApp::Get();
    return app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr;
}

} // namespace mchanlocal
