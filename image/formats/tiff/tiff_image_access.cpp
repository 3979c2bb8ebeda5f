/*
 * Reads one image directory of a TIFF file through libtiff and hands its pixels out line by line
 * in the image library's own line layout. ReadDirectory selects the directory by file offset, and
 * readTiffDir checks its tags and turns them into format information. The decisions taken there
 * about value mask, separate planes and tiles stay in members, and the line readers rely on them,
 * so a directory must have been read successfully before the first line. The text tags are kept as
 * they stand in the file; deriveProperties builds the property list from them, and does so again
 * when SetTiffProperties fills gaps. Nothing is written through this class.
 */
#include "image/formats/tiff/tiff_image_access.h"

#include "base/persist/file_problem.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "framework/files/signing_keys.h"
#include "image/access/declared_size.h"
#include "image/display/activity_look_up.h"
#include "image/formats/tiff/tiff_text.h"
#include "image/formats/tiffio/tiff_stream.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// The position in this table is the TEXT_ index under which the text is kept: readTiffDir fills
// m_texts[i] from kTextTags[i], and other methods read m_texts[TEXT_MAKE] and the like. Reordering
// one without the other would mix up the texts.
const uint32_t TIFFImageAccess::kTextTags[TEXT_COUNT] = {
    TIFFTAG_DATETIME, TIFFTAG_SOFTWARE, TIFFTAG_ARTIST,
    TIFFTAG_MODEL,    TIFFTAG_MAKE,     TIFFTAG_IMAGEDESCRIPTION};

namespace {

using tifftext::kScalePixelTag;

// The most a band of tiles may hold in memory while its lines are read.
constexpr uint64_t kMostBandBytes = uint64_t(1) << 30;

const char* const kInvalidFormat =
    "Invalid image format: Only grayscale and color images with max. 16 bit per sample are "
    "supported!\n";

// Keeps six significant digits, so 0.123456789 becomes "0.123457". The text is for the property
// list; calculations use the unrounded m_pixelScale.
SV::String FormatG(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%lg", v);
    return SV::String(text);
}

using tifftext::StartsWith;

// The search is case-sensitive and finds the part inside longer words too.
bool Contains(const SV::String& text, const char* part)
{
    return std::strstr(text.GetStr(), part) != nullptr;
}

// The value of a one-number tag that libtiff does not know: it registers
// such a tag anonymously (a counted array; RATIONAL arrives as float).
bool GetAnonymousNumber(TIFF* tif, uint32_t tag, double& value)
{
    // Without a field definition the type of the value is unknown, and reading it would be
    // guesswork; the tag counts as absent.
    const TIFFField* field = TIFFFieldWithTag(tif, tag);
    if (!field) return false;
    void* data = nullptr;
    uint32_t count = 0;
    // The variable arguments must have exactly the types libtiff writes through. TIFF_VARIABLE2
    // fields store a 32-bit count, other counted fields a 16-bit one; the wrong width would damage
    // the stack or leave half of the count unset.
    if (TIFFFieldPassCount(field)) {
        if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
            if (!TIFFGetField(tif, tag, &count, &data)) return false;
        } else {
            uint16_t count16 = 0;
            if (!TIFFGetField(tif, tag, &count16, &data)) return false;
            count = count16;
        }
        // The array belongs to libtiff and is not freed here. Just its first element is used, so
        // one element is enough.
        if (count < 1 || !data) return false;
    } else {
        // A registered one-value field: float or double by its storage.
        if (TIFFFieldSetGetSize(field) == 8) {
            double d = 0;
            if (!TIFFGetField(tif, tag, &d)) return false;
            value = d;
            return true;
        }
        float f = 0;
        if (!TIFFGetField(tif, tag, &f)) return false;
        value = f;
        return true;
    }
    // The element size decides how the first element is read. Four bytes can be a float or an
    // integer, which the data type tells apart, with rationals already converted to float. Other
    // sizes, such as a 16-bit SHORT, give false and leave value untouched.
    switch (TIFFFieldSetGetSize(field)) {
    case 4:
        value = TIFFFieldDataType(field) == TIFF_FLOAT ||
                        TIFFFieldDataType(field) == TIFF_RATIONAL ||
                        TIFFFieldDataType(field) == TIFF_SRATIONAL
                    ? double(*static_cast<float*>(data))
                    : double(*static_cast<uint32_t*>(data));
        return true;
    case 8:
        value = *static_cast<double*>(data);
        return true;
    default:
        return false;
    }
}

// Most bytes of pixels one stored byte can give under the compression, with
// room to spare: PackBits stays below 64, LZW near 1300 and Deflate near
// 1032 even for a constant image; the schemes without such a bound (LZMA,
// Zstandard) are allowed 65536.
uint64_t PlausibleRatio(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        // With this bound 1000 stored bytes stand for at most 4,096,000 bytes of pixels.
        return 4096;
    default:
        return 65536;
    }
}

} // namespace

void ShowTiffError(const SV::String& text)
{
    SV::MessBox box(SV::Application::GetAppWindow(), SV::WB_OK, "TIFF Error", text);
    box.Execute();
}

void ShowTiffError(const SV::String& text, const SV::String& file)
{
    ShowTiffError(text);
    NoteFileProblemShown(file.GetStr());
}

// The base copy brings the file's information, but also its property list and last error, which
// are cleared because they do not describe this image. The mode "rh" makes libtiff read the header
// alone, so no tag is available until ReadDirectory has selected a directory.
TIFFImageAccess::TIFFImageAccess(const ImageFileAccess& file) : ImageFileAccess(file)
{
    GetPropertyList() = PropertyList();
    SetLastError(XERR_NONE);
    const int handle = GetFileInfo().GetImageFileHandle();
    if (handle != -1) seekFile(handle, 0, 0);
    m_tiff = TiffStream::Open(handle, "rh", GetFileInfo().GetImageFileName().GetStr());
    if (m_tiff) m_handle = handle;
}

// Copies the results of readTiffDir instead of parsing the tags again; just the libtiff directory
// has to be selected anew. The plane handles and the decoded band of tiles are not taken over, as
// they belong to the other object's reading state.
TIFFImageAccess::TIFFImageAccess(const TIFFImageAccess& other)
    : ImageFileAccess(other), m_offset(other.m_offset), m_valueMask(other.m_valueMask),
      m_pixelScale(other.m_pixelScale), m_separate(other.m_separate), m_pageName(other.m_pageName),
      m_tileWidth(other.m_tileWidth), m_tileHeight(other.m_tileHeight)
{
    SetFormatDescription(other.GetFormatDescription());
    for (int i = 0; i < TEXT_COUNT; ++i)
        m_texts[i] = other.m_texts[i];
    // A handle of its own on the same directory: two objects never share
    // one libtiff handle.
    // The file handle is the one the other reads through: its copy of the
    // file information may no longer carry it (see IsValid).
    const int handle = other.m_tiff ? other.m_handle : -1;
    m_tiff = TiffStream::Open(handle, "rh", GetFileInfo().GetImageFileName().GetStr());
    // Offset 0 is the file header and can't be a directory, so it means that none was read yet. In
    // that case, or when the directory can't be selected, the copy ends up closed and IsValid
    // returns false.
    if (m_tiff && (m_offset == 0 || !TIFFSetSubDirectory(m_tiff, m_offset))) closeHandle();
    if (m_tiff) m_handle = handle;
}

TIFFImageAccess::~TIFFImageAccess()
{
    closeHandle();
}

// Resets what it closes, so Close followed by the destructor does not close a handle twice.
void TIFFImageAccess::closeHandle()
{
    for (TIFF* plane : m_planes)
        TIFFClose(plane);
    m_planes.clear();
    if (m_tiff) TIFFClose(m_tiff);
    m_tiff = nullptr;
    m_handle = -1;
}

bool TIFFImageAccess::IsValid() const
{
    // The image shares the file information of its file access until it
    // sets a field of its own (a load stores the image's digest); the copy
    // it then gets no longer holds the file's handles, which stay with the
    // file access, so the base's check would call the image closed while
    // the file is open. The image reads through its libtiff handle alone,
    // and the file access closes that handle (releaseImages) before it
    // closes the file: the image is valid exactly while it is open.
    return m_tiff != nullptr;
}

// The argument has no effect: an image that is just read has nothing to discard.
XERROR TIFFImageAccess::Close(bool)
{
    closeHandle();
    return XERR_NONE;
}

// Reads the directory at offset and reports where the following one starts, with 0 for the end of
// the chain. The offset is remembered because copies and the extra plane handles must select the
// same directory.
XERROR TIFFImageAccess::ReadDirectory(uint64_t offset, uint64_t& next)
{
    // Set first, so that every early return leaves the caller with an ended chain.
    next = 0;
    if (!m_tiff) return XERR_OPEN;
    m_offset = offset;
    if (!TIFFSetSubDirectory(m_tiff, offset)) return XERR_BADFORMAT;
    const XERROR e = readTiffDir();
    if (e) return e;
    TiffStream::Header header;
    const int handle = m_handle;
    // The next offset is read from the file itself and not asked from libtiff. If that fails, the
    // image just read remains usable and the chain simply ends here.
    if (!TiffStream::ReadHeader(handle, header) ||
        !TiffStream::NextDirectory(handle, header, offset, next))
        next = 0;
    return XERR_NONE;
}

// Fills the format information step by step, and later steps use earlier ones: the line size needs
// width, bits and samples, and the tile check needs the line size. A refusal shows its message and
// returns XERR_BADFORMAT, with the format information possibly half filled.
XERROR TIFFImageAccess::readTiffDir()
{
    TIFF* tif = m_tiff;
    ImageFormatInfo& f = GetFormatInfo();
    uint16_t bits = 0;
    if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits)) {
        ShowTiffError("Could not read TIFF tag <BitsPerSample>\n",
                      GetFileInfo().GetImageFileName());
        return XERR_BADFORMAT;
    }
    // TIFFGetField leaves the variable alone when the tag is absent, so the initial value is the
    // default. The same holds for the optional tags below.
    uint16_t samples = 1;
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    // 32-bit floating-point grey, as this plug-in writes it.
    const bool floating = bits == 32 && sampleFormat == SAMPLEFORMAT_IEEEFP && samples == 1;
    // Integer samples must be unsigned or untyped with 8 to 16 bits. So 12-bit grey passes this
    // test, while 1-bit masks, signed 16-bit data and floating-point colour do not.
    if ((samples != 1 && samples != 3 && samples != 4) || ((bits < 8 || bits > 16) && !floating) ||
        (!floating && sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_VOID)) {
        ShowTiffError(kInvalidFormat, GetFileInfo().GetImageFileName());
        return XERR_BADFORMAT;
    }
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
        f.SetPhotometric(1);
        f.SetPaletteIndex(1);
        break;
    case PHOTOMETRIC_MINISBLACK:
    // The indices of a palette image are taken as grey values; its colour map is not read.
    case PHOTOMETRIC_PALETTE:
        f.SetPhotometric(0);
        f.SetPaletteIndex(0);
        break;
    case PHOTOMETRIC_RGB:
        // RGB with a fourth sample, such as alpha, is refused as well.
        if (samples != 3) {
            ShowTiffError("Unsupported RGB format!\n", GetFileInfo().GetImageFileName());
            return XERR_BADFORMAT;
        }
        f.SetPhotometric(2);
        // Colour shown as grey runs from black up, as a black-is-zero grey
        // image does: the palette index says so (without one the display
        // palette is the inverted one).
        f.SetPaletteIndex(0);
        break;
    case PHOTOMETRIC_YCBCR:
        f.SetPhotometric(4);
        f.SetPaletteIndex(0);
        break;
    default:
        ShowTiffError(kInvalidFormat, GetFileInfo().GetImageFileName());
        return XERR_BADFORMAT;
    }
    if (floating) {
        if (photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE) {
            ShowTiffError(kInvalidFormat, GetFileInfo().GetImageFileName());
            return XERR_BADFORMAT;
        }
        // Replaces the grey value set in the switch above, while the palette index chosen there
        // stays and still tells white-is-zero from black-is-zero.
        f.SetPhotometric(8);
    }
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width)) {
        ShowTiffError("Could not read TIFF tag <Image width>\n", GetFileInfo().GetImageFileName());
        return XERR_BADFORMAT;
    }
    if (!TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) {
        ShowTiffError("Could not read TIFF tag <Image length>\n", GetFileInfo().GetImageFileName());
        return XERR_BADFORMAT;
    }
    // Zero must be refused because checkTiles divides by the width. The upper limit keeps the
    // conversions to int32_t below from turning negative.
    if (width == 0 || height == 0 || width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX)) {
        ShowTiffError(kInvalidFormat, GetFileInfo().GetImageFileName());
        return XERR_BADFORMAT;
    }
    f.SetWidth(int32_t(width));
    f.SetHeight(int32_t(height));

    // Number of bits that really carry the value, which may be fewer than are stored. It is the
    // smallest count whose range exceeds MaxSampleValue: 4095 in 16-bit data gives 12, 1000 gives
    // 10. The tag is first cut to what the stored bits can hold; a value of 0 or 1 is ignored and
    // the stored bits count.
    int significant = bits;
    if (!floating) {
        uint16_t maxValue = 65535;
        TIFFGetField(tif, TIFFTAG_MAXSAMPLEVALUE, &maxValue);
        const uint32_t top = (1u << bits) - 1;
        if (maxValue > top) maxValue = uint16_t(top);
        if (maxValue >= 2) {
            significant = 0;
            while (significant < 16 && (1u << significant) <= maxValue)
                ++significant;
        }
    }
    if (f.GetPhotometric() == 2 || f.GetPhotometric() == 4) {
        f.SetBitsPerPixel(short(samples * significant));
        f.SetBitsPerSample(short(significant));
        f.SetSamplesPerPixel(short(samples));
    } else {
        // Grey gets one sample per pixel whatever the file declares; a file with extra samples
        // then fails the comparison of line sizes below.
        f.SetBitsPerPixel(short(significant));
        f.SetBitsPerSample(short(significant));
        f.SetSamplesPerPixel(1);
    }
    // For 12 significant bits this is 0x0FFF. The 255 for other depths is not applied, since
    // readLine masks just samples of 9 to 16 bits.
    m_valueMask = significant >= 9 && significant <= 16 ? uint16_t((1u << significant) - 1) : 255;

    // TIFFReadScanline delivers the stored line: it must be exactly the
    // line the image library allocates for the header (a small
    // MaxSampleValue on 16-bit data, grey with extra samples, grey or
    // subsampled YCbCr in separate planes, packed 9 to 15 bits and tiles
    // differ). RGB in separate planes gives one plane's line per sample.
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
    // Set for RGB alone. One-sample grey marked as separate planes has a single plane that already
    // is the whole line, so it is read like contiguous data.
    m_separate = planar == PLANARCONFIG_SEPARATE && photometric == PHOTOMETRIC_RGB;
    const uint64_t stored = uint64_t(TIFFScanlineSize64(tif)) * (m_separate ? samples : 1u);
    // For example, 16-bit RGB in separate planes with a width of 100 stores 200 bytes per plane,
    // and 3 x 200 = 600 bytes must equal the line size. Without this test TIFFReadScanline could
    // write past the caller's buffer.
    if (stored == 0 || stored != uint64_t(f.GetLineSize())) {
        ShowTiffError(kInvalidFormat, GetFileInfo().GetImageFileName());
        return XERR_BADFORMAT;
    }
    // A tile width of 0 tells readLine that the image is stored in strips; checkTiles sets the
    // real sizes once it accepts the tiles. A band of -1 means that no tiles are decoded yet.
    m_tileWidth = m_tileHeight = 0;
    m_band = -1;
    if (TIFFIsTiled(tif)) {
        const SV::String refusal = checkTiles(samples);
        if (!refusal.IsEmpty()) {
            ShowTiffError(refusal, GetFileInfo().GetImageFileName());
            return XERR_BADFORMAT;
        }
    }

    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    float xr = 0, yr = 0, xp = 0, yp = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr);
    // A missing vertical resolution is taken to equal the horizontal one.
    if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr)) yr = xr;
    TIFFGetField(tif, TIFFTAG_XPOSITION, &xp);
    TIFFGetField(tif, TIFFTAG_YPOSITION, &yp);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Written as a negated comparison so that NaN is caught together with zero and negative
    // values. Dropping the unit also protects the divisions below: the inch and centimetre cases
    // are reached just with finite, positive values.
    if (!(xr > 0) || !std::isfinite(xr)) {
        xr = 0;
        unit = RESUNIT_NONE;
        xp = 0;
    }
    if (!(yr > 0) || !std::isfinite(yr)) {
        yr = xr;
        unit = RESUNIT_NONE;
        yp = 0;
    }
    switch (unit) {
    case RESUNIT_NONE:
        f.SetXResolution(xr > 0 ? 50.0 / xr : 0);
        f.SetYResolution(yr > 0 ? 50.0 / yr : 0);
        f.SetResolutionUnit(0);
        break;
    case RESUNIT_INCH:
        // The tag counts pixels per unit, but the format information holds the size of a pixel:
        // 300 pixels per inch become 1/300 = 0.00333 inch.
        f.SetXResolution(1.0 / xr);
        f.SetYResolution(1.0 / yr);
        f.SetResolutionUnit(2);
        break;
    case RESUNIT_CENTIMETER:
        f.SetXResolution(1.0 / xr);
        f.SetYResolution(1.0 / yr);
        f.SetResolutionUnit(4);
        break;
    default:
        f.SetXResolution(0);
        f.SetYResolution(0);
        f.SetResolutionUnit(0);
        break;
    }
    // Before anything is sized from the header: the file must be able to
    // hold the declared pixels, and its pixels must be square enough.
    const SV::String refusal = DeclaredSize::Check(
        f, sizeOfFile64(GetFileInfo().GetImageFileHandle()), PlausibleRatio(compression));
    if (!refusal.IsEmpty()) {
        ShowTiffError(refusal, GetFileInfo().GetImageFileName());
        return XERR_BADFORMAT;
    }
    // The position is given in resolution units, so multiplying by pixels per unit gives pixels: 2
    // inches at 300 pixels per inch are 600. The limit of 2e9 lies below the int32_t maximum,
    // beyond which the conversion would be undefined; such positions become 0.
    const double px = double(xp) * xr, py = double(yp) * yr;
    f.SetXPosition(std::isfinite(px) && std::fabs(px) < 2e9 ? int32_t(px) : 0);
    f.SetYPosition(std::isfinite(py) && std::fabs(py) < 2e9 ? int32_t(py) : 0);

    // A provisional stamp: deriveProperties, called below, replaces it by a "Scan Date" from the
    // description if there is one.
    char* dateTime = nullptr;
    if (TIFFGetField(tif, TIFFTAG_DATETIME, &dateTime) && dateTime)
        f.SetCreationTimeStamp(TimeUtil::CreateFromString(dateTime));
    else
        f.SetCreationTimeStamp(TimeUtil::CreateFromString(""));

    // AddProperties reads this flag to report LZW compression. It is cleared explicitly because
    // the format information may carry it from before.
    if (compression == COMPRESSION_LZW)
        f.AddFlags(0x80);
    else
        f.ClearFlags(0x80);

    // The strings libtiff returns are its own and last no longer than the directory, so they are
    // copied. An absent tag leaves an empty text, the gap that SetTiffProperties may fill later.
    for (int i = 0; i < TEXT_COUNT; ++i) {
        char* text = nullptr;
        m_texts[i] =
            TIFFGetField(tif, kTextTags[i], &text) && text ? SV::String(text) : SV::String();
    }
    // The page's own name (PageName, 285), which names a channel of a
    // multi-page slide; blanks at either end are not part of it.
    char* pageName = nullptr;
    m_pageName = TIFFGetField(tif, TIFFTAG_PAGENAME, &pageName) && pageName ? SV::String(pageName)
                                                                            : SV::String();
    m_pageName.EraseLeadingAndTrailingChars(' ');
    // Needs the texts and the page name, so it must come after both are read.
    deriveProperties();

    // Zero means that the image has no scale of its own, and the activity methods then fall back
    // to the base class. The tag is looked at just when the Make text matches exactly, because the
    // same tag number could mean something else in files from other writers.
    m_pixelScale = 0;
    double scale = 0;
    if (std::strcmp(m_texts[TEXT_MAKE].GetStr(), "Tz4q") == 0 &&
        GetAnonymousNumber(tif, kScalePixelTag, scale) && std::isfinite(scale)) {
        m_pixelScale = scale;
        f.AddFlags(ImageFormatInfo::FORMAT_CALIBRATED);
        f.ClearFlags(ImageFormatInfo::FORMAT_INVERTED | ImageFormatInfo::FORMAT_DENSITY);
        f.SetUnit("cnts");
        GetPropertyList().AddProperty("Pixel Scaling", FormatG(scale), 0,
                                      PropertyList::ADD_REPLACE);
    }
    return XERR_NONE;
}

// Tries three headings for the description in turn, each one only if the attempt before gave no
// entries. Values that have a field in the format information are then moved there, and the rest
// becomes the image's property list. It can run repeatedly, since it always starts from the stored
// texts.
void TIFFImageAccess::deriveProperties()
{
    ImageFormatInfo& f = GetFormatInfo();
    const SV::String& description = m_texts[TEXT_DESCRIPTION];
    const SV::String& model = m_texts[TEXT_MODEL];
    PropertyList list((model + " Parameter").GetStr());
    list.ParseString(description);
    if (list.GetCount() == 0) {
        list = PropertyList("Essential measurement parameters");
        list.ParseString(description);
        if (list.FindProperty("Scan resolution") != PropertyList::npos) {
            // The text is read up to the first character that is no digit and divided by 1000, so
            // "5000" gives a pixel size of 5.0.
            const double size = std::atol(list.GetProperty("Scan resolution").GetStr()) / 1000.0;
            f.SetXResolution(size);
            f.SetYResolution(size);
            f.SetResolutionUnit(3);
        }
    }
    if (list.GetCount() == 0) {
        // The heading is put in front when the description lacks it, so that the text begins with
        // the name the list is created with.
        const SV::String text =
            StartsWith(description, "Parameter") ? description : "Parameter\n" + description;
        list = PropertyList("Parameter");
        list.ParseString(text);
        if (Contains(description, "Cy3")) {
            f.SetExcitation(532);
            f.SetEmission("Cy3");
            f.SetImageTitle("Cy3");
        }
        // Tested after Cy3, so a description naming both dyes ends as Cy5 with 635. The page name
        // may still replace the title at the end.
        if (Contains(description, "Cy5")) {
            f.SetExcitation(635);
            f.SetEmission("Cy5");
            f.SetImageTitle("Cy5");
        }
    }
    // Free lines of text are no comment part: only a marked comment keeps
    // a list without entries (free text ends as the comment below).
    const bool marked = std::strstr(description.GetStr(), "Comment:") ||
                        std::strstr(description.GetStr(), "Annotation:") ||
                        std::strstr(description.GetStr(), "Notes=");
    // Clears the heading and any unmarked comment as well. That is the state tested near the end,
    // where the whole description then becomes the comment.
    if (list.GetCount() == 0 && (list.GetComment().IsEmpty() || !marked)) list = PropertyList();
    if (StartsWith(model, "GenePix 4000")) {
        if (list.GetComment().IsEmpty()) list.SetComment(description);
        // The comment must be filled before this line, as its leading number is taken as the
        // excitation: "532 ..." gives 532, Cy3 and the title "532". Text without a leading number
        // gives 0 and sets no dye.
        const short excitation = short(std::atoi(list.GetComment().GetStr()));
        f.SetExcitation(excitation);
        if (excitation == 532) f.SetEmission("Cy3");
        if (excitation == 635) f.SetEmission("Cy5");
        f.SetImageTitle(SV::String(int(excitation)));
        list.SetIdentification(model + " Parameter");
    }
    // An entry of the parameter list wins over the TIFF tag even if its value is empty; the tag
    // serves when the entry is missing.
    auto pick = [&](const char* name, const SV::String& fallback) {
        return list.FindProperty(name) != PropertyList::npos ? list.GetProperty(name) : fallback;
    };
    f.SetDevice(pick("Device", m_texts[TEXT_MODEL]));
    f.SetManufactor(pick("Manufactor", m_texts[TEXT_MAKE]));
    f.SetSoftware(pick("Software", m_texts[TEXT_SOFTWARE]));
    f.SetOperator(pick("Scan Operator", m_texts[TEXT_ARTIST]));
    if (list.FindProperty("Scan Date") != PropertyList::npos)
        f.SetCreationTimeStamp(TimeUtil::CreateFromString(list.GetProperty("Scan Date").GetStr()));
    else if (!m_texts[TEXT_DATETIME].IsEmpty())
        f.SetCreationTimeStamp(TimeUtil::CreateFromString(m_texts[TEXT_DATETIME].GetStr()));
    if (list.FindProperty("Image Digest") != PropertyList::npos)
        f.SetImageDigest(list.GetProperty("Image Digest"));
    // Must stay ahead of the removals below, because the signature is checked against the list as
    // it was parsed. One accepting verifier is enough, and null verifiers are skipped.
    if (list.HasSignature()) {
        f.SetIsSigned(true);
        bool verified = false;
        for (const auto& verifier : SigningKeys().CreateVerifiers())
            if (verifier && list.Verify(*verifier)) {
                verified = true;
                break;
            }
        f.SetIsVerified(verified);
    } else {
        f.SetIsSigned(false);
        f.SetIsVerified(false);
    }
    // These values were copied to the format information above. The inner loop removes repeated
    // entries too, not just the first of each name.
    for (const char* name :
         {"Device", "Manufactor", "Software", "Scan Operator", "Scan Date", "Image Digest"})
        while (list.FindProperty(name) != PropertyList::npos)
            list.RemoveProperty(name);
    if (list.GetCount() == 0 && list.GetIdentification().IsEmpty() && list.GetComment().IsEmpty())
        list.SetComment(description);
    // The pixel scale is read again after every derivation.
    const SV::String scaling = GetPropertyList().GetProperty("Pixel Scaling");
    // Asked separately because an empty scaling text alone would not tell a missing entry from an
    // empty one.
    const bool hadScaling = GetPropertyList().FindProperty("Pixel Scaling") != PropertyList::npos;
    GetPropertyList() = list;
    if (hadScaling)
        GetPropertyList().AddProperty("Pixel Scaling", scaling, 0, PropertyList::ADD_REPLACE);
    // A page named by its writer is titled so, whatever the description
    // suggested (a description may name both dyes of a slide).
    if (!m_pageName.IsEmpty()) f.SetImageTitle(m_pageName);
}

// Fills just the texts this image lacks, so its own tags always win. The argument must point to
// TEXT_COUNT strings in the order of kTextTags.
void TIFFImageAccess::SetTiffProperties(const SV::String* texts)
{
    bool rederive = false;
    bool date = false;
    for (int i = 0; i < TEXT_COUNT; ++i) {
        if (!m_texts[i].IsEmpty() || texts[i].IsEmpty()) continue;
        m_texts[i] = texts[i];
        if (i == TEXT_DATETIME) date = true;
        if (i == TEXT_MODEL || i == TEXT_MAKE || i == TEXT_DESCRIPTION) rederive = true;
    }
    if (date) {
        TimeStamp stamp = TimeUtil::CreateFromString(m_texts[TEXT_DATETIME].GetStr());
        // A date of 0 means that the text gave no usable date; the file's own time stamp stands
        // in.
        if (stamp.GetDate() == 0) stamp = GetFileInfo().GetImageTimeStamp();
        GetFormatInfo().SetCreationTimeStamp(stamp);
    }
    // Runs last, so a scan date found in a newly filled description replaces the stamp set above.
    if (rederive) deriveProperties();
}

// The index counts from 0 while the title counts from 1, so index 0 is titled "Channel 1". A title
// that came from the page name or the description is kept.
void TIFFImageAccess::SetMultiImageChannel(short index, short count)
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetImageIndex(index);
    f.SetImageCount(count);
    if (count >= 2)
        f.AddFlags(ImageFormatInfo::FORMAT_MULTIIMAGE);
    else
        f.ClearFlags(ImageFormatInfo::FORMAT_MULTIIMAGE);
    if (f.GetImageTitle().IsEmpty()) f.SetImageTitle("Channel " + SV::String(int(index) + 1));
}

// The buffer must hold a full line of GetLineSize bytes.
XERROR TIFFImageAccess::readLine(int32_t line, void* buffer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    if (!m_tiff || line < 0 || line >= f.GetHeight()) return XERR_READ;
    // Tiles are tested before separate planes because readTiledLine also handles tiles in separate
    // planes, while TIFFReadScanline refuses tiled images.
    if (m_tileWidth) {
        if (const XERROR e = readTiledLine(line, buffer)) return e;
    } else if (m_separate) {
        if (const XERROR e = readSeparateLine(line, buffer)) return e;
    } else if (TIFFReadScanline(m_tiff, buffer, uint32_t(line), 0) < 0) {
        return XERR_READ;
    }
    // A mask of all 16 bits changes nothing: no pass over the line for it.
    if (f.GetBitsPerSample() >= 9 && f.GetBitsPerSample() <= 16 && m_valueMask != 0xFFFF) {
        // Clears bits above the significant ones, so that a value can't exceed the range announced
        // in the format information: with the mask 0x0FFF a stored 0x1234 becomes 0x0234.
        auto* p = static_cast<uint16_t*>(buffer);
        const size_t n = size_t(f.GetWidth()) * size_t(f.GetSamplesPerPixel());
        const uint16_t mask = m_valueMask;
        for (size_t i = 0; i < n; ++i)
            p[i] &= mask;
    }
    return XERR_NONE;
}

// Merges one line of each colour plane into interleaved pixels. Every plane has its own libtiff
// handle because a handle keeps a single strip decoded; switching planes on one handle would
// decode strips of several lines again for each line.
XERROR TIFFImageAccess::readSeparateLine(int32_t line, void* buffer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    const size_t samples = size_t(f.GetSamplesPerPixel());
    const size_t width = size_t(f.GetWidth());
    const size_t plane = size_t(TIFFScanlineSize64(m_tiff));
    // For a width of 100 a plane line of 200 bytes gives 2 bytes per sample.
    const size_t bytes = width ? plane / width : 0; // of one sample: 1 or 2
    if (samples < 2 || (bytes != 1 && bytes != 2) || plane != width * bytes) return XERR_READ;
    try {
        // The further handles are opened at the first line and kept until closeHandle. The first
        // plane is read through m_tiff, so three samples need two more.
        while (m_planes.size() + 1 < samples) {
            TIFF* handle =
                TiffStream::Open(m_handle, "rh", GetFileInfo().GetImageFileName().GetStr());
            if (!handle) return XERR_READ;
            m_planes.push_back(handle);
            if (!TIFFSetSubDirectory(handle, m_offset)) return XERR_READ;
        }
        m_planeLine.resize(plane);
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    for (size_t s = 0; s < samples; ++s) {
        TIFF* handle = s == 0 ? m_tiff : m_planes[s - 1];
        if (TIFFReadScanline(handle, m_planeLine.data(), uint32_t(line), uint16_t(s)) < 0)
            return XERR_READ;
        const unsigned char* in = m_planeLine.data();
        // Sample s of pixel x goes to position x * samples + s: with three 2-byte samples the
        // third sample of pixel 1 lands at byte (1 * 3 + 2) * 2 = 10.
        for (size_t x = 0; x < width; ++x)
            std::memcpy(out + (x * samples + s) * bytes, in + x * bytes, bytes);
    }
    return XERR_NONE;
}

// Returns an empty string if readTiledLine can handle the tiles, otherwise the message to show.
// The tile sizes are stored just on acceptance. Width and line size must already be set and
// checked.
SV::String TIFFImageAccess::checkTiles(uint16_t samples)
{
    const ImageFormatInfo& f = GetFormatInfo();
    uint32_t tw = 0, th = 0;
    TIFFGetField(m_tiff, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(m_tiff, TIFFTAG_TILELENGTH, &th);
    const uint64_t width = uint64_t(f.GetWidth());
    const uint64_t pixelBytes = uint64_t(f.GetLineSize()) / width;
    // One tile's line holds tile-width pixels of every sample (contiguous)
    // or of one sample (separate planes); subsampled or packed tiles do not.
    const uint64_t tileLine = m_separate ? pixelBytes / samples * tw : pixelBytes * tw;
    // For 16-bit RGB with tiles 256 wide a tile line must have 6 * 256 = 1536 bytes, or 512 in
    // separate planes. The copying in readTiledLine relies on these sizes to stay inside its
    // buffers.
    if (tw == 0 || th == 0 || uint64_t(TIFFTileRowSize64(m_tiff)) != tileLine ||
        uint64_t(TIFFTileSize64(m_tiff)) != tileLine * th)
        return "Tiles of this TIFF image are not supported: their lines do not hold whole "
               "pixels of 8 or 16 bits (subsampled colour or packed samples).\n";
    // One band of tiles is held while its lines are read: the tiles of one
    // row and their lines across the image.
    const uint64_t rows = std::min<uint64_t>(th, uint64_t(f.GetHeight()));
    // The sum of the two buffers readTiledLine allocates. Grey 16-bit lines of 20000 pixels with
    // 256 x 256 tiles need 256 * 40000 + 131072 = 10,371,072 bytes.
    const uint64_t band = rows * uint64_t(f.GetLineSize()) + uint64_t(TIFFTileSize64(m_tiff));
    if (band > kMostBandBytes)
        return "Tiles of this TIFF image are not supported: a row of its tiles (" +
               SV::String(uint32_t(tw)) + " x " + SV::String(uint32_t(th)) +
               " pixels each) would need more than 1 GB.\n";
    m_tileWidth = tw;
    m_tileHeight = th;
    return SV::String();
}

// Decodes a whole row of tiles when a line of another band is asked for and serves the other lines
// of that band from memory. Reading lines in order thus decodes each tile once, while jumping
// between bands decodes them anew.
XERROR TIFFImageAccess::readTiledLine(int32_t line, void* buffer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    const size_t lineSize = size_t(f.GetLineSize());
    const uint32_t height = uint32_t(f.GetHeight());
    const int32_t band = int32_t(uint32_t(line) / m_tileHeight);
    if (band != m_band) {
        const uint32_t top = uint32_t(band) * m_tileHeight;
        const uint32_t rows = std::min(m_tileHeight, height - top);
        const uint32_t width = uint32_t(f.GetWidth());
        const size_t samples = size_t(f.GetSamplesPerPixel());
        const size_t pixelBytes = lineSize / width;
        const size_t tileLine = size_t(TIFFTileRowSize64(m_tiff));
        try {
            m_bandLines.resize(size_t(rows) * lineSize);
            m_tile.resize(size_t(TIFFTileSize64(m_tiff)));
        } catch (const std::bad_alloc&) {
            return XERR_MEMORY;
        }
        // No band counts as loaded while the tiles are being decoded. If a tile fails halfway, the
        // next call decodes again instead of returning lines that are partly from another band.
        m_band = -1;
        const uint16_t planes = m_separate ? uint16_t(samples) : 1;
        const size_t sampleBytes = m_separate ? pixelBytes / samples : pixelBytes;
        for (uint16_t s = 0; s < planes; ++s)
            for (uint32_t x0 = 0; x0 < width; x0 += m_tileWidth) {
                // In separate planes each sample has its own set of tiles, so the plane is part of
                // the tile number; contiguous data uses plane 0.
                const uint32_t tile = TIFFComputeTile(m_tiff, x0, top, 0, s);
                if (TIFFReadEncodedTile(m_tiff, tile, m_tile.data(), tmsize_t(m_tile.size())) < 0)
                    return XERR_READ;
                // TIFF stores edge tiles at full size with padding. For a width of 1000 and tiles
                // of 256 the last one starts at 768, and 232 of its pixels are copied, while its
                // lines are still tileLine bytes apart.
                const uint32_t across = std::min(m_tileWidth, width - x0);
                for (uint32_t y = 0; y < rows; ++y) {
                    const unsigned char* in = m_tile.data() + size_t(y) * tileLine;
                    unsigned char* out = m_bandLines.data() + size_t(y) * lineSize;
                    if (!m_separate) {
                        std::memcpy(out + size_t(x0) * pixelBytes, in, size_t(across) * pixelBytes);
                        continue;
                    }
                    for (uint32_t x = 0; x < across; ++x)
                        std::memcpy(out + (size_t(x0 + x) * samples + s) * sampleBytes,
                                    in + size_t(x) * sampleBytes, sampleBytes);
                }
            }
        m_band = band;
    }
    std::memcpy(buffer,
                m_bandLines.data() +
                    size_t(uint32_t(line) - uint32_t(band) * m_tileHeight) * lineSize,
                lineSize);
    return XERR_NONE;
}

XERROR TIFFImageAccess::writeLine(const void*)
{
    return XERR_WRITE;
}

// With a pixel scale the table is linear: at a scale of 0.5 level 100 becomes 50. The requested
// type then has no influence. If the format gives no level count, the table keeps its size, and an
// empty one returns -1.
short TIFFImageAccess::BuildActivityTable(SmartActivityLookUp& table, short type)
{
    if (m_pixelScale == 0) return ImageFileAccess::BuildActivityTable(table, type);
    const int32_t levels = GetFormatInfo().GetLevels();
    if (levels > 0) table.Resize(levels);
    const int32_t n = table.GetCount();
    if (n < 1) return -1;
    double* e = table.data();
    for (int32_t i = 0; i < n; ++i)
        e[i] = i * m_pixelScale;
    return 4;
}

// Tests the same condition as BuildActivityTable, so that unit and table values belong together.
SV::String TIFFImageAccess::GetActivityUnit(short type) const
{
    if (m_pixelScale == 0) return ImageFileAccess::GetActivityUnit(type);
    return "cnts";
}

namespace {

using tifftext::DeviceText;

} // namespace

// Adds this image's entries around those of the base class: file name and scan data come before
// them, compression and writing software after. A summary gets both leading groups but not the
// trailing one.
void TIFFImageAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    const ImageFormatInfo& f = GetFormatInfo();
    const ImageFileInfo& info = GetFileInfo();
    if (kind == PROPERTY_IMAGE || kind == PROPERTY_SUMMARY) {
        if (info.GetImageFileName().IsEmpty())
            list.AddProperty("Image file", "not saved", 0, PropertyList::ADD_APPEND);
        else
            list.AddProperty("Image file", GetDisplayImageName(), 7, PropertyList::ADD_APPEND);
        if (f.GetImageCount() > 1)
            list.AddProperty("Image index",
                             SV::String(int(f.GetImageIndex()) + 1) + ". of " +
                                 SV::String(int(f.GetImageCount())) + " images in file",
                             0, PropertyList::ADD_APPEND);
    }
    if (kind == 2 || kind == PROPERTY_SUMMARY) {
        const TimeStamp& created = f.GetCreationTimeStamp();
        // A stamp equal to the file's own says nothing about the scan, since SetTiffProperties
        // uses that one as a fallback; it is shown in the summary alone. A date of 0 means none is
        // known.
        if (created.GetDate() != 0 &&
            (kind == PROPERTY_SUMMARY || !(created == info.GetImageTimeStamp())))
            list.AddProperty("Scan date", TimeUtil::MakeDateString(SV::DateTime(created)), 0,
                             PropertyList::ADD_APPEND);
        if (!m_texts[TEXT_ARTIST].IsEmpty())
            list.AddProperty("Scan operator", m_texts[TEXT_ARTIST], 0, PropertyList::ADD_APPEND);
        const SV::String device = DeviceText(m_texts[TEXT_MODEL], m_texts[TEXT_MAKE]);
        if (!device.IsEmpty()) list.AddProperty("Device", device, 0, PropertyList::ADD_APPEND);
        const PropertyList& own = GetPropertyList();
        // A list that has a comment but no entries takes the other branch and shows the full
        // description instead.
        if (own.GetCount() > 0) {
            for (const Property& p : own)
                list.AddProperty(p, PropertyList::ADD_IFEMPTY);
            if (!own.GetComment().IsEmpty()) list.AddComment(own.GetComment());
        } else if (!m_texts[TEXT_DESCRIPTION].IsEmpty()) {
            list.AddComment(m_texts[TEXT_DESCRIPTION]);
        }
        list.AddSeparator();
    }
    ImageFileAccess::AddProperties(list, kind);
    if (kind == PROPERTY_IMAGE) {
        // Other compressions get no entry, and neither does an image without a file name, whose
        // flag describes no stored file.
        if (f.HasSomeFlags(0x80) && !info.GetImageFileName().IsEmpty())
            list.AddProperty("Compression", "LZW", 0, PropertyList::ADD_APPEND);
        if (!m_texts[TEXT_SOFTWARE].IsEmpty())
            list.AddProperty("Written by", m_texts[TEXT_SOFTWARE], 0, PropertyList::ADD_APPEND);
    }
}
