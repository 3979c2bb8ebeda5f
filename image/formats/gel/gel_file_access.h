#pragma once
// GEL files: one grey TIFF image of 8 to 16 bits whose values may be
// square-root encoded, with the private tags 33445 (data format), 33446
// (scale), 33447 (colour table), 33449/33450 (sample and preparation texts)
// and 33452 (file units). The activity of a stored value q is q² / scale
// denominator (q / denominator for linear data).

#include "image/access/image_file_access.h"

#include <cstdint>
#include <vector>

struct tiff;

class GelFileAccess : public ImageFileAccess
{
public:
    GelFileAccess();

    void Copy(const ImageFileAccess& other) override;
    bool IsValid() const override;
    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;
    XERROR Close(bool discard) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;
    short BuildActivityTable(SmartActivityLookUp& table, short type) override;
    TransferFunction GetSpecialCurve(int index) const override;

    int32_t GetDataFormat() const { return m_dataFormat; }
    uint32_t GetScaleNumerator() const { return m_scaleNumerator; }
    uint32_t GetScaleDenominator() const { return m_scaleDenominator; }
    const SV::String& GetFileUnits() const { return m_fileUnits; }
    const std::vector<uint16_t>& GetColorTable() const { return m_colorTable; }
    const SV::String& GetSampleText() const { return m_sampleText; }
    const SV::String& GetPreparationDate() const { return m_preparationDate; }
    void SetDataFormat(int32_t v) { m_dataFormat = v; }
    void SetScale(uint32_t numerator, uint32_t denominator)
    {
        m_scaleNumerator = numerator;
        m_scaleDenominator = denominator;
    }
    void SetFileUnits(const SV::String& units) { m_fileUnits = units; }

protected:
    ~GelFileAccess() override;
    XERROR readLine(int32_t line, void* buffer) override;
    XERROR writeLine(const void* buffer) override;

private:
    XERROR readHeader();
    XERROR writeHeader();
    void readPrivateTags();
    bool patchScale();
    void closeHandle();

    int32_t m_dataFormat = 2;
    uint32_t m_scaleNumerator = 1;
    uint32_t m_scaleDenominator = 21025;
    std::vector<uint16_t> m_colorTable;
    SV::String m_sampleText;
    SV::String m_preparationDate;
    SV::String m_fileUnits = "Counts";
    struct tiff* m_tiff = nullptr;
    uint16_t m_photometric = 1;
    int32_t m_compression = 1;
    int32_t m_lineSize = 0;
    int32_t m_nextLine = 0;
    bool m_writing = false;
    bool m_swapped = false;
    // Single uncompressed strip: its place for direct line reads.
    bool m_direct = false;
    uint64_t m_stripOffset = 0;
    uint64_t m_stripBytes = 0;
    SV::String m_texts[6];
    std::vector<unsigned char> m_line;
};
