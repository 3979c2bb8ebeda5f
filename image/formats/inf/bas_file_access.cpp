/*
 * Reads and writes scans that consist of two files, a parameter file in INF or QRL form and an IMG
 * file with the pixels. Open derives both names from the one it is given and, when reading, parses
 * the parameter file at once; when writing, that file is left to Close, after the lines have been
 * checked. The QRL methods translate between "key=value" lines and the format info plus
 * m_headerTexts, whose index numbers are shared by reader, writer and AddProperties. m_typeCode
 * selects which device entries are written and shown. MacBASFileAccess pairs its files by a name
 * prefix instead and refuses to write.
 */
#include "image/formats/inf/bas_file_access.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "image/formats/inf/inf_reader.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Serves both as the size of the line buffer and as the limit passed to getQRLEntry, so the two
// cannot drift apart.
constexpr int kQrlLine = 256;

// A text shorter than the prefix fails at its closing zero, so nothing is read beyond it. The
// casts are needed because tolower is undefined for negative char values.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) !=
            std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// The name with another extension; for reading, a file that exists only
// with the extension in capitals is taken so.
SV::String WithExtension(const SV::String& name, const char* ext, bool probe)
{
    SV::DirEntry entry(name);
    entry.ChangeExtension(ext);
    // If neither spelling exists the name with the extension as given is returned, so the caller
    // gets a name in any case. Writing passes probe as false and uses that name without looking.
    if (probe && !entry.Exists()) {
        SV::DirEntry upper(name);
        upper.ChangeExtension(SV::String(ext).Upper());
        if (upper.Exists()) return upper.GetFull();
    }
    return entry.GetFull();
}

bool FileExists(const SV::String& name)
{
    return SV::DirEntry(name).Exists();
}

// The camera entries of the format-specific section, header texts 13 on.
const char* const kCameraKeys[16] = {"ImageType", "DarkFrame",    "DarkParameter", "FlatFrame",
                                     "Spotting",  "InvertPixels", "Binning",       "Exposure",
                                     "ScanCount", "Gain",         "Iris",          "Lens",
                                     "Tray",      "Cooling",      "Status",        "Temperature"};

// Reads leading digits and ignores what follows, so "200 um" gives 200. Text without a number
// gives 0, and values outside the 32-bit range are clamped instead of wrapping round.
int32_t Int(const char* text)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    return int32_t(std::max<long long>(INT32_MIN, std::min<long long>(v, INT32_MAX)));
}

// strtod also accepts "nan" and "inf". NaN would slip through the range checks in readQRLData,
// since comparisons with it are false; as 0 it is rejected there.
double Real(const char* text)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    return end == text || !std::isfinite(v) ? 0 : v;
}

} // namespace

// ---------------------------------------------------------------- BASFileAccess

BASFileAccess::BASFileAccess()
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetFlags(49);
    f.SetUnit("PSL");
    // readQRLData fills in the two resolution values but not their unit, which is set here.
    f.SetResolutionUnit(3);
    f.SetPhotometric(1);
    f.SetPaletteIndex(1);
}

// The call resolves to this class's own Close, since parts of a derived class are already
// destroyed at this point.
BASFileAccess::~BASFileAccess()
{
    // A write still open gets its header now (or is discarded when lines
    // are missing).
    (void)Close(false);
}

// A source of another class leaves the scanner values and header texts of this object as they are.
// The count of written lines is not taken over, because it belongs to the file this object has
// open.
void BASFileAccess::Copy(const ImageFileAccess& other)
{
    ImageFileAccess::Copy(other);
    if (const auto* bas = dynamic_cast<const BASFileAccess*>(&other)) {
        m_sensitivity = bas->m_sensitivity;
        m_latitude = bas->m_latitude;
        m_typeCode = bas->m_typeCode;
        m_excitation = bas->m_excitation;
        for (int i = 0; i < kHeaderTexts; ++i)
            m_headerTexts[i] = bas->m_headerTexts[i];
    }
}

XERROR BASFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    const SV::String full = SV::DirEntry(file).GetFull();
    const bool writing = (mode & XFILE_WRITE) != 0;
    SV::String parameter, image;
    // Given the image file, reading prefers a QRL file and falls back to INF: for a.img with both
    // a.qrl and a.inf present, a.qrl is used. Writing picks INF here. A name with another
    // extension is itself taken as the parameter file.
    if (SV::DirEntry(file).GetExtension().IEquals("IMG")) {
        image = full;
        const SV::String qrl = WithExtension(full, "qrl", !writing);
        parameter = !writing && FileExists(qrl) ? qrl : WithExtension(full, "inf", !writing);
    } else {
        parameter = full;
        image = WithExtension(full, "img", !writing);
    }
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(parameter);
    info.SetImageFileName(image);
    info.SetFlags(ImageFileInfo::HAS_PARAMETER_FILE | ImageFileInfo::HAS_IMAGE_FILE);
    // A reused object must not count lines of the file before.
    m_linesWritten = 0;
    XERROR e = ImageFileAccess::Open(file, mode, flag);
    if (e) {
        SetLastError(e);
        return e;
    }
    // The active name follows the file being worked on. If the header fails, the method returns
    // with the parameter file still named; only after success does it move on to the image.
    info.SetActiveFileName(parameter);
    if (!writing) {
        const int handle = info.GetParameterFileHandle();
        // Anything that is not QRL is read as INF. Close is stricter and writes only the
        // extensions QRL and INF.
        if (!SV::DirEntry(parameter).GetExtension().IEquals("QRL")) {
            InfFileReader reader(handle);
            e = ReadInfHeader(reader);
        } else {
            e = readQRL(handle);
        }
        if (e) {
            SetLastError(e);
            return e;
        }
    }
    // When writing, the parameter file is still empty here; Close fills it.
    info.SetActiveFileName(image);
    SetLastError(XERR_NONE);
    return XERR_NONE;
}

// The parameter file is written here, before the base Close, because it needs the handle that is
// still open. It is written only if nothing has failed so far, so a broken write does not get a
// header that looks complete.
XERROR BASFileAccess::Close(bool discard)
{
    ImageFileInfo& info = GetFileInfo();
    if (info.GetParameterFileHandle() != -1 && info.HasFileAccessMode(XFILE_WRITE)) {
        ImageFormatInfo& f = GetFormatInfo();
        // The digest goes into the header only for a verified image; otherwise the field is
        // emptied, so that one taken over from another file is not written along.
        f.SetImageDigest(f.GetIsVerified() ? info.GetImageDigest() : SV::String());
        info.SetActiveFileName(info.GetParameterFileName());
        // Has to run before the error test below, so that missing lines can keep the header from
        // being written.
        checkComplete(discard);
        if (!discard && GetLastError() == XERR_NONE) {
            const SV::String ext = SV::DirEntry(info.GetParameterFileName()).GetExtension();
            const int handle = info.GetParameterFileHandle();
            XERROR e = XERR_NONE;
            if (ext.IEquals("QRL")) {
                e = writeQRL(handle);
            } else if (ext.IEquals("INF")) {
                InfFileWriter writer(handle);
                e = WriteInfHeader(writer);
            } else {
                e = XERR_BADFORMAT;
            }
            SetLastError(e);
        }
    }
    return IMGFileAccess::Close(discard);
}

// ---------------------------------------------------------------- parameter file

XERROR BASFileAccess::writeQRLData(int handle)
{
    // The base part comes first, and the device entries are added after it in a section of their
    // own.
    XERROR e = ImageFileAccess::writeQRLData(handle);
    if (e) return e;
    // Both helpers do nothing once e is set, so the calls below need no checks of their own and
    // the first error is the one returned.
    auto entry = [&](const char* key, const SV::String& value) {
        if (!e) e = writeQRLEntry(handle, key, value);
    };
    auto number = [&](const char* key, int32_t value) {
        if (!e) e = writeQRLEntryNumber(handle, key, value);
    };
    e = writeQRLLine(handle, "");
    if (!e) e = writeQRLLine(handle, "[Format Specific]");
    entry("Scanner", m_headerTexts[0]);
    entry("OrgFile", m_headerTexts[1]);
    // Relies on the camera type codes lying next to each other, from TYPE_LAS to TYPE_LAS3000;
    // AddProperties makes the same test.
    if (m_typeCode >= TYPE_LAS && m_typeCode <= TYPE_LAS3000) {
        // Entry i belongs to header text 13 + i, as in readQRLData: "Exposure" is i = 7 and so
        // text 20, which AddProperties shows as the exposure time.
        for (int i = 0; i < 16; ++i)
            entry(kCameraKeys[i], m_headerTexts[13 + i]);
        if (m_typeCode == TYPE_LAS3000) {
            entry("Light", m_headerTexts[34]);
            entry("Filter", m_headerTexts[35]);
        }
    } else {
        // Clamped first because converting a double outside the int32_t range is undefined. The
        // fraction is cut off, 4000.7 becoming 4000.
        auto whole = [](double v) {
            return int32_t(std::max(-2147483648.0, std::min(v, 2147483647.0)));
        };
        number("Sensitivity", whole(m_sensitivity));
        number("Latitude", whole(m_latitude));
        entry("IPType", m_headerTexts[2]);
    }
    if (m_typeCode == TYPE_FLA) {
        // Works back from filter and wavelength to the index of the kModes table in readQRLData:
        // 532 with R675 gives 6. Filter and wavelength are written too, and the reader turns to
        // the mode only when both are missing.
        const SV::String& filter = m_headerTexts[14];
        int32_t mode = 1;
        if (filter.Equals("O580"))
            mode = m_excitation == 532 ? 5 : 2;
        else if (filter.Equals("R675"))
            mode = m_excitation == 473 ? 4 : m_excitation == 532 ? 6 : 3;
        number("OpMode", mode);
        entry("Filter", filter);
        number("WaveLength", m_excitation);
    }
    // A failed entry is the result, else what the access holds.
    return e ? e : GetLastError();
}

// Works in three stages: it skips to the raw data section, gathers the values section by section,
// then settles the device type and checks the ranges. Size, depth and resolution wait in local
// variables and reach the format info only after the checks; texts such as unit and comment are
// stored at once, so they may have changed even when an error is returned.
XERROR BASFileAccess::readQRLData(int handle)
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetUnit("PSL");
    char buffer[kQrlLine];
    const char* line = "";
    bool found = false;
    // Skips what comes before the first section line. That first section has to be [Raw data]; a
    // file without one, or with another in front, is refused.
    while (!endOfFile(handle)) {
        line = getQRLEntry(handle, buffer, kQrlLine);
        if (*line == '[') {
            found = true;
            break;
        }
    }
    if (!found || !StartsWithNoCase(line, "[Raw data]")) return XERR_BADDATA;
    double xres = 0, yres = 0;
    int32_t width = 0, height = 0;
    short bits = 0;
    // Zero lies below the limits checked later, so values missing from the file are noticed.
    // Likewise -1 for the wavelength and "x" for the filter mean "not given".
    m_sensitivity = m_latitude = 0;
    m_excitation = -1;
    SV::String filter = "x";
    int32_t opMode = -1, rotation = 0, flipped = 0;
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
            // Lines of a section not named here go to OTHER and are ignored.
            section = StartsWithNoCase(text, "[Format Specific]") ? FORMAT
                      : StartsWithNoCase(text, "[Colors]")        ? COLORS
                      : std::strcmp(text, "[Software]") == 0      ? SOFTWARE
                                                                  : OTHER;
            continue;
        }
        char* eq = std::strchr(text, '=');
        if (!eq) continue;
        char* value = eq + 1;
        // Compares the start of the whole line, not the exact key. "lDate=" does not match "date",
        // but a longer key starting with the same letters would, so such a key has to be tested
        // before the shorter one.
        auto key = [text](const char* k) { return StartsWithNoCase(text, k); };
        auto decoded = [&]() { return decodeQRLString(value, true); };
        if (section == RAW) {
            if (key("width")) {
                width = Int(value);
            } else if (key("height")) {
                height = Int(value);
            } else if (key("Unit")) {
                f.SetUnit(decoded());
            } else if (key("lDate")) {
                m_headerTexts[11] = decoded();
                char* end = nullptr;
                const long long v = std::strtoll(value, &end, 10);
                unixTime = end == value ? 0 : int64_t(v);
            } else if (key("date")) {
                SV::String d = decoded();
                // The newline is taken off before the text is kept, as it is used later to build
                // the time stamp.
                d.EraseTrailingChars('\n');
                m_headerTexts[10] = d;
            } else if (key("xResolution")) {
                xres = Real(value);
            } else if (key("yResolution")) {
                yres = Real(value);
            } else if (key("GradLevels")) {
                uint64_t levels = uint64_t(std::max<int64_t>(0, std::strtoll(value, nullptr, 10)));
                bits = 0;
                // Counts how often the number of levels can be halved: 1024 gives 10 bits and
                // 65536 gives 16. Other numbers round down, 1000 giving 9. A negative or missing
                // number ends as 0 bits and is refused below.
                while (levels >= 2) {
                    levels /= 2;
                    ++bits;
                }
            } else if (key("Rotation")) {
                rotation = Int(value);
            } else if (key("flipped")) {
                flipped = Int(value);
            } else if (key("Sensitivity")) {
                m_sensitivity = Real(value);
            } else if (key("Latitude")) {
                m_latitude = Real(value);
            } else if (key("IPType")) {
                m_headerTexts[2] = decoded();
            } else if (key("comment")) {
                f.SetComment(decoded());
            } else if (key("Digest")) {
                f.SetImageDigest(decoded());
            }
        } else if (section == COLORS) {
            const uint16_t v = uint16_t(Int(value));
            if (key("minColor"))
                minColor = v;
            else if (key("maxColor"))
                maxColor = v;
            else if (key("colType"))
                colType = v;
        } else if (section == FORMAT) {
            // These keys are also accepted under [Raw data]; the line that comes later in the file
            // wins.
            if (key("Sensitivity")) {
                m_sensitivity = Real(value);
            } else if (key("Latitude")) {
                m_latitude = Real(value);
            } else if (key("IPType")) {
                m_headerTexts[2] = decoded();
            } else if (key("OrgFile")) {
                const std::string org = decodeQRLString(value, false).StdString();
                // Only the file name is kept: C:\data\a.img becomes a.img. Without a backslash the
                // text is kept whole.
                const size_t slash = org.rfind('\\');
                m_headerTexts[1] = SV::String(
                    std::string_view(org).substr(slash == std::string::npos ? 0 : slash + 1));
            } else if (key("Scanner")) {
                m_headerTexts[0] = decoded();
            } else if (key("OpMode")) {
                opMode = Int(value);
            } else if (key("Filter")) {
                filter = decoded();
            } else if (key("WaveLength")) {
                m_excitation = Int(value);
                m_headerTexts[16] = SV::String(int(m_excitation));
            } else if (key("Light")) {
                m_headerTexts[34] = decoded();
            } else {
                for (int i = 0; i < 16; ++i)
                    if (key(kCameraKeys[i])) {
                        m_headerTexts[13 + i] = decoded();
                        break;
                    }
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

    const SV::String& scanner = m_headerTexts[0];
    // The fallback for devices that are not recognised, also used for FLA files that turn out to
    // hold plain BAS data. Wavelength 0 matters further down, where any other value switches the
    // unit to LAU.
    auto basType = [&]() {
        if (m_headerTexts[0].IsEmpty()) m_headerTexts[0] = "Fuji BAS";
        m_typeCode = TYPE_BAS;
        f.SetFormatName("Fuji BAS");
        m_excitation = 0;
        f.SetPhotometric(1);
        f.SetPaletteIndex(1);
    };
    if (scanner.Copy(0, 8).Equals("Fuji FLA")) {
        m_typeCode = TYPE_FLA;
        f.SetFormatName("Fuji FLA");
        bool bas = false;
        // With neither filter nor wavelength in the file the mode number has to supply both: mode
        // 5 stands for 532 and O580. No mode at all means BAS data, and so does mode 0, whose
        // wavelength of 0 is caught by the next test.
        if (filter.Equals("x") && m_excitation == -1) {
            static const struct
            {
                int32_t wave;
                const char* filter;
            } kModes[7] = {{0, ""},       {473, "Y520"}, {473, "O580"}, {633, "R675"},
                           {473, "R675"}, {532, "O580"}, {532, "R675"}};
            if (opMode == -1) {
                bas = true;
            } else if (opMode < 0 || opMode > 6) {
                return XERR_BADDATA;
            } else {
                m_excitation = kModes[opMode].wave;
                filter = kModes[opMode].filter;
            }
        }
        if (bas || m_excitation == 0) {
            basType();
        } else {
            f.AddFlags(0x2);
            f.SetPhotometric(0);
            f.SetPaletteIndex(0);
            // Reached with only one of the two given, for example a wavelength without a filter;
            // half a pair is refused.
            if (filter.Equals("x") || m_excitation < 0) return XERR_BADDATA;
            // The meaning of these slots depends on the device: 14 and 16 are filter and
            // wavelength here, but the DarkFrame and FlatFrame entries of a camera. Test
            // m_typeCode before using them.
            m_headerTexts[14] = filter;
            m_headerTexts[16] = SV::String(int(m_excitation));
            f.SetEmission(filter);
            // SetExcitation gets a short, so the value is capped rather than left to wrap.
            f.SetExcitation(short(std::min<int32_t>(m_excitation, 32767)));
        }
    } else if (scanner.Equals("Fuji BAS 3000") || scanner.Equals("Fuji BAS-3000")) {
        m_typeCode = TYPE_BAS3000;
        f.SetFormatName("Fuji BAS");
        m_excitation = 0;
        f.SetPhotometric(1);
        f.SetPaletteIndex(1);
    } else if (scanner.Copy(0, 8).Equals("Fuji LAS")) {
        m_typeCode = scanner.Equals("Fuji LAS 3000") || scanner.Equals("Fuji LAS-3000")
                         ? TYPE_LAS3000
                         : TYPE_LAS;
        f.SetFormatName("Fuji LAS");
        f.ClearFlags(0x1);
        m_excitation = 0;
        // writeQRLData leaves both values out for cameras. Setting them to 1 lets such files pass
        // the range check below, which asks for at least 1.
        m_sensitivity = m_latitude = 1;
        f.SetPhotometric(0);
        f.SetPaletteIndex(0);
        m_headerTexts[35] = filter;
    } else {
        basType();
    }
    f.SetDevice(m_headerTexts[0]);
    // Also catches entries missing from the file, since their variables still hold 0. Nothing of
    // the size or depth has been stored at this point.
    if (xres < 0.001 || yres < 0.001 || bits < 1 || bits > 16 || width < 1 || width > 100000 ||
        height < 1 || height > 100000 || m_sensitivity < 1 || m_sensitivity > 100000 ||
        m_latitude < 1 || m_latitude > 10)
        return XERR_BADDATA;
    f.SetXResolution(xres);
    f.SetYResolution(yres);
    f.SetBitsPerPixel(bits);
    f.SetBitsPerSample(bits);
    f.SetSamplesPerPixel(1);
    // The file gives the size before rotation, so a quarter turn makes 2000 x 2500 into 2500 x
    // 2000. Both sides were checked against the same limits, so the swap needs no new check.
    if (rotation == 90 || rotation == 270) std::swap(width, height);
    f.SetWidth(width);
    f.SetHeight(height);
    f.SetRotation(short(rotation));
    f.SetFlipped(flipped != 0);
    f.SetRotOp(RotOpFromRotation(rotation, flipped != 0));
    f.SetLowerLevel(minColor);
    f.SetUpperLevel(maxColor);
    f.SetPaletteIndex(colType == 1 ? 2 : 1);
    // Comes after the device has been settled, since only then does a wavelength other than 0 mark
    // the image as fluorescence; this overrides a unit read from the file.
    if (m_excitation != 0) {
        f.SetUnit("LAU");
        f.AddFlags(0x2);
        f.SetPhotometric(0);
    }
    TimeStamp created = TimeUtil::CreateFromUnixTime(m_headerTexts[10].GetStr(), unixTime);
    // Without a usable date the time of the file is taken. The mark for an uncertain time zone is
    // only for dates from the header, and depends on the name and version of the program that
    // wrote it.
    if (created.GetDate() == 0)
        created = GetFileInfo().GetImageTimeStamp();
    else if (!IsTimeZoneTrusted(m_headerTexts[38], m_headerTexts[39]))
        created.SetUncertainTimeZone(true);
    f.SetCreationTimeStamp(created);
    f.SetDevice(m_headerTexts[0]);
    if (!m_headerTexts[38].IsEmpty()) f.SetSoftware(m_headerTexts[38] + " " + m_headerTexts[39]);
    f.SetOperator(m_headerTexts[41]);
    return XERR_NONE;
}

// ---------------------------------------------------------------- properties

void BASFileAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    const ImageFormatInfo& f = GetFormatInfo();
    const auto& t = m_headerTexts;
    auto add = [&list](const SV::String& name, const SV::String& value, unsigned short type = 0) {
        list.AddProperty(name, value, type, PropertyList::ADD_APPEND);
    };
    addFileProperties(list, kind);
    if (kind == 2 || kind == PROPERTY_SUMMARY) {
        add("Scan date", TimeUtil::MakeDateString(SV::DateTime(f.GetCreationTimeStamp())));
        if (!f.GetOperator().IsEmpty()) add("Scan operator", f.GetOperator());
        if (!f.GetComment().IsEmpty()) list.AddComment(f.GetComment());
        list.AddSeparator();
        // Leaves out entries whose text is empty, while add shows them even so.
        auto some = [&](const char* name, const SV::String& value) {
            if (!value.IsEmpty()) add(name, value);
        };
        if (m_typeCode >= TYPE_LAS && m_typeCode <= TYPE_LAS3000) {
            add("Camera", t[0]);
            if (!t[13].IEquals("IMAGE")) some("Image type", t[13]);
            some("Exposure time", t[20]);
            some("Repeat times", t[21]);
            some("Sample position", t[25]);
            if (m_typeCode == TYPE_LAS1000) {
                // The parts are collected with ", " behind each one and the last separator is cut
                // off: "Binning, Flat-Frame, " becomes "Binning, Flat-Frame". With no correction
                // set the text is empty and the line is left out.
                std::string c;
                if (t[19].Equals("YES")) c += "Binning, ";
                if (t[14].Equals("YES")) c += "Dark-Frame, ";
                if (t[16].Equals("YES")) c += "Flat-Frame, ";
                if (!t[17].IsEmpty() && !t[17].Equals("---")) c += "Spotting, ";
                if (t[18].Equals("YES")) c += "Invert pixels, ";
                if (c.size() >= 2) c.resize(c.size() - 2);
                some("Image corrections", SV::String(std::string_view(c)));
            } else {
                some("Binning", t[19]);
                some("Dark-Frame", t[15].IsEmpty() ? t[14] : t[14] + ", " + t[15]);
                some("Flat-Frame", t[16]);
                some("Spotting", t[17]);
                some("Invert pixels", t[18]);
            }
            if (!t[24].IsEmpty() && !t[23].IsEmpty()) add("Lens", t[24] + ", Iris=" + t[23]);
            // Needs both the cooling entry and its status. "YES", "OK" and "-25" give "Cooling on,
            // Status=OK, T=-25".
            if (!t[26].IsEmpty() && !t[27].IsEmpty()) {
                const SV::String cooling =
                    t[26].Equals("YES") ? "Cooling on, Status=" + t[27] : SV::String("Cooling off");
                add("CCD Temperature", cooling + ", T=" + t[28]);
            }
            if (m_typeCode == TYPE_LAS3000) {
                some("Light", t[34]);
                some("Filter", t[35]);
            }
        } else {
            some("Imaging plate type", t[2]);
            add("Scanner", t[0]);
            char text[64];
            // %lg prints at most six significant digits and no trailing zeros, so 4000 appears as
            // "4000".
            std::snprintf(text, sizeof text, "%lg", m_sensitivity);
            add("Sensitivity", text);
            add("Latitude", SV::String(int(m_latitude)));
            if (m_excitation != 0) {
                add("Filter", t[14]);
                add("Wavelength", SV::String(int(m_excitation)) + "nm");
            }
            if (!GetComment().IsEmpty()) list.AddComment(GetComment());
            list.AddSeparator();
            for (const Property& p : GetPropertyList()) {
                const SV::String& name = p.GetName();
                // The first two characters of a name steer the display: "H," hides the property,
                // "S," is cut off, so "S,Lane" is shown as "Lane". The change is made on a copy,
                // as the object's own list must keep the prefix.
                if (name.Copy(0, 2).Equals("H,")) continue;
                Property shown = p;
                if (name.Copy(0, 2).Equals("S,")) shown.SetName(name.Copy(2));
                list.AddProperty(shown, PropertyList::ADD_IFEMPTY);
            }
        }
        list.AddSeparator();
    }
    ImageFileAccess::AddProperties(list, kind);
    if (kind == PROPERTY_IMAGE && !f.GetSoftware().IsEmpty()) add("Written by", f.GetSoftware());
}

// ---------------------------------------------------------------- MacBASFileAccess

MacBASFileAccess::MacBASFileAccess()
{
    GetFormatInfo().SetFormatName("Fuji Mac");
}

MacBASFileAccess::~MacBASFileAccess() = default;

// The parameter file is the one passed in and the image lies beside it without the "._" prefix:
// "._scan" goes with "scan". A name without the prefix stands for both files. The names are set
// here and ImageFileAccess::Open is called directly, because BASFileAccess::Open would derive them
// from the extension.
XERROR MacBASFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    SV::DirEntry entry(file);
    const SV::String parameter = entry.GetFull();
    SV::String name = entry.GetName();
    if (name.Copy(0, 2).Equals("._")) name.Erase(0, 2);
    entry.ChangeName(name);
    const SV::String image = entry.GetFull();
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(parameter);
    info.SetImageFileName(image);
    info.SetFlags(ImageFileInfo::HAS_PARAMETER_FILE | ImageFileInfo::HAS_IMAGE_FILE);
    XERROR e = ImageFileAccess::Open(file, mode, flag);
    if (e) {
        SetLastError(e);
        return e;
    }
    info.SetActiveFileName(parameter);
    // Writing is refused only after the base Open has succeeded, with its own error code so that
    // the caller can tell it from a failed open.
    if (mode & XFILE_WRITE) {
        SetLastError(XERR_NOTPROCESSED);
        return XERR_NOTPROCESSED;
    }
    // This reader is given the file name, not the open handle that BASFileAccess::Open hands to
    // its INF reader; the parsing in ReadInfHeader is shared.
    InfResReader reader(parameter);
    e = ReadInfHeader(reader);
    SetLastError(e);
    return e;
}
