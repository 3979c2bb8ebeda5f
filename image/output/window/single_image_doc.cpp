/*
 * Keeps one image per evaluation in a SingleImagePart and fills it either from a file or from an
 * acquisition. LoadDoc opens the file, lets the part load it, runs the checksum, signature and
 * digest checks, and only then records the file's name, format, time stamp and digest in the
 * evaluation. An acquisition comes in through NewDoc or as commands 15 to 19, which ReceiveCommand
 * passes to the Cmd methods. These look the part up through GetSinglePart, where null means that
 * the evaluation has no such part. Changes of unit or interpretation made in the part are
 * broadcast to the application and mark the evaluation dirty.
 */
#include "image/output/window/single_image_doc.h"

#include "base/geometry/format_util.h"
#include "base/persist/file_io.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "gui/x_file_dialog.h"
#include "image/access/image_file_access.h"
#include "image/bitmap/dib_view_interface.h"
#include "image/display/image_areas.h"
#include "image/display/image_display_data.h"
#include "image/output/files/image_acquisition.h"
#include "image/output/files/image_open_save_interface.h"
#include "image/output/info/image_attributes.h"
#include "image/output/print/image_print_parameter.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window.h"

#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;

constexpr unsigned short kOpenRead = XFILE_READ | XFILE_DENYWRITE;

// The evaluation's image part that an acquisition fills.
GrayScaleImage* AcquiredImage(const XData* data)
{
    // Handed as a function pointer to AcquireBitmap and AcquireTwainImage, which know the part
    // only as a GrayScaleImage; null when the evaluation has no part.
    return SingleImageDoc::GetSinglePart(data);
}

} // namespace

// ---------------------------------------------------------------- part

void SetViewOrientation(DIBViewInterface& view, short rotOp)
{
    SV::Window* window = view.GetWindow();
    // Without a window there is nothing to scroll or repaint, so the orientation is only noted in
    // the output.
    if (!window) {
        view.GetOutput().SetRotOp(rotOp);
        return;
    }
    // An unchanged orientation needs no new scroll range, so only the bitmap is discarded and
    // built again. A changed one has to be set before resizeScroller runs, because the scroller is
    // then laid out for the turned picture.
    if (rotOp == view.GetOutput().GetRotOp()) {
        view.InvalidateDIB();
        view.RebuildDIB();
    } else {
        view.GetOutput().SetRotOp(rotOp);
        view.resizeScroller(SV::T_POINT<int32_t>(0, 0), LRect(0, 0, LRect::EMPTY, LRect::EMPTY));
    }
    window->Invalidate();
}

SingleImagePart::SingleImagePart(XAppExtension* document, short id, XData* data, unsigned flags)
    : ImageDocPart(document, id, data, flags)
{
}

SingleImagePart::~SingleImagePart() = default;

LRect SingleImagePart::ImageRect(int64_t width, int64_t height)
{
    return ImageAreas::ImageRect(width, height);
}

LRect SingleImagePart::OuterRect(int64_t width, int64_t height)
{
    return ImageAreas::OuterRect(width, height);
}

void SingleImagePart::SetDistanceUnit(short unit)
{
    // Setting the present unit again returns here, so it neither marks the evaluation dirty nor
    // sends a message.
    if (unit == m_displayData.GetDistanceUnit()) return;
    // The new unit is put into a copy that goes back through SetDisplayData, so the change takes
    // the same way as any other new display data.
    ImageDisplayData copy = m_displayData;
    copy.SetDistanceUnit(unit);
    SetDisplayData(copy);
    // A part without an evaluation keeps the new unit but has nobody to notify. Without an
    // application the evaluation is still marked dirty and its window redrawn.
    if (XData* data = GetXData()) {
        data->SetDirty();
        data->InvalidateWindow(SingleImageDoc::XID);
        if (XApp* app = XApp::Get()) app->MsgToAll(SingleImageDoc::XID, 2, unit, data);
    }
}

void SingleImagePart::SetImageInterpretation(short interpretation)
{
    // The comparison is with the reading of the data, not with m_interpretation, which this method
    // does not touch itself.
    if (interpretation == GetDataInterpretation()) return;
    SetDataInterpretation(interpretation);
    if (XData* data = GetXData()) {
        if (XApp* app = XApp::Get()) app->MsgToAll(SingleImageDoc::XID, 1002, interpretation, data);
        data->SetDirty();
    }
}

void SingleImagePart::ImportDisplay(const SingleImagePart& source, const SV::Color& overexposed,
                                    const SV::Color& underexposed)
{
    // The range limits and the automatic flag are changed in this copy, so the source part keeps
    // its own display data.
    ImageDisplayData copy = source.GetDisplayData();
    copy.SetRelativeRangeLow(-1.0);
    copy.SetRelativeRangeHigh(-1.0);
    // Whether the range is automatic stays this part's own choice: the flag is carried from the
    // present display data into the copy before Paste could replace it.
    if (m_displayData.IsAutoRange())
        copy.SetAutoRange();
    else
        copy.ClearAutoRange();
    m_displayData.Paste(copy);
    // The palette is built from the display data just pasted, so this has to follow Paste.
    m_palette = m_displayData.BuildPalette(true, overexposed, underexposed);
    m_interpretation = source.m_interpretation;
    // A negative interpretation is taken over in m_interpretation but not applied: the data then
    // keep their present reading.
    if (m_interpretation >= 0) SetDataInterpretation(m_interpretation);
}

void SingleImagePart::ImportOverlays(SingleImagePart& source)
{
    // The command is a temporary that runs at once and is destroyed at the end of the statement.
    // The source's resolution and overlay rotation go along with its overlays. Without an
    // evaluation nothing is imported.
    if (XData* data = GetXData())
        ImportOverlaysCommand(*data, this, GetOverlayManager(), source.GetOverlayManager(),
                              source.m_resolution, source.m_overlayRotation)
            .Do();
}

bool SingleImagePart::PixelStatusTexts(const SV::T_POINT<short>& pixel, SV::String& position,
                                       SV::String& value) const
{
    // Both texts are cleared first, so a caller never sees those of an earlier pixel, even when
    // false is returned.
    position = SV::String();
    value = SV::String();
    if (!HasData()) return false;
    XData* data = GetXData();
    const SV::T_POINT<int32_t> raw = GetOutput().toRaw(pixel);
    const ResUnit& r = OutputView::GetViewResolution();
    const short unit = r.GetUnit();
    // One number of decimals serves both axes, taken from the mean of pixel width and height.
    const int digits = XUnit::GetDecimalDigits(unit, (r.GetWidth() + r.GetHeight()) / 2.0);
    // The transformation turns the shown position in place; the grey value
    // stays that of the pixel itself.
    double shown[2] = {double(raw.X()), double(raw.Y())};
    // The part gets the address of the two coordinates and may overwrite them. Without such a part
    // the raw position is shown as it is.
    if (data)
        if (XDocData* transform = data->GetDocData(TRANSFORM_PART))
            transform->ReceiveMessage(SingleImageDoc::XID, TRANSFORM_POINT_MESSAGE, XParam(shown),
                                      data);
    position = FormatUtil::FormattedValue(digits, XUnit::ToUnit(unit, shown[0], r.GetWidth()),
                                          digits + 4, 1) +
               ", " +
               FormatUtil::FormattedValue(digits, XUnit::ToUnit(unit, shown[1], r.GetHeight()),
                                          digits + 4, 1) +
               " " + XUnit::GetUnitString(unit);
    const std::shared_ptr<GrayScaleImageRawData> rawData = GetImageRawData();
    const int64_t w = rawData->GetDataWidth(), h = rawData->GetDataHeight();
    // The raw pixel is tested, not the transformed position. In an image 100 pixels wide, x from 0
    // to 99 passes and 100 does not. Outside the image the position is still given, the value
    // stays empty and the result is true.
    if (raw.X() >= 0 && raw.Y() >= 0 && raw.X() < w && raw.Y() < h) {
        const int32_t level = rawData->GetPixelLevel(raw);
        const double activity = rawData->GetPixelActivity(raw);
        const int activityDigits = rawData->GetActivityDigits(5);
        value = StringUtil::StringPrintf(
            " QL =%s (%s %s)", FormatUtil::FormattedValue(0, double(level), 6, 1).GetStr(),
            FormatUtil::FormattedValue(activityDigits, activity, 6, 1).GetStr(),
            rawData->GetActivityUnit().GetStr());
    }
    return true;
}

// ---------------------------------------------------------------- document

SingleImageDoc::SingleImageDoc(const DynamicLibrary& library, const char* moduleFile,
                               const char* name, AcquiredName naming)
    : ImageFileDoc(library, moduleFile, name, 0), m_naming(naming)
{
    SetVersion(0x10005);
    // Nothing is imported into an image evaluation: no import path to keep.
    SetFlags(FLAG_KEEP_IMPORT_PATH, false);
    SetFlags(0x100000 | 0x2, true);
}

SingleImageDoc::~SingleImageDoc() = default;

std::vector<ParameterCollection*> SingleImageDoc::GetSettings()
{
    // The pointers lead to members of this document, so they are valid only as long as it lives
    // and must not be deleted.
    return {&GetDocPrintParameter(), &m_exportParameter, &m_dibExportParameter, &m_overlayMatrix};
}

SingleImagePart* SingleImageDoc::GetSinglePart(const XData* data)
{
    // The cast gives null for a missing part as well as for one of another type, so callers need a
    // single test.
    return data ? dynamic_cast<SingleImagePart*>(data->GetDocData(XID)) : nullptr;
}

void SingleImageDoc::InitDocDataXIds()
{
    AddUniqueXID(XID);
}

void SingleImageDoc::CreateXDocument()
{
    StartImageFiles(new ImageOpenSaveInterface(GetLibrary(), XID));
    ReadParameters();
}

void SingleImageDoc::DestroyXDocument()
{
    EndImageFiles();
}

void SingleImageDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const
{
    const SingleImagePart* part = GetSinglePart(GetXData());
    // The file access of the loaded image, if there is one, is passed along as a plain pointer;
    // null stands for no open image.
    AddImageFilters(dialog, kind,
                    part && part->GetFileAccess() ? part->GetFileAccess().get() : nullptr);
}

SV::String SingleImageDoc::GetFileExtension(const SV::String& filter)
{
    return FormatExtension(filter);
}

bool SingleImageDoc::LoadDoc(XData& data, const SV::String& file, const SV::String& filter)
{
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(file, filter, &error, false));
    // The name errors are shown with: the opened file, else the path.
    auto fail = [&](XERROR e) {
        SV::String name = access ? access->GetFileName() : SV::DirEntry(file).GetFull();
        if (name.IsEmpty()) name = SV::DirEntry(file).GetFull();
        ShowXErrorMessage(e, name.GetStr());
        return false;
    };
    // When no access object came back but no error was set either, the failure is reported as a
    // lack of memory.
    if (!access) return fail(error != XERR_NONE ? error : XERR_MEMORY);
    error = access->Open(SV::DirEntry(file), kOpenRead, false);
    if (error != XERR_NONE) return fail(error);
    const SV::String opened = access->GetFileName();

    // ClearGlp decides here and in the signature and digest checks below: if it returns false,
    // loading ends with an error; if true, the user gets a warning and loading goes on.
    if (data.CheckQRL() && !access->IsVerified()) {
        if (!data.ClearGlp()) return fail(XERR_CHECKSUM);
        XWarningMessage(XWARN_CHECKSUM, opened.GetStr());
    }
    // The part must exist before it is looked up, as a new evaluation may not have one yet.
    CreateMissingDocData(data);
    SingleImagePart* part = GetSinglePart(&data);
    if (!part) return fail(XERR_MEMORY);
    error = part->LoadImage(access, !data.IsNewData());
    if (error != XERR_NONE) return fail(error);

    if (std::shared_ptr<GrayScaleImageRawData> raw = part->GetImageRawData()) {
        const LRect whole = SingleImagePart::ImageRect(raw->GetDataWidth(), raw->GetDataHeight());
        GetDocPrintParameter().SetPrintArea(whole);
        // A part without a print area of its own prints the whole image.
        ImagePrintParameter& print = part->GetPartPrintParameter();
        // The mark of an unset area is origin (0, 0) with both far edges EMPTY. An area from (10,
        // 10) to (200, 100) fails this test and is kept.
        const LRect area = print.GetPrintArea();
        if (area.Left() == 0 && area.Top() == 0 && area.Right() == LRect::EMPTY &&
            area.Bottom() == LRect::EMPTY)
            print.SetPrintArea(whole);
    }
    const ImageFormatInfo& info = access->GetFormatInfo();
    // An unsigned image passes without a message; only a signature that is present and not
    // verified counts.
    if (info.GetIsSigned() && !info.GetIsVerified()) {
        if (!data.ClearGlp()) return fail(XERR_SIGNATURE);
        XWarningMessage(XWARN_SIGNATURE, opened.GetStr());
    }
    const SV::String& computed = access->GetImageFileDigest();
    if (access->HasFormatImageDigest() && !access->HasVerifiedImageDigest()) {
        if (!data.ClearGlp()) return fail(XERR_DIGEST);
        XWarningMessage(XWARN_DIGEST, opened.GetStr());
    }
    // Compares with the digest stored at an earlier load. An empty one, as long as none was
    // stored, accepts the image. A difference always ends loading, with no way round through
    // ClearGlp.
    if (!data.GetRawDataDigest().IsEmpty() && !(data.GetRawDataDigest() == computed))
        return fail(XERR_INTEGRITY);

    // The evaluation's raw data entries are written only after the last check, so a refused file
    // does not replace them. The digest set here is what the comparison above uses at the next
    // load.
    data.SetRawDataName(SV::DirEntry(file).GetFull(), true);
    data.SetRawDataFormat(access->GetFormatDescription().GetName());
    data.SetRawDataTimeStamp(access->GetFileInfo().GetImageTimeStamp());
    data.SetRawDataDigest(computed);
    // Only an image opened anew: a saved evaluation keeps the reading its
    // user chose.
    if (data.IsNewData()) HintDarkSignal(*part);
    return true;
}

void SingleImageDoc::HintDarkSignal(const GrayScaleImage& image)
{
    const SV::String hint = DarkSignalHint(image);
    if (hint.IsEmpty()) return;
    XApp* app = XApp::Get();
    // The box appears once in the life of this document object; later hints go to the status bar.
    // The flag is set before the box opens, so a hint that comes while it is shown does not open a
    // second one.
    if (!m_darkSignalHinted) {
        m_darkSignalHinted = true;
        SV::InfoBox(app ? app->GetAppWin() : nullptr, hint).Execute();
        return;
    }
    // The status bar gets one line, so paragraph breaks become blanks: "A\n\nB" is shown as "A B".
    SV::String line = hint;
    line.SearchAndReplaceAll("\n\n", " ");
    if (app) app->SetStatusText(line);
}

void SingleImageDoc::CheckResetImage(XData& data)
{
    SingleImagePart* part = GetSinglePart(&data);
    // Only reports: the image stays in the part whatever the outcome. Nothing happens when the
    // evaluation does not ask for the check or the file is verified.
    if (!part || !data.CheckQRL()) return;
    const SmartLoadableFromLibrary<ImageFileAccess>& file = part->GetFileAccess();
    if (!file || file->IsVerified()) return;
    if (!data.ClearGlp())
        ShowXErrorMessage(XERR_CHECKSUM, data.GetName().GetStr());
    else
        XWarningMessage(XWARN_CHECKSUM, data.GetName().GetStr());
}

XParam SingleImageDoc::ReceiveCommand(int cmd, XParam param, XData* data)
{
    switch (cmd) {
    case 2:
    case 1120: {
        SingleImagePart* part = GetSinglePart(data);
        if (!part) return 0;
        // The command number also selects which command the part creates. The result 1 says that a
        // part was there and the command was run, not how it ended.
        DoAndDelete(part->CreateImageCommand(cmd, 0));
        return 1;
    }
    // The acquisition hands over the address of its record.
    case 15:
        return CmdCreateImage(data, reinterpret_cast<void*>(param)) ? 1 : 0;
    case 16:
        return CmdSetImageData(data, reinterpret_cast<void*>(param)) ? 1 : 0;
    case 17:
        return CmdFinalizeImage(data, reinterpret_cast<void*>(param)) ? 1 : 0;
    case 18:
        return CmdSetImageInfo(data, reinterpret_cast<void*>(param)) ? 1 : 0;
    case 19:
        return CmdKillImageData(data) ? 1 : 0;
    default:
        return OutputDoc::ReceiveCommand(cmd, param, data);
    }
}

// ---------------------------------------------------------------- acquisition

bool SingleImageDoc::NewDoc(XData* data, void* bitmap, void*)
{
    return AcquireBitmap(data, bitmap, XID, AcquiredImage, m_naming);
}

bool SingleImageDoc::CmdCreateImage(XData* data, void* infoPointer)
{
    return AcquireTwainImage(data, infoPointer, XID, AcquiredImage, m_naming);
}

bool SingleImageDoc::CmdSetImageData(XData* data, void* strip)
{
    // The strip is passed on untouched; TransferStep gets the part, which may be null, and the
    // step to run on it.
    return ImageAcquisition::TransferStep(GetSinglePart(data), strip, [&](SingleImagePart& part) {
        return part.SetMemoryData(strip);
    });
}

bool SingleImageDoc::CmdFinalizeImage(XData* data, void* identity)
{
    if (!ImageAcquisition::TransferStep(GetSinglePart(data), identity, [&](SingleImagePart& part) {
            return part.FinalizeImage(identity);
        }))
        return false;
    // The evaluation is initialised as new only once the part has accepted the end of the
    // transfer; a failed step leaves it out.
    InitData(*data, INITDATA_NEW);
    return true;
}

bool SingleImageDoc::CmdSetImageInfo(XData* data, void* summary)
{
    SingleImagePart* part = GetSinglePart(data);
    // True means that there was a part and a record to hand over; what SetImageInfo returns is
    // dropped on purpose by the cast.
    if (!part || !summary) return false;
    (void)part->SetImageInfo(summary);
    return true;
}

bool SingleImageDoc::CmdKillImageData(XData* data)
{
    SingleImagePart* part = GetSinglePart(data);
    if (!part) return false;
    // The file written so far goes with the image.
    if (part->GetFileAccess()) (void)part->GetFileAccess()->Close(true);
    // True also when no file was open: the result tells only whether the evaluation has a part.
    return true;
}
