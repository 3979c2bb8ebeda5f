/*
 * Provides the dialog pages that set how lanes and bands are labelled and marked, on the image and
 * on the profile graph. A page fills its controls in InitFromXData and writes its check boxes back
 * in SaveToXData; in both, the base class LabelSetupWindow does its part before the boxes are
 * handled. The pages differ in the label slot they read and write and in the flags behind their
 * boxes. The panels at the end own the pages and pass both calls on to them. All pages reach the
 * lane data through one helper and leave it alone when the document has none.
 */
#include "modules/1d-evaluation/lane_overlay_setup.h"

#include "base/x_unit.h"
#include "framework/data/x_data.h"
#include "graphtable/core/column_kinds.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/tab_control.h"
#include "platform/sv/window_record_scope.h"

#include <algorithm>

namespace {

// Style arguments of the label set-up windows: the tool box items offered.
constexpr int kStyleLanes = 65295;
// Used for the bands on the image only; the page for peaks on the profile takes kStyleLanes.
constexpr int kStyleBands = 61695;

// The result may be null, so callers test it. It is not const even for const data, which lets the
// loading methods use the same helper as the saving ones.
LaneDocData* Lanes(const XData& data)
{
    return static_cast<LaneDocData*>(data.GetDocData(D1XID_PROFILE));
}

// GetLabelFormat returns a reference, so the fallback has to outlive the call; a static object
// does.
const RegionLabelFormat& EmptyFormat()
{
    static const RegionLabelFormat format;
    return format;
}

} // namespace

// ------------------------------------------------- labels on the image

OverlaySetupWinForLabelsOnImage::OverlaySetupWinForLabelsOnImage(SV::Window* parent,
                                                                 uint16_t resource, int flags)
    : LabelSetupWindow(parent, resource, flags)
{
}

OverlaySetupWinForLabelsOnImage::~OverlaySetupWinForLabelsOnImage() = default;

void OverlaySetupWinForLabelsOnImage::BuildMarks(SV::Window* parent, uint16_t resource,
                                                 const char* first, const char* second)
{
    // Each derived constructor has to call this with its own resource, since loading and saving
    // use the check boxes without testing them. The number 2 is used for a check box and for the
    // line, which are different kinds of control.
    SV::WindowRecordScope scope(parent, this, SV::ResId(resource));
    m_caption = std::make_unique<SV::FixedText>(this, SV::ResId(42));
    m_first = std::make_unique<SV::CheckBox>(this, SV::ResId(2));
    m_second = std::make_unique<SV::CheckBox>(this, SV::ResId(3));
    m_separator = std::make_unique<SV::FixedLine>(this, SV::ResId(2));
    m_caption->SetText(SV::String("Mark by"));
    m_first->SetText(SV::String(first));
    m_second->SetText(SV::String(second));
}

SV::String OverlaySetupWinForLabelsOnImage::GetUnitText(const XData& data) const
{
    // The base class's unit text is used only if there is a grey image with raw data whose
    // resolution is in a distance unit. If any of these is lacking, positions are labelled in
    // image pixels.
    if (GrayScaleImage* grey = d1image::GreyImage(&data))
        if (const auto raw = grey->GetImageRawData())
            if (XUnit::IsDistanceUnit(raw->GetResolution().GetUnit()))
                return LabelSetupWindow::GetUnitText(data);
    return SV::String(" Image pixel ");
}

OverlaySetupWinForLanesOnImage::OverlaySetupWinForLanesOnImage(SV::Window* parent)
    : OverlaySetupWinForLabelsOnImage(parent, RID, kStyleLanes)
{
    SetText(SV::String("Lanes"));
    BuildMarks(parent, RID, "Middle line", "Border lines");
    // The lane labels offer two fixed columns, so they can be set once here. The band pages take
    // theirs from the document and set them at each load.
    ReportColumns columns;
    columns.Add(std::make_shared<StringColumn>(29, SV::String("Profile Index"), 0, 8, 0), true);
    columns.Add(std::make_shared<StringColumn>(1, SV::String("Profile Name"), 1, 8, 0), true);
    SetColumns(columns);
}

OverlaySetupWinForLanesOnImage::~OverlaySetupWinForLanesOnImage() = default;

void OverlaySetupWinForLanesOnImage::InitFromXData(const XData& data)
{
    LabelSetupWindow::InitFromXData(data);
    if (LaneDocData* lanes = Lanes(data)) {
        // The qualified call picks the flags of LaneData itself, whatever GetFlags a class derived
        // from it may have. Saving uses the same qualification, so both sides work on the same
        // flags.
        m_first->Check((lanes->LaneData::GetFlags() & D1MARK_LANE_MIDDLE) != 0);
        m_second->Check((lanes->LaneData::GetFlags() & D1MARK_LANE_BORDER) != 0);
    }
}

void OverlaySetupWinForLanesOnImage::SaveToXData(XData& data)
{
    LabelSetupWindow::SaveToXData(data);
    if (LaneDocData* lanes = Lanes(data)) {
        // Each box sets or clears its own flag, so the other flags need not be known here.
        lanes->LaneData::SetFlags(D1MARK_LANE_MIDDLE, m_first->IsChecked());
        lanes->LaneData::SetFlags(D1MARK_LANE_BORDER, m_second->IsChecked());
    }
}

// Without lane data the shared empty format is returned, so the caller has a valid reference in
// either case.
const RegionLabelFormat& OverlaySetupWinForLanesOnImage::GetLabelFormat(const XData& data) const
{
    const LaneDocData* lanes = Lanes(data);
    return lanes ? lanes->GetLabel(LaneGraphData::LABEL_IMAGE_LANES) : EmptyFormat();
}

void OverlaySetupWinForLanesOnImage::SetLabelFormat(XData& data, const RegionLabelFormat& format)
{
    if (LaneDocData* lanes = Lanes(data)) lanes->SetLabel(LaneGraphData::LABEL_IMAGE_LANES, format);
}

OverlaySetupWinForBandsOnImage::OverlaySetupWinForBandsOnImage(SV::Window* parent)
    : OverlaySetupWinForLabelsOnImage(parent, RID, kStyleBands)
{
    SetText(SV::String("Bands"));
    BuildMarks(parent, RID, "Position", "Border");
}

OverlaySetupWinForBandsOnImage::~OverlaySetupWinForBandsOnImage() = default;

void OverlaySetupWinForBandsOnImage::InitFromXData(const XData& data)
{
    LaneDocData* lanes = Lanes(data);
    // The columns are set before the base class loads, so that it already works with those of this
    // document. Without lane data the earlier columns stay.
    if (lanes) SetColumns(lanes->GetColumns());
    LabelSetupWindow::InitFromXData(data);
    if (lanes) {
        m_first->Check((lanes->LaneData::GetFlags() & D1MARK_BAND_POSITION) != 0);
        m_second->Check((lanes->LaneData::GetFlags() & D1MARK_BAND_BORDER) != 0);
    }
}

void OverlaySetupWinForBandsOnImage::SaveToXData(XData& data)
{
    LabelSetupWindow::SaveToXData(data);
    if (LaneDocData* lanes = Lanes(data)) {
        lanes->LaneData::SetFlags(D1MARK_BAND_POSITION, m_first->IsChecked());
        lanes->LaneData::SetFlags(D1MARK_BAND_BORDER, m_second->IsChecked());
    }
}

const RegionLabelFormat& OverlaySetupWinForBandsOnImage::GetLabelFormat(const XData& data) const
{
    const LaneDocData* lanes = Lanes(data);
    return lanes ? lanes->GetLabel(LaneGraphData::LABEL_IMAGE_BANDS) : EmptyFormat();
}

void OverlaySetupWinForBandsOnImage::SetLabelFormat(XData& data, const RegionLabelFormat& format)
{
    if (LaneDocData* lanes = Lanes(data)) lanes->SetLabel(LaneGraphData::LABEL_IMAGE_BANDS, format);
}

// ------------------------------------------------- bands on the profile

OverlaySetupWinForPeaksOnProfile::OverlaySetupWinForPeaksOnProfile(SV::Window* parent,
                                                                   uint16_t resource)
    : LabelSetupWindow(parent, resource, kStyleLanes)
{
    // The scope stays open to the end of the constructor, so all controls are created within it.
    // Unlike BuildMarks, no texts are set here.
    SV::WindowRecordScope scope(parent, this, SV::ResId(resource));
    m_caption = std::make_unique<SV::FixedText>(this, SV::ResId(42));
    m_draw = std::make_unique<SV::CheckBox>(this, SV::ResId(2));
    m_brackets = std::make_unique<SV::CheckBox>(this, SV::ResId(3));
    m_area = std::make_unique<SV::CheckBox>(this, SV::ResId(4));
    m_separator = std::make_unique<SV::FixedLine>(this, SV::ResId(2));
    m_draw->ChangeClickHdl(LINK(this, OverlaySetupWinForPeaksOnProfile, DrawPeaksHdl));
}

OverlaySetupWinForPeaksOnProfile::~OverlaySetupWinForPeaksOnProfile() = default;

// Area and brackets can be changed only while peak drawing is on. Disabling a box keeps its check
// mark, so the choice is still there when drawing is switched on again.
int32_t OverlaySetupWinForPeaksOnProfile::DrawPeaksHdl(SV::CheckBox*)
{
    m_area->Enable(m_draw->IsChecked());
    m_brackets->Enable(m_draw->IsChecked());
    return 1;
}

void OverlaySetupWinForPeaksOnProfile::InitFromXData(const XData& data)
{
    LaneDocData* lanes = Lanes(data);
    if (lanes) SetColumns(lanes->GetColumns());
    LabelSetupWindow::InitFromXData(data);
    if (!lanes) return;
    const LaneList& list = lanes->GetLanes();
    m_area->Check(list.HasAllFlags(D1MARK_AREA));
    m_brackets->Check(list.HasAllFlags(D1MARK_BRACKETS));
    // The handler is called directly below, so that the other two boxes are enabled or disabled to
    // match the loaded state without waiting for a click.
    m_draw->Check(list.HasAllFlags(D1MARK_DRAW_PEAKS));
    (void)DrawPeaksHdl(m_draw.get());
}

void OverlaySetupWinForPeaksOnProfile::SaveToXData(XData& data)
{
    // The three boxes are joined into one value and passed with D1MARK_MASK in a single call. With
    // area and draw checked and brackets not, the value is D1MARK_AREA | D1MARK_DRAW_PEAKS.
    LabelSetupWindow::SaveToXData(data);
    if (LaneDocData* lanes = Lanes(data))
        // The boxes as they are, also when disabled; 0x4000 goes.
        lanes->GetLanes().SetFlagsInPattern(D1MARK_MASK,
                                            (m_area->IsChecked() ? D1MARK_AREA : 0) |
                                                (m_brackets->IsChecked() ? D1MARK_BRACKETS : 0) |
                                                (m_draw->IsChecked() ? D1MARK_DRAW_PEAKS : 0));
}

const RegionLabelFormat& OverlaySetupWinForPeaksOnProfile::GetLabelFormat(const XData& data) const
{
    const LaneDocData* lanes = Lanes(data);
    return lanes ? lanes->GetLabel(LaneGraphData::LABEL_GRAPH_BANDS) : EmptyFormat();
}

void OverlaySetupWinForPeaksOnProfile::SetLabelFormat(XData& data, const RegionLabelFormat& format)
{
    if (LaneDocData* lanes = Lanes(data)) lanes->SetLabel(LaneGraphData::LABEL_GRAPH_BANDS, format);
}

// The profile page has a fixed unit, whatever the data's resolution.
SV::String OverlaySetupWinForPeaksOnProfile::GetUnitText(const XData&) const
{
    return SV::String(" Pt ");
}

// ------------------------------------------------------------- panels

ImageOverlaySetup::ImageOverlaySetup(SV::Window* parent)
    : DlgPanelWindow(parent, SV::ResId(RID), false)
{
    m_tabs = std::make_unique<SV::TabControl>(this);
    // The pages are children of the tab control and have to exist before the tabs are inserted,
    // since the tab titles are the pages' own texts.
    m_lanes = std::make_unique<OverlaySetupWinForLanesOnImage>(m_tabs.get());
    m_bands = std::make_unique<OverlaySetupWinForBandsOnImage>(m_tabs.get());
    m_bands->Hide();
    m_tabs->InsertItem(1, m_lanes->GetText());
    m_tabs->InsertItem(2, m_bands->GetText());
    m_tabs->ChangeActivatePageHdl(LINK(this, ImageOverlaySetup, PageHdl));
    const SV::T_SIZE<short> a = m_lanes->GetSizePixel(), b = m_bands->GetSizePixel();
    // Both pages share one area as large as the larger of each measure. Pages of 200 by 150 and
    // 220 by 140 with a bar of 20 give tabs of 220 by 170 and a panel of 236 by 180, which leaves
    // 8 pixels at each side and 10 below.
    const short w = std::max(a.Width(), b.Width()), h = std::max(a.Height(), b.Height());
    const short bar = m_tabs->GetTabBarHeight();
    m_tabs->SetPosSizePixel(SV::T_POINT<short>(8, 0), SV::T_SIZE<short>(w, short(h + bar)));
    m_lanes->SetPosPixel(SV::T_POINT<short>(0, bar));
    m_bands->SetPosPixel(SV::T_POINT<short>(0, bar));
    SetSizePixel(SV::T_SIZE<short>(short(w + 16), short(h + bar + 10)));
    m_tabs->Show();
    ShowPage(0);
}

ImageOverlaySetup::~ImageOverlaySetup()
{
    // The pages are child windows of m_tabs, so they are destroyed first, whatever the order of
    // the members.
    m_lanes.reset();
    m_bands.reset();
}

// Keeps exactly one page visible; any index other than 0 means the bands.
void ImageOverlaySetup::ShowPage(uint16_t index)
{
    if (index == 0) {
        m_lanes->Show();
        m_bands->Hide();
    } else {
        m_bands->Show();
        m_lanes->Hide();
    }
}

int32_t ImageOverlaySetup::PageHdl(SV::TabControl* tabs)
{
    // Tab ids count from 1 and page indexes from 0. A null control or an id other than 2 falls
    // back to the lanes page.
    ShowPage(tabs && tabs->GetCurPageId() == 2 ? 1 : 0);
    return 1;
}

void ImageOverlaySetup::InitFromXData(const XData& data)
{
    // Both pages are loaded, not just the visible one, because saving writes both. A page left
    // unloaded would overwrite the data with the state of its empty controls.
    m_lanes->InitFromXData(data);
    m_bands->InitFromXData(data);
}

void ImageOverlaySetup::SaveToXData(XData& data)
{
    m_lanes->SaveToXData(data);
    m_bands->SaveToXData(data);
    // Runs once after both pages have saved, so that the legends are made from the new lane and
    // band settings together.
    if (LaneDocData* lanes = ::Lanes(data)) lanes->UpdateLegends();
}

OverlaySetupPanelForPeaksOnProfile::OverlaySetupPanelForPeaksOnProfile(SV::Window* parent,
                                                                       uint16_t resource)
    : DlgPanelWindow(parent, false),
      m_page(std::make_unique<OverlaySetupWinForPeaksOnProfile>(this, resource))
{
    // The panel has a single page and takes over its size. The resource number goes to the page,
    // so one panel class can serve different layouts.
    SetSizePixel(m_page->GetSizePixel());
    m_page->Show();
}

OverlaySetupPanelForPeaksOnProfile::~OverlaySetupPanelForPeaksOnProfile() = default;

void OverlaySetupPanelForPeaksOnProfile::InitFromXData(const XData& data)
{
    m_page->InitFromXData(data);
}

void OverlaySetupPanelForPeaksOnProfile::SaveToXData(XData& data)
{
    m_page->SaveToXData(data);
}
