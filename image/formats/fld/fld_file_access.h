#pragma once
// AVS field files of laser scanners: a text header ("# AVS field file",
// key=value entries, scanner entries hidden behind "##") that names a
// separate data file of raw lines, 8 bits or 16 bits most significant byte
// first. Never written as such: an image of this format is saved as the
// image library's parameter file with a section of its own. Stored levels
// become PSL through the header's quadratic calibration.

#include "image/formats/common/img_file_access.h"

#include <cstdint>

class FLDFileAccess : public IMGFileAccess
{
public:
    FLDFileAccess();

    void Copy(const ImageFileAccess& other) override;
    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;
    short BuildActivityTable(SmartActivityLookUp& table, short type) override;
    int64_t GetDataOffset() const override { return m_dataOffset; }

    double GetScanWidth() const { return m_scanWidth; }
    double GetScanLength() const { return m_scanLength; }
    const SV::String& GetDataFileName() const { return m_dataFile; }

protected:
    ~FLDFileAccess() override;
    XERROR writeQRLData(int handle) override;
    XERROR readQRLData(int handle) override;

private:
    XERROR ReadFldHeader(int handle);
    XERROR ParseFldEntry(const char* text);
    XERROR OpenFldData(uint16_t mode);
    // The data file named in a header or parameter file, inside the folder
    // of that file; false for a name that would reach outside it.
    bool setDataFile(const SV::String& name, const SV::String& headerFile);

    double m_offset = 0;
    double m_coefficient1 = 1.0;
    double m_coefficient2 = 0;
    double m_scanWidth = 0;
    double m_scanLength = 0;
    int64_t m_dataOffset = 0;
    bool m_externalData = false;
    SV::String m_dataFile;
    double m_sensitivity = 1.0;
    double m_pixelTime = 1.0;
    double m_galvoPeriod = 1.0;
    double m_totalScanTime = 1.0;
    SV::String m_object;
    SV::String m_typeOfPlate;
    SV::String m_radiationSource;
    SV::String m_sourceActivity;
    SV::String m_userName;
    // Set while a header is read.
    bool m_dataNamed = false;
};
