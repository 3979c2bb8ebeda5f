/*
 * Changes spot quality in an array grid through undoable commands: rating settings, marks on the
 * selected spots and marks on a single spot. A setting is stored in the grid's QualityParameter,
 * after which spot values are cleared or rated anew; a mark is a masked write into the quality
 * word of each channel concerned. Commands on many spots save spot states before they write, those
 * on one spot keep its records from before and after, and ChangeQualityParameterCommand keeps only
 * the two settings. Each DoAction returns false when there is no table.
 */
#include "modules/array-measurement/array_quality_commands.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitors.h"
#include "modules/array-measurement/grid_doc_data.h"

#include <algorithm>

namespace {

// The channels a channel argument stands for on a spot: all of them for
// -1, one for a channel the spot has, none otherwise.
struct ChannelRange
{
    // On a spot with 2 channels, -1 gives first 0 and last 2, channel 1 gives 1 and 2, and channel
    // 2 leaves both at 0, so a loop over the range does not run.
    ChannelRange(const GridDot& dot, short channel)
    {
        const short n = dot.GetChannels();
        if (channel < 0) {
            first = 0;
            last = n;
        } else if (channel < n) {
            first = channel;
            last = short(channel + 1);
        }
    }
    // last is one past the final channel; equal bounds mean no channel at all.
    short first = 0;
    short last = 0;
};

// The bits of the mask of every channel copied from the records into the
// spot, as far as both have channels.
void CopyQualityBits(GridDot& dot, const GridDotData& from, uint16_t mask)
{
    // With 2 channels on the spot and 1 in the records, only channel 0 is touched.
    const short n = std::min(dot.GetChannels(), from.GetChannels());
    for (short c = 0; c < n; ++c) {
        const uint16_t bits = from[c].GetQuality();
        // Asked through a const reference, so a channel whose bits already agree is not opened for
        // writing, which could give the spot records of its own for nothing.
        const GridDot& shown = dot;
        if (shown.GetValues(c).HasAllQualityFlagsInMask(mask, bits)) continue;
        // Bits outside the mask keep what the spot has now, not what the records had.
        dot.GetValues(c).SetQualityFlagsInMask(mask, bits);
    }
}

// The quality parameter of the grid with one entry replaced.
void StoreEntry(GridArray& grid, const QualityParameter::DotDeviationParameter& p)
{
    // Works on a copy: the change reaches the grid only through SetQualityParameter, and the other
    // entries go back as they were.
    QualityParameter quality = grid.GetQualityParameter();
    quality.SetDotDeviationParameter(p);
    grid.SetQualityParameter(quality);
}

void StoreEntry(GridArray& grid, const QualityParameter::RepetitionParameter& p)
{
    QualityParameter quality = grid.GetQualityParameter();
    quality.SetRepetitionParameter(p);
    grid.SetQualityParameter(quality);
}

void StoreEntry(GridArray& grid, const QualityParameter::SaturationParameter& p)
{
    QualityParameter quality = grid.GetQualityParameter();
    quality.SetSaturationParameter(p);
    grid.SetQualityParameter(quality);
}

// The entry stored now, the test of a change, the undo text and the
// re-rating of each kind.
QualityParameter::DotDeviationParameter Stored(const GridArray& grid,
                                               const QualityParameter::DotDeviationParameter*)
{
    return grid.GetQualityParameter().GetDotDeviationParameter();
}

// The pointer is never read. Its type alone picks the overload, which lets
// ChangeQualityParameterCommand pass a null of its own parameter type.
QualityParameter::RepetitionParameter Stored(const GridArray& grid,
                                             const QualityParameter::RepetitionParameter*)
{
    return grid.GetQualityParameter().GetRepetitionParameter();
}

QualityParameter::SaturationParameter Stored(const GridArray& grid,
                                             const QualityParameter::SaturationParameter*)
{
    return grid.GetQualityParameter().GetSaturationParameter();
}

bool Unchanged(const QualityParameter::DotDeviationParameter& a,
               const QualityParameter::DotDeviationParameter& b)
{
    return a.IsEqual(b);
}

bool Unchanged(const QualityParameter::RepetitionParameter& a,
               const QualityParameter::RepetitionParameter& b)
{
    return a.IsEqual(b);
}

// The saturation setting is unchanged while it still shares its data.
bool Unchanged(const QualityParameter::SaturationParameter& a,
               const QualityParameter::SaturationParameter& b)
{
    // A setting built anew with the same values therefore counts as a change and runs the whole
    // rating again.
    return a.SharedData() == b.SharedData();
}

const char* UndoText(const QualityParameter::DotDeviationParameter*)
{
    return "Change homogeneity rating";
}

const char* UndoText(const QualityParameter::RepetitionParameter*)
{
    return "Change repetition rating";
}

const char* UndoText(const QualityParameter::SaturationParameter*)
{
    return "Change saturation rating";
}

// The visitor's count is dropped, because Apply announces the change whether or not a spot's
// rating moved.
void Rerate(GridArray& grid, const QualityParameter::DotDeviationParameter*)
{
    InitDotDeviationVisitor visitor;
    (void)grid.Accept(visitor);
}

void Rerate(GridArray& grid, const QualityParameter::RepetitionParameter*)
{
    InitRepetitionDeviationVisitor visitor;
    (void)grid.Accept(visitor);
}

void Rerate(GridArray& grid, const QualityParameter::SaturationParameter*)
{
    InitSaturationDeviationVisitor visitor;
    (void)grid.Accept(visitor);
}

} // namespace

// Each of the three methods carries its own flag. For any other method the answer is false, and
// MarkSelection then leaves the normalised values standing.
bool NormalisationExcludesBad(const NormalisationParameter& parameter)
{
    switch (parameter.GetMethod()) {
    case NormalisationParameter::METHOD_REFERENCE_DOTS:
        return parameter.GetReferenceDotsParameter().GetExcludeBad();
    case NormalisationParameter::METHOD_DATA_RANGE:
        return parameter.GetDataRangeParameter().GetExcludeBad();
    case NormalisationParameter::METHOD_VIVA_ZED:
        return parameter.GetVivaZedParameter().GetExcludeBad();
    default:
        return false;
    }
}

// ------------------------------------------------------------------ visitors

int32_t SetBadQualityVisitor::VisitDot(GridDot& dot)
{
    // An unselected spot counts as 0 changes, so a mark with nothing selected ends in
    // MarkSelection without an update.
    if (!dot.IsSelected()) return 0;
    const ChannelRange range(dot, m_channel);
    int32_t changed = 0;
    for (short c = range.first; c < range.last; ++c) {
        const GridDot& shown = dot;
        // A channel that already carries the value is neither written nor counted, so the sum
        // tells of real changes only.
        if (shown.GetValues(c).HasAllQualityFlagsInMask(m_mask, m_value)) continue;
        dot.GetValues(c).SetQualityFlagsInMask(m_mask, m_value);
        ++changed;
    }
    return changed;
}

int32_t ClearBadQualityVisitor::VisitDot(GridDot& dot)
{
    if (!dot.IsSelected()) return 0;
    const ChannelRange range(dot, m_channel);
    int32_t changed = 0;
    for (short c = range.first; c < range.last; ++c) {
        const GridDot& shown = dot;
        // One bit of the mask is enough to have them all cleared; a channel with none of them is
        // passed over and not counted.
        if (!shown.GetValues(c).HasSomeQualityFlags(m_mask)) continue;
        dot.GetValues(c).SetQualityFlags(m_mask, false);
        ++changed;
    }
    return changed;
}

// ------------------------------------------------------ deviation diameter

SetDotDeviationDiameterCommand::SetDotDeviationDiameterCommand(
    XData& data, GridDocData* table, const QualityParameter::DotDeviationParameter& parameter)
    : ArrayModifyCommand(data, table, true), m_new(parameter)
{
    EnableUndo(SV::String("Change homogeneity rating"), true, true);
}

void SetDotDeviationDiameterCommand::Store(const QualityParameter::DotDeviationParameter& p)
{
    // Stores the parameter only. The spots' values are a separate step: DoAction clears them,
    // while Undo and Redo restore them from the snapshot.
    if (GridDocData* table = GetTable()) StoreEntry(table->GetArrayData(), p);
}

bool SetDotDeviationDiameterCommand::DoAction()
{
    GridDocData* table = GetTable();
    if (!table) return false;
    GridData& grid = table->GetArrayData();
    // Taken when the command runs, not when it is built, so Undo returns to the setting that was
    // in force at that moment.
    m_old = grid.GetQualityParameter().GetDotDeviationParameter();
    if (m_new.IsEqual(m_old)) return false;
    ArrayWaitScope wait;
    // Has to come before ClearDotValues, since the values cleared there can only come back from
    // these states.
    SaveDotStates();
    Store(m_new);
    const int32_t cleared = grid.ClearDotValues(&GridDot::ClearDevAndNormalized, true);
    if (cleared > 0) table->UpdateChanges(ArrayQualityChanges::RATING);
    return cleared > 0;
}

// Undo and Redo make the same RestoreSnapshot call and differ only in the parameter stored before
// it.
bool SetDotDeviationDiameterCommand::Undo()
{
    Store(m_old);
    RestoreSnapshot();
    return true;
}

bool SetDotDeviationDiameterCommand::Redo()
{
    Store(m_new);
    RestoreSnapshot();
    return true;
}

// ----------------------------------------------------------- rating settings

template <class Parameter>
ChangeQualityParameterCommand<Parameter>::ChangeQualityParameterCommand(XData& data,
                                                                        GridDocData* table,
                                                                        const Parameter& parameter)
    : XCommand(data), m_table(table), m_new(parameter)
{
    EnableUndo(SV::String(UndoText(static_cast<const Parameter*>(nullptr))), true, true);
}

template <class Parameter>
void ChangeQualityParameterCommand<Parameter>::Apply(const Parameter& parameter)
{
    // The table is not tested here, so callers do that first. The visitor is handed no parameter,
    // which is why the entry has to be in the grid before Rerate runs; the update comes last so
    // that it announces finished ratings.
    GridData& grid = m_table->GetArrayData();
    StoreEntry(grid, parameter);
    Rerate(grid, static_cast<const Parameter*>(nullptr));
    m_table->UpdateChanges(ArrayQualityChanges::RATING);
}

template <class Parameter> bool ChangeQualityParameterCommand<Parameter>::DoAction()
{
    if (!m_table) return false;
    // Read before Apply overwrites it, as this is the only copy Undo has.
    m_old = Stored(m_table->GetArrayData(), static_cast<const Parameter*>(nullptr));
    if (Unchanged(m_new, m_old)) return false;
    Apply(m_new);
    return true;
}

// No spot states are saved for this command: the ratings are worked out again from the old
// setting, which costs a full pass over the grid.
template <class Parameter> bool ChangeQualityParameterCommand<Parameter>::Undo()
{
    if (!m_table) return false;
    Apply(m_old);
    return true;
}

// Applies m_new directly, since running DoAction again would replace m_old.
template <class Parameter> bool ChangeQualityParameterCommand<Parameter>::Redo()
{
    if (!m_table) return false;
    Apply(m_new);
    return true;
}

// The member bodies stand in this source file, so other files can link only against the types
// instantiated here. A further type also needs its own overloads of StoreEntry, Stored, Unchanged,
// UndoText and Rerate.
template class ChangeQualityParameterCommand<QualityParameter::DotDeviationParameter>;
template class ChangeQualityParameterCommand<QualityParameter::RepetitionParameter>;
template class ChangeQualityParameterCommand<QualityParameter::SaturationParameter>;

// --------------------------------------------------- marks of the selection

namespace {

// The visit of a mark and its consequences; whether any word changed.
bool MarkSelection(GridDocData& table, GridVisitor& visitor)
{
    GridData& grid = table.GetArrayData();
    // With no word changed nothing is cleared and no update is sent, and the command's DoAction
    // returns false.
    if (grid.Accept(visitor) <= 0) return false;
    // Where bad spots are left out, a changed mark alters what the normalisation is based on, so
    // the values of unselected spots go too. MarkedSpots has to use the same test, or values would
    // be cleared whose states were not saved.
    if (NormalisationExcludesBad(grid.GetNormalisationParameter()))
        grid.ClearDotValues(&GridDot::ClearNormalized, true);
    table.UpdateChanges(ArrayQualityChanges::RATING);
    return true;
}

} // namespace

namespace {

// The states a mark of the selection changes: the selected spots', and
// every spot's where the normalisation leaves bad spots out (their
// normalised values are cleared then).
ArrayDotStates::Pick MarkedSpots(const GridDocData& table)
{
    // An empty pick stands for every spot.
    if (NormalisationExcludesBad(table.GetArrayData().GetNormalisationParameter()))
        return ArrayDotStates::Pick();
    return [](const GridDot& dot) { return dot.IsSelected(); };
}

} // namespace

SetBadQualityCommand::SetBadQualityCommand(XData& data, GridDocData* table, short channel,
                                           short code, bool set)
    : ArrayModifyCommand(data, table, false), m_channel(channel), m_code(code), m_set(set)
{
    // No spot is named here: the command works on whatever is selected when DoAction runs.
    EnableUndo(SV::String(set ? "Set bad attribiute" : "Clear bad attribute"), true, true);
}

bool SetBadQualityCommand::DoAction()
{
    GridDocData* table = GetTable();
    if (!table) return false;
    ArrayWaitScope wait;
    // Saved before the visit, while the words still hold their old bits.
    SaveDotStates(MarkedSpots(*table));
    const uint16_t mask = GridDotValues::QUALITY_BAD_VALUE;
    if (m_set) {
        SetBadQualityVisitor visitor(m_channel, mask, uint16_t(m_code));
        return MarkSelection(*table, visitor);
    }
    // m_code plays no part in clearing: all bits of the mask go, whichever code they held.
    ClearBadQualityVisitor visitor(m_channel, mask);
    return MarkSelection(*table, visitor);
}

SetOkQualityCommand::SetOkQualityCommand(XData& data, GridDocData* table, short channel, bool set)
    : ArrayModifyCommand(data, table, false), m_channel(channel), m_set(set)
{
    EnableUndo(SV::String(set ? "Set OK attribiute" : "Clear OK attribute"), true, true);
}

bool SetOkQualityCommand::DoAction()
{
    GridDocData* table = GetTable();
    if (!table) return false;
    ArrayWaitScope wait;
    SaveDotStates(MarkedSpots(*table));
    const uint16_t mask = GridDotValues::QUALITY_MANUAL_OK;
    if (m_set) {
        // The mask is passed as the value too, which switches the flag on and leaves the rest of
        // the word alone.
        SetBadQualityVisitor visitor(m_channel, mask, mask);
        return MarkSelection(*table, visitor);
    }
    ClearBadQualityVisitor visitor(m_channel, mask);
    return MarkSelection(*table, visitor);
}

// ------------------------------------------------------- marks of one spot

SetBadDotCommand::SetBadDotCommand(XData& data, GridDocData* table, GridDot* dot, short channel,
                                   short code)
    : XCommand(data), m_table(table),
      m_place(table ? GridDotPlace(table->GetArrayData(), dot) : GridDotPlace()),
      m_channel(channel), m_code(code), m_old(1), m_new(1)
{
    // Code 0 stands for clearing, and the same masked write in DoAction serves both cases. The
    // spot is remembered by its place and looked up again on each use, so no pointer to it is kept
    // between calls.
    EnableUndo(SV::String(code != 0 ? "Set bad attibute" : "Clear bad attibute"), true, true);
}

bool SetBadDotCommand::DoAction()
{
    // Reset first, so a run that ends early leaves no change noted from an earlier one.
    m_changes = 0;
    GridDot* dot = m_table ? m_place.Find(m_table->GetArrayData()) : nullptr;
    if (!dot) return false;
    // Has to be taken before the first write, as Undo copies its bits from here.
    m_old = dot->GetDotData();
    const ChannelRange range(*dot, m_channel);
    const uint16_t mask = GridDotValues::QUALITY_BAD_VALUE;
    const auto code = uint16_t(m_code);
    bool changed = false;
    for (short c = range.first; c < range.last; ++c) {
        const GridDot& shown = *dot;
        if (shown.GetValues(c).HasAllQualityFlagsInMask(mask, code)) continue;
        // The first write gives the spot its own records; m_old keeps the
        // records it had.
        dot->GetValues(c).SetQualityFlagsInMask(mask, code);
        changed = true;
    }
    if (!changed) return false;
    // Taken after the last channel is written, so that Redo finds the finished words here.
    m_new = dot->GetDotData();
    // The change is only noted here, whereas Undo and Redo call UpdateChanges themselves.
    m_changes = ArrayQualityChanges::DOT;
    m_table->KeepRatingOnce();
    return true;
}

bool SetBadDotCommand::Undo()
{
    GridDot* dot = m_table ? m_place.Find(m_table->GetArrayData()) : nullptr;
    if (!dot) return false;
    // Only the bad value bits come back; an OK mark or a rating the spot has now stays.
    CopyQualityBits(*dot, m_old, GridDotValues::QUALITY_BAD_VALUE);
    // This and ShowSpotsOnce prepare the update, so both come before UpdateChanges.
    m_table->KeepRatingOnce();
    m_table->ShowSpotsOnce({dot});
    m_table->UpdateChanges(ArrayQualityChanges::DOT);
    return true;
}

// Copies the recorded result rather than running DoAction again, which would overwrite m_old with
// the present records.
bool SetBadDotCommand::Redo()
{
    GridDot* dot = m_table ? m_place.Find(m_table->GetArrayData()) : nullptr;
    if (!dot) return false;
    CopyQualityBits(*dot, m_new, GridDotValues::QUALITY_BAD_VALUE);
    m_table->KeepRatingOnce();
    m_table->ShowSpotsOnce({dot});
    m_table->UpdateChanges(ArrayQualityChanges::DOT);
    return true;
}

// Tests the same two conditions that make Undo and Redo return false: no table, or a place that no
// longer leads to a spot.
bool SetBadDotCommand::IsTargetAlive() const
{
    return m_table && m_place.Find(m_table->GetArrayData()) != nullptr;
}

SetOkDotCommand::SetOkDotCommand(XData& data, GridDocData* table, GridDot* dot, short channel,
                                 bool set)
    : XCommand(data), m_table(table),
      m_place(table ? GridDotPlace(table->GetArrayData(), dot) : GridDotPlace()),
      m_channel(channel), m_set(set), m_old(1), m_new(1)
{
    EnableUndo(SV::String(set ? "Set OK attribute" : "Clear OK attribute"), true, true);
}

bool SetOkDotCommand::DoAction()
{
    m_changes = 0;
    GridDot* dot = m_table ? m_place.Find(m_table->GetArrayData()) : nullptr;
    if (!dot) return false;
    m_old = dot->GetDotData();
    // The range may cover several channels, each judged on its own. With channel -1 on a spot of 2
    // channels where only the second is rated, the first is skipped, the second gets the mark and
    // the command counts as a change.
    const ChannelRange range(*dot, m_channel);
    const uint16_t ok = GridDotValues::QUALITY_MANUAL_OK;
    bool changed = false;
    for (short c = range.first; c < range.last; ++c) {
        const GridDot& shown = *dot;
        const uint16_t quality = shown.GetValues(c).GetQuality();
        const bool marked = (quality & ok) != 0;
        // Only a channel that carries some rating or code can be accepted.
        if (m_set && (marked || (quality & GridDotValues::QUALITY_RATED) == 0)) continue;
        // Clearing asks for no rating: the mark is taken off wherever it stands.
        if (!m_set && !marked) continue;
        dot->GetValues(c).SetManualOkQuality(m_set);
        changed = true;
    }
    // No mark moved, so m_new keeps its earlier content and m_changes stays 0.
    if (!changed) return false;
    m_new = dot->GetDotData();
    m_changes = ArrayQualityChanges::DOT;
    m_table->KeepRatingOnce();
    return true;
}

bool SetOkDotCommand::Undo()
{
    GridDot* dot = m_table ? m_place.Find(m_table->GetArrayData()) : nullptr;
    if (!dot) return false;
    // Limited to the OK bit, so a bad code the spot carries now is not disturbed.
    CopyQualityBits(*dot, m_old, GridDotValues::QUALITY_MANUAL_OK);
    m_table->KeepRatingOnce();
    m_table->ShowSpotsOnce({dot});
    m_table->UpdateChanges(ArrayQualityChanges::DOT);
    return true;
}

bool SetOkDotCommand::Redo()
{
    GridDot* dot = m_table ? m_place.Find(m_table->GetArrayData()) : nullptr;
    if (!dot) return false;
    // The bit comes from the recorded words, so the rating test of DoAction is not repeated, and a
    // channel that was skipped then gets back the bit it had.
    CopyQualityBits(*dot, m_new, GridDotValues::QUALITY_MANUAL_OK);
    m_table->KeepRatingOnce();
    m_table->ShowSpotsOnce({dot});
    m_table->UpdateChanges(ArrayQualityChanges::DOT);
    return true;
}

// Looks the place up afresh, so the answer holds for the grid as it is at the time of the call.
bool SetOkDotCommand::IsTargetAlive() const
{
    return m_table && m_place.Find(m_table->GetArrayData()) != nullptr;
}
