#include "modules/grey-image/image_doc_export.h"

#include "base/persist/xerror.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "gui/gdi_util.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/histogram.h"
#include "image/output/export/dib_export_command.h"
#include "modules/grey-image/dlg_raw_export.h"
#include "modules/grey-image/image_dib_export_creator.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"
#include "modules/grey-image/raw_export_converter.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <memory>

namespace {

constexpr uint16_t kWriteMode = 3;

// The text behind the last point of a file name.
SV::String ExtensionOf(const SV::String& file)
{
    const std::string name = file.StdString();
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return SV::String();
    return SV::String(name.substr(dot + 1).c_str());
}

SV::String ActiveName(const SmartLoadableFromLibrary<ImageFileAccess>& target)
{
    return target ? target->GetFileInfo().GetActiveFileName() : SV::String();
}

// Ends a write that failed: the temporary files go, the file that was
// there before stays.
void Discard(SmartLoadableFromLibrary<ImageFileAccess>& target)
{
    if (target) target->Close(true);
}

} // namespace

// ---------------------------------------------------------------- save as

ImageSaveAsCommand::ImageSaveAsCommand(XData* data, ImageDocData* image,
                                       const SmartLoadableFromLibrary<ImageFileAccess>& target,
                                       const SV::String& file)
    : XCommand(*data), m_image(image), m_target(target), m_file(file)
{
}

ImageSaveAsCommand::~ImageSaveAsCommand() = default;

bool ImageSaveAsCommand::DoAction()
{
    XERROR error = XERR_NONE;
    const SmartLoadableFromLibrary<ImageFileAccess>& source = m_image->GetFileAccess();
    if (!m_target || !source) error = XERR_MEMORY;
    if (!error) {
        m_target->SetFileInfo(source->GetFileInfo());
        ImageFormatInfo info = m_target->GetFormatInfo();
        const short r = m_image->GetRotOp();
        info.SetRotation(short((r / 2) * 90));
        info.SetFlipped((r & 1) != 0);
        info.SetRotOp(r);
        info.SetLowerLevel(m_image->GetDisplayData().GetLowerLevel());
        info.SetUpperLevel(m_image->GetDisplayData().GetUpperLevel());
        m_target->SetFormatInfo(info);
        error = m_target->Open(SV::DirEntry(m_file), kWriteMode, false);
        if (!error) {
            error = m_image->SaveImage(m_target);
            if (!error)
                error = m_target->Close(false);
            else
                Discard(m_target);
        }
    }
    if (!error) {
        // The previous raw data live until every extension has let go.
        std::shared_ptr<GrayScaleImageRawData> previous = m_image->GetImageRawData();
        error = m_image->SetFileAccess(m_target);
        if (!error) {
            XData& data = GetData();
            if (XApp* app = XApp::Get())
                app->MsgToAll(ImageDoc::XID, 1005, reinterpret_cast<XParam>(previous.get()), &data);
            data.SetRawDataName(m_target->GetFileInfo().GetActiveFileName(), true);
            data.SetRawDataFormat(m_target->GetFormatDescription().GetName());
            data.SetRawDataTimeStamp(m_target->GetFileInfo().GetImageTimeStamp());
            data.ClearNewMaster();
            return true;
        }
    }
    const SV::String name = ActiveName(m_target);
    m_target = SmartLoadableFromLibrary<ImageFileAccess>();
    XErrorMessage(error, name.GetStr());
    return false;
}

// ---------------------------------------------------------------- export as

ImageExportAsCommand::ImageExportAsCommand(XData* data, ImageDocData* image,
                                           const SmartLoadableFromLibrary<ImageFileAccess>& target,
                                           const SV::String& file, ImageExportParameter& parameter)
    : XCommand(*data), m_image(image), m_target(target), m_file(file), m_parameter(&parameter)
{
}

ImageExportAsCommand::~ImageExportAsCommand() = default;

bool ImageExportAsCommand::AskExportSettings()
{
    const SmartLoadableFromLibrary<ImageFileAccess>& source = m_image->GetFileAccess();
    const ImageFormatDescription& format = m_target->GetFormatDescription();
    if (source->GetFormatInfo().HasSomeFlags(ImageFormatInfo::FORMAT_CALIBRATED) &&
        format.HasLUT()) {
        if (!source->IsConvertableFormat(format)) return false;
        m_parameter->SetBitsPerPixel(source->GetFormatInfo().GetBitsPerPixel());
        m_parameter->SetRespectOrientation(true);
        m_parameter->SetSignal(2);
        m_parameter->SetConversion(0);
        return true;
    }
    m_parameter->SetRespectOrientation(true);
    XApp* app = XApp::Get();
    XDocument* document = app ? app->XDocAtXId(ImageDoc::XID) : nullptr;
    SV::ResMgr* previous = document ? document->SetResManager() : nullptr;
    std::unique_ptr<DlgRawExport> dialog(
        new DlgRawExport(app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr));
    if (document) SV::Resource::SetResManager(previous);
    dialog->SetData(*m_parameter, *m_image, format);
    GdiUtil::CenterOnParent(*dialog);
    if (dialog->Execute() != 1) return false;
    dialog->GetData(*m_parameter, *m_image, format);
    return true;
}

bool ImageExportAsCommand::DoAction()
{
    XERROR error = XERR_NONE;
    const SmartLoadableFromLibrary<ImageFileAccess>& source = m_image->GetFileAccess();
    std::shared_ptr<GrayScaleImageRawData> raw = m_image->GetImageRawData();
    if (!m_target || !source || !raw || !raw->GetRawAccess()) error = XERR_MEMORY;
    if (!error) {
        if (!AskExportSettings()) {
            m_target = SmartLoadableFromLibrary<ImageFileAccess>();
            return false;
        }
        m_target->SetFileInfo(source->GetFileInfo());
        m_target->SetFormatInfo(RawExportUtil::TargetFormatInfo(*m_image, *m_target, *m_parameter));
        error = m_target->Open(SV::DirEntry(m_file), kWriteMode, false);
    }
    if (!error) {
        const ImageFormatInfo& target = m_target->GetFormatInfo();
        ImageDataConverter* converter =
            RawExportUtil::ChooseConverter(*m_image, target, *m_parameter);
        const short op = m_parameter->GetRespectOrientation() ? m_image->GetRotOp() : short(0);
        std::unique_ptr<ConverterAccess> access(
            new ConverterAccess(*raw->GetRawAccess(), target.GetBytesPerPixel(), op, converter));
        error = access->valid() ? m_image->ExportImage(m_target, *access) : XERR_MEMORY;
        access.reset();
        if (!error)
            error = m_target->Close(false);
        else
            Discard(m_target);
    }
    if (!error) return true;
    const SV::String name = ActiveName(m_target);
    m_target = SmartLoadableFromLibrary<ImageFileAccess>();
    XErrorMessage(error, name.GetStr());
    return false;
}

// ---------------------------------------------------------------- the pieces

namespace RawExportUtil {

short EffectiveConversion(short conversion)
{
    return (conversion >= 0 && conversion <= 7) || conversion == 9 ? conversion : short(0);
}

void AutomaticRange(const ImageDocData& image, int32_t& lower, int32_t& upper)
{
    lower = upper = 0;
    std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    if (!raw) return;
    const Histogram& h = raw->GetHistogram();
    const int32_t n = h.GetLevels();
    int32_t first = 0, last = n - 1;
    while (first < n && h[first] == 0)
        ++first;
    while (last > first && h[last] == 0)
        --last;
    if (first >= n) return;
    lower = first;
    upper = last;
}

ImageFormatInfo TargetFormatInfo(const ImageDocData& image, const ImageFileAccess& target,
                                 const ImageExportParameter& parameter)
{
    const SmartLoadableFromLibrary<ImageFileAccess>& source = image.GetFileAccess();
    ImageFormatInfo info = target.GetFormatInfo();
    info.SetIsSigned(false);
    if (!source->IsCompatibleFormat(target.GetFormatDescription())) info.SetIsVerified(false);
    const short conversion = EffectiveConversion(parameter.GetConversion());
    if (conversion != 0) {
        info.SetIsVerified(false);
        const short bits = parameter.GetBitsPerPixel();
        info.SetBitsPerSample(bits);
        info.SetBitsPerPixel(short(bits * std::max<short>(info.GetSamplesPerPixel(), 1)));
        if (parameter.GetSignal() == 2 && bits == 32)
            info.SetPhotometric(8);
        else
            info.SetUnit(SV::String("QL"));
    }
    if (parameter.GetSignal() != 0) info.SetIsVerified(false);
    if (parameter.GetRespectOrientation()) {
        std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
        int32_t w = raw ? raw->GetDataWidth() : info.GetWidth();
        int32_t h = raw ? raw->GetDataHeight() : info.GetHeight();
        if (image.GetRotOp() & 2) std::swap(w, h);
        info.SetWidth(w);
        info.SetHeight(h);
        info.SetRotation(0);
        info.SetFlipped(false);
        info.SetRotOp(0);
    }
    return info;
}

ImageDataConverter* ChooseConverter(const ImageDocData& image, const ImageFormatInfo& target,
                                    const ImageExportParameter& parameter)
{
    const ImageFormatInfo& sourceInfo = image.GetFileAccess()->GetFormatInfo();
    const PixelCodec source(sourceInfo, false);
    const PixelCodec sink(target, parameter.GetSignal() == 1);
    std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    const SmartActivityLookUp activities = raw ? raw->GetActivityLookUp() : SmartActivityLookUp();
    const int32_t n = activities.GetCount();
    auto activityTable = [&](int32_t lo, int32_t hi) -> ImageDataConverter* {
        auto* c = new LookUpTableConverter(source, sink);
        c->FillFromActivities(activities, lo, hi);
        return c;
    };
    switch (EffectiveConversion(parameter.GetConversion())) {
    case 1: {
        const int b = target.GetBitsPerSample(), c = sourceInfo.GetBitsPerSample();
        if (b < c) return new ShiftRightConverter(source, sink, c - b);
        if (c < b) return new ShiftLeftConverter(source, sink, b - c);
        return nullptr;
    }
    case 2: {
        int32_t lo = 0, hi = 0;
        AutomaticRange(image, lo, hi);
        return new LevelRangeReducer(source, sink, lo, hi);
    }
    case 3:
        return new LevelRangeReducer(source, sink, parameter.GetLowerLevel(),
                                     parameter.GetUpperLevel());
    case 4: {
        auto* c = new LookUpTableConverter(source, sink);
        const TransferLookUp& display = image.GetTransferLookUp();
        const int32_t count = std::min<int32_t>(display.GetSize(), int32_t(c->Table().size()));
        for (int32_t i = 0; i < count; ++i)
            c->Table()[size_t(i)] = display[i];
        return c;
    }
    case 5:
        return activityTable(0, n - 2);
    case 6: {
        int32_t lo = 0, hi = 0;
        AutomaticRange(image, lo, hi);
        if (hi >= n - 1) hi = n - 2;
        return activityTable(lo, hi);
    }
    case 7: {
        int32_t lo = LowerActivityIndex(activities, parameter.GetLowerActivity());
        int32_t hi = UpperActivityIndex(activities, parameter.GetUpperActivity());
        lo = std::max(std::min(lo, n - 2), 0);
        hi = std::max(std::min(hi, n - 2), 0);
        // A range narrower than one level of a rising table: a step at its
        // lower index rather than an inverted ramp.
        if (activities.GetMonotony() == SmartActivityLookUp::RISING && lo > hi) hi = lo;
        return activityTable(lo, hi);
    }
    case 9:
        return new CopyActivityConverter(source, sink, activities);
    default:
        return parameter.GetSignal() == 1 ? new CopyConverter(source, sink) : nullptr;
    }
}

} // namespace RawExportUtil

// ---------------------------------------------------------------- the document's entry

bool ImageDoc::SaveDoc(XData& data, const SV::String& file, const SV::String& filter, bool saveAs)
{
    ImageDocData* image = GetImageDocData(&data);
    if (!image || !image->GetFileAccess()) return false;
    const SmartLoadableFromLibrary<ImageFileAccess>& source = image->GetFileAccess();
    // The extension chooses the format whatever its letter case.
    const SV::String extension = ExtensionOf(file);
    const ImageFormatDescription* format = nullptr;
    for (auto it = ImageFormatList::begin(); it != ImageFormatList::end() && !format; ++it)
        if (!extension.IsEmpty() && it->GetExtension().IEquals(extension)) format = &*it;
    SmartLoadableFromLibrary<ImageFileAccess> target;
    XERROR error = XERR_NONE;
    if (format && source->IsCompatibleFormat(*format)) {
        target =
            SmartLoadableFromLibrary<ImageFileAccess>(ImageFileAccess::Clone(source.get(), &error));
    } else {
        target = SmartLoadableFromLibrary<ImageFileAccess>(
            ImageFileAccess::Make(file, filter, &error, true));
        if (target) target->Copy(*source);
    }
    std::unique_ptr<XCommand> command;
    if (saveAs) {
        command.reset(new ImageSaveAsCommand(&data, image, target, file));
    } else {
        ChangeCurrentPath(XGetPath(file), 6);
        ChangeCurrentFilter(filter, 6);
        command.reset(new ImageExportAsCommand(&data, image, target, file, m_exportParameter));
    }
    return command->Do();
}

bool ImageDoc::ExportDoc(const XData& data, const SV::String& file, const SV::String& filter)
{
    if (filter.IEquals("VEXA Data Format")) return false;
    ImageDocData* image = GetImageDocData(&data);
    if (!image || !image->HasData()) return false;
    DIBExportToFileCommand command(const_cast<XData&>(data),
                                   new ImageDIBExportCreator(*image, m_dibExportParameter), file,
                                   filter);
    return command.Do();
}

int32_t ImageDoc::EditCopyContent(XEdit*)
{
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    ImageDocData* image = GetImageDocData(data);
    if (!image || !image->HasData()) return 0;
    DIBExportToClipboardCommand command(*data,
                                        new ImageDIBExportCreator(*image, m_dibExportParameter));
    command.Do();
    return 1;
}
