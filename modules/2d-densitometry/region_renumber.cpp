/*
 * Lets the user renumber an evaluation's regions by clicking them and turns the session into one
 * undoable command. CreateRenumberEditor builds the editor with its dialog, and StartEditor
 * records the numbers, closes the gaps and starts the clicking. Each click goes from ClickHdl
 * through the click link to RenumberHdl, which swaps two numbers and moves the dialog on. End,
 * reached from the dialog or after the highest number, hands the recorded numbers to
 * ChangeRegionNumbersCommand. The regions already carry their new numbers by then, so the
 * command's first run reads them, while undo and redo write them.
 */
#include "modules/2d-densitometry/region_renumber.h"

#include "base/string_util.h"
#include "data2d/list/region_list.h"
#include "data2d/region/region_overlay.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/region_control.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_image.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/sound.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

// The renumber pointer of the module's resources.
constexpr unsigned short kRenumberPointer = 256;

// The drawn regions of the list in list order.
std::vector<RegionOverlay*> RegionsOf(const RegionList& list)
{
    std::vector<RegionOverlay*> regions;
    // Empty places in the list are skipped, so a position in the result need not be the list's own
    // index.
    for (size_t i = 0; i < list.size(); ++i)
        if (RegionOverlay* r = list.GetRegionAt(i)) regions.push_back(r);
    return regions;
}

SV::String RegionName(int16_t number)
{
    return StringUtil::StringPrintf("'R%d'", int(number));
}

} // namespace

// --------------------------------------------------------- RegionClickEditor

RegionClickEditor::RegionClickEditor(uint16_t id, XOutput& output, RegionDocData* data)
    : ClickEditor(id), m_output(output), m_regions(data)
{
}

RegionClickEditor::~RegionClickEditor() = default;

bool RegionClickEditor::StartEditor(XDocWin* window)
{
    return ClickEditor::Start(window, LINK(this, RegionClickEditor, ClickHdl));
}

int32_t RegionClickEditor::ClickHdl(XMouse* mouse)
{
    if (!mouse || !m_regions) return 0;
    const SV::T_POINT<int32_t> at = m_output.toRaw(mouse->GetPoint());
    const SV::T_SIZE<int32_t> size = m_output.toRaw(SV::T_SIZE<short>(5, 5));
    RegionList& list = m_regions->GetRegionList();
    RegionOverlay* region = list.GetRegionAtPos(at, size);
    if (!region) {
        SV::Sound::Beep();
        return 1;
    }
    (void)list.UnselectAll();
    region->Select(true);
    // The link may end the editor (the last number given): the table is
    // kept first, as the editor is gone afterwards.
    RegionDocData* regions = m_regions;
    // The link is copied as well, since m_click is a member of the editor that the call may
    // delete.
    const SV::Link link = m_click;
    // Starting with the selection bit reports the new selection even when no link is set; the
    // link's result can only add bits.
    uint32_t bits = REGCHG_SEL_IMAGE;
    if (link.IsSet()) bits |= uint32_t(link.Call(region));
    regions->Update(bits);
    return 1;
}

// ------------------------------------------------------------ RenumberDialog

RenumberDialog::RenumberDialog(SV::Window* parent, RenumberEditor* editor)
    : SV::ModelessDialog(parent, SV::ResId(RID, SV::RSC_MODELESSDIALOG, nullptr)), m_editor(editor)
{
    m_children.emplace_back(new SV::FixedText(this, SV::ResId(1)));
    m_number = new SV::NumericField(this, SV::ResId(1));
    m_children.emplace_back(m_number);
    auto* done = new SV::OKButton(this, SV::ResId(1));
    m_children.emplace_back(done);
    m_children.emplace_back(new SV::HelpButton(this, SV::ResId(1)));
    m_children.emplace_back(new SV::FixedText(this, SV::ResId(2)));
    done->ChangeClickHdl(LINK(this, RenumberDialog, DoneHdl));
    m_number->SetMin(1);
    m_number->SetValue(1);
}

RenumberDialog::~RenumberDialog()
{
    // Popping from the back destroys the controls in reverse order of creation, while the dialog
    // that is their parent still exists; the vector's own destructor promises no order.
    while (!m_children.empty())
        m_children.pop_back();
}

int32_t RenumberDialog::GetNextNumber() const
{
    return m_number ? int32_t(m_number->GetValue()) : 1;
}

void RenumberDialog::SetNextNumber(int32_t n)
{
    if (m_number) m_number->SetValue(n);
}

void RenumberDialog::SetMaxNumber(int32_t n)
{
    if (!m_number) return;
    m_number->SetMax(n);
    m_number->SetLast(n);
}

int32_t RenumberDialog::GetMaxNumber() const
{
    return m_number ? int32_t(m_number->GetMax()) : 1;
}

bool RenumberDialog::Close()
{
    Hide();
    // The pointer is cleared before End is called, so a second Close does not reach the editor
    // again. Without a control, End destroys this dialog, so no member may be used after it.
    if (RenumberEditor* editor = m_editor) {
        m_editor = nullptr;
        (void)editor->End(true);
    }
    return true;
}

int32_t RenumberDialog::DoneHdl(SV::OKButton*)
{
    (void)Close();
    return 1;
}

// ------------------------------------------------------------ RenumberEditor

RenumberEditor::RenumberEditor(uint16_t id, XOutput& output, RegionDocData* data, XData* evaluation)
    : RegionClickEditor(id, output, data), m_data(evaluation)
{
    // Pointer and dialog both come from resources, so the module's resource manager has to be the
    // current one while this constructor runs.
    SetPointer(SV::Pointer(SV::ResId(kRenumberPointer, SV::RSC_POINTER, nullptr)), SV::String());
    m_dialog = std::make_unique<RenumberDialog>(SV::Application::GetAppWindow(), this);
}

RenumberEditor::~RenumberEditor()
{
    if (m_dialog) m_dialog->Detach();
}

// The numbers 5, 2, 5, 0 in list order become 2, 1, 3, 4: number 2 comes first, then the first 5,
// then the second 5 and the 0 in list order.
void RenumberEditor::NumberWithoutGaps(RegionList& list)
{
    const std::vector<RegionOverlay*> regions = RegionsOf(list);
    // The first region in list order of each positive number, by number:
    // the numbers are visited in ascending order, never beyond the highest
    // one that is there.
    std::map<int16_t, size_t> first;
    for (size_t i = 0; i < regions.size(); ++i) {
        const int16_t n = regions[i]->GetRegionNumber();
        // emplace keeps an entry that is already there, so the earlier region wins a repeated
        // number.
        if (n > 0) first.emplace(n, i);
    }
    std::vector<bool> numbered(regions.size(), false);
    int16_t counter = 0;
    for (const auto& [number, index] : first) {
        regions[index]->SetRegionNumber(++counter);
        numbered[index] = true;
    }
    // Repeated numbers and numbers below 1 follow in list order.
    for (size_t i = 0; i < regions.size(); ++i)
        if (!numbered[i]) regions[i]->SetRegionNumber(++counter);
}

bool RenumberEditor::StartEditor(XDocWin* window)
{
    if (!m_dialog || !m_regions) return false;
    RegionList& list = m_regions->GetRegionList();
    const std::vector<RegionOverlay*> regions = RegionsOf(list);
    if (regions.size() < 2) return false;
    m_dialog->SetMaxNumber(int32_t(regions.size()));
    m_oldLabelMode = list.GetRegionLabelMode();
    m_old.clear();
    // Recorded before the gaps are closed, so that undo leads back to the numbers from before the
    // mode. The third value only fills the place until DoAction reads the final number.
    for (RegionOverlay* r : regions)
        m_old.push_back({r->GetId(), r->GetRegionNumber(), r->GetRegionNumber()});
    NumberWithoutGaps(list);
    for (RegionOverlay* r : regions)
        list.UpdateLabel(*r);
    m_click = LINK(this, RenumberEditor, RenumberHdl);
    m_dialog->Show();
    list.SetRegionLabelMode(1);
    m_regions->Update(REGCHG_LABELS | REGCHG_IMAGE);
    return RegionClickEditor::StartEditor(window);
}

int32_t RenumberEditor::RenumberHdl(RegionOverlay* region)
{
    if (!m_dialog || !region || !m_regions) return 0;
    RegionList& list = m_regions->GetRegionList();
    const int32_t n = m_dialog->GetNextNumber();
    int32_t result = REGCHG_SEL_IMAGE;
    if (region->GetRegionNumber() != n) {
        // The holder is looked up before the clicked region takes n, as afterwards two regions
        // would have it. With the dialog at 2, a click on region 4 gives the old region 2 the
        // number 4, so the numbers stay 1 to n without repeats.
        if (RegionOverlay* holder = list.GetRegionByNumber(int16_t(n))) {
            holder->SetRegionNumber(region->GetRegionNumber());
            list.UpdateLabel(*holder);
        }
        region->SetRegionNumber(int16_t(n));
        list.UpdateLabel(*region);
        result = REGCHG_TABLE | REGCHG_IMAGE;
    }
    // With four regions, giving 3 sets the dialog to 4 and giving 4 ends the mode. The editor may
    // be gone after End, so only the local result is used from there on.
    if (n < m_dialog->GetMaxNumber())
        m_dialog->SetNextNumber(n + 1);
    else
        (void)End(true);
    return result;
}

bool RenumberEditor::End(bool switchMouseBack)
{
    // The flag is set before anything else, so a call that comes back here during the steps below
    // returns at once.
    if (m_ended) return true;
    m_ended = true;
    // Taken into a local pointer, so that the dialog can be handed to the control and outlive this
    // editor.
    std::unique_ptr<RenumberDialog> dialog = std::move(m_dialog);
    if (dialog) {
        dialog->Hide();
        dialog->Detach();
    }
    if (m_regions) {
        m_regions->GetRegionList().SetRegionLabelMode(m_oldLabelMode);
        m_regions->AddChanges(REGCHG_LABELS);
    }
    XApp* app = m_data ? m_data->GetApp() : nullptr;
    if (switchMouseBack && app) app->ChangeMouse(RegionMouse::SELECT);
    if (m_data && m_regions) {
        ChangeRegionNumbersCommand command(*m_data, m_regions, m_old);
        (void)command.Do();
    }
    if (m_regions) m_regions->Update(0);
    // The dialog's own button may be what ends the editor: the control
    // keeps it until the next editor ends.
    if (m_control)
        m_control->RenumberEnded(std::move(dialog));
    else
        dialog.reset();
    // False because the mouse was switched above. This stays the last step, as the editor is gone
    // afterwards.
    return ClickEditor::End(false);
}

RenumberEditor* CreateRenumberEditor(unsigned short mode, XData& data, RegionControlBase* control)
{
    XApp* app = data.GetApp();
    if (mode != RegionMouse::RENUMBER || !app || !app->XDocAtXId(XID_REGION_TABLE)) return nullptr;
    const RegionImage image = RegionImageOf(&data);
    XDocWin* window = image.IsValid() ? data.GetDocWindow(image.windowId) : nullptr;
    RegionDocData* regions = RegionDoc::GetRegionDocData(&data);
    if (!window || !regions) return nullptr;
    SV::ResMgr* previous = control ? control->SetResManager() : nullptr;
    auto* editor = new RenumberEditor(mode, image.view->GetOutput(), regions, &data);
    if (control) SV::Resource::SetResManager(previous);
    editor->SetControl(control);
    if (!editor->StartEditor(window)) {
        editor->DetachControl();
        delete editor;
        return nullptr;
    }
    return editor;
}

// ------------------------------------------------- ChangeRegionNumbersCommand

ChangeRegionNumbersCommand::ChangeRegionNumbersCommand(XData& data, RegionDocData* table,
                                                       std::vector<RegionNumberChange> old)
    : XCommand(data), m_table(table), m_list(table ? &table->GetRegionList() : nullptr),
      m_changes(std::move(old))
{
    EnableUndo(SV::String("Renumber Regions"), true, true);
}

bool ChangeRegionNumbersCommand::DoAction()
{
    if (!m_list || !m_table) return false;
    std::unordered_map<int32_t, RegionOverlay*> byId;
    for (RegionOverlay* r : RegionsOf(*m_list))
        byId.emplace(r->GetId(), r);
    // The numbers were given while the mode ran, so they are read here, not set. A region deleted
    // meanwhile gets after equal to before and then counts as unchanged.
    for (RegionNumberChange& c : m_changes) {
        auto it = byId.find(c.regionId);
        c.after = it != byId.end() ? it->second->GetRegionNumber() : c.before;
    }
    m_trail.Begin(REGTRAIL_NUMBERS);
    bool stop = false;
    if (RegionTrail::IsOn(GetData())) {
        // A region going from 3 to 1 gives the line: Region 'R3' became 'R1'.
        for (const RegionNumberChange& c : m_changes)
            if (c.before != c.after)
                m_trail.Add(REGTRAIL_NUMBERS, SV::String("Region ") + RegionName(c.before) +
                                                  SV::String(" became ") + RegionName(c.after));
        stop = m_trail.Finish(GetData(), nullptr);
    }
    if (stop) {
        // The numbers given while the mode ran are taken back.
        for (const RegionNumberChange& c : m_changes) {
            auto it = byId.find(c.regionId);
            if (it == byId.end()) continue;
            it->second->SetRegionNumber(c.before);
            m_list->UpdateLabel(*it->second);
        }
        m_table->Update(REGCHG_TABLE | REGCHG_IMAGE | REGCHG_LABELS);
        return false;
    }
    for (const RegionNumberChange& c : m_changes) {
        auto it = byId.find(c.regionId);
        if (it != byId.end() && c.before != c.after) m_trail.Stamp(*it->second);
    }
    m_table->Update(REGCHG_TABLE | REGCHG_IMAGE);
    GetData().SetDirty();
    return true;
}

bool ChangeRegionNumbersCommand::Apply(bool old)
{
    if (!m_list || !m_table) return false;
    // The lookup is built anew for each undo or redo, since a region may have been deleted since
    // the last run and a kept pointer would be stale.
    std::unordered_map<int32_t, RegionOverlay*> byId;
    for (RegionOverlay* r : RegionsOf(*m_list))
        byId.emplace(r->GetId(), r);
    for (const RegionNumberChange& c : m_changes) {
        // Each number comes from the record and not from another region, so the order of the loop
        // does not matter.
        if (c.before == c.after) continue;
        auto it = byId.find(c.regionId);
        if (it == byId.end()) continue;
        it->second->SetRegionNumber(old ? c.before : c.after);
        m_list->UpdateLabel(*it->second);
        m_trail.Stamp(*it->second);
    }
    m_table->Update(REGCHG_TABLE | REGCHG_IMAGE);
    GetData().SetDirty();
    return true;
}
