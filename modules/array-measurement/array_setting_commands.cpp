/*
 * Carries out, undoes and redoes changes to how an array is quantified and to the marks on its
 * spots. A DoAction compares the wanted state with the one in the table's GridData and, where they
 * differ, writes the new state; background and normalisation changes also clear the values that
 * depended on the old one. The way back is either a snapshot of spot states taken before the first
 * write, or the old parameter kept in the command and written again. DoAction must therefore run
 * before Undo or Redo, since it fills that parameter or takes the snapshot. The repaint bits go to
 * the table directly, except that DoAction of the single-spot commands leaves them for the issuer.
 */
#include "modules/array-measurement/array_setting_commands.h"

#include "array/display/elemental_data.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc_data.h"

namespace {

// How many spots have a background value, and whether that is every spot
// (and there are spots).
struct BackgroundCount
{
    // With 100 spots, 100 background values give count 100 and all true, 40 give all false but a
    // count above 0, and an empty grid gives count 0 and all false.
    explicit BackgroundCount(const GridArray& grid)
        : count(grid.CountDotsWithProperty(&GridDot::HasBackground)),
          all(count > 0 && count == grid.GetEntryCount(3, 0))
    {
    }
    // Must stay declared before "all": members are initialised in the order of their declaration,
    // and the initialiser of "all" reads count.
    int32_t count;
    bool all;
};

// Equal background settings: the library's test, and for the region modes
// also the region value mode, which that test leaves out (a choice of the
// median would otherwise never be stored).
bool SameBackground(const BackgroundParameter& a, const BackgroundParameter& b)
{
    if (!a.IsEqual(b)) return false;
    if (a.UseBkgByRegionsParameter())
        return a.GetBkgByRegionsParameter().IsEqual(b.GetBkgByRegionsParameter());
    // Outside the region modes the region value mode plays no part, so the library's test decides
    // alone.
    return true;
}

} // namespace

// ------------------------------------------------------ background setting

ChangeBackgroundCommand::ChangeBackgroundCommand(XData& data, GridDocData* table)
    : ArrayModifyCommand(data, table, true)
{
    EnableUndo(SV::String("Change background setting"), true, true);
}

// Shared second half of both DoActions, which have checked the table and filled m_old and m_new.
// If 100 of 100 spots have a background value, a snapshot is taken and undo brings the values
// back. If 40 of 100 have one, these are cleared without a snapshot and undo brings back only the
// setting. If none has one, nothing is cleared and only the setting bits are sent.
bool ChangeBackgroundCommand::Apply()
{
    GridDocData* table = GetTable();
    GridData& grid = table->GetArrayData();
    ArrayWaitScope wait;
    const BackgroundCount before(grid);
    // Has to precede the clearing below, or the snapshot would hold spots that are already empty.
    if (before.all) SaveDotStates();
    grid.SetBackgroundParameter(m_new);
    if (before.count > 0) {
        grid.ClearDotValues(&GridDot::ClearBkgAndNormalized, true);
        table->UpdateChanges(ArraySettingChanges::VALUES);
    } else {
        table->UpdateChanges(ArraySettingChanges::SETTINGS);
    }
    return true;
}

// One step in either direction. The setting is stored first in both cases, because the snapshot
// path returns early and restores only through RestoreSnapshot, not through the parameter.
void ChangeBackgroundCommand::Step(bool undo)
{
    GridDocData* table = GetTable();
    if (!table) return;
    GridData& grid = table->GetArrayData();
    const BackgroundParameter& parameter = undo ? m_old : m_new;
    grid.SetBackgroundParameter(parameter);
    if (HasSnapshot()) {
        if (undo) parameter.InitSpottingInfoList(grid.GetSpottingList());
        RestoreSnapshot();
        return;
    }
    // Without a snapshot the values of the other setting cannot come back;
    // those there are now are cleared, and when every spot has one the
    // opposite step can bring them back from a snapshot.
    const BackgroundCount before(grid);
    // Example: no spot had a value at DoAction, so there was no snapshot, and all were measured
    // afterwards. Undo saves those values here and clears them; the next Redo then finds a
    // snapshot and takes the early path above, which brings them back.
    if (before.all) SaveDotStates();
    if (before.count > 0) {
        grid.ClearDotValues(undo ? &GridDot::ClearBkgAndNormalized : &GridDot::ClearBackground,
                            true);
        table->UpdateChanges(ArraySettingChanges::RATING);
    } else {
        table->UpdateChanges(ArraySettingChanges::SETTING);
    }
}

bool ChangeBackgroundCommand::Undo()
{
    Step(true);
    return true;
}

bool ChangeBackgroundCommand::Redo()
{
    Step(false);
    return true;
}

ChangeBkgModeCommand::ChangeBkgModeCommand(XData& data, GridDocData* table, short mode)
    : ChangeBackgroundCommand(data, table), m_mode(mode)
{
}

// Only the mode differs between the old and the new setting: m_new starts as a copy of the stored
// parameter, so the other background settings are carried over. The old parameter is read here and
// not in the constructor, so it is the one in force when the command runs.
bool ChangeBkgModeCommand::DoAction()
{
    GridDocData* table = GetTable();
    if (!table) return false;
    m_old = table->GetArrayData().GetBackgroundParameter();
    if (short(m_old.GetMode()) == m_mode) return false;
    m_new = m_old;
    m_new.SetMode(BackgroundParameter::Mode(m_mode));
    return Apply();
}

ChangeBackgroundParameterCommand::ChangeBackgroundParameterCommand(
    XData& data, GridDocData* table, const BackgroundParameter& parameter)
    : ChangeBackgroundCommand(data, table)
{
    m_new = parameter;
}

bool ChangeBackgroundParameterCommand::DoAction()
{
    GridDocData* table = GetTable();
    if (!table) return false;
    m_old = table->GetArrayData().GetBackgroundParameter();
    // A plain IsEqual would not do here, as it misses a change that touches only the region value
    // mode.
    if (SameBackground(m_old, m_new)) return false;
    return Apply();
}

// ------------------------------------------- marks of the selected spots

int32_t SetBkgFlagVisitor::VisitDot(GridDot& dot)
{
    // A spot that carries the wanted mark already counts 0, so the sum Accept returns is the
    // number of marks really changed, and the commands can tell from it whether there is anything
    // to undo.
    if (!dot.IsSelected() || dot.IsBkg() == m_set) return 0;
    dot.SetBkg(m_set);
    return 1;
}

int32_t SetRefFlagVisitor::VisitDot(GridDot& dot)
{
    if (!dot.IsSelected() || dot.IsRef() == m_set) return 0;
    dot.SetRef(m_set);
    return 1;
}

SetBkgAttributeCommand::SetBkgAttributeCommand(XData& data, GridDocData* table, bool set)
    : ArrayModifyCommand(data, table, true), m_set(set)
{
    EnableUndo(SV::String(set ? "Set 'Bkg' attribute" : "Clear 'Bkg' attribute"), true, true);
}

// Undo and Redo are not overridden here, so the snapshot has to hold all that this action touches.
// Its extent follows from the count: as soon as one spot has a background value, the clearing
// reaches the whole grid and every spot is saved; otherwise only the selected spots can change.
bool SetBkgAttributeCommand::DoAction()
{
    GridDocData* table = GetTable();
    if (!table) return false;
    GridData& grid = table->GetArrayData();
    ArrayWaitScope wait;
    const BackgroundCount before(grid);
    // Set before SaveDotStates, which depends on it: the values are copied only when every spot
    // has a background value.
    SetCopyValues(before.all);
    // The marks of the selected spots, and every spot's values where they
    // are cleared.
    if (before.count > 0)
        SaveDotStates();
    else
        SaveDotStates([](const GridDot& dot) { return dot.IsSelected(); });
    SetBkgFlagVisitor visitor(m_set);
    const int32_t marked = grid.Accept(visitor);
    // Nothing has been written yet at this point, as the visitor changed no mark; returning before
    // the clearing keeps the measured values.
    if (marked <= 0) return false;
    if (before.count > 0) {
        grid.ClearDotValues(&GridDot::ClearBkgAndNormalized, true);
        table->UpdateChanges(ArraySettingChanges::VALUES);
    } else {
        table->UpdateChanges(ArraySettingChanges::SETTINGS);
    }
    return true;
}

SetRefAttributeCommand::SetRefAttributeCommand(XData& data, GridDocData* table, bool set)
    : ArrayModifyCommand(data, table, false), m_set(set)
{
    EnableUndo(SV::String(set ? "Set 'Ref' attribute" : "Clear 'Ref' attribute"), true, true);
}

// The snapshot is limited to the selected spots, since the visitor writes to no others, and it is
// taken before the marks change.
bool SetRefAttributeCommand::DoAction()
{
    GridDocData* table = GetTable();
    if (!table) return false;
    ArrayWaitScope wait;
    SaveDotStates([](const GridDot& dot) { return dot.IsSelected(); });
    SetRefFlagVisitor visitor(m_set);
    const int32_t marked = table->GetArrayData().Accept(visitor);
    if (marked <= 0) return false;
    table->UpdateChanges(ArraySettingChanges::VALUES);
    return true;
}

bool SetRefAttributeCommand::Undo()
{
    RestoreSnapshot();
    if (GridDocData* table = GetTable()) table->UpdateChanges(ArraySettingChanges::VALUES);
    return true;
}

// The same call serves both directions, which relies on RestoreSnapshot exchanging the saved
// states with the present ones, so that each step leaves behind what the next one needs.
bool SetRefAttributeCommand::Redo()
{
    return Undo();
}

// --------------------------------------------------- marks of one spot

SetBkgDotCommand::SetBkgDotCommand(XData& data, GridDocData* table, GridDot* dot, bool set)
    : ArrayModifyCommand(data, table, true),
      m_place(table ? GridDotPlace(table->GetArrayData(), dot) : GridDotPlace()), m_set(set)
{
    EnableUndo(SV::String(set ? "Set background dot attribute" : "Clear background dot attribute"),
               true, true);
}

// Looks the spot up by its place at each call. False means that the table or the spot is gone and
// nothing was written; after true the callers may use GetTable() without a check.
bool SetBkgDotCommand::Mark(bool on)
{
    GridDocData* table = GetTable();
    GridDot* dot = table ? m_place.Find(table->GetArrayData()) : nullptr;
    if (!dot) return false;
    dot->SetBkg(on);
    return true;
}

// Takes a snapshot only when every spot has a background value; in the other cases Undo and Redo
// just flip the mark. The present mark is compared first, so a command that gets past this check
// knows the old mark to be the opposite of m_set.
bool SetBkgDotCommand::DoAction()
{
    // Reset first, so that an early return leaves no bits for the issuer to apply.
    m_changes = 0;
    GridDocData* table = GetTable();
    if (!table) return false;
    GridData& grid = table->GetArrayData();
    const GridDot* dot = m_place.Find(grid);
    if (!dot || dot->IsBkg() == m_set) return false;
    const BackgroundCount before(grid);
    if (before.all) SaveDotStates();
    (void)Mark(m_set);
    if (before.count > 0) {
        grid.ClearDotValues(&GridDot::ClearBkgAndNormalized, true);
        m_changes = ArraySettingChanges::VALUES;
    } else {
        m_changes = ArraySettingChanges::SETTINGS;
    }
    return true;
}

bool SetBkgDotCommand::Undo()
{
    if (HasSnapshot()) {
        RestoreSnapshot();
        return true;
    }
    // The old mark needs no field of its own: DoAction goes on only when the spot's mark differed
    // from m_set, so it was !m_set.
    if (!Mark(!m_set)) return false;
    GetTable()->UpdateChanges(ArraySettingChanges::SETTINGS);
    return true;
}

bool SetBkgDotCommand::Redo()
{
    if (HasSnapshot()) {
        RestoreSnapshot();
        return true;
    }
    if (!Mark(m_set)) return false;
    GetTable()->UpdateChanges(ArraySettingChanges::SETTINGS);
    return true;
}

// A snapshot lets Undo and Redo work without looking up the single spot, so its place matters only
// when there is none.
bool SetBkgDotCommand::IsTargetAlive() const
{
    const GridDocData* table = GetTable();
    if (!table) return false;
    return HasSnapshot() || m_place.Find(table->GetArrayData()) != nullptr;
}

SetRefDotCommand::SetRefDotCommand(XData& data, GridDocData* table, GridDot* dot, bool set)
    : ArrayModifyCommand(data, table, false),
      m_place(table ? GridDotPlace(table->GetArrayData(), dot) : GridDotPlace()), m_set(set)
{
    EnableUndo(SV::String(set ? "Set reference dot attribute" : "Clear reference dot attribute"),
               true, true);
}

bool SetRefDotCommand::DoAction()
{
    m_changes = 0;
    GridDocData* table = GetTable();
    if (!table) return false;
    GridData& grid = table->GetArrayData();
    const GridDot* found = m_place.Find(grid);
    if (!found || found->IsRef() == m_set) return false;
    // Picks out the one spot by its address, which is used only during this call; the command
    // itself keeps the place.
    SaveDotStates([found](const GridDot& dot) { return &dot == found; });
    // Looked up again for writing, as the first pointer is to a const spot.
    if (GridDot* dot = m_place.Find(grid)) dot->SetRef(m_set);
    m_changes = ArraySettingChanges::VALUES;
    return true;
}

bool SetRefDotCommand::Undo()
{
    RestoreSnapshot();
    if (GridDocData* table = GetTable()) table->UpdateChanges(ArraySettingChanges::VALUES);
    return true;
}

bool SetRefDotCommand::Redo()
{
    return Undo();
}

// ---------------------------------------------------------- normalisation

ChangeNormalisationParameterCommand::ChangeNormalisationParameterCommand(
    XData& data, GridDocData* table, const NormalisationParameter& parameter)
    : XCommand(data), m_table(table), m_new(parameter)
{
    EnableUndo(SV::String("Change normalisation setting"), true, true);
}

// Serves the action, Undo and Redo alike; the callers have checked m_table. Normalised values
// depend on the setting, so they are cleared in both directions and no snapshot is kept: after an
// undo they have to be calculated again.
void ChangeNormalisationParameterCommand::Apply(const NormalisationParameter& parameter)
{
    GridData& grid = m_table->GetArrayData();
    grid.SetNormalisationParameter(parameter);
    grid.ClearDotValues(&GridDot::ClearNormalized, true);
    m_table->UpdateChanges(ArraySettingChanges::NORMALISATION);
}

bool ChangeNormalisationParameterCommand::DoAction()
{
    if (!m_table) return false;
    // Comes before the comparison on purpose of the result: confirming the setting already in
    // force still records that a normalisation was chosen, though the command then returns false.
    // Undo does not take this back.
    m_table->SetNormalisationChosen();
    m_old = m_table->GetArrayData().GetNormalisationParameter();
    if (m_new.IsEqual(m_old)) return false;
    // The reference click editors end once a normalisation method is set.
    if (m_new.GetMethod() != 0) {
        XData& data = GetData();
        // The window, or an editor in it, may be missing; the setting is then applied without
        // ending anything.
        XDocWin* window = data.GetDocWindow(data.GetMasterId());
        XEditor* editor = window ? window->GetXEditor() : nullptr;
        if (editor && (editor->Id() == 2032 || editor->Id() == 2034)) (void)editor->End(false);
    }
    Apply(m_new);
    return true;
}

bool ChangeNormalisationParameterCommand::Undo()
{
    if (!m_table) return false;
    Apply(m_old);
    return true;
}

bool ChangeNormalisationParameterCommand::Redo()
{
    if (!m_table) return false;
    Apply(m_new);
    return true;
}

// ---------------------------------------------------------------- alignment

namespace {

const char* FilterAlignmentText(int kind)
{
    switch (kind) {
    case ChangeFilterAlignmentParameterCommand::KIND_DIAMETER:
        return "Change alignment diameter";
    case ChangeFilterAlignmentParameterCommand::KIND_MOBILITY:
        return "Change alignment mobility";
    case ChangeFilterAlignmentParameterCommand::KIND_THRESHOLD:
        return "Change alignment threshold";
    case ChangeFilterAlignmentParameterCommand::KIND_USE_PATTERN:
        return "Change alignment 'use pattern'";
    default:
        return "Change alignment parameter";
    }
}

} // namespace

// The kind both selects the undo text and decides in DoAction which commands may be merged with
// each other.
ChangeFilterAlignmentParameterCommand::ChangeFilterAlignmentParameterCommand(
    XData& data, GridDocData* table, const FilterAlignmentParameter& parameter, int kind,
    int mergeMode)
    : XCommand(data), m_table(table), m_new(parameter), m_mergeMode(mergeMode), m_kind(kind)
{
    EnableUndo(SV::String(FilterAlignmentText(kind)), true, true);
}

// The result says whether this command becomes an undo entry of its own, not whether the setting
// changed: past the comparison the new parameter is stored in every merge mode. Example for mode
// 2, with a diameter going from 10 to 12 to 15: the first command keeps old 10 and new 12 and
// returns true; the second finds it on top, sets its new value to 15 and returns false. One undo
// then leads back to 10.
bool ChangeFilterAlignmentParameterCommand::DoAction()
{
    if (!m_table) return false;
    GridData& grid = m_table->GetArrayData();
    m_old = grid.GetFilterAlignmentParameter();
    if (m_new.IsEqual(m_old, false)) return false;
    bool result = m_mergeMode == 1;
    if (m_mergeMode == 2) {
        // The cast gives null for an empty history as well as for a command of another class; both
        // lead to an entry of its own.
        auto* top = dynamic_cast<ChangeFilterAlignmentParameterCommand*>(GetCurrentUndoCommand());
        if (top && top->m_kind == m_kind && top->m_table == m_table) {
            // The entry on top keeps the value from before the first change.
            top->m_new = m_new;
            // The entry on top now ends in another value and no new entry is added, so the
            // commands waiting for redo no longer follow from it.
            ClearUndoFuture();
        } else {
            result = true;
        }
    }
    grid.SetFilterAlignmentParameter(m_new);
    m_table->SetDirty();
    return result;
}

bool ChangeFilterAlignmentParameterCommand::Undo()
{
    if (!m_table) return false;
    m_table->GetArrayData().SetFilterAlignmentParameter(m_old);
    m_table->UpdateChanges(ArraySettingChanges::RATING);
    return true;
}

bool ChangeFilterAlignmentParameterCommand::Redo()
{
    if (!m_table) return false;
    m_table->GetArrayData().SetFilterAlignmentParameter(m_new);
    m_table->UpdateChanges(ArraySettingChanges::RATING);
    return true;
}

ChangeSlideAlignmentParameterCommand::ChangeSlideAlignmentParameterCommand(
    XData& data, GridDocData* table, const SlideAlignmentParameter& parameter)
    : XCommand(data), m_table(table), m_new(parameter)
{
    EnableUndo(SV::String("Change alignment parameter"), true, true);
}

// Stores the setting and reports it; no spot values are cleared, so the old parameter is all that
// Undo needs.
void ChangeSlideAlignmentParameterCommand::Apply(const SlideAlignmentParameter& parameter)
{
    m_table->GetArrayData().SetSlideAlignmentParameter(parameter);
    m_table->UpdateChanges(ArraySettingChanges::SETTING);
}

bool ChangeSlideAlignmentParameterCommand::DoAction()
{
    if (!m_table) return false;
    m_old = m_table->GetArrayData().GetSlideAlignmentParameter();
    if (m_new.IsEqual(m_old, false)) return false;
    Apply(m_new);
    return true;
}

bool ChangeSlideAlignmentParameterCommand::Undo()
{
    if (!m_table) return false;
    Apply(m_old);
    return true;
}

bool ChangeSlideAlignmentParameterCommand::Redo()
{
    if (!m_table) return false;
    Apply(m_new);
    return true;
}

// -------------------------------------------------------------------- ratio

ChangeRatioParameterCommand::ChangeRatioParameterCommand(XData& data, GridDocData* table,
                                                         const RatioParameter& parameter)
    : XCommand(data), m_table(table), m_new(parameter)
{
    EnableUndo(SV::String("Change Ratio Settings"), true, true);
}

void ChangeRatioParameterCommand::Apply(const RatioParameter& parameter)
{
    m_table->GetArrayData().SetRatioParameter(parameter);
    m_table->UpdateChanges(ArraySettingChanges::RATIO);
}

bool ChangeRatioParameterCommand::DoAction()
{
    if (!m_table) return false;
    m_old = m_table->GetArrayData().GetRatioParameter();
    // Compares the shared data, not the contents: a parameter with equal settings in a data block
    // of its own counts as a change and makes an undo entry.
    if (m_new.SharedData() == m_old.SharedData()) return false;
    Apply(m_new);
    return true;
}

bool ChangeRatioParameterCommand::Undo()
{
    if (!m_table) return false;
    Apply(m_old);
    return true;
}

bool ChangeRatioParameterCommand::Redo()
{
    if (!m_table) return false;
    Apply(m_new);
    return true;
}

ChangeRatioMasterCommand::ChangeRatioMasterCommand(XData& data, GridDocData* table,
                                                   short masterIndex)
    : XCommand(data), m_table(table), m_new(masterIndex)
{
    EnableUndo(SV::String("Change Ratio Master"), true, true);
}

// Changes the master in a copy of the ratio parameter and stores the copy, which keeps the other
// ratio settings. Does not check the index: DoAction has checked the new one, and the old one was
// read from the grid.
void ChangeRatioMasterCommand::SetMaster(short index)
{
    GridData& grid = m_table->GetArrayData();
    RatioParameter ratio = grid.GetRatioParameter();
    ratio.SetMasterIndex(index);
    grid.SetRatioParameter(ratio);
    // The elemental display shows the ratio of its client to the master:
    // a client that becomes the master moves to the lowest other channel.
    if (auto* elemental = static_cast<ElementalData*>(GetData().GetData(XID_ARRAY_ELEMENTAL))) {
        ElementalRatioParameter shown = elemental->GetRatioParameter();
        if (shown.GetClientIndex() == index) {
            // With three channels, a client on 0 moves to 1 when 0 becomes master, and a client on
            // 2 moves to 0 when 2 does. With a single channel the loop finds no other and the
            // client stays.
            for (short channel = 0; channel < grid.GetChannels(); ++channel)
                if (channel != index) {
                    shown.SetClientIndex(channel);
                    break;
                }
            elemental->SetRatioParameter(shown);
        }
    }
    m_table->UpdateChanges(ArraySettingChanges::RATIO);
}

bool ChangeRatioMasterCommand::DoAction()
{
    if (!m_table) return false;
    const GridData& grid = m_table->GetArrayData();
    m_old = grid.GetRatioParameter().GetMasterIndex();
    // With two channels only 0 and 1 pass, and of these only the one that is not the master now.
    // GetChannels() itself is already out of range.
    if (m_new == m_old || m_new < 0 || m_new >= grid.GetChannels()) return false;
    SetMaster(m_new);
    return true;
}

bool ChangeRatioMasterCommand::Undo()
{
    if (!m_table) return false;
    SetMaster(m_old);
    return true;
}

bool ChangeRatioMasterCommand::Redo()
{
    if (!m_table) return false;
    SetMaster(m_new);
    return true;
}
