// The printed block of the elemental display: the title "Schematic
// Display", the diagram scaled to the free width of the page and the
// colour legend at its right edge, bottom-aligned with the diagram.
//
// Decisions kept in this file:
// - An empty diagram or no free room on the page prints nothing for the
//   block (after its title) instead of items sized from a division by 0.
#include "modules/array-analysis/elemental_print.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "gui/x_printer.h"
#include "modules/array-analysis/elemental_doc.h"
#include "modules/array-analysis/elemental_doc_data.h"
#include "modules/array-analysis/schematic_drawing.h"
#include "modules/array-analysis/schematic_legend.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/output_device.h"

#include <algorithm>

using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

// Every path returns true: an evaluation without display data, a missing list or a block switched
// off simply adds nothing. The order of the steps matters. The title goes in first, so that
// GetRemainderSpace gives the room left under it, and the legend is placed last, from the position
// the diagram was given.
bool ElementalDoc::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind)
{
    ElementalDocData* part = GetElementalData(&data);
    if (!part || !list) return true;
    // Printing and preview follow the document's settings, any other kind of collection those
    // stored with the evaluation.
    const OutputViewPrintParameter& settings =
        (kind == COLLECT_PRINT || kind == COLLECT_PREVIEW) ? m_print : part->GetPrintParameter();
    if (!settings.GetPrint()) return true;
    const bool landscape = settings.GetLandscape();
    // A page break is added unless the list already ends in one, so no blank page comes between
    // two blocks.
    if (list->GetItems().empty() || list->LastType() != XPrintItem::NEWPAGE)
        list->AddItem(new NewPagePrintItem(landscape));
    SV::OutputDevice* device = list->GetOutput();
    const int hX = device ? device->GetTextSize(SV::String("X")).Height() : 0;
    list->AddTitle(SV::String("Schematic Display"), landscape, 2);
    const SSize legend = part->GetLegendeSize(device);
    SRect free = list->GetRemainderSpace();
    // The room for the diagram shrinks by one text line at the bottom and by the legend's width at
    // the right before scaling, so the legend finds its place beside it. Without a device hX is 0
    // and no line is kept free.
    free.Bottom() = short(free.Bottom() - hX);
    free.Right() = short(free.Right() - legend.Width());
    const SV::T_RECTANGLE<int32_t> area = part->GetOutput().GetFullDataRect();
    double w = area.IsEmpty() ? 0 : area.GetWidth();
    double h = area.IsEmpty() ? 0 : area.GetHeight();
    // A rotation with bit 0x02 set exchanges the sides, so the scale must be taken from the
    // swapped width and height.
    if (part->GetRotOp() & 0x02) std::swap(w, h);
    const double W = free.IsEmpty() ? 0 : free.GetWidth();
    const double H = free.IsEmpty() ? 0 : free.GetHeight();
    if (!(w > 0 && h > 0 && W > 0 && H > 0)) return true;
    // The scale is data units per page unit, and the larger ratio wins so that both sides fit. For
    // 2000 x 1000 data on 500 x 400 free units the ratios are 1000/400 = 2.5 and 2000/500 = 4, so
    // s is 4 and the diagram becomes 500 x 250.
    const double s = std::max(h / H, w / W);
    const auto iw = short(w / s);
    const auto ih = short(h / s);
    // A very long, thin diagram can shrink to nothing on its short side: 10000 x 10 data in 500 x
    // 500 gives s = 20 and a height of 0.5, cut to 0.
    if (iw < 1 || ih < 1) return true;
    // Centred in the free width only; the top is given as 0 and the real place is read back after
    // AddItem.
    const SRect rect(SPoint(short(free.Left() + (W - iw) / 2), 0), SSize(iw, ih));
    auto* diagram = new XPrintItem(LINK(part, ElementalDocData, BuildPrintItem), rect, landscape);
    list->AddItem(diagram);
    const SRect placed = diagram->GetUsedSpace();
    const short right = list->GetPageSpace(list->GetLandscape()).Right();
    // The + 1 counts the edge itself: with right = 999 and a legend 100 wide the box starts at 900
    // and covers 900 to 999.
    const SRect box(
        SPoint(short(right - legend.Width() + 1), short(placed.Bottom() - legend.Height() + 1)),
        legend);
    list->AddItemDirect(
        new XPrintItem(LINK(part, ElementalDocData, BuildColorItem), box, landscape));
    return true;
}

// Called back for the diagram's item. The work area, rotation and pixel size must be set before
// Draw, which paints through the printer with them.
int32_t ElementalDocData::BuildPrintItem(XPrintItem* item)
{
    XPrinter* printer = item ? item->GetXPrinter() : nullptr;
    if (!printer) return 0;
    printer->SetupWorkArea(GetOutput().GetFullDataRect(), item->GetUsedSpace(), 1, 0);
    printer->SetRotOp(GetRotOp());
    printer->SetPixelSize(GetOutput().GetPixelSize());
    // The earlier pen mode is kept and put back below, also when there is no output interface to
    // draw with.
    const bool colour = printer->ChangeColorPen(true);
    if (GetOutputInterface())
        GetOutputInterface()->Draw(*printer, DRAW_OUTPUT(ELEMENTAL_DRAW_PRINT));
    printer->ChangeColorPen(colour);
    return 0;
}

// Called back for the legend's item; it draws straight on the output device in the item's own
// space, without the work area the diagram needs.
int32_t ElementalDocData::BuildColorItem(XPrintItem* item)
{
    XPrinter* printer = item ? item->GetXPrinter() : nullptr;
    if (!printer || !printer->GetOutputDevice()) return 0;
    const bool colour = printer->ChangeColorPen(true);
    ElementalLegend::Draw(printer->GetOutputDevice(), m_elemental, item->GetUsedSpace());
    printer->ChangeColorPen(colour);
    return 0;
}

// ------------------------------------------------------------- print panels

ElementalPrintSetup::ElementalPrintSetup(SV::Window* parent, const SV::ResId& resId)
    : DlgPanelWindow(parent, resId, true)
{
    // The controls are found in the panel's own record of the module.
    Controls().OpenRecord(parent, resId);
    (void)Controls().Add<SV::FixedBitmap>(1);
    (void)Controls().Add<SV::FixedText>(1);
    // Control numbers start again at 1 for each control type; the members keep just the three
    // controls that are read or set later.
    m_portrait = Controls().Add<SV::RadioButton>(1);
    m_landscape = Controls().Add<SV::RadioButton>(2);
    (void)Controls().Add<SV::GroupBox>(1);
    m_graphic = Controls().Add<SV::CheckBox>(1);
    (void)Controls().Add<SV::GroupBox>(2);
    Controls().EndRecord();
}

ElementalPrintSetup::~ElementalPrintSetup() = default;

void ElementalPrintSetup::InitFromXData(const XData& data)
{
    const ElementalDocData* part = ElementalDoc::GetElementalData(&data);
    if (!part) {
        Disable();
        return;
    }
    const OutputViewPrintParameter& print = part->GetPrintParameter();
    m_portrait->Check(!print.GetLandscape());
    m_landscape->Check(print.GetLandscape());
    m_graphic->Check(print.GetPrint());
    Enable();
}

// Landscape alone is read, since portrait is its opposite. Without display data nothing is stored.
void ElementalPrintSetup::SaveToXData(XData& data)
{
    ElementalDocData* part = ElementalDoc::GetElementalData(&data);
    if (!part) return;
    part->GetPrintParameter().SetLandscape(m_landscape->IsChecked());
    part->GetPrintParameter().SetPrint(m_graphic->IsChecked());
}

ElementalReducedPrintSetup::ElementalReducedPrintSetup(SV::Window* parent, const SV::ResId& resId)
    : ReducedPrintSetup(parent, resId, true)
{
}

ElementalReducedPrintSetup::~ElementalReducedPrintSetup() = default;

namespace {

// Null without an application or when the document under this id is of another class; both callers
// test for it.
ElementalDoc* PrintedDoc(const XApp* app)
{
    return app ? dynamic_cast<ElementalDoc*>(app->XDocAtXId(ElementalDoc::XID)) : nullptr;
}

} // namespace

// The check box shows the document's print setting, and the evaluation only decides whether it is
// offered. An evaluation without display data gets it switched off and unchecked.
void ElementalReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    ElementalDoc* doc = PrintedDoc(app);
    if (doc) Show();
    if (doc && data.HasDocData(ElementalDoc::XID)) {
        OfferCheckPrint(true, doc->GetPrintParameter().GetPrint());
        EnablePanel();
        return;
    }
    OfferCheckPrint(false, false);
    DisablePanel();
}

void ElementalReducedPrintSetup::SaveToDocData(XApp* app, XData& data) const
{
    (void)data;
    ElementalDoc* doc = PrintedDoc(app);
    auto* self = const_cast<ElementalReducedPrintSetup*>(this);
    // Without a document or a check box the settings stay as they were.
    if (doc && self->GetCheckPrint(0))
        doc->GetPrintParameter().SetPrint(self->GetCheckPrint(0)->IsChecked());
}

void ElementalReducedPrintSetup::EnablePanel()
{
    Hide();
    Show();
}

void ElementalReducedPrintSetup::DisablePanel()
{
    Hide();
    Show();
}
