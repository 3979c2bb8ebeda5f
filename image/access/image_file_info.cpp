/*
 * Carries an image's files through an open, write and commit cycle on data that copies may share.
 * Open records the mode and openOne opens each file: reading opens the target itself, while
 * writing goes to a temporary file and notes whether the target already existed. Close shuts the
 * handles first, then commit moves each temporary file into its target's place, or a discard
 * deletes it. The HAS_ flags decide which files take part, so they must be set before Open.
 * Changes go through uniquedata, whose copies start without handles or mode.
 */
#include "image/access/image_file_info.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/file.h"
#include "platform/win/file_ops.h"
#include "platform/win/temp_file.h"

ImageFileInfo::ImageFileInfo() : d(std::make_shared<Data>()) {}

ImageFileInfo::Data* ImageFileInfo::uniquedata()
{
    // Whichever object changes first while sharing gets the copy, even the one that called Open:
    // with handle 5 open and b a copy of a, a setter on a leaves a at -1 while b keeps 5.
    if (d.use_count() > 1) {
        auto copy = std::make_shared<Data>(*d);
        // The files stay with the data that opened them.
        copy->parameterHandle = -1;
        copy->imageHandle = -1;
        copy->mode = 0;
        d = std::move(copy);
    }
    return d.get();
}

namespace {

// Path and stem come from name, only the extension from model: "b.tif" with the model "a.img"
// gives "b.img".
SV::String WithExtensionOf(const SV::String& name, const SV::String& model)
{
    SV::DirEntry entry(name);
    entry.ChangeExtension(SV::DirEntry(model).GetExtension());
    return entry.GetFull();
}

} // namespace

void ImageFileInfo::SetFileName(const SV::String& name)
{
    Data* data = uniquedata();
    // The flags, not the old names, decide what is renamed. A pair "a.inf" and "a.img" given
    // "b.tif" becomes "b.inf" and "b.img".
    const bool parameter = data->flags & HAS_PARAMETER_FILE;
    const bool image = data->flags & HAS_IMAGE_FILE;
    if (parameter) data->parameterName = WithExtensionOf(name, data->parameterName);
    if (image) data->imageName = WithExtensionOf(name, data->imageName);
    if (parameter && !image)
        data->imageName = data->parameterName;
    else if (image && !parameter)
        data->parameterName = data->imageName;
    else if (!parameter && !image)
        data->parameterName = data->imageName = name;
}

// Keeps the HAS_ flags, so the new pair has the same kinds of file as the old one.
void ImageFileInfo::InitNew(const SV::String& base)
{
    Data* data = uniquedata();
    const TimeStamp none(SV::Date(0), SV::Time(0), TimeZone::getLocal());
    data->parameterStamp = none;
    data->imageStamp = none;
    // With the base "cut", "scan.img" becomes "cut.img"; an empty name, or one without extension,
    // becomes plain "cut", with no trailing dot.
    auto renamed = [&](const SV::String& old) {
        const SV::String ext = old.IsEmpty() ? SV::String() : SV::DirEntry(old).GetExtension();
        return ext.IsEmpty() ? base : base + "." + ext;
    };
    data->parameterName = renamed(data->parameterName);
    data->imageName = renamed(data->imageName);
    // The handles are forgotten here, not closed: files held by data that is this object's alone
    // must be closed beforehand.
    data->parameterHandle = -1;
    data->imageHandle = -1;
    data->parameterDigest = SV::String();
    data->imageDigest = SV::String();
    data->flags &= ~(PARAMETER_FILE_EXISTED | IMAGE_FILE_EXISTED);
    data->mode = 0;
    // No file of the new names has been opened yet: the name of the last
    // opened one (a cut's source) must not stand for the new image.
    data->activeName = SV::String();
}

bool ImageFileInfo::IsValid() const
{
    if ((d->flags & HAS_PARAMETER_FILE) && d->parameterHandle == -1) return false;
    if ((d->flags & HAS_IMAGE_FILE) && d->imageHandle == -1) return false;
    return true;
}

XERROR ImageFileInfo::Open(uint16_t mode)
{
    // The mode is stored first because openOne reads it from the data. When the parameter file
    // fails after the image file was opened, the image file stays open and the mode stays set, so
    // a Close with discard can still clean up.
    uniquedata()->mode = mode;
    if (d->flags & HAS_IMAGE_FILE) {
        const XERROR e = OpenImageFile();
        if (e != XERR_NONE) return e;
    }
    if (d->flags & HAS_PARAMETER_FILE) return OpenParameterFile();
    return XERR_NONE;
}

// Shared by the first open and the reopen. With testAccess false the access test is skipped and,
// in write mode, the temporary name from the first open is used again, so that open must have come
// before. An image handle still open would be overwritten here, so CloseImageFile comes first.
XERROR ImageFileInfo::openOne(bool image, bool testAccess)
{
    Data* data = uniquedata();
    const SV::String& name = image ? data->imageName : data->parameterName;
    SV::String& temp = image ? data->tempImageName : data->tempParameterName;
    const int32_t existed = image ? IMAGE_FILE_EXISTED : PARAMETER_FILE_EXISTED;
    int& handle = image ? data->imageHandle : data->parameterHandle;
    data->activeName = name;
    const uint16_t mode = data->mode;
    int h = -1;
    if (mode & XFILE_WRITE) {
        // A missing target is no error when writing. The flag set here later tells Close whether
        // there is an old file to back up; another access error ends the open before a temporary
        // file is made.
        if (testAccess) {
            const XERROR e = accessFile(name, 0x102);
            if (e == XERR_NOTFOUND)
                data->flags &= ~existed;
            else if (e == XERR_NONE)
                data->flags |= existed;
            else
                return e;
            // Private, and named after this process: the next save in the
            // folder removes it should this one be killed.
            temp = tempFileName(name);
            if (temp.IsEmpty()) return XERR_OPEN;
        }
        // Reading is added to the mode so that what was written can be read back through the same
        // handle. A reopen leaves out XFILE_CREATE because the temporary file already exists.
        h = testAccess ? createFile(temp, uint16_t(mode | XFILE_READ), "", "")
                       : openFile(temp, uint16_t((mode | XFILE_READ) & ~XFILE_CREATE));
    } else {
        if (testAccess) {
            // Returns the access test's own error, which says more than the plain XERR_OPEN of a
            // failed open below.
            const XERROR e = accessFile(name, mode);
            if (e != XERR_NONE) return e;
        }
        h = openFile(name, mode);
        // Regular files only: a header or image that is a device or a pipe
        // (a link to /dev/zero) would be read for ever.
        if (h != -1 && Win::GetFileType(h) != Win::FILE_TYPE_DISK) {
            (void)closeFile(h);
            h = -1;
        }
    }
    // Stored on failure too: a failed open leaves -1, which IsValid and the close methods take as
    // not open.
    handle = h;
    (image ? data->imageStamp : data->parameterStamp) = TimeUtil::CreateFromFileHandle(h);
    return h == -1 ? XERR_OPEN : XERR_NONE;
}

XERROR ImageFileInfo::OpenImageFile()
{
    return openOne(true, true);
}

XERROR ImageFileInfo::OpenParameterFile()
{
    return openOne(false, true);
}

XERROR ImageFileInfo::ReOpenImageFile()
{
    return openOne(true, false);
}

XERROR ImageFileInfo::CloseParameterFile()
{
    if (d->parameterHandle == -1) return XERR_NONE;
    Data* data = uniquedata();
    // Tested again because uniquedata may just have made a copy, whose handle is -1. The file then
    // belongs to the other sharer and must not be closed here.
    if (data->parameterHandle == -1) return XERR_NONE;
    const XERROR e = closeFile(data->parameterHandle);
    data->parameterHandle = -1;
    return e;
}

XERROR ImageFileInfo::CloseImageFile()
{
    if (d->imageHandle == -1) return XERR_NONE;
    Data* data = uniquedata();
    if (data->imageHandle == -1) return XERR_NONE;
    const XERROR e = closeFile(data->imageHandle);
    data->imageHandle = -1;
    return e;
}

uint32_t ImageFileInfo::GetParameterFileSize() const
{
    return d->parameterHandle == -1 ? 0 : sizeOfFile(d->parameterHandle);
}

uint32_t ImageFileInfo::GetImageFileSize() const
{
    return d->imageHandle == -1 ? 0 : sizeOfFile(d->imageHandle);
}

// Extensions that agree in their first two characters share one backup name: "gel.tif" and
// "gel.tiff" both give "gel.ti~".
SV::String ImageFileInfo::BackupName(const SV::String& name)
{
    SV::DirEntry entry(name);
    entry.ChangeExtension(entry.GetExtension().Copy(0, 2) + "~");
    return entry.GetFull();
}

XERROR ImageFileInfo::commit(const SV::String& target, const SV::String& temp, bool existed)
{
    // The target's name holds the old file until the new one replaces it
    // in one rename; the old file stays as the backup.
    const SV::String backup = BackupName(target);
    // A target that did not exist has nothing to keep, so no backup name is passed. On failure the
    // temporary file is deleted, and the newly written content goes with it.
    if (Win::ReplaceFileA(target.GetStr(), temp.GetStr(), existed ? backup.GetStr() : nullptr, 0,
                          nullptr, nullptr))
        return XERR_NONE;
    (void)killFile(temp);
    return XERR_WRITE;
}

XERROR ImageFileInfo::Close(bool discard)
{
    // Makes the data this object's own before the two close calls, so their uniquedata returns
    // this same pointer and it stays valid to the end.
    Data* data = uniquedata();
    (void)CloseImageFile();
    (void)CloseParameterFile();
    XERROR result = XERR_NONE;
    if (data->mode & XFILE_WRITE) {
        const bool image = data->flags & HAS_IMAGE_FILE;
        const bool parameter = data->flags & HAS_PARAMETER_FILE;
        if (discard) {
            // An empty temporary name means that this file's open ended before a name was made, so
            // there is nothing to delete or commit.
            if (image && !data->tempImageName.IsEmpty()) (void)killFile(data->tempImageName);
            if (parameter && !data->tempParameterName.IsEmpty())
                (void)killFile(data->tempParameterName);
        } else {
            if (image && !data->tempImageName.IsEmpty())
                result =
                    commit(data->imageName, data->tempImageName, data->flags & IMAGE_FILE_EXISTED);
            if (parameter && !data->tempParameterName.IsEmpty()) {
                const XERROR e = commit(data->parameterName, data->tempParameterName,
                                        data->flags & PARAMETER_FILE_EXISTED);
                // The parameter file is committed even after a failed image commit; the first
                // error is the one returned.
                if (result == XERR_NONE) result = e;
            }
        }
        data->tempImageName = SV::String();
        data->tempParameterName = SV::String();
    }
    // With the mode back at 0, a second Close commits and deletes nothing.
    data->flags &= ~(PARAMETER_FILE_EXISTED | IMAGE_FILE_EXISTED);
    data->mode = 0;
    return result;
}
