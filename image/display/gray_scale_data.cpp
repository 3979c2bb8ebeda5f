/*
 * Holds one grey image for display: raw pixels, display settings, a table from pixel level to
 * palette index, and the palette. Loading fills the raw data first, hands its histogram to the
 * settings, then derives the table and the palette from them; colours, colour bars and bitmaps
 * read these results. The drawing methods map a device rectangle to image pixels, cut it with the
 * image, and let the raw data stretch those pixels through the table. A channel adds file names
 * and a transformation with its inverse, rebuilds what a settings change touches, and registers
 * its state for loading and saving.
 */
#include "image/display/gray_scale_data.h"

#include "base/geometry/rounding.h"
#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "gui/x_output.h"
#include "image/access/image_file_access.h"
#include "image/display/color_bar.h"
#include "image/raw/image_raw_access.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/font.h"
#include "platform/sv/output_device.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned short kDataOpenRead = XFILE_READ | XFILE_DENYWRITE;

using GeometryRounding::RoundHalfAway;

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

bool Empty(const LRect& r)
{
    return r.Right() == LRect::EMPTY || r.Bottom() == LRect::EMPTY || r.Right() < r.Left() ||
           r.Bottom() < r.Top();
}

// The pixel rectangle under a device rectangle of the output, cut with the
// image; empty when they do not meet.
LRect PixelRect(const SRect& device, const XOutput& output, const GrayScaleImageRawData& raw)
{
    LRect r = output.toRaw(device);
    if (Empty(r)) return LRect();
    // Right and bottom are inclusive, so an image without columns or rows gives -1 here and is
    // caught on the next line.
    const LRect image(0, 0, raw.GetDataWidth() - 1, raw.GetDataHeight() - 1);
    if (image.Right() < 0 || image.Bottom() < 0) return LRect();
    r = LRect(std::max(r.Left(), image.Left()), std::max(r.Top(), image.Top()),
              std::min(r.Right(), image.Right()), std::min(r.Bottom(), image.Bottom()));
    if (r.Right() < r.Left() || r.Bottom() < r.Top()) return LRect();
    return r;
}

int32_t HalfOf(const SV::Fraction& f)
{
    // The ratio is cut to a whole number before it is halved: 7/2 gives 3, then 1. Ratios below 2
    // and non-positive ones give 0, which means no growth.
    if (f.GetNumerator() <= 0 || f.GetDenominator() <= 0) return 0;
    return f.GetNumerator() / f.GetDenominator() / 2;
}

// Widens a rectangle by half a magnified pixel on each side. Right and bottom get one less because
// they are inclusive: with cx = 2 the single column 10 becomes 8 to 11, four columns, and cx = 0
// changes nothing.
SRect Grow(const SRect& r, int32_t cx, int32_t cy)
{
    return SRect(short(r.Left() - cx), short(r.Top() - cy), short(r.Right() + (cx ? cx - 1 : 0)),
                 short(r.Bottom() + (cy ? cy - 1 : 0)));
}

} // namespace

// ---------------------------------------------------------------- GrayScaleData

GrayScaleData::GrayScaleData() = default;
GrayScaleData::~GrayScaleData() = default;

XERROR GrayScaleData::LoadRawData(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    m_fileAccess = access;
    if (!access || !access->IsValid()) return XERR_BADFORMAT;
    const short photometric = access->GetFormatInfo().GetPhotometric();
    if (photometric < 0 || photometric > 2) return XERR_COLORFORMAT;
    std::shared_ptr<GrayScaleImageRawData> raw = GrayScaleImageRawData::Create(access.get());
    if (!raw) return XERR_MEMORY;
    // The new data replaces the old only once it has loaded: the display
    // settings keep referring to a histogram that is still held.
    const XERROR e = raw->LoadRawData(access);
    if (e != XERR_NONE) return e;
    m_rawData = raw;

    ImageFormatInfo f = access->GetFormatInfo();
    const double p = f.GetPixelProportion();
    if (p != 1.0) {
        // Unequal pixel sides are evened out by enlarging the shorter direction: p = 2 turns a
        // width of 512 into 1024, and p = 0.5 does the same to the height. f is a copy, so the
        // result must be written back to the access.
        if (p > 1) {
            f.SetXResolution(f.GetYResolution());
            f.SetWidth(RoundHalfAway(f.GetWidth() * p));
        } else {
            f.SetYResolution(f.GetXResolution());
            f.SetHeight(RoundHalfAway(f.GetHeight() / p));
        }
        access->SetFormatInfo(f);
    }
    // The settings receive the address of a histogram that belongs to the raw data, so it must be
    // handed over again whenever the raw data is replaced.
    m_displayData.SetHistogram(&m_rawData->GetHistogram());
    m_displayData.SetTransferFunction(access->GetSpecialCurve(0), 3);
    return XERR_NONE;
}

// Puts another file behind the pixels already loaded. The current access stays in place unless the
// new one opens, agrees in width, height and bits per pixel, and is accepted by the raw data.
XERROR GrayScaleData::SetFileAccess(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    if (!access) return XERR_BADFORMAT;
    const XERROR e = access->Open(SV::DirEntry(access->GetFileInfo().GetParameterFileName()),
                                  kDataOpenRead, false);
    if (e != XERR_NONE) return e;
    if (!m_fileAccess || !m_rawData) return XERR_BADFORMAT;
    const ImageFormatInfo& now = m_fileAccess->GetFormatInfo();
    const ImageFormatInfo& next = access->GetFormatInfo();
    if (now.GetWidth() != next.GetWidth() || now.GetHeight() != next.GetHeight() ||
        now.GetBitsPerPixel() != next.GetBitsPerPixel())
        return XERR_BADFORMAT;
    const XERROR r = m_rawData->SetFileAccess(access);
    if (r == XERR_NONE) m_fileAccess = access;
    return r;
}

short GrayScaleData::GetDataInterpretation() const
{
    return m_rawData ? m_rawData->GetDataInterpretation() : short(-1);
}

bool GrayScaleData::SetDataInterpretation(short type)
{
    if (!m_rawData || !m_rawData->SetDataInterpretation(type)) return false;
    m_displayData.SetHistogram(&m_rawData->GetHistogram());
    return true;
}

SV::Color GrayScaleData::GetLevelColor(int32_t level) const
{
    // Without a table the first palette entry stands in. Otherwise levels outside the table take
    // the colour of its nearest end, so -5 is shown like 0.
    if (!m_transferLookUp.IsValid()) return m_palette.GetColor(0);
    const int32_t l = std::clamp<int32_t>(level, 0, m_transferLookUp.GetMaxLevel());
    return m_palette.GetColor(m_transferLookUp[l]);
}

SV::Color GrayScaleData::GetActivityColor(double activity) const
{
    if (!m_rawData) return GetLevelColor(0);
    // Rounding to float first gives the same colour to activities that differ only beyond float
    // precision.
    return GetLevelColor(m_rawData->GetActivityLookUp().GetIndex(double(float(activity))));
}

void GrayScaleData::BuildTransferLookUp()
{
    if (!m_fileAccess) return;
    // The table needs one entry per level of the file before the settings can fill it. If it
    // cannot be sized, the previous palette stays.
    m_transferLookUp.Resize(m_fileAccess->GetFormatInfo().GetLevels());
    if (!m_transferLookUp.IsValid()) return;
    m_displayData.BuildTransferLookUp(m_transferLookUp);
    m_palette = m_displayData.BuildPalette(true, OverflowColor(), UnderflowColor());
}

void GrayScaleData::SetFormatDisplay()
{
    if (!m_fileAccess) return;
    const ImageFormatInfo& f = m_fileAccess->GetFormatInfo();
    // Indices 0 and 1 of the file change places in the display settings, 2 is taken as it is, and
    // other values leave the present palette alone.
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
    // Both levels at 0 count as no stored range, and the range is then found automatically.
    if (f.GetLowerLevel() == 0 && f.GetUpperLevel() == 0) {
        m_displayData.SetAutoRange();
    } else {
        m_displayData.SetLowerLevel(f.GetLowerLevel());
        m_displayData.SetUpperLevel(f.GetUpperLevel());
    }
}

// A distance unit of 0 is an open choice that the next file with a unit from 2 to 5 fills; a unit
// already set is kept. After a file with unit 1, a file with unit 3 sets 3, and a later one with
// unit 4 leaves it at 3.
void GrayScaleData::SetFormatResolution()
{
    if (!m_fileAccess) return;
    const short unit = m_fileAccess->GetFormatInfo().GetResolutionUnit();
    if (unit == 0) {
        m_displayData.SetUnitKnown(false);
        m_displayData.SetDistanceUnit(1);
    } else if (unit >= 2 && unit <= 5) {
        m_displayData.SetUnitKnown(true);
        if (m_displayData.GetDistanceUnit() == 0) m_displayData.SetDistanceUnit(unit);
    } else {
        m_displayData.SetUnitKnown(true);
        m_displayData.SetDistanceUnit(0);
    }
}

SV::Bitmap GrayScaleData::BuildColorBar(bool vertical) const
{
    // The leading :: is needed, since the member of the same name would otherwise hide the free
    // function.
    return ::BuildColorBar(m_palette, m_transferLookUp, vertical);
}

void GrayScaleData::DrawColorBar(SV::OutputDevice* device, const SV::T_POINT<short>& position,
                                 const SV::T_SIZE<short>& fontSize,
                                 const SV::T_RECTANGLE<short>* fit) const
{
    if (!device) return;
    // A height of 0 means that the device's own font is used. In the other case the font is
    // changed before the bar is drawn and put back afterwards, so the caller's device keeps its
    // font.
    const bool setFont = fontSize.Height() != 0;
    SV::Font old;
    if (setFont) {
        old = device->GetFont();
        SV::Font f = old;
        f.ChangeName(SV::String("Arial"));
        f.ChangeSize(SV::T_SIZE<short>(short(fontSize.Width() / 2), short(fontSize.Height() / 2)));
        device->ChangeFont(f);
    }
    const SV::Bitmap bar = ::BuildColorBar(m_palette, m_transferLookUp, true);
    ::DrawColorBar(device, position, m_displayData.GetLowerLevel(), m_displayData.GetUpperLevel(),
                   m_rawData ? m_rawData->GetBitsPerSample() : 8, bar, fit);
    if (setFont) device->ChangeFont(old);
}

SV::Bitmap GrayScaleData::BuildBitmap(const LRect& pixels, const SRect& device, short orientation,
                                      const SV::Palette& palette, bool binning) const
{
    SV::Bitmap bitmap;
    if (!m_rawData) return bitmap;
    // The stretch calls hand over a new DIB, which is released here once its bits are in the
    // bitmap. Without a valid DIB the bitmap is returned empty.
    std::unique_ptr<PackedDIB> dib(
        binning
            ? m_rawData->StretchBinningDIB(pixels, device, palette, m_transferLookUp, orientation)
            : m_rawData->StretchDIB(pixels, device, palette, m_transferLookUp, orientation));
    if (dib && dib->isValid()) dib->SetBitmapBits(bitmap);
    return bitmap;
}

// Returns a DIB that the caller must delete, or null when there is no valid raw data or the
// rectangle misses the image. The target is grown by half a zoomed pixel and, unlike in RGBTarget,
// is not cut to the device rectangle.
PackedDIB* GrayScaleData::BuildDIB(const SRect& device, const XOutput& output,
                                   const SV::Fraction& zoom) const
{
    if (!m_rawData || !m_rawData->IsValid()) return nullptr;
    const LRect pixels = PixelRect(device, output, *m_rawData);
    if (Empty(pixels)) return nullptr;
    const int32_t c = HalfOf(zoom);
    const SRect target = Grow(output.toDevice(pixels), c, c);
    int32_t s = 0;
    // The whole number of image pixels per device pixel: zoom 1/4 gives 4, while 3/1 gives 0 and
    // is raised to 1 below. Rehash gets it for the rows about to be drawn, ahead of the stretch.
    if (zoom.GetNumerator() > 0 && zoom.GetDenominator() > 0)
        s = zoom.GetDenominator() / zoom.GetNumerator();
    m_rawData->Rehash(std::max<int32_t>(s, 1), pixels.Top(), pixels.Bottom());
    return m_rawData->StretchDIB(pixels, target, m_palette, m_transferLookUp, output.GetRotOp());
}

// Finds the image pixels and the place in the destination for drawing into a shared RGB buffer.
// True also guarantees that raw data is present, which both callers rely on when they use
// m_rawData unchecked. On false the output arguments must not be used.
bool GrayScaleData::RGBTarget(const SRect& device, const XOutput& output, LRect& pixels,
                              SRect& target) const
{
    if (!m_rawData || !m_rawData->IsValid()) return false;
    pixels = PixelRect(device, output, *m_rawData);
    if (Empty(pixels)) return false;
    const int32_t cx = HalfOf(output.GetDeviceWidthToRawRatio());
    const int32_t cy = HalfOf(output.GetDeviceHeightToRawRatio());
    SRect t = Grow(output.toDevice(pixels), cx, cy);
    t = SRect(std::max(t.Left(), device.Left()), std::max(t.Top(), device.Top()),
              std::min(t.Right(), device.Right()), std::min(t.Bottom(), device.Bottom()));
    if (t.Right() < t.Left() || t.Bottom() < t.Top()) return false;
    // Coordinates become relative to the corner of the device rectangle: for a device from 100 to
    // 199, a target from 90 to 150 is first cut to 100 to 150 and then becomes 0 to 50.
    target = SRect(short(t.Left() - device.Left()), short(t.Top() - device.Top()),
                   short(t.Right() - device.Left()), short(t.Bottom() - device.Top()));
    return true;
}

bool GrayScaleData::AddToDIB(PackedDIB* dib, const SRect& device, const XOutput& output,
                             PackedDIB::BytePixelTool& tool) const
{
    LRect pixels;
    SRect target;
    if (!dib || !RGBTarget(device, output, pixels, target)) return false;
    return m_rawData->StretchToRGB(dib, pixels, target, m_transferLookUp, output.GetRotOp(), tool);
}

bool GrayScaleData::MakeRowStretch(const SRect& device, const XOutput& output, SRect& target,
                                   std::unique_ptr<GrayScaleImageRawData::RowStretch>& rows) const
{
    // Cleared first, so that a false result leaves no row stretcher from an earlier call.
    rows.reset();
    LRect pixels;
    if (!RGBTarget(device, output, pixels, target)) return false;
    rows = m_rawData->MakeRowStretch(pixels, target, m_transferLookUp, output.GetRotOp());
    return true;
}

bool GrayScaleData::ProcessCalcArea(GrayScaleImageRawData::ActivityCalcArea& area) const
{
    return m_rawData && m_rawData->ProcessCalcArea(area);
}

bool GrayScaleData::ProcessCalcArea(GrayScaleImageRawData::LevelCalcArea& area) const
{
    return m_rawData && m_rawData->ProcessCalcArea(area);
}

// ---------------------------------------------------------------- GrayScaleChannel

GrayScaleChannel::GrayScaleChannel() = default;
GrayScaleChannel::GrayScaleChannel(const GrayScaleData& data) : GrayScaleData(data) {}
GrayScaleChannel::GrayScaleChannel(const GrayScaleChannel& other) = default;
GrayScaleChannel& GrayScaleChannel::operator=(const GrayScaleChannel& other) = default;
GrayScaleChannel::~GrayScaleChannel() = default;

// The inverse is stored beside the transformation and must change with it, so both are set only
// together here; the transformation has to be invertible.
void GrayScaleChannel::SetTransformation(const LinXForm& transformation)
{
    m_transformation = transformation;
    m_inverse = transformation;
    m_inverse.Invert();
}

double GrayScaleChannel::GetPixelSize() const
{
    return m_fileAccess ? m_fileAccess->GetFormatInfo().GetPixelSize().Width() : 0.0;
}

XERROR GrayScaleChannel::LoadImage(const SV::String& file, const SV::String& format,
                                   bool keepDisplay)
{
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(file, format, &error, false));
    if (!access) return error != XERR_NONE ? error : XERR_MEMORY;
    const XERROR e = access->Open(SV::DirEntry(file), kDataOpenRead, false);
    if (e != XERR_NONE) return e;
    const XERROR loaded = LoadImage(access, keepDisplay);
    // Set after the load because the overload has already stored the names reported by the access;
    // the names the caller passed win. If making or opening the access fails, the old names
    // remain.
    m_fileName = file;
    m_fileFormat = format;
    return loaded;
}

XERROR GrayScaleChannel::LoadImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                   bool keepDisplay)
{
    // The channel names the file it loads, as it does when it is written.
    if (access) {
        m_fileName = access->GetFileInfo().GetParameterFileName();
        m_fileFormat = access->GetFormatDescription().GetName();
    }
    // LoadRawData also refuses a null access, so the lines after the check may use it freely.
    const XERROR e = LoadRawData(access);
    if (e != XERR_NONE) return e;
    m_displayData.SetHistogram(&m_rawData->GetHistogram());
    m_displayData.SetTransferFunction(access->GetSpecialCurve(0), 3);
    // keepDisplay preserves the palette and range of the previous image; the resolution unit is
    // still brought in line with the new file. Both steps come before the table and palette, which
    // are built from the settings.
    if (!keepDisplay) SetFormatDisplay();
    SetFormatResolution();
    m_transferLookUp.Resize(access->GetFormatInfo().GetLevels());
    if (!m_transferLookUp.IsValid()) return XERR_MEMORY;
    m_displayData.BuildTransferLookUp(m_transferLookUp);
    m_palette = m_displayData.BuildPalette(true, OverflowColor(), UnderflowColor());
    return XERR_NONE;
}

void GrayScaleChannel::SetDisplayData(const ImageDisplayData& settings)
{
    // The returned change bits limit the work: the table is refilled only for a look-up change and
    // the palette rebuilt only for a palette change. A table that has not been sized yet is left
    // for loading to fill.
    const unsigned bits = m_displayData.SetDisplayData(settings);
    if ((bits & ImageDisplayData::CHANGE_LOOKUP) && m_transferLookUp.IsValid())
        m_displayData.BuildTransferLookUp(m_transferLookUp);
    if (bits & ImageDisplayData::CHANGE_PALETTE)
        m_palette = m_displayData.BuildPalette(true, OverflowColor(), UnderflowColor());
}

void GrayScaleChannel::RegistrateChannelInfo(XLoadList* list, short mode, void*)
{
    // In these modes the names are taken afresh from the open file before they are registered, and
    // emptied when there is none. In other modes the members are registered as they stand.
    if (mode == 1 || mode == 2) {
        if (m_fileAccess) {
            m_fileName = m_fileAccess->GetFileInfo().GetParameterFileName();
            m_fileFormat = m_fileAccess->GetFormatDescription().GetName();
        } else {
            m_fileName = SV::String();
            m_fileFormat = SV::String();
        }
    }
    list->Registrate(1, &m_fileName);
    list->Registrate(2, &m_fileFormat);
    list->Registrate(4, &m_transformation);
    list->Registrate(5, &m_inverse);
}

void GrayScaleChannel::RegistrateDisplayInfo(XLoadList* list, short mode, void*)
{
    if (mode == 1) {
        m_displayData.RegistrateWrite340(list, mode);
        return;
    }
    m_displayData.RegistrateRead340(list, mode);
    // The curve check is deferred to a notification, as the settings are only being registered at
    // this point. The callback captures this, so the channel must stay alive and in place until
    // the list has run it.
    if (mode == 0 || mode == 3)
        list->RegistrateNotify(XLoadList::RegisterLink(
            [this](XLoadList* l, short, void*) { m_displayData.RefuseWithoutCurve(*l); }));
}
