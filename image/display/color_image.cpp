/*
 * Brings a colour picture from a file access, another picture or nothing into memory and prepares
 * its display tables and view. The data half creates raw data to suit the access and fills it; the
 * image half adds orientation and output areas. New raw data is held in a local pointer and
 * becomes the member only on success, whereas the access is stored before that, so a failed call
 * can leave the new access beside the earlier raw data. Copies of a picture share its raw data.
 * Loading does not build the look-up tables; UpdateChanges does so on request, once access and raw
 * data are there.
 */
#include "image/display/color_image.h"

#include "base/geometry/rounding.h"
#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "image/access/image_file_access.h"
#include "image/display/histogram.h"
#include "image/display/transfer_function.h"
#include "image/raw/image_raw_access.h"
#include "platform/sv/dir_entry.h"

#include <cmath>
#include <utility>

using LRect = SV::T_RECTANGLE<int32_t>;

namespace {

constexpr unsigned short kOpenRead = XFILE_READ | XFILE_DENYWRITE;

using GeometryRounding::RoundHalfAway;

} // namespace

// ---------------------------------------------------------------- parameter

ColorImageData::Parameter::~Parameter() = default;

void ColorImageData::Parameter::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_parameterFile);
    list->Registrate(2, &m_imageFile);
    list->Registrate(3, &m_formatName);
    list->Registrate(5, &m_text);
}

// ---------------------------------------------------------------- data

ColorImageData::ColorImageData() = default;
ColorImageData::ColorImageData(const ColorImageData& other) = default;
// Only the raw data changes owner; access, tables and texts are copied. The source is left without
// raw data, so its isValid() is false afterwards.
ColorImageData::ColorImageData(ColorImageData&& other) noexcept
    : m_fileAccess(other.m_fileAccess), m_rawData(std::move(other.m_rawData)),
      m_lookUp(other.m_lookUp), m_parameter(other.m_parameter)
{
}
ColorImageData& ColorImageData::operator=(const ColorImageData& other) = default;
// As in the move constructor, the raw data is taken over and the other three members are copied.
ColorImageData& ColorImageData::operator=(ColorImageData&& other) noexcept
{
    if (this == &other) return *this;
    m_fileAccess = other.m_fileAccess;
    m_rawData = std::move(other.m_rawData);
    m_lookUp = other.m_lookUp;
    m_parameter = other.m_parameter;
    return *this;
}
ColorImageData::~ColorImageData() = default;

XERROR ColorImageData::LoadRawData(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    m_fileAccess = access;
    if (!access || !access->IsValid()) return XERR_BADFORMAT;
    std::shared_ptr<ColorImageRawData> raw = ColorImageRawData::Create(access.get());
    if (!raw) return XERR_BADFORMAT;
    const XERROR e = raw->LoadRawData(access);
    if (e != XERR_NONE) return e;
    // From here on the load counts as successful; the earlier returns leave raw data and texts as
    // they were.
    m_rawData = raw;
    // A copy of the format, which is why the changes below have to be written back with
    // SetFormatInfo.
    ImageFormatInfo f = access->GetFormatInfo();
    const double p = f.GetPixelProportion();
    // Pixels that are not square are evened out by enlarging one side in the format, never by
    // reducing the other: 100 x 100 with a proportion of 2 becomes 200 x 100, with 0.5 it becomes
    // 100 x 200. The enlarged side takes over the other side's resolution.
    if (p != 1.0) {
        if (p > 1) {
            f.SetXResolution(f.GetYResolution());
            f.SetWidth(RoundHalfAway(f.GetWidth() * p));
        } else {
            f.SetYResolution(f.GetXResolution());
            f.SetHeight(RoundHalfAway(f.GetHeight() / p));
        }
        access->SetFormatInfo(f);
    }
    m_parameter.m_parameterFile = access->GetFileInfo().GetParameterFileName();
    m_parameter.m_imageFile = access->GetFileInfo().GetImageFileName();
    m_parameter.m_formatName = access->GetFormatDescription().GetName();
    return XERR_NONE;
}

// The access given here is only written to; it does not replace the picture's own.
XERROR ColorImageData::SaveRawData(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    if (!access || !access->IsValid() || !m_rawData) return XERR_BADFORMAT;
    return m_rawData->SaveRawData(access);
}

XERROR ColorImageData::ExportRawData(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                     const ImageRawAccess& source)
{
    if (!access || !access->IsValid() || !m_rawData) return XERR_BADFORMAT;
    return m_rawData->ExportRawData(access, source);
}

// The tables get one entry per level of the format. Without an access nothing is touched.
void ColorImageData::BuildTransferLookUp()
{
    if (!m_fileAccess) return;
    const ImageFormatInfo& f = m_fileAccess->GetFormatInfo();
    const int32_t levels = f.GetLevels();
    m_lookUp.Resize(levels);
    if (!m_lookUp.IsValid()) return;
    // A curve supplied by the file access takes precedence; the linear one is the fallback.
    TransferFunction curve = m_fileAccess->GetSpecialCurve(0);
    if (!curve) curve = LinearTransferFunction(-1);
    // Photometric 2 uses the full range of levels, and so does a picture without raw data, which
    // has no histogram to ask.
    if (f.GetPhotometric() == 2 || !m_rawData) {
        m_lookUp.Rescale(0, levels - 1, curve, 0);
        return;
    }
    int32_t low = 0, high = levels - 1;
    // Both bounds go in as the full range, 0 to 255 for 256 levels, and may be changed by the
    // call. The histogram at index 0 sets one range for all the tables.
    m_rawData->GetHistogram()[0].GetAutoRangeLevels(low, high, 1);
    m_lookUp.Rescale(low, high, curve, 0);
    if (f.GetPhotometric() == 1) m_lookUp.Invert();
}

void ColorImageData::Registrate(int tag, XLoadList* list, short)
{
    list->Registrate(tag, XLoadList::RegisterLink(&m_parameter, &Parameter::Registrate));
}

// All three are needed: an access, its own validity, and raw data, which a failed first load does
// not leave behind.
bool ColorImageData::isValid() const
{
    return m_fileAccess && m_fileAccess->IsValid() && m_rawData;
}

bool ColorImageData::ProcessCalcArea(ColorImageRawData::ColorCalcArea&) const
{
    return false;
}

// ---------------------------------------------------------------- image

ColorImage::ColorImage() = default;
ColorImage::ColorImage(const ColorImage& other) = default;
// The view half is copied, and only the data half is moved from.
ColorImage::ColorImage(ColorImage&& other) noexcept
    : OverlayOutputView(other), ColorImageData(std::move(other))
{
}
ColorImage& ColorImage::operator=(const ColorImage& other) = default;
ColorImage& ColorImage::operator=(ColorImage&& other) noexcept
{
    if (this == &other) return *this;
    OverlayOutputView::operator=(other);
    ColorImageData::operator=(std::move(other));
    return *this;
}
ColorImage::~ColorImage() = default;

// The rectangle's corners are inclusive, so 640 x 480 pixels give 0, 0, 639, 479; a side without
// pixels gets the EMPTY mark instead of -1. Without raw data the areas stay as they are.
void ColorImage::SetFullAreas()
{
    if (!m_rawData) return;
    const int32_t w = m_rawData->GetDataWidth(), h = m_rawData->GetDataHeight();
    const LRect full(0, 0, w > 0 ? w - 1 : LRect::EMPTY, h > 0 ? h - 1 : LRect::EMPTY);
    m_output.SetFullAreas(full, full);
}

XERROR ColorImage::LoadImage(const SV::String& file, const SV::String& format, bool keepDisplay)
{
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(file, format, &error, false));
    // No access without a reported error is taken as lack of memory. An access that comes with an
    // error is rejected as well, by the next line.
    if (!access) return error != XERR_NONE ? error : XERR_MEMORY;
    if (error != XERR_NONE) return error;
    const XERROR e = access->Open(SV::DirEntry(file), kOpenRead, false);
    if (e != XERR_NONE) return e;
    return LoadImage(access, keepDisplay);
}

XERROR ColorImage::LoadImage(SmartLoadableFromLibrary<ImageFileAccess>& access, bool keepDisplay)
{
    const XERROR e = LoadRawData(access);
    if (e != XERR_NONE) return e;
    // The file's orientation is taken over unless the caller keeps the display. The areas are
    // renewed in both cases, and only after loading, as they are read from the new raw data.
    if (!keepDisplay) m_output.SetRotOp(access->GetFormatInfo().GetRotOp());
    SetFullAreas();
    return XERR_NONE;
}

// The access supplies the format for the new raw data and the source the content. Unlike
// LoadRawData, this leaves the texts and the format's pixel proportion alone.
XERROR ColorImage::CopyImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                             const ImageRawAccess& source)
{
    m_fileAccess = access;
    if (!access) return XERR_BADFORMAT;
    std::shared_ptr<ColorImageRawData> raw = ColorImageRawData::Create(access.get());
    if (!raw) return XERR_BADFORMAT;
    const XERROR e = raw->CopyRawData(access, source);
    if (e != XERR_NONE) return e;
    m_rawData = raw;
    SetFullAreas();
    return XERR_NONE;
}

XERROR ColorImage::CopyImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                             const ColorImage& source, const LRect& area)
{
    // The source's orientation is taken over first, and it stays even when the copy then fails.
    m_output.SetRotOp(source.GetRotOp());
    if (!source.m_rawData || !source.m_rawData->GetRawAccess()) {
        m_fileAccess = access;
        return XERR_BADFORMAT;
    }
    // The part stands for just the given area of the source, so the general overload can do the
    // rest.
    AreaAccess part(*source.m_rawData->GetRawAccess(), area);
    return CopyImage(access, part);
}

// Follows the same steps as CopyImage but without a source; the orientation is not changed.
XERROR ColorImage::CreateImage(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    m_fileAccess = access;
    if (!access) return XERR_BADFORMAT;
    std::shared_ptr<ColorImageRawData> raw = ColorImageRawData::Create(access.get());
    if (!raw) return XERR_BADFORMAT;
    const XERROR e = raw->CreateRawData(access);
    if (e != XERR_NONE) return e;
    m_rawData = raw;
    SetFullAreas();
    return XERR_NONE;
}

// The bits are independent and may be combined; others are ignored and still give true.
bool ColorImage::UpdateChanges(int32_t bits)
{
    if (!m_rawData || !m_fileAccess) return false;
    if (bits & 4) {
        const DSize size = m_fileAccess->GetFormatInfo().GetPixelSize();
        m_viewResolution = ResUnit(1, size.Width(), size.Height());
        m_output.SetPixelSize(size.Width());
    }
    // This goes through the histogram for some pictures, so it is done only when its bit is set.
    if (bits & 1) BuildTransferLookUp();
    return true;
}
