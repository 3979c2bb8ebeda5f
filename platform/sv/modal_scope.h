#pragma once
// What a modal window does to the program's other windows while it runs.
//
// With bDisable the other top-level windows take no input until End. At End
// they are enabled again, each with the keyboard focus it had, and the
// window that was active before becomes active again: the toolkit takes the
// focus out of a window it disables, and a window manager may activate any
// other window when the modal one goes, so that without this the keys
// would reach nothing after a nested dialog or message box closed.

#include <memory>

class QWidget;

namespace SV {

struct ModalScopeData;

class ImplModalScope
{
public:
    // pModal is the modal window itself (it stays enabled).
    ImplModalScope(QWidget* pModal, bool bDisable);
    // Ends the scope unless End did.
    ~ImplModalScope();
    ImplModalScope(const ImplModalScope&) = delete;
    ImplModalScope& operator=(const ImplModalScope&) = delete;

    // Call once the modal window is hidden.
    void End();

private:
    std::unique_ptr<ModalScopeData> mpData;
};

} // namespace SV
