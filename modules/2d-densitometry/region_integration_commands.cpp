/*
 * Switches and edits the integration limits and local background frames of selected regions. A
 * command checks the selection, takes its values from the region or from a dialog, passes the
 * trail, and only then writes to the regions. Each changed region is reported with
 * NotifyRegionChanged, and one NotifyChangesDone closes the batch. Undo and redo call the same
 * apply methods as the action, so they pass the trail again and can be refused by it. A switch
 * command that finds no usable values hands over to the matching edit command.
 */
#include "modules/2d-densitometry/region_integration_commands.h"

#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/region_doc_data.h"

#include "base/geometry/format_util.h"
#include "base/progress.h"
#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "framework/data/x_data.h"
#include "image/lines/image_line_list.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/2d-densitometry/integration_dialogs.h"
#include "modules/2d-densitometry/region_list_dialogs.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "platform/sv/application.h"

#include <cmath>

namespace {

constexpr OvrType kLocalBkgType = OvrType(3008);
constexpr OvrType kRectangleType = OvrType(3001);

SV::String DescriptionOf(const RegionData& r)
{
    return SV::String("'") + r.GetDescription() + "'";
}

// The progress of the frames, ended with the object.
class FrameProgress
{
public:
    // BeginProgress may give null; the work then runs without a progress display and Step lets it
    // go on to the end.
    explicit FrameProgress(int32_t count)
        : m_progress(XProgress::BeginProgress(SV::String("Calculate overlays"), count, 0))
    {
    }
    ~FrameProgress()
    {
        if (m_progress) (void)XProgress::EndProgress(m_progress);
    }
    // A copy would end the same progress a second time, so copying is ruled out.
    FrameProgress(const FrameProgress&) = delete;
    FrameProgress& operator=(const FrameProgress&) = delete;
    // False once the user cancelled.
    bool Step() { return !m_progress || m_progress->IncrProgress(1); }

private:
    XProgress* m_progress;
};

} // namespace

SV::String LimitsRecord::Text() const
{
    return SV::String(long(lower)) + "-" + SV::String(long(upper)) + " QL";
}

std::shared_ptr<RegionOverlay> RegionIntegration::SelectedRegion(RegionTableHost& table)
{
    RegionList& list = table.GetRegionList();
    std::shared_ptr<RegionOverlay> found;
    for (const auto& o : list) {
        auto r = std::dynamic_pointer_cast<RegionOverlay>(o);
        if (!r || !r->IsSelected()) continue;
        // A second selected region settles the answer, so the search stops there. The shared
        // pointer returned lets a command hold on to the region for undo and redo.
        if (found) return nullptr;
        found = r;
    }
    return found;
}

SV::String RegionIntegration::FrameText(const RegionList& list, int32_t shape, int32_t width)
{
    if (shape != BKGSHAPE_RECTANGLE && shape != BKGSHAPE_ELLIPSE) return SV::String();
    // The factor is the length of one pixel in the list's unit: a width of 10 pixels at factor 0.5
    // is shown as 5. A factor of 0 counts as 1, which shows the plain pixel count.
    double factor = list.GetDistanceFactor();
    if (factor == 0) factor = 1;
    return SV::String(shape == BKGSHAPE_RECTANGLE ? "rectangle " : "ellipse ") +
           FormatUtil::MakeDoubleString(width * factor) + " " + list.GetDistUnit();
}

// The way back from the width shown by FrameText: 1.25 at factor 0.5 is 2.5 pixels and becomes 3.
// The zero rule has to match the one there, or a width wouldn't survive the round trip.
int32_t RegionIntegration::WidthInPixels(double width, double factor)
{
    if (factor == 0) factor = 1;
    return int32_t(std::lround(width / factor));
}

// --- limits --------------------------------------------------------------------------

SetIntegrationLimitsCommand* SetIntegrationLimitsCommand::Create(XData& data,
                                                                 RegionTableHost* table, bool apply)
{
    if (!table || !table->GetImageData()) return nullptr;
    auto region = RegionIntegration::SelectedRegion(*table);
    return region ? new SetIntegrationLimitsCommand(data, table, region, apply) : nullptr;
}

SetIntegrationLimitsCommand::SetIntegrationLimitsCommand(XData& data, RegionTableHost* table,
                                                         std::shared_ptr<RegionOverlay> region,
                                                         bool apply)
    : RegionOverlayCommand(data, table), m_region(std::move(region)), m_apply(apply)
{
    EnableUndo(SV::String("Set Integration limits"), true, true);
}

bool SetIntegrationLimitsCommand::DoAction()
{
    if (!m_region) return false;
    if (m_apply) {
        // Background regions are refused only when limits are to be applied; removing them isn't
        // checked.
        if (m_region->HasSomeFlags(REGFLAG_BKG | REGFLAG_LOCAL_BKG)) return false;
        // Limits that span the whole range cut nothing off, so there is nothing to switch on and
        // the user is asked for some. With a highest level of 255, limits 0-255 open the dialog,
        // while 10-255 are applied directly.
        if (m_region->GetLowLimit() == 0 && int32_t(m_region->GetHighLimit()) >= HighestLevel())
            return EditIntegrationLimitsCommand(GetData(), m_doc, m_region).Do();
    }
    return ApplyLimitsFlag(m_apply);
}

// Only the flag changes. The lower and upper limit stay stored in the region, so removing the
// limits and applying them again brings back the same values.
bool SetIntegrationLimitsCommand::ApplyLimitsFlag(bool on)
{
    m_trail.Begin(REGTRAIL_LIMITS);
    if (RegionTrail::IsOn(GetData())) {
        LimitsRecord current{m_region->GetLowLimit(), m_region->GetHighLimit(), HighestLevel(),
                             m_region->HasLimits()};
        m_trail.Add(REGTRAIL_LIMITS, "Integration limits '" + current.Text() +
                                         (on ? "' applied to region " : "' removed from region ") +
                                         DescriptionOf(*m_region));
        if (m_trail.Finish(GetData(), nullptr)) return false;
    }
    m_region->SetFlag(REGFLAG_LIMITS, on);
    GetData().SetDirty();
    (void)NotifyRegionChanged(m_region);
    NotifyChangesDone();
    return true;
}

EditIntegrationLimitsCommand* EditIntegrationLimitsCommand::Create(XData& data,
                                                                   RegionTableHost* table)
{
    if (!table || !table->GetImageData()) return nullptr;
    auto region = RegionIntegration::SelectedRegion(*table);
    return region ? new EditIntegrationLimitsCommand(data, table, region) : nullptr;
}

EditIntegrationLimitsCommand::EditIntegrationLimitsCommand(XData& data, RegionTableHost* table,
                                                           std::shared_ptr<RegionOverlay> region)
    : RegionOverlayCommand(data, table), m_region(std::move(region))
{
    EnableUndo(SV::String("Edit Integration Limits"), true, true);
}

bool EditIntegrationLimitsCommand::DoAction()
{
    if (!m_region || m_region->HasSomeFlags(REGSEL_NO_LOCAL)) return false;
    // The old state is taken before the dialog opens, since Undo writes it back, flag included.
    m_old = LimitsRecord{m_region->GetLowLimit(), m_region->GetHighLimit(), HighestLevel(),
                         m_region->HasLimits()};
    if (!PromptLimits()) return false;
    return ApplyLimits(m_new, m_old);
}

// Builds the histogram of the region's own pixels, shows it in the dialog and puts the choice in
// m_new. The region isn't changed here; that is left to ApplyLimits.
bool EditIntegrationLimitsCommand::PromptLimits()
{
    if (!m_image || m_image->GetLevels() == 0) return false;
    HistogramCalcArea area(int32_t(m_image->GetLevels()));
    ImageLineList lines;
    {
        // The wait state has to be ended on every path, so no return may be added between these
        // two calls.
        SV::Application::Wait(true);
        // The line list confines the calculation to the region, and the dialog's preview uses the
        // same lines.
        m_region->BuildLineList(lines);
        area.SetLineList(lines);
        (void)m_image->ProcessCalcArea(area);
        SV::Application::Wait(false);
    }
    RegionDialogResources resources;
    IntLimitsDialog dialog(RegionAppWindow());
    dialog.SetLowerLimit(m_region->GetLowLimit());
    dialog.SetUpperLimit(m_region->GetHighLimit());
    // The cast gives null when the document has no GrayScaleImage under XID_IMAGE, so the dialog
    // may get no preview image.
    dialog.SetPreview(dynamic_cast<GrayScaleImage*>(GetData().GetDocData(XID_IMAGE)), lines);
    dialog.SetHistogram(*area.GetHistogram());
    if (dialog.Execute() != 1) {
        // A cancelled dialog leaves m_new cleared, so GetNewLimits doesn't return the values of an
        // earlier run.
        m_new = LimitsRecord();
        return false;
    }
    m_new.lower = int32_t(dialog.GetLowerLimit());
    m_new.upper = int32_t(dialog.GetUpperLimit());
    m_new.highest = area.GetHistogram()->GetLevels() - 1;
    // Choosing the full range means no limits. With 256 levels the highest is 255: 0-255 is
    // inactive, 0-200 and 10-255 are active.
    m_new.active = m_new.lower > 0 || m_new.upper < m_new.highest;
    return true;
}

// The action and Redo pass the new limits with the old as previous, and Undo swaps them, so the
// trail text always fits the direction.
bool EditIntegrationLimitsCommand::ApplyLimits(const LimitsRecord& limits,
                                               const LimitsRecord& previous)
{
    if (!m_region) return false;
    m_trail.Begin(REGTRAIL_LIMITS);
    if (RegionTrail::IsOn(GetData())) {
        SV::String text("Integration limits '");
        // Going from active 10-200 to 20-180 is logged as changed and its undo as changed back.
        // When there were no active limits before, the action is logged as applied and its undo as
        // removed.
        if (!limits.active)
            text += previous.Text() + "' removed from region ";
        else if (previous.active)
            text += previous.Text() + "' changed to '" + limits.Text() + "' for region ";
        else
            text += limits.Text() + "' applied to region ";
        m_trail.Add(REGTRAIL_LIMITS, text + DescriptionOf(*m_region));
        if (m_trail.Finish(GetData(), nullptr)) return false;
    }
    m_region->SetLimits(SV::T_RANGE<int32_t>(limits.lower, limits.upper), limits.highest);
    // The flag is set from active, so limits over the full range are stored but left switched off.
    m_region->SetFlag(REGFLAG_LIMITS, limits.active);
    GetData().SetDirty();
    (void)NotifyRegionChanged(m_region);
    NotifyChangesDone();
    return true;
}

// --- local background ----------------------------------------------------------------

LocalBackgroundCommand::LocalBackgroundCommand(XData& data, RegionTableHost* table)
    : RegionOverlayCommand(data, table), m_list(table ? &table->GetRegionList() : nullptr)
{
}

// Gives null for a null overlay or another type. The commands use the result unchecked after
// CheckSelection, which lets only overlays with a valid result into m_selected.
LocalBkgRegion* LocalBackgroundCommand::AsLocal(const std::shared_ptr<XOverlayData>& overlay)
{
    return overlay && overlay->IsA(kLocalBkgType) ? dynamic_cast<LocalBkgRegion*>(overlay.get())
                                                  : nullptr;
}

// Fills m_selected anew at each call. One unsuitable region refuses the whole selection, and
// m_selected may then hold the regions met before it, so it is of use only after a true result.
bool LocalBackgroundCommand::CheckSelection()
{
    m_selected.clear();
    if (!m_list) return false;
    for (const auto& o : *m_list) {
        auto* r = dynamic_cast<RegionOverlay*>(o.get());
        if (!r || !r->IsSelected()) continue;
        LocalBkgRegion* local = AsLocal(o);
        if (!local || local->HasSomeFlags(REGSEL_NO_LIMITS)) return false;
        m_selected.push_back(o);
    }
    return !m_selected.empty();
}

SetLocalBackgroundCommand::SetLocalBackgroundCommand(XData& data, RegionTableHost* table, bool set)
    : LocalBackgroundCommand(data, table), m_set(set)
{
    EnableUndo(SV::String("Set Local Background"), true, true);
}

bool SetLocalBackgroundCommand::DoAction()
{
    if (!CheckSelection()) return false;
    // One region without a frame shape is enough to open the frame dialog, which then sets a
    // single frame for the whole selection.
    for (const auto& o : m_selected)
        if (AsLocal(o)->GetBkgFrameShape() == BKGSHAPE_NONE)
            return EditLocalBackgroundCommand(GetData(), m_doc).Do();
    return ApplyLocalBackground(m_set);
}

// Works on m_selected as the action filled it, so undo and redo reach the same regions even when
// the selection has changed since.
bool SetLocalBackgroundCommand::ApplyLocalBackground(bool on)
{
    m_trail.Begin(REGTRAIL_LOCAL_BKG);
    if (RegionTrail::IsOn(GetData())) {
        for (const auto& o : m_selected) {
            LocalBkgRegion* r = AsLocal(o);
            m_trail.Add(REGTRAIL_LOCAL_BKG,
                        "Local background '" +
                            RegionIntegration::FrameText(*m_list, r->GetBkgFrameShape(),
                                                         r->GetBkgFrameWidth()) +
                            (on ? "' applied to region " : "' removed from region ") +
                            DescriptionOf(*r));
        }
        if (m_trail.Finish(GetData(), nullptr)) return false;
    }
    // All flags are switched before the slow part, so a cancel in the loop below leaves none of
    // them in the old state.
    for (const auto& o : m_selected)
        AsLocal(o)->SetFlag(REGFLAG_LOCAL_BKG, on);
    GetData().SetDirty();
    {
        FrameProgress progress(int32_t(m_selected.size()));
        for (const auto& o : m_selected) {
            LocalBkgRegion* r = AsLocal(o);
            // The region gets its own width and shape again; size and form of the frame stay the
            // same while only the flag differs.
            r->SetBkgFrame(r->GetBkgFrameWidth(), r->GetBkgFrameShape());
            (void)NotifyRegionChanged(o);
            // The step comes after the region is done and reported, so a cancel never leaves one
            // half finished, and NotifyChangesDone still closes the batch.
            if (!progress.Step()) break;
        }
        NotifyChangesDone();
    }
    return true;
}

bool EditLocalBackgroundCommand::DoAction()
{
    if (!CheckSelection()) return false;
    m_old = BkgFrameSetting();
    // The dialog starts with the frame of the last selected region that has one: after a rectangle
    // of 5 and an ellipse of 8 it shows the ellipse of 8. A single region of the rectangle type
    // rules out the ellipse for all.
    for (const auto& o : m_selected) {
        const LocalBkgRegion* r = AsLocal(o);
        if (r->GetBkgFrameShape() != BKGSHAPE_NONE) {
            m_old.shape = r->GetBkgFrameShape();
            m_old.width = r->GetBkgFrameWidth();
        }
        if (o->IsA(kRectangleType)) m_old.ellipseAllowed = false;
    }
    // Starting from the old setting keeps the old width when the shape chosen is none, as the
    // dialog's width is then not read.
    m_new = m_old;
    double factor = m_list->GetDistanceFactor();
    if (factor == 0) factor = 1;
    {
        RegionDialogResources resources;
        LocalBkgDlg dialog(RegionAppWindow());
        dialog.SetShape(m_old.shape);
        dialog.AllowEllipse(m_old.ellipseAllowed);
        // The dialog works in the list's length unit, so the width is multiplied by the factor
        // here and divided by it when read back.
        dialog.SetWidth(m_old.width * factor, m_list->GetDistUnit());
        if (dialog.Execute() != 1) return false;
        m_new.shape = dialog.GetShape();
        if (m_new.shape != BKGSHAPE_NONE)
            m_new.width = RegionIntegration::WidthInPixels(dialog.GetWidth(), factor);
    }
    m_trail.Begin(REGTRAIL_LOCAL_BKG);
    if (RegionTrail::IsOn(GetData())) {
        const SV::String newText = RegionIntegration::FrameText(*m_list, m_new.shape, m_new.width);
        for (const auto& o : m_selected) {
            const LocalBkgRegion* r = AsLocal(o);
            SV::String text("Local background '");
            // The wording follows whether the background is switched on, not whether a frame is
            // stored: a region with a frame that is switched off is logged as applied.
            if (r->HasLocalBkg()) {
                text += RegionIntegration::FrameText(*m_list, r->GetBkgFrameShape(),
                                                     r->GetBkgFrameWidth());
                text += m_new.shape != BKGSHAPE_NONE ? "' changed to '" + newText + "' for region "
                                                     : SV::String("' removed from region ");
            } else {
                text += newText + "' applied to region ";
            }
            m_trail.Add(REGTRAIL_LOCAL_BKG, text + DescriptionOf(*r));
        }
        if (m_trail.Finish(GetData(), nullptr)) return false;
    }
    {
        FrameProgress progress(int32_t(m_selected.size()));
        for (const auto& o : m_selected) {
            LocalBkgRegion* r = AsLocal(o);
            // Flag and frame are set together for each region, so after a cancel at the second of
            // five regions the first two have the new setting and the other three keep their old
            // one.
            r->SetFlag(REGFLAG_LOCAL_BKG, m_new.shape != BKGSHAPE_NONE);
            r->SetBkgFrame(m_new.width, BkgShape(m_new.shape));
            (void)NotifyRegionChanged(o);
            if (!progress.Step()) break;
        }
        GetData().SetDirty();
        NotifyChangesDone();
    }
    return true;
}
