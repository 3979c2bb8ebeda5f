#pragma once
// A TIFF file for the image library: read, it holds one TIFFImageAccess per
// image directory (the images of a multi-channel file) and reads lines
// through the first; written, it writes one image line by line and, once
// every line is there, its text tags and the signed parameter list in the
// image description. An incomplete or failed write leaves no file.

#include "image/access/image_file_access.h"
#include "image/formats/tiff/tiff_image_access.h"

#include <cstdint>
#include <vector>

struct tiff;

class TIFFFileAccess : public ImageFileAccess
{
public:
    // Most directories a file may chain; further ones are not read.
    static constexpr int kMaxImages = 1024;

    TIFFFileAccess();

    void Copy(const ImageFileAccess& other) override;
    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;
    XERROR Close(bool discard) override;
    XERROR WriteDIB(const SV::String& file, const PackedDIB& dib) override;
    short GetImageFileAccessCount() const override;
    const ImageFileAccess* GetImageFileAccess(short index) const override;
    ImageFileAccess* GetImageFileAccess(short index) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;
    short BuildActivityTable(SmartActivityLookUp& table, short type) override;
    SV::String GetActivityUnit(short type) const override;

    const SV::String* GetTiffProperties() const { return m_texts; }

protected:
    ~TIFFFileAccess() override;
    XERROR readLine(int32_t line, void* buffer) override;
    XERROR writeLine(const void* buffer) override;

private:
    XERROR readImages();
    XERROR openWrite();
    void writeTextTags();
    void releaseImages();

    struct tiff* m_tiff = nullptr;
    std::vector<SmartLoadableFromLibrary<TIFFImageAccess>> m_images;
    SV::String m_texts[TIFFImageAccess::TEXT_COUNT];
    int32_t m_nextLine = 0;
    bool m_writing = false;
    std::vector<unsigned char> m_line;
};
