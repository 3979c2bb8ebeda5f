/*
 * Reads and writes the description of a Fuji TEM image pair, leaving the pixel lines to the base
 * class. Open derives the image file's name, has the base class open the files, then passes the
 * parameter file's handle to one of two forms: a text header, where a value is known by its line
 * position, or a QRL file with sections and keys. Both readers fill the format info, m_headerTexts
 * and m_temTexts, which the writers and the property list use later. Magnification and voltage are
 * held as numbers and also as m_temTexts 0 and 9; the two copies must agree, because the text
 * header stores the texts and the QRL form the numbers.
 */
#include "image/formats/tem/tem_file_access.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "image/display/activity_look_up.h"
#include "image/formats/common/header_line.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Buffer sizes in bytes: kLine for a line of the text header, kQrlLine for an entry of a QRL file.
constexpr int kLine = 1024;
constexpr int kQrlLine = 256;

// A text shorter than the prefix fails at its terminator, so nothing behind it is read. The casts
// are needed because std::tolower is undefined for negative char values.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) !=
            std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

SV::String Text(const char* s)
{
    return SV::String(std::string_view(s, std::strlen(s)));
}

// Rounds towards zero and limits the result, since casting a double outside the range of int is
// undefined: 400.7 gives 400 and 1e12 gives INT_MAX. The negated comparison also sends NaN to
// INT_MIN.
int Truncated(double v)
{
    if (!(v > INT_MIN)) return INT_MIN;
    if (!(v < INT_MAX)) return INT_MAX;
    return int(v);
}

SV::String Number(int64_t v)
{
    return SV::String(std::string_view(std::to_string(v)));
}

// The number of a parameter-file value, quoted or not; 0 when there is
// none or it is negative.
double QrlNumber(const char* value)
{
    // strtod stops at a quote, so without this skip a quoted number would read as 0.
    while (*value == ' ' || *value == '\t' || *value == '"')
        ++value;
    char* end = nullptr;
    const double v = std::strtod(value, &end);
    return end == value || !std::isfinite(v) || v < 0 ? 0 : v;
}

// Line ends inside a value would shift every following header line.
SV::String OneLine(const SV::String& text)
{
    std::string s = text.StdString();
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return SV::String(std::string_view(s));
}

} // namespace

// ReadTemHeader does not touch the flags, photometric value or palette index, so the values set
// here stay in force for a text header. readQRLData replaces the palette index with the file's
// colType.
TEMFileAccess::TEMFileAccess()
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetFormatName("Fuji TEM");
    f.SetFlags(49);
    f.SetUnit("PSL");
    f.SetResolutionUnit(3);
    f.SetPhotometric(1);
    f.SetPaletteIndex(1);
}

TEMFileAccess::~TEMFileAccess() = default;

// With a source of another class just the base part is copied, and the sensitivity, latitude,
// magnification, voltage and texts here keep their values.
void TEMFileAccess::Copy(const ImageFileAccess& other)
{
    ImageFileAccess::Copy(other);
    if (const auto* tem = dynamic_cast<const TEMFileAccess*>(&other)) {
        m_sensitivity = tem->m_sensitivity;
        m_latitude = tem->m_latitude;
        m_magnification = tem->m_magnification;
        m_voltage = tem->m_voltage;
        for (int i = 0; i < kHeaderTexts; ++i)
            m_headerTexts[i] = tem->m_headerTexts[i];
        for (int i = 0; i < kTemTexts; ++i)
            m_temTexts[i] = tem->m_temTexts[i];
    }
}

// The number is cut, not rounded, to whole millions or thousands: 50000 gives "050K" and 1500000
// gives "001M". Zero is written as "001 ", so it reads back as a magnification of 1.
SV::String TEMFileAccess::MagnificationText(double m)
{
    char text[32];
    if (m >= 1000000)
        std::snprintf(text, sizeof text, "%03dM", Truncated(m / 1000000));
    else if (m >= 1000)
        std::snprintf(text, sizeof text, "%03dK", Truncated(m / 1000));
    else if (m == 0)
        std::snprintf(text, sizeof text, "001 ");
    else
        std::snprintf(text, sizeof text, "%03d ", Truncated(m));
    return SV::String(text);
}

SV::String TEMFileAccess::VoltageText(double v)
{
    // The largest double printed with %.2lf takes 312 characters, which fits here. The width of 8
    // pads with zeros, so 200 gives "00200.00".
    char text[400];
    std::snprintf(text, sizeof text, "%08.2lf", v);
    return SV::String(text);
}

// strtod reads the number, but the suffix is looked for straight after the leading digits of the
// text. "050K" therefore gives 50 * 1000, while in "1.5M" the scan stops at the point and no
// factor is applied. Text without a finite number gives 0, and a suffix counts only as a capital.
double TEMFileAccess::MagnificationFromText(const SV::String& text)
{
    const char* s = text.GetStr();
    char* end = nullptr;
    double m = std::strtod(s, &end);
    if (end == s || !std::isfinite(m)) return 0;
    if (m > 0) {
        const char* p = s;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == 'M')
            m *= 1000000;
        else if (*p == 'K')
            m *= 1000;
    }
    return m;
}

double TEMFileAccess::VoltageFromText(const SV::String& text)
{
    const char* s = text.GetStr();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    return end == s || !std::isfinite(v) || v < 0 ? 0 : v;
}

// The given file is the parameter file; the image file has the same path with the extension "img".
// A QRL extension, in either case, selects the QRL form and anything else the text header. The
// result is also stored as the last error, so a successful open resets it.
XERROR TEMFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    const SV::String parameter = SV::DirEntry(file).GetFull();
    SV::DirEntry data(parameter);
    data.ChangeExtension("img");
    const bool writing = (mode & XFILE_WRITE) != 0;
    if (!writing && !data.Exists()) {
        // A pair copied from a system that wrote the extension in capitals.
        SV::DirEntry upper(parameter);
        upper.ChangeExtension("IMG");
        if (upper.Exists()) data = upper;
    }
    const SV::String image = data.GetFull();
    // Names and flags are entered before the base class opens the files; the parameter file's
    // handle is fetched after that.
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(parameter);
    info.SetImageFileName(image);
    info.SetFlags(ImageFileInfo::HAS_PARAMETER_FILE | ImageFileInfo::HAS_IMAGE_FILE);
    m_linesWritten = 0;
    XERROR e = ImageFileAccess::Open(file, mode, flag);
    if (e) {
        SetLastError(e);
        return e;
    }
    // The active name is the parameter file while its header is processed and moves to the image
    // file on success. After a failure it still names the parameter file.
    info.SetActiveFileName(parameter);
    const int handle = info.GetParameterFileHandle();
    const bool qrl = SV::DirEntry(parameter).GetExtension().IEquals("QRL");
    if (writing)
        e = qrl ? writeQRL(handle) : WriteTemHeader(handle);
    else
        e = qrl ? readQRL(handle) : ReadTemHeader(handle);
    if (!e) info.SetActiveFileName(image);
    SetLastError(e);
    return e;
}

// Sets the creation time from the Unix time and, with checkTrust, the date text. A result without
// a date is replaced by the image file's own time stamp. The trust test needs the program name and
// version in texts 38 and 39, which readQRLData takes from the [Software] section, so it must run
// after those are read.
void TEMFileAccess::setTimeStamp(int64_t unixTime, bool checkTrust)
{
    ImageFormatInfo& f = GetFormatInfo();
    TimeStamp created =
        TimeUtil::CreateFromUnixTime(checkTrust ? m_headerTexts[10].GetStr() : "", unixTime);
    if (created.GetDate() == 0)
        created = GetFileInfo().GetImageTimeStamp();
    else if (checkTrust && !IsTimeZoneTrusted(m_headerTexts[38], m_headerTexts[39]))
        created.SetUncertainTimeZone(true);
    f.SetCreationTimeStamp(created);
}

XERROR TEMFileAccess::ReadTemHeader(int handle)
{
    // Texts of a file read earlier with this object must not survive into this one.
    clearHeaderTexts();
    for (SV::String& s : m_temTexts)
        s = SV::String();
    std::vector<char> buffer(kLine, '\0');
    char* line = buffer.data();
    // Each call overwrites the one shared buffer, so a line has to be copied or converted before
    // the next call. The calls below follow the order of the lines in the file; adding or dropping
    // one shifts every later value.
    auto next = [&]() {
        ReadHeaderLine(handle, line, kLine);
        return line;
    };
    if (std::strcmp(next(), "FDL5000_SCAN_FILE") != 0) return XERR_BADDATA;
    ImageFormatInfo& f = GetFormatInfo();
    m_headerTexts[1] = Text(next());
    m_headerTexts[2] = Text(next());
    // The header holds thousandths: 25 becomes 0.025. The range check below thus accepts header
    // values from 10 to 1000.
    f.SetXResolution(LeadingInt(next()) / 1000.0);
    f.SetYResolution(LeadingInt(next()) / 1000.0);
    f.SetResolutionUnit(3);
    // A plain cast to short could turn a bad count into a good one: 65544 would become 8. Mapping
    // such values to 0x7FFF makes the check against 16 refuse them.
    const int32_t bits = LeadingInt(next());
    // Unsigned in the header: a negative count is out of range.
    const short b = bits < 0 || bits > 0x7FFF ? short(0x7FFF) : short(bits);
    f.SetBitsPerPixel(b);
    f.SetBitsPerSample(b);
    f.SetSamplesPerPixel(1);
    f.SetWidth(LeadingInt(next()));
    f.SetHeight(LeadingInt(next()));
    m_sensitivity = LeadingReal(next());
    m_latitude = LeadingReal(next());
    m_headerTexts[10] = Text(next());
    m_headerTexts[11] = Text(next());
    const int64_t unixTime = std::strtoll(m_headerTexts[11].GetStr(), nullptr, 10);
    next(); // line 13 is not used
    // The test reads the line into the buffer and Text(line) then copies that same line. An empty
    // line leaves text 0 empty, and the default scanner name is set further down.
    if (*next()) m_headerTexts[0] = MakeFujiName(Text(line));
    f.SetComment(Text(next()));
    for (SV::String& t : m_temTexts)
        t = Text(next());
    const double x = f.GetXResolution(), y = f.GetYResolution();
    // The real numbers are tested with negated ranges so that NaN, which fails every comparison,
    // is refused as well.
    if (!(x >= 0.01 && x <= 1 && y >= 0.01 && y <= 1) || b < 1 || b > 16 || f.GetWidth() < 1 ||
        f.GetWidth() > 20000 || f.GetHeight() < 1 || f.GetHeight() > 20000 ||
        !(m_sensitivity >= 5 && m_sensitivity <= 1000) || !(m_latitude >= 1 && m_latitude <= 4))
        return XERR_BADDATA;
    setTimeStamp(unixTime, false);
    if (m_headerTexts[0].IsEmpty()) m_headerTexts[0] = "Fuji FDL-5000";
    f.SetUnit("PSL");
    // Text 6 holds the display levels as "lower/upper", so "100/4000" sets 100 and 4000. If a
    // number is missing or the upper one is smaller, both become 0, even when sscanf has already
    // filled the first.
    int lower = 0, upper = 0;
    if (m_temTexts[6].Len() < 3 ||
        std::sscanf(m_temTexts[6].GetStr(), "%d/%d", &lower, &upper) != 2 || upper < lower)
        lower = upper = 0;
    f.SetLowerLevel(lower);
    f.SetUpperLevel(upper);
    m_magnification = MagnificationFromText(m_temTexts[0]);
    m_voltage = VoltageFromText(m_temTexts[9]);
    return XERR_NONE;
}

// Writes the lines in the order in which ReadTemHeader expects them, so the two must be changed
// together. Sensitivity and latitude lose their fractions here.
XERROR TEMFileAccess::WriteTemHeader(int handle)
{
    const ImageFormatInfo& f = GetFormatInfo();
    bool ok = true;
    // After the first short write the remaining calls do nothing, and the method returns
    // XERR_WRITE.
    auto put = [&](const SV::String& text) {
        if (!ok) return;
        std::string s = OneLine(text).StdString();
        s += '\n';
        ok = writeFile(handle, s.data(), uint32_t(s.size())) == s.size();
    };
    put("FDL5000_SCAN_FILE");
    put(m_headerTexts[1].IsEmpty() ? SV::DirEntry(GetFileInfo().GetParameterFileName()).GetBase()
                                   : m_headerTexts[1]);
    put(m_headerTexts[2]);
    put(Number(Truncated(f.GetXResolution() * 1000)));
    put(Number(Truncated(f.GetYResolution() * 1000)));
    put(Number(f.GetBitsPerPixel()));
    put(Number(f.GetWidth()));
    put(Number(f.GetHeight()));
    put(Number(Truncated(m_sensitivity)));
    put(Number(Truncated(m_latitude)));
    SV::String date = m_headerTexts[10];
    // A date text from an earlier read is written unchanged; without one the text is made from the
    // creation time. The line end that ctime text carries is removed first, as OneLine would turn
    // it into a trailing blank.
    if (date.IsEmpty()) {
        std::string c = TimeUtil::ConvertToCTime(f.GetCreationTimeStamp());
        if (!c.empty() && c.back() == '\n') c.pop_back();
        date = SV::String(std::string_view(c));
    }
    put(date);
    put(m_headerTexts[11].IsEmpty() ? Number(TimeUtil::ConvertToUnixTime(f.GetCreationTimeStamp()))
                                    : m_headerTexts[11]);
    put("0");
    put(StripFujiName(m_headerTexts[0], true));
    put(f.GetComment());
    for (const SV::String& t : m_temTexts)
        put(t);
    return ok ? XERR_NONE : XERR_WRITE;
}

// The base class writes its part first and the TEM values follow in their own section. The helpers
// share e, so nothing more is written after the first error.
XERROR TEMFileAccess::writeQRLData(int handle)
{
    XERROR e = ImageFileAccess::writeQRLData(handle);
    if (e) return e;
    char line[400];
    auto put = [&](const char* text) {
        if (!e) e = writeQRLLine(handle, text);
    };
    auto entry = [&](const char* key, const SV::String& value) {
        if (!e) e = writeQRLEntry(handle, key, value);
    };
    auto number = [&](const char* key, int32_t value) {
        if (!e) e = writeQRLEntryNumber(handle, key, value);
    };
    put("");
    put("[Format Specific]");
    number("Sensitivity", Truncated(m_sensitivity));
    number("Latitude", Truncated(m_latitude));
    entry("IPType", m_headerTexts[2]);
    entry("OrgFile", m_headerTexts[1]);
    entry("Scanner", m_headerTexts[0]);
    // Numbers without quotes, so that they read back as numbers.
    std::snprintf(line, sizeof line, "TEM_Magnificaton = %lg", m_magnification);
    put(line);
    // %lg keeps six significant digits and may write an exponent, such as 1e+06 for 1000000, which
    // strtod in QrlNumber reads back.
    std::snprintf(line, sizeof line, "TEM_Voltage = %lg", m_voltage);
    put(line);
    // Even when no helper returned an error, one recorded on the object is still reported.
    return e ? e : GetLastError();
}

// The first heading must be [Raw data]; lines before it are skipped. Entries are then handled by
// the section they stand in, in whatever order they come, and the size, resolution and depth wait
// in local variables until the final check has passed.
XERROR TEMFileAccess::readQRLData(int handle)
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetUnit("PSL");
    clearHeaderTexts();
    for (SV::String& s : m_temTexts)
        s = SV::String();
    char buffer[kQrlLine];
    const char* first = "";
    bool found = false;
    while (!endOfFile(handle)) {
        first = getQRLEntry(handle, buffer, kQrlLine);
        if (*first == '[') {
            found = true;
            break;
        }
    }
    if (!found || !StartsWithNoCase(first, "[Raw data]")) return XERR_BADDATA;
    // Zero lies below both accepted ranges, so a file that lacks either value is refused instead
    // of inheriting the one read before.
    m_sensitivity = m_latitude = 0;
    double xres = 0, yres = 0;
    int32_t width = 0, height = 0, rotation = 0, flipped = 0;
    short bits = 0;
    uint16_t minColor = 0, maxColor = 0, colType = 0;
    int64_t unixTime = 0;
    enum
    {
        RAW,
        FORMAT,
        COLORS,
        SOFTWARE,
        OTHER
    } section = RAW;
    while (!endOfFile(handle)) {
        char* text = getQRLEntry(handle, buffer, kQrlLine);
        if (*text == '[') {
            // An unknown heading selects OTHER, whose entries are ignored until the next heading.
            section = StartsWithNoCase(text, "[Format Specific]") ? FORMAT
                      : StartsWithNoCase(text, "[Colors]")        ? COLORS
                      : std::strcmp(text, "[Software]") == 0      ? SOFTWARE
                                                                  : OTHER;
            continue;
        }
        char* eq = std::strchr(text, '=');
        if (!eq) continue;
        char* value = eq + 1;
        // Compares just the start of the line, so blanks between the key and the equals sign do no
        // harm.
        auto key = [text](const char* k) { return StartsWithNoCase(text, k); };
        auto decoded = [&]() { return decodeQRLString(value, true); };
        // The key's spelling must stay the same as in writeQRLData, or files already written lose
        // their value. The text is rebuilt along with the number because WriteTemHeader writes the
        // texts: 50000 also sets text 0 to "050K".
        if ((section == RAW || section == FORMAT) && key("TEM_Magnificaton")) {
            m_magnification = QrlNumber(value);
            m_temTexts[0] = MagnificationText(m_magnification);
        } else if ((section == RAW || section == FORMAT) && key("TEM_Voltage")) {
            m_voltage = QrlNumber(value);
            m_temTexts[9] = VoltageText(m_voltage);
        } else if (section == RAW) {
            if (key("width")) {
                width = LeadingInt(value);
            } else if (key("height")) {
                height = LeadingInt(value);
            } else if (key("Unit")) {
                f.SetUnit(decoded());
            } else if (key("lDate")) {
                m_headerTexts[11] = decoded();
                char* end = nullptr;
                const long long v = std::strtoll(value, &end, 10);
                unixTime = end == value ? 0 : int64_t(v);
            } else if (key("date")) {
                SV::String d = decoded();
                d.EraseTrailingChars('\n');
                m_headerTexts[10] = d;
            } else if (key("xResolution")) {
                xres = LeadingReal(value);
            } else if (key("yResolution")) {
                yres = LeadingReal(value);
            } else if (key("GradLevels")) {
                // Halving counts the bits: 65536 levels give 16, and 1000 give 9, rounded down.
                // Zero, one or a negative count gives 0 bits, which the final check refuses.
                long long levels = std::max(0LL, std::strtoll(value, nullptr, 10));
                bits = 0;
                while (levels >= 2) {
                    levels /= 2;
                    ++bits;
                }
            } else if (key("Rotation")) {
                rotation = LeadingInt(value);
            } else if (key("flipped")) {
                flipped = LeadingInt(value);
            } else if (key("Sensitivity")) {
                m_sensitivity = LeadingReal(value);
            } else if (key("Latitude")) {
                m_latitude = LeadingReal(value);
            } else if (key("IPType")) {
                m_headerTexts[2] = decoded();
            } else if (key("comment")) {
                f.SetComment(decoded());
            }
        } else if (section == COLORS) {
            const uint16_t v = uint16_t(LeadingInt(value));
            if (key("minColor"))
                minColor = v;
            else if (key("maxColor"))
                maxColor = v;
            else if (key("colType"))
                colType = v;
        } else if (section == FORMAT) {
            // These keys may also occur under [Raw data]; the entry that comes later in the file
            // wins.
            if (key("Sensitivity")) {
                m_sensitivity = LeadingReal(value);
            } else if (key("Latitude")) {
                m_latitude = LeadingReal(value);
            } else if (key("IPType")) {
                m_headerTexts[2] = decoded();
            } else if (key("OrgFile")) {
                // Keeps the name behind the last backslash, so "C:\scans\a.tem" becomes "a.tem"; a
                // text without one is kept whole.
                const std::string org = decodeQRLString(value, false).StdString();
                const size_t slash = org.rfind('\\');
                m_headerTexts[1] = SV::String(
                    std::string_view(org).substr(slash == std::string::npos ? 0 : slash + 1));
            } else if (key("Scanner")) {
                m_headerTexts[0] = decoded();
            }
        } else if (section == SOFTWARE) {
            if (key("Progname"))
                m_headerTexts[38] = decoded();
            else if (key("Version"))
                m_headerTexts[39] = decoded();
            else if (key("Date of version"))
                m_headerTexts[40] = decoded();
            else if (key("Operator name"))
                m_headerTexts[41] = decoded();
        }
    }
    if (xres < 0.001 || yres < 0.001 || bits < 1 || bits > 16 || width < 1 || width > 20000 ||
        height < 1 || height > 20000 || !(m_sensitivity >= 5 && m_sensitivity <= 1000) ||
        !(m_latitude >= 1 && m_latitude <= 4))
        return XERR_BADDATA;
    f.SetXResolution(xres);
    f.SetYResolution(yres);
    f.SetResolutionUnit(3);
    f.SetBitsPerPixel(bits);
    f.SetBitsPerSample(bits);
    f.SetSamplesPerPixel(1);
    // The file gives the size before rotation, while the format info holds it after: 3000 x 2000
    // with a rotation of 90 is stored as 2000 x 3000.
    if (rotation == 90 || rotation == 270) std::swap(width, height);
    f.SetWidth(width);
    f.SetHeight(height);
    f.SetRotation(short(rotation));
    f.SetFlipped(flipped != 0);
    f.SetRotOp(RotOpFromRotation(rotation, flipped != 0));
    f.SetLowerLevel(minColor);
    f.SetUpperLevel(maxColor);
    f.SetPaletteIndex(short(colType));
    if (m_headerTexts[0].IsEmpty()) m_headerTexts[0] = "Fuji FDL-5000";
    // Has to follow the loop, since the date, program name and version may stand anywhere in the
    // file.
    setTimeStamp(unixTime, true);
    return XERR_NONE;
}

// File properties come first and those of the base class last; the scan data between them appear
// for kind 2 and for the summary.
void TEMFileAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    const ImageFormatInfo& f = GetFormatInfo();
    auto add = [&list](const SV::String& name, const SV::String& value) {
        list.AddProperty(name, value, 0, PropertyList::ADD_APPEND);
    };
    addFileProperties(list, kind);
    if (kind == PROPERTY_SUMMARY) list.AddSeparator();
    if (kind == 2 || kind == PROPERTY_SUMMARY) {
        add("Scan date", TimeUtil::MakeDateString(SV::DateTime(f.GetCreationTimeStamp())));
        if (!f.GetComment().IsEmpty()) list.AddComment(f.GetComment());
        list.AddSeparator();
        add("Imaging plate type",
            m_headerTexts[2].IsEmpty() ? SV::String("unknown") : m_headerTexts[2]);
        add("Scanner", m_headerTexts[0]);
        char text[64];
        std::snprintf(text, sizeof text, "%lg", m_sensitivity);
        add("Sensitivity", text);
        add("Latitude", SV::String(Truncated(m_latitude)));
        // Takes a copy so that the stored text keeps its zeros: "050K" is shown as "50K" and
        // "00200.00" as "200.00". A text with nothing left is not listed.
        auto shown = [](SV::String s) { return s.EraseLeadingChars('0'); };
        if (!shown(m_temTexts[0]).IsEmpty()) add("TEM magnification", shown(m_temTexts[0]));
        if (!shown(m_temTexts[9]).IsEmpty()) add("TEM voltage", shown(m_temTexts[9]));
        if (!GetComment().IsEmpty()) list.AddComment(GetComment());
        list.AddSeparator();
        for (const Property& p : GetPropertyList())
            list.AddProperty(p, PropertyList::ADD_IFEMPTY);
        list.AddSeparator();
    }
    ImageFileAccess::AddProperties(list, kind);
}

// The requested type is ignored, as the table is filled with PSL levels whatever the caller asks
// for. Returns 4 on success and -1 if the table could not be filled.
short TEMFileAccess::BuildActivityTable(SmartActivityLookUp& table, short)
{
    return fillLevelTable(table, Levels::Psl) ? 4 : -1;
}

// An index above 0 gives an empty function; 0 and below are passed on shifted by 3, so 0 becomes
// 3. The number of levels follows from the sample depth, 65536 for 16 bits, and is 0 for a depth
// outside 1 to 16.
TransferFunction TEMFileAccess::GetSpecialCurve(int index) const
{
    if (index > 0) return TransferFunction();
    const int bits = GetFormatInfo().GetBitsPerSample();
    const int32_t levels = bits >= 1 && bits <= 16 ? int32_t(1) << bits : 0;
    return PslTransferFunction("PSL", index + 3, Truncated(m_latitude), levels);
}
