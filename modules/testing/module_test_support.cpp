/*
 * Drives evaluations, the image format list and windows for tests. Save and Read pass an
 * evaluation through a file with its study in place, and InitFormats and TerminateFormats bracket
 * a test that needs its own format list. The menu and drag helpers send pointer input and then
 * process events until a visible result or a time limit. RightClickMenu is a thin layer over
 * NextPopupMenu.
 */
#include "modules/testing/module_test_support.h"

#include "base/persist/loader.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_output.h"
#include "image/access/image_format_list.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/events.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"
#include "testing/temp_folder.h"

#include <string_view>

namespace moduletest {

XERROR Save(XData& data, const Study& study, const std::string& path)
{
    // A study already entered under the same ids is reused, so saving twice adds no second entry.
    if (!data.GetStudyInfo().SearchByStudyId(study.GetUniqueId(), study.GetFamilyId())) {
        auto* entry = new StudyInfo(study);
        data.GetStudyInfo().AddEntry(entry);
        data.GetStudyInfo().SetActiveStudy(entry);
    }
    XLoader w(path.c_str(), XLOAD_SAVE);
    const XERROR e = w.Write(&data);
    const XERROR c = XERROR(w.Close());
    // The file is closed even after a failed write, and the write error takes precedence over the
    // one from closing.
    const XERROR result = e != XERR_NONE ? e : c;
    data.FileWritten(SV::String(std::string_view(path)), result);
    return result;
}

XERROR Read(XData& data, Study& study, const std::string& path)
{
    data.GetStudyInfo().SetCurrentStudy(&study);
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&data);
}

void InitFormats(const std::string& folder, const std::string& formats)
{
    const std::string ini = folder + "/VexaImg.ini";
    VexaTest::WriteFile(ini, "[ImageFormats]\n" + formats);
    ImageFormatList::InitFormats(SV::String(std::string_view(ini)));
}

void TerminateFormats()
{
    // The list counts its uses, so a single call is not enough after nested initialisations.
    while (ImageFormatList::_formatList.initCount > 0)
        ImageFormatList::TerminateFormats();
}

std::vector<std::string> Keys(SV::Config& config, const SV::String& group)
{
    std::vector<std::string> keys;
    config.SetGroup(group);
    for (uint16_t i = 0; i < config.GetKeyCount(); ++i)
        keys.push_back(config.GetKeyName(i).StdString());
    return keys;
}

int NextPopupMenu(const std::function<void()>& open, std::vector<uint16_t>& ids)
{
    ids.clear();
    int menus = 0;
    SV::DialogTestHook::Answers answers;
    answers.OnPopupMenu([&](SV::PopupMenu& menu) -> uint16_t {
        ++menus;
        for (uint16_t i = 0; i < menu.GetItemCount(); ++i)
            ids.push_back(menu.GetItemId(i));
        return 0;
    });
    // answers must still be alive here and during the wait, because its handler fills ids and
    // counts the menu.
    open();
    // A press waits for the pointer's next move or the end of a short delay
    // before it counts.
    SV::TestSupport::ProcessEventsUntil([&] { return menus > 0; }, 3000);
    return menus;
}

int RightClickMenu(SV::Window& window, const SV::T_POINT<short>& at, std::vector<uint16_t>& ids)
{
    return NextPopupMenu(
        [&] {
            SV::TestSupport::MouseDown(window, at, SV::MOUSE_RIGHT);
            SV::TestSupport::MouseUp(window, at, SV::MOUSE_RIGHT);
        },
        ids);
}

bool DragOnWindow(XDocWin& window, XOutput& output, SV::T_POINT<int32_t> a, SV::T_POINT<int32_t> b)
{
    using namespace SV::TestSupport;
    const SV::T_POINT<short> from = output.toDevice(a), to = output.toDevice(b);
    PointerMove(window, from);
    MouseDown(window, from, SV::MOUSE_LEFT);
    if (!ProcessEventsUntil([&] { return window.GetXEditor() != nullptr; }, 5000)) return false;
    // Ten interpolated steps: from x 20 to x 70 the third lands on 20 + 50 * 3 / 10 = 35, and the
    // tenth is exactly the target despite the integer division.
    for (int i = 1; i <= 10; ++i) {
        const SV::T_POINT<short> at(short(from.X() + (to.X() - from.X()) * i / 10),
                                    short(from.Y() + (to.Y() - from.Y()) * i / 10));
        PointerMove(window, at);
        MouseMove(window, at, SV::MOUSE_LEFT);
    }
    MouseUp(window, to, SV::MOUSE_LEFT);
    return window.GetXEditor() != nullptr;
}

} // namespace moduletest
