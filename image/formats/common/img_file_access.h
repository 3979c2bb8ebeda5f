#pragma once
// Raw IMG image data: headerless lines of 8-bit samples, or 16-bit samples
// most significant byte first, one line after the other from the data
// offset on. Compiled into each plug-in whose format keeps its pixels so;
// no plug-in exports it.

#include "image/access/image_file_access.h"

#include <cstdint>
#include <vector>

class IMGFileAccess : public ImageFileAccess
{
public:
    IMGFileAccess() = default;

    // Byte offset of line 0 in the image data file.
    virtual int64_t GetDataOffset() const;

    int32_t GetTypeCode() const { return m_typeCode; }
    void SetTypeCode(int32_t code) { m_typeCode = code; }

    // A write is kept only when every line of the image was written.
    XERROR Close(bool discard) override;

protected:
    ~IMGFileAccess() override;
    // Line n at data offset + n * width * bytes per sample (64-bit: a
    // 100,000 x 100,000 16-bit image is 20 GB).
    XERROR readLine(int32_t line, void* buffer) override;
    // The next line at the file's position, 16-bit samples in the file's
    // order (the caller's buffer is left unchanged).
    XERROR writeLine(const void* buffer) override;

    // Sets error 10 when a write is closed to be kept with lines missing.
    void checkComplete(bool discard);

    int32_t m_typeCode = 0;
    // Lines written since the access was opened.
    int32_t m_linesWritten = 0;
    // The line in the file's byte order while it is written.
    std::vector<unsigned char> m_swapped;
};
