#pragma once
// JPEG (JFIF) files through libjpeg: 8-bit grey and 24-bit colour images
// (CMYK and YCCK files read as 32 bits), line by line, and display bitmaps
// written straight to a file for image export. Lines are decoded in order;
// asking for an earlier line decodes again from the start of the file.

#include "image/access/image_file_access.h"

#include <cstdint>

struct JpgState;

class JPGFileAccess : public ImageFileAccess
{
public:
    JPGFileAccess();

    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;
    XERROR Close(bool discard) override;
    XERROR WriteDIB(const SV::String& file, const PackedDIB& dib) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;

protected:
    ~JPGFileAccess() override;
    XERROR readLine(int32_t line, void* buffer) override;
    XERROR writeLine(const void* buffer) override;

private:
    XERROR openRead();
    XERROR openWrite();
    void destroyState();

    // The libjpeg objects, managers and jump buffer of the open file; null
    // when closed.
    JpgState* m_state = nullptr;
};
