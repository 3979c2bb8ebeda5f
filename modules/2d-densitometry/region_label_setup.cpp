/*
 * A setup page that links four radio buttons and the font controls of its base class to the region
 * list inside the document's data. The index of a button is the label mode it stands for, and
 * loading, saving and the click handler all rely on that. InitFromXData takes the state from the
 * list, and SaveToXData writes the checked mode back. The free format goes through GetLabelFormat
 * and SetLabelFormat instead, which read and write the list directly.
 */
#include "modules/2d-densitometry/region_label_setup.h"

#include "data2d/list/region_list.h"
#include "framework/data/x_data.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/window_record_scope.h"

namespace {

// All the font controls of the label set-up window.
constexpr int kAllItems = 0xFFFF;

const RegionLabelFormat& NoFormat()
{
    // Static, so the reference that GetLabelFormat returns stays valid after the call when there
    // is no region data.
    static const RegionLabelFormat format;
    return format;
}

} // namespace

ImageOverlaySetup::RegionLabelSetupWindow::RegionLabelSetupWindow(SV::Window* parent)
    : LabelSetupWindow(parent, RID, kAllItems)
{
    SV::WindowRecordScope scope(parent, this, SV::ResId(RID));
    // Resource ids run from 1 to 4 while modes run from 0 to 3, so the button with id 4 is mode 3,
    // the free choice.
    for (int i = 0; i < 4; ++i) {
        m_owned[i] = std::make_unique<SV::RadioButton>(this, SV::ResId(uint16_t(i + 1)));
        m_modes[i] = m_owned[i].get();
        m_modes[i]->ChangeClickHdl(LINK(this, RegionLabelSetupWindow, ModeHdl));
    }
}

ImageOverlaySetup::RegionLabelSetupWindow::~RegionLabelSetupWindow()
{
    for (auto& button : m_owned)
        button.reset();
}

// The search starts at 1 because button 0 and no button at all both mean mode 0.
int16_t ImageOverlaySetup::RegionLabelSetupWindow::CheckedMode() const
{
    for (int i = 1; i < 4; ++i)
        if (m_modes[i]->IsChecked()) return int16_t(i);
    return 0;
}

int32_t ImageOverlaySetup::RegionLabelSetupWindow::ModeHdl(SV::RadioButton* button)
{
    // Editing the label format makes sense for the free choice alone, so a click on another mode
    // switches it off again.
    EnableEditLabel(button == m_modes[3]);
    return 1;
}

void ImageOverlaySetup::RegionLabelSetupWindow::InitFromXData(const XData& data)
{
    // Without region data the buttons and columns keep their state, and the base class still loads
    // its controls.
    if (RegionDocData* regions = RegionDoc::GetRegionDocData(&data)) {
        SetColumns(regions->GetColumns());
        const int16_t mode = regions->GetRegionList().GetRegionLabelMode();
        for (int i = 0; i < 4; ++i)
            m_modes[i]->Check(i == mode);
        EnableEditLabel(mode == 3);
    }
    LabelSetupWindow::InitFromXData(data);
}

void ImageOverlaySetup::RegionLabelSetupWindow::SaveToXData(XData& data)
{
    if (RegionDocData* regions = RegionDoc::GetRegionDocData(&data))
        regions->GetRegionList().SetRegionLabelMode(CheckedMode());
    LabelSetupWindow::SaveToXData(data);
}

const RegionLabelFormat&
ImageOverlaySetup::RegionLabelSetupWindow::GetLabelFormat(const XData& data) const
{
    const RegionDocData* regions = RegionDoc::GetRegionDocData(&data);
    return regions ? regions->GetRegionList().GetFreeRegionLabelFormat() : NoFormat();
}

void ImageOverlaySetup::RegionLabelSetupWindow::SetLabelFormat(XData& data,
                                                               const RegionLabelFormat& format)
{
    RegionDocData* regions = RegionDoc::GetRegionDocData(&data);
    if (!regions) return;
    RegionList& list = regions->GetRegionList();
    list.SetFreeRegionLabelFormat(format);
    // The font is part of the format but the list also holds a label font of its own, so both are
    // set together to keep them equal.
    list.SetLabelFont(format.GetFont());
    regions->Update(REGCHG_DIRTY | REGCHG_LABELS | REGCHG_IMAGE);
}

SV::String ImageOverlaySetup::RegionLabelSetupWindow::GetUnitText(const XData&) const
{
    return SV::String("Pt (1:1 print)");
}

ImageOverlaySetup::ImageOverlaySetup(SV::Window* parent)
    : DlgPanelWindow(parent, false), m_window(std::make_unique<RegionLabelSetupWindow>(this))
{
    // The panel takes its size from the inner window, which the initializer list has already built
    // with this panel as its parent.
    SetOutputSizePixel(m_window->GetSizePixel());
    m_window->SetPosPixel(SV::T_POINT<short>(0, 0));
    m_window->Show();
}

ImageOverlaySetup::~ImageOverlaySetup() = default;

void ImageOverlaySetup::InitFromXData(const XData& data)
{
    m_window->InitFromXData(data);
}

void ImageOverlaySetup::SaveToXData(XData& data)
{
    m_window->SaveToXData(data);
}
