#pragma once
// The one interface through which images are read from and written to
// files. Every image-file plug-in derives its access classes from
// ImageFileAccess and exports two functions:
//
//   extern "C" bool GetFormatDescription(const char* key,
//                                        ImageFormatDescription& description);
//   extern "C" ImageFileAccess* CreateFileAccess(
//       const ImageFormatDescription& description, XERROR* error);
//
// The first fills the description of a format key it serves (false for a
// key it does not know); the second makes a new access object (count 0) for
// a format it serves, or stores 19 in the error and returns null.
//
// An access object keeps its plug-in loaded while it lives and is held
// through SmartLoadableFromLibrary<ImageFileAccess>. It is opened once with a
// mode, read or written line by line, and closed: a write goes to temporary
// files that Close commits; a last error set on the way makes Close and the
// destructor discard them.

#include "base/persist/dynamic_library.h"
#include "base/persist/property_list.h"
#include "base/persist/xerror.h"
#include "framework/extension/smart_loadable.h"
#include "image/access/image_file_info.h"
#include "image/access/image_format_description.h"
#include "image/access/image_format_info.h"
#include "image/display/transfer_function.h"
#include "platform/sv/geometry.h"

#include <cstdint>

namespace SV {
class DirEntry;
}
class PackedDIB;
class SmartActivityLookUp;

class ImageFileAccess : public LoadableFromLibrary
{
public:
    // What AddProperties lists; the document modules use 0 to 7 for the
    // pages of their property dialogs and printouts.
    enum PROPERTY : short
    {
        PROPERTY_IMAGE = 1,   // image data and file
        PROPERTY_RECORD = 3,  // electronic-record properties
        PROPERTY_SUMMARY = 6, // image data, for printed summaries
    };

    // The format of a file (by format name, then by extension), the built-in
    // parameter format or a plug-in's access object for it; null with the
    // error set (19 unknown format or no usable plug-in).
    static ImageFileAccess* Make(const SV::String& file, const SV::String& formatName,
                                 XERROR* error, bool forWriting);
    // The access of the format a QRL parameter file names.
    static ImageFileAccess* MakeQRL(const SV::String& file, XERROR* error);
    // A new access of the source's format holding a Copy of it.
    static ImageFileAccess* Clone(const ImageFileAccess* source, XERROR* error);

    // ---- virtual operations (in this order) ----
protected:
    ~ImageFileAccess() override;
    // Writes the "[Raw Data]" section; formats whose parameter file is QRL
    // call the base first and append their own sections.
    virtual XERROR writeQRLData(int handle);
    // Reads the format's entries of the parameter file; the base returns the
    // last error.
    virtual XERROR readQRLData(int handle);

public:
    // Shares the other's header, copies its properties and makes this
    // object refer to no file ("dummy" names).
    virtual void Copy(const ImageFileAccess& other);
    virtual bool IsValid() const;
    // Opens the pair in the mode (bits of the base file functions); the
    // entry and the flag are the plug-in's.
    virtual XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag);
    // Closes and commits, or discards (always when the last error is set).
    virtual XERROR Close(bool discard);
    // The base cannot write bitmaps: 1.
    virtual XERROR WriteDIB(const SV::String& file, const PackedDIB& dib);

protected:
    // One image line of line-size bytes (top line 0).
    virtual XERROR readLine(int32_t line, void* buffer) = 0;
    // Appends the next image line.
    virtual XERROR writeLine(const void* buffer) = 0;

public:
    virtual short GetImageFileAccessCount() const;
    virtual const ImageFileAccess* GetImageFileAccess(short index) const;
    virtual ImageFileAccess* GetImageFileAccess(short index);
    virtual void AddProperties(PropertyList& list, PROPERTY kind) const;
    // Puts the digest computed from the image file into the header.
    virtual void Sign();
    virtual bool IsCompatibleFormat(const ImageFormatDescription& description) const;
    virtual bool IsConvertableFormat(const ImageFormatDescription& description) const;
    // Fills the table for an interpretation (0 levels, 1 inverted, 2 raw,
    // 3 inverted raw, 5 optical density); the type built, or -1 when the
    // format does not offer it.
    virtual short BuildActivityTable(SmartActivityLookUp& table, short type);
    virtual SV::String GetActivityUnit(short type) const;
    // A display curve of the format's own; empty in the base.
    virtual TransferFunction GetSpecialCurve(int index) const;

    // ---- non-virtual ----
    // Line access for the raw data, the line cache and tools.
    XERROR ReadLine(int32_t line, void* buffer) { return readLine(line, buffer); }
    XERROR WriteLine(const void* buffer) { return writeLine(buffer); }

    const ImageFormatDescription& GetFormatDescription() const { return m_description; }
    void SetFormatDescription(const ImageFormatDescription& d) { m_description = d; }
    ImageFormatInfo& GetFormatInfo() { return m_formatInfo; }
    const ImageFormatInfo& GetFormatInfo() const { return m_formatInfo; }
    void SetFormatInfo(const ImageFormatInfo& info) { m_formatInfo = info; }
    ImageFileInfo& GetFileInfo() { return m_fileInfo; }
    const ImageFileInfo& GetFileInfo() const { return m_fileInfo; }
    void SetFileInfo(const ImageFileInfo& info) { m_fileInfo = info; }
    PropertyList& GetPropertyList() { return m_properties; }
    const PropertyList& GetPropertyList() const { return m_properties; }

    // The parameter file name of the pair.
    const SV::String& GetFileName() const { return m_fileInfo.GetParameterFileName(); }
    void SetFileName(const SV::String& name) { m_fileInfo.SetFileName(name); }
    void InitNew(const SV::String& base) { m_fileInfo.InitNew(base); }
    SV::String GetDisplayImageName() const { return m_fileInfo.GetImageFileName(); }
    SV::String GetDisplayParameterName() const { return m_fileInfo.GetParameterFileName(); }

    const SV::String& GetComment() const { return m_properties.GetComment(); }
    void AddComment(const SV::String& text);

    const SV::String& GetParameterFileDigest() const { return m_fileInfo.GetParameterDigest(); }
    void SetParameterFileDigest(const SV::String& s) { m_fileInfo.SetParameterDigest(s); }
    const SV::String& GetImageFileDigest() const { return m_fileInfo.GetImageDigest(); }
    void SetImageFileDigest(const SV::String& s) { m_fileInfo.SetImageDigest(s); }
    bool HasParameterFileDigest() const { return !GetParameterFileDigest().IsEmpty(); }
    bool HasImageFileDigest() const { return !GetImageFileDigest().IsEmpty(); }
    bool HasFormatImageDigest() const { return !m_formatInfo.GetImageDigest().IsEmpty(); }
    bool HasVerifiedImageDigest() const
    {
        return m_formatInfo.GetImageDigest() == m_fileInfo.GetImageDigest();
    }
    bool HasFileAccessMode(uint16_t mode) const { return m_fileInfo.HasFileAccessMode(mode); }

    // With a QRL parameter file: the signature's or else the check sum's
    // verdict (false without either); otherwise the signature's verdict, or
    // true for an unsigned image.
    bool IsVerified() const;

    // A 24-bit picture of at most the image's size from its first lines
    // (owned by the caller); as far as it got at the first failing read,
    // empty for a photometric it cannot show.
    PackedDIB* CreatePreviewDIB(const SV::T_PAIR<short>& size);

    XERROR GetLastError() const { return m_lastError; }

protected:
    ImageFileAccess();
    // Shares the library, the header and the file information, copies the
    // properties and the last error; the description starts empty.
    ImageFileAccess(const ImageFileAccess& other);

    void SetLastError(XERROR e) { m_lastError = e; }
    // The signature line is named signatureName: the printed summaries name
    // it SUMMARY_SIGNATURE, apart from the evaluation's own signature.
    void Add21CFRPart11Properties(PropertyList& list, bool notPresent,
                                  const char* signatureName = "Signature") const;
    static constexpr const char* SUMMARY_SIGNATURE = "Image signature";

    // The parameter-file format (QRL): writer, reader and their steps.
    XERROR writeQRL(int handle);
    XERROR writeQRLVariables(int handle);
    XERROR writeQRLSoftware(int handle);
    XERROR writeQRLChecksum(int handle);
    XERROR signQRLFile(int handle);
    XERROR writeQRLLine(int handle, const char* text);
    XERROR writeQRLEntry(int handle, const char* name, const char* value);
    XERROR writeQRLEntryNumber(int handle, const char* name, int32_t value);
    XERROR readQRL(int handle);
    XERROR verifyQRLFile(int handle);
    XERROR verifyQRLChecksum(int handle);
    XERROR readQRLVariables(int handle);
    SV::String decodeQRLString(char* text, bool decode) const;
    // True when the file is to be signed rather than check-summed.
    bool isQRLToBeSigned() const;

private:
    friend class ImageFormatList;

    ImageFormatDescription m_description;
    ImageFormatInfo m_formatInfo;
    PropertyList m_properties;
    ImageFileInfo m_fileInfo;
    XERROR m_lastError = XERR_NONE;
};

using SmartImageFileAccess = SmartLoadableFromLibrary<ImageFileAccess>;

// Helpers of the parameter-file format for the plug-ins.
// One line with leading white space skipped and one trailing carriage
// return removed; an empty text at the end of the file.
char* getQRLEntry(int handle, char* buffer, int size);
// 0 when all bytes went; 10 (9) when the transfer failed, 13 (11) when fewer
// bytes were written (read).
XERROR err_writeFile(int handle, const void* data, unsigned size);
XERROR err_readFile(int handle, void* data, unsigned size);
// The value encoding of QRL text entries.
SV::String EncodeQRLString(const SV::String& text);
