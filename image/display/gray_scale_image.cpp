/*
 * Loads, copies, cuts and saves a grey-scale image and makes the pictures its view shows. Loading
 * and copying fill the raw data first, then call UpdateChanges, which derives palette, range,
 * histogram and look-up table from the format, and last give the view its full pixel area. For a
 * picture the output interface takes raw pixels through table and palette, and keeps the sampled
 * levels of the whole view and of the overview map between calls. SetDisplayData builds on this:
 * after a change of table or palette it drops only the finished picture, so the kept levels are
 * mapped again without new sampling.
 */
#include "image/display/gray_scale_image.h"

#include "base/persist/file_io.h"
#include "image/access/image_file_access.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/image_tools.h"
#include "platform/sv/dir_entry.h"

#include <cstdint>

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

namespace {

constexpr unsigned short kImageOpenRead = XFILE_READ | XFILE_DENYWRITE;

// How a palette kind and its inversion follow the display photometric.
struct KindMatch
{
    // Kind to look for. A kind with no entry in its row, such as 2, keeps both its number and its
    // inversion. The entry with -1 ends the search, as the rest of the 24 places is zero-filled.
    short from;
    // Kind to use instead, equal to from where only the inversion is set. Photometric 0, for
    // instance, turns kind 11 into 14 and sets the inversion, while photometric 2 turns 14 back
    // into 11.
    short to;
    bool inverted;
};

// Per photometric 0 to 3: kinds kept or changed, with the inversion set or
// cleared.
const KindMatch kMatches[4][24] = {
    {{0, 0, true},
     {14, 14, true},
     {15, 15, true},
     {16, 16, true},
     {1, 1, false},
     {8, 8, false},
     {9, 9, false},
     {10, 10, false},
     {11, 14, true},
     {12, 15, true},
     {13, 16, true},
     {5, 8, false},
     {6, 9, false},
     {7, 10, false},
     {-1, -1, false}},
    {{1, 1, true},
     {8, 8, true},
     {9, 9, true},
     {10, 10, true},
     {0, 0, false},
     {14, 14, false},
     {15, 15, false},
     {16, 16, false},
     {5, 8, true},
     {6, 9, true},
     {7, 10, true},
     {11, 14, false},
     {12, 15, false},
     {13, 16, false},
     {-1, -1, false}},
    {{1, 1, true},
     {11, 11, true},
     {12, 12, true},
     {13, 13, true},
     {0, 0, false},
     {5, 5, false},
     {6, 6, false},
     {7, 7, false},
     {14, 11, true},
     {15, 12, true},
     {16, 13, true},
     {8, 5, false},
     {9, 6, false},
     {10, 7, false},
     {-1, -1, false}},
    {{0, 0, true},
     {5, 5, true},
     {6, 6, true},
     {7, 7, true},
     {1, 1, false},
     {11, 11, false},
     {12, 12, false},
     {13, 13, false},
     {8, 5, true},
     {9, 6, true},
     {10, 7, true},
     {14, 11, false},
     {15, 12, false},
     {16, 13, false},
     {-1, -1, false}},
};

// Brings a level that was sign-extended from 16 bits back into the unsigned range: -1 becomes
// 65535 and -32768 becomes 32768. Levels from 0 up pass unchanged.
int32_t LowWord(int32_t level)
{
    return level < 0 ? int32_t(uint16_t(level)) : level;
}

} // namespace

// ---------------------------------------------------------------- output interface

GrayScaleImageOutputInterface::GrayScaleImageOutputInterface(OutputView& view,
                                                             const GrayScaleData& data)
    : SingleDIBViewInterface(view), m_data(&data)
{
}

GrayScaleImageOutputInterface::~GrayScaleImageOutputInterface() = default;

// Null without valid raw data or a valid table. Otherwise the picture comes from kept levels where
// the request qualifies, and directly from the raw data in the other cases. The method is const,
// so the kept levels it refreshes are mutable members.
PackedDIB* GrayScaleImageOutputInterface::CreateDIB(const LRect& pixels, const SRect& device,
                                                    short orientation) const
{
    const std::shared_ptr<GrayScaleImageRawData> raw = m_data->GetImageRawData();
    if (!raw || !raw->IsValid() || !m_data->GetTransferLookUp().IsValid()) return nullptr;
    // The whole view (its rebuild) and the overview map (the whole image)
    // keep their levels; bands of a scroll and other callers do not.
    Kept* kept = m_rebuilding ? &m_view : pixels == m_output->GetFullDataRect() ? &m_map : nullptr;
    // A null from KeptDIB is no failure of the request: the area may be too large to keep or could
    // not be sampled, and the direct stretch below then serves it.
    if (kept)
        if (PackedDIB* dib = KeptDIB(*kept, raw, pixels, device, orientation)) return dib;
    return raw->StretchDIB(pixels, device, m_data->GetPalette(), m_data->GetTransferLookUp(),
                           orientation);
}

// Makes the picture in two steps: SampleLevels reads the raw pixels at device size, and Map turns
// those levels into colours. Only the second step runs again while the request stays the same.
PackedDIB* GrayScaleImageOutputInterface::KeptDIB(Kept& kept,
                                                  const std::shared_ptr<GrayScaleImageRawData>& raw,
                                                  const LRect& pixels, const SRect& device,
                                                  short orientation) const
{
    // Levels of at most a 4K screen's pixels are kept (two bytes each).
    constexpr int64_t kMostKept = int64_t(4096) * 2160;
    const TransferLookUp& lookUp = m_data->GetTransferLookUp();
    // Raw data and access are compared by identity, not by pixel values, so pixels changed in
    // place need InvalidateDIB. Of the device rectangle only the size counts, not the position.
    // The table's size must match, but its contents may differ because Map reads them afresh. The
    // weak pointers keep no replaced image alive.
    const bool same = kept.levels.IsValid() && kept.raw.lock() == raw &&
                      kept.access.lock() == raw->GetRawAccess() && kept.pixels == pixels &&
                      kept.width == device.GetWidth() && kept.height == device.GetHeight() &&
                      kept.orientation == orientation && kept.levels.lookUpSize == lookUp.GetSize();
    if (!same) {
        // The old entry goes first, and the new key is written only after sampling succeeded. A
        // failed attempt therefore leaves an entry that matches no later request.
        kept = Kept();
        // The limit is 8,847,360 pixels, about 17.7 million bytes per kept entry. A 3840 by 2160
        // view is below it.
        if (int64_t(device.GetWidth()) * device.GetHeight() > kMostKept ||
            !raw->SampleLevels(pixels, device, lookUp, orientation, kept.levels))
            return nullptr;
        kept.raw = raw;
        kept.access = raw->GetRawAccess();
        kept.pixels = pixels;
        kept.width = device.GetWidth();
        kept.height = device.GetHeight();
        kept.orientation = orientation;
    }
    return kept.levels.Map(m_data->GetPalette(), lookUp);
}

// Sets the flag for the duration of the base call, so that a CreateDIB made from within it uses
// m_view. The former value is put back instead of false, which lets calls nest.
void GrayScaleImageOutputInterface::RebuildDIB()
{
    const bool was = m_rebuilding;
    m_rebuilding = true;
    SingleDIBViewInterface::RebuildDIB();
    m_rebuilding = was;
}

// For changed pixels or another image. The levels go before the base call, so nothing it sets off
// can still meet the old ones.
void GrayScaleImageOutputInterface::InvalidateDIB()
{
    m_view = Kept();
    m_map = Kept();
    SingleDIBViewInterface::InvalidateDIB();
}

// Calls the base version by name on purpose: the override above would throw away the kept levels
// too.
void GrayScaleImageOutputInterface::InvalidateColors()
{
    SingleDIBViewInterface::InvalidateDIB();
}

// ---------------------------------------------------------------- image

GrayScaleImage::GrayScaleImage()
{
    // The image is passed twice, as the view and as the data. The interface holds plain references
    // to it, so whoever shares it through GetOutputInterface must not use it after the image is
    // gone.
    m_interface = std::make_shared<GrayScaleImageOutputInterface>(*this, *this);
}

GrayScaleImage::~GrayScaleImage() = default;

// Makes and opens an access for the file, then hands over to the other LoadImage. When no access
// can be made and no reason was given, the result is XERR_MEMORY.
XERROR GrayScaleImage::LoadImage(const SV::String& file, const SV::String& format, bool keepDisplay)
{
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(file, format, &error, false));
    if (!access) return error != XERR_NONE ? error : XERR_MEMORY;
    const XERROR e = access->Open(SV::DirEntry(file), kImageOpenRead, false);
    if (e != XERR_NONE) return e;
    return LoadImage(access, keepDisplay);
}

// With keepDisplay the present range, palette kind and orientation stay, and only what depends on
// the new pixels and format is renewed. Without it the format decides them as well.
XERROR GrayScaleImage::LoadImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                 bool keepDisplay)
{
    // Display settings kept from an evaluation file must name a curve.
    if (keepDisplay && !m_displayData.HasActiveTransferFunction()) return XERR_BADDATA;
    const XERROR e = LoadRawData(access);
    if (e != XERR_NONE) return e;
    int32_t bits = 0;
    if (!keepDisplay) {
        m_output.SetRotOp(access->GetFormatInfo().GetRotOp());
        bits = UPDATE_PALETTE | UPDATE_RESOLUTION | UPDATE_RANGE | UPDATE_HISTOGRAM | UPDATE_KIND;
    } else {
        if (m_displayData.GetActiveTransferFunction().HasGamma())
            m_displayData.SetGamma(m_displayData.GetLoadedGamma());
        // Kept levels may be negative where a 16-bit value was stored signed. They are corrected
        // before UpdateChanges fills the table from them.
        if (m_displayData.GetLowerLevel() < 0)
            m_displayData.SetLowerLevel(LowWord(m_displayData.GetLowerLevel()));
        if (m_displayData.GetUpperLevel() < 0)
            m_displayData.SetUpperLevel(LowWord(m_displayData.GetUpperLevel()));
        bits = UPDATE_PALETTE | UPDATE_RESOLUTION | UPDATE_HISTOGRAM;
    }
    if (!UpdateChanges(bits)) return XERR_MEMORY;
    // The corners are inclusive: a width of 100 gives 0 to 99. A zero width or height gives EMPTY
    // instead of -1.
    const int32_t w = m_rawData->GetDataWidth(), h = m_rawData->GetDataHeight();
    const LRect full(0, 0, w > 0 ? w - 1 : LRect::EMPTY, h > 0 ? h - 1 : LRect::EMPTY);
    m_output.SetFullAreas(full, full);
    return XERR_NONE;
}

// The order of the steps matters: the kind must be settled before the palette is built, and range
// and histogram must be in the settings before the table is filled at the end.
bool GrayScaleImage::UpdateChanges(int32_t bits)
{
    if (!m_rawData || !m_fileAccess) return false;
    const ImageFormatInfo& f = m_fileAccess->GetFormatInfo();
    if (bits & UPDATE_KIND) {
        // The header numbers kinds 0 and 1 the other way round from the display settings. Other
        // values than 0, 1 and 2 leave the present kind.
        switch (f.GetPaletteIndex()) {
        case 0:
            m_displayData.SetPaletteIndex(1);
            break;
        case 1:
            m_displayData.SetPaletteIndex(0);
            break;
        case 2:
            m_displayData.SetPaletteIndex(2);
            break;
        default:
            break;
        }
        const short p = m_rawData->GetPhotometric();
        if (p >= 0 && p <= 3) {
            const short kind = m_displayData.GetPaletteIndex();
            // The first match wins. A header index of 0 has become kind 1 above: photometric 0
            // then clears its inversion, and photometric 1 sets it.
            for (const KindMatch& m : kMatches[p]) {
                if (m.from < 0) break;
                if (m.from != kind) continue;
                if (m.to != kind) m_displayData.SetPaletteIndex(m.to);
                m_displayData.SetPaletteInverted(m.inverted);
                break;
            }
        }
    }
    if (bits & UPDATE_PALETTE) {
        m_transferLookUp.Resize(f.GetLevels());
        if (!m_transferLookUp.IsValid()) return false;
        m_palette = m_displayData.BuildPalette(true, OverflowColor(), UnderflowColor());
        // A resized table has to be filled again, so this bit is added even when the caller did
        // not ask for it.
        bits |= UPDATE_LOOKUP;
    }
    if (bits & UPDATE_RESOLUTION) {
        SetFormatResolution();
        const DSize size = f.GetPixelSize();
        m_viewResolution = ResUnit(m_displayData.GetDistanceUnit(), size.Width(), size.Height());
        m_output.SetPixelSize(size.Width());
    }
    // An upper level of 0 or less in the header counts as no range, and the present levels stay.
    if ((bits & UPDATE_RANGE) && !m_displayData.IsAutoRange() && f.GetUpperLevel() > 0) {
        m_displayData.SetLowerLevel(f.GetLowerLevel());
        m_displayData.SetUpperLevel(f.GetUpperLevel());
    }
    if (bits & UPDATE_HISTOGRAM) m_displayData.SetHistogram(&m_rawData->GetHistogram());
    if (bits & UPDATE_LOOKUP) {
        if (!m_transferLookUp.IsValid()) return false;
        m_displayData.BuildTransferLookUp(m_transferLookUp);
    }
    return true;
}

// The new raw data replaces the old only after the copy succeeded, whereas the file access is
// replaced at once, even if the call then fails.
XERROR GrayScaleImage::CopyImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                 const ImageRawAccess& source)
{
    m_fileAccess = access;
    if (!access) return XERR_MEMORY;
    std::shared_ptr<GrayScaleImageRawData> raw = GrayScaleImageRawData::Create(access.get());
    if (!raw) return XERR_MEMORY;
    const XERROR e = raw->CopyRawData(access, source);
    if (e != XERR_NONE) return e;
    m_rawData = raw;
    // 0x3F is the sum of the six Update bits, so everything is derived anew from the new format.
    if (!UpdateChanges(0x3F)) return XERR_MEMORY;
    const int32_t w = m_rawData->GetDataWidth(), h = m_rawData->GetDataHeight();
    const LRect full(0, 0, w > 0 ? w - 1 : LRect::EMPTY, h > 0 ? h - 1 : LRect::EMPTY);
    m_output.SetFullAreas(full, full);
    return XERR_NONE;
}

XERROR GrayScaleImage::CopyImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                 const GrayScaleImage& source, const LRect& area)
{
    m_fileAccess = access;
    if (!source.m_rawData || !source.m_rawData->GetRawAccess()) return XERR_BADFORMAT;
    m_displayData = source.m_displayData;
    // With auto range off, UpdateChanges takes the header's range if there is one and otherwise
    // leaves the source's levels, so the copy is not ranged by its own histogram.
    m_displayData.ClearAutoRange();
    m_output.SetRotOp(source.GetRotOp());
    // Presents the area as if it were a whole image. It is a local object that refers to the
    // source's access and is needed only during the copy.
    AreaAccess part(*source.m_rawData->GetRawAccess(), area);
    return CopyImage(access, part);
}

// Goes less far than CopyImage: the table is sized but not filled, and palette, range and full
// areas stay as they were.
XERROR GrayScaleImage::CreateImage(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    m_fileAccess = access;
    if (!access) return XERR_MEMORY;
    std::shared_ptr<GrayScaleImageRawData> raw = GrayScaleImageRawData::Create(access.get());
    if (!raw) return XERR_MEMORY;
    const XERROR e = raw->CreateRawData(access);
    if (e != XERR_NONE) return e;
    m_rawData = raw;
    m_transferLookUp.Resize(access->GetFormatInfo().GetLevels());
    return XERR_NONE;
}

XERROR GrayScaleImage::SaveImage(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    if (!access || !access->IsValid() || !m_rawData) return XERR_BADFORMAT;
    return m_rawData->SaveRawData(access);
}

XERROR GrayScaleImage::ExportImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                   const ImageRawAccess& source)
{
    if (!access || !access->IsValid() || !m_rawData) return XERR_BADFORMAT;
    return m_rawData->ExportRawData(access, source);
}

// The bits returned by the settings tell what differs, and only the parts concerned are rebuilt. A
// changed table also calls for a new picture, hence the added CHANGE_BITMAP.
void GrayScaleImage::SetDisplayData(const ImageDisplayData& settings)
{
    unsigned bits = m_displayData.SetDisplayData(settings);
    if (bits & ImageDisplayData::CHANGE_UNITS) {
        DSize size(0.0, 0.0);
        if (m_fileAccess) size = m_fileAccess->GetFormatInfo().GetPixelSize();
        m_viewResolution = ResUnit(m_displayData.GetDistanceUnit(), size.Width(), size.Height());
    }
    if (bits & ImageDisplayData::CHANGE_LOOKUP) {
        if (m_transferLookUp.IsValid()) m_displayData.BuildTransferLookUp(m_transferLookUp);
        bits |= ImageDisplayData::CHANGE_BITMAP;
    }
    if (bits & ImageDisplayData::CHANGE_PALETTE)
        m_palette = m_displayData.BuildPalette(true, OverflowColor(), UnderflowColor());
    if (bits & ImageDisplayData::CHANGE_BITMAP) {
        // Only the table or the palette changed: the view maps its kept
        // levels again.
        auto* grey = dynamic_cast<GrayScaleImageOutputInterface*>(m_interface.get());
        if (grey)
            grey->InvalidateColors();
        else if (DIBViewInterface* dib = getDIBViewInterface())
            dib->InvalidateDIB();
        if (DIBViewInterface* dib = getDIBViewInterface()) dib->Invalidate(-1);
    }
}

void GrayScaleImage::ResetOrientation()
{
    if (!m_fileAccess) return;
    const short op = m_fileAccess->GetFormatInfo().GetRotOp();
    if (op != GetRotOp()) ChangeRotOpView(op);
}

// The caller owns the returned image. The copy works on a clone of the file access with its own
// name and header, so the source's access keeps its own.
GrayScaleImage* GrayScaleImage::CreateCut(const LRect& area, XERROR& error) const
{
    error = XERR_NONE;
    if (!m_fileAccess || !m_rawData) {
        error = XERR_BADFORMAT;
        return nullptr;
    }
    XERROR e = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Clone(m_fileAccess.get(), &e));
    if (!access) {
        error = e != XERR_NONE ? e : XERR_MEMORY;
        return nullptr;
    }
    const ImageFormatInfo& f = m_fileAccess->GetFormatInfo();
    const SV::String ext =
        f.GetIsQRL() ? SV::String("qrl") : m_fileAccess->GetFormatDescription().GetExtension();
    const SV::DirEntry temp = SV::DirEntry(SV::String("*.") + ext).TempName();
    if (temp.GetError() != 0) {
        error = XERR_FAILED;
        return nullptr;
    }
    access->SetFileName(temp.GetFull());

    // Cutting to the image keeps reads inside it. In an image of 100 by 80, an area from (90, 70)
    // to (120, 100) becomes (90, 70) to (99, 79), a cut of 10 by 10. An area wholly outside is an
    // error.
    LRect cut(0, 0, m_rawData->GetDataWidth() - 1, m_rawData->GetDataHeight() - 1);
    if (!area.IsEmpty()) cut = cut.GetIntersection(area);
    if (cut.IsEmpty()) {
        temp.Kill();
        error = XERR_BADFORMAT;
        return nullptr;
    }
    ImageFormatInfo header = f;
    header.SetWidth(cut.GetWidth());
    header.SetHeight(cut.GetHeight());
    access->SetFormatInfo(header);

    GrayScaleImage* image = new (std::nothrow) GrayScaleImage;
    if (!image) {
        error = XERR_MEMORY;
        return nullptr;
    }
    e = image->CopyImage(access, *this, cut);
    if (e != XERR_NONE) {
        delete image;
        temp.Kill();
        error = e;
        return nullptr;
    }
    // Has to follow CopyImage, which creates the raw data this setting belongs to.
    image->SetDataInterpretation(GetDataInterpretation());
    return image;
}

// Source and target are the same raw data here. The view is not told, so a caller showing the
// image must drop its picture and kept levels.
void GrayScaleImage::Apply(ImageToolDescriptor& tool, const LRect& area)
{
    if (m_rawData) m_rawData->ApplyTool(*m_rawData, tool, area);
}

void GrayScaleImage::Apply(const GrayScaleImage& source, ImageToolDescriptor& tool,
                           const LRect& area)
{
    if (m_rawData && source.m_rawData) m_rawData->ApplyTool(*source.m_rawData, tool, area);
}

// The cut provides the file and size, then the tool reads from this image and writes into the cut.
// CreateCut returns null whenever it reports an error, so the delete is harmless. The caller owns
// the result.
GrayScaleImage* GrayScaleImage::CreateAndApply(ImageToolDescriptor& tool, const LRect& area,
                                               XERROR& error) const
{
    GrayScaleImage* cut = CreateCut(area, error);
    if (error != XERR_NONE) {
        delete cut;
        return nullptr;
    }
    cut->Apply(*this, tool, area);
    return cut;
}

DIBViewInterface* GrayScaleImage::getDIBViewInterface() const
{
    return dynamic_cast<DIBViewInterface*>(m_interface.get());
}

void GrayScaleImage::Invalidate()
{
    if (m_interface) m_interface->Invalidate(0);
}
