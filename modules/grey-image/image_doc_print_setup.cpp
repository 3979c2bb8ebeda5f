/*
 * Creates the two print-option panels and moves values between them and the settings they edit.
 * The full panel reads and writes the parameters inside the evaluation's image part. The compact
 * panel finds the ImageDoc through the application and works on its defaults, using the evaluation
 * only to work out two state flags. CreatePanelWindow chooses between them by panel id.
 */
#include "modules/grey-image/image_doc_print_setup.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "image/output/print/image_print_parameter.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"
#include "platform/sv/res_mgr.h"

namespace {

// The panels' resources and the visible options of the compact panel.
constexpr unsigned short kFullPanel = 1000;
constexpr unsigned short kReducedPanel = 1010;
constexpr long kVisibleOptions = 6;
constexpr short kPrintDialogKind = 50;

} // namespace

ImagePrintSetup::ImagePrintSetup(SV::Window* parent, const SV::ResId& resource)
    : OutPrintSetup(parent, resource, true)
{
}

ImagePrintSetup::~ImagePrintSetup() = default;

void ImagePrintSetup::InitFromXData(const XData& data)
{
    ImageDocData* image = ImageDoc::GetImageDocData(&data);
    if (!image) return;
    // The panel is also told whether the display unit is known; the compact panel passes the same
    // fact on as its fixed flag.
    InitFromPrintInfo(&image->GetPrintParameter(), image->GetDisplayData().IsUnitKnown());
}

void ImagePrintSetup::SaveToXData(XData& data)
{
    if (ImageDocData* image = ImageDoc::GetImageDocData(&data))
        SaveToPrintInfo(&image->GetPrintParameter());
}

ImageReducedPrintSetup::ImageReducedPrintSetup(SV::Window* parent, const SV::ResId& resource,
                                               long visibleOptions)
    : OutReducedPrintSetup(parent, resource, visibleOptions)
{
    // Runs once the base class has been constructed from the resource.
    CloseResource();
}

ImageReducedPrintSetup::~ImageReducedPrintSetup() = default;

void ImageReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    // The lookup is by id, so the cast guards against a document of another type; it then yields
    // null like a missing one.
    auto* doc = app ? dynamic_cast<ImageDoc*>(app->XDocAtXId(ImageDoc::XID)) : nullptr;
    ImageDocData* image = ImageDoc::GetImageDocData(&data);
    const XDocWin* window = data.GetWindow(ImageDoc::XID);
    // True only if this evaluation has an image window and that window is the application's active
    // one. With another evaluation in front it is false.
    const bool active = window && app && app->GetActiveDocWin() == window;
    const bool fixed = image && image->GetDisplayData().IsUnitKnown();
    // Without a document the panel gets a null parameter, but both flags are still passed.
    SetPrintInfo(doc ? &doc->GetDefaultPrintParameter() : nullptr, active, fixed);
}

void ImageReducedPrintSetup::SaveToDocData(XApp* app, XData&) const
{
    // The evaluation argument is unnamed because nothing is written to it; the values go to the
    // document's defaults, and without a document they are dropped.
    if (auto* doc = app ? dynamic_cast<ImageDoc*>(app->XDocAtXId(ImageDoc::XID)) : nullptr)
        GetPrintInfo(&doc->GetDefaultPrintParameter());
}

DlgPanelWindow* ImageDoc::CreatePanelWindow(SV::Window* parent, short kind, unsigned short id)
{
    // Kind and id must both match: kind 50 with id 1000 gives the full panel and with 1010 the
    // compact one. Any other pair returns null.
    if (kind != kPrintDialogKind) return nullptr;
    if (id == kFullPanel) return new ImagePrintSetup(parent, MakeResId(kFullPanel));
    if (id == kReducedPanel)
        return new ImageReducedPrintSetup(parent, MakeResId(kReducedPanel), kVisibleOptions);
    return nullptr;
}
