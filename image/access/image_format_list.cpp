/*
 * Keeps one process-wide list of image formats read from an ini file, and uses it to choose a
 * file's format and create the object that accesses it. InitFormats fills the shared _formatList,
 * the Find methods search it in list order, and Make loads the plug-in that the found description
 * names. A builtin entry takes a detour: MakeQRL reads a format name out of the parameter file and
 * calls Make again with it. Plug-ins that failed are remembered beside the list, so that
 * DescribeSetupProblem can later say why a file has no format. Before InitFormats the list is
 * empty and lookups find nothing.
 */
#include "image/access/image_format_list.h"

#include "base/persist/dynamic_library.h"
#include "base/persist/file_io.h"
#include "base/persist/file_problem.h"
#include "image/access/image_file_access.h"
#include "image/raw/cached_access.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/library.h"
#include "platform/win/path.h"

#include <cstring>
#include <string>

ImageFormatList::FormatListData ImageFormatList::_formatList;
// InitFormats gives this name to the builtin entry, and Make compares against it without case
// before it turns to MakeQRL, so both must use this one constant.
const char* const ImageFormatList::QRL_FORMAT_NAME = "MORA/QRLUX Format";

namespace {

using GetFormatDescriptionProc = bool (*)(const char*, ImageFormatDescription&);
using CreateFileAccessProc = ImageFileAccess* (*)(const ImageFormatDescription&, XERROR*);

} // namespace

// An empty result means the value is refused, and InitFormats records that as a problem of the
// key. An empty value, "." and ".." are refused as well as values with a separator.
SV::String ImageFormatList::PluginPath(const SV::String& value)
{
    if (value.IsEmpty()) return SV::String();
    for (uint16_t i = 0; i < value.Len(); ++i)
        if (Win::IsPathSeparator(value.GetChar(i))) return SV::String();
    // Neither text holds a separator, yet each would name a folder instead of a file in it.
    if (value == "." || value == "..") return SV::String();
    return SV::String(std::string_view(Win::FromSystemPath(Win::ProgramFolder()))) + "/" + value;
}

void ImageFormatList::InitFormats(const SV::String& iniPath, const SV::String& installedCopy)
{
    // The count rises on each call, even one that reads nothing, so each call needs its own
    // TerminateFormats. A second call sees 1, leaves 2 and returns, and its two paths are ignored.
    if (_formatList.initCount++ != 0) return;
    const SV::DirEntry iniEntry(iniPath);
    _formatList.iniPath = iniEntry.GetFull();
    // An empty path counts as not found, whatever the full form of an empty entry points to.
    _formatList.iniFound = !iniPath.IsEmpty() && iniEntry.Exists();
    _formatList.installedCopy = installedCopy;
    _formatList.problems.clear();
    // The last TerminateFormats takes this describer back. A null file name becomes an empty
    // string, for which DescribeSetupProblem returns no text.
    SetSetupProblemDescriber(
        [](const char* file) { return DescribeSetupProblem(SV::String(file ? file : "")); });
    SV::Config ini(iniEntry.GetFull());
    ini.SetGroup("ImageFormats");
    const uint16_t keys = ini.GetKeyCount();
    for (uint16_t i = 0; i < keys; ++i) {
        ImageFormatDescription description;
        const SV::String key = ini.GetKeyName(i);
        SV::String value = ini.ReadKey(i);
        value.EraseLeadingAndTrailingChars(' ');
        // Key and value are set before the plug-in is asked, because GetFormatDescription receives
        // this object by reference and may change what it holds.
        description.SetExtension(key);
        description.SetLibrary(value);
        if (!value.IEquals("builtin")) {
            // Each key whose plug-in cannot be used is remembered with the
            // reason, for the message of a file of that kind.
            const SV::String named = "the image plug-in \"" + value + "\" that " +
                                     _formatList.iniPath + " names for \"" + key + "\" files ";
            const SV::String path = PluginPath(value);
            if (path.IsEmpty()) {
                _formatList.problems.push_back(
                    {key, named +
                              "is refused: plug-ins are named without a folder and loaded "
                              "from the program's folder " +
                              SV::String(std::string_view(Win::ProgramFolder())) + "."});
                continue;
            }
            // The library is opened here just to ask for its description, and this object ends
            // with the loop pass. Make opens it again by its path when a file needs it.
            DynamicLibrary library(path.GetStr());
            if (!library.IsValid()) {
                // The error code is read directly after the failed load, since later system calls
                // may replace it.
                const bool missing = Win::GetLastError() == Win::ERROR_MOD_NOT_FOUND;
                const SV::String reason{std::string_view(Win::LastLibraryErrorText())};
                _formatList.problems.push_back(
                    {key, missing ? named + "was not found in the program's folder " +
                                        SV::String(std::string_view(Win::ProgramFolder())) + "."
                                  : named + "could not be loaded: " + reason});
                continue;
            }
            auto describe = reinterpret_cast<GetFormatDescriptionProc>(
                library.GetProcAddress("GetFormatDescription"));
            // A plug-in without the exported function and one that answers false for this key are
            // treated alike: the key goes to the problems and gets no list entry.
            if (!describe || !describe(key.GetStr(), description)) {
                _formatList.problems.push_back({key, named + "does not read them."});
                continue;
            }
            // Replaces the plain ini value with the full path checked above. It is set after the
            // plug-in's call, so the path that Make loads later is this one whatever the plug-in
            // wrote.
            description.SetLibrary(path);
            _formatList.list.push_back(description);
        } else {
            description.SetName(QRL_FORMAT_NAME);
            description.SetFlags(ImageFormatDescription::CAN_LOAD |
                                 ImageFormatDescription::CAN_SAVE |
                                 ImageFormatDescription::HAS_LUT);
            // Overrides the key set above, so a builtin entry is found under "qrl" whichever key
            // the ini file used for it.
            description.SetExtension("qrl");
            description.SetMacType("VQRL");
            _formatList.list.push_back(description);
        }
    }
    ini.SetGroup("Cache");
    // Megabytes to bytes; values beyond 4095 MB are held at the largest.
    auto bytes = [](uint32_t mb) { return mb >= 4096 ? 0xFFFFFFFFu : mb << 20; };
    // The largest image held in memory is the user's "MaxMemSize" where the
    // file gives one; without it (the file as installed) it follows the
    // machine's memory.
    SV::String memory = ini.ReadKey("MaxMemSize");
    // With the blanks gone, a value of blanks alone counts as not given and the machine's own
    // limit is used.
    memory.EraseLeadingAndTrailingChars(' ');
    const uint32_t cache = ini.ReadKey("MaxCacheSize", "50").ToULong();
    // A value of 512 becomes 512 << 20 = 536870912 bytes. Without the limit in the lambda, 4096 <<
    // 20 would leave the 32-bit range and give 0.
    CachedAccess::SetCacheMaxMemSize(memory.IsEmpty() ? CachedAccess::MachineMaxMemSize()
                                                      : bytes(memory.ToULong()));
    CachedAccess::SetCacheMaxSize(bytes(cache));
    ini.SetGroup("Options");
}

void ImageFormatList::TerminateFormats()
{
    // A surplus call changes nothing, so the count cannot fall below zero and a later InitFormats
    // still reads the file.
    if (_formatList.initCount <= 0) return;
    if (--_formatList.initCount == 0) {
        _formatList.list.clear();
        _formatList.problems.clear();
        SetSetupProblemDescriber(nullptr);
    }
}

// The list has the order of the ini keys, so of two entries with the same name the earlier one
// wins. The result points into the shared list and must not be deleted.
const ImageFormatDescription* ImageFormatList::FindFormatForName(const SV::String& name)
{
    for (const ImageFormatDescription& d : _formatList.list)
        if (d.GetName().IEquals(name)) return &d;
    return nullptr;
}

SV::String ImageFormatList::OtherExtensionForm(const SV::String& extension)
{
    // The common long and short forms of the same extension.
    static const char* const kForms[][2] = {{"tif", "tiff"}, {"jpg", "jpeg"}};
    // The forms match in both directions and without case: "TIFF" gives "tif" and "jpg" gives
    // "jpeg", in lower case whatever the input was.
    for (const auto& form : kForms) {
        if (extension.IEquals(form[0])) return SV::String(form[1]);
        if (extension.IEquals(form[1])) return SV::String(form[0]);
    }
    return SV::String();
}

// The entry's own extension comes first: "jpeg" gives "*.jpeg;*.jpg", while "bmp", which has no
// second form, gives "*.bmp".
SV::String ImageFormatList::FilePatterns(const ImageFormatDescription& format)
{
    SV::String pattern = SV::String("*.") + format.GetExtension();
    const SV::String other = OtherExtensionForm(format.GetExtension());
    if (!other.IsEmpty()) pattern += SV::String(";*.") + other;
    return pattern;
}

// The whole list is searched for the extension as given before the other form is tried. With
// entries for both "tif" and "tiff", a "tiff" file therefore gets its own entry even if "tif"
// stands earlier.
const ImageFormatDescription* ImageFormatList::FindFormatForExtension(const SV::String& extension)
{
    for (const ImageFormatDescription& d : _formatList.list)
        if (d.GetExtension().IEquals(extension)) return &d;
    const SV::String other = OtherExtensionForm(extension);
    if (!other.IsEmpty())
        for (const ImageFormatDescription& d : _formatList.list)
            if (d.GetExtension().IEquals(other)) return &d;
    return nullptr;
}

const ImageFormatDescription* ImageFormatList::FindFormatForMacType(const SV::String& type)
{
    for (const ImageFormatDescription& d : _formatList.list)
        if (d.GetMacType().IEquals(type)) return &d;
    return nullptr;
}

namespace {

// Gives the text after the last dot, without the dot. A dot in a folder name does not count:
// "dir.v2/scan" gives an empty string and "dir.v2/scan.tif" gives "tif". A name ending in a dot
// gives an empty string too.
SV::String ExtensionOf(const SV::String& file)
{
    const std::string& s = file.StdString();
    const size_t dot = s.rfind('.');
    const size_t slash = s.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return SV::String();
    return SV::String(std::string_view(s).substr(dot + 1));
}

} // namespace

const ImageFormatDescription*
ImageFormatList::FindFormat(const SV::String& file, const SV::String& formatName, bool readMode)
{
    // With this option, a file "scan.img" that has a companion "._scan.img" in the same folder is
    // taken for Mac type "FujC", ahead even of a given format name. If no such format is listed,
    // the normal search goes on.
    if (readMode && HasFormatOption(2)) {
        SV::DirEntry entry(file);
        SV::DirEntry companion = entry.GetPath() + SV::DirEntry("._" + entry.GetName());
        if (entry.Exists() && companion.Exists())
            if (const ImageFormatDescription* d = FindFormatForMacType("FujC")) return d;
    }
    // An unknown format name is not final: the search falls through to the extension.
    if (!formatName.IsEmpty())
        if (const ImageFormatDescription* d = FindFormatForName(formatName)) return d;
    const SV::String ext = ExtensionOf(file);
    if (!ext.IsEmpty())
        if (const ImageFormatDescription* d = FindFormatForExtension(ext)) return d;
    // A name without an extension of the list ("scan", "scan.v2"): the
    // file's own marks name its format.
    if (!readMode) return nullptr;
    // This step opens the file, so a lookup for writing has ended above, where the file need not
    // exist yet.
    const SV::String kind = KindFromMarks(file);
    // The search by extension tries both forms, so the kind "tif" also finds a format listed as
    // "tiff".
    return kind.IsEmpty() ? nullptr : FindFormatForExtension(kind);
}

SV::String ImageFormatList::KindFromMarks(const SV::String& file)
{
    // Keeps the system from showing error boxes while a file is merely probed. The former mode is
    // put back straight after the open, so other code keeps its own setting.
    const Win::UINT previous =
        Win::SetErrorMode(Win::SEM_FAILCRITICALERRORS | Win::SEM_NOOPENFILEERRORBOX);
    const int handle = openFile(file, XFILE_READ);
    Win::SetErrorMode(previous);
    if (handle < 0) return SV::String();
    // Four bytes cover each mark tested below: TIFF needs four, JPEG three and BMP two. In TIFF
    // the number 42 or 43 follows the byte order, so 42 is stored as 42, 0 after "II" and as 0, 42
    // after "MM".
    unsigned char head[4] = {};
    // The result is kept and tested after the close, so the handle is released when the read fails
    // too.
    const bool read = ReadOK(handle, head, sizeof head);
    (void)closeFile(handle);
    if (!read) return SV::String();
    // Classic and big TIFF in either byte order.
    if ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
        (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43)))
        return SV::String("tif");
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return SV::String("jpg");
    if (head[0] == 'B' && head[1] == 'M') return SV::String("bmp");
    return SV::String();
}

SV::String ImageFormatList::DescribeSetupProblem(const SV::String& file)
{
    // Makes the same lookup as opening a file for reading without a format name, so a reason is
    // given only where that lookup finds no format.
    if (file.IsEmpty() || FindFormat(file, SV::String(), true)) return SV::String();
    // The kinds of image the program comes with: a file of another kind is
    // none this list would serve, and its own reader's words stand.
    static const char* const kImageKinds[] = {"tif", "tiff", "gel", "jpg", "jpeg", "bmp", "inf",
                                              "img", "set",  "tem", "dat", "xyz",  "fld", "qrl"};
    SV::String kind = ExtensionOf(file);
    const auto known = [](const SV::String& k) {
        for (const char* image : kImageKinds)
            if (k.IEquals(image)) return true;
        return false;
    };
    // A known extension is believed without opening the file. For "scan.v2" the extension "v2" is
    // unknown, so the first bytes decide, and a file without a known mark gets no text.
    if (!known(kind)) kind = KindFromMarks(file);
    if (kind.IsEmpty()) return SV::String();
    const SV::String lead = "The image " + file + " cannot be opened: ";
    // Tested before the problems, because without an ini file no key was read and the last message
    // would blame a missing entry instead of the missing file.
    if (!_formatList.iniFound) {
        SV::String text =
            lead + "the list of image formats was not found at " + _formatList.iniPath;
        // The installed copy is named only when its path differs, so the message does not give the
        // same place twice.
        if (!_formatList.installedCopy.IsEmpty() &&
            _formatList.installedCopy != _formatList.iniPath)
            text += " (nor its installed copy " + _formatList.installedCopy + ")";
        return text + ", so no image format is known.";
    }
    const SV::String other = OtherExtensionForm(kind);
    // A problem recorded for the key "tiff" also explains a file "scan.tif". Of several that fit,
    // the first in ini order is shown.
    for (const SetupProblem& p : _formatList.problems)
        if (p.key.IEquals(kind) || (!other.IsEmpty() && p.key.IEquals(other))) return lead + p.text;
    return lead + _formatList.iniPath + " names no image plug-in for \"" + kind + "\" files.";
}

int ImageFormatList::ImageFilesWithName(const SV::String& file)
{
    int count = 0;
    for (const ImageFormatDescription& d : _formatList.list) {
        // A new entry is built from the caller's name on each pass, since ChangeExtension alters
        // it.
        SV::DirEntry entry(file);
        entry.ChangeExtension(d.GetExtension());
        // Anything but "not found" counts, so a file that exists and cannot be read is included.
        // Two listed formats with the same extension count the same file twice.
        if (accessFile(entry.GetFull(), XFILE_READ) != XERR_NOTFOUND) ++count;
    }
    return count;
}

// ---------------------------------------------------------------- factories

ImageFileAccess* ImageFileAccess::Make(const SV::String& file, const SV::String& formatName,
                                       XERROR* error, bool forWriting)
{
    // Stands in for a null error pointer, so the code below can write through it without further
    // tests.
    XERROR ignored;
    if (!error) error = &ignored;
    const ImageFormatDescription* found =
        ImageFormatList::FindFormat(file, formatName, !forWriting);
    if (!found) {
        *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    // A copy, so that the calls below work on their own description and not on a pointer into the
    // shared list.
    const ImageFormatDescription description = *found;
    *error = XERR_NONE;
    if (description.GetLibrary().IEquals("builtin")) {
        if (description.GetName().IEquals(ImageFormatList::QRL_FORMAT_NAME))
            return MakeQRL(file, error);
        *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    DynamicLibrary library(description.GetLibrary().GetStr());
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    if (!create) {
        // Reported rather than silent: the format's plug-in cannot be used.
        *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    // The plug-in gets the caller's error pointer, so a code it writes there reaches the caller
    // along with the null result.
    ImageFileAccess* access = create(description, error);
    if (!access) return nullptr;
    // The object's code lives in the plug-in, so the library is stored with the object. Clone
    // takes it from there to create a second object.
    access->SetLibrary(library);
    access->SetFormatDescription(description);
    access->GetFileInfo().SetMacType(description.GetMacType());
    return access;
}

namespace {

// The "Format" of a QRL file, or empty; error 7 when it cannot be opened.
SV::String QRLFormatName(const SV::String& file, XERROR* error)
{
    const Win::UINT previous =
        Win::SetErrorMode(Win::SEM_FAILCRITICALERRORS | Win::SEM_NOOPENFILEERRORBOX);
    const int handle = openFile(file, XFILE_READ);
    Win::SetErrorMode(previous);
    if (handle < 0) {
        *error = XERR_OPEN;
        return SV::String();
    }
    *error = XERR_UNKNOWNFORMAT;
    // Each call of next overwrites this buffer, so a returned line holds only until the following
    // call. Whatever is needed longer, such as the format or a section header, is copied into a
    // string.
    char buffer[256];
    auto next = [&]() -> const char* { return getQRLEntry(handle, buffer, sizeof buffer); };
    auto startsNoCase = [](const char* text, const char* prefix) {
        return SV::String(text).Copy(0, uint16_t(std::strlen(prefix))).IEquals(prefix);
    };
    // The value of an entry line: between the first two quotes after "=",
    // or the rest with leading blanks skipped.
    auto valueOf = [](const char* line) {
        // Needs a line with "=", which scanSection has checked; strchr would give null otherwise.
        // Both Format = "TIFF" and Format = TIFF yield TIFF, and a missing closing quote takes the
        // rest of the line.
        std::string v = std::strchr(line, '=') + 1;
        const size_t q1 = v.find('"');
        if (q1 != std::string::npos) {
            const size_t q2 = v.find('"', q1 + 1);
            return v.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
        }
        const size_t first = v.find_first_not_of(" \t");
        return first == std::string::npos ? std::string() : v.substr(first);
    };
    // Scans a section for "Format", "Sensitivity" and "Latitude".
    bool sensitivity = false, latitude = false;
    std::string format;
    bool sectionEnded = false;
    // Returns the header line that ended the section, or an empty string when "Format" was found
    // or the file ended. The flag sectionEnded tells a header from the other two cases.
    auto scanSection = [&](bool wantFormat) {
        sectionEnded = false;
        while (!endOfFile(handle)) {
            const char* line = next();
            if (*line == '[') {
                sectionEnded = true;
                return SV::String(line);
            }
            if (!std::strchr(line, '=')) continue;
            if (wantFormat && startsNoCase(line, "Format")) {
                format = valueOf(line);
                return SV::String();
            }
            if (startsNoCase(line, "Sensitivity")) sensitivity = true;
            if (startsNoCase(line, "Latitude")) latitude = true;
        }
        return SV::String();
    };
    SV::String name;
    const char* first = "";
    // Skips to the first section header. Without one, first holds the last line or the initial
    // empty string, and the test below fails for both.
    while (!endOfFile(handle)) {
        first = next();
        if (*first == '[') break;
    }
    if (*first == '[' && startsNoCase(first, "[Raw Data]")) {
        SV::String section = scanSection(true);
        if (!format.empty()) {
            name = SV::String(std::string_view(format).substr(0, 255));
        } else if (sensitivity && latitude) {
            // Without a "Format" entry, the two entries together stand for this format. Just one
            // of them leaves the name empty, and no further section is searched.
            name = "Fuji BAS";
        } else if (!sensitivity && !latitude) {
            // Skip to "[Format Specific]" and look there.
            while (!(sectionEnded && startsNoCase(section, "[Format Specific]")) &&
                   !endOfFile(handle)) {
                const char* line = next();
                if (*line == '[') {
                    section = line;
                    sectionEnded = true;
                }
            }
            if (sectionEnded && startsNoCase(section, "[Format Specific]")) {
                scanSection(false);
                if (sensitivity && latitude) name = "Fuji BAS";
            }
        }
    }
    (void)closeFile(handle);
    // Turns names used inside parameter files into names of the format list. The first mapping
    // answers writeQRLData, which writes "Fuji BAS" for "Fuji INF+IMG".
    if (name.IEquals("Fuji BAS") || name.IEquals("Fuji LAS") || name.IEquals("Fuji FLA"))
        name = "Fuji INF+IMG";
    else if (name.IEquals("Fuji TEM"))
        name = "Fuji TEM+IMG";
    else if (name.IEquals("compressed TIFF"))
        name = "TIFF";
    else if (name.IEquals("Duerr Vista Scan"))
        name = "Duerr DAT+XYZ";
    // The error code is still "unknown format" here even when a name was found, so the caller must
    // test the name. Make clears the code once it has the format.
    return name;
}

} // namespace

ImageFileAccess* ImageFileAccess::MakeQRL(const SV::String& file, XERROR* error)
{
    XERROR ignored;
    if (!error) error = &ignored;
    const SV::String name = QRLFormatName(file, error);
    // The code set by QRLFormatName stays, so the caller can tell a file that did not open from
    // one that names no format.
    if (name.IsEmpty()) return nullptr;
    const ImageFormatDescription* d = ImageFormatList::FindFormatForName(name);
    // A QRL file naming the QRL format itself would recurse: refused.
    if (!d || d->GetLibrary().IEquals("builtin")) {
        *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    // Make tries the name before the extension, so this second call reaches the plug-in's format
    // instead of the "qrl" entry again.
    return Make(file, name, error, false);
}

ImageFileAccess* ImageFileAccess::Clone(const ImageFileAccess* source, XERROR* error)
{
    XERROR ignored;
    if (!error) error = &ignored;
    if (!source) {
        *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    // Library and description come from the source object, with no new search of the shared list.
    DynamicLibrary library(source->GetLibrary());
    ImageFileAccess* access = nullptr;
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    // The plug-in's own code stays in this local; the caller sees either no error or "unknown
    // format".
    XERROR made = XERR_NONE;
    if (create) access = create(source->GetFormatDescription(), &made);
    if (access) {
        access->SetLibrary(library);
        access->SetFormatDescription(source->GetFormatDescription());
    }
    *error = XERR_NONE;
    if (access)
        access->Copy(*source);
    else
        *error = XERR_UNKNOWNFORMAT;
    return access;
}
