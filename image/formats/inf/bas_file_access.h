#pragma once
// Fuji imaging-plate scanner, fluorescence scanner and camera images: an
// IMG data file with an INF text header or the image library's parameter
// file (QRL) with a section of its own, and the Mac form whose header lies
// in the records of a "._" companion file (read only).

#include "image/formats/common/bas_like_file_access.h"

#include <cstdint>

class InfReader;
class InfWriter;

class BASFileAccess : public BASLikeFileAccess
{
public:
    // Header kinds (the type code).
    enum : int32_t
    {
        TYPE_NONE = 0,
        TYPE_BAS = 1,
        TYPE_BAS3000 = 2,
        TYPE_FLA = 3,
        TYPE_LAS = 4,
        TYPE_LAS1000 = 5,
        TYPE_LAS3000 = 6,
        TYPE_FLAR = 7,
        TYPE_BASR = 8,
    };

    BASFileAccess();

    void Copy(const ImageFileAccess& other) override;
    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;
    // After a write without discard: the header (INF or QRL, by the
    // parameter file's extension; any other gives 18).
    XERROR Close(bool discard) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;
    short BuildActivityTable(SmartActivityLookUp& table, short type) override;
    SV::String GetActivityUnit(short type) const override;
    TransferFunction GetSpecialCurve(int index) const override;

    // A whole INF header from the source: 0, or 17 when it fails its
    // checks.
    XERROR ReadInfHeader(InfReader& reader);
    // The INF header of the access's type: 0, or 10 at the first line that
    // cannot be written.
    XERROR WriteInfHeader(InfWriter& writer);

    int32_t GetExcitationWavelength() const { return m_excitation; }
    // For the images of a SET list: the plug-in that made the list.
    void ShareLibrary(const DynamicLibrary& library) { SetLibrary(library); }

protected:
    ~BASFileAccess() override;
    XERROR writeQRLData(int handle) override;
    XERROR readQRLData(int handle) override;

private:
    XERROR readBasLines(InfReader& reader, char* line);
    XERROR readFlaLines(InfReader& reader, char* line, bool extended);
    XERROR readCameraLines(InfReader& reader, char* line);
    XERROR checkBasValues() const;
    void readNumberLines(InfReader& reader, char* line);
    void finishInfHeader();

    int32_t m_excitation = 0;
};

class MacBASFileAccess : public BASFileAccess
{
public:
    MacBASFileAccess();
    // The entry is the companion file; the data file is its name without
    // the leading "._". Writing gives 3.
    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;

protected:
    ~MacBASFileAccess() override;
};
