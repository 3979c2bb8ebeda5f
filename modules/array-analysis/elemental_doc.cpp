/*
 * Makes the display data for an evaluation, ties it to its window and turns messages from other
 * documents into update flags for it. The document itself holds just its print defaults; what
 * belongs to one evaluation sits in its ElementalDocData part, looked up afresh through
 * GetElementalData, and the entry points cope with a missing part. The window reserves a strip
 * right of the scroller's output area and sizes it from the legend, measured in a font derived
 * from the window's own. Measuring, reserving and painting must agree on that font, so each takes
 * it from GetLegendFont.
 */
#include "modules/array-analysis/elemental_doc.h"

#include "array/grid/grid_dot.h"
#include "array/quantify/array_channel.h"
#include "framework/app/x_app.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_data.h"
#include "gui/gdi_util.h"
#include "gui/x_file_dialog.h"
#include "gui/x_mouse.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/elemental_print.h"
#include "modules/array-analysis/schematic_legend.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <new>
#include <strings.h>

using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

namespace {

// Room round the legend inside its strip.
constexpr short LEGEND_MARGIN = 8;

} // namespace

// This print parameter belongs to the document. Each data part builds a second one with the same
// name, id and count, and the two are loaded and saved separately.
ElementalDoc::ElementalDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : OutputDoc(library, moduleFile, name, RESOURCE_INDEX),
      m_print(SV::String("Print Parameter"), ElementalDocData::PRINT_PARAMETER_ID,
              OutputViewPrintParameter::COUNT)
{
    AddUniqueXID(XID);
}

ElementalDoc::~ElementalDoc() = default;

// Gives null for a null evaluation, for one without this part and for a part of another type, so
// callers have a single result to test.
ElementalDocData* ElementalDoc::GetElementalData(const XData* data)
{
    return data ? dynamic_cast<ElementalDocData*>(data->GetDocData(XID)) : nullptr;
}

void ElementalDoc::CreateXDocument()
{
    ParameterReadConfig reader(this, SV::String());
    m_print.Accept(reader);
}

// Returns null for a foreign id, for a variant without a case here and when memory runs out. The
// variant is asked once, at creation: a part keeps its class even if the variant changes later.
XDocData* ElementalDoc::NewDocData(short xid, XData* data)
{
    if (xid != XID) return nullptr;
    ElementalDocData* part = nullptr;
    switch (ArrayAnalysis::GetVariant()) {
    case ArrayAnalysis::Variant::Compare:
        part = new (std::nothrow) CompareElementalDocData(this, xid, data);
        break;
    case ArrayAnalysis::Variant::Slide:
        part = new (std::nothrow) SlideElementalDocData(this, xid, data);
        break;
    case ArrayAnalysis::Variant::Filter:
        part = new (std::nothrow) ArrayElementalDocData(this, xid, data);
        break;
    }
    // The settings are read here, after construction, so that a new part starts with the saved
    // exclusions and parameters before InitData runs.
    if (part) part->ReadConfig(this);
    return part;
}

void ElementalDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const
{
    (void)command;
    // ExportDoc recognises the format by these filter names. A name changed here must change there
    // too, or the export returns false.
    if (kind != PATH_EXPORT) return;
    dialog.AddFilter(SV::String("Windows Enhanced Metafile"), SV::String("*.emf"), SV::String());
    dialog.AddFilter(SV::String("Windows Metafile"), SV::String("*.wmf"), SV::String());
}

bool ElementalDoc::ExportDoc(const XData& data, const SV::String& file, const SV::String& filter)
{
    ElementalDocData* part = GetElementalData(&data);
    if (!part) return false;
    // Case is ignored, but the whole name has to match. A filter that is neither of the two ends
    // the export before the metafile is built.
    const bool wmf = strcasecmp(filter.GetStr(), "Windows Metafile") == 0;
    const bool emf = strcasecmp(filter.GetStr(), "Windows Enhanced Metafile") == 0;
    if (!wmf && !emf) return false;
    SV::GDIMetaFile meta = part->BuildMetaFile();
    return wmf ? GdiUtil::WriteWMFToFile(meta, file) : GdiUtil::WriteEMFToFile(meta, file);
}

void ElementalDoc::ChangeMouse(unsigned short mode, XDocWin* window)
{
    // The mode is stored and a running overlay edit ended even when the evaluation has no display
    // part; just the handlers need one.
    if (!window) return;
    window->SetMouseId(mode);
    window->EndOverlayEdit(false);
    ElementalDocData* part = GetElementalData(window->GetXData());
    if (!part) return;
    // The second mouse action selects spots in all modes. The mode decides the first one alone:
    // zoom, hand, or an empty action that clears the handlers of the former mode.
    window->ChangeSecondMouse(XMouseAction(LINK(part, ElementalDocData, SelectDown),
                                           LINK(part, ElementalDocData, SelectRight),
                                           LINK(part, ElementalDocData, SelectMove)));
    if (mode == OutputDocWindow::MOUSE_ZOOM)
        window->ChangeFirstMouse(XMouseAction(LINK(part, OutputView, ZoomLeft),
                                              LINK(part, OutputView, ZoomRight),
                                              LINK(part, OutputView, ZoomMove)));
    else if (mode == OutputDocWindow::MOUSE_MOVE)
        window->ChangeFirstMouse(XMouseAction(LINK(part, OutputView, HandDown), SV::Link(),
                                              LINK(part, OutputView, HandMove)));
    else
        window->ChangeFirstMouse(XMouseAction());
}

// The id picks what is read. CONFIG_ALL (-1) reads the document's print settings, the part's print
// settings and the display settings; CONFIG_PROTOCOL (150) reads the part's print settings alone;
// another id, such as 72, reads the display settings alone.
void ElementalDoc::LoadConfig(XData& data, short xid)
{
    ParameterReadConfig reader(this, SV::String());
    if (xid == CONFIG_ALL) m_print.Accept(reader);
    ElementalDocData* part = GetElementalData(&data);
    if (!part) return;
    if (xid == CONFIG_PROTOCOL || xid == CONFIG_ALL) {
        ParameterReadConfig protocol(this, SV::String("Protocol"));
        part->GetPrintParameter().Accept(protocol);
    }
    if (xid != CONFIG_PROTOCOL) {
        part->ReadConfig(this);
        // ReadConfig stores the values without starting an update, so the change has to be
        // announced here.
        part->UpdateData(ElementalDocData::UPDATE_CONTENT);
    }
}

// Follows the same three cases as LoadConfig. The document's print settings are written before the
// part is looked up, so they are saved even when the evaluation has none.
void ElementalDoc::SaveConfig(const XData& data, short xid)
{
    ParameterWriteConfig writer(this, SV::String());
    if (xid == CONFIG_ALL) m_print.Accept(writer);
    const ElementalDocData* part = GetElementalData(&data);
    if (!part) return;
    if (xid == CONFIG_PROTOCOL || xid == CONFIG_ALL) {
        ParameterWriteConfig protocol(this, SV::String("Protocol"));
        part->GetPrintParameter().Accept(protocol);
    }
    if (xid != CONFIG_PROTOCOL) part->WriteConfig(this);
}

XDocWin* ElementalDoc::NewWindow(XData& data)
{
    return new ElementalDocWindow(this, data);
}

// The answer is 1 for a message handled here, even if there was no part to update, and 0 for one
// that does not concern the display.
XParam ElementalDoc::ReceiveMessage(short sender, int message, XParam value, XData* data)
{
    ElementalDocData* part = GetElementalData(data);
    const auto update = [&](uint32_t flags) {
        if (part) part->UpdateData(flags);
        return XParam(1);
    };
    if (sender == ArrayAnalysis::XID_GREY_IMAGE) {
        if (message == 2) return update(ElementalDocData::UPDATE_RESOLUTION);
        if (message == 1000) return update(ElementalDocData::UPDATE_ROTATION);
        return 0;
    }
    if (sender == ArrayAnalysis::XID_RESULT_TABLE) {
        if (message == ElementalDocData::MSG_SELECTION)
            return (value & 3) ? update(0x3000) : XParam(1);
        if (message != ElementalDocData::MSG_CHANGED) return 0;
        // The tests run in order and the first match decides; flags are not combined. A value of
        // 0x30 meets 0x60 through bit 0x20 and gives 0x0110, so the 0x0500 for its bit 0x10 is not
        // sent.
        if (value & 0x60) return update(0x0110);
        if (value & 0x10000) return update(0x2040);
        if (value & 0x80000) return update(0x0100);
        if (value & 0x200000) return update(0x10040);
        if (value & 0x10) return update(0x0500);
        return 1;
    }
    if (sender == ArrayAnalysis::XID_COMPARE) {
        if (message == ElementalDocData::MSG_CHANGED) return update((value & 1) ? 0x00C0 : 0x0040);
        // The value carries a pointer to an ArrayChannel. 1001 and 1003 set the master, 1002 and
        // 1004 the client. The lower pair also starts an update at once, while the upper pair just
        // replaces the array and its settings. A null pointer empties the side concerned.
        if (message >= 1001 && message <= 1004) {
            const auto* channel = reinterpret_cast<const ArrayChannel*>(value);
            if (part) {
                if (message == 1001 || message == 1003)
                    part->SetCompareMaster(channel, message == 1001);
                else
                    part->SetCompareClient(channel, message == 1002);
            }
            if (data) data->InvalidateWindow(XID);
            return 1;
        }
        return 0;
    }
    // From these senders just the selection message counts; their other messages fall through to
    // 0.
    if (sender >= 73 && sender <= 79 && message == ElementalDocData::MSG_SELECTION)
        return update(0x3000);
    return 0;
}

// ------------------------------------------------------------- window

ElementalDocWindow::ElementalDocWindow(ElementalDoc* document, XData& data)
    : OutputDocWindow(document, data)
{
    ElementalDocData* part = ElementalDoc::GetElementalData(&data);
    // Without a part the window gets empty edit and key actions and returns early, so that no
    // handler is linked to a null part.
    if (!part) {
        ChangeEdit(XEditAction(), SV::Link(), SV::Link());
        ChangeKey(XKeyAction());
        return;
    }
    // The strip is kept before the view zooms and fits the window.
    GetScroller().SetReserveWidth(LegendReserve());
    SetOutputView(part);
    GetScroller().SetScrollHdl(LINK(part, OutputView, ScrollHdl));
    GetScroller().SetScaleHdl(LINK(part, OutputView, ScaleHdl));
    ChangeEdit(XEditAction(SV::Link(), SV::Link(), SV::Link(), SV::Link(),
                           LINK(part, ElementalDocData, EditSelect),
                           LINK(part, ElementalDocData, EditUnselect)),
               LINK(this, OutputDocWindow, EditCopyContent),
               LINK(part, ElementalDocData, EditActivate));
    ChangeKey(XKeyAction(SV::Link(), LINK(part, OutputView, KeyMove), SV::Link()));
}

ElementalDocWindow::~ElementalDocWindow()
{
    // Undoes the constructor's SetOutputView while the window still exists, so that it does not
    // stay tied to the view.
    SetOutputView(nullptr);
}

// Starts from twice the X height of the window's font, at least 12, and shrinks it until ten X
// heights fit between the margins, though not below 8. With an output height of 196 the room is
// 180; if a font of 24 measures 24, ten need 240, so the height becomes 24 * 180 / 240 = 18. Push
// and Pop restore the former font, and the window's own font must be set on entry.
SV::Font ElementalDocWindow::GetLegendFont()
{
    SV::Font font = GetFont();
    Push();
    const short text = GetTextSize(SV::String("X")).Height();
    // Twice the window's text: the labels, at half of it, read as its own.
    short height = short(std::max(2 * text, 12));
    font.ChangeSize(SSize(0, height));
    ChangeFont(font);
    const short room = short(GetScroller().GetOutputSizePixel().Height() - 2 * LEGEND_MARGIN);
    const short x = GetTextSize(SV::String("X")).Height();
    // The legend is ten X heights high: a low window gets a smaller font.
    if (room > 0 && x > 0 && 10 * x > room) {
        height = short(std::max(8, int(height) * room / (10 * x)));
        font.ChangeSize(SSize(0, height));
    }
    Pop();
    return font;
}

// Zero means no strip, either for want of a part or because the legend has no width. A legend 60
// wide reserves 60 + 2 * 8 = 76.
short ElementalDocWindow::LegendReserve()
{
    ElementalDocData* part = ElementalDoc::GetElementalData(GetXData());
    if (!part) return 0;
    Push();
    ChangeFont(GetLegendFont());
    const SSize size = part->GetLegendeSize(this);
    Pop();
    return size.Width() > 0 ? short(size.Width() + 2 * LEGEND_MARGIN) : short(0);
}

SRect ElementalDocWindow::GetLegendRect()
{
    ElementalDocData* part = ElementalDoc::GetElementalData(GetXData());
    const short reserve = GetScroller().GetReserveWidthPixel();
    if (!part || reserve <= 0) return SRect();
    Push();
    ChangeFont(GetLegendFont());
    const SSize size = part->GetLegendeSize(this);
    Pop();
    const SSize out = GetScroller().GetOutputSizePixel();
    // The bottom is the last row above the margin, hence the - 1 here and the + 1 below. With an
    // output area of 400 by 300 and a legend of 60 by 120, the bottom is 291, the top 172 and the
    // left edge 408.
    const short bottom = short(out.Height() - 1 - LEGEND_MARGIN);
    return SRect(SPoint(short(out.Width() + LEGEND_MARGIN), short(bottom + 1 - size.Height())),
                 size);
}

void ElementalDocWindow::Resize()
{
    // The legend's size follows the diagram's new height: the strip is
    // measured once the scroller has it, and laid out again when it changes
    // (measured before, a window made taller kept the narrower strip of its
    // former height, and the labels fell outside it).
    OutputDocWindow::Resize();
    const short reserve = LegendReserve();
    // An unchanged width ends here. Otherwise the layout runs a second time and the width is not
    // measured again, so there is no loop.
    if (reserve == GetScroller().GetReserveWidthPixel()) return;
    GetScroller().SetReserveWidth(reserve);
    OutputDocWindow::Resize();
}

void ElementalDocWindow::InvalidateDocWin()
{
    const short reserve = LegendReserve();
    if (reserve != GetScroller().GetReserveWidthPixel()) {
        GetScroller().SetReserveWidth(reserve);
        // The new layout has to be in place before the invalidation below, so that the repaint
        // uses the new strip.
        OutputDocWindow::Resize();
    }
    OutputDocWindow::InvalidateDocWin();
}

void ElementalDocWindow::Paint(const SRect& rect)
{
    // The legend's font and place follow from the window's own font: taken
    // before anything draws with another one (from the legend's font the
    // rectangle came out twice as large, and its labels fell outside the
    // strip).
    SV::Font font = GetLegendFont();
    const SRect legend = GetLegendRect();
    OutputDocWindow::Paint(rect);
    const short reserve = GetScroller().GetReserveWidthPixel();
    const SSize out = GetScroller().GetOutputSizePixel();
    const SRect strip(SPoint(out.Width(), 0), SSize(reserve, out.Height()));
    ElementalDocData* part = ElementalDoc::GetElementalData(GetXData());
    // The strip begins where the output area ends. A repaint that touches the diagram alone stops
    // here and leaves the legend as it is.
    if (reserve <= 0 || !part || !strip.IsOver(rect)) return;
    Push();
    // The clip keeps the legend from drawing over the diagram. The Pop at the end takes back clip,
    // pen, brush and font together.
    ChangeClipRegion(SV::Region(strip));
    ChangePen(SV::Pen(SV::PEN_NULL));
    ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    DrawRect(strip);
    // Without statistics the colours name no classes: the strip stays empty.
    if (part->GetElementalData().IsValid()) {
        ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
        font.ChangeColor(SV::Color(SV::COL_BLACK));
        ChangeFont(font);
        ElementalLegend::Draw(this, part->GetElementalData(), legend);
    }
    Pop();
}

void ElementalDocWindow::SetMousePositionStatus(SV::Window* source, const SPoint& pos)
{
    // The mouse position is turned into raw coordinates, because the spots of the master copy are
    // searched there. Without a spot or an application the base class handles the status bar.
    ElementalDocData* part = ElementalDoc::GetElementalData(GetXData());
    const GridDot* dot =
        part ? part->GetCompareMaster().GetDiagramDotAt(part->GetOutput().toRaw(pos)) : nullptr;
    XApp* app = XApp::Get();
    if (!dot || !app) {
        OutputDocWindow::SetMousePositionStatus(source, pos);
        return;
    }
    app->SetStatusItemText(STATUS_POSITION, dot->GetLabel() + SV::String(", ") +
                                                part->GetElementalData().GetDotDataString(dot));
    app->SetStatusItemText(STATUS_VALUE, dot->GetName());
}

DlgPanelWindow* ElementalDoc::CreatePanelWindow(SV::Window* parent, short panel,
                                                unsigned short owner)
{
    // Both the panel kind and the owner id must match; other pairs give null.
    if (panel != PANEL_PRINT) return nullptr;
    if (owner == PANEL_PRINT_SETUP)
        return new ElementalPrintSetup(parent, MakeResId(PANEL_PRINT_SETUP));
    if (owner == PANEL_PRINT_REDUCED)
        return new ElementalReducedPrintSetup(parent, MakeResId(PANEL_PRINT_REDUCED));
    return nullptr;
}
