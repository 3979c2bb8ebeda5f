/*
 * Turns a marked rectangle of a grey image into pixel sizes, a status text and, on request, a new
 * evaluation. CutIntoNewEvaluation clips the rectangle, clones the source's file access, picks the
 * target file, copies the pixels and opens a window. Its steps share one error code: once it is
 * set, the later steps are skipped and control reaches the cleanup at the end. The command class
 * keeps the arguments for one such cut and the evaluation that came of it.
 */
#include "image/output/window/cut_image_area.h"

#include "base/persist/xerror.h"
#include "base/time_stamp.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_doc_win.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/cached_access.h"
#include "platform/sv/application.h"
#include "platform/sv/international.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace ImageCutUtil {

using LRect = SV::T_RECTANGLE<int32_t>;

// Sorts the edges, then clamps them in 64 bits. In an image of 100 by 50, (-5, 10, 20, 200)
// becomes (0, 10, 20, 49). A rectangle starting at column 120 gets left 120 and right 99, so the
// crossed edges show that nothing is shared.
LRect ClipToImage(const LRect& rect, int64_t width, int64_t height)
{
    const LRect none(0, 0, LRect::EMPTY, LRect::EMPTY);
    if (width <= 0 || height <= 0 || rect.IsEmpty()) return none;
    const int64_t left = std::max<int64_t>(std::min(rect.Left(), rect.Right()), 0);
    const int64_t top = std::max<int64_t>(std::min(rect.Top(), rect.Bottom()), 0);
    const int64_t right = std::min<int64_t>(std::max(rect.Left(), rect.Right()), width - 1);
    const int64_t bottom = std::min<int64_t>(std::max(rect.Top(), rect.Bottom()), height - 1);
    if (left > right || top > bottom) return none;
    return LRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
}

// Both edges count, so (0, 0, 999, 799) at 2 bytes gives 1000 * 800 * 2 = 1600000. The edges are
// widened before subtracting, so the side lengths cannot overflow 32 bits.
uint64_t CutBytes(const LRect& cut, int bytesPerPixel)
{
    if (cut.IsEmpty()) return 0;
    return uint64_t(int64_t(cut.Right()) - cut.Left() + 1) *
           uint64_t(int64_t(cut.Bottom()) - cut.Top() + 1) * uint64_t(std::max(bytesPerPixel, 1));
}

namespace {

SV::String Number(int64_t v)
{
    return SV::String(std::to_string(v).c_str());
}

} // namespace

// Both edges belong to the side: 10 to 19 gives 10, 19 to 10 gives -10, and 5 to 5 gives 1. Only
// an edge holding the EMPTY marker gives 0.
int64_t CutSide(int32_t low, int32_t high)
{
    if (low == LRect::EMPTY || high == LRect::EMPTY) return 0;
    const int64_t d = int64_t(high) - int64_t(low);
    return d >= 0 ? d + 1 : d - 1;
}

SV::String CutStatusText(const LRect& rect, short rotOp, const CutMeasures* measures)
{
    int64_t x = rect.Left(), y = rect.Top();
    int64_t w = CutSide(rect.Left(), rect.Right()), h = CutSide(rect.Top(), rect.Bottom());
    // Codes 2, 3, 6 and 7 turn the view by 90 or 270 degrees.
    if ((rotOp & ~1) * 45 % 180 != 0) {
        std::swap(x, y);
        std::swap(w, h);
    }
    SV::String text = SV::String("(") + Number(x) + ", " + Number(y) + ") - (" + Number(w) + " * " +
                      Number(h) + ") pixel";
    if (measures) {
        const SV::International& intl = SV::Application::GetAppInternational();
        if (measures->unit != XUNIT_PIXEL && measures->pixelSize > 0) {
            // The lengths in the display unit (the pixel size is in mm), to
            // a tenth.
            auto length = [&](int64_t v) {
                // Works in tenths because GetNum takes an integer and a count of decimals. Halves
                // are rounded away from zero, so backwards sides round like forward ones: 400
                // pixels of 0.0125 mm are 5 mm, passed on as 50.
                const double tenths =
                    XUnit::ToUnit(measures->unit, double(v) * measures->pixelSize) * 10.0;
                return intl.GetNum(int32_t(tenths < 0 ? tenths - 0.5 : tenths + 0.5), 1);
            };
            text += SV::String(", (") + length(x) + ", " + length(y) + ") - (" + length(w) + " * " +
                    length(h) + ") " + XUnit::GetUnitString(measures->unit);
        }
        // The absolute values keep the size positive for a rectangle dragged backwards.
        const int64_t size =
            std::abs(w) * std::abs(h) * int64_t(std::max(measures->bytesPerPixel, 1));
        text += ", approx. ";
        // The divisions leave tenths and cut off the rest: 2560000 bytes give 25, shown as 2.5 MB.
        // Exactly 1000000 still falls into the KB branch.
        if (size > 1000000)
            text += intl.GetNum(int32_t(std::min<int64_t>(size / 100000, INT32_MAX)), 1) + " MB";
        else if (size > 1000)
            text += intl.GetNum(int32_t(size / 100), 1) + " KB";
        else
            text += Number(size) + " bytes";
    }
    if (XApp* app = XApp::Get()) app->SetStatusText(text);
    return text;
}

XData* CutIntoNewEvaluation(XData& source, XDocument& document, const GrayScaleImage& image,
                            const LRect& rect, PartOf partOf)
{
    XApp* app = XApp::Get();
    if (!app || !partOf) return nullptr;
    std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    const SmartLoadableFromLibrary<ImageFileAccess>& sourceAccess = image.GetFileAccess();
    if (!raw || !sourceAccess) return nullptr;
    const LRect cut = ClipToImage(rect, raw->GetDataWidth(), raw->GetDataHeight());
    if (cut.IsEmpty()) return nullptr;

    XERROR error = XERR_NONE;
    // Owned here until the final release, so every failing path destroys the half-built
    // evaluation.
    std::unique_ptr<XData> data(new XData(app, 1, true));
    data->SetMasterId(document.XId());
    SmartLoadableFromLibrary<ImageFileAccess> clone(
        ImageFileAccess::Clone(sourceAccess.get(), &error));
    SV::String format;
    GrayScaleImage* part = nullptr;
    if (!clone && !error) error = XERR_MEMORY;
    if (!error) {
        clone->SetFileInfo(sourceAccess->GetFileInfo());
        clone->InitNew(app->GetTempName());
        format = clone->GetFormatInfo().GetIsQRL() ? SV::String("MORA/QRLUX Format")
                                                   : clone->GetFormatDescription().GetName();
        (void)app->CreateMissingDocData(*data);
        // The image part is looked up only after CreateMissingDocData has run on the new
        // evaluation.
        part = partOf(data.get());
        if (!part) error = XERR_MEMORY;
    }
    if (!error) {
        // A cut beyond the cache's memory goes to a file at once.
        if (CutBytes(cut, clone->GetFormatInfo().GetBytesPerPixel()) >
            CachedAccess::GetCacheMaxMemSize()) {
            document.ChangeCurrentFilter(format, 6);
            SV::String name = document.GetCurrentPath(6);
            // The file name must be settled here, before it is copied into the evaluation's data
            // names below. Declining it sets an error, so the cut ends through the common cleanup.
            if (app->GetSaveName(name, &document, &source, 6)) {
                clone->SetFileName(name);
                data->ClearNewMaster();
            } else {
                error = XERR_ABORTED;
            }
        }
    }
    if (!error) {
        // Everything in the clone's format stays except the size and the sign flag; the size must
        // match the clipped rectangle that CopyImage is given.
        ImageFormatInfo info = clone->GetFormatInfo();
        info.SetWidth(cut.Right() - cut.Left() + 1);
        info.SetHeight(cut.Bottom() - cut.Top() + 1);
        info.SetIsSigned(false);
        clone->SetFormatInfo(info);
        data->SetRawDataName(clone->GetFileName(), true);
        data->SetDataName(clone->GetFileName());
        data->SetMasterId(document.XId());
        data->SetRawDataFormat(format);
        data->SetRawDataTimeStamp(TimeStamp());
        // The document's resources are current only during the copy; the previous manager is put
        // back whether or not the copy succeeded.
        SV::ResMgr* previous = document.SetResManager();
        error = part->CopyImage(clone, image, cut);
        SV::Resource::SetResManager(previous);
    }
    XDocWin* window = nullptr;
    if (!error) {
        app->InitData(*data, INITDATA_NEW);
        // Set after InitData, so the source's interpretation is the one that stands when the
        // window is created.
        part->SetDataInterpretation(image.GetDataInterpretation());
        window = document.NewDocWin(data.get());
        if (!window) error = XERR_MEMORY;
    }
    if (!error) {
        window->ChangeName(clone->GetFileName());
        window->Show();
        return data.release();
    }
    // The name is taken before the clone is closed, for the message that follows. The clone can be
    // null here if cloning itself failed.
    const SV::String name = clone ? clone->GetFileName() : SV::String();
    if (clone) (void)clone->Close(true);
    XErrorMessage(error, name.GetStr());
    return nullptr;
}

} // namespace ImageCutUtil

// Only the pointers are kept, so the document and the source image must still exist when DoAction
// runs.
ImageCutCommand::ImageCutCommand(XData& data, XDocument* document, const GrayScaleImage* source,
                                 const SV::T_RECTANGLE<int32_t>& rect, ImageCutUtil::PartOf partOf)
    : XCommand(data), m_document(document), m_source(source), m_rect(rect), m_partOf(partOf)
{
}

ImageCutCommand::~ImageCutCommand() = default;

bool ImageCutCommand::DoAction()
{
    if (!m_document || !m_source) return false;
    // The rectangle is passed on unclipped, as CutIntoNewEvaluation clips it against the image's
    // size at that moment.
    m_created =
        ImageCutUtil::CutIntoNewEvaluation(GetData(), *m_document, *m_source, m_rect, m_partOf);
    return m_created != nullptr;
}
