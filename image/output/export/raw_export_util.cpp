/*
 * Turns the export settings of a grey image into the target's format information and the converter
 * that produces its lines. TargetFormatInfo settles bit depth, unit, size and orientation;
 * ChooseConverter then reads the sample depth from the format it is handed, so the format has to
 * be final before the converter is chosen. Both pass the conversion code through
 * EffectiveConversion, so an unknown code means "no conversion" to each of them alike.
 */
#include "image/output/export/raw_export_util.h"

#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "image/display/histogram.h"
#include "image/output/export/raw_export_converter.h"

#include <algorithm>
#include <memory>

namespace RawExportUtil {

short EffectiveConversion(short conversion)
{
    return (conversion >= 0 && conversion <= 7) || conversion == 9 ? conversion : short(0);
}

void AutomaticRange(const GrayScaleImage& image, int32_t& lower, int32_t& upper)
{
    // Set before the first return, so the caller gets 0, 0 even when the image has no raw data.
    lower = upper = 0;
    std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    if (!raw) return;
    const Histogram& h = raw->GetHistogram();
    const int32_t n = h.GetLevels();
    int32_t first = 0, last = n - 1;
    // The bound is tested before the level is read, so an empty histogram ends with first == n
    // instead of reading past it. Counts of 0, 0, 5, 0, 3, 0 give first 2 and last 4.
    while (first < n && h[first] == 0)
        ++first;
    while (last > first && h[last] == 0)
        --last;
    if (first >= n) return;
    lower = first;
    upper = last;
}

ImageFormatInfo TargetFormatInfo(const GrayScaleImage& image, const ImageFileAccess& target,
                                 const ImageExportParameter& parameter)
{
    const SmartLoadableFromLibrary<ImageFileAccess>& source = image.GetFileAccess();
    ImageFormatInfo info = target.GetFormatInfo();
    info.SetIsSigned(false);
    // The verified flag is only cleared in this function, never set: it survives just when the
    // target's own information had it and no later step changes the pixels.
    if (!source->IsCompatibleFormat(target.GetFormatDescription())) info.SetIsVerified(false);
    const short conversion = EffectiveConversion(parameter.GetConversion());
    if (conversion != 0) {
        info.SetIsVerified(false);
        const short bits = parameter.GetBitsPerPixel();
        info.SetBitsPerSample(bits);
        // A sample count of 0 is taken as 1, so the pixel never gets 0 bits; 16 bits with 3
        // samples give 48.
        info.SetBitsPerPixel(short(bits * std::max<short>(info.GetSamplesPerPixel(), 1)));
        if (parameter.GetSignal() == 2 && bits == 32)
            info.SetPhotometric(8);
        else
            info.SetUnit(SV::String("QL"));
    }
    // The signal setting alone changes pixel values: with signal 1 even conversion 0 goes through
    // an inverting CopyConverter.
    if (parameter.GetSignal() != 0) info.SetIsVerified(false);
    if (parameter.GetRespectOrientation()) {
        std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
        int32_t w = raw ? raw->GetDataWidth() : info.GetWidth();
        int32_t h = raw ? raw->GetDataHeight() : info.GetHeight();
        // Bit 2 of the code exchanges the sides: 1000 x 600 is stored as 600 x 1000. As the size
        // then describes the turned image, the orientation fields are reset below; otherwise the
        // file would announce a turn already made.
        if (image.GetRotOp() & 2) std::swap(w, h);
        info.SetWidth(w);
        info.SetHeight(h);
        info.SetRotation(0);
        info.SetFlipped(false);
        info.SetRotOp(0);
    }
    return info;
}

ImageDataConverter* ChooseConverter(const GrayScaleImage& image, const ImageFormatInfo& target,
                                    const ImageExportParameter& parameter)
{
    const ImageFormatInfo& sourceInfo = image.GetFileAccess()->GetFormatInfo();
    const PixelCodec source(sourceInfo, false);
    // Inversion belongs to the target codec, so the level mappings below are worked out without
    // regard to it.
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
        // The shift is the difference in depth: 16 to 8 bits shifts right by 8, 8 to 16 bits left
        // by 8.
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
        // The smaller size bounds the loop, as the display table and the converter's table may
        // differ in length. Entries beyond it keep what the constructor put there.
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
        // The top level n - 1 is kept out of the upper end, as in case 5: with 256 levels, 255
        // becomes 254.
        if (hi >= n - 1) hi = n - 2;
        return activityTable(lo, hi);
    }
    case 7: {
        int32_t lo = LowerActivityIndex(activities, parameter.GetLowerActivity());
        int32_t hi = UpperActivityIndex(activities, parameter.GetUpperActivity());
        // The searches can return n or -1 when no level matches. With n = 256, 256 becomes 254 and
        // -1 becomes 0. The limit of 0 is applied last, so a table of fewer than two levels still
        // gives index 0 and not a negative one.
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

SV::String ExtensionOf(const SV::String& file)
{
    const std::string name = file.StdString();
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    // A point before the last separator belongs to a folder: "data.v2/scan" has no extension,
    // while "scan.tar.gz" gives "gz".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return SV::String();
    return SV::String(name.substr(dot + 1).c_str());
}

SV::String ActiveName(const SmartLoadableFromLibrary<ImageFileAccess>& target)
{
    return target ? target->GetFileInfo().GetActiveFileName() : SV::String();
}

void Discard(SmartLoadableFromLibrary<ImageFileAccess>& target)
{
    if (target) (void)target->Close(true);
}

} // namespace RawExportUtil
