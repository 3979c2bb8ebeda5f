/*
 * Carries out the commands that change or calculate the array's grid, and the means to take such
 * changes back. A modifying command keeps either a clone of the whole grid tree or a compact list
 * of spot states; undo and redo both exchange what is kept with what the grid holds, so the same
 * step works in either direction. Aligning and calculating pick the single or the multi-channel
 * calculator by the image part found in the evaluation. After a change the table is told through
 * UpdateChanges, with flags that say what has to be renewed.
 */
#include "modules/array-measurement/array_commands.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/grid_visitors.h"
#include "array/quantify/array_calculator.h"
#include "array/quantify/array_feature.h"
#include "array/quantify/dot_deviation.h"
#include "array/quantify/multi_image_align.h"
#include "array/quantify/single_image_align.h"
#include "base/progress.h"
#include "framework/app/x_app.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/application.h"

#include <algorithm>
#include <utility>

namespace {

// A progress display of the framework, ended when it goes.
class ProgressScope
{
public:
    // Without an application there is no progress and Get returns null. The initialiser of
    // m_progress reads m_app, so m_app must stay declared first.
    ProgressScope(const char* text, int32_t maximum)
        : m_app(XApp::Get()),
          m_progress(m_app ? m_app->BeginProgress(SV::String(text), maximum, 7) : nullptr)
    {
    }
    ~ProgressScope()
    {
        if (m_app && m_progress) m_app->EndProgress(m_progress);
    }
    // A copy would end the same progress a second time.
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    XProgress* Get() const { return m_progress; }

private:
    XApp* m_app;
    XProgress* m_progress;
};

bool Cancelled(const XProgress* progress)
{
    // No progress or no dialog means that nobody could cancel, so the answer is false.
    return progress && progress->GetDialog() && progress->GetDialog()->IsCancelled();
}

} // namespace

ArrayWaitScope::ArrayWaitScope()
{
    SV::Application::Wait(true);
}

ArrayWaitScope::~ArrayWaitScope()
{
    SV::Application::Wait(false);
}

// -------------------------------------------------------------- ArrayDotStates

namespace {

// Every flag but the selection. Swap exchanges only these bits, so undo and redo leave the user's
// current selection as it is.
constexpr uint16_t kKeptFlags = uint16_t(~GridEntry::SELECTED);

// Every spot in the order of the walk, with its place in it.
template <class Visit> class EachDot : public GridVisitor
{
public:
    explicit EachDot(Visit visit) : m_visit(visit) {}
    int32_t VisitDot(GridDot& dot) override
    {
        m_visit(dot, m_index++);
        return 1;
    }

private:
    Visit m_visit;
    int32_t m_index = 0;
};

// The visitor holds its own copy of the callable. A lambda that counts along, as in Swap, must
// therefore capture its counter by reference.
template <class Visit> void ForEachDot(GridArray& grid, Visit visit)
{
    EachDot<Visit> each(visit);
    grid.Accept(each);
}

} // namespace

// Records the picked spots, or every spot when the pick is empty. Values of all channels go one
// after another into a single array and each state remembers where its own begin. With two
// channels per spot, the third recorded spot starts at 4.
void ArrayDotStates::Take(const GridArray& grid, const Pick& pick)
{
    class Take : public ConstGridVisitor
    {
    public:
        Take(ArrayDotStates& states, const Pick& pick) : m_states(states), m_pick(pick) {}
        int32_t VisitDot(const GridDot& dot) override
        {
            // Counted before the pick is asked, so the index is the spot's place in the whole
            // walk. Swap counts the same way and would otherwise write to the wrong spots.
            const int32_t index = m_index++;
            if (m_pick && !m_pick(dot)) return 1;
            const GridDotData& data = dot.GetDotData();
            // Has to come before the values are appended: the size of the value array at this
            // moment is the place where this spot's values will start.
            m_states.m_states.push_back({index, uint16_t(dot.GetFlags() & kKeptFlags),
                                         dot.GetOverride(), dot.GetManualAnalysis(),
                                         data.GetChannels(), int32_t(m_states.m_values.size())});
            m_states.m_values.insert(m_states.m_values.end(), data.begin(), data.end());
            return 1;
        }
        int32_t Count() const { return m_index; }

    private:
        ArrayDotStates& m_states;
        const Pick& m_pick;
        int32_t m_index = 0;
    };
    m_states.clear();
    m_values.clear();
    m_odd.clear();
    // Only without a pick is the number of states known beforehand; with one the arrays grow as
    // needed.
    if (!pick) {
        const int32_t dots = grid.GetEntryCount(3, 0);
        m_states.reserve(size_t(dots));
        m_values.reserve(size_t(dots) * size_t(std::max<short>(grid.GetChannels(), 1)));
    }
    Take take(*this, pick);
    grid.Accept(take);
    // The number of spots visited, not of those recorded. Swap compares it with the grid to see
    // whether the indices still fit.
    m_dots = take.Count();
}

GridDotData ArrayDotStates::Values(const State& s) const
{
    // A negative place points into m_odd: -1 is its entry 0, -2 its entry 1. Places from 0 up are
    // offsets into m_values.
    if (s.at < 0) return m_odd[size_t(-1 - s.at)];
    GridDotData data(s.channels);
    for (short c = 0; c < s.channels; ++c)
        data.Modify(c) = m_values[size_t(s.at) + size_t(c)];
    return data;
}

// Exchanges the recorded states with those of the grid, so a second call brings the first
// situation back. It refuses, with the grid untouched, when the number of spots has changed.
bool ArrayDotStates::Swap(GridArray& grid)
{
    if (grid.GetEntryCount(3, 0) != m_dots) return false;
    size_t next = 0;
    ForEachDot(grid, [&](GridDot& dot, int32_t index) {
        // One cursor is enough, because the states were recorded in walk order and their indices
        // rise. A spot that was not picked leaves the cursor where it is.
        if (next >= m_states.size() || m_states[next].index != index) return;
        State& s = m_states[next++];
        const uint16_t flags = uint16_t(dot.GetFlags() & kKeptFlags);
        dot.SetFlagsInMask(kKeptFlags, s.flags);
        s.flags = flags;
        const uint16_t override = dot.GetOverride(), manual = dot.GetManualAnalysis();
        dot.SetOverride(s.override);
        dot.SetManualAnalysis(s.manual);
        s.override = override;
        s.manual = manual;
        // The records change places where they are, without a new block;
        // a spot whose channel count changed meanwhile takes a block.
        GridDotData& data = dot.GetDotData();
        if (s.at >= 0 && data.GetChannels() == s.channels) {
            for (short c = 0; c < s.channels; ++c)
                std::swap(data.Modify(c), m_values[size_t(s.at) + size_t(c)]);
            return;
        }
        // A copy of the recorded values, taken before the channel count and the place in the state
        // are overwritten, since Values reads both.
        GridDotData kept = Values(s);
        s.channels = data.GetChannels();
        if (s.at < 0) {
            std::swap(m_odd[size_t(-1 - s.at)], data);
            data = std::move(kept);
        } else {
            // The first time the counts differ, the grid's values move to m_odd and the place
            // turns negative: with one entry in it, -1. The old stretch in m_values stays unused,
            // so the offsets of the other states remain right.
            m_odd.push_back(data);
            s.at = -int32_t(m_odd.size());
            data = std::move(kept);
        }
    });
    return true;
}

// ---------------------------------------------------------- ArrayModifyCommand

ArrayModifyCommand::ArrayModifyCommand(XData& data, GridDocData* table, bool copyValues)
    : XCommand(data), m_table(table), m_copyValues(copyValues)
{
}

ArrayModifyCommand::~ArrayModifyCommand() = default;

void ArrayModifyCommand::SaveSnapshot()
{
    if (!m_table) return;
    // A command holds one kind of record at a time. RestoreSnapshot looks at the states first, so
    // leftover ones would hide the new snapshot.
    m_states.reset();
    m_snapshot = m_table->GetArrayData().GetField().GetEntry();
    // The clone is separate from the live tree, which the command is about to change. An empty
    // grid leaves the snapshot null, and restoring then does nothing.
    if (m_snapshot) m_snapshot = m_snapshot->Clone(nullptr, nullptr, true);
}

void ArrayModifyCommand::SaveDotStates(const ArrayDotStates::Pick& pick)
{
    if (!m_table) return;
    m_snapshot.reset();
    auto states = std::make_shared<ArrayDotStates>();
    states->Take(m_table->GetArrayData(), pick);
    m_states = std::move(states);
}

// Serves undo and redo alike, because what the grid held goes into the record in exchange. Spot
// states are swapped in place; a snapshot replaces the contents of the whole tree.
void ArrayModifyCommand::RestoreSnapshot()
{
    if (!m_table) return;
    GridData& grid = m_table->GetArrayData();
    if (m_states) {
        SV::Application::Wait(true);
        if (m_states->Swap(grid)) {
            // Computed anew from the spots after the swap, since the values it is based on have
            // just changed.
            InitBkgStatisticVisitor statistics(&GridDotValues::GetBkgNormalized);
            grid.Accept(statistics);
            // Only the spots' values and marks came back: the rows stay.
            m_table->KeepRowsOnce();
            m_table->UpdateChanges(0x1410);
        }
        SV::Application::Wait(false);
        return;
    }
    const std::shared_ptr<GridRefEntry>& root = grid.GetField().GetEntry();
    if (!root || !m_snapshot) return;
    SV::Application::Wait(true);
    // Cloned before anything is cleared or overwritten; this becomes the snapshot for the opposite
    // direction.
    std::shared_ptr<GridRefEntry> kept = root->Clone(nullptr, nullptr, true);
    ClearArrayFeatureVisitor clear(m_copyValues);
    root->Accept(clear);
    *root = *m_snapshot;
    // The root object stays and only its contents were replaced, so the grid has to be set up
    // again over the new entries before the table is told.
    grid.InitGrid(15, 0, nullptr, nullptr);
    grid.InitQualityRating();
    GridEntry::Point corners[4];
    root->GetSelBound(1, corners, true, true);
    m_table->UpdateChanges(0x1410);
    m_snapshot = kept;
    SV::Application::Wait(false);
}

bool ArrayModifyCommand::Undo()
{
    RestoreSnapshot();
    return true;
}

bool ArrayModifyCommand::Redo()
{
    RestoreSnapshot();
    return true;
}

// ------------------------------------------------------ ArrayAlignmentCommand

namespace {

// The second argument is a typed null that is never read; its type alone picks the overload. That
// lets one DoAction template serve both kinds of run. The cast gives null when the part is absent
// or of another class.
const GrayScaleData* AlignImage(XData& data, const FilterAlignRun*)
{
    return dynamic_cast<GrayScaleImage*>(data.GetDocData(10));
}

const MultiGrayScaleImage* AlignImage(XData& data, const SlideAlignRun*)
{
    return dynamic_cast<MultiGrayScaleImage*>(data.GetDocData(16));
}

const FilterAlignmentParameter& StoredParameter(const GridArray& grid,
                                                const FilterAlignmentParameter*)
{
    return grid.GetFilterAlignmentParameter();
}

const SlideAlignmentParameter& StoredParameter(const GridArray& grid,
                                               const SlideAlignmentParameter*)
{
    return grid.GetSlideAlignmentParameter();
}

void StoreParameter(GridArray& grid, const FilterAlignmentParameter& p)
{
    grid.SetFilterAlignmentParameter(p);
}

void StoreParameter(GridArray& grid, const SlideAlignmentParameter& p)
{
    grid.SetSlideAlignmentParameter(p);
}

// Every spot's place and the diameter of each of its channels, in the
// order of the walk.
class SpotPlacement : public ConstGridVisitor
{
public:
    int32_t VisitDot(const GridDot& dot) override
    {
        m_values.push_back(dot.GetPosition().X());
        m_values.push_back(dot.GetPosition().Y());
        // The channel count goes in before the diameters, so lists of different shape cannot match
        // by chance. A spot at (5, 7) with two channels of diameter 12 adds 5, 7, 2, 12, 12.
        m_values.push_back(dot.GetChannels());
        for (short c = 0; c < dot.GetChannels(); ++c)
            m_values.push_back(dot.GetValues(c).GetDiameter());
        return 1;
    }
    const std::vector<int32_t>& Values() const { return m_values; }

private:
    std::vector<int32_t> m_values;
};

// Whether two grids hold the same spots at the same places with the same
// diameters.
bool SamePlacement(const GridRefEntry& a, const GridRefEntry& b)
{
    SpotPlacement first, second;
    a.Accept(first);
    b.Accept(second);
    // Equal only with the same number of spots in the same walk order; values, flags and selection
    // play no part.
    return first.Values() == second.Values();
}

} // namespace

template <class Run, class Parameter>
ArrayAlignmentCommand<Run, Parameter>::ArrayAlignmentCommand(XData& data, GridDocData* table,
                                                             const Parameter& parameter)
    : ArrayModifyCommand(data, table, true), m_new(parameter)
{
    EnableUndo(SV::String("Array alignment"), true, true);
}

// The calculator runs on the grid; its parameter (with a derived threshold)
// and its copy of the grid from before go back to the command.
template <class Calculator, class Image, class Parameter>
int32_t RunAlignCalculator(GridArray& grid, XProgress* progress, Image& image, Parameter& parameter,
                           std::shared_ptr<GridRefEntry>& before)
{
    Calculator calculator(image, grid, progress, parameter);
    const int32_t result = calculator.Calculate();
    // The calculator works on its own parameter, so the result has to be fetched after Calculate
    // to include what it derived.
    parameter = calculator.GetAlignmentParameter();
    before = calculator.GetEntry();
    return result;
}

FilterAlignRun::Calculate LibraryAlignCalculator(const FilterAlignRun*)
{
    return &RunAlignCalculator<SingleImageAlignCalculator, const GrayScaleData,
                               FilterAlignmentParameter>;
}

SlideAlignRun::Calculate LibraryAlignCalculator(const SlideAlignRun*)
{
    return &RunAlignCalculator<MultiImageAlignCalculator, const MultiGrayScaleImage,
                               SlideAlignmentParameter>;
}

// Aligns on the grid itself and decides afterwards whether that counts. Success keeps the
// parameter and the earlier grid for undo; a failure, a cancel or an alignment that moved nothing
// puts the earlier grid back and returns false.
template <class Run, class Parameter> bool ArrayAlignmentCommand<Run, Parameter>::DoAction()
{
    GridDocData* table = GetTable();
    if (!table) return false;
    GridData& grid = table->GetArrayData();
    // Taken before the run, so that Undo can put back the parameter that belonged to the old
    // placement.
    m_old = StoredParameter(grid, static_cast<const Parameter*>(nullptr));
    m_movedNoSpot = false;
    const auto* image = AlignImage(GetData(), static_cast<const Run*>(nullptr));
    if (!image) {
        table->UpdateChanges(0x600);
        return false;
    }
    int32_t result = 0;
    std::shared_ptr<GridRefEntry> before;
    bool restored = false;
    {
        ProgressScope progress("Array alignment...", 1);
        // A working copy, so m_new keeps the requested parameter unless the alignment succeeds.
        // Without a calculator the result stays 0 and there is no earlier grid, so nothing is
        // stored or restored.
        Parameter used = m_new;
        if (const auto& calculate = Calculator())
            result = calculate(grid, progress.Get(), *image, used, before);
        // The library's calculator counts what it visited also when the
        // user cancelled, and has then left a half-aligned grid: a cancel
        // is no alignment.
        if (Cancelled(progress.Get())) result = 0;
        // Nothing moved: no change to undo, and no success to report.
        if (result > 0 && before && grid.GetField().GetEntry() &&
            SamePlacement(*before, *grid.GetField().GetEntry())) {
            result = 0;
            m_movedNoSpot = true;
        }
        if (result > 0) {
            // Stored with what the calculator derived, so Redo sets the parameter that was really
            // used and not the one first asked for.
            m_new = used;
            StoreParameter(grid, m_new);
            SetSnapshot(before);
        } else if (before) {
            // Failed or cancelled: the grid as it was before the calculator
            // began, so that nothing changed. Its spots are new objects, so
            // the table's rows are built anew (cleared, then 0x1000) without
            // a data change; its frame is the bound of what it holds again.
            if (const std::shared_ptr<GridRefEntry>& root = grid.GetField().GetEntry()) {
                ClearArrayFeatureVisitor clear(true);
                root->Accept(clear);
                *root = *before;
                grid.InitGrid(15, 0, nullptr, nullptr);
                grid.InitQualityRating();
                GridEntry::Point corners[4];
                if (root->GetSelBound(1, corners, true, true)) grid.GetField().SetEdges(corners);
                restored = true;
            }
        }
    }
    // The progress has ended by now, as its scope closed above. The rows must be cleared before
    // the table is told, since they belong to spots that the restore replaced.
    if (restored) table->GetRowList().Clear();
    table->UpdateChanges(result > 0 ? 0x81410 : restored ? 0x1600 : 0x600);
    if (m_movedNoSpot)
        if (XApp* app = XApp::Get())
            app->SetStatusText(SV::String("Array alignment moved no spot"));
    return result > 0;
}

template <class Run, class Parameter> bool ArrayAlignmentCommand<Run, Parameter>::Undo()
{
    // The parameter lives in the grid but is not part of the entry tree that is exchanged, so it
    // is set separately, and before the base class updates the table.
    if (GridDocData* table = GetTable()) StoreParameter(table->GetArrayData(), m_old);
    return ArrayModifyCommand::Undo();
}

template <class Run, class Parameter> bool ArrayAlignmentCommand<Run, Parameter>::Redo()
{
    if (GridDocData* table = GetTable()) StoreParameter(table->GetArrayData(), m_new);
    return ArrayModifyCommand::Redo();
}

// The member bodies are in this source file, so other files can link only the pairs named here. A
// further pair also needs its own overloads of AlignImage, StoredParameter and StoreParameter.
template class ArrayAlignmentCommand<FilterAlignRun, FilterAlignmentParameter>;
template class ArrayAlignmentCommand<SlideAlignRun, SlideAlignmentParameter>;

// ---------------------------------------------------- ArrayCalculateAllCommand

ArrayCalculateAllCommand::ArrayCalculateAllCommand(XData& data, GridDocData* table,
                                                   bool recalculate)
    : XCommand(data), m_table(table), m_recalculate(recalculate)
{
}

// Each kind of image is looked for on its own, and a missing one is passed over. Without any image
// the table is still updated and the command succeeds.
bool ArrayCalculateAllCommand::DoAction()
{
    if (!m_table) return false;
    GridData& grid = m_table->GetArrayData();
    {
        ProgressScope progress("Array calculation ...", grid.GetEntryCount(3, 0));
        if (const auto* image = dynamic_cast<GrayScaleImage*>(GetData().GetDocData(10))) {
            SingleImageAllCalculator calculator(*image, grid, progress.Get(), m_recalculate);
            (void)calculator.Calculate();
        }
        if (const auto* image = dynamic_cast<MultiGrayScaleImage*>(GetData().GetDocData(16))) {
            MultiImageAllCalculator calculator(*image, grid, progress.Get(), m_recalculate);
            (void)calculator.Calculate();
        }
        m_table->UpdateChanges(0x80610);
    }
    if (XApp* app = XApp::Get()) {
        // Counted after the calculation, which is what decides the property. An empty text leaves
        // the status line as it was.
        const SV::String said =
            NoBkgPixelsText(grid.CountDotsWithProperty(&GridDot::HasNoBkgPixels));
        if (said.Len() > 0) app->SetStatusText(said);
    }
    return true;
}

SV::String ArrayCalculateAllCommand::NoBkgPixelsText(int32_t spots)
{
    if (spots <= 0) return SV::String();
    // Short enough for the status line.
    const std::string text =
        spots == 1 ? std::string("1 spot has no background pixel (under other spots or off the "
                                 "image): its background is not defined")
                   : std::to_string(spots) +
                         " spots have no background pixel (under other spots or off the "
                         "image): their background is not defined";
    return SV::String(text.c_str());
}

// ----------------------------------------------------------- ArrayResetCommand

ArrayResetCommand::ArrayResetCommand(XData& data, GridDocData* table, bool copyValues)
    : ArrayModifyCommand(data, table, copyValues)
{
    EnableUndo(SV::String("Reset array selection"), true, true);
}

bool ArrayResetCommand::DoAction()
{
    GridDocData* table = GetTable();
    if (!table) return false;
    XApp* app = XApp::Get();
    if (app) app->SetStatusText(SV::String("Rearrange array..."));
    SV::Application::Wait(true);
    // Has to come before the grid is rearranged, or undo would bring back the rearranged state.
    SaveSnapshot();
    GridData& grid = table->GetArrayData();
    // Rearranges within the edges the grid already has. The calculated values are cleared
    // afterwards because they belong to the former places of the spots.
    grid.Rearange(grid.GetEdges(), false);
    grid.ClearDotValues(&GridDot::ClearCalculated, false);
    table->UpdateChanges(0x410);
    SV::Application::Wait(false);
    if (app) app->SetStatusText(SV::String());
    return true;
}

// ------------------------------------------------------ CalcDotDeviationCommand

CalcDotDeviationCommand::CalcDotDeviationCommand(XData& data, GridDocData* table)
    : XCommand(data), m_table(table)
{
}

bool CalcDotDeviationCommand::DoAction()
{
    if (!m_table) return false;
    GridData& grid = m_table->GetArrayData();
    int32_t result = 0;
    {
        ProgressScope progress("Dot deviation calculation...", 1);
        if (const auto* image = dynamic_cast<GrayScaleImage*>(GetData().GetDocData(10))) {
            SingleImageDotDeviationCalculator calculator(*image, grid, progress.Get());
            result = calculator.Calculate();
        }
        if (const auto* image = dynamic_cast<MultiGrayScaleImage*>(GetData().GetDocData(16))) {
            MultiImageDotDeviationCalculator calculator(*image, grid, progress.Get());
            result = calculator.Calculate();
        }
        // A result of 0 means there is nothing new to show: the table is not told and the command
        // reports false. The same happens when the evaluation has neither kind of image.
        if (result != 0) m_table->UpdateChanges(0x610);
    }
    return result != 0;
}
