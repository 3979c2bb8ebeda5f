#pragma once
// The image formats of VexaImg.ini, read once per process (counted): group
// "ImageFormats" maps each format key to a plug-in file of the program's
// folder or to "builtin" (the QRL parameter format); group "Cache" holds the
// line-cache limits. Finds the format of a file by name or extension.
//
// Plug-ins are named by plain file name ("vmtif510.dll" is vmtif510.so) and
// loaded from the program's own folder only, whichever folder the ini file
// is in: a value with a path separator is refused, so that a writable ini
// file cannot make the program load a library of someone's choosing.

#include "image/access/image_format_description.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class ImageFormatList
{
public:
    using const_iterator = std::vector<ImageFormatDescription>::const_iterator;

    // A format key of the ini file whose plug-in could not be used, and the
    // text that says why.
    struct SetupProblem
    {
        SV::String key;
        SV::String text;
    };

    struct FormatListData
    {
        int32_t initCount = 0;
        std::vector<ImageFormatDescription> list;
        uint32_t options = 0;
        // The ini file read, whether it was there, the copy it would have
        // come from (empty: none), and the keys whose plug-ins failed.
        SV::String iniPath;
        bool iniFound = false;
        SV::String installedCopy;
        std::vector<SetupProblem> problems;
    };
    static FormatListData _formatList;

    // The name of the built-in parameter format.
    static const char* const QRL_FORMAT_NAME;

    // Reads the list (first call only; later calls while the count is above
    // 0 change nothing) and the cache limits. installedCopy names the file
    // the list is copied from when it is missing, for the message that says
    // where it was looked for.
    static void InitFormats(const SV::String& iniPath, const SV::String& installedCopy = {});
    // Matches one InitFormats; the last one empties the list.
    static void TerminateFormats();

    static const_iterator begin() { return _formatList.list.cbegin(); }
    static const_iterator end() { return _formatList.list.cend(); }
    static bool HasFormatOption(uint32_t mask) { return (_formatList.options & mask) == mask; }

    // By format name, then by the file's extension, then (reading, with no
    // format for the extension) by the marks its first bytes hold: TIFF,
    // JPEG and BMP files open without their extension. Null when none is
    // known. The pointers stay valid until the list is emptied.
    static const ImageFormatDescription* FindFormat(const SV::String& file,
                                                    const SV::String& formatName, bool readMode);
    // First description whose name, extension or Mac type equals the text
    // without regard to case.
    static const ImageFormatDescription* FindFormatForName(const SV::String& name);
    // Extensions are compared without case, and "tif"/"tiff" and
    // "jpg"/"jpeg" name the same format.
    static const ImageFormatDescription* FindFormatForExtension(const SV::String& extension);
    // The other common form of an extension ("tiff" for "tif", "jpg" for
    // "JPEG"), empty when it has none.
    static SV::String OtherExtensionForm(const SV::String& extension);
    // The file-dialog patterns of a format: "*.tif;*.tiff".
    static SV::String FilePatterns(const ImageFormatDescription& format);
    static const ImageFormatDescription* FindFormatForMacType(const SV::String& type);
    // How many registered formats have a file of that name with their
    // extension.
    static int ImageFilesWithName(const SV::String& file);

    // The plug-in file a value of the ini file stands for: the program's
    // folder and the value, or empty for a value with a path separator.
    static SV::String PluginPath(const SV::String& value);

    // Why an image file of this kind cannot be opened here at all: the ini
    // file missing, or the plug-in for its kind (its extension, else its
    // marks) missing, not loadable, or not named. Empty when the list has
    // its format or the file is no image this list would serve.
    static SV::String DescribeSetupProblem(const SV::String& file);
    // The key of the format the file's first bytes mark ("tif", "jpg",
    // "bmp"), empty for none.
    static SV::String KindFromMarks(const SV::String& file);
};
