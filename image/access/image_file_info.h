#pragma once
// The files an image consists of: an optional parameter file beside the
// image file, with their names, temporary names while a write is under way,
// time stamps, digests and open handles. A handle on shared data: copies
// share, every change first makes the data its own; a copy made that way
// never holds the other's open files (its handles start closed).
//
// Writing goes to temporary files in the targets' folders; Close commits
// them (an existing target is kept as backup with its extension cut to two
// characters and "~") or discards them.

#include "base/persist/xerror.h"
#include "base/time_stamp.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class ImageFileInfo
{
public:
    enum : int32_t
    {
        HAS_PARAMETER_FILE = 0x01,
        HAS_IMAGE_FILE = 0x02,
        PARAMETER_FILE_EXISTED = 0x10, // before this write
        IMAGE_FILE_EXISTED = 0x20,
    };

    ImageFileInfo();

    int32_t GetFlags() const { return d->flags; }
    void SetFlags(int32_t flags) { uniquedata()->flags = flags; }
    void AddFlags(int32_t flags) { uniquedata()->flags |= flags; }
    void ClearFlags(int32_t flags) { uniquedata()->flags &= ~flags; }
    bool HasParameterFile() const { return d->flags & HAS_PARAMETER_FILE; }
    bool HasImageFile() const { return d->flags & HAS_IMAGE_FILE; }

    const SV::String& GetParameterFileName() const { return d->parameterName; }
    void SetParameterFileName(const SV::String& name) { uniquedata()->parameterName = name; }
    const SV::String& GetImageFileName() const { return d->imageName; }
    void SetImageFileName(const SV::String& name) { uniquedata()->imageName = name; }
    const SV::String& GetMacType() const { return d->macType; }
    void SetMacType(const SV::String& type) { uniquedata()->macType = type; }
    const SV::String& GetTempParameterFileName() const { return d->tempParameterName; }
    const SV::String& GetTempImageFileName() const { return d->tempImageName; }
    const TimeStamp& GetParameterTimeStamp() const { return d->parameterStamp; }
    const TimeStamp& GetImageTimeStamp() const { return d->imageStamp; }
    const SV::String& GetParameterDigest() const { return d->parameterDigest; }
    void SetParameterDigest(const SV::String& digest) { uniquedata()->parameterDigest = digest; }
    const SV::String& GetImageDigest() const { return d->imageDigest; }
    void SetImageDigest(const SV::String& digest) { uniquedata()->imageDigest = digest; }
    int GetParameterFileHandle() const { return d->parameterHandle; }
    int GetImageFileHandle() const { return d->imageHandle; }
    void SetImageFileHandle(int handle) { uniquedata()->imageHandle = handle; }
    uint16_t GetAccessMode() const { return d->mode; }
    bool HasFileAccessMode(uint16_t mode) const { return (d->mode & mode) == mode; }
    const SV::String& GetActiveFileName() const { return d->activeName; }
    void SetActiveFileName(const SV::String& name) { uniquedata()->activeName = name; }

    // The pair's names from one name: each file the pair has gets the name
    // with its own extension kept; with one file only, the other name is
    // the same text; with neither, both are the name.
    void SetFileName(const SV::String& name);
    // Names "base.<old extension>", no time stamps, handles, digests or
    // mode: a fresh pair that refers to no file yet.
    void InitNew(const SV::String& base);
    // True unless a file the pair has is not open.
    bool IsValid() const;

    // Opens the files the pair has (image file first); in write mode each
    // goes to a new temporary file in its target's folder.
    XERROR Open(uint16_t mode);
    // Closes the files; after a write commits them (or deletes the
    // temporary files with discard). 0, or 10 when a commit failed: the
    // target is then left as it was.
    XERROR Close(bool discard);
    XERROR OpenParameterFile();
    XERROR OpenImageFile();
    // The image file again, without the access test.
    XERROR ReOpenImageFile();
    XERROR CloseParameterFile();
    XERROR CloseImageFile();
    // Size of the open file, 0 when it is not open.
    uint32_t GetParameterFileSize() const;
    uint32_t GetImageFileSize() const;

    // The backup name of a file: its extension cut to two characters and
    // "~" ("gel.tif" keeps "gel.ti~").
    static SV::String BackupName(const SV::String& name);

    bool Shares(const ImageFileInfo& other) const { return d == other.d; }

private:
    struct Data
    {
        int32_t flags = 0;
        SV::String parameterName;
        SV::String imageName;
        SV::String macType;
        SV::String tempParameterName;
        SV::String tempImageName;
        TimeStamp parameterStamp{SV::Date(0), SV::Time(0), TimeZone::getLocal()};
        TimeStamp imageStamp{SV::Date(0), SV::Time(0), TimeZone::getLocal()};
        SV::String parameterDigest;
        SV::String imageDigest;
        int parameterHandle = -1;
        int imageHandle = -1;
        uint16_t mode = 0;
        SV::String activeName;
    };
    Data* uniquedata();
    XERROR openOne(bool image, bool testAccess);
    XERROR commit(const SV::String& target, const SV::String& temp, bool existed);

    std::shared_ptr<Data> d;
};
