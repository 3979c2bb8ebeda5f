/*
 * Builds the lane control's side panels and keeps their controls in step with the evaluation's
 * finders and lane list. Data flows two ways: UpdatePanel reads the finder and lanes into the
 * controls, while a control's handler turns its entry into a command, a message to the application
 * or a direct mode change, then calls UpdatePanel to show what really took effect. Setting a
 * control from code can call its handler, so m_updating is raised around such writes and the
 * editing handlers return at once while it is set. The lane panels share a width conversion
 * between pixels and the evaluation's length unit, and two of them hold a preview that switches
 * between selected profiles and a lane being dragged. CreateLanePanels assembles the set for the
 * control's kind.
 */
#include "modules/lane-control/lane_panels.h"

#include "base/x_unit.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "data1d/profile/profile_data.h"
#include "data1d/search/lane_search_info.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/panels/panel_util.h"
#include "framework/window/x_doc_win.h"
#include "gui/numeric_ctl.h"
#include "image/display/gray_scale_image.h"
#include "image/profile/image_get_1d.h"
#include "image/raw/gray_scale_raw_data.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/lane-control/lane_controls.h"
#include "modules/lane-control/lane_option_panels.h"
#include "modules/lane-control/lane_panel_util.h"
#include "modules/lane-control/lane_setting_commands.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <cmath>

namespace {

using LanePanelUtil::kOverlapModes;
using LanePanelUtil::OverlapEntry;
using PanelUtil::AddTools;
using PanelUtil::CheckMouseMode;
using PanelUtil::SetBoxEnabled;
using PanelUtil::SetEnabled;

// Must stay in ascending order, because Index searches it from the top for the first entry not
// above the level.
constexpr short kPanelLevels[12] = {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144};

// The evaluation's lane data, or null.
LaneData* PanelLanes(const XData* data)
{
    return LaneAccess::GetLaneData(data);
}

} // namespace

namespace LevelSteps {

// Turns a field's step number into a search level. Numbers outside the table are clamped, so -3
// gives 0 and 20 gives 144.
short Level(int index)
{
    if (index < 0) return 0;
    if (index > 11) return kPanelLevels[11];
    return kPanelLevels[index];
}

// Finds the largest step whose level does not exceed the given one, so levels between two entries
// round down: 10 gives step 5, whose level is 8. The search starts at 10, the maximum of the level
// fields, so 144 also gives 10.
int Index(int level)
{
    for (int n = 10; n >= 0; --n)
        if (kPanelLevels[n] <= level) return n;
    // Reached for a negative level only, since entry 0 is 0; the panels raise this -1 to 0 before
    // showing it.
    return -1;
}

} // namespace LevelSteps

// ------------------------------------------------------------ interface

LanePanelInterface::LanePanelInterface(LaneControl& control, const SV::ResId& resId)
    : CtlPanelWindow(control.GetWindow(), resId), m_control(control)
{
    // The record stays open after this constructor so that the derived panel can add its controls
    // from it; each derived constructor has to finish with EndRecord.
    Controls().OpenRecord(control.GetWindow(), resId);
}

LanePanelInterface::~LanePanelInterface() = default;

// Adds a tool box from the open record and marks the current mouse tool at once, so it may be
// called only between OpenRecord and EndRecord.
XToolBox* LanePanelInterface::MakeTools(uint16_t id)
{
    XToolBox* box = AddTools(Controls(), m_control, id);
    CheckMouseMode(box);
    return box;
}

// Gives the keyboard back to the image after an entry in a panel. With end set, it also finishes
// the overlay edit in progress; the width handlers pass false to leave that edit open.
void LanePanelInterface::BackToLaneEdit(bool end)
{
    // The panel's evaluation's master window, where the lanes are edited.
    XData* data = GetData();
    XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    // A master window without an editor has no lanes to edit, so the focus stays where it is.
    if (!window || !window->GetXEditor()) return;
    window->SetKeyFocus();
    if (end) window->EndOverlayEdit(true);
}

// Handler of the return key in the width fields. It is linked through the base class, so the lane
// panels share it and a return there ends the lane edit.
int32_t LanePanelInterface::ReturnHdl(void*)
{
    BackToLaneEdit(true);
    return 1;
}

// Checks the one tool whose id equals the application's mouse mode and unchecks the other tools.
// The comparison works because the tools' item ids are the mouse mode numbers themselves.
void LanePanelInterface::CheckMouseMode(SV::ToolBox* box)
{
    XApp* app = XApp::Get();
    if (!box || !app) return;
    const unsigned short mode = app->GetMouseMode();
    for (uint16_t i = 0; i < box->GetItemCount(); ++i) {
        const uint16_t id = box->GetItemId(i);
        // Only the mouse tools; the command items are never checked.
        if (id >= 1257 && id != LaneControl::CMD_DELETE_LANES) box->CheckItem(id, id == mode);
    }
}

// ------------------------------------------------------------ preview

LaneViewWindow::LaneViewWindow(SV::Window* parent) : SV::Window(parent, SV::WB_BORDER) {}

LaneViewWindow::~LaneViewWindow() = default;

// Both values are only stored here; MouseButtonDown uses them later, so the extension has to
// outlive this window or be replaced by null.
void LaneViewWindow::SetCommand(XAppExtension* extension, int command)
{
    m_extension = extension;
    m_command = command;
}

// Keeps a plain pointer that Paint reads on each redraw. The owning panel must therefore pass
// null, or the new lanes, when its evaluation changes.
void LaneViewWindow::SetData(const LaneData* lanes)
{
    m_lanes = lanes;
    Repaint();
}

// Takes over the samples and puts the window into drag mode, which lasts until Repaint is called.
// Drawing itself happens later, in Paint.
void LaneViewWindow::ShowDrag(std::vector<double> samples)
{
    m_drag = std::move(samples);
    m_dragShown = true;
    Invalidate();
}

// Leaves drag mode, so the next Paint shows the selected lanes again. The old drag samples stay in
// memory but are no longer looked at.
void LaneViewWindow::Repaint()
{
    m_dragShown = false;
    Invalidate();
}

// Draws the samples as a line that fills the window, scaled between the smallest and largest
// positive value. Samples at or below zero count as missing: at both ends they are cut off, in
// between they are drawn at the lowest positive value.
void LaneViewWindow::DrawCurve(const std::vector<double>& samples)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    // At least two samples are needed for a line, and at least 4 pixels each way keep the drawing
    // width and height below at 1 or more.
    if (samples.size() < 2 || size.Width() < 4 || size.Height() < 4) return;
    size_t first = samples.size(), last = 0;
    double low = 0, high = 0;
    bool any = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Written as a negation so that NaN is skipped together with zero and negative samples.
        if (!(samples[i] > 0)) continue;
        first = std::min(first, i);
        last = i;
        low = any ? std::min(low, samples[i]) : samples[i];
        high = any ? std::max(high, samples[i]) : samples[i];
        any = true;
    }
    // A single positive sample gives no line, and it would make the divisor last - first zero
    // further down.
    if (!any || last <= first) return;
    // A constant curve would divide by zero; with a range of 1 it is drawn as a flat line at the
    // bottom.
    if (high == low) high = low + 1;
    // Leaves a pixel free on each side. In a window of 103 by 53 pixels w is 100 and h is 50, so x
    // runs from 1 to 101 and y from 51 for the lowest value up to 1 for the highest.
    const double w = size.Width() - 3, h = size.Height() - 3;
    SV::T_POINT<short> previous;
    for (size_t i = first; i <= last; ++i) {
        // A gap inside the curve falls to the lowest value. For samples 0, 20, 0, 40, 0 the range
        // is index 1 to 3, and in a window of 103 by 53 the points are (1, 51), (51, 51) and (101,
        // 1).
        const double v = samples[i] > 0 ? samples[i] : low;
        const SV::T_POINT<short> p(short(1 + w * double(i - first) / double(last - first)),
                                   short(1 + h - h * (v - low) / (high - low)));
        // The first point has no predecessor, so it only becomes the start of the next line.
        if (i > first) DrawLine(previous, p);
        previous = p;
    }
}

// Draws either the dragged lane or the selected lanes, never both. Drag mode is tested first and
// returns in each branch, so it also works while no lanes are set.
void LaneViewWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    Erase();
    (void)ChangePen(SV::Pen(SV::Color::FromRGB8(0, 0, 160)));
    if (m_dragShown) {
        // ShowDragSamples sends a vector of this size without real values to ask for the message,
        // so the size must be tested before anything is drawn.
        if (m_drag.size() >= DRAG_LIMIT) {
            DrawText(SV::T_POINT<short>(10, 4), SV::String("data to large"));
            return;
        }
        DrawCurve(m_drag);
        return;
    }
    if (!m_lanes) return;
    // The selected lanes' first profiles, each on its own scale.
    const LaneList& list = m_lanes->GetLanes();
    for (long i = 0; i < list.GetCount(); ++i) {
        const LaneList::LanePtr& lane = list.GetLaneAt(i);
        // Empty list places and unselected lanes are passed over, so with nothing selected the
        // window stays blank.
        if (!lane || !lane->IsSelected(-1)) continue;
        const Lane::ProfilePtr& profile = lane->GetImgProfile(0);
        if (!profile) continue;
        const ProfileData& raw = profile->GetRawData();
        // The values are copied because DrawCurve takes a vector of doubles, whereas the profile
        // hands them out one at a time through Y.
        std::vector<double> samples(raw.GetCount());
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = raw.Y(k);
        DrawCurve(samples);
    }
}

// A double click runs the command given to SetCommand, unless bit 0x4 of the buttons is set;
// without an extension it does nothing.
void LaneViewWindow::MouseButtonDown(const SV::MouseEvent& event)
{
    if (event.GetClicks() > 1 && !(event.GetButtons() & 0x4) && m_extension)
        (void)m_extension->Command(m_command);
}

// Reads the image along a lane that is still being dragged and hands the values to the preview. It
// works on a copy of the region, so the lane under the mouse is not altered by the reading.
void ShowDragSamples(LaneViewWindow& preview, const GrayScaleImage& image, const LaneRegion& region)
{
    // Only line lanes can be sampled here. For another kind of region, or an image without raw
    // data, the function returns and the preview keeps what it showed.
    const auto* line = dynamic_cast<const LineLaneRegion*>(&region);
    const std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    if (!line || !raw) return;
    LineLaneRegion copy(*line);
    // The editor moves the nodes of a dragged lane without placing them
    // along it again: without this the copy is one sample long.
    (void)copy.InitLength(nullptr);
    // Must be made after InitLength, since it takes the number of samples from the copy.
    ImageGet1D getter(const_cast<GrayScaleImage&>(image).GetOutput(), *raw, copy);
    const int32_t n = getter.GetNData();
    if (n < 2) return;
    // Too long to read on each mouse move: the zeros only carry the size, by which Paint
    // recognises the case and writes its message.
    if (size_t(n) >= LaneViewWindow::DRAG_LIMIT) {
        preview.ShowDrag(std::vector<double>(size_t(n), 0.0));
        return;
    }
    std::vector<double> samples(size_t(n), 0.0);
    // The count returned may be negative or differ from n. It is clamped so that resize neither
    // wraps to a huge size nor appends values that were not read; with 0 the preview becomes
    // blank.
    const int32_t got = getter.GetImageData(copy, samples.data(), n, nullptr);
    samples.resize(size_t(std::clamp(got, 0, n)));
    preview.ShowDrag(std::move(samples));
}

// ------------------------------------------------------------ width unit

LaneWidthUnit LaneWidthUnit::Setup(const XData* data, NumericField2* field, SV::FixedText* unitText)
{
    // Reads the evaluation's length unit and fits the given field and unit text to it; either
    // pointer may be null. Without lanes the result keeps valid unset, and callers must test that
    // before converting. It rewrites the field, so the panels call it with m_updating raised.
    LaneWidthUnit out;
    const LaneData* lanes = PanelLanes(data);
    if (!lanes) return out;
    const D1LengthUnit& unit = lanes->GetLengthUnit();
    out.unit = unit.unit;
    out.pixelSize = unit.pixelSize;
    // A negative digit count would wrap in the cast to uint16_t below, hence the lower bound of 0.
    out.digits = std::max(0, XUnit::GetDecimalDigits(unit.unit, unit.pixelSize));
    out.valid = true;
    if (unitText) unitText->SetText(XUnit::GetUnitString(unit.unit));
    if (field) {
        field->SetDecimalDigits(uint16_t(out.digits));
        const SV::T_PAIR<int32_t> raw = lanes->GetLanes().GetRawSize();
        // The widest lane allowed is the longer side of the raw image, and at least 1 pixel, so
        // the range never turns upside down for an empty size.
        const double largest = std::max<int32_t>(1, std::max(raw.A(), raw.B()));
        GdiUtil::SetDoubleRange(*field, out.ToUnit(1.0), out.ToUnit(largest));
    }
    return out;
}

double LaneWidthUnit::ToUnit(double pixels) const
{
    return XUnit::ToUnit(unit, pixels, pixelSize);
}

double LaneWidthUnit::ToPixel(double value) const
{
    return XUnit::ToPixel(unit, value, pixelSize);
}

// Gives the spin step for a number of pixels, counted in the field's last decimal place.
int32_t LaneWidthUnit::Step(double pixels) const
{
    // With 1 digit and 0.24 units per pixel this is floor(2.4 + 0.5) = 2, a step of 0.2 units.
    // With 0.02 units it would be 0, so the next line raises it to 1 to keep the arrows working.
    const double step = std::floor(std::pow(10.0, digits) * ToUnit(pixels) + 0.5);
    return int32_t(std::max(1.0, step));
}

// ------------------------------------------------------------ PnlLaneXM

PnlLaneXM::PnlLaneXM(LaneControl& control) : LanePanelInterface(control, SV::ResId(RID))
{
    (void)Controls().Add<SV::FixedText>(1);
    m_expand = Controls().Add<SV::CheckBox>(1);
    m_newLane = MakeTools(1);
    m_direction = Controls().Add<SV::ListBox>(1);
    m_laneTools = MakeTools(2);
    m_widthTools = MakeTools(3);
    (void)Controls().Add<SV::FixedText>(21);
    m_width = Controls().Add<NumericField2>(2);
    m_unit = Controls().Add<SV::FixedText>(22);
    m_searchTools = MakeTools(4);
    m_searchDirection = Controls().Add<SV::ListBox>(3);
    m_fillIn = Controls().Add<SV::CheckBox>(42);
    (void)Controls().Add<SV::FixedText>(41);
    m_sensitivity = Controls().Add<SV::ListBox>(4);
    m_integration = Controls().Add<SV::ListBox>(5);
    SV::Window* place = Controls().Add<SV::Window>(1);
    Controls().EndRecord();
    // The preview takes the place of the record's window.
    m_preview = Controls().Make<LaneViewWindow>(this);
    // The record's window supplies only position and size; it is hidden so that it does not lie
    // over the preview.
    if (place) {
        m_preview->SetPosSizePixel(place->GetPosPixel(), place->GetSizePixel());
        place->Hide();
    }
    m_preview->Show();
    m_preview->SetCommand(&control, LaneControl::CMD_SHOW_PROFILES);
    m_expand->ChangeClickHdl(LINK(this, PnlLaneXM, ExpandHdl));
    m_direction->ChangeSelectHdl(LINK(this, PnlLaneXM, DirectionHdl));
    m_searchDirection->ChangeSelectHdl(LINK(this, PnlLaneXM, SearchDirectionHdl));
    m_fillIn->ChangeClickHdl(LINK(this, PnlLaneXM, FillInHdl));
    m_sensitivity->ChangeSelectHdl(LINK(this, PnlLaneXM, SensitivityHdl));
    m_integration->ChangeSelectHdl(LINK(this, PnlLaneXM, IntegrationHdl));
    m_width->ChangeModifyHdl(LINK(this, PnlLaneXM, WidthHdl));
    // The link names LanePanelInterface because ReturnHdl is a member of that class, not of this
    // panel.
    m_width->SetReturnHdl(LINK(this, LanePanelInterface, ReturnHdl));
    m_width->SetMin(0);
    // A first range only; SetupWidthField replaces it with the image's own once an evaluation is
    // active.
    m_width->SetMax(16000);
    // Nothing can be edited until ActivateData has found an evaluation with lanes and a finder.
    EnableItems(false);
}

PnlLaneXM::~PnlLaneXM() = default;

// Turns a full width into the half width on either side of the centre pixel, after rounding to
// whole pixels: 11 gives 5, and 10.4 becomes 10 and gives 4.5. UpdatePanel goes the other way with
// 2 * half + 1. Negative and non-finite entries give 0.
double PnlLaneXM::HalfWidthOfEntry(double pixels)
{
    if (!std::isfinite(pixels) || pixels < 0) return 0.0;
    return (std::floor(pixels + 0.5) - 1) / 2;
}

void PnlLaneXM::EnableItems(bool on)
{
    SetEnabled(m_expand, on);
    SetEnabled(m_direction, on);
    SetEnabled(m_searchDirection, on);
    SetEnabled(m_sensitivity, on);
    SetEnabled(m_fillIn, on);
    SetEnabled(m_width, on);
    SetEnabled(m_integration, on);
    for (XToolBox* box : {m_newLane, m_laneTools, m_widthTools, m_searchTools})
        SetBoxEnabled(box, on);
}

// Fits digits, unit text, range and spin step of the width field to the evaluation's length unit.
// It changes the field's text on the way, so m_updating has to be set by the caller.
void PnlLaneXM::SetupWidthField()
{
    const LaneData* lanes = PanelLanes(GetData());
    if (!lanes || !m_width) return;
    const D1LengthUnit& unit = lanes->GetLengthUnit();
    const int digits = std::max(0, XUnit::GetDecimalDigits(unit.unit, unit.pixelSize));
    m_width->SetDecimalDigits(uint16_t(digits));
    if (m_unit) m_unit->SetText(XUnit::GetUnitString(unit.unit));
    const SV::T_PAIR<int32_t> raw = lanes->GetLanes().GetRawSize();
    const double largest = std::max<int32_t>(1, std::max(raw.A(), raw.B()));
    GdiUtil::SetDoubleRange(*m_width, XUnit::ToUnit(unit.unit, 1.0, unit.pixelSize),
                            XUnit::ToUnit(unit.unit, largest, unit.pixelSize));
    // The size of one pixel in steps of the last shown digit, at least 1, so that one click on the
    // arrows moves the width by about a pixel.
    const double step =
        std::floor(std::pow(10.0, digits) * XUnit::ToUnit(unit.unit, 1.0, unit.pixelSize) + 0.5);
    m_width->SetSpinSize(int32_t(std::max(1.0, step)));
}

// Switches the panel to another evaluation, or to none when data is null. The finder is fetched
// first because both the enabling and the preview depend on it.
void PnlLaneXM::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    m_finder = data ? LaneAccess::GetLaneFinder(data) : nullptr;
    LaneData* lanes = PanelLanes(data);
    const bool on = data && lanes && m_finder;
    // The field's new digits and range rewrite its text: that is no entry
    // of the user's, and its handler must not give the stale value to the
    // new evaluation's lanes.
    m_updating = true;
    EnableItems(on);
    if (on) {
        // The preview shows the profile after setting a lane and while dragging.
        m_finder->SetMode(m_finder->GetMode() | LANEFLAG_SHOW_PROFILE | LANEFLAG_SHOW_DRAG);
        SetupWidthField();
    }
    // The flag is a plain bool and does not count nesting: UpdatePanel raises it again itself and
    // leaves it lowered at the end.
    m_updating = false;
    if (m_preview) m_preview->SetData(on ? lanes : nullptr);
    UpdatePanel();
}

// Brings the controls in line with the finder and the lane list. It runs after each change,
// including a failed one, so a rejected entry is replaced by the value still in force.
void PnlLaneXM::UpdatePanel()
{
    m_updating = true;
    // The evaluation's finder as it is now: making and reading an
    // evaluation may give it a new one after the panel was activated.
    if (XData* data = GetData()) m_finder = LaneAccess::GetLaneFinder(data);
    for (XToolBox* box : {m_newLane, m_laneTools, m_widthTools, m_searchTools})
        CheckMouseMode(box);
    // Without a finder the mode reads as 0, which shows the first direction entry, no expansion
    // and the second search direction.
    const int32_t f = m_finder ? m_finder->GetMode() : 0;
    if (m_direction)
        m_direction->SelectEntryPos((f & LANEFLAG_NEW_DIRECTION_MASK) == LANEFLAG_NEW_HORIZONTAL ? 1
                                    : (f & LANEFLAG_NEW_DIRECTION_MASK) == LANEFLAG_NEW_VERTICAL
                                        ? 2
                                        : 0);
    // Two bits stand behind one box. ExpandHdl sets or clears both, but either one alone shows the
    // box as checked.
    if (m_expand) m_expand->Check((f & 0x24) != 0);
    // Only the exact pattern 0x1000 within the three bits shows entry 0; other patterns, no bit
    // included, show entry 1.
    if (m_searchDirection) m_searchDirection->SelectEntryPos((f & 0x7000) == 0x1000 ? 0 : 1);
    // Filling in and sensitivity exist only in this kind of finder. With another kind the two
    // controls are switched off here, even though EnableItems may have just switched them on.
    if (auto* xm = dynamic_cast<LaneSearchInfo_XM*>(m_finder.get())) {
        m_fillIn->Check(xm->GetFillInLanes());
        m_sensitivity->SelectEntryPos(uint16_t(std::clamp(xm->GetSensitivity(), 0, 2)));
        SetEnabled(m_fillIn, true);
        SetEnabled(m_sensitivity, true);
    } else {
        m_fillIn->Check(false);
        SetEnabled(m_fillIn, false);
        SetEnabled(m_sensitivity, false);
    }
    const LaneData* lanes = PanelLanes(GetData());
    if (m_finder && lanes) {
        SetupWidthField();
        const D1LengthUnit& unit = lanes->GetLengthUnit();
        // The full width from the half width, rounded to whole pixels: a half width of 4.5 gives
        // 10, and 4.7 gives 10.4 and then also 10.
        const double pixels = std::floor(2 * m_finder->GetHalfLaneWidthPixel() + 1 + 0.5);
        GdiUtil::SetDoubleValue(*m_width, XUnit::ToUnit(unit.unit, pixels, unit.pixelSize));
    }
    if (lanes) {
        const LaneList& list = lanes->GetLanes();
        if (m_integration)
            m_integration->SelectEntryPos(uint16_t(std::clamp(list.GetWorkMode() - 5, 0, 2)));
        // The tool box itself is enabled with the panel; its delete item additionally needs a
        // selected lane, which changes with the selection and is therefore checked on each update.
        if (m_laneTools)
            m_laneTools->EnableItem(LaneControl::CMD_DELETE_LANES,
                                    list.GetSelectedLanesCount() > 0);
    } else if (m_integration) {
        m_integration->SelectEntryPos(0);
    }
    // Also ends the display of a dragged lane, because Repaint clears the preview's drag mode.
    RepaintPreview();
    m_updating = false;
}

void PnlLaneXM::RepaintPreview()
{
    if (m_preview) m_preview->Repaint();
}

// Called with the region as it is being dragged. The finder's flag decides whether the drag is
// shown; ActivateData sets it for this panel.
void PnlLaneXM::ShowDragProfile(const GrayScaleImage& image, const LaneRegion& region)
{
    if (!m_preview || !m_finder || !(m_finder->GetMode() & LANEFLAG_SHOW_DRAG)) return;
    ShowDragSamples(*m_preview, image, region);
}

// Shows a width that comes from outside the field. The flag keeps WidthHdl from taking it as an
// entry and sending it back to the lanes.
void PnlLaneXM::ShowHalfWidth(double half)
{
    const LaneData* lanes = PanelLanes(GetData());
    if (!m_width || !lanes) return;
    const D1LengthUnit& unit = lanes->GetLengthUnit();
    m_updating = true;
    GdiUtil::SetDoubleValue(*m_width, XUnit::ToUnit(unit.unit, 2 * half + 1, unit.pixelSize));
    m_updating = false;
}

// Changes the finder's mode through a command: the bits in clear are removed first, then those in
// set are added, so a bit given in both ends up set.
void PnlLaneXM::ChangeFlags(int32_t clear, int32_t set)
{
    XData* data = GetData();
    if (m_updating || !data || !m_finder) return;
    const int32_t flags = (m_finder->GetMode() & ~clear) | set;
    ChangeLaneSearchModeCommand command(*data, m_finder, flags);
    (void)command.Do();
    UpdatePanel();
}

int32_t PnlLaneXM::ExpandHdl(SV::CheckBox* box)
{
    if (box->IsChecked())
        ChangeFlags(0, 0x24);
    else
        ChangeFlags(0x24, 0);
    return 1;
}

// The direction of new lanes occupies the bits of 0xF00, and each entry replaces the whole group.
// Entry 1 turns 0x2224 into 0x2024 by clearing 0xE00 and then into 0x2124; bit 0x100 need not be
// cleared because it is set anyway.
int32_t PnlLaneXM::DirectionHdl(SV::ListBox* list)
{
    switch (list->GetSelectEntryPos()) {
    case 0:
        ChangeFlags(0xF00, 0);
        break;
    case 1:
        ChangeFlags(0xE00, 0x100);
        break;
    case 2:
        ChangeFlags(0xD00, 0x200);
        break;
    default:
        break;
    }
    return 1;
}

// Works like DirectionHdl on the group 0x7000. Entry 0 turns 0x2124 into 0x0124 and then 0x1124,
// the pattern for which UpdatePanel shows entry 0 again.
int32_t PnlLaneXM::SearchDirectionHdl(SV::ListBox* list)
{
    if (list->GetSelectEntryPos() == 0)
        ChangeFlags(0x6000, 0x1000);
    else
        ChangeFlags(0x5000, 0x2000);
    return 1;
}

// The command takes both parameters of the finder at once, so the sensitivity is passed on as it
// stands and only the filling in changes.
int32_t PnlLaneXM::FillInHdl(SV::CheckBox* box)
{
    auto xm = std::dynamic_pointer_cast<LaneSearchInfo_XM>(m_finder);
    XData* data = GetData();
    if (m_updating || !data || !xm) return 0;
    ChangeLaneSearchXMParamCommand command(*data, xm, box->IsChecked(), xm->GetSensitivity());
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// The counterpart of FillInHdl: the filling in is passed on unchanged. The entry number itself is
// the sensitivity, 0 to 2.
int32_t PnlLaneXM::SensitivityHdl(SV::ListBox* list)
{
    auto xm = std::dynamic_pointer_cast<LaneSearchInfo_XM>(m_finder);
    XData* data = GetData();
    if (m_updating || !data || !xm) return 0;
    ChangeLaneSearchXMParamCommand command(*data, xm, xm->GetFillInLanes(),
                                           int32_t(list->GetSelectEntryPos()));
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// The work modes 5, 6 and 7 stand for the entries 0, 1 and 2; UpdatePanel subtracts the same 5.
int32_t PnlLaneXM::IntegrationHdl(SV::ListBox* list)
{
    XData* data = GetData();
    if (m_updating || !data || !PanelLanes(data)) return 0;
    ChangeIntegrationModeCommand command(*data, short(list->GetSelectEntryPos() + 5));
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// Converts the entry from the shown unit to pixels and on to a half width, and sends that to the
// application instead of changing the finder here. UpdatePanel then shows the width that was
// accepted, rounded to whole pixels.
int32_t PnlLaneXM::WidthHdl(void*)
{
    XData* data = GetData();
    const LaneData* lanes = PanelLanes(data);
    if (m_updating || !data || !lanes || !m_finder) return 0;
    const D1LengthUnit& unit = lanes->GetLengthUnit();
    const double pixels =
        XUnit::ToPixel(unit.unit, GdiUtil::GetDoubleValue(*m_width), unit.pixelSize);
    double half = HalfWidthOfEntry(pixels);
    // The message carries the address of the local variable, so a receiver must read the value
    // during the call and must not keep the pointer.
    if (XApp* app = XApp::Get())
        (void)app->CmdToXId(LaneIds::PROFILE, 1014, reinterpret_cast<XParam>(&half), data);
    UpdatePanel();
    BackToLaneEdit(false);
    return 1;
}

// ------------------------------------------------------------ PnlBaseZD

PnlBaseZD::PnlBaseZD(LaneControl& control)
    : CtlPanelWindow(control.GetWindow(), SV::ResId(RID)), m_control(control)
{
    Controls().OpenRecord(control.GetWindow(), SV::ResId(RID));
    (void)Controls().Add<SV::FixedText>(1);
    m_edit = AddTools(Controls(), control, 1);
    m_delete = AddTools(Controls(), control, 2);
    m_search = AddTools(Controls(), control, 3);
    for (uint16_t id : {11, 12, 13})
        (void)Controls().Add<SV::FixedText>(id);
    m_level = Controls().Add<NumericField2>(1);
    m_width = Controls().Add<NumericField2>(2);
    m_apply = Controls().Add<SV::CheckBox>(1);
    Controls().EndRecord();
    m_level->SetMin(0);
    m_level->SetMax(10);
    m_width->SetMin(0);
    m_width->SetMax(32);
    // Both fields share a handler because the command takes level and width together.
    m_level->ChangeModifyHdl(LINK(this, PnlBaseZD, FieldHdl));
    m_width->ChangeModifyHdl(LINK(this, PnlBaseZD, FieldHdl));
    m_apply->ChangeClickHdl(LINK(this, PnlBaseZD, ApplyHdl));
}

PnlBaseZD::~PnlBaseZD() = default;

// Shows the base finder's parameters and enables each tool box by what it needs: editing exactly
// one selected profile, deleting a selected base, searching a selected lane. The apply box belongs
// to the lane finder, so it can be usable while the rest is disabled.
void PnlBaseZD::UpdatePanel()
{
    m_updating = true;
    XData* data = GetData();
    const LaneData* lanes = PanelLanes(data);
    auto finder = std::dynamic_pointer_cast<BaseSearchInfo_ZD>(LaneAccess::GetBaseFinder(data));
    const std::shared_ptr<LaneSearchInfo> laneFinder = LaneAccess::GetLaneFinder(data);
    // The tool's mouse mode is given explicitly here; this panel is built directly on
    // CtlPanelWindow and uses the helper from PanelUtil.
    CheckMouseMode(m_edit, 1907);
    if (finder && lanes) {
        const LaneList& list = lanes->GetLanes();
        SetBoxEnabled(m_edit, list.GetSelectedProfilesCount() == 1);
        SetBoxEnabled(m_delete, list.BaseSelCount() > 0);
        SetBoxEnabled(m_search, list.GetSelectedLanesCount() > 0);
        // The finder stores the level, the field shows its step. A level between two steps shows
        // the lower one, and a level below 0 shows step 0.
        m_level->SetValue(std::max(0, LevelSteps::Index(finder->GetSearchLevel())));
        m_width->SetValue(finder->GetSmoothWidthPixel());
    } else {
        for (XToolBox* box : {m_edit, m_delete, m_search})
            SetBoxEnabled(box, false);
    }
    SetEnabled(m_level, finder != nullptr);
    SetEnabled(m_width, finder != nullptr);
    m_apply->Check(laneFinder && (laneFinder->GetMode() & LANEFLAG_BASE_SEARCH));
    SetEnabled(m_apply, laneFinder != nullptr);
    m_updating = false;
}

// Sends level and smoothing width together, whichever field was changed. Step 5 is sent as level
// 8; a stored level of 10, also shown as step 5, becomes 8 even when only the width was edited.
int32_t PnlBaseZD::FieldHdl(void*)
{
    XData* data = GetData();
    auto finder = std::dynamic_pointer_cast<BaseSearchInfo_ZD>(LaneAccess::GetBaseFinder(data));
    if (m_updating || !data || !finder) return 0;
    ChangeBaseSearchParamCommand command(*data, finder, LevelSteps::Level(m_level->GetValue()),
                                         m_width->GetValue());
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// Decides whether the lane search also applies the base search. The setting is a flag in the lane
// finder, so that finder has to exist, not the base finder.
int32_t PnlBaseZD::ApplyHdl(SV::CheckBox* box)
{
    XData* data = GetData();
    if (m_updating || !data || !LaneAccess::GetLaneFinder(data)) return 0;
    ApplyBaseSearchParamToLaneSearchCommand command(*data, box->IsChecked());
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// ------------------------------------------------------------ PnlPeakZD

PnlPeakZD::PnlPeakZD(LaneControl& control)
    : CtlPanelWindow(control.GetWindow(), SV::ResId(RID)), m_control(control)
{
    Controls().OpenRecord(control.GetWindow(), SV::ResId(RID));
    (void)Controls().Add<SV::FixedText>(1);
    m_newPeak = AddTools(Controls(), control, 1);
    m_overlap = Controls().Add<SV::ListBox>(1);
    m_delete = AddTools(Controls(), control, 2);
    m_search = AddTools(Controls(), control, 3);
    for (uint16_t id : {2, 3, 4})
        (void)Controls().Add<SV::FixedText>(id);
    m_level = Controls().Add<NumericField2>(2);
    m_width = Controls().Add<NumericField2>(3);
    m_position = Controls().Add<SV::ListBox>(4);
    m_apply = Controls().Add<SV::CheckBox>(1);
    Controls().EndRecord();
    m_level->SetMin(0);
    m_level->SetMax(10);
    m_width->SetMin(0);
    // Ten times the limit of the base panel's smoothing width.
    m_width->SetMax(320);
    m_overlap->ChangeSelectHdl(LINK(this, PnlPeakZD, OverlapHdl));
    m_level->ChangeModifyHdl(LINK(this, PnlPeakZD, FieldHdl));
    m_width->ChangeModifyHdl(LINK(this, PnlPeakZD, FieldHdl));
    m_position->ChangeSelectHdl(LINK(this, PnlPeakZD, PositionHdl));
    m_apply->ChangeClickHdl(LINK(this, PnlPeakZD, ApplyHdl));
}

PnlPeakZD::~PnlPeakZD() = default;

// Shows the peak finder's parameters, the overlap mode and the peak position. Position depends
// only on the lanes and the apply box only on the lane finder, so each is enabled by its own
// condition.
void PnlPeakZD::UpdatePanel()
{
    m_updating = true;
    XData* data = GetData();
    const LaneData* lanes = PanelLanes(data);
    auto finder = std::dynamic_pointer_cast<PeakSearchInfo_ZD>(LaneAccess::GetPeakFinder(data));
    const std::shared_ptr<LaneSearchInfo> laneFinder = LaneAccess::GetLaneFinder(data);
    CheckMouseMode(m_newPeak, 1906);
    if (finder) {
        const int32_t mode = finder->GetManualMode();
        // A mode outside these three leaves the list as it was; OverlapEntry alone would map it to
        // entry 2.
        if (mode == 0 || mode == 2 || mode == 3) m_overlap->SelectEntryPos(OverlapEntry(mode));
        m_level->SetValue(std::max(0, LevelSteps::Index(finder->GetSearchLevel())));
        m_width->SetValue(finder->GetSmoothWidthPixel());
    } else {
        m_overlap->SelectEntryPos(2);
    }
    SetEnabled(m_overlap, finder != nullptr);
    SetEnabled(m_level, finder != nullptr);
    SetEnabled(m_width, finder != nullptr);
    if (finder && lanes) {
        const LaneList& list = lanes->GetLanes();
        SetBoxEnabled(m_newPeak, true);
        // Deleting depends on peaks being counted and searching on selected lanes, while a new
        // peak can be set by hand as soon as finder and lanes exist.
        SetBoxEnabled(m_delete, list.GetPeakCount(0, false, false) > 0);
        SetBoxEnabled(m_search, list.GetSelectedLanesCount() > 0);
    } else {
        for (XToolBox* box : {m_newPeak, m_delete, m_search})
            SetBoxEnabled(box, false);
    }
    m_position->SelectEntryPos(lanes && lanes->GetLanes().GetPeakMode() == 1 ? 1 : 0);
    SetEnabled(m_position, lanes != nullptr);
    m_apply->Check(laneFinder && (laneFinder->GetMode() & LANEFLAG_PEAK_SEARCH));
    SetEnabled(m_apply, laneFinder != nullptr);
    m_updating = false;
}

// Works with any peak finder, not just the kind whose level and width this panel edits, because
// the overlap mode is passed on through the general type.
int32_t PnlPeakZD::OverlapHdl(SV::ListBox* list)
{
    XData* data = GetData();
    const std::shared_ptr<PeakSearchInfo> finder = LaneAccess::GetPeakFinder(data);
    if (m_updating || !data || !finder) return 0;
    const uint16_t entry = list->GetSelectEntryPos();
    // Keeps the index inside kOverlapModes, whatever the list returns. Entry 1, for instance,
    // gives mode 2.
    if (entry > 2) return 0;
    ChangeManualPeakSearchModeCommand command(*data, finder, kOverlapModes[entry]);
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// As in the base panel, a change of one field sends both values, with the step converted back to
// its level.
int32_t PnlPeakZD::FieldHdl(void*)
{
    XData* data = GetData();
    auto finder = std::dynamic_pointer_cast<PeakSearchInfo_ZD>(LaneAccess::GetPeakFinder(data));
    if (m_updating || !data || !finder) return 0;
    ChangePeakSearchParamCommand command(*data, finder, LevelSteps::Level(m_level->GetValue()),
                                         m_width->GetValue());
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// Changes how the lane list treats peak positions, so it needs lanes but no finder. Entry 1 is
// passed as true and corresponds to peak mode 1 in UpdatePanel.
int32_t PnlPeakZD::PositionHdl(SV::ListBox* list)
{
    XData* data = GetData();
    LaneData* lanes = PanelLanes(data);
    const uint16_t entry = list->GetSelectEntryPos();
    if (m_updating || !data || !lanes || entry > 1) return 0;
    ChangePeakPositionCommand command(*data, lanes, entry == 1);
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// Sets or clears the peak search within the lane search; the flag read back in UpdatePanel sits in
// the lane finder's mode.
int32_t PnlPeakZD::ApplyHdl(SV::CheckBox* box)
{
    XData* data = GetData();
    if (m_updating || !data || !LaneAccess::GetLaneFinder(data)) return 0;
    ApplyPeakSearchParamToLaneSearchCommand command(*data, box->IsChecked());
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// ------------------------------------------------------------ creation

// ------------------------------------------------------------ PnlLaneTlc

PnlLaneTlc::PnlLaneTlc(LaneControl& control) : LanePanelInterface(control, SV::ResId(RID))
{
    (void)Controls().Add<SV::FixedText>(1);
    m_direction = Controls().Add<SV::ListBox>(1);
    (void)Controls().Add<SV::FixedText>(2);
    m_widthTools = MakeTools(1);
    m_width = Controls().Add<NumericField2>(2);
    m_unit = Controls().Add<SV::FixedText>(3);
    (void)Controls().Add<SV::FixedText>(4);
    m_laneTools = MakeTools(2);
    m_expand = Controls().Add<SV::CheckBox>(1);
    (void)Controls().Add<SV::FixedText>(5);
    m_countMode = Controls().Add<SV::ListBox>(3);
    m_count = Controls().Add<NumericField2>(4);
    Controls().EndRecord();
    m_width->SetMin(0);
    m_width->SetMax(500);
    m_width->SetSpinSize(1);
    m_count->SetMin(1);
    m_count->SetMax(100);
    // Direction, expansion, count mode and count go through one handler, which collects all four
    // into a single command. The width has its own, because it takes another path.
    m_direction->ChangeSelectHdl(LINK(this, PnlLaneTlc, ApplyHdl));
    m_expand->ChangeClickHdl(LINK(this, PnlLaneTlc, ApplyHdl));
    m_countMode->ChangeSelectHdl(LINK(this, PnlLaneTlc, ApplyHdl));
    m_count->ChangeModifyHdl(LINK(this, PnlLaneTlc, ApplyHdl));
    m_width->ChangeModifyHdl(LINK(this, PnlLaneTlc, WidthHdl));
    m_width->SetReturnHdl(LINK(this, LanePanelInterface, ReturnHdl));
    EnableItems(false);
}

PnlLaneTlc::~PnlLaneTlc() = default;

// Builds the finder's mode from the panel's choices and keeps unrelated bits. The entry numbers
// follow this panel's list, with the run direction at 1.
int32_t PnlLaneTlc::FlagsOf(int32_t flags, int directionEntry, bool expand, bool fixedCount)
{
    // Clears the groups 0x7000, 0xF00 and 0x24 that PnlLaneXM changes one by one, so no old
    // direction survives beside the new one: 0xD125 becomes 0x8001. Entry 0 adds nothing and
    // leaves both directions empty.
    int32_t f = flags & ~0x7F24;
    switch (directionEntry) {
    case 1:
        f |= LANEFLAG_NEW_RUN_DIRECTION | LANEFLAG_SEARCH_RUN_DIRECTION;
        break;
    case 2:
        f |= LANEFLAG_NEW_HORIZONTAL | LANEFLAG_SEARCH_HORIZONTAL;
        break;
    case 3:
        f |= LANEFLAG_NEW_VERTICAL | LANEFLAG_SEARCH_VERTICAL;
        break;
    default:
        break;
    }
    if (expand) f |= LANEFLAG_EXPAND_NEW | LANEFLAG_EXPAND_FOUND;
    // The count bit is set or cleared explicitly, since the mask above is meant for directions and
    // expansion.
    if (fixedCount)
        f |= LANEFLAG_FIXED_COUNT;
    else
        f &= ~LANEFLAG_FIXED_COUNT;
    return f;
}

void PnlLaneTlc::EnableItems(bool on)
{
    for (SV::Window* w : {static_cast<SV::Window*>(m_direction), static_cast<SV::Window*>(m_width),
                          static_cast<SV::Window*>(m_expand), static_cast<SV::Window*>(m_countMode),
                          static_cast<SV::Window*>(m_count)})
        SetEnabled(w, on);
    SetBoxEnabled(m_widthTools, on);
    SetBoxEnabled(m_laneTools, on);
}

// Accepts only a finder of the QRV kind; with another kind the cast gives null and the panel stays
// disabled.
void PnlLaneTlc::ActivateData(XData* data)
{
    LanePanelInterface::ActivateData(data);
    m_finder = std::dynamic_pointer_cast<LaneSearchInfo_QRV>(LaneAccess::GetLaneFinder(data));
    EnableItems(data && m_finder);
    UpdatePanel();
}

// Fits the list to the plate: with a run direction only the first two entries remain, otherwise
// horizontal and vertical are appended again. It can be called repeatedly, because each branch
// does nothing once the list has the right length.
void PnlLaneTlc::FitDirections(bool plateHasDirection)
{
    if (plateHasDirection) {
        // Horizontal and vertical make no sense along the plate's run.
        while (m_direction->GetEntryCount() > 2)
            m_direction->RemoveEntry(uint16_t(m_direction->GetEntryCount() - 1));
    } else if (m_direction->GetEntryCount() < 3) {
        m_direction->InsertEntry(SV::String("horizontal"), 2);
        m_direction->InsertEntry(SV::String("vertical"), 3);
    }
}

// Fetches the finder again, fits the width field to the unit and then shows the mode. The unit
// comes before the width, since the value is written with the digits and range set there.
void PnlLaneTlc::UpdatePanel()
{
    m_updating = true;
    if (XData* data = GetData())
        m_finder = std::dynamic_pointer_cast<LaneSearchInfo_QRV>(LaneAccess::GetLaneFinder(data));
    CheckMouseMode(m_widthTools);
    CheckMouseMode(m_laneTools);
    XData* data = GetData();
    m_unitInfo = LaneWidthUnit::Setup(data, m_width, m_unit);
    if (m_unitInfo.valid) m_width->SetSpinSize(m_unitInfo.Step(1.0));
    if (m_finder) {
        const int32_t f = m_finder->GetMode();
        m_expand->Check((f & LANEFLAG_EXPAND_NEW) != 0);
        if (m_unitInfo.valid)
            GdiUtil::SetDoubleValue(*m_width,
                                    m_unitInfo.ToUnit(2 * m_finder->GetHalfLaneWidthPixel() + 1));
        m_count->SetValue(m_finder->GetNumberOfLanes());
        m_countMode->SelectEntryPos((f & LANEFLAG_FIXED_COUNT) ? 0 : 1);
        XApp* app = XApp::Get();
        // Asks the plate itself whether it has a run direction; without an application or
        // evaluation the answer counts as no.
        const bool plate =
            app && data &&
            app->MsgToXId(LaneIds::TLC_PLATE, -1, LaneIds::MSG_HAS_RUN_DIRECTION, 0, data) != 0;
        // Has to come before the selection below, which depends on the entries the list now has.
        FitDirections(plate);
        const int32_t direction = f & LANEFLAG_NEW_DIRECTION_MASK;
        uint16_t entry = direction == LANEFLAG_NEW_HORIZONTAL      ? 2
                         : direction == LANEFLAG_NEW_VERTICAL      ? 3
                         : direction == LANEFLAG_NEW_RUN_DIRECTION ? 1
                                                                   : 0;
        // A horizontal finder on a plate with a run direction gives entry 2 in a list of two, so
        // entry 0 is shown. The finder keeps its flags until the next ApplyHdl, which then writes
        // those of entry 0.
        if (entry >= m_direction->GetEntryCount()) entry = 0;
        m_direction->SelectEntryPos(entry);
    } else {
        m_countMode->SelectEntryPos(1);
    }
    if (const LaneData* lanes = PanelLanes(data))
        m_laneTools->EnableItem(LaneControl::CMD_DELETE_LANES,
                                m_finder && lanes->GetLanes().GetSelectedLanesCount() > 0);
    m_updating = false;
}

// Shows the width without rounding to whole pixels, so a half width of 4.7 appears as 10.4 pixels
// in the current unit.
void PnlLaneTlc::ShowHalfWidth(double half)
{
    if (!m_unitInfo.valid) return;
    m_updating = true;
    GdiUtil::SetDoubleValue(*m_width, m_unitInfo.ToUnit(2 * half + 1));
    m_updating = false;
}

// Reads all choices from the controls, not only the changed one, so the controls must show the
// finder's state beforehand; UpdatePanel sees to that. Count mode entry 0 means a fixed number of
// lanes.
int32_t PnlLaneTlc::ApplyHdl(void*)
{
    XData* data = GetData();
    if (m_updating || !data || !m_finder) return 0;
    const int32_t flags = FlagsOf(m_finder->GetMode(), m_direction->GetSelectEntryPos(),
                                  m_expand->IsChecked(), m_countMode->GetSelectEntryPos() == 0);
    ChangeLaneSearchQRVParamCommand command(*data, m_finder, flags, short(m_count->GetValue()));
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// Takes the same path as the width in PnlLaneXM but keeps fractions of a pixel. It depends on
// m_unitInfo from the last UpdatePanel and refuses the entry while that is not valid.
int32_t PnlLaneTlc::WidthHdl(void*)
{
    XData* data = GetData();
    if (m_updating || !data || !m_finder || !m_unitInfo.valid) return 0;
    double half = HalfWidthOfEntry(m_unitInfo.ToPixel(GdiUtil::GetDoubleValue(*m_width)));
    if (XApp* app = XApp::Get())
        (void)app->CmdToXId(LaneIds::PROFILE, 1014, reinterpret_cast<XParam>(&half), data);
    UpdatePanel();
    BackToLaneEdit(false);
    return 1;
}

double PnlLaneTlc::HalfWidthOfEntry(double pixels)
{
    // The unrounded entry: 10 pixels give 4.5, 10.4 give 4.7.
    const double half = (pixels - 1) / 2;
    // Entries below one pixel would give a negative half width and become 0; NaN fails the
    // comparison and becomes 0 as well.
    return half >= 0 ? half : 0.0;
}

// ------------------------------------------------------------ PnlLaneCry

PnlLaneCry::PnlLaneCry(LaneControl& control) : LanePanelInterface(control, SV::ResId(RID))
{
    (void)Controls().Add<SV::FixedText>(1);
    m_direction = Controls().Add<SV::ListBox>(1);
    (void)Controls().Add<SV::FixedText>(2);
    m_widthTools = MakeTools(1);
    m_unit = Controls().Add<SV::FixedText>(3);
    m_width = Controls().Add<NumericField2>(2);
    (void)Controls().Add<SV::FixedText>(4);
    m_laneTools = MakeTools(2);
    SV::Window* place = Controls().Add<SV::Window>(1);
    m_expand = Controls().Add<SV::CheckBox>(1);
    Controls().EndRecord();
    m_preview = Controls().Make<LaneViewWindow>(this);
    if (place) {
        m_preview->SetPosSizePixel(place->GetPosPixel(), place->GetSizePixel());
        place->Hide();
    }
    m_preview->Show();
    m_preview->SetCommand(&control, LaneControl::CMD_SHOW_PROFILES);
    m_width->SetMin(0);
    m_width->SetMax(500);
    m_direction->ChangeSelectHdl(LINK(this, PnlLaneCry, ApplyHdl));
    m_expand->ChangeClickHdl(LINK(this, PnlLaneCry, ApplyHdl));
    m_width->ChangeModifyHdl(LINK(this, PnlLaneCry, WidthHdl));
    m_width->SetReturnHdl(LINK(this, LanePanelInterface, ReturnHdl));
}

PnlLaneCry::~PnlLaneCry() = default;

// Like the function of the TLC panel, but with this list's order: horizontal 1, vertical 2, run
// direction 3. The two must not be exchanged, because the same entry number means another
// direction.
int32_t PnlLaneCry::FlagsOf(int32_t flags, int directionEntry, bool expand)
{
    int32_t f = flags & ~0x7F24;
    switch (directionEntry) {
    case 1:
        f |= LANEFLAG_NEW_HORIZONTAL | LANEFLAG_SEARCH_HORIZONTAL;
        break;
    case 2:
        f |= LANEFLAG_NEW_VERTICAL | LANEFLAG_SEARCH_VERTICAL;
        break;
    case 3:
        f |= LANEFLAG_NEW_RUN_DIRECTION | LANEFLAG_SEARCH_RUN_DIRECTION;
        break;
    default:
        break;
    }
    if (expand) f |= LANEFLAG_EXPAND_NEW | LANEFLAG_EXPAND_FOUND;
    // This panel offers no fixed number of lanes, so the bit is removed even if the finder came
    // with it.
    return f & ~LANEFLAG_FIXED_COUNT;
}

// Enables the controls for a finder of the QRV kind only and gives the preview the lanes, or null
// so that it holds no pointer to an evaluation left behind.
void PnlLaneCry::ActivateData(XData* data)
{
    LanePanelInterface::ActivateData(data);
    m_finder = std::dynamic_pointer_cast<LaneSearchInfo_QRV>(LaneAccess::GetLaneFinder(data));
    const bool on = data && m_finder;
    SetBoxEnabled(m_widthTools, on);
    SetBoxEnabled(m_laneTools, on);
    SetEnabled(m_direction, on);
    SetEnabled(m_expand, on);
    SetEnabled(m_width, on);
    if (m_preview) m_preview->SetData(on ? PanelLanes(data) : nullptr);
    UpdatePanel();
}

// Without a finder the direction, expansion and width keep their last display; the preview is
// redrawn in either case, which also ends a drag display.
void PnlLaneCry::UpdatePanel()
{
    m_updating = true;
    if (XData* data = GetData())
        m_finder = std::dynamic_pointer_cast<LaneSearchInfo_QRV>(LaneAccess::GetLaneFinder(data));
    CheckMouseMode(m_widthTools);
    CheckMouseMode(m_laneTools);
    XData* data = GetData();
    m_unitInfo = LaneWidthUnit::Setup(data, m_width, m_unit);
    if (m_finder) {
        const int32_t f = m_finder->GetMode();
        m_expand->Check((f & LANEFLAG_EXPAND_NEW) != 0);
        if (m_unitInfo.valid)
            GdiUtil::SetDoubleValue(*m_width,
                                    m_unitInfo.ToUnit(2 * m_finder->GetHalfLaneWidthPixel() + 1));
        const int32_t direction = f & LANEFLAG_NEW_DIRECTION_MASK;
        m_direction->SelectEntryPos(direction == LANEFLAG_NEW_HORIZONTAL      ? 1
                                    : direction == LANEFLAG_NEW_VERTICAL      ? 2
                                    : direction == LANEFLAG_NEW_RUN_DIRECTION ? 3
                                                                              : 0);
        if (const LaneData* lanes = PanelLanes(data))
            m_laneTools->EnableItem(LaneControl::CMD_DELETE_LANES,
                                    lanes->GetLanes().GetSelectedLanesCount() > 0);
    }
    RepaintPreview();
    m_updating = false;
}

void PnlLaneCry::RepaintPreview()
{
    if (m_preview) m_preview->Repaint();
}

// Shows the dragged lane only if the finder's mode asks for it; UpdatePanel returns the preview to
// the selected lanes.
void PnlLaneCry::ShowDragProfile(const GrayScaleImage& image, const LaneRegion& region)
{
    if (!m_preview || !m_finder || !(m_finder->GetMode() & LANEFLAG_SHOW_DRAG)) return;
    ShowDragSamples(*m_preview, image, region);
}

void PnlLaneCry::ShowHalfWidth(double half)
{
    m_updating = true;
    m_width->SetValue(int32_t(std::lround(2 * half + 1)));
    m_updating = false;
}

int32_t PnlLaneCry::ApplyHdl(void*)
{
    if (m_updating || !GetData() || !m_finder) return 0;
    // These choices go into the finder directly, without an undo step.
    m_finder->SetMode(
        FlagsOf(m_finder->GetMode(), m_direction->GetSelectEntryPos(), m_expand->IsChecked()));
    UpdatePanel();
    return 1;
}

// Uses the rounding of PnlLaneXM, not that of the TLC panel: an entry of 10.4 pixels gives a half
// width of 4.5 here, where the other would give 4.7.
int32_t PnlLaneCry::WidthHdl(void*)
{
    XData* data = GetData();
    if (m_updating || !data || !m_finder || !m_unitInfo.valid) return 0;
    double half =
        PnlLaneXM::HalfWidthOfEntry(m_unitInfo.ToPixel(GdiUtil::GetDoubleValue(*m_width)));
    if (XApp* app = XApp::Get())
        (void)app->CmdToXId(LaneIds::PROFILE, 1014, reinterpret_cast<XParam>(&half), data);
    UpdatePanel();
    BackToLaneEdit(false);
    return 1;
}

// ------------------------------------------------------------ options view

PnlShowOptions::PnlShowOptions(LaneControl& control)
    : CtlPanelWindow(control.GetWindow(), SV::ResId(RID)), m_control(control)
{
    Controls().OpenRecord(control.GetWindow(), SV::ResId(RID));
    m_button = Controls().Add<SV::PushButton>(1);
    Controls().EndRecord();
    m_button->ChangeClickHdl(LINK(this, PnlShowOptions, ClickHdl));
}

PnlShowOptions::~PnlShowOptions() = default;

// The button needs an evaluation but no particular finder.
void PnlShowOptions::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    SetEnabled(m_button, data != nullptr);
}

int32_t PnlShowOptions::ClickHdl(SV::PushButton*)
{
    m_control.ShowOptionsView();
    return 1;
}

PnlCloseOptions::PnlCloseOptions(LaneControl& control)
    : CtlPanelWindow(control.GetWindow(), SV::ResId(RID)), m_control(control)
{
    Controls().OpenRecord(control.GetWindow(), SV::ResId(RID));
    SV::OKButton* ok = Controls().Add<SV::OKButton>(1);
    // May carry the same id as the OK button, as the record's controls are told apart by type as
    // well as by id.
    SV::CancelButton* cancel = Controls().Add<SV::CancelButton>(1);
    Controls().EndRecord();
    ok->ChangeClickHdl(LINK(this, PnlCloseOptions, OkHdl));
    cancel->ChangeClickHdl(LINK(this, PnlCloseOptions, CancelHdl));
}

PnlCloseOptions::~PnlCloseOptions() = default;

// OK goes through CloseOptions, whereas CancelHdl only asks for the normal view; work that belongs
// to accepting the options has to stay on this path.
int32_t PnlCloseOptions::OkHdl(SV::PushButton*)
{
    m_control.CloseOptions();
    return 1;
}

int32_t PnlCloseOptions::CancelHdl(SV::PushButton*)
{
    m_control.ShowNormalView();
    return 1;
}

namespace {

// A separator under the panel (at the top without one); the line the menu
// window made for it, so that the options view can hide it.
SV::Window* AddSeparatorBelow(LaneControl& control, const CtlPanelWindow* panel)
{
    CtlMenuWindow* menu = control.GetMenuWindow();
    // AddSeparator does not hand back its window, so the menu's windows are noted beforehand and
    // the one not among them afterwards is the new line.
    std::vector<SV::Window*> before;
    if (menu)
        for (const CtlMenuWindow::CtlItem& item : menu->GetItems())
            before.push_back(item.window);
    control.AddSeparator(panel);
    // The separator is still requested without a menu window, but then there is nothing to compare
    // and the caller gets null.
    if (!menu) return nullptr;
    for (const CtlMenuWindow::CtlItem& item : menu->GetItems())
        if (std::find(before.begin(), before.end(), item.window) == before.end())
            return item.window;
    return nullptr;
}

} // namespace

// Creates the panels in the order in which they stand. The 1D kind gets its three panels and is
// done; the other kinds share one set that differs only in the lane panel and adds the hidden
// options panels.
void CreateLanePanels(LaneControl& control)
{
    // The panels load their records while being constructed, so the control's resources must be
    // current by then. The former manager has to be put back on both ways out, the early return
    // included.
    SV::ResMgr* previous = control.SetResManager();
    control.AddSeparator(nullptr);
    if (control.GetKind() == LaneControl::KIND_1D) {
        auto* lanes = new PnlLaneXM(control);
        CtlPanelWindow* panels[] = {lanes, new PnlBaseZD(control), new PnlPeakZD(control)};
        for (size_t i = 0; i < std::size(panels); ++i) {
            control.AppendCtlPanel(panels[i]);
            // Lines stand only between the panels here; the last one gets none, and the windows
            // are not remembered because this kind has no options view.
            if (i + 1 < std::size(panels)) control.AddSeparator(panels[i]);
        }
        // The control is told which panel handles lanes. The pointer is used after appending, so
        // the panel must still be alive then.
        control.SetLanePanel(lanes);
        SV::Resource::SetResManager(previous);
        return;
    }
    const bool tlc = control.GetKind() == LaneControl::KIND_TLC;
    // Held through the common base so that the rest of the function need not know which of the two
    // was made.
    LanePanelInterface* lanes = nullptr;
    if (tlc)
        lanes = new PnlLaneTlc(control);
    else
        lanes = new PnlLaneCry(control);
    CtlPanelWindow* panels[] = {new PnlShowOptions(control), lanes, new PnlBkgQRV(control),
                                new PnlPeakQRV(control),
                                new PnlPeakInfo(control, control.ColumnSelection())};
    std::vector<SV::Window*> separators;
    for (CtlPanelWindow* panel : panels) {
        control.AppendCtlPanel(panel);
        // One entry for each panel in the same order, the last panel included; an entry may be
        // null, so users of the list have to check.
        separators.push_back(AddSeparatorBelow(control, panel));
    }
    control.SetSeparators(separators);
    control.SetLanePanel(lanes);
    // The options panels stand where the normal ones begin, one under the
    // other, hidden until the options view.
    SV::T_POINT<short> at = panels[0]->GetPosPixel();
    CtlPanelWindow* options[] = {new PnlLaneOptions(control), new PnlPeakOptions(control),
                                 new PnlCloseOptions(control)};
    for (CtlPanelWindow* panel : options) {
        control.AddCtlPanelAtPos(panel, at);
        // Each panel starts where the one above ends: at y 10 with a height of 60, the next one
        // stands at 70. The size is available although the panel is about to be hidden.
        at = SV::T_POINT<short>(at.X(), short(at.Y() + panel->GetSizePixel().Height()));
        panel->Hide();
    }
    SV::Resource::SetResManager(previous);
}
