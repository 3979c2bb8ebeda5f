/*
 * Reads and writes an image kept as two files: a DAT text with the description and an XYZ file
 * with an 8-byte header followed by the raw lines. On reading, Open parses the DAT first and then
 * checks the XYZ header and size against it. On writing, Open puts out the header from the format
 * information, writeLine appends and counts lines, and Close writes the DAT text last, when the
 * image is complete. The array m_texts carries the texts between ReadDat, WriteDat and the
 * property lists, addressed by fixed indices.
 */
#include "image/formats/dat/duerr_file_access.h"

#include "base/geometry/d_point.h"
#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "image/access/declared_size.h"
#include "image/formats/dat/dat_text.h"
#include "platform/sv/date_time.h"
#include "platform/sv/dir_entry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Image-information keys by text index.
struct KeyIndex
{
    int index;
    const char* key;
};
// Text 7 has no key here because ReadDat puts it together from the six time entries.
constexpr KeyIndex kInfoKeys[] = {
    {0, "Pixel_X"},
    {1, "Pixel_Y"},
    {2, "Res_X"},
    {3, "Res_Y"},
    {4, "BitsPerPixel"},
    {11, "ScannerType"},
    {12, "ScannerSerial"},
    {13, "Sensortype"},
    {14, "CCUSerial"},
    {15, "Identifierstring"},
    {16, "Slot"},
    {17, "ScanmodeNr"},
    {18, "Used_projection_factor"},
    {19, "MaxPix"},
    {21, "PhotometricInterpretation"},
    {22, "LowPixelValueMeansLowDose"},
};
// "[RawImageParamset]" keys, indices 23 to 43 in order.
constexpr const char* kParamKeys[21] = {
    "ParamName", "MAX_X",       "MAX_Y",    "Res_X",    "Res_Y",      "PMT_HV",      "Laser",
    "Pentaspd",  "Schwellwert", "ImgTypes", "Flag",     "ID",         "Mirror",      "Range",
    "Binning",   "Script",      "Scale",    "Rotation", "LampOnTime", "EraseEnable", "FastMode"};
// Positions in m_texts, not in kParamKeys: 23 + 14 for "Binning" and 23 + 19 for "EraseEnable".
// They must move along if the key table is reordered.
constexpr int kBinning = 37, kEraseEnable = 42;

// Texts written in "[imageinfo]", in the order written.
constexpr int kWrittenInfo[] = {11, 12, 14, 15, 16, 17, 19, 22, 18};

// Changes A to Z alone and leaves other bytes as they are, whatever the locale. Section titles and
// keys are stored in this form, so each lookup has to use it too.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

using Section = std::map<std::string, SV::String>;
using Sections = std::map<std::string, Section>;

// A missing entry and one with an empty value look the same to the caller.
SV::String Find(const Section& section, const char* key)
{
    const auto it = section.find(Lower(key));
    return it == section.end() ? SV::String() : it->second;
}

// A whole decimal number (0 for an empty or other text).
long Number(const SV::String& text)
{
    // Reading stops at the first character that does not belong to the number, so "10\n20", two
    // joined entries, gives 10.
    return std::strtol(text.GetStr(), nullptr, 10);
}

// Any other text passes unchanged, so a "yes" written by WriteDat is read back as "yes".
SV::String YesNo(const SV::String& text)
{
    if (text == "0") return "no";
    if (text == "1") return "yes";
    return text;
}

// The photometric of a PhotometricInterpretation in the DICOM sense
// (MONOCHROME1: the lowest value is white), also in the short spelling
// "MONOCHROM1"; any other value is grey with the lowest value black.
short PhotometricOf(const SV::String& text)
{
    return text == "MONOCHROME1" || text == "MONOCHROM1" ? 1 : 0;
}

// Low byte first: 2500, which is 0x09C4, is stored as C4 09.
void Put16(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

} // namespace

// Starting values for an image that is not read from a file; ReadDat sets these fields again.
DuerrFileAccess::DuerrFileAccess()
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetUnit("QL");
    f.SetResolutionUnit(3);
    f.SetPhotometric(1);
    f.SetPaletteIndex(1);
}

// Inside a destructor this runs the Close of this class. A write still open with all its lines
// therefore gets its DAT text here.
DuerrFileAccess::~DuerrFileAccess()
{
    (void)Close(false);
}

// The texts exist in this class alone, so copying from another format leaves m_texts as it was.
void DuerrFileAccess::Copy(const ImageFileAccess& other)
{
    ImageFileAccess::Copy(other);
    if (const auto* duerr = dynamic_cast<const DuerrFileAccess*>(&other))
        for (int i = 0; i < TEXT_COUNT; ++i)
            m_texts[i] = duerr->m_texts[i];
}

// 9 to 16 bits take two bytes per sample: a line of 1000 pixels at 12 bits has 2000 bytes.
uint32_t DuerrFileAccess::lineBytes() const
{
    const ImageFormatInfo& f = GetFormatInfo();
    return uint32_t(f.GetWidth()) * (f.GetBitsPerPixel() > 8 ? 2u : 1u);
}

XERROR DuerrFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    // Either file of the pair may be given: both "scan.dat" and "scan.xyz" lead to the same two
    // names.
    SV::DirEntry dat(file), xyz(file);
    dat.ChangeExtension("dat");
    xyz.ChangeExtension("xyz");
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(dat.GetFull());
    info.SetImageFileName(xyz.GetFull());
    info.SetFlags(ImageFileInfo::HAS_PARAMETER_FILE | ImageFileInfo::HAS_IMAGE_FILE);
    GetFormatInfo().SetFormatName("Duerr DAT+XYZ");
    XERROR e = ImageFileAccess::Open(file, mode, flag);
    if (e) return e;
    const int handle = info.GetImageFileHandle();
    unsigned char header[8] = {};
    // Decides later whether readLine or writeLine is allowed and whether Close has a description
    // to write.
    m_writing = (mode & XFILE_WRITE) != 0;
    m_linesWritten = 0;
    if (m_writing) {
        const ImageFormatInfo& f = GetFormatInfo();
        // The header has 16 bits for each side, so 65535 is the limit. Width, height and depth
        // must be set before opening for writing.
        if (f.GetWidth() < 1 || f.GetWidth() > 65535 || f.GetHeight() < 1 ||
            f.GetHeight() > 65535 || f.GetBitsPerPixel() < 1 || f.GetBitsPerPixel() > 16) {
            e = XERR_BADFORMAT;
        } else {
            // Width goes to bytes 0 and 1, height to bytes 2 and 3; the other four stay zero.
            Put16(header, uint32_t(f.GetWidth()));
            Put16(header + 2, uint32_t(f.GetHeight()));
            e = err_writeFile(handle, header, sizeof header);
        }
    } else {
        // The DAT text comes first because the header can be checked only once the description has
        // given width and height.
        DatFileReader reader(info.GetParameterFileHandle());
        e = ReadDat(reader);
        if (!e) e = err_readFile(handle, header, sizeof header);
        if (!e && (uint32_t(header[0] | header[1] << 8) != uint32_t(GetFormatInfo().GetWidth()) ||
                   uint32_t(header[2] | header[3] << 8) != uint32_t(GetFormatInfo().GetHeight())))
            e = XERR_BADDATA;
        if (!e) {
            // The XYZ file holds its lines uncompressed after the header, and
            // the pixels are made square when the image is loaded.
            const uint64_t size = sizeOfFile64(handle);
            // Only the bytes behind the 8-byte header count as pixel data. A size that cannot be
            // found, or one below 8, is taken as 0, which also keeps the unsigned subtraction from
            // wrapping round.
            const SV::String refusal = DeclaredSize::Check(
                GetFormatInfo(), size == XFILE_IOERROR64 || size < 8 ? 0 : size - 8, 1);
            if (!refusal.IsEmpty()) {
                DeclaredSize::ShowRefusal(GetFormatInfo().GetFormatName(), refusal);
                e = XERR_BADDATA;
            }
        }
    }
    if (!e) info.SetActiveFileName(xyz.GetFull());
    SetLastError(e);
    return e;
}

// Works in two passes: all sections are collected into maps first, then the fields are picked out,
// so the order of sections and entries in the text does not matter.
XERROR DuerrFileAccess::ReadDat(DatReader& reader)
{
    Sections sections;
    Section* current = nullptr;
    SV::String key, value;
    while (reader.ReadEntry(key, value)) {
        if (key.IsEmpty()) continue;
        // A section title that occurs again empties what was collected under it, so the last one
        // counts.
        if (key.GetChar(0) == '[') {
            current = &sections[Lower(key.View())];
            current->clear();
            continue;
        }
        // Entries before the first section title belong to nothing and are dropped.
        if (!current) continue;
        // Repeated keys are joined with line feeds. The comment depends on this: "Line=a" and
        // "Line=b" become one text of two lines.
        auto [it, added] = current->emplace(Lower(key.View()), value);
        if (!added) {
            it->second += "\n";
            it->second += value;
        }
    }
    const auto info = sections.find("[imageinfo]");
    // This section is the one that must be there; without the others their texts stay empty.
    if (info == sections.end()) return XERR_BADDATA;
    const Section& ii = info->second;
    for (const KeyIndex& k : kInfoKeys)
        m_texts[k.index] = Find(ii, k.key);
    if (m_texts[11].IsEmpty()) m_texts[11] = "CR-35";
    // Gives for example "5.3.2010, 14:7:9"; missing entries leave just the punctuation.
    m_texts[7] = Find(ii, "time_day") + "." + Find(ii, "time_month") + "." + Find(ii, "time_year") +
                 ", " + Find(ii, "time_h") + ":" + Find(ii, "time_m") + ":" + Find(ii, "time_s");

    const long width = Number(m_texts[0]), height = Number(m_texts[1]);
    const long bits = Number(m_texts[4]);
    // Sizes the XYZ header can hold and the bits a line can: else the
    // description is damaged.
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || bits < 1 || bits > 16)
        return XERR_BADDATA;

    ImageFormatInfo& f = GetFormatInfo();
    // The parser reads the day-first form with a blank before the time.
    SV::String stamp = m_texts[7];
    stamp.SearchAndReplace(", ", " ");
    TimeStamp created = TimeUtil::CreateFromString(stamp.GetStr());
    // A date of 0 means that no usable time was found, and the time stamp from the file
    // information takes its place.
    if (created.GetDate() == 0) created = GetFileInfo().GetImageTimeStamp();
    f.SetCreationTimeStamp(created);
    f.SetUnit("QL");
    f.SetPhotometric(PhotometricOf(m_texts[21]));
    f.SetPaletteIndex(1);
    // The text holds millionths of the unit used in memory: 50000 becomes 0.05. WriteDat
    // multiplies by the same factor.
    f.SetXResolution(Number(m_texts[2]) / 1000000.0);
    f.SetYResolution(Number(m_texts[3]) / 1000000.0);
    f.SetResolutionUnit(3);
    f.SetBitsPerPixel(short(bits));
    f.SetBitsPerSample(short(bits));
    f.SetSamplesPerPixel(1);
    f.SetWidth(int32_t(width));
    f.SetHeight(int32_t(height));
    f.SetDevice(m_texts[11]);
    f.SetManufactor("Duerr");

    const auto params = sections.find(Lower("[RawImageParamset]"));
    // Stands in for a missing parameter section. It has to live as long as rp, which may refer to
    // it.
    const Section empty;
    const Section& rp = params == sections.end() ? empty : params->second;
    for (int i = 0; i < 21; ++i)
        m_texts[23 + i] = Find(rp, kParamKeys[i]);
    // Must follow the loop above, which fills these two texts with the raw values.
    m_texts[kBinning] = YesNo(m_texts[kBinning]);
    m_texts[kEraseEnable] = YesNo(m_texts[kEraseEnable]);

    const auto comment = sections.find("[comment]");
    f.SetComment(comment == sections.end() ? SV::String() : Find(comment->second, "Line"));

    // These entries go into the access's own list; addScanProperties makes the same ones for a
    // caller's list.
    PropertyList& own = GetPropertyList();
    if (!m_texts[12].IsEmpty())
        own.AddProperty("Device serial", m_texts[12], 0, PropertyList::ADD_APPEND);
    own.AddSeparator();
    own.AddProperty("Parameter Set", m_texts[23], 0, PropertyList::ADD_APPEND);
    own.AddProperty("PMT_HV", m_texts[28], 0, PropertyList::ADD_APPEND);
    own.AddProperty("Laser", m_texts[29], 0, PropertyList::ADD_APPEND);
    own.AddProperty("Pentaspd", m_texts[30], 0, PropertyList::ADD_APPEND);
    own.AddProperty("Binning", m_texts[kBinning], 0, PropertyList::ADD_APPEND);
    own.AddProperty("Eraser Enable", m_texts[kEraseEnable], 0, PropertyList::ADD_APPEND);
    return XERR_NONE;
}

// Writes the sections that ReadDat looks for, with numbers taken from the format information and
// the remaining texts from m_texts. The text is written front to back and a failure is reported
// once at the end.
XERROR DuerrFileAccess::WriteDat(DatWriter& writer) const
{
    const ImageFormatInfo& f = GetFormatInfo();
    bool ok = true;
    // After the first failed line the writer is not called again, so ok keeps the failure through
    // to the return.
    auto line = [&](const SV::String& text) { ok = ok && writer.WriteLine(text); };
    auto number = [&](const char* key, long v) { line(SV::String(key) + "=" + SV::String(v)); };
    // An empty text gets no entry, which ReadDat reads back as empty.
    auto text = [&](const char* key, const SV::String& v) {
        if (!v.IsEmpty()) line(SV::String(key) + "=" + v);
    };
    line("[imageinfo]");
    number("Pixel_X", f.GetWidth());
    number("Pixel_Y", f.GetHeight());
    const DSize pixel = f.GetPixelSize();
    // Adding 0.5 rounds to the nearest whole number; plain conversion would turn 49999.9999 into
    // 49999.
    number("Res_X", long(pixel.Width() * 1000000.0 + 0.5));
    number("Res_Y", long(pixel.Height() * 1000000.0 + 0.5));
    number("BitsPerPixel", f.GetBitsPerPixel());
    // DICOM's names: MONOCHROME1 has the lowest value white.
    line(f.GetPhotometric() == 1 ? "PhotometricInterpretation=MONOCHROME1"
                                 : "PhotometricInterpretation=MONOCHROME2");
    for (int i : kWrittenInfo) {
        // Each index in kWrittenInfo must have an entry in kInfoKeys, as k is used without a
        // check. An index added to the first table needs its key in the second.
        const KeyIndex* k = nullptr;
        for (const KeyIndex& e : kInfoKeys)
            if (e.index == i) k = &e;
        text(k->key, m_texts[i]);
    }
    const TimeStamp& created = f.GetCreationTimeStamp();
    const SV::Date& date = created.DatePart();
    const SV::Time& time = created.TimePart();
    // ReadDat takes the creation time from these six entries. ScanDate and ScanTime below repeat
    // it in padded form, such as "20100305" and "140709", and are not read back.
    number("time_day", date.GetDay());
    number("time_month", date.GetMonth());
    number("time_year", date.GetYear());
    number("time_h", time.GetHour());
    number("time_m", time.GetMin());
    number("time_s", time.GetSec());
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.GetYear(), date.GetMonth(),
                  date.GetDay());
    text("ScanDate", buffer);
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", time.GetHour(), time.GetMin(),
                  time.GetSec());
    text("ScanTime", buffer);
    line("");
    line("[RawImageParamset]");
    for (int i = 0; i < 21; ++i)
        text(kParamKeys[i], m_texts[23 + i]);
    line("");
    line("[Comment]");
    line("Encoding=windows-1252");
    const std::string_view comment = f.GetComment().View();
    size_t start = 0;
    // One "Line" entry per non-empty line, the counterpart of the joining in ReadDat: "a\n\nb"
    // gives "Line=a" and "Line=b". The last part has no line feed, so end is set to the size, and
    // start then passes it and ends the loop.
    while (start <= comment.size()) {
        size_t end = comment.find('\n', start);
        if (end == std::string_view::npos) end = comment.size();
        const std::string_view part = comment.substr(start, end - start);
        if (!part.empty()) line("Line=" + SV::String(part));
        start = end + 1;
    }
    return ok ? XERR_NONE : XERR_WRITE;
}

// The DAT text is written before the base class closes, since it needs the parameter file's
// handle. It is left to this point because the line count is final only now.
XERROR DuerrFileAccess::Close(bool discard)
{
    ImageFileInfo& info = GetFileInfo();
    if (m_writing) {
        ImageFormatInfo& f = GetFormatInfo();
        // A digest is kept only when it has been verified; otherwise the field is emptied.
        f.SetImageDigest(HasVerifiedImageDigest() ? info.GetImageDigest() : SV::String());
        info.SetActiveFileName(info.GetParameterFileName());
        // Only an image with every line gets its description; one left
        // short is discarded and reported.
        if (!discard && GetLastError() == XERR_NONE && m_linesWritten != f.GetHeight())
            SetLastError(XERR_WRITE);
        if (!discard && GetLastError() == XERR_NONE) {
            // The description goes only into a file with the DAT extension, compared without
            // regard to case; any other name ends in an error.
            if (SV::DirEntry(info.GetParameterFileName()).GetExtension().IEquals("DAT")) {
                DatFileWriter writer(info.GetParameterFileHandle());
                SetLastError(WriteDat(writer));
            } else {
                SetLastError(XERR_BADFORMAT);
            }
        }
        // Cleared so that a second Close, such as the one from the destructor, does not write the
        // description again.
        m_writing = false;
    }
    const XERROR e = ImageFileAccess::Close(discard);
    // An error from writing the lines or the description outranks the base class's result.
    return GetLastError() ? GetLastError() : e;
}

XERROR DuerrFileAccess::readLine(int32_t line, void* buffer)
{
    const int handle = GetFileInfo().GetImageFileHandle();
    const uint32_t n = lineBytes();
    XERROR e = XERR_NONE;
    if (m_writing || line < 0 || line >= GetFormatInfo().GetHeight() ||
        !SeekOK64(handle, int64_t(8 + uint64_t(line) * n)))
        e = XERR_READ;
    if (!e) e = err_readFile(handle, buffer, n);
    SetLastError(e);
    return e;
}

// Lines must come in order from the top, because each goes to the file's current position right
// behind the header or the line before. A failed write is not counted and leaves the error set,
// which keeps Close from writing a description.
XERROR DuerrFileAccess::writeLine(const void* buffer)
{
    XERROR e = XERR_NONE;
    if (!m_writing || m_linesWritten >= GetFormatInfo().GetHeight())
        e = XERR_WRITE;
    else
        e = err_writeFile(GetFileInfo().GetImageFileHandle(), buffer, lineBytes());
    if (!e) ++m_linesWritten;
    SetLastError(e);
    return e;
}

// The numbers are fixed places in m_texts: 12 comes from the image information, 23 and 28 to 30
// from the parameter section.
void DuerrFileAccess::addScanProperties(PropertyList& list) const
{
    const ImageFormatInfo& f = GetFormatInfo();
    list.AddProperty("Scan date", TimeUtil::MakeDateString(SV::DateTime(f.GetCreationTimeStamp())),
                     0, PropertyList::ADD_APPEND);
    if (!f.GetOperator().IsEmpty())
        list.AddProperty("Scan operator", f.GetOperator(), 0, PropertyList::ADD_APPEND);
    if (!f.GetComment().IsEmpty()) list.AddComment(f.GetComment());
    list.AddSeparator();
    list.AddProperty("Scan device", f.GetDevice(), 0, PropertyList::ADD_APPEND);
    if (!m_texts[12].IsEmpty())
        list.AddProperty("Device serial", m_texts[12], 0, PropertyList::ADD_APPEND);
    list.AddSeparator();
    list.AddProperty("Parameter Set", m_texts[23], 0, PropertyList::ADD_APPEND);
    list.AddProperty("PMT_HV", m_texts[28], 0, PropertyList::ADD_APPEND);
    list.AddProperty("Laser", m_texts[29], 0, PropertyList::ADD_APPEND);
    list.AddProperty("Pentaspd", m_texts[30], 0, PropertyList::ADD_APPEND);
    list.AddProperty("Binning", m_texts[kBinning], 0, PropertyList::ADD_APPEND);
    list.AddProperty("Eraser Enable", m_texts[kEraseEnable], 0, PropertyList::ADD_APPEND);
}

void DuerrFileAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    const ImageFileInfo& info = GetFileInfo();
    if (kind == PROPERTY_IMAGE || kind == PROPERTY_SUMMARY) {
        // Both names are set by Open, so an image without them is listed as not saved.
        if (!info.GetParameterFileName().IsEmpty() && !info.GetImageFileName().IsEmpty()) {
            list.AddProperty("Parameter file", GetDisplayParameterName(), 7,
                             PropertyList::ADD_APPEND);
            list.AddProperty("Image data file", GetDisplayImageName(), 7, PropertyList::ADD_APPEND);
        } else {
            list.AddProperty("Image file", "not saved", 0, PropertyList::ADD_APPEND);
        }
        if (kind == PROPERTY_SUMMARY) Add21CFRPart11Properties(list, false, SUMMARY_SIGNATURE);
    }
    // The summary takes in both the file entries above and the scan entries, while the other kinds
    // get one group at most.
    if (kind == 2 || kind == PROPERTY_SUMMARY) addScanProperties(list);
    ImageFileAccess::AddProperties(list, kind);
    if (kind == PROPERTY_IMAGE && !GetFormatInfo().GetSoftware().IsEmpty())
        list.AddProperty("Written by", GetFormatInfo().GetSoftware(), 0, PropertyList::ADD_APPEND);
}

// The argument is not used: one unit holds for the whole image.
SV::String DuerrFileAccess::GetActivityUnit(short) const
{
    return GetFormatInfo().GetUnit();
}

TransferFunction DuerrFileAccess::GetSpecialCurve(int) const
{
    return TransferFunction();
}
