// The INF text header of BASFileAccess: reader, writer and the conversion
// of stored quantum levels to PSL or LAU values.
#include "base/time_util.h"
#include "base/version.h"
#include "image/display/activity_look_up.h"
#include "image/formats/inf/bas_file_access.h"
#include "image/formats/inf/inf_reader.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Both the size of the buffer that ReadInfHeader allocates and the limit handed to each ReadLine
// call, so the two must change together.
constexpr int kLine = 1024;
// The whole-source fallback of the extended headers reads at most this.
constexpr uint32_t kMaxWholeSource = 16u << 20;

// Ties the first line of a header to a type code and a format name. ReadInfHeader compares the
// whole line, so a word with trailing text does not match.
struct TypeWord
{
    const char* word;
    int32_t type;
    const char* format;
};
// The camera word gives TYPE_LAS1000 at first. readCameraLines changes that to TYPE_LAS3000 once
// it reaches the device line, because both cameras share this word.
const TypeWord kTypeWords[] = {
    {"BAS_IMAGE_FILE", BASFileAccess::TYPE_BAS, "Fuji BAS"},
    {"BAS3000_IMAGE_FILE", BASFileAccess::TYPE_BAS3000, "Fuji BAS"},
    {"CCD_IMAGE_FILE", BASFileAccess::TYPE_LAS1000, "Fuji LAS"},
    {"FLA_IMAGE_FILE", BASFileAccess::TYPE_FLA, "Fuji FLA"},
    {"FLAR_IMAGE_FILE", BASFileAccess::TYPE_FLAR, "Fuji FLAR"},
    {"BASR_IMAGE_FILE", BASFileAccess::TYPE_BASR, "Fuji BASR"},
};

// Pixel sizes in millimetres of the first camera by tray position 1 to 7.
const double kTrayUrf20l[7] = {0.084, 0.11, 0.136, 0.161, 0.197, 0.232, 0.283};
// The second lens has its own sizes, also indexed by tray position minus one: position 3 gives
// 0.127.
const double kTrayCf25b[7] = {0.083, 0.106, 0.127, 0.149, 0.18, 0.211, 0.253};

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

SV::String Text(const char* s)
{
    return SV::String(std::string_view(s, std::strlen(s)));
}

// The next line; a source that has ended gives an empty line.
char* Next(InfReader& reader, char* line)
{
    reader.ReadLine(line, kLine);
    return line;
}

// An unsigned number as C reads it: a minus sign wraps it to a large value.
uint32_t Unsigned(const char* text)
{
    char* end = nullptr;
    // Text without digits gives 0 and larger values stop at 0xFFFFFFFF, so "-1" ends up as
    // 0xFFFFFFFF and falls outside the ranges the callers accept, instead of passing as a small
    // number.
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text) return 0;
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v);
}

std::string Format(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Line ends inside a value would shift every following header line.
SV::String OneLine(const SV::String& text)
{
    // Each line end character becomes one space, so "a\r\nb" is written as "a  b" with two spaces.
    std::string s = text.StdString();
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return SV::String(std::string_view(s));
}

} // namespace

void BASFileAccess::readNumberLines(InfReader& reader, char* line)
{
    // Lines 4 to 12 of the BAS form.
    ImageFormatInfo& f = GetFormatInfo();
    // The header holds thousandths of the stored unit: "100" becomes 0.1.
    f.SetXResolution(LeadingInt(Next(reader, line)) / 1000.0);
    f.SetYResolution(LeadingInt(Next(reader, line)) / 1000.0);
    f.SetResolutionUnit(3);
    const uint32_t bits = Unsigned(Next(reader, line));
    // Limited before the narrowing to short. Without this 65552 would turn into 16 and pass the
    // range check; now it becomes 32767 and is rejected.
    const short b = bits > 0x7FFF ? short(0x7FFF) : short(bits);
    f.SetBitsPerPixel(b);
    f.SetBitsPerSample(b);
    f.SetSamplesPerPixel(1);
    f.SetWidth(LeadingInt(Next(reader, line)));
    f.SetHeight(LeadingInt(Next(reader, line)));
    m_sensitivity = LeadingReal(Next(reader, line));
    m_latitude = LeadingReal(Next(reader, line));
    m_headerTexts[10] = Text(Next(reader, line));
    m_headerTexts[11] = Text(Next(reader, line));
}

// Shared by the BAS and FLA readers as their last step, since the extended headers may replace
// width and height after the numbered lines were read. Limits are inclusive, and a value that was
// missing and read as 0 fails.
XERROR BASFileAccess::checkBasValues() const
{
    const ImageFormatInfo& f = GetFormatInfo();
    const double x = f.GetXResolution(), y = f.GetYResolution();
    // Every test is written as a condition that must hold, so a NaN also fails.
    const bool ok = x >= 0.001 && x <= 10 && y >= 0.001 && y <= 10 && f.GetBitsPerPixel() >= 1 &&
                    f.GetBitsPerPixel() <= 16 && f.GetWidth() >= 1 && f.GetWidth() <= 100000 &&
                    f.GetHeight() >= 1 && f.GetHeight() <= 100000 && m_sensitivity >= 1 &&
                    m_sensitivity <= 100000 && m_latitude >= 1 && m_latitude <= 10;
    return ok ? XERR_NONE : XERR_BADDATA;
}

XERROR BASFileAccess::readBasLines(InfReader& reader, char* line)
{
    m_headerTexts[1] = Text(Next(reader, line));
    m_headerTexts[2] = Text(Next(reader, line));
    readNumberLines(reader, line);
    Next(reader, line); // line 13 is not used
    if (*Next(reader, line)) m_headerTexts[0] = MakeFujiName(Text(line));
    GetFormatInfo().SetComment(Text(Next(reader, line)));
    m_headerTexts[14] = SV::String();
    m_headerTexts[16] = SV::String();
    // This form has no wavelength line, so a value left from an earlier read of another type must
    // not stay.
    m_excitation = 0;
    return checkBasValues();
}

XERROR BASFileAccess::readFlaLines(InfReader& reader, char* line, bool extended)
{
    ImageFormatInfo& f = GetFormatInfo();
    m_headerTexts[1] = Text(Next(reader, line));
    Next(reader, line);
    m_headerTexts[2] = extended ? Text(line) : SV::String("Fluor stage");
    readNumberLines(reader, line);
    Next(reader, line);
    if (*Next(reader, line)) m_headerTexts[0] = MakeFujiName(Text(line));
    f.SetComment(Text(Next(reader, line)));
    m_headerTexts[14] = Text(Next(reader, line));
    m_headerTexts[16] = Text(Next(reader, line));
    // The wavelength text may be a comma-separated list. Its leading number is the default until a
    // channel line below picks another entry.
    m_excitation = LeadingInt(m_headerTexts[16]);
    if (std::strcmp(Next(reader, line), "*** more info ***") == 0) {
        // A count of zero or less skips the loop, leaving the property list and the wavelength as
        // they are.
        const int32_t count = LeadingInt(Next(reader, line));
        int32_t channels = 1;
        PropertyList& list = GetPropertyList();
        // The block ends at its count or at the end of the source,
        // whichever comes first.
        for (int32_t i = 0; i < count && reader.ReadLine(line, kLine); ++i) {
            const std::string text = line;
            const size_t eq = text.find('=');
            // Only a line with exactly one '=' splits into name and value. Any other line is kept
            // whole under "R," and its index in the block, so the fourth line becomes "R,3".
            if (eq != std::string::npos && text.find('=', eq + 1) == std::string::npos)
                list.AddProperty(SV::String(std::string_view(text).substr(0, eq)),
                                 SV::String(std::string_view(text).substr(eq + 1)), 0,
                                 PropertyList::ADD_APPEND);
            else
                list.AddProperty("R," + SV::String(int(i)), Text(line), 0,
                                 PropertyList::ADD_APPEND);
            // The channel count follows the 19 characters of this prefix. It must come before the
            // PMT line, because channels starts at 1 and the branch below needs more than 1.
            if (StartsWith(line, "S,MODE=Fluorescence")) {
                channels = LeadingInt(line + 19);
            } else if (StartsWith(line, "S,PMT=CH") && channels > 1) {
                // Channels count from 1 and tokens from 0. With two channels and the wavelengths
                // "473,532", "S,PMT=CH2" picks token 1, which is 532. A channel outside the count
                // leaves the default in place.
                const int32_t n = LeadingInt(line + 8);
                if (n >= 1 && n - 1 < channels && n - 1 < 0xFFFF)
                    m_excitation = LeadingInt(m_headerTexts[16].GetToken(uint16_t(n - 1), ','));
            }
            // These entries replace the width and height from the numbered lines, even when those
            // were valid.
            if (extended && eq != std::string::npos) {
                if (StartsWith(line, "H,PN"))
                    f.SetWidth(LeadingInt(line + eq + 1));
                else if (StartsWith(line, "H,RN"))
                    f.SetHeight(LeadingInt(line + eq + 1));
            }
        }
    }
    // Last resort when a dimension is still missing: search the whole source as one text. Both
    // dimensions are then replaced, including one that was already good.
    if (extended && (f.GetWidth() <= 0 || f.GetHeight() <= 0)) {
        const uint32_t size = reader.GetSize();
        std::string all;
        if (size > 0 && size <= kMaxWholeSource) {
            try {
                all.resize(size);
            } catch (const std::bad_alloc&) {
                // Running out of memory is treated like a source without the keys: both fields
                // come out as 0 and checkBasValues rejects the header.
                all.clear();
            }
            if (!reader.ReadAll(all.data(), uint32_t(all.size()))) all.clear();
        }
        auto field = [&all](const char* key) {
            const size_t at = all.find(key);
            // Skips the four characters of the key and the one after it, then reads at most five:
            // "H,PN=2048" gives 2048. A key that is absent or has nothing behind it gives 0.
            if (at == std::string::npos || at + 5 >= all.size()) return int32_t(0);
            return LeadingInt(all.substr(at + 5, 5).c_str());
        };
        f.SetWidth(field("H,PN"));
        f.SetHeight(field("H,RN"));
    }
    return checkBasValues();
}

// Reads the camera form, which leaves sensitivity and latitude at 0 and therefore has its own
// range check instead of checkBasValues. The pixel size is optional here and may be derived from
// lens and tray at the end.
XERROR BASFileAccess::readCameraLines(InfReader& reader, char* line)
{
    ImageFormatInfo& f = GetFormatInfo();
    m_headerTexts[1] = Text(Next(reader, line));
    Next(reader, line);
    double size[2];
    for (double& s : size) {
        const double v = LeadingReal(Next(reader, line));
        s = v > 0 ? v / 1000 : 0;
    }
    // Both sizes are needed; if either is missing or not positive, both are cleared along with the
    // unit.
    if (!(size[0] > 0) || !(size[1] > 0)) {
        f.SetXResolution(0);
        f.SetYResolution(0);
        f.SetResolutionUnit(0);
    } else {
        f.SetXResolution(size[0]);
        f.SetYResolution(size[1]);
        f.SetResolutionUnit(3);
    }
    f.ClearFlags(0x1);
    f.AddFlags(0x2);
    const int32_t bits = LeadingInt(Next(reader, line));
    // Limited before the narrowing to short, so that a huge count cannot wrap into the valid range
    // of 1 to 16.
    const short b = short(std::max<int32_t>(-1, std::min<int32_t>(bits, 0x7FFF)));
    f.SetBitsPerPixel(b);
    f.SetBitsPerSample(b);
    f.SetSamplesPerPixel(1);
    f.SetWidth(LeadingInt(Next(reader, line)));
    f.SetHeight(LeadingInt(Next(reader, line)));
    Next(reader, line);
    Next(reader, line);
    m_sensitivity = 0;
    m_latitude = 0;
    m_headerTexts[10] = Text(Next(reader, line));
    m_headerTexts[11] = Text(Next(reader, line));
    Next(reader, line);
    Next(reader, line);
    m_headerTexts[0] = MakeFujiName(Text(line));
    // Compares the raw line, not the converted name. It must come before the number of remaining
    // lines is chosen, since that depends on the type.
    if (std::strcmp(line, "LAS-3000") == 0) m_typeCode = TYPE_LAS3000;
    f.SetComment(Text(Next(reader, line)));
    // The texts go to entries 13 to 37 for TYPE_LAS3000 and 13 to 32 otherwise. WriteInfHeader
    // relies on the same positions, with "IMAGE" in the place of entry 13.
    const int more = m_typeCode == TYPE_LAS3000 ? 25 : 20;
    for (int i = 0; i < more; ++i)
        m_headerTexts[13 + i] = Text(Next(reader, line));
    if (f.GetBitsPerPixel() < 1 || f.GetBitsPerPixel() > 16 || f.GetWidth() < 1 ||
        f.GetWidth() > 20000 || f.GetHeight() < 1 || f.GetHeight() > 20000)
        return XERR_BADDATA;
    int32_t lower = 0, upper = 0;
    // The display levels count only when the header enables them. A reversed pair is dropped and
    // both become 0.
    if (m_headerTexts[29].Equals("YES")) {
        lower = LeadingInt(m_headerTexts[31]);
        upper = LeadingInt(m_headerTexts[32]);
        if (lower > upper) lower = upper = 0;
    }
    f.SetLowerLevel(lower);
    f.SetUpperLevel(upper);
    if (m_typeCode == TYPE_LAS1000 && !m_headerTexts[25].IsEmpty()) {
        const uint32_t t = Unsigned(m_headerTexts[25]);
        const SV::String& lens = m_headerTexts[24];
        const double* table = lens.IEquals("URF20L")  ? kTrayUrf20l
                              : lens.IEquals("CF25B") ? kTrayCf25b
                                                      : nullptr;
        if (t >= 1 && t <= 7 && table) {
            double s = table[t - 1];
            // "YES" in entry 19 doubles the pixel size: CF25B at position 3 gives 0.254 instead of
            // 0.127.
            if (m_headerTexts[19].Equals("YES")) s *= 2;
            f.SetXResolution(s);
            f.SetYResolution(s);
            f.SetResolutionUnit(3);
        }
    }
    return XERR_NONE;
}

// Clears the old texts and type, picks the reader by the first line, and completes the derived
// fields only after that reader succeeds. An unknown first line leaves TYPE_NONE, but a later
// failure leaves the type and the fields read so far, so callers must heed the result.
XERROR BASFileAccess::ReadInfHeader(InfReader& reader)
{
    clearHeaderTexts();
    m_typeCode = TYPE_NONE;
    std::vector<char> buffer(kLine, '\0');
    char* line = buffer.data();
    Next(reader, line);
    const TypeWord* word = nullptr;
    for (const TypeWord& w : kTypeWords)
        if (std::strcmp(line, w.word) == 0) {
            word = &w;
            break;
        }
    if (!word) return XERR_BADDATA;
    ImageFormatInfo& f = GetFormatInfo();
    f.SetFormatName(word->format);
    m_typeCode = word->type;
    XERROR e = XERR_NONE;
    switch (m_typeCode) {
    case TYPE_BAS:
    case TYPE_BAS3000:
        e = readBasLines(reader, line);
        break;
    case TYPE_LAS1000:
        e = readCameraLines(reader, line);
        break;
    case TYPE_FLA:
        e = readFlaLines(reader, line, false);
        break;
    // The remaining words, FLAR and BASR, use the extended form.
    default:
        e = readFlaLines(reader, line, true);
        break;
    }
    if (e) return e;
    finishInfHeader();
    return XERR_NONE;
}

// Fills in what follows from the type and the texts already read. It has to run after the line
// readers, since readCameraLines may still change the type.
void BASFileAccess::finishInfHeader()
{
    ImageFormatInfo& f = GetFormatInfo();
    TimeStamp created = TimeUtil::CreateFromUnixTime(m_headerTexts[10].GetStr(), 0);
    // A zero date counts as no usable time, and the image time stamp of the file information takes
    // its place.
    if (created.GetDate() == 0) created = GetFileInfo().GetImageTimeStamp();
    f.SetCreationTimeStamp(created);
    auto scanner = [this](const char* name) {
        if (m_headerTexts[0].IsEmpty()) m_headerTexts[0] = name;
    };
    switch (m_typeCode) {
    case TYPE_BAS:
    case TYPE_BAS3000:
        scanner(m_typeCode == TYPE_BAS ? "Fuji BAS" : "Fuji BAS 3000");
        f.SetUnit("PSL");
        f.SetPhotometric(1);
        f.SetPaletteIndex(1);
        break;
    case TYPE_FLA:
    case TYPE_FLAR:
        scanner("Fuji FLA-2000");
        f.SetUnit("LAU");
        f.SetPhotometric(0);
        f.SetPaletteIndex(0);
        f.AddFlags(0x2);
        f.SetEmission(m_headerTexts[14]);
        // Limited to the range of short, so 70000 is stored as 32767; m_excitation keeps the full
        // value.
        f.SetExcitation(short(std::max<int32_t>(-32768, std::min<int32_t>(m_excitation, 32767))));
        break;
    case TYPE_LAS:
    case TYPE_LAS1000:
    case TYPE_LAS3000:
        scanner(m_typeCode == TYPE_LAS3000 ? "Fuji LAS-3000" : "Fuji LAS-1000");
        f.SetUnit("LAU");
        f.SetPhotometric(0);
        f.SetPaletteIndex(0);
        if (m_typeCode == TYPE_LAS3000) f.SetSoftware(m_headerTexts[37]);
        break;
    default:
        break;
    }
    // Comes after the switch so that the default scanner name is picked up as well.
    f.SetDevice(m_headerTexts[0]);
    const SV::String& name = m_headerTexts[1];
    const uint16_t parts = name.IsEmpty() ? 0 : name.GetTokenCount('_');
    // The title is the last two parts of the name, or the last one if there are just two: "a_b_c"
    // gives "b c", "a_b" gives "b", and a name without '_' gives an empty title.
    if (parts >= 3)
        f.SetImageTitle(name.GetToken(uint16_t(parts - 2), '_') + " " +
                        name.GetToken(uint16_t(parts - 1), '_'));
    else if (parts == 2)
        f.SetImageTitle(name.GetToken(1, '_'));
    else
        f.SetImageTitle(SV::String());
}

// Writes the lines in the order the readers expect them. Unused fields still get an empty line,
// because the readers find values by line position.
XERROR BASFileAccess::WriteInfHeader(InfWriter& writer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    bool ok = true;
    auto put = [&](const SV::String& text) {
        // After the first failed line nothing more is written, and the failure is reported at the
        // end.
        if (ok) ok = writer.WriteLine(OneLine(text));
    };
    auto number = [](int64_t v) { return SV::String(std::string_view(std::to_string(v))); };
    const int32_t type = m_typeCode;
    // Relies on the camera codes being consecutive in the enum, as do GetActivityUnit and
    // GetSpecialCurve. A type inserted between them would be treated as a camera.
    const bool camera = type >= TYPE_LAS && type <= TYPE_LAS3000;
    const bool fla = type == TYPE_FLA || type == TYPE_FLAR || type == TYPE_BASR;
    const char* first = "BAS_IMAGE_FILE";
    switch (type) {
    case TYPE_BAS3000:
        first = "BAS3000_IMAGE_FILE";
        break;
    case TYPE_FLA:
        first = "FLA_IMAGE_FILE";
        break;
    case TYPE_FLAR:
        first = "FLAR_IMAGE_FILE";
        break;
    case TYPE_BASR:
        first = "BASR_IMAGE_FILE";
        break;
    default:
        if (camera) first = "CCD_IMAGE_FILE";
        break;
    }
    put(first);
    SV::String name = m_headerTexts[1];
    if (name.IsEmpty()) name = SV::DirEntry(GetFileInfo().GetParameterFileName()).GetBase();
    put(name);
    // Line 3: the plate type where the reader keeps it.
    put(camera || type == TYPE_FLA ? SV::String() : m_headerTexts[2]);
    if (camera) {
        // These two stay empty because the reader derives the pixel size of this camera from the
        // lens and tray texts.
        if (type == TYPE_LAS1000) {
            put(SV::String());
            put(SV::String());
        } else {
            // Keeps fractions, unlike the whole numbers of the other forms: 0.0125 is written as
            // 12.5.
            put(SV::String(std::string_view(Format("%lg", f.GetXResolution() * 1000))));
            put(SV::String(std::string_view(Format("%lg", f.GetYResolution() * 1000))));
        }
    } else {
        put(number(int64_t(f.GetXResolution() * 1000)));
        put(number(int64_t(f.GetYResolution() * 1000)));
    }
    put(number(f.GetBitsPerPixel()));
    put(number(f.GetWidth()));
    put(number(f.GetHeight()));
    if (camera) {
        put(SV::String());
        put(SV::String());
    } else {
        put(number(int64_t(m_sensitivity)));
        put(number(int64_t(m_latitude)));
    }
    // The time texts that were read are written back unchanged. Only when one is empty is it made
    // from the creation time stamp.
    SV::String date = m_headerTexts[10];
    if (date.IsEmpty()) {
        std::string c = TimeUtil::ConvertToCTime(f.GetCreationTimeStamp());
        // The C time text may end in a line feed, which OneLine would otherwise turn into a
        // trailing space.
        if (!c.empty() && c.back() == '\n') c.pop_back();
        date = SV::String(std::string_view(c));
    }
    put(date);
    SV::String unix = m_headerTexts[11];
    if (unix.IsEmpty()) unix = number(TimeUtil::ConvertToUnixTime(f.GetCreationTimeStamp()));
    put(unix);
    put(fla || camera ? SV::String() : SV::String("0"));
    put(StripFujiName(m_headerTexts[0], camera));
    put(f.GetComment());
    if (type == TYPE_BAS3000) {
        for (int i = 0; i < 5; ++i)
            put(SV::String());
    } else if (fla) {
        put(m_headerTexts[14]);
        put(m_headerTexts[16]);
        const PropertyList& list = GetPropertyList();
        // The marker and count appear only when there are properties. The reader takes the count
        // literally, so it must equal the number of lines that follow.
        if (list.GetCount() > 0) {
            put("*** more info ***");
            put(number(list.GetCount()));
            for (const Property& p : list)
                put(p.GetName() + "=" + p.GetValue());
        }
    } else if (camera) {
        put("IMAGE");
        const int last = type == TYPE_LAS3000 ? 36 : 32;
        for (int i = 14; i <= last; ++i)
            put(m_headerTexts[i]);
        // Takes the place of entry 37, which the reader stores as the software name.
        if (type == TYPE_LAS3000) put(XVersion::SoftwareTitleWithVersion());
    }
    return ok ? XERR_NONE : XERR_WRITE;
}

// Fills the table with the value of each stored level, choosing the conversion by type. The result
// is -1 when the table cannot be filled, 1 for a reversed FLA table, 0 for a plain one and 4 for
// PSL; cameras leave all of it to the base class.
short BASFileAccess::BuildActivityTable(SmartActivityLookUp& table, short type)
{
    switch (m_typeCode) {
    case TYPE_LAS:
    case TYPE_LAS1000:
    case TYPE_LAS3000:
        return ImageFileAccess::BuildActivityTable(table, type);
    case TYPE_FLA:
    case TYPE_FLAR: {
        if (!fillLevelTable(table, m_typeCode == TYPE_FLA ? Levels::Lau : Levels::SquareRoot))
            return -1;
        if (type != 1) return 0;
        // Taken before the loop, which overwrites the entries. Each value is then mirrored at the
        // maximum: with a top of 100, 30 becomes 70.
        const double top = table.GetMaxValue();
        double* e = table.data();
        for (int32_t q = 0; q < table.GetCount(); ++q)
            e[q] = top - e[q];
        return 1;
    }
    default:
        return fillLevelTable(table, Levels::Psl) ? 4 : -1;
    }
}

SV::String BASFileAccess::GetActivityUnit(short type) const
{
    if (m_typeCode >= TYPE_LAS && m_typeCode <= TYPE_LAS3000)
        return ImageFileAccess::GetActivityUnit(type);
    return GetFormatInfo().GetUnit();
}

TransferFunction BASFileAccess::GetSpecialCurve(int index) const
{
    // Cameras have no such curve, and for the other types only indexes up to 0 give one;
    // everything else gets a default-constructed function.
    if (index > 0 || (m_typeCode >= TYPE_LAS && m_typeCode <= TYPE_LAS3000))
        return TransferFunction();
    const int bits = GetFormatInfo().GetBitsPerSample();
    // The number of distinct stored values, 65536 for 16 bits; a bit count outside 1 to 16 gives
    // 0.
    const int32_t levels = bits >= 1 && bits <= 16 ? int32_t(1) << bits : 0;
    return PslTransferFunction(m_typeCode == TYPE_FLA ? "LAU" : "PSL", index + 3, int(m_latitude),
                               levels);
}
