/*
 * Links the colony evaluation to the image window, the panels and the configuration. Choosing a
 * drawing mode stores it on the window and installs two handlers; when the mouse calls them, they
 * find the evaluation through its window and act on the mode it has at that moment. Painting and
 * printing are passed to the colony part. The label page at the end wraps a child window that
 * reads and writes the colony part's label format.
 */
#include "modules/colonies/colony_control.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_printer.h"
#include "image/bitmap/overlay_output_view.h"
#include "modules/colonies/colony_doc.h"
#include "modules/colonies/colony_doc_data.h"
#include "modules/colonies/colony_mouse_commands.h"
#include "modules/colonies/colony_panels.h"
#include "modules/colonies/colony_report_interface.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"

namespace {

// The evaluation of a mouse event: that of its document window.
XData* DataOf(const XMouse* mouse)
{
    // A missing mouse, or a window that is not a document window, ends in null, which the button
    // handler treats as not handled.
    auto* window = mouse ? dynamic_cast<XDocWin*>(mouse->GetWindow()) : nullptr;
    return window ? window->GetXData() : nullptr;
}

} // namespace

CtlColony::CtlColony(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : XControl(library, moduleFile, name, 0)
{
}

CtlColony::~CtlColony() = default;

// ChangeMouse and MousePointerHdl both depend on this list. A mode added here also needs a case in
// MouseDownHdl, which otherwise returns 0 for it.
bool CtlColony::IsColonyMode(unsigned short mode)
{
    switch (mode) {
    case COLONY_MOUSE_RECTANGULAR_DISH:
    case COLONY_MOUSE_CIRCULAR_DISH:
    case COLONY_MOUSE_PLATE24:
    case COLONY_MOUSE_PLATE96:
    case COLONY_MOUSE_BKG_RECTANGLE:
    case COLONY_MOUSE_BKG_ELLIPSE:
    case COLONY_MOUSE_EXAMPLE:
    case COLONY_MOUSE_ELLIPSE:
    case COLONY_MOUSE_POLYGON:
    case COLONY_MOUSE_AUTO_CONTOUR:
    case COLONY_MOUSE_DISJOIN:
        return true;
    default:
        return false;
    }
}

void CtlColony::ChangeMouse(unsigned short mode, XDocWin* window)
{
    if (!window || window->XId() != IMAGE_XID) return;
    // Stored for foreign modes as well. Handlers installed earlier then see the new mode on the
    // next event and decline it.
    window->SetMouseId(mode);
    if (!IsColonyMode(mode)) return;
    window->GetMouse().ChangeSecondLeft(LINK(this, CtlColony, MouseDownHdl),
                                        LINK(this, CtlColony, MousePointerHdl));
}

int32_t CtlColony::MouseDownHdl(XMouse* mouse)
{
    XData* data = DataOf(mouse);
    ColonyDocData* colonies = ColonyDoc::GetColonyData(data);
    // A non-null data implies a non-null mouse, so this test also covers the use of mouse below.
    if (!data || !colonies) return 0;
    // The actions stay on the window when another mode is chosen: the mode
    // of the press decides.
    switch (mouse->GetId()) {
    case COLONY_MOUSE_RECTANGULAR_DISH:
    case COLONY_MOUSE_CIRCULAR_DISH:
    case COLONY_MOUSE_PLATE24:
    case COLONY_MOUSE_PLATE96: {
        // One command serves all four modes; it receives the mouse and can tell them apart by its
        // id. The command object lasts only for this call.
        CreateSearchAreaCommand command(*data, mouse, colonies);
        return command.Do() ? 1 : 0;
    }
    case COLONY_MOUSE_BKG_RECTANGLE: {
        CreateBkgCommand command(*data, mouse, colonies);
        return command.Do() ? 1 : 0;
    }
    case COLONY_MOUSE_BKG_ELLIPSE: {
        CreateCircBkgCommand command(*data, mouse, colonies);
        return command.Do() ? 1 : 0;
    }
    case COLONY_MOUSE_EXAMPLE: {
        DetermineSearchParamCommand command(*data, mouse, colonies);
        return command.Do() ? 1 : 0;
    }
    case COLONY_MOUSE_ELLIPSE:
    case COLONY_MOUSE_POLYGON:
    case COLONY_MOUSE_AUTO_CONTOUR: {
        CreateColonyCommand command(*data, mouse, colonies);
        return command.Do() ? 1 : 0;
    }
    case COLONY_MOUSE_DISJOIN:
        // Start only begins the dragging of the line, so 1 means that the drag has begun, not that
        // a colony was divided.
        return IntersectColonyDragger::Start(*data, mouse, colonies) ? 1 : 0;
    default:
        return 0;
    }
}

int32_t CtlColony::MousePointerHdl(XMouse* mouse)
{
    // The handler can still be installed after a switch to a foreign mode; returning 0 leaves the
    // pointer alone.
    if (!mouse || !IsColonyMode(mouse->GetId())) return 0;
    mouse->ChangePointer(SV::Pointer(SV::PointerStyle(2)));
    return 1;
}

void CtlColony::PaintOverlays(short kind, XOutput& output, XData& data)
{
    if (kind != IMAGE_XID) return;
    if (ColonyDocData* colonies = ColonyDoc::GetColonyData(&data)) colonies->PaintOverlays(output);
}

void CtlColony::PrintOverlays(short kind, XPrinter& printer, XData& data)
{
    if (kind != IMAGE_XID) return;
    if (ColonyDocData* colonies = ColonyDoc::GetColonyData(&data)) colonies->PrintOverlays(printer);
}

DlgPanelWindow* CtlColony::CreatePanelWindow(SV::Window* parent, short kind, unsigned short panel)
{
    // Both the document kind and the page number must match; other requests get null. The control
    // keeps no pointer to the page.
    if (kind == IMAGE_XID && panel == PANEL_OVERLAY_SETUP)
        return new ImageOverlaySetup(parent, PANEL_OVERLAY_SETUP);
    return nullptr;
}

void CtlColony::CreateControl()
{
    // The panels are built from resource ids, so they must be constructed between this call and
    // the one at the end that puts the previous manager back.
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    SV::Window* window = GetWindow();
    CtlPanelWindow* panels[] = {
        new SearchAreaCreatePanel(window, SV::ResId(SearchAreaCreatePanel::RID)),
        new ColonyDetectionPanel(window, SV::ResId(ColonyDetectionPanel::RID)),
        new ColonyEditPanel(window, SV::ResId(ColonyEditPanel::RID)),
        new SegmentLabelingPanel(window, SV::ResId(SegmentLabelingPanel::RID)),
    };
    // Panels are appended in array order. With the separator added above and one after each panel,
    // four panels get five separators.
    for (CtlPanelWindow* panel : panels) {
        AppendCtlPanel(panel);
        AddSeparator(panel);
    }
    SV::Resource::SetResManager(previous);
}

void CtlColony::ActivateControl(XDocWin* window, bool activate)
{
    XControl::ActivateControl(window, activate);
    // The base class hears of every window, but the overlay families are switched only on an image
    // window.
    if (!window || window->XId() != IMAGE_XID) return;
    XData* data = window->GetXData();
    auto* view = data ? dynamic_cast<OverlayOutputView*>(data->GetDocData(IMAGE_XID)) : nullptr;
    if (!view) return;
    ImgOverlayManager& manager = view->GetOverlayManager();
    // Family 0 addresses all families at once. It is switched off first and the three colony
    // families on afterwards; in the reverse order the general call would switch them off again.
    // Deactivating needs one call to bring everything back.
    if (activate) {
        (void)manager.Activate(0, false, 0);
        for (uint16_t family :
             {uint16_t(ColonyDocData::FAMILY_SEARCH_AREA), uint16_t(ColonyDocData::FAMILY_COLONY),
              uint16_t(ColonyDocData::FAMILY_BKG)})
            (void)manager.Activate(family, true, 0);
    } else {
        (void)manager.Activate(0, true, 0);
    }
}

void CtlColony::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(ColonyDocData::XID, data, XID);
    XControl::CtlLoadConfig(data);
    // Comes last, when both the colony part's and the base class's configuration have been loaded.
    ActivateData(&data);
}

void CtlColony::CtlSaveConfig(const XData& data)
{
    // The pair of ids must match the one in CtlLoadConfig, or the settings saved here would not be
    // the ones loaded there.
    if (XApp* app = GetApp()) app->SaveConfig(ColonyDocData::XID, data, XID);
    XControl::CtlSaveConfig(data);
}

XParam CtlColony::ReceiveMessage(short sender, int message, XParam, XData*)
{
    // Sender and message count together: message 2 from the image updates the panels, while
    // message 1 from the image returns 0 and leaves them alone.
    const bool panels =
        (sender == IMAGE_XID && message == 2) ||
        (sender == ColonyDocData::XID && (message == 1 || message == 3 || message == 8)) ||
        (sender == 51 && message == 8);
    if (!panels) return 0;
    GetPanelList().UpdateAll();
    return 1;
}

// --------------------------------------------------------- ImageOverlaySetup

ImageOverlaySetup::SegmentLabelSetupWindow::SegmentLabelSetupWindow(SV::Window* parent,
                                                                    uint16_t resource)
    : LabelSetupWindow(parent, resource, 0x7)
{
}

void ImageOverlaySetup::SegmentLabelSetupWindow::InitFromXData(const XData& data)
{
    LabelSetupWindow::InitFromXData(data);
    // Without a colony part the columns stay as the base class left them.
    if (ColonyDocData* colonies = ColonyDoc::GetColonyData(&data))
        SetColumns(colonies->GetColumns());
}

void ImageOverlaySetup::SegmentLabelSetupWindow::SaveToXData(XData& data)
{
    LabelSetupWindow::SaveToXData(data);
}

const RegionLabelFormat&
ImageOverlaySetup::SegmentLabelSetupWindow::GetLabelFormat(const XData& data) const
{
    // Static because a reference is returned, which has to stay valid after the call even when
    // there is no colony part.
    static const RegionLabelFormat none;
    ColonyDocData* colonies = ColonyDoc::GetColonyData(&data);
    return colonies ? colonies->GetLabelFormat() : none;
}

void ImageOverlaySetup::SegmentLabelSetupWindow::SetLabelFormat(XData& data,
                                                                const RegionLabelFormat& format)
{
    ColonyDocData* colonies = ColonyDoc::GetColonyData(&data);
    if (!colonies) return;
    // A reference into the colony part, so the setters change its format in place. Just these four
    // properties are taken over, and a single update follows once all are set.
    RegionLabelFormat& own = colonies->GetLabelFormat();
    own.SetColumnSelection(format.GetColumnSelection());
    own.SetLabelFlags(format.GetLabelFlags());
    own.SetDrawFlags(format.GetDrawFlags());
    own.SetFont(format.GetFont());
    colonies->Update(ColonyDocData::UPDATE_LABEL_FORMAT);
}

ImageOverlaySetup::ImageOverlaySetup(SV::Window* parent, uint16_t resource)
    : DlgPanelWindow(parent, false),
      m_window(std::make_unique<SegmentLabelSetupWindow>(this, resource))
{
    // The page takes its size from the child window, which therefore has to exist already; the
    // initializer list creates it.
    SetOutputSizePixel(m_window->GetSizePixel());
    m_window->SetPosPixel(SV::T_POINT<short>(0, 0));
    m_window->Show();
}

// Members are destroyed before the base class, so the child window goes before the page that is
// its parent.
ImageOverlaySetup::~ImageOverlaySetup() = default;

void ImageOverlaySetup::InitFromXData(const XData& data)
{
    m_window->InitFromXData(data);
}

void ImageOverlaySetup::SaveToXData(XData& data)
{
    m_window->SaveToXData(data);
}
