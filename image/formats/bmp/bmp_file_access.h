#pragma once
// Uncompressed Windows bitmap files of 8 bits (read through their colour
// table as grey), 16 bits (one grey value), 24 bits (colour) and 48 bits
// (three 16-bit values), line by line, and display bitmaps written straight
// to a file for image export. Rows are stored bottom-up, each padded to a
// multiple of four bytes.

#include "image/access/image_file_access.h"

#include <cstdint>
#include <vector>

class BmpFileAccess : public ImageFileAccess
{
public:
    BmpFileAccess();

    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;
    XERROR Close(bool discard) override;
    XERROR WriteDIB(const SV::String& file, const PackedDIB& dib) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;

protected:
    ~BmpFileAccess() override;
    XERROR readLine(int32_t line, void* buffer) override;
    XERROR writeLine(const void* buffer) override;

private:
    XERROR readHeader();
    XERROR writeHeader();
    void freeBuffers();

    uint32_t m_dataOffset = 0;
    uint32_t m_rowLength = 0;
    int32_t m_nextLine = 0;
    bool m_writing = false;
    std::vector<unsigned char> m_row;
    // 8-bit files: the grey value of each colour-table index.
    std::vector<unsigned char> m_lookUp;
};
