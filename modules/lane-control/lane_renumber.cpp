/*
 * Turns mouse clicks on the image into new lane numbers. ClickHdl finds the lane under the mouse
 * and passes it through the m_done link to LaneHdl, which reads the number from the dialog and has
 * Assign write it. Prepare has to run first, since it sets that link, saves the label format and
 * fills the m_numbering records that Assign and End rely on. The last number, the Done button or
 * closing the dialog all lead to End, which passes the result to RenumberLanesCommand.
 */
#include "modules/lane-control/lane_renumber.h"

#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_control_base.h"
#include "modules/lane-control/lane_setting_commands.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/sound.h"

#include <algorithm>

namespace {

} // namespace

// ------------------------------------------------------------ LaneClickEditor

LaneClickEditor::LaneClickEditor(uint16_t id, XOutput& output, LaneDocData* data)
    : ClickEditor(id), m_output(output), m_lanes(data)
{
}

LaneClickEditor::~LaneClickEditor() = default;

int32_t LaneClickEditor::ClickHdl(XMouse* mouse)
{
    if (!mouse || !m_lanes) return 0;
    const SV::T_POINT<int32_t> raw = m_output.toRaw(mouse->GetPoint());
    // Converted like the point itself, so that position and tolerance reach the lane search in the
    // same raw units.
    const SV::T_SIZE<int32_t> tolerance = m_output.toRaw(SV::T_SIZE<short>(5, 5));
    LaneList& list = m_lanes->GetLanes();
    const LaneList::LanePtr lane = list.GetLaneByPosition(raw, tolerance);
    if (!lane) {
        SV::Sound::Beep();
        return 1;
    }
    (void)list.PeakUnselectAll(0, true);
    (void)list.UnselectRange(list.begin(), list.end());
    lane->SetSelected(-1, true);
    (void)m_done.Call(lane.get());
    // No member is used once the handler has run, because it may have ended this editor, as
    // LaneHdl does on the last number.
    return 1;
}

// ------------------------------------------------------------ RenumberDialog

RenumberDialog::RenumberDialog(SV::Window* parent, LaneRenumberEditor* editor)
    : SV::ModelessDialog(parent, SV::ResId(RID, SV::RSC_MODELESSDIALOG, nullptr)), m_editor(editor)
{
    m_children.emplace_back(new SV::FixedText(this, SV::ResId(1)));
    // m_children owns the controls; m_number and m_done only point into it.
    m_number = new SV::NumericField(this, SV::ResId(1));
    m_children.emplace_back(m_number);
    m_done = new SV::OKButton(this, SV::ResId(1));
    m_children.emplace_back(m_done);
    m_children.emplace_back(new SV::HelpButton(this, SV::ResId(1)));
    m_children.emplace_back(new SV::FixedText(this, SV::ResId(2)));
    m_done->ChangeClickHdl(SV::Link::Make<&RenumberDialog::DoneHdl>(this));
    m_number->SetMin(1);
    m_number->SetValue(1);
}

RenumberDialog::~RenumberDialog()
{
    // The controls go before the dialog they sit in.
    while (!m_children.empty())
        m_children.pop_back();
}

int32_t RenumberDialog::GetNextNumber() const
{
    return m_number ? m_number->GetValue() : 1;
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
    return m_number ? m_number->GetMax() : 1;
}

void RenumberDialog::Detach()
{
    m_editor = nullptr;
}

// End detaches the dialog, so once the editor has ended, a further Close just hides the window.
// DoneHdl takes this same path.
bool RenumberDialog::Close()
{
    Hide();
    if (m_editor) (void)m_editor->End(true);
    return true;
}

int32_t RenumberDialog::DoneHdl(SV::OKButton*)
{
    (void)Close();
    return 1;
}

// ------------------------------------------------------------ LaneRenumberEditor

LaneRenumberEditor::LaneRenumberEditor(uint16_t id, XOutput& output, LaneDocData* data,
                                       XData* evaluation)
    : LaneClickEditor(id, output, data), m_data(evaluation),
      m_dialog(std::make_unique<RenumberDialog>(SV::Application::GetAppWindow(), this))
{
}

LaneRenumberEditor::~LaneRenumberEditor() = default;

bool LaneRenumberEditor::Prepare()
{
    if (!m_dialog || !m_lanes) return false;
    LaneList& list = m_lanes->GetLanes();
    if (list.GetCount() < 2) return false;
    m_dialog->SetMaxNumber(int32_t(list.GetCount()));
    // Saved before the label is narrowed to column 1; End writes this copy back.
    m_format = m_lanes->GetLabel(LaneGraphData::LABEL_IMAGE_LANES);
    RegionLabelFormat numbers = m_format;
    numbers.SetColumnSelection({1});
    m_lanes->SetLabel(LaneGraphData::LABEL_IMAGE_LANES, numbers);
    m_numbering.clear();
    short position = 1;
    // Each record pairs the number a lane has now with its place in the list, counted from 1; null
    // entries use up no place. The id finds the lane later, because Assign re-sorts the list.
    for (const LaneList::LanePtr& lane : list)
        if (lane) m_numbering.push_back({lane->GetNumber(), position++, lane->GetId()});
    m_done = SV::Link::Make<&LaneRenumberEditor::LaneHdl>(this);
    m_dialog->Show();
    return true;
}

bool LaneRenumberEditor::Start(XDocWin* window)
{
    if (!Prepare()) return false;
    return ClickEditor::Start(
        window, SV::Link::Make<&LaneClickEditor::ClickHdl>(static_cast<LaneClickEditor*>(this)));
}

// The records start as 1 to the lane count, and swapping two of them keeps them free of gaps and
// duplicates as long as n lies in that range. With lanes 1, 2, 3, giving 1 to the third lane makes
// m 3: the first lane takes 3, the third takes 1, and the sorted list then reads third, second,
// first.
bool LaneRenumberEditor::Assign(short n, int32_t laneId)
{
    auto own = std::find_if(m_numbering.begin(), m_numbering.end(),
                            [&](const Numbering& r) { return r.laneId == laneId; });
    if (own == m_numbering.end()) return false;
    LaneList& list = m_lanes->GetLanes();
    const short m = own->current;
    for (Numbering& other : m_numbering) {
        if (other.current != n || other.laneId == laneId) continue;
        other.current = m;
        if (const LaneList::LanePtr lane = list.GetLaneById(other.laneId)) lane->SetNumber(m);
    }
    own->current = n;
    if (const LaneList::LanePtr lane = list.GetLaneById(laneId)) lane->SetNumber(n);
    SortLanesByNumber(list);
    if (m_data) LaneAccess::MsgToAll(*m_data, LaneIds::PROFILE, 1002, 4);
    return true;
}

int32_t LaneRenumberEditor::LaneHdl(Lane* lane)
{
    if (!m_dialog || !lane) return 0;
    RenumberDialog* dialog = m_dialog.get();
    if (m_data) LaneAccess::MsgToAll(*m_data, LaneIds::PROFILE, 1012, 1);
    const int32_t n = dialog->GetNextNumber();
    // An unknown lane leaves the dialog's number as it is, so the next click can still use it.
    if (!Assign(short(n), lane->GetId())) return 1;
    // With three lanes the clicks give 1, 2 and 3, and the third ends the tool because n has
    // reached the maximum. If the user sets the field to 2 first, only 2 and 3 are given.
    if (n < dialog->GetMaxNumber())
        dialog->SetNextNumber(n + 1);
    else
        (void)End(true);
    return 1;
}

bool LaneRenumberEditor::End(bool resetMouse)
{
    if (m_ended) return true;
    // Set before any other work: several paths lead here, and a second call must not issue another
    // command.
    m_ended = true;
    if (m_dialog) {
        m_dialog->Hide();
        m_dialog->Detach();
        // Its "Done" handler may be what ends the editor: the control keeps
        // the dialog until the next one ends.
        if (m_control)
            m_control->RetireRenumberDialog(std::move(m_dialog));
        else
            m_dialog.reset();
    }
    XApp* app = m_data ? m_data->GetApp() : nullptr;
    if (resetMouse && app) app->ChangeMouse(LaneIds::MOUSE_SELECT);
    if (m_lanes) {
        // The label format goes back as it was, so that the evaluation is
        // not saved with labels that show the number alone.
        m_lanes->SetLabel(LaneGraphData::LABEL_IMAGE_LANES, m_format);
        if (m_data) {
            // Each lane's number as it stands now: a lane that was never
            // clicked keeps its number, so the trail and a redo say what the
            // image shows.
            std::vector<RenumberLanesCommand::LaneNumberChange> changes;
            for (const Numbering& r : m_numbering) {
                const LaneList::LanePtr lane = m_lanes->GetLanes().GetLaneById(r.laneId);
                changes.push_back({r.before, lane ? lane->GetNumber() : r.current, r.laneId});
            }
            RenumberLanesCommand command(*m_data, &m_lanes->GetLanes(), std::move(changes));
            (void)command.Do();
        }
    }
    // The control drops its pointer before the base class ends the editor. The base gets false
    // because the mouse mode was dealt with above.
    if (m_control) m_control->EndRenumberEditor();
    return ClickEditor::End(false);
}
