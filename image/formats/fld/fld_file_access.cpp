#include "image/formats/fld/fld_file_access.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "image/display/activity_look_up.h"
#include "platform/sv/dir_entry.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kHeaderLine = 1024;
constexpr int32_t kMaxSize = 30000;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        char a = *text, b = *prefix;
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// A real value, also with a decimal comma; false when it does not parse.
bool ReadReal(const char* value, double& out)
{
    std::string v(value);
    for (char& c : v)
        if (c == ',') c = '.';
    return std::sscanf(v.c_str(), "%lg", &out) == 1;
}

bool ReadInt(const char* value, long& out)
{
    return std::sscanf(value, "%ld", &out) == 1;
}

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The rotation code of a header's rotation and flip.
short RotOpFromRotation(int rotation, bool flipped)
{
    int64_t m = ((int64_t(rotation) + 405) / 90) % 4;
    if (m < 0) m += 4;
    return short(2 * m + (flipped ? 1 : 0));
}

SV::String Format(const char* key, double v)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s = %lg", key, v);
    return SV::String(line);
}

} // namespace

FLDFileAccess::FLDFileAccess()
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetFormatName("AVS-FLD");
    f.SetFlags(49);
    f.SetUnit("PSL");
    f.SetResolutionUnit(3);
    f.SetXResolution(0.001);
    f.SetYResolution(0.001);
    f.SetPhotometric(1);
    f.SetPaletteIndex(1);
}

FLDFileAccess::~FLDFileAccess()
{
    (void)ImageFileAccess::Close(false);
}

void FLDFileAccess::Copy(const ImageFileAccess& other)
{
    ImageFileAccess::Copy(other);
    const auto* fld = dynamic_cast<const FLDFileAccess*>(&other);
    if (!fld) return;
    m_offset = fld->m_offset;
    m_coefficient1 = fld->m_coefficient1;
    m_coefficient2 = fld->m_coefficient2;
    m_scanWidth = fld->m_scanWidth;
    m_scanLength = fld->m_scanLength;
    m_dataOffset = fld->m_dataOffset;
    m_externalData = fld->m_externalData;
    m_dataFile = fld->m_dataFile;
    m_sensitivity = fld->m_sensitivity;
    m_pixelTime = fld->m_pixelTime;
    m_galvoPeriod = fld->m_galvoPeriod;
    m_totalScanTime = fld->m_totalScanTime;
    m_object = fld->m_object;
    m_typeOfPlate = fld->m_typeOfPlate;
    m_radiationSource = fld->m_radiationSource;
    m_sourceActivity = fld->m_sourceActivity;
    m_userName = fld->m_userName;
}

bool FLDFileAccess::setDataFile(const SV::String& name, const SV::String& headerFile)
{
    // A plain relative name: no absolute path, drive, or ".." component,
    // with "\" taken as a separator as older files write it.
    std::string n(name.View());
    for (char& c : n)
        if (c == '\\') c = '/';
    if (n.empty() || n[0] == '/' || n.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string::npos) end = n.size();
        if (n.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    SV::DirEntry entry = SV::DirEntry(headerFile).GetPath();
    entry += SV::DirEntry(SV::String(std::string_view(n)));
    m_dataFile = entry.GetFull();
    return true;
}

XERROR FLDFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    const SV::String full = SV::DirEntry(file).GetFull();
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(full);
    info.SetImageFileName(full);
    info.SetFlags(ImageFileInfo::HAS_PARAMETER_FILE);
    XERROR e = ImageFileAccess::Open(file, mode, flag);
    if (e) {
        SetLastError(e);
        return e;
    }
    const bool qrl = SV::DirEntry(full).GetExtension().IEquals("QRL");
    const int handle = info.GetParameterFileHandle();
    if (mode & XFILE_WRITE)
        e = qrl ? writeQRL(handle) : XERR_WRITE;
    else
        e = qrl ? readQRL(handle) : ReadFldHeader(handle);
    if (!e) e = OpenFldData(mode);
    SetLastError(e);
    return e;
}

XERROR FLDFileAccess::OpenFldData(uint16_t mode)
{
    if (!(mode & XFILE_READ) || !m_externalData || m_dataFile.IsEmpty()) return XERR_NONE;
    ImageFileInfo& info = GetFileInfo();
    info.SetImageFileName(m_dataFile);
    info.AddFlags(ImageFileInfo::HAS_IMAGE_FILE);
    info.SetActiveFileName(m_dataFile);
    if (info.OpenImageFile() != XERR_NONE) return XERR_OPEN;
    if (!SeekOK64(info.GetImageFileHandle(), m_dataOffset)) {
        (void)info.CloseImageFile();
        return XERR_OPEN;
    }
    return XERR_NONE;
}

XERROR FLDFileAccess::ReadFldHeader(int handle)
{
    char line[kHeaderLine];
    GetFileLine(handle, line, kHeaderLine);
    if (!StartsWith(line, "# AVS field file")) return XERR_BADDATA;
    ImageFormatInfo& f = GetFormatInfo();
    f.SetWidth(0);
    f.SetHeight(0);
    f.SetBitsPerPixel(0);
    m_dataNamed = false;
    for (;;) {
        GetFileLine(handle, line, kHeaderLine);
        if (line[0] == '\0') {
            if (!m_dataNamed) return XERR_READ;
            break;
        }
        if (line[0] == '\x0C' && line[1] == '\x0C') {
            if (m_dataNamed) {
                const int32_t at = tellFile(handle);
                if (at < 0) return XERR_READ;
                m_dataOffset = at;
            }
            break;
        }
        XERROR e;
        if (line[0] == '#' && line[1] == '#') {
            e = ParseFldEntry(line + 2);
        } else {
            if (char* hash = std::strchr(line, '#')) *hash = '\0';
            e = ParseFldEntry(line);
        }
        if (e) return e;
    }
    if (f.GetWidth() < 1 || f.GetWidth() > kMaxSize || f.GetHeight() < 1 ||
        f.GetHeight() > kMaxSize || f.GetXResolution() != f.GetYResolution() ||
        f.GetBitsPerPixel() < 8 || f.GetBitsPerPixel() > 16)
        return XERR_BADDATA;
    if (m_scanWidth == 0) m_scanWidth = f.GetWidth() * f.GetXResolution();
    if (m_scanLength == 0) m_scanLength = f.GetHeight() * f.GetYResolution();
    f.SetCreationTimeStamp(TimeUtil::CreateFromFileName(GetFileInfo().GetParameterFileName()));
    f.SetUnit("PSL");
    if (m_dataNamed) GetFileInfo().SetImageFileName(m_dataFile);
    return XERR_NONE;
}

XERROR FLDFileAccess::ParseFldEntry(const char* text)
{
    if (*SkipBlanks(text) == '\0') return XERR_NONE;
    const char* eq = std::strchr(text, '=');
    if (!eq) return XERR_BADDATA;
    const std::string key(text, size_t(eq - text));
    const char* value = eq + 1;
    ImageFormatInfo& f = GetFormatInfo();
    long n = 0;
    double r = 0;
    auto integer = [&](long low, long high) { return ReadInt(value, n) && n >= low && n <= high; };
    if (key == "ndim") {
        if (!integer(2, 2)) return XERR_BADDATA;
    } else if (key == "dim1") {
        if (!integer(0, kMaxSize)) return XERR_BADDATA;
        f.SetWidth(int32_t(n));
    } else if (key == "dim2") {
        if (!integer(0, kMaxSize)) return XERR_BADDATA;
        f.SetHeight(int32_t(n));
    } else if (key == "nspace" || key == "veclen") {
        if (!integer(1, 1)) return XERR_BADDATA;
    } else if (key == "data") {
        const char* v = SkipBlanks(value);
        short bits;
        if (StartsWith(v, "byte"))
            bits = 8;
        else if (StartsWith(v, "short"))
            bits = 16;
        else
            return XERR_BADDATA;
        f.SetBitsPerPixel(bits);
        f.SetBitsPerSample(bits);
        f.SetSamplesPerPixel(1);
    } else if (key == "field") {
        if (!StartsWith(SkipBlanks(value), "uniform")) return XERR_BADDATA;
    } else if (key == "variable 1 file") {
        const char* type = std::strstr(value, "filetype=binary");
        if (!type) return XERR_BADDATA;
        const std::string name = Trim(std::string(value, size_t(type - value)));
        const char* skip = std::strstr(type, "skip=");
        if (name.empty() || !skip || !ReadInt(skip + 5, n) || n < 0) return XERR_BADDATA;
        if (!setDataFile(SV::String(std::string_view(name)), GetFileInfo().GetParameterFileName()))
            return XERR_BADDATA;
        m_dataOffset = n;
        m_externalData = true;
        m_dataNamed = true;
    } else if (key == "Remarks") {
        f.SetComment(value);
    } else if (key == "Object") {
        m_object = value;
    } else if (key == "TypeOfPlate") {
        m_typeOfPlate = value;
    } else if (key == "RadiationSource") {
        m_radiationSource = value;
    } else if (key == "SourceActivity") {
        m_sourceActivity = value;
    } else if (key == "UserName") {
        m_userName = value;
    } else {
        double* target = key == "ScanWidth"       ? &m_scanWidth
                         : key == "ScanLength"    ? &m_scanLength
                         : key == "Offset"        ? &m_offset
                         : key == "Coefficient1"  ? &m_coefficient1
                         : key == "Coefficient2"  ? &m_coefficient2
                         : key == "Sensitivity"   ? &m_sensitivity
                         : key == "PixelTime"     ? &m_pixelTime
                         : key == "GalvoPeriod"   ? &m_galvoPeriod
                         : key == "TotalScanTime" ? &m_totalScanTime
                                                  : nullptr;
        if (key == "PixelDistance") {
            if (!ReadReal(value, r) || r == 0) return XERR_BADDATA;
            f.SetXResolution(r / 1000);
            f.SetYResolution(r / 1000);
        } else if (target) {
            if (!ReadReal(value, r)) return XERR_BADDATA;
            *target = r;
        }
    }
    return XERR_NONE;
}

short FLDFileAccess::BuildActivityTable(SmartActivityLookUp& table, short)
{
    const int bits = GetFormatInfo().GetBitsPerSample();
    if (bits >= 1 && bits <= 16) table.Resize(int32_t(1) << bits);
    const int32_t n = table.GetCount();
    if (n < 1) return -1;
    double* e = table.data();
    e[0] = 0;
    for (int32_t q = 1; q < n; ++q)
        e[q] = (m_coefficient1 * q + m_coefficient2) * q + m_offset;
    return 4;
}

XERROR FLDFileAccess::writeQRLData(int handle)
{
    XERROR e = ImageFileAccess::writeQRLData(handle);
    if (e) return e;
    auto line = [&](const SV::String& text) {
        if (!e) e = writeQRLLine(handle, text.GetStr());
    };
    auto entry = [&](const char* key, const SV::String& text) {
        if (!e && !text.IsEmpty()) e = writeQRLEntry(handle, key, text.GetStr());
    };
    line("");
    line("[Format Specific]");
    char number[64];
    std::snprintf(number, sizeof number, "DataOffset = %lld", static_cast<long long>(m_dataOffset));
    line(number);
    line(Format("ScanWidth", m_scanWidth));
    line(Format("ScanHeight", m_scanLength));
    line(Format("PixelTime", m_pixelTime));
    line(Format("GalvoPeriod", m_galvoPeriod));
    line(Format("TotalScanTime", m_totalScanTime));
    line(Format("Sensitivity", m_sensitivity));
    line(Format("Offset", m_offset));
    line(Format("Coefficient1", m_coefficient1));
    line(Format("Coefficient2", m_coefficient2));
    entry("Object", m_object);
    entry("TypeOfPlate", m_typeOfPlate);
    entry("RadiationSource", m_radiationSource);
    entry("SourceActivity", m_sourceActivity);
    entry("UserName", m_userName);
    return e ? e : GetLastError();
}

XERROR FLDFileAccess::readQRLData(int handle)
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetUnit("PSL");
    char buffer[kHeaderLine];
    bool found = false;
    while (!endOfFile(handle)) {
        const char* text = getQRLEntry(handle, buffer, kHeaderLine);
        if (*text == '[') {
            found = StartsWithNoCase(text, "[Raw data]");
            break;
        }
    }
    if (!found) return XERR_BADDATA;
    double xres = 1, yres = 1;
    long width = 0, height = 0, rotation = 0, flipped = 0;
    short bits = 0;
    uint16_t minColor = 0, maxColor = 0, colType = 0;
    std::string date;
    enum
    {
        RAW,
        FORMAT,
        COLORS,
        OTHER
    } section = RAW;
    while (!endOfFile(handle)) {
        char* text = getQRLEntry(handle, buffer, kHeaderLine);
        if (*text == '[') {
            section = StartsWithNoCase(text, "[Format Specific]") ? FORMAT
                      : StartsWithNoCase(text, "[Colors]")        ? COLORS
                                                                  : OTHER;
            continue;
        }
        char* eq = std::strchr(text, '=');
        if (!eq) continue;
        char* value = eq + 1;
        auto key = [text](const char* k) { return StartsWithNoCase(text, k); };
        auto decoded = [&]() { return decodeQRLString(value, true); };
        auto real = [&](double& out) {
            double v;
            if (ReadReal(value, v)) out = v;
        };
        auto integer = [&](long& out) {
            long v;
            if (ReadInt(SkipBlanks(value), v)) out = v;
        };
        auto u16 = [&](uint16_t& out) {
            long v = 0;
            if (ReadInt(SkipBlanks(value), v)) out = uint16_t(v);
        };
        if (section == RAW) {
            if (key("width")) {
                integer(width);
            } else if (key("height")) {
                integer(height);
            } else if (key("Unit")) {
                f.SetUnit(decoded());
            } else if (key("date")) {
                date = decoded().StdString().substr(0, 79);
            } else if (key("xResolution")) {
                real(xres);
            } else if (key("yResolution")) {
                real(yres);
            } else if (key("GradLevels")) {
                long levels = 0;
                integer(levels);
                bits = 0;
                while (levels >= 2) {
                    levels /= 2;
                    ++bits;
                }
            } else if (key("Rotation")) {
                integer(rotation);
            } else if (key("flipped")) {
                integer(flipped);
            } else if (key("comment")) {
                f.SetComment(decoded());
            }
        } else if (section == COLORS) {
            if (key("minColor"))
                u16(minColor);
            else if (key("maxColor"))
                u16(maxColor);
            else if (key("colType"))
                u16(colType);
        } else if (section == FORMAT) {
            if (key("DataOffset")) {
                long v = 0;
                integer(v);
                m_dataOffset = v < 0 ? 0 : v;
            } else if (key("Variable_1_File")) {
                if (!setDataFile(decoded(), GetFileInfo().GetParameterFileName()))
                    return XERR_BADDATA;
                m_externalData = true;
            } else if (key("ScanWidth")) {
                real(m_scanWidth);
            } else if (key("ScanHeight")) {
                real(m_scanLength);
            } else if (key("PixelTime")) {
                real(m_pixelTime);
            } else if (key("GalvoPeriod")) {
                real(m_galvoPeriod);
            } else if (key("TotalScanTime")) {
                real(m_totalScanTime);
            } else if (key("Sensitivity")) {
                real(m_sensitivity);
            } else if (key("Offset")) {
                real(m_offset);
            } else if (key("Coefficient1")) {
                real(m_coefficient1);
            } else if (key("Coefficient2")) {
                real(m_coefficient2);
            } else if (key("Object")) {
                m_object = decoded();
            } else if (key("TypeOfPlate")) {
                m_typeOfPlate = decoded();
            } else if (key("RadiationSource")) {
                m_radiationSource = decoded();
            } else if (key("SourceActivity")) {
                m_sourceActivity = decoded();
            } else if (key("UserName")) {
                m_userName = decoded();
            }
        }
    }
    if (!(xres >= 0.001) || !(yres >= 0.001) || bits < 1 || bits > 16 || width < 1 ||
        width > kMaxSize || height < 1 || height > kMaxSize)
        return XERR_BADDATA;
    if (rotation == 90 || rotation == 270) std::swap(width, height);
    f.SetXResolution(xres);
    f.SetYResolution(yres);
    f.SetBitsPerPixel(bits);
    f.SetBitsPerSample(bits);
    f.SetSamplesPerPixel(1);
    f.SetWidth(int32_t(width));
    f.SetHeight(int32_t(height));
    f.SetRotation(short(rotation));
    f.SetFlipped(flipped != 0);
    f.SetRotOp(RotOpFromRotation(int(rotation), flipped != 0));
    f.SetLowerLevel(minColor);
    f.SetUpperLevel(maxColor);
    f.SetPaletteIndex(short(colType));
    TimeStamp created = TimeUtil::CreateFromString(date.c_str());
    if (date.empty()) created = TimeUtil::CreateFromFileName(GetFileInfo().GetImageFileName());
    f.SetCreationTimeStamp(created);
    return XERR_NONE;
}

void FLDFileAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    auto add = [&list](const char* name, const SV::String& value, unsigned short type = 0) {
        list.AddProperty(name, value, type, PropertyList::ADD_APPEND);
    };
    if (kind == PROPERTY_IMAGE || kind == PROPERTY_SUMMARY) {
        if (!m_dataFile.IsEmpty()) add("Parameter file", GetDisplayParameterName(), 7);
        add("Image data file", GetDisplayImageName(), 7);
        if (kind == PROPERTY_IMAGE) {
            ImageFileAccess::AddProperties(list, kind);
            return;
        }
        Add21CFRPart11Properties(list, false, SUMMARY_SIGNATURE);
        list.AddSeparator();
    }
    if (kind == 2 || kind == PROPERTY_SUMMARY) {
        const ImageFormatInfo& f = GetFormatInfo();
        add("Scan date", TimeUtil::MakeDateString(SV::DateTime(f.GetCreationTimeStamp())));
        if (!f.GetComment().IsEmpty()) list.AddComment(f.GetComment());
        if (kind == PROPERTY_SUMMARY) list.AddSeparator();
        if (!m_object.IsEmpty()) add("Object", m_object);
        if (!m_typeOfPlate.IsEmpty()) add("Type of plate", m_typeOfPlate);
        if (!m_radiationSource.IsEmpty()) add("Radiation source", m_radiationSource);
        if (!m_sourceActivity.IsEmpty()) add("Source activity", m_sourceActivity);
        if (!m_userName.IsEmpty()) add("Scan operator", m_userName);
        list.AddSeparator();
    }
    ImageFileAccess::AddProperties(list, kind);
}
