/*
 * Builds the bitmap of a colour picture evaluation and sends it to a file or the clipboard. The
 * document's two entries at the end check that the evaluation has image data, wrap its part in a
 * creator and run an export command with it. The creator supplies the dialog and makes the bitmap,
 * choosing between the grey image, the picture and their overlay by the parameter's bitmap index.
 * Both entries pass the same m_dibExportParameter, so file and clipboard exports share their
 * settings.
 */
#include "modules/colour-picture/dual_image_dib_export.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_output.h"
#include "image/bitmap/packed_dib.h"
#include "image/output/export/dib_export_command.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_view_interface.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

const SV::Color kOverexposed(65535, 0, 65535);
const SV::Color kUnderexposed(0, 32768, 0);

} // namespace

DlgDualImageDIBExport::DlgDualImageDIBExport(SV::Window* parent, const SV::ResId& resource,
                                             long flags)
    : DlgDIBExport(parent, resource, flags | FLAG_PICTURES)
{
    // The order of the names is bound to the DIB_ values: position 0 stands for DIB_OVERLAID (-1),
    // 1 for DIB_IMAGE (0) and 2 for DIB_PICTURE (1).
    SV::ListBox& list = PictureList();
    list.Clear();
    for (const char* name : {"Overlaid Display", "Image", "Underlying Picture"})
        list.InsertEntry(SV::String(name));
}

DlgDualImageDIBExport::~DlgDualImageDIBExport() = default;

DualImageDIBExportCreator::DualImageDIBExportCreator(DualImageDocData& data,
                                                     DIBExportParameter& moduleParameter)
    : GrayScaleDIBExportCreator(data, data.GetXData(), DualImageDoc::XID, moduleParameter),
      m_dual(&data)
{
}

DualImageDIBExportCreator::~DualImageDIBExportCreator() = default;

DlgDIBExport* DualImageDIBExportCreator::CreateDialog(SV::Window* parent)
{
    return new DlgDualImageDIBExport(parent, SV::ResId(RID_DIALOG),
                                     DlgDIBExport::FLAG_OVERLAYS | DlgDIBExport::FLAG_OVEREXPOSED |
                                         DlgDIBExport::FLAG_GRADBARS);
}

bool DualImageDIBExportCreator::WithColorBar(const DIBExportParameter& parameter) const
{
    return parameter.GetGradBars() && parameter.GetDibIndex() != DIB_PICTURE;
}

PackedDIB* DualImageDIBExportCreator::CreateImageDIB(const DIBExportParameter& parameter,
                                                     DIBExportCommand* command)
{
    std::shared_ptr<GrayScaleImageRawData> raw = m_dual->GetImageRawData();
    if (!raw || !command) return nullptr;
    const SRect& d = command->GetExportDevRect();
    if (d.IsEmpty()) return nullptr;
    // Both edges belong to the rectangle, hence the + 1: Left 10 and Right 109 give a width of
    // 100. The target then starts at the origin and runs from 0 to 99.
    const int32_t w = int32_t(d.Right()) - d.Left() + 1, h = int32_t(d.Bottom()) - d.Top() + 1;
    if (w <= 0 || h <= 0) return nullptr;
    const SRect target(0, 0, short(w - 1), short(h - 1));
    // An orientation of -1 in the command means that it sets none, and the part's current one
    // applies.
    const short rotOp =
        command->GetExportRotOp() == -1 ? m_dual->GetRotOp() : command->GetExportRotOp();
    const LRect& area = command->GetExportRawRect();
    // The grey image needs no view: it is stretched straight from the raw data. Only this case
    // passes on the two exposure colours.
    if (parameter.GetDibIndex() == DIB_IMAGE) {
        const SV::Palette palette = m_dual->GetDisplayData().BuildPalette(
            parameter.GetWithOverexposed(), kOverexposed, kUnderexposed);
        return raw->StretchDIB(area, target, palette, m_dual->GetTransferLookUp(), rotOp);
    }
    // The picture and the overlay are both rendered by the view interface, so without one there is
    // no bitmap.
    DualImageViewInterface* view = m_dual->getDualImageViewInterface();
    if (!view) return nullptr;
    const XOutput output(area, target, rotOp);
    if (parameter.GetDibIndex() == DIB_PICTURE)
        return view->ResamplePicture(output, area, target, command->GetExportScale());
    return view->BuildOverlaidDIB(output, target, command->GetExportScale());
}

// ---------------------------------------------------------------- the document's entries

bool DualImageDoc::ExportDoc(const XData& data, const SV::String& file, const SV::String& filter)
{
    if (filter.IEquals("VEXA Data Format")) return false;
    DualImageDocData* part = GetDualImageDocData(&data);
    if (!part || !part->HasData()) return false;
    DIBExportToFileCommand command(const_cast<XData&>(data),
                                   new DualImageDIBExportCreator(*part, m_dibExportParameter), file,
                                   filter);
    return command.Do();
}

int32_t DualImageDoc::EditCopyContent(XEdit*)
{
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    DualImageDocData* part = GetDualImageDocData(data);
    // A null evaluation gives a null part, so this test also guards the *data below.
    if (!part || !part->HasData()) return 0;
    DIBExportToClipboardCommand command(*data,
                                        new DualImageDIBExportCreator(*part, m_dibExportParameter));
    command.Do();
    // 1 says that the command was run, whatever its result.
    return 1;
}
