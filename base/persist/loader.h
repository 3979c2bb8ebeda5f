#pragma once
// One open file of the binary tagged format, for reading or for writing.
// Owns the handle, the file header, the error and warning state of the whole
// operation and the stack of tags of the entries being processed. Writing can
// go through a temporary file that replaces the target only on a successful
// close (optionally keeping the old file as a backup ending in "~"), can copy
// entries it does not understand from the old file (keep-alive), and can
// append signature blocks; reading verifies the newest one.
//
// Every multi-byte value is written field by field in the file's byte order;
// nothing is stored by copying a struct.

#include "base/persist/load_list.h"
#include "base/persist/xerror.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class MessageSigner;
class MessageVerifier;

// The 12-byte header in front of every entry.
struct XLoaderEntry
{
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t size = 0; // whole entry, header included
    uint32_t next = 0; // offset after the entry; readers never use it
};

// The 12-byte file header.
struct XLoaderHeader
{
    uint16_t mark = 0x4949; // "II" little-endian, "MM" big-endian
    uint16_t version = 11;  // 11 plain, 12 signable
    uint32_t first = 12;    // offset of the first entry of the top-level list
    uint32_t signature = 0; // offset of the newest signature block, 0 = none
};

// Loader flags.
enum : unsigned int
{
    XLOADER_BACKUP = 0x01,    // through a temporary file, old file kept as backup
    XLOADER_TEMPFILE = 0x02,  // through a temporary file, no backup
    XLOADER_KEEPALIVE = 0x04, // kept entries may be copied from the old file
    XLOADER_AUTOSAVE = 0x08,  // written by the autosave; not acted on here
    XLOADER_SIGNABLE = 0x10,  // version 12, may receive signature blocks
};

// Access modes.
enum : short
{
    XLOAD_LOAD = 0,
    XLOAD_SAVE = 1,
    XLOAD_EXPORT = 2,
    XLOAD_IMPORT = 3,
};

class XLoader : public SV::LinkHdl
{
    friend class XLoadList;
    friend class XLoadItem;

public:
    XLoader();
    XLoader(const char* name, short mode, const char* type = nullptr, const char* second = nullptr,
            const char* creator = nullptr, unsigned int flags = 0);
    virtual ~XLoader();
    XLoader(const XLoader&) = delete;
    XLoader& operator=(const XLoader&) = delete;

    int Open(short mode);
    int Close();
    int SetOldFile(const SV::String& name);
    // Appends a signature block (mode 1 with flag 0x10 only; else 10).
    int Sign(const SV::String& signer, const MessageSigner& messageSigner);
    // 1 when the newest signature block is valid, 0 otherwise or when none.
    int Verify(const MessageVerifier& messageVerifier);
    // The signer name of the newest signature block of a file being read
    // (which that block's signature covers); false without a block or when
    // it cannot be read.
    bool ReadSignerName(SV::String& signer);

    short GetAccess() const { return access_; }
    XERROR GetLastError() const { return lastError_; }
    XWARNING GetLastWarning() const { return lastWarning_; }
    const SV::String& GetWarningText() const { return warningText_; }
    const SV::String& GetErrorName() const { return errorName_; }
    int IsOK() const { return lastError_ == XERR_NONE ? 1 : 0; }
    int IsEOF() const;
    bool HasSignature() const { return header_.signature != 0; }
    bool NeedsSwab() const { return swap_; }
    unsigned short GetCurrentTag() const { return tags_.empty() ? 0 : tags_.back(); }
    // While reading: the type code of the innermost entry being read (0 at
    // the top level of the file), so that a reader of a payload or of a
    // nested list can tell what the file says it holds; and whether the
    // position lies inside an entry at all (Available then counts to its
    // end, not to the end of the file).
    unsigned short GetCurrentType() const { return types_.empty() ? 0 : types_.back(); }
    bool IsInEntry() const { return !limits_.empty(); }
    int CanKeepAlive() const;
    // While a list's notification runs: the entries with a payload that the
    // lists nested in it met and no field took (their data are not read).
    // The notified list's own such entries are its unrecognised items.
    uint32_t GetIgnoredInside() const { return ignoredInside_; }
    bool HasFlag(unsigned int mask) const { return (flags_ & mask) != 0; }
    void SetError(XERROR code, const SV::String& name);
    const SV::String& GetFilename() const { return fileName_; }
    const SV::String& GetWorkingName() const { return workName_; }
    const XLoaderHeader& GetHeader() const { return header_; }

    // Whole objects: a fresh list filled by the object's Registrate (or the
    // link), read or written. Return the last error.
    XERROR Read(XLoadData* object);
    XERROR Write(XLoadData* object);
    XERROR Read(const XLoadList::RegisterLink& link, void* user);
    XERROR Write(const XLoadList::RegisterLink& link, void* user);

    // Payload codecs at the current position: 1 on success, 0 on failure
    // (error 9 reading, 10 writing). Values are moved one by one in the
    // file's byte order.
    int ReadCharItem(char* p, int32_t count);
    int WriteCharItem(const char* p, int32_t count);
    int ReadByteItem(unsigned char* p, int32_t count);
    int WriteByteItem(const unsigned char* p, int32_t count);
    int ReadShortItem(short* p, int32_t count);
    int WriteShortItem(const short* p, int32_t count);
    int ReadUShortItem(unsigned short* p, int32_t count);
    int ReadWordItem(unsigned short* p, int32_t count);
    int WriteWordItem(const unsigned short* p, int32_t count);
    int ReadLongItem(int32_t* p, int32_t count);
    int WriteLongItem(const int32_t* p, int32_t count);
    int ReadDWordItem(uint32_t* p, int32_t count);
    int WriteDWordItem(const uint32_t* p, int32_t count);
    int ReadFloatItem(float* p, int32_t count);
    int WriteFloatItem(const float* p, int32_t count);
    int ReadDoubleItem(double* p, int32_t count);
    int WriteDoubleItem(const double* p, int32_t count);
    int ReadPairItem(SV::T_PAIR<short>* p, int32_t count);
    int WritePairItem(const SV::T_PAIR<short>* p, int32_t count);
    int ReadLPairItem(SV::T_PAIR<int32_t>* p, int32_t count);
    int WriteLPairItem(const SV::T_PAIR<int32_t>* p, int32_t count);
    int ReadDPairItem(DPair* p, int32_t count);
    int WriteDPairItem(const DPair* p, int32_t count);
    int ReadRectangleItem(SV::T_RECTANGLE<short>* p, int32_t count);
    int WriteRectangleItem(const SV::T_RECTANGLE<short>* p, int32_t count);
    int ReadLRectangleItem(SV::T_RECTANGLE<int32_t>* p, int32_t count);
    int WriteLRectangleItem(const SV::T_RECTANGLE<int32_t>* p, int32_t count);
    int ReadDRectangleItem(DRectangle* p, int32_t count);
    int WriteDRectangleItem(const DRectangle* p, int32_t count);
    // Texts longer than 65535 bytes are refused with error 10.
    int ReadStringItem(SV::String* p, int32_t count = 1);
    int WriteStringItem(const SV::String* p, int32_t count = 1);
    int ReadFontItem(SV::Font* p, int32_t count = 1);
    int WriteFontItem(const SV::Font* p, int32_t count = 1);
    int ReadPaletteItem(SV::Palette* p, int32_t count = 1);
    int WritePaletteItem(const SV::Palette* p, int32_t count = 1);
    int ReadColorItem(SV::Color* p, int32_t count);
    int WriteColorItem(const SV::Color* p, int32_t count);
    int ReadFractionItem(SV::Fraction* p, int32_t count);
    int WriteFractionItem(const SV::Fraction* p, int32_t count);
    int ReadTimeStampItem(TimeStamp* p, int32_t count = 1);
    int WriteTimeStampItem(const TimeStamp* p, int32_t count = 1);
    int ReadUniqueStampItem(UniqueStamp* p, int32_t count = 1);
    int WriteUniqueStampItem(const UniqueStamp* p, int32_t count = 1);
    int ReadDoubleVectorItem(std::vector<double>* p, int32_t count = 1);
    int WriteDoubleVectorItem(const std::vector<double>* p, int32_t count = 1);
    int ReadLongVectorItem(std::vector<int32_t>* p, int32_t count = 1);
    int WriteLongVectorItem(const std::vector<int32_t>* p, int32_t count = 1);
    int ReadShortVectorItem(std::vector<short>* p, int32_t count = 1);
    int WriteShortVectorItem(const std::vector<short>* p, int32_t count = 1);
    int ReadDPointVectorItem(std::vector<DPoint>* p, int32_t count = 1);
    int WriteDPointVectorItem(const std::vector<DPoint>* p, int32_t count = 1);
    int ReadLPointVectorItem(std::vector<SV::T_POINT<int32_t>>* p, int32_t count = 1);
    int WriteLPointVectorItem(const std::vector<SV::T_POINT<int32_t>>* p, int32_t count = 1);

    // Raw access: exactly n bytes (1), or 0 with error 9 / 10.
    int ReadOK(void* buffer, uint32_t n);
    int WriteOK(const void* buffer, uint32_t n);
    int SeekOK(int32_t position);
    // Unchecked forms.
    uint32_t Read(void* buffer, uint32_t n);
    uint32_t Write(const void* buffer, uint32_t n);
    int32_t Tell() const;
    int32_t Seek(int32_t position);
    // The next n bytes of what may be read at the current position (as
    // Available counts), straight from the loader's read window, without
    // moving: good until the loader next reads, writes or seeks. Null, with
    // nothing recorded, where they cannot be had this way (too many for the
    // window, past the entry or the file, a loader that writes); the caller
    // then reads them with ReadOK. Readers of many small fields decode a
    // whole record from one view and SeekOK past it.
    const unsigned char* Peek(uint32_t n);
    // Bytes that may still be read at the current position: up to the end of
    // the innermost entry being read, else to the end of the file. Readers
    // check counts from the file against it before they allocate.
    uint32_t Available() const;

    // Fill an existing item as the list overloads do; a null item gives null.
    XLoadItem* Registrate(XLoadItem* item, bool* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, char* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, unsigned char* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, double* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, int32_t* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, uint32_t* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, short* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, unsigned short* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, SV::T_PAIR<short>* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, SV::T_PAIR<int32_t>* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, DPair* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, SV::Fraction* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, SV::T_RECTANGLE<short>* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, SV::T_RECTANGLE<int32_t>* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, DRectangle* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, SV::String* p);
    XLoadItem* Registrate(XLoadItem* item, SV::Font* p);
    XLoadItem* Registrate(XLoadItem* item, SV::Palette* p);
    XLoadItem* Registrate(XLoadItem* item, SV::Color* p, int32_t count = 1);
    XLoadItem* Registrate(XLoadItem* item, TimeStamp* p);
    XLoadItem* Registrate(XLoadItem* item, UniqueStamp* p);
    XLoadItem* Registrate(XLoadItem* item, std::vector<double>* p);
    XLoadItem* Registrate(XLoadItem* item, std::vector<int32_t>* p);
    XLoadItem* Registrate(XLoadItem* item, std::vector<short>* p);
    XLoadItem* Registrate(XLoadItem* item, std::vector<DPoint>* p);
    XLoadItem* Registrate(XLoadItem* item, std::vector<SV::T_POINT<int32_t>>* p);
    XLoadItem* Registrate(XLoadItem* item, XLoadData* object);

protected:
    // The list walks over the entries of one list, and their nested forms.
    XERROR Read(XLoadList* list);
    XERROR Write(XLoadList* list);
    XERROR Read(XLoadItem* item);
    XERROR Write(XLoadItem* item);

private:
    bool Writing() const { return direction_ == 1; }
    void Fail(XERROR code);
    bool WriteEntryHeader(const XLoaderEntry& entry);
    void ReadItemEntry(XLoadItem* item, const XLoaderEntry& entry);
    void WriteItemEntry(XLoadItem* item, XLoaderEntry& entry);
    bool WriteHeader();
    bool CopyKeptEntry(XLoaderEntry& entry);
    // The window over the file (see window_).
    uint32_t ReadWindowed(void* buffer, uint32_t n);
    // The window refilled from the file at `at` (room for n bytes at least):
    // the bytes now in it, XFILE_IOERROR on failure.
    uint32_t FillWindow(uint32_t at, uint32_t n);
    bool WriteWindowed(const void* buffer, uint32_t n);
    bool FlushWindow();
    bool DropWindow();
    bool PlaceHandle(uint32_t at);
    bool ReplaceTarget();
    void CloseOldFile();
    int OpenOldFile(const SV::String& name);

    SV::String fileName_;
    SV::String workName_;
    int handle_ = -1;
    // The file position as the loader's reads, writes and seeks leave it
    // (they go through the window, so the handle's own position may differ);
    // -1 while no file is open.
    mutable int32_t position_ = -1;
    // One window of the file held in memory: reads are served from it and
    // writes collect in it (entry headers are patched in it) until it is
    // written out, so that an entry of many small items costs a few system
    // calls, not several per item. windowStart_ is the file offset of its
    // first byte; a dirty window holds bytes the file does not have yet.
    std::vector<unsigned char> window_;
    uint32_t windowStart_ = 0;
    uint32_t windowLength_ = 0;
    bool windowDirty_ = false;
    // Where the handle itself stands, -1 when not known.
    int64_t handlePosition_ = -1;
    int oldHandle_ = -1;
    short access_ = XLOAD_LOAD;
    short direction_ = 0;
    unsigned int flags_ = 0;
    XLoaderHeader header_;
    XLoaderHeader oldHeader_;
    XERROR lastError_ = XERR_NONE;
    XWARNING lastWarning_ = XWARN_NONE;
    SV::String errorName_;
    SV::String warningText_;
    bool swap_ = false;
    bool oldSwap_ = false;
    std::vector<unsigned short> tags_;
    std::vector<uint32_t> limits_;      // ends of the entries being read, outermost first
    std::vector<unsigned short> types_; // their type codes
    std::vector<char> copyBuffer_;
    uint32_t fileSize_ = 0; // size of the file being read
    uint32_t ignored_ = 0;  // entries with a payload no field took, so far
    uint32_t ignoredInside_ = 0;
    SV::String typeCode_;
    SV::String secondCode_;
    SV::String creatorCode_;
    bool closed_ = false;
};

// Asked for every entry and field read: defined here, where the walks inline them.
inline int32_t XLoader::Tell() const
{
    return handle_ >= 0 ? position_ : -1;
}

inline uint32_t XLoader::Available() const
{
    if (handle_ < 0) return 0;
    if (Writing() && limits_.empty()) return UINT32_MAX;
    int32_t pos = Tell();
    uint32_t limit = limits_.empty() ? fileSize_ : limits_.back();
    return pos >= 0 && uint32_t(pos) < limit ? limit - uint32_t(pos) : 0;
}
