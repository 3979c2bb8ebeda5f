/*
 * Lets the user choose, add, change and remove named repeat patterns of spots or fields, and
 * applies the chosen one to the active grid editor. The kind classes supply what differs between
 * the two tables, so the dialogs are templates over them. A command makes the selection dialog,
 * lets Setup read the table, runs the dialog and after OK calls Finish, which writes the table and
 * sets the editor's data. The edit dialog works on its own copy and, when accepted, writes into
 * the list of the selection dialog through a shared state pointer.
 */
#include "modules/array-measurement/spot_patterns.h"

#include "array/display/grid_entry_editor.h"
#include "framework/app/x_app.h"
#include "framework/extension/x_control.h"
#include "gui/edit_ctl.h"
#include "gui/gdi_util.h"
#include "modules/array-measurement/array_module.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>

namespace {

SV::String Text(const char* a)
{
    return SV::String(a);
}

// Whether a table file stands at the path (a missing one is no error).
bool TableExists(const SV::String& path)
{
    // An empty path counts as no table, and the file system is not asked.
    return path.Len() > 0 && SV::DirEntry(path).Exists();
}

// The pattern of a fresh description of the same size: default cells.
template <class Info> void FreshPattern(Info& info)
{
    (void)info.InitRepeatPattern(false);
    (void)info.InitRepeatPattern(true);
}

} // namespace

// --------------------------------------------------------------- the kinds

XERROR SpottingPatternKind::Read(List& list)
{
    return ReadSpottingPatterns(list);
}

XERROR SpottingPatternKind::Write(List& list)
{
    return WriteSpottingPatterns(list);
}

const SV::String& SpottingPatternKind::Path()
{
    return GetSpotTablePath();
}

void SpottingPatternKind::PrepareApply(Info& info)
{
    info.SetSpotRadius(-1.0);
    info.SetMaxRadius(-1.0);
    // Bits 0x08 and 0x20 are dropped before APPLY_MASK is added: a mask of 0x2C keeps 0x04 and
    // then gains the bits of APPLY_MASK. In the other order a bit common to both masks would be
    // lost.
    info.SetDifferenceMask((info.GetDifferenceMask() & ~uint32_t(0x28)) | APPLY_MASK);
}

XERROR FieldPatternKind::Read(List& list)
{
    return ReadFieldPatterns(list);
}

XERROR FieldPatternKind::Write(List& list)
{
    return WriteFieldPatterns(list);
}

const SV::String& FieldPatternKind::Path()
{
    return GetFieldTablePath();
}

void FieldPatternKind::PrepareApply(Info& info)
{
    // The same mask step as for spots, but the radii stay as they are.
    info.SetDifferenceMask((info.GetDifferenceMask() & ~uint32_t(0x28)) | APPLY_MASK);
}

DefinitionDialogResources::DefinitionDialogResources()
{
    const XApp* app = XApp::Get();
    const XControl* control = app ? app->XCtlAtXId(XID_ARRAY_DEFINITION) : nullptr;
    // Without the control or its resource manager nothing is switched. Callers must therefore ask
    // IsValid before they construct a dialog.
    if (!control || !control->GetResManager()) return;
    m_previous = control->SetResManager();
    m_valid = true;
}

DefinitionDialogResources::~DefinitionDialogResources()
{
    // Undoes the switch only if the constructor made it; otherwise m_previous is no manager to go
    // back to.
    if (m_valid) SV::Resource::SetResManager(m_previous);
}

// ------------------------------------------------------------ RepetitionCtl

DlgEditPattern::RepetitionCtl::RepetitionCtl(SV::Window* parent, const SV::ResId& resId)
    : SV::NumericField(parent, resId)
{
}

void DlgEditPattern::RepetitionCtl::Up()
{
    Step(m_step);
}

void DlgEditPattern::RepetitionCtl::Down()
{
    Step(-m_step);
}

void DlgEditPattern::RepetitionCtl::SetIndex(int32_t v)
{
    // Sets the index from code: clamped as in Step, but without Modify, so no change is reported.
    m_index = std::clamp(v, GetMin(), GetMax());
    RefreshText();
}

void DlgEditPattern::RepetitionCtl::Step(int32_t delta)
{
    const int32_t v = std::clamp(m_index + delta, GetMin(), GetMax());
    // At a limit the clamped value equals the old one, and the method ends without calling Modify.
    if (v == m_index) return;
    m_index = v;
    RefreshText();
    Modify();
}

// Splits the running index into a number and a letter, both counted from 0. With m_count 3, index
// 7 gives number 7 / 3 = 2 and letter 7 % 3 = 1. With m_count 1 the number is the index itself and
// the letter is -1. m_count must not be 0, as it is the divisor.
PatternEntry DlgEditPattern::RepetitionCtl::GetEntry() const
{
    if (m_count > 1)
        return PatternEntry(PatternEntry::TYPE_LETTERED, m_index / m_count,
                            int16_t(m_index % m_count));
    return PatternEntry(PatternEntry::TYPE_PLAIN, m_index / m_count, -1);
}

SV::String DlgEditPattern::RepetitionCtl::GetIndexText() const
{
    SV::String text(" ");
    if (m_count < 2) {
        text += SV::String(int(m_index));
    } else {
        // Lettered numbers are shown from 1 although GetEntry counts them from 0: with m_count 3,
        // index 7 reads "3b". LoseFocus has to stay the exact inverse of this.
        text += SV::String(int(m_index / m_count + 1));
        text += char('a' + m_index % m_count);
    }
    text += " ";
    return text;
}

void DlgEditPattern::RepetitionCtl::RefreshText()
{
    SetText(GetIndexText());
}

void DlgEditPattern::RepetitionCtl::LoseFocus()
{
    // A typed "n" or "n" with a letter gives v back; anything else keeps v.
    const std::string typed = GetText().StdString();
    size_t at = typed.find_first_not_of(' ');
    int32_t number = 0;
    bool digits = false;
    // Reading stops once the number has reached 100000, so it is at most 999999. Multiplied below
    // by a count of up to 1000, the most the repeat field allows, it still fits into 32 bits.
    while (at < typed.size() && typed[at] >= '0' && typed[at] <= '9' && number < 100000) {
        number = number * 10 + (typed[at] - '0');
        digits = true;
        ++at;
    }
    if (digits) {
        int32_t v = number;
        if (m_count > 1) {
            int32_t letter = 0;
            if (at < typed.size() && typed[at] >= 'a' && typed[at] < 'a' + m_count)
                letter = typed[at] - 'a';
            // With m_count 3, "3b" gives (3 - 1) * 3 + 1 = 7. A missing letter, or one beyond the
            // count as in "3d", is taken as 'a' and gives 6.
            v = (number - 1) * m_count + letter;
        }
        v = std::clamp(v, GetMin(), GetMax());
        if (v != m_index) {
            m_index = v;
            RefreshText();
            Modify();
        }
    }
    // Runs even if the index did not change, so that rejected or clamped input is replaced by the
    // text of the index in force.
    RefreshText();
}

// ------------------------------------------------------------- edit dialog

DlgEditPattern::DlgEditPattern(SV::Window* parent, uint16_t resource)
    : SV::ModalDialog(parent, SV::ResId(resource)), m_view(this, SV::ResId(1), nullptr),
      m_tools(this, SV::ResId(1)),
      m_captions{{this, SV::ResId(1)},
                 {this, SV::ResId(2)},
                 {this, SV::ResId(3)},
                 {this, SV::ResId(4)},
                 {this, SV::ResId(5)}},
      m_index(this, SV::ResId(FIELD_INDEX)),
      m_repeated(this, SV::ResId(FIELD_REPEATED)), m_increase(this, SV::ResId(FIELD_INCREASE)),
      m_control(this, SV::ResId(FIELD_CONTROL)), m_name(this, SV::ResId(1)),
      m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    // The member controls have loaded themselves from the dialog's resource by now, so it can be
    // released.
    FreeResource();
    m_index.SetMin(1);
    m_index.SetMax(1200);
    m_repeated.SetMin(1);
    m_repeated.SetMax(1000);
    for (SV::NumericField* field : {&m_increase, &m_control}) {
        field->SetMin(1);
        field->SetMax(1200);
    }
    // First and last are copied from the limits, so this loop has to come after the limits are
    // set.
    for (SV::NumericField* field : {&m_repeated, &m_increase, &m_control}) {
        field->SetFirst(field->GetMin());
        field->SetLast(field->GetMax());
        field->SetValue(1);
    }
    m_index.SetIndex(1);
    m_tools.ChangeSelectHdl(LINK(this, DlgEditPattern, ToolHdl));
    m_view.SetCellHdl(LINK(this, DlgEditPattern, CellHdl));
    m_repeated.ChangeModifyHdl(LINK(this, DlgEditPattern, CountHdl));
    m_increase.ChangeModifyHdl(LINK(this, DlgEditPattern, CountHdl));
    m_cancel.ChangeClickHdl(LINK(this, DlgEditPattern, CancelHdl));
}

DlgEditPattern::~DlgEditPattern() = default;

void DlgEditPattern::Reset()
{
    GridMatrixInfo& info = GetInfo();
    // Asked before InitRepeatPattern can change the answer. A description that came with a pattern
    // keeps the view's edit mode, one without starts with no tool chosen.
    const bool had = info.HasRepeatPattern();
    (void)info.InitRepeatPattern(true);
    const short mode = had ? m_view.GetEditMode() : short(PatternView::MODE_NONE);
    // The tool ids double as edit modes, so the item whose id equals the mode is checked. Items
    // with id 0 are passed over.
    for (uint16_t i = 0; i < m_tools.GetItemCount(); ++i)
        if (const uint16_t id = m_tools.GetItemId(i)) m_tools.CheckItem(id, id == uint16_t(mode));
    m_view.SetEditMode(mode);
    m_name.SetText(info.GetName());
    // Count and step go back to 1 before the index is set, because SetIndex refreshes the text at
    // once and would otherwise add a letter for the former count.
    m_index.SetReplicateCount(1);
    m_index.SetStep(1);
    m_index.SetIndex(1);
    m_repeated.SetValue(1);
    m_increase.SetValue(1);
    m_control.SetValue(1);
    m_view.Relayout();
}

int32_t DlgEditPattern::CountHdl(SV::Edit*)
{
    m_index.SetReplicateCount(short(m_repeated.GetValue()));
    m_index.SetStep(short(m_increase.GetValue()));
    // The same index reads differently under another count, for example 7 as "7" with count 1 and
    // as "3b" with count 3, so the text has to be renewed here.
    m_index.RefreshText();
    return 1;
}

int32_t DlgEditPattern::ToolHdl(SV::ToolBox* box)
{
    if (box) ChooseMode(short(box->GetCurItemId()));
    return 1;
}

void DlgEditPattern::ChooseMode(short mode)
{
    // Ids outside the range of the edit modes are ignored, so the MODE_ constants from MODE_EMPTY
    // to MODE_CLEAR must stay consecutive.
    if (mode < PatternView::MODE_EMPTY || mode > PatternView::MODE_CLEAR) return;
    if (GetInfo().InitRepeatPattern(true)) m_view.Relayout();
    const short old = m_view.GetEditMode();
    // MODE_NONE has no item to uncheck. Unchecking comes before checking, so choosing the current
    // mode again leaves its item checked.
    if (old != PatternView::MODE_NONE) m_tools.CheckItem(uint16_t(old), false);
    m_view.SetEditMode(mode);
    m_tools.CheckItem(uint16_t(mode), true);
}

int32_t DlgEditPattern::CellHdl(PatternView::CellClick* click)
{
    if (click) ApplyToCell(click->row, click->col, click->left);
    return 1;
}

void DlgEditPattern::ApplyToCell(short row, short col, bool left)
{
    GridMatrixInfo& info = GetInfo();
    if (row < 0 || col < 0 || row >= info.GetRows() || col >= info.GetCols()) return;
    switch (m_view.GetEditMode()) {
    case PatternView::MODE_EMPTY:
        (void)info.SetRepeatPatternEntry(row, col, PatternEntry(PatternEntry::TYPE_EMPTY, 0, -1),
                                         left);
        break;
    case PatternView::MODE_GUIDE:
        (void)info.SetRepeatPatternEntry(row, col, PatternEntry(PatternEntry::TYPE_GUIDE, 0, -1),
                                         left);
        break;
    case PatternView::MODE_REPEATED:
        (void)info.SetRepeatPatternEntry(row, col, m_index.GetEntry(), left);
        // The cell has received the present index, and now the index moves on for the next one:
        // with count 3 and step 1, a left click at "3b" leaves "3c". Another button steps back by
        // the same amount. Step clamps, so at a limit the index stays.
        m_index.Step(left ? m_index.GetStep() : -m_index.GetStep());
        break;
    case PatternView::MODE_CONTROL:
        (void)info.SetRepeatPatternEntry(
            row, col, PatternEntry(PatternEntry::TYPE_CONTROL, m_control.GetValue(), -1), left);
        break;
    case PatternView::MODE_BACKGROUND:
        info.SetRepeatPatternFlags(row, col, PatternEntry::FLAG_BKG, left);
        break;
    case PatternView::MODE_REFERENCE:
        info.SetRepeatPatternFlags(row, col, PatternEntry::FLAG_REF, left);
        break;
    case PatternView::MODE_CLEAR:
        // The button plays no part in this mode: either one clears the sixteen flag bits and then
        // sets an entry of type 0.
        info.SetRepeatPatternFlags(row, col, 0xFFFF, false);
        (void)info.SetRepeatPatternEntry(row, col, PatternEntry(0, 0, -1), true);
        break;
    default:
        break;
    }
}

long DlgEditPattern::OK()
{
    // A running text edit ends first; the dialog stays.
    if (EditCtl::EndAnyEdit(true)) return 0;
    GridMatrixInfo& info = GetInfo();
    info.SetName(m_name.GetText());
    // The cells as a stored pattern holds them (what the list compares).
    PatternInfo pattern = info.GetRepeatPattern();
    // Init works on a copy, so the pattern has to be set back. This must happen before the accept
    // methods, which copy the description into the list.
    pattern.Init();
    info.SetRepeatPattern(pattern);
    return (m_add ? AcceptAdd() : AcceptModify()) ? 1 : 0;
}

int32_t DlgEditPattern::CancelHdl(SV::PushButton*)
{
    // With a text edit running, Cancel ends just that edit; the dialog closes on the next Cancel.
    if (EditCtl::EndAnyEdit(false)) return 1;
    EndDialog(SV::RET_CANCEL);
    return 1;
}

template <class Kind> void DlgEditPatternOf<Kind>::SetupAdd(State* state, const Info& info)
{
    m_state = state;
    m_add = true;
    // The dialog edits this copy, so leaving with Cancel does not touch the list. It has to be in
    // place before Reset, which fills the controls from it.
    m_info = info;
    SetText(Text(Kind::ADD_CAPTION));
    Reset();
}

template <class Kind> void DlgEditPatternOf<Kind>::SetupModify(State* state, const Info& info)
{
    // AcceptModify writes to the current entry of this state, so the caller must pass the
    // description that belongs to that entry. The state must outlive the dialog's run.
    m_state = state;
    m_add = false;
    m_info = info;
    SV::String caption(Kind::MODIFY_CAPTION);
    caption += info.GetName();
    SetText(caption);
    Reset();
}

template <class Kind> bool DlgEditPatternOf<Kind>::AcceptAdd()
{
    if (!m_state) return true;
    const SV::String name = m_info.GetName();
    if (name.Len() == 0) {
        SV::InfoBox(this, SV::WB_OK, Text(Kind::NAME_REQUIRED)).Execute();
        return false;
    }
    // A taken name is overwritten only after a Yes, with No as the default. The new content is
    // assigned into the existing object, so the entry keeps its place in the list and whoever
    // shares it sees the change.
    if (const typename Kind::Entry entry = Kind::ByName(m_state->list, name)) {
        SV::String question(Kind::NAME_TAKEN);
        question += name;
        question += "' is already in the list.\n\n";
        question += Kind::OVERWRITE;
        if (SV::QueryBox(this, SV::WB_YES_NO | SV::WB_DEF_NO, question).Execute() != SV::RET_YES)
            return false;
        *entry = m_info;
        return true;
    }
    m_state->list.AddEntry(std::make_shared<Info>(m_info));
    return true;
}

template <class Kind> bool DlgEditPatternOf<Kind>::AcceptModify()
{
    const typename Kind::Entry current = m_state ? m_state->current : nullptr;
    if (!current) return true;
    const SV::String name = m_info.GetName();
    if (name != current->GetName()) {
        const typename Kind::Entry other = Kind::ByName(m_state->list, name);
        // Keeping the old name needs no check. A new one is refused if a different entry has it,
        // since entries are looked up by name.
        if (other && other != current) {
            SV::String text(Kind::NAME_TAKEN);
            text += name;
            text += "' is already in the list.\n\nCannot update current pattern.";
            SV::InfoBox(this, SV::WB_OK, text).Execute();
            return false;
        }
    }
    *current = m_info;
    return true;
}

// The template members are defined in this source file, so they are instantiated here for both
// kinds. A further kind needs a line of its own.
template class DlgEditPatternOf<SpottingPatternKind>;
template class DlgEditPatternOf<FieldPatternKind>;

DlgEditSpottingPattern::DlgEditSpottingPattern(SV::Window* parent)
    : DlgEditPatternOf<SpottingPatternKind>(parent)
{
}

DlgEditSpottingPattern::~DlgEditSpottingPattern() = default;

DlgEditFieldPattern::DlgEditFieldPattern(SV::Window* parent)
    : DlgEditPatternOf<FieldPatternKind>(parent)
{
}

DlgEditFieldPattern::~DlgEditFieldPattern() = default;

// --------------------------------------------------------- selection dialog

template <class Kind>
DlgSelectPattern<Kind>::DlgSelectPattern(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_SELECT_PATTERN)), m_template(1, 1), m_shown(1, 1),
      m_view(this, SV::ResId(1), nullptr), m_names(this, SV::ResId(1)), m_add(this, SV::ResId(1)),
      m_modify(this, SV::ResId(2)), m_remove(this, SV::ResId(3)), m_ok(this, SV::ResId(1)),
      m_cancel(this, SV::ResId(1))
{
    FreeResource();
    SetText(Text(Kind::SELECT_CAPTION));
    // The view is given the address of m_shown. The other methods therefore assign into that
    // member and then call Relayout.
    m_view.SetMatrixInfo(&m_shown);
    m_add.ChangeClickHdl(LINK(this, DlgSelectPattern, AddHdl));
    m_modify.ChangeClickHdl(LINK(this, DlgSelectPattern, ModifyHdl));
    m_remove.ChangeClickHdl(LINK(this, DlgSelectPattern, RemoveHdl));
    m_names.ChangeSelectHdl(LINK(this, DlgSelectPattern, ListHdl));
    EnableEntryButtons(false);
}

template <class Kind> DlgSelectPattern<Kind>::~DlgSelectPattern() = default;

template <class Kind> void DlgSelectPattern<Kind>::EnableEntryButtons(bool on)
{
    m_modify.Enable(on);
    m_remove.Enable(on);
}

// Tries "base(0)" to "base(999)" and returns the first name not in the list: with "A(0)" taken,
// base "A" gives "A(1)". If all thousand are taken the result is empty, which callers must be
// ready for.
template <class Kind> SV::String DlgSelectPattern<Kind>::FreeName(const SV::String& base) const
{
    for (int32_t n = 0; n <= 999; ++n) {
        SV::String name = base;
        name += "(";
        name += SV::String(int(n));
        name += ")";
        if (!Kind::ByName(m_state.list, name)) return name;
    }
    return SV::String();
}

template <class Kind>
void DlgSelectPattern<Kind>::Setup(const SV::String& path, GridEntryEditor* editor)
{
    m_path = path;
    m_names.Clear();
    m_readError = Kind::Read(m_state.list);
    // A failed read starts over with an empty list. If the file exists, m_readError stays set and
    // later keeps Finish from overwriting the table. If there is no file, the error is cleared, so
    // Finish can create one.
    if (m_readError != XERR_NONE) {
        m_state.list = typename Kind::List();
        if (TableExists(path))
            XErrorMessage(m_readError, TablePlace(path).GetStr());
        else
            m_readError = XERR_NONE; // no table yet: an empty list
    }
    // The editor's data is cast without a check of its type, so the id has to be tested first. The
    // template keeps the editor's description without its pattern, as the start for new patterns.
    if (editor && Kind::TakesEditor(editor->Id()))
        if (const auto* info = static_cast<const Info*>(editor->GetData())) {
            m_shown = *info;
            m_template = *info;
            m_template.ResetRepeatPattern();
        }
    // Brings the editor's pattern into the list before the names are filled in below. An unknown
    // one is added, and if nameless it first gets a free name such as "(0)". If its name "A"
    // belongs to a different pattern, it is added as "A(0)" and the table's "A" stays; without a
    // free name it is not added.
    if (m_shown.HasRepeatPattern()) {
        const Entry found = Kind::ByName(m_state.list, m_shown.GetName());
        if (!found) {
            if (m_shown.GetName().Len() == 0) m_shown.SetName(FreeName(SV::String()));
            m_state.list.AddEntry(std::make_shared<Info>(m_shown));
        } else if (!Kind::IsEqual(*found, m_shown)) {
            m_shown.SetName(FreeName(m_shown.GetName()));
            if (m_shown.GetName().Len() > 0)
                m_state.list.AddEntry(std::make_shared<Info>(m_shown));
        }
    }
    for (const Entry& entry : m_state.list)
        m_names.InsertEntry(entry ? entry->GetName() : SV::String());
    ShowCurrent();
}

// Brings the list box, the buttons and the view in line with m_shown, which the caller has to set
// beforehand. The current entry is found by name, so Modify and Remove act on the entry that
// carries the name of the shown pattern.
template <class Kind> void DlgSelectPattern<Kind>::ShowCurrent()
{
    m_state.current = Kind::ByName(m_state.list, m_shown.GetName());
    if (!m_state.current) {
        // Nothing is chosen: the view gets the template with an initialised pattern, and the
        // buttons that need an entry are off.
        if (!m_shown.HasRepeatPattern()) {
            m_names.SetNoSelection();
            m_shown = m_template;
            (void)m_shown.InitRepeatPattern(false);
            EnableEntryButtons(false);
            m_view.Relayout();
            return;
        }
        SV::MessBox(this, SV::WB_OK, GetText(), Text("Defined pattern is missing in the list."))
            .Execute();
        m_names.InsertEntry(m_shown.GetName());
        m_state.current = std::make_shared<Info>(m_shown);
        m_state.list.AddEntry(m_state.current);
    } else if (!Kind::IsEqual(*m_state.current, m_shown)) {
        SV::MessBox(this, SV::WB_OK, GetText(),
                    Text("A different pattern with same name is already in the list."))
            .Execute();
        // The list entry is not changed to match m_shown, and the selection and buttons stay as
        // they were.
        m_view.Relayout();
        return;
    }
    m_names.SelectEntry(m_shown.GetName());
    EnableEntryButtons(true);
    m_view.Relayout();
}

template <class Kind> int32_t DlgSelectPattern<Kind>::AddHdl(SV::PushButton*)
{
    std::unique_ptr<DlgEditPatternOf<Kind>> dialog = MakeEditDialog();
    if (!dialog) return 1;
    Info info = m_template;
    info.SetName(SV::String());
    dialog->SetupAdd(&m_state, info);
    GdiUtil::CenterOnParent(*dialog);
    if (dialog->Execute() != SV::RET_OK) return 1;
    m_shown = dialog->GetPattern();
    // AcceptAdd has already changed the pattern list; the box is brought up to date here. After an
    // overwrite the name is there already and must not appear twice.
    if (m_names.GetEntryPos(m_shown.GetName()) == SV::LISTBOX_ENTRY_NOTFOUND)
        m_names.InsertEntry(m_shown.GetName());
    m_names.SelectEntry(m_shown.GetName());
    ShowCurrent();
    return 1;
}

template <class Kind> int32_t DlgSelectPattern<Kind>::ModifyHdl(SV::PushButton*)
{
    if (!m_state.current) return 1;
    std::unique_ptr<DlgEditPatternOf<Kind>> dialog = MakeEditDialog();
    if (!dialog) return 1;
    dialog->SetupModify(&m_state, m_shown);
    GdiUtil::CenterOnParent(*dialog);
    if (dialog->Execute() != SV::RET_OK) return 1;
    // Kept before m_shown is replaced, since the box still holds the entry under the old name.
    const SV::String old = m_shown.GetName();
    m_shown = dialog->GetPattern();
    if (m_shown.GetName() != old) {
        m_names.RemoveEntry(old);
        m_names.InsertEntry(m_shown.GetName());
        m_names.SelectEntry(m_shown.GetName());
    }
    ShowCurrent();
    return 1;
}

template <class Kind> int32_t DlgSelectPattern<Kind>::RemoveHdl(SV::PushButton*)
{
    if (!m_state.current) return 1;
    // A copy of the name, as it is still needed while the entry is being taken out of the box and
    // the list.
    const SV::String name = m_state.current->GetName();
    SV::String question(Kind::REMOVE_QUERY);
    question += name;
    question += "' from the list?";
    if (SV::QueryBox(this, SV::WB_YES_NO | SV::WB_DEF_NO, question).Execute() != SV::RET_YES)
        return 1;
    m_names.RemoveEntry(name);
    m_state.list.RemoveEntry(m_state.current);
    m_state.current.reset();
    // The first remaining pattern is shown next. With none left a 1 by 1 description takes its
    // place, and ShowCurrent decides what appears.
    if (m_state.list.GetCount() > 0 && m_state.list[0])
        m_shown = *m_state.list[0];
    else
        m_shown = Info(1, 1);
    ShowCurrent();
    return 1;
}

template <class Kind> int32_t DlgSelectPattern<Kind>::ListHdl(SV::ListBox*)
{
    const uint16_t at = m_names.GetSelectEntryPos();
    if (at == SV::LISTBOX_ENTRY_NOTFOUND) return 1;
    // Looked up by name, not by position: a renamed pattern is removed from the box and inserted
    // again but keeps its place in the list, so the positions can differ.
    if (const Entry entry = Kind::ByName(m_state.list, m_names.GetEntry(at))) {
        m_shown = *entry;
    } else {
        m_shown = m_template;
        FreshPattern(m_shown);
    }
    ShowCurrent();
    return 1;
}

template <class Kind>
bool DlgSelectPattern<Kind>::Finish(const SV::String& path, GridEntryEditor* editor)
{
    bool written = false;
    if (m_readError != XERR_NONE) {
        // The table holds patterns this dialog never saw: keep them.
        SV::String text("The pattern table ");
        text += path;
        text += " could not be read; it is left unchanged.";
        SV::ErrorBox(this, SV::WB_OK, text).Execute();
    } else {
        const XERROR error = Kind::Write(m_state.list);
        if (error != XERR_NONE)
            XErrorMessage(error, path.GetStr());
        else
            written = true;
    }
    // The editor is served whether or not the table was written; the return value speaks of the
    // table alone.
    if (!editor || !Kind::TakesEditor(editor->Id())) return written;
    const Info fresh(1, 1);
    // A description equal to a fresh 1 by 1 one, name included, holds no choice, and the editor's
    // data is left as it is.
    if (m_shown.IsEqualTo(fresh, 0) && m_shown.GetName() == fresh.GetName()) return written;
    // PrepareApply alters the description, so it works on a copy and m_shown stays as the list
    // knows it.
    Info apply = m_shown;
    Kind::PrepareApply(apply);
    (void)editor->SetData(&apply);
    return written;
}

template class DlgSelectPattern<SpottingPatternKind>;
template class DlgSelectPattern<FieldPatternKind>;

DlgSelectSpottingPattern::DlgSelectSpottingPattern(SV::Window* parent)
    : DlgSelectPattern<SpottingPatternKind>(parent)
{
}

DlgSelectSpottingPattern::~DlgSelectSpottingPattern() = default;

std::unique_ptr<DlgEditPatternOf<SpottingPatternKind>> DlgSelectSpottingPattern::MakeEditDialog()
{
    // Must live until the dialog is constructed, because the controls load their resources in the
    // constructor. The former manager is back on return, before the dialog is run.
    DefinitionDialogResources resources;
    if (!resources.IsValid()) return nullptr;
    return std::make_unique<DlgEditSpottingPattern>(this);
}

DlgSelectFieldPattern::DlgSelectFieldPattern(SV::Window* parent)
    : DlgSelectPattern<FieldPatternKind>(parent)
{
}

DlgSelectFieldPattern::~DlgSelectFieldPattern() = default;

std::unique_ptr<DlgEditPatternOf<FieldPatternKind>> DlgSelectFieldPattern::MakeEditDialog()
{
    DefinitionDialogResources resources;
    if (!resources.IsValid()) return nullptr;
    return std::make_unique<DlgEditFieldPattern>(this);
}

std::unique_ptr<DlgSelectSpottingPattern> MakeSelectSpottingPatternDialog(SV::Window* parent)
{
    // The same switch as for the edit dialogs. A null result means that the definition control's
    // resources were not available, and the command then does nothing.
    DefinitionDialogResources resources;
    if (!resources.IsValid()) return nullptr;
    return std::make_unique<DlgSelectSpottingPattern>(parent);
}

std::unique_ptr<DlgSelectFieldPattern> MakeSelectFieldPatternDialog(SV::Window* parent)
{
    DefinitionDialogResources resources;
    if (!resources.IsValid()) return nullptr;
    return std::make_unique<DlgSelectFieldPattern>(parent);
}

// ------------------------------------------------------------------ commands

namespace {

// Runs one selection dialog from start to end. A missing dialog or Cancel gives false, and since
// the dialog's list is written in Finish, changes made before a Cancel do not reach the table.
// After OK the result is true even if writing failed, as Finish reports that to the user itself.
template <class Kind, class Dialog>
bool RunPatternCommand(XData& data, std::unique_ptr<Dialog> dialog)
{
    if (!dialog) return false;
    GdiUtil::CenterOnParent(*dialog);
    // The active editor is asked for here and once more after Execute, so no editor pointer has to
    // stay good while the dialog runs.
    dialog->Setup(Kind::Path(), GetActiveGridEntryEditor(&data));
    if (dialog->Execute() != SV::RET_OK) return false;
    (void)dialog->Finish(Kind::Path(), GetActiveGridEntryEditor(&data));
    return true;
}

} // namespace

bool SelectSpottingPatternCommand::DoAction()
{
    return RunPatternCommand<SpottingPatternKind>(
        GetData(), MakeSelectSpottingPatternDialog(SV::Application::GetAppWindow()));
}

bool SelectFieldPatternCommand::DoAction()
{
    return RunPatternCommand<FieldPatternKind>(
        GetData(), MakeSelectFieldPatternDialog(SV::Application::GetAppWindow()));
}
