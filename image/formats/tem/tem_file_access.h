#pragma once
// Fuji FDL-5000 images for electron microscopy: an IMG data file with a TEM
// text header (the BAS lines and twenty lines of microscope data) or the
// image library's parameter file. The header is written when the file is
// opened for writing.

#include "image/formats/common/bas_like_file_access.h"

class TEMFileAccess : public BASLikeFileAccess
{
public:
    static constexpr int kTemTexts = 20;

    TEMFileAccess();

    void Copy(const ImageFileAccess& other) override;
    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;
    short BuildActivityTable(SmartActivityLookUp& table, short type) override;
    TransferFunction GetSpecialCurve(int index) const override;

    double GetMagnification() const { return m_magnification; }
    double GetVoltage() const { return m_voltage; }
    const SV::String& GetTemText(int index) const { return m_temTexts[index]; }

    // The header's text forms: "050K", "003M", "001 "; "00200.00".
    static SV::String MagnificationText(double magnification);
    static SV::String VoltageText(double voltage);
    // The numbers back from those texts ("050K" is 50000, "1.5M" 1.5).
    static double MagnificationFromText(const SV::String& text);
    static double VoltageFromText(const SV::String& text);

protected:
    ~TEMFileAccess() override;
    XERROR writeQRLData(int handle) override;
    XERROR readQRLData(int handle) override;

private:
    XERROR ReadTemHeader(int handle);
    XERROR WriteTemHeader(int handle);
    void setTimeStamp(int64_t unixTime, bool checkTrust);

    SV::String m_temTexts[kTemTexts];
    double m_magnification = 0;
    double m_voltage = 0;
};
