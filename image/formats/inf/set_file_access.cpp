/*
 * Opens a list file and turns each of its lines into an opened BASFileAccess, kept in order in
 * m_images. The base class opens the list first, then the loop reads names, builds the path of
 * each image and opens it with the caller's mode. After the loop the images learn their index and
 * the total, and callers reach them through GetImageFileAccess. The list itself has no pixel
 * lines, so readLine and writeLine refuse.
 */
#include "image/formats/inf/set_file_access.h"

#include "base/persist/file_io.h"
#include "image/formats/common/header_line.h"
#include "image/formats/inf/bas_file_access.h"
#include "platform/sv/dir_entry.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The most images one list may name.
constexpr size_t kMaxImages = 1024;

// A list entry names a file in the list's folder: no path, no climbing out.
bool IsPlainName(const char* name)
{
    // Separators of both kinds are refused, so the result does not depend on which one the
    // platform uses. An empty name fails as well.
    return *name && std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr &&
           std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

} // namespace

SETFileAccess::SETFileAccess()
{
    GetFormatInfo().SetResolutionUnit(3);
    GetFormatInfo().SetPhotometric(1);
}

SETFileAccess::~SETFileAccess()
{
    m_images.clear();
}

void SETFileAccess::Copy(const ImageFileAccess&) {}

XERROR SETFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    const SV::String full = SV::DirEntry(file).GetFull();
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(full);
    info.SetImageFileName(SV::String());
    info.SetFlags(ImageFileInfo::HAS_PARAMETER_FILE);
    XERROR e = ImageFileAccess::Open(file, mode, flag);
    if (e) return e;
    if (mode & XFILE_WRITE) {
        SetLastError(XERR_NOTPROCESSED);
        return XERR_NOTPROCESSED;
    }
    info.SetActiveFileName(full);
    SV::DirEntry folder(full);
    // Dropping the extension turns the list's path into the folder's: scan.set with a line ch1
    // leads to scan/ch1.inf.
    folder.ChangeName(folder.GetBase());
    ImageFormatDescription description = GetFormatDescription();
    description.SetName("Fuji INF+IMG");
    description.SetExtension("inf");
    description.SetFlags(115);
    std::vector<char> line(1024);
    const int handle = info.GetParameterFileHandle();
    // An empty line ends the list just like the end of the file; names after it are not read.
    while (ReadHeaderLine(handle, line.data(), int(line.size())) && line[0]) {
        if (!IsPlainName(line.data()) || m_images.size() >= kMaxImages) {
            e = XERR_BADDATA;
            break;
        }
        auto* image = new (std::nothrow) BASFileAccess;
        if (!image) {
            e = XERR_MEMORY;
            break;
        }
        image->ShareLibrary(GetLibrary());
        image->SetFormatDescription(description);
        // The list takes over the image before Open is tried, so an image that fails to open is
        // still released with the others.
        m_images.emplace_back(image);
        SV::DirEntry entry = folder;
        entry += SV::DirEntry(SV::String(line.data()) + ".inf");
        e = image->Open(entry, mode, flag);
        if (e) break;
    }
    // The count is known only now, which is why the numbering has its own loop. It fits a short
    // because kMaxImages is 1024. After an error the images gathered so far are numbered too.
    const short count = short(m_images.size());
    for (short i = 0; i < count; ++i) {
        ImageFormatInfo& f = m_images[size_t(i)]->GetFormatInfo();
        f.SetImageIndex(i);
        f.SetImageCount(count);
        if (f.GetImageTitle().IsEmpty()) f.SetImageTitle("Channel " + SV::String(int(i + 1)));
    }
    SetLastError(e);
    return e;
}

short SETFileAccess::GetImageFileAccessCount() const
{
    return short(m_images.size());
}

const ImageFileAccess* SETFileAccess::GetImageFileAccess(short index) const
{
    return ImageFileAccess::GetImageFileAccess(index);
}

ImageFileAccess* SETFileAccess::GetImageFileAccess(short index)
{
    if (index < 0 || size_t(index) >= m_images.size()) return nullptr;
    return m_images[size_t(index)].get();
}

void SETFileAccess::AddProperties(PropertyList&, PROPERTY) const {}

XERROR SETFileAccess::readLine(int32_t, void*)
{
    return XERR_NOTPROCESSED;
}

XERROR SETFileAccess::writeLine(const void*)
{
    return XERR_NOTPROCESSED;
}
