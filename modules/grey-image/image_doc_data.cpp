/*
 * Keeps the grey image of an evaluation in step with its file, its display settings, its stored
 * configuration and its output view. SetupImage derives palette, areas and pixel size from the
 * file access and raw data, and InitData runs it first before doing what new or imported data need
 * besides. Changes to the image or its settings are mostly passed on through UpdateChanges, whose
 * flags say what to renew. An acquired image is filled by SetMemoryData strip by strip and
 * completed by FinalizeImage; m_nextStripLine carries the expected line from one strip to the
 * next.
 */
#include "modules/grey-image/image_doc_data.h"

#include "base/param/parameter_collection.h"
#include "base/persist/load_list.h"
#include "base/persist/property_list.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/x_ids.h"
#include "image/access/image_file_access.h"
#include "image/display/histogram.h"
#include "image/display/image_areas.h"
#include "image/display/image_view_storage.h"
#include "image/output/files/image_acquisition.h"
#include "image/output/info/image_attributes.h"
#include "image/output/overlays/setup_image_overlays_command.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_win.h"
#include "modules/grey-image/twain_transfer.h"
#include "overlay/commands/overlay_menu_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

namespace {

// The palette marks over-exposed pixels magenta, under-exposed dark green.
const SV::Color kOverexposed(0xFFFF, 0, 0xFFFF);
const SV::Color kUnderexposed(0, 0x8000, 0);

} // namespace

// ---------------------------------------------------------------- output interface

GrayScaleImageDocInterface::GrayScaleImageDocInterface(OutputView& view, const GrayScaleData& data)
    : GrayScaleImageOutputInterface(view, data)
{
}

GrayScaleImageDocInterface::~GrayScaleImageDocInterface() = default;

void GrayScaleImageDocInterface::SetupImage(short rotOp, XData* data)
{
    m_xdata = data;
    SetViewOrientation(*this, rotOp);
}

// ---------------------------------------------------------------- evaluation data

ImageDocData::ImageDocData(ImageDoc* document, short id, XData* data)
    : SingleImagePart(document, id, data)
{
    // The part passes itself twice, as the view to draw in and as the grey-scale data to draw.
    SetOutputInterface(std::make_shared<GrayScaleImageDocInterface>(*this, *this));
}

ImageDocData::~ImageDocData() = default;

ImageDoc* ImageDocData::GetImageDoc() const
{
    return dynamic_cast<ImageDoc*>(GetExtension());
}

// Null when no interface is set or it is of another type, so callers test the result before using
// it.
std::shared_ptr<GrayScaleImageDocInterface> ImageDocData::getImageOutputInterface() const
{
    return std::dynamic_pointer_cast<GrayScaleImageDocInterface>(m_interface);
}

// Raw data that exists but is not valid counts as no data.
bool ImageDocData::HasData() const
{
    return m_rawData && m_rawData->IsValid();
}

// Loading and saving share this list, so the view storage and the print parameter under 40
// describe the stored form of the part.
void ImageDocData::Registrate(XLoadList* list, short access, void*)
{
    if (!list) return;
    ImageViewStorage::Registrate(*list, access, *this, m_overlayRotation, m_resolution,
                                 m_interpretation);
    m_printParameter.Registrate(40, list, access);
}

// Does nothing until both the file access and the raw data are there. The output interface comes
// last, when palette, areas and pixel size are already those of this image.
void ImageDocData::SetupImage()
{
    if (!m_fileAccess || !m_rawData) return;
    m_palette = m_displayData.BuildPalette(true, kOverexposed, kUnderexposed);
    const int64_t w = m_rawData->GetDataWidth(), h = m_rawData->GetDataHeight();
    m_output.SetFullAreas(ImageRect(w, h), OuterRect(w, h));
    m_output.SetPixelSize(m_fileAccess->GetFormatInfo().GetPixelSize().Width());
    UpdateChanges(UPDATE_LOOKUP | UPDATE_RESOLUTION);
    if (auto i = getImageOutputInterface()) i->SetupImage(m_overlayRotation, GetXData());
}

void ImageDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    SetupImage();
    if (!HasData()) return;
    // An imported evaluation may bring a raw area that is not the whole of this image; only then
    // is the view zoomed to show everything.
    if (access == INITDATA_IMPORTED) {
        UpdateChanges(UPDATE_LOOKUP | UPDATE_RESOLUTION | UPDATE_HISTOGRAM);
        const int64_t w = m_rawData->GetDataWidth(), h = m_rawData->GetDataHeight();
        if (!(GetRawDataRect() == ImageRect(w, h)) && m_interface) m_interface->ZoomAll();
    } else if (access == INITDATA_NEW) {
        data.SetRawDataDigest(m_fileAccess->GetFileInfo().GetImageDigest());
        UpdateChanges(0x3F);
    }
}

// Only the overlays are dropped; the image and its display settings stay.
void ImageDocData::ResetData()
{
    GetOverlayManager().Reset();
}

// Takes display settings, print parameter and overlays from another evaluation's image, not its
// pixels. The interpretation goes back to -1, meaning none stored, even when the source turns out
// to have no image and nothing else is taken.
void ImageDocData::ImportData(const XData& source)
{
    m_interpretation = -1;
    auto* other = dynamic_cast<ImageDocData*>(source.GetDocData(ImageDoc::XID));
    if (!other || !other->HasData() || !GetXData()) return;
    ImportDisplay(*other, kOverexposed, kUnderexposed);
    // The overlays come under this image's own orientation.
    m_overlayRotation = GetRotOp();
    UpdateChanges(UPDATE_LOOKUP | UPDATE_RESOLUTION);
    m_printParameter = other->m_printParameter;
    ImportOverlays(*other);
}

void ImageDocData::AddProperties(PropertyList& list, XData::PROPERTY kind) const
{
    if (!m_fileAccess) return;
    if (kind == 3) list.AddTitle(SV::String("Image"));
    m_fileAccess->AddProperties(list, ImageFileAccess::PROPERTY(short(kind)));
}

// Only command 20 is handled. With bit 0x1000 the window alone is updated, and the other flags are
// not looked at; without it the flags go to UpdateChanges as they are, for example 0x3F. The
// answer is 1 even if there is no window to update.
XParam ImageDocData::ReceiveCommand(int cmd, XParam flags, XData*)
{
    if (cmd != 20) return 0;
    if (flags & 0x1000) {
        if (GetXData())
            if (auto* window = dynamic_cast<ImageDocWin*>(GetXData()->GetDocWindow(ImageDoc::XID)))
                window->UpdateChanges(1);
    } else {
        UpdateChanges(flags);
    }
    return 1;
}

// Reads the settings into a copy and hands it over in one SetDisplayData call, so the view does
// not pass through half-read states. Each key has a default for a configuration that lacks it.
// When ReadPrintSettings returns false, the display settings are left as they are.
void ImageDocData::ReadConfig(short id)
{
    if (!ReadPrintSettings(m_printParameter, id)) return;
    XAppExtension* ext = GetExtension();
    ImageDisplayData d = m_displayData;
    d.SetDistanceUnit(
        XUnit::GetUnitType(ext->ReadKey(SV::String("DisplayParameter.DistanceUnit"), "pixel")));
    // The angle table knows the degree by its sign; the default word and
    // any text it does not know stand for degrees.
    short angle =
        XUnit::GetUnitType(ext->ReadKey(SV::String("DisplayParameter.AngleUnit"), "degree"));
    d.SetAngleUnit(angle != 0 ? angle : short(XUNIT_DEGREE));
    d.SetShowOverExposed(ext->ReadKey(SV::String("DisplayParameter.ShowOverexposed"), short(1)));
    d.SetShowUnderExposed(ext->ReadKey(SV::String("DisplayParameter.ShowUnderExposed"), short(0)));
    d.SetPaletteIndex(ext->ReadKey(SV::String("DisplayParameter.Palette"), short(0)));
    d.SetPaletteInverted(ext->ReadKey(SV::String("DisplayParameter.PaletteInverted"), short(0)));
    d.SetAutoContrast(ext->ReadKey(SV::String("DisplayParameter.AutoLevel"), short(1)));
    d.SetActiveTransferIndex(ext->ReadKey(SV::String("DisplayParameter.TransferCurve"), short(0)));
    const double gamma = ext->ReadKey(SV::String("DisplayParameter.TransferGamma"), 1.0);
    d.SetGamma(gamma);
    // Goes to the curve chosen by TransferCurve, so the active index has to be set before this
    // line.
    d.GetActiveTransferFunction().SetGamma(gamma);
    const bool autoRange = ext->ReadKey(SV::String("DisplayParameter.AutoRange"), short(1)) != 0;
    double low = 0.0, high = 1.0;
    if (autoRange) {
        d.SetAutoRange();
    } else {
        low = ext->ReadKey(SV::String("DisplayParameter.RangeLow"), 0.0);
        high = ext->ReadKey(SV::String("DisplayParameter.RangeHigh"), 1.0);
        // The range as levels of this image: the settings keep it relative.
        const int64_t n = d.GetHistogram() ? int64_t(d.GetHistogram()->GetLevels()) : 0;
        // With 256 levels, 0.25 and 0.75 become 63.75 and 191.25, rounded to levels 64 and 191.
        // Without a histogram, or with a pair out of order or outside 0 to 1, no levels are set
        // here.
        if (n >= 2 && low >= 0.0 && high <= 1.0 && low < high) {
            d.SetLowerLevel(int32_t(std::llround(low * double(n - 1))));
            d.SetUpperLevel(int32_t(std::llround(high * double(n - 1))));
        }
        // The fractions follow the levels, so that the copy holds 0.25 as it was read and not the
        // rounded 64/255.
        d.ClearAutoRange();
        d.SetRelativeRangeLow(low);
        d.SetRelativeRangeHigh(high);
    }
    // Taking the settings over keeps the automatic range on while the levels
    // stay the same: switch it off first when the settings want a fixed one.
    if (!autoRange && m_displayData.IsAutoRange()) m_displayData.ClearAutoRange();
    SetDisplayData(d);
    if (!autoRange) {
        // Set once more on the member itself, after SetDisplayData, so the fractions from the
        // configuration are the ones that remain.
        m_displayData.SetRelativeRangeLow(low);
        m_displayData.SetRelativeRangeHigh(high);
    }
    m_interpretation = ext->ReadKey(SV::String("Interpretation"), short(-1));
    // A missing key reads as -1 and leaves the interpretation of the data alone.
    if (m_interpretation >= 0) SetDataInterpretation(m_interpretation);
}

// The counterpart of ReadConfig: key names and value types must match there, or a setting falls
// back to its default at the next read. The range is written as fractions, which lets it fit an
// image with another number of levels.
void ImageDocData::WriteConfig(short id) const
{
    if (!WritePrintSettings(m_printParameter, id)) return;
    XAppExtension* ext = GetExtension();
    const ImageDisplayData& d = m_displayData;
    ext->WriteKey(SV::String("DisplayParameter.DistanceUnit"),
                  XUnit::GetUnitString(d.GetDistanceUnit()));
    ext->WriteKey(SV::String("DisplayParameter.AngleUnit"), XUnit::GetUnitString(d.GetAngleUnit()));
    ext->WriteKey(SV::String("DisplayParameter.ShowOverexposed"), short(d.GetShowOverExposed()));
    ext->WriteKey(SV::String("DisplayParameter.ShowUnderExposed"), short(d.GetShowUnderExposed()));
    ext->WriteKey(SV::String("DisplayParameter.Palette"), d.GetPaletteIndex());
    ext->WriteKey(SV::String("DisplayParameter.PaletteInverted"), short(d.IsPaletteInverted()));
    ext->WriteKey(SV::String("DisplayParameter.AutoLevel"), d.GetAutoContrast());
    ext->WriteKey(SV::String("DisplayParameter.AutoRange"), short(d.IsAutoRange()));
    ext->WriteKey(SV::String("DisplayParameter.RangeLow"), d.GetRelativeRangeLow());
    ext->WriteKey(SV::String("DisplayParameter.RangeHigh"), d.GetRelativeRangeHigh());
    ext->WriteKey(SV::String("DisplayParameter.TransferCurve"), d.GetActiveTransferIndex());
    ext->WriteKey(SV::String("DisplayParameter.TransferGamma"), d.GetGamma());
    const short interpretation = GetDataInterpretation();
    // The value 4 is not written; a key that was never written then reads back as -1.
    if (interpretation != 4) ext->WriteKey(SV::String("Interpretation"), interpretation);
}

// ---------------------------------------------------------------- memory transfer

XERROR ImageDocData::SetMemoryData(void* stripPointer)
{
    // Copies one strip of a memory transfer into the raw data. All checks come before the first
    // line is copied, so a refused strip changes nothing.
    const auto* strip = static_cast<const TW_IMAGEMEMXFER*>(stripPointer);
    if (!strip || !m_rawData || !m_rawData->IsValid() || !m_fileAccess) return XERR_OPERATION;
    // Only strips that start at the left edge are taken; a tile further right would need its
    // columns placed within the line.
    if (strip->XOffset != 0) return XERR_FAILED;
    // Compressed strips would be copied as if they were pixels.
    if (strip->Compression != 0) return XERR_BADFORMAT;
    const int64_t height = m_rawData->GetDataHeight();
    const int64_t rows = strip->Rows, first = strip->YOffset, rowBytes = strip->BytesPerRow;
    // An empty strip succeeds without a look at its buffer and does not move the expected line.
    if (rows == 0) return XERR_NONE;
    if (first + rows > height) return XERR_BADFORMAT;
    // The buffer must hold all rows in full, padding included: 64 rows of 300 bytes need 19200.
    if (rowBytes <= 0 || rowBytes * rows > int64_t(strip->Memory.Length) || !strip->Memory.TheMem)
        return XERR_BADFORMAT;
    // An image written to its file takes its lines in order.
    const bool inMemory = m_rawData->IsInMemory();
    if (!inMemory && first != m_nextStripLine) return XERR_BADFORMAT;
    const int64_t lineSize = m_fileAccess->GetFormatInfo().GetLineSize();
    if (lineSize <= 0) return XERR_BADFORMAT;
    // The larger of the two sizes, zero-filled: a short row leaves the rest
    // of the image line 0, a long row is cut to the line.
    std::vector<uint8_t> row;
    try {
        row.assign(size_t(std::max(rowBytes, lineSize)), 0);
    } catch (...) {
        return XERR_MEMORY;
    }
    const size_t copy = size_t(std::min(rowBytes, lineSize));
    const auto* bytes = static_cast<const uint8_t*>(strip->Memory.TheMem);
    for (int64_t r = 0; r < rows; ++r) {
        // The buffer is reused for each row; as the copied length never changes, the bytes behind
        // it keep their zeros.
        std::memcpy(row.data(), bytes + r * rowBytes, copy);
        const XERROR e = m_rawData->CopyLine(row.data(), int32_t(first + r));
        if (e != XERR_NONE) return e;
    }
    // Moves on only when every row of the strip has been taken; an error in CopyLine returns
    // before this.
    m_nextStripLine = first + rows;
    // The picture and the raw levels the view keeps for display changes are
    // of the image before these lines.
    if (auto i = getImageOutputInterface()) i->InvalidateDIB();
    return XERR_NONE;
}

XERROR ImageDocData::FinalizeImage(void* identityPointer)
{
    // Completes the raw data first and returns its error before the format information is touched.
    // The source's identity is then put into a copy of that information, which is set back as a
    // whole.
    const auto* identity = static_cast<const TW_IDENTITY*>(identityPointer);
    if (!m_rawData || !m_fileAccess) return XERR_OPERATION;
    const XERROR e = m_rawData->FinalizeRawData();
    if (e != XERR_NONE) return e;
    ImageFormatInfo info = m_fileAccess->GetFormatInfo();
    ImageAcquisition::SetSourceIdentity(info, identity);
    m_fileAccess->SetFormatInfo(info);
    // Only an image that does not live in memory clears the new-master state of its evaluation.
    if (!m_rawData->IsInMemory())
        if (XData* data = GetXData()) data->ClearNewMaster();
    return UpdateChanges(0x3F) ? XERR_NONE : XERR_MEMORY;
}

XERROR ImageDocData::SetImageInfo(void* summaryPointer)
{
    // A missing summary or file access is not an error: the description is extra, and the image
    // stands without it.
    const auto* summary = static_cast<const TwainImageSummary*>(summaryPointer);
    if (!summary || !m_fileAccess) return XERR_NONE;
    ImageFormatInfo info = m_fileAccess->GetFormatInfo();
    info.SetFlags(ImageAcquisition::ACQUIRED_FLAGS);
    ImageAcquisition::SetDetailsUnits(info, summary->units);
    // Other pixel types keep the photometric value and palette index the information already had;
    // for this one both follow the flavour, 1 for 1 and 0 for anything else.
    if (summary->pixelType == 1) {
        info.SetPhotometric(summary->pixelFlavour == 1 ? 1 : 0);
        info.SetPaletteIndex(summary->pixelFlavour == 1 ? 1 : 0);
    }
    info.SetIsVerified(true);
    info.SetManufactor(summary->manufacturer);
    info.SetDevice(summary->productName);
    info.SetOperator(ImageAcquisition::OperatorStamp());
    m_fileAccess->SetFormatInfo(info);
    // The units may have changed with the new description, so what depends on the resolution is
    // renewed.
    UpdateChanges(UPDATE_RESOLUTION);
    return XERR_NONE;
}
