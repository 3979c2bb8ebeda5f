#pragma once
// Duerr image-plate scans: a DAT text file (sections of key=value lines)
// that describes the scan, and an XYZ file of the same name with an 8-byte
// size header and the pixel lines, 8 or 16 bits (little-endian) per pixel.
// A written image gets its DAT file when it is closed.

#include "image/access/image_file_access.h"

#include <cstdint>

class DatReader;
class DatWriter;

class DuerrFileAccess : public ImageFileAccess
{
public:
    enum
    {
        TEXT_COUNT = 44
    };

    DuerrFileAccess();

    void Copy(const ImageFileAccess& other) override;
    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;
    XERROR Close(bool discard) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;
    SV::String GetActivityUnit(short type) const override;
    TransferFunction GetSpecialCurve(int index) const override;

    const SV::String& GetText(int index) const { return m_texts[index]; }
    void SetText(int index, const SV::String& text) { m_texts[index] = text; }

    // The DAT text read into the texts and the format information; 17
    // without "[imageinfo]" or with sizes or bits out of range.
    XERROR ReadDat(DatReader& reader);
    // The DAT text of the texts and the format information; 0, or 10 when
    // a line could not be written.
    XERROR WriteDat(DatWriter& writer) const;

protected:
    ~DuerrFileAccess() override;
    XERROR readLine(int32_t line, void* buffer) override;
    XERROR writeLine(const void* buffer) override;

private:
    uint32_t lineBytes() const;
    void addScanProperties(PropertyList& list) const;

    SV::String m_texts[TEXT_COUNT];
    bool m_writing = false;
    int32_t m_linesWritten = 0;
};
