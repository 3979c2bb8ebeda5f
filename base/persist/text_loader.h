#pragma once
// The labelled text format: settings, templates and method lists as 8-bit
// text. A file is a sequence of items, each a value (LABEL=value;) or a block
// (LABEL { items }). Objects register their fields under labels in a
// TLoadList; the same registration serves reading and writing.
//
// Numbers are written and read with a decimal point whatever the locale, and
// doubles with the shortest text that reads back to the same value. A block
// that the end of the file cuts (no closing brace) is an error (11), as is
// the end of the file inside a label or value.

#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace SV {
class Color;
class Font;
class Fraction;
template <class T> class T_PAIR;
template <class T> class T_RECTANGLE;
} // namespace SV

class DPair;
class DRectangle;
class TimeStamp;
class UniqueStamp;
class TLoader;
class TLoadList;

// Access of a loader: 0 read; 1 write (create, replacing any file); any other
// value appends to an existing file (created when missing).
enum TLOADER_ACCESS : int
{
    TLOADER_READ = 0,
    TLOADER_WRITE = 1,
    TLOADER_APPEND = 2
};

// Loader flags.
constexpr unsigned TLOADER_BACKUP = 0x1;   // keep the previous file as .BAK
constexpr unsigned TLOADER_TEMPFILE = 0x2; // write through a temporary file

class TLoadData
{
public:
    virtual ~TLoadData();
    // Registers the object's fields in list; access says which way values move.
    virtual void Registrate(TLoadList* list, int access, void* arg) = 0;
};

class TLoadItem
{
public:
    // A typed conversion of TLoader: (value text or label, variable).
    using Conversion = int (TLoader::*)(const char*, void*);

    enum Kind : short
    {
        KIND_VALUE = 0,
        KIND_OBJECT = 2,
        KIND_LOADERLINK = 3,
        KIND_REGISTERLINK = 4
    };
    static constexpr int LABEL_MAX = 127;

    TLoadItem(const char* label, int* result);
    virtual ~TLoadItem();

    // Calls the conversion; 0 without a variable. The outcome goes through the
    // result pointer.
    int ReadProc(const char* value);
    int WriteProc();
    void LoadProc(TLoader* loader);
    void Registrate(TLoadList* list, int access, void* arg);

    short GetType() const { return m_kind; }
    TLoadData* GetObject() const { return m_object; }
    const char* GetLabel() const { return m_label; }
    // The line of the file (1 for the first) at which the item's value or
    // block was last read; 0 before it was read.
    int GetLine() const { return m_line; }
    void SetLine(int line) { m_line = line; }
    // The extra argument registered with a link.
    void* GetArgument() const { return m_value; }

    // Set up by TLoader::Registrate and TLoadList::Registrate.
    void SetValue(TLoader* target, Conversion conversion, void* value, size_t capacity = 0);
    void SetObject(TLoadData* object);
    void SetRegisterLink(std::function<void(TLoadList*, int, void*)> link, void* arg);
    void SetLoaderLink(std::function<void(TLoader*, void*)> link, void* arg);

private:
    char m_label[LABEL_MAX + 1];
    Conversion m_conversion = nullptr;
    TLoader* m_target = nullptr;
    void* m_value = nullptr;
    size_t m_capacity = 0; // of a registered character buffer, 0 for other kinds
    TLoadData* m_object = nullptr;
    short m_kind = KIND_VALUE;
    int m_line = 0;
    int* m_result = nullptr;
    std::function<void(TLoadList*, int, void*)> m_registerLink;
    std::function<void(TLoader*, void*)> m_loaderLink;
};

class TLoadList
{
public:
    // An object and its member that registers the items of a nested block.
    class RegisterLink
    {
    public:
        RegisterLink() = default;
        template <class T>
        RegisterLink(T* object, void (T::*member)(TLoadList*, int, void*))
            : m_call([object, member](TLoadList* l, int a, void* u) { (object->*member)(l, a, u); })
        {
        }
        explicit RegisterLink(std::function<void(TLoadList*, int, void*)> call)
            : m_call(std::move(call))
        {
        }
        void Call(TLoadList* list, int access, void* arg) const
        {
            if (m_call) m_call(list, access, arg);
        }
        const std::function<void(TLoadList*, int, void*)>& Function() const { return m_call; }

    private:
        std::function<void(TLoadList*, int, void*)> m_call;
    };

    // An object and its member that reads or writes a block's text itself.
    class LoaderLink
    {
    public:
        LoaderLink() = default;
        template <class T>
        LoaderLink(T* object, void (T::*member)(TLoader*, void*))
            : m_call([object, member](TLoader* l, void* u) { (object->*member)(l, u); })
        {
        }
        explicit LoaderLink(std::function<void(TLoader*, void*)> call) : m_call(std::move(call)) {}
        const std::function<void(TLoader*, void*)>& Function() const { return m_call; }

    private:
        std::function<void(TLoader*, void*)> m_call;
    };

    explicit TLoadList(TLoader* loader);
    TLoadList(const TLoadList& other);
    virtual ~TLoadList();

    TLoader* GetLoader() const { return m_loader; }

    void Registrate(const char* label, bool* p, int* result = nullptr);
    // A zero-terminated text buffer, of char or unsigned char, written as a
    // quoted text. Reading stores a value only when it fits the buffer
    // (terminator included), else the result is 0 and the buffer is kept, so
    // the buffer's size must be known: the capacity form takes it in bytes,
    // and the pointer form takes it from the caller's declaration of the
    // buffer (char name[32] registers 32 bytes).
    void Registrate(const char* label, char* buffer, size_t capacity, int* result = nullptr);
    void Registrate(const char* label, unsigned char* buffer, size_t capacity,
                    int* result = nullptr);
    template <size_t N> void Registrate(const char* label, char (&buffer)[N], int* result = nullptr)
    {
        Registrate(label, static_cast<char*>(buffer), N, result);
    }
    template <size_t N>
    void Registrate(const char* label, unsigned char (&buffer)[N], int* result = nullptr)
    {
        Registrate(label, static_cast<unsigned char*>(buffer), N, result);
    }
    // A bare pointer says nothing about the room behind it (the reader would
    // copy up to 1,023 characters there): refused when compiled. Register the
    // array itself or pass its capacity.
    template <class P>
    requires(std::is_same_v<P, char*> ||
             std::is_same_v<P, unsigned char*>) void Registrate(const char* label, P buffer,
                                                                int* result = nullptr) = delete;
    // One character, written as a quoted text of one character.
    void RegistrateChar(const char* label, char* p, int* result = nullptr);
    void Registrate(const char* label, float* p, int* result = nullptr);
    void Registrate(const char* label, double* p, int* result = nullptr);
    void Registrate(const char* label, int32_t* p, int* result = nullptr);
    void Registrate(const char* label, uint32_t* p, int* result = nullptr);
    void Registrate(const char* label, short* p, int* result = nullptr);
    void Registrate(const char* label, unsigned short* p, int* result = nullptr);
    void Registrate(const char* label, SV::T_PAIR<short>* p, int* result = nullptr);
    void Registrate(const char* label, SV::T_PAIR<int32_t>* p, int* result = nullptr);
    void Registrate(const char* label, DPair* p, int* result = nullptr);
    void Registrate(const char* label, SV::T_RECTANGLE<short>* p, int* result = nullptr);
    void Registrate(const char* label, SV::T_RECTANGLE<int32_t>* p, int* result = nullptr);
    void Registrate(const char* label, DRectangle* p, int* result = nullptr);
    void Registrate(const char* label, SV::String* p, int* result = nullptr);
    void Registrate(const char* label, SV::Color* p, int* result = nullptr);
    void Registrate(const char* label, SV::Font* p, int* result = nullptr);
    void Registrate(const char* label, TimeStamp* p, int* result = nullptr);
    void Registrate(const char* label, UniqueStamp* p, int* result = nullptr);

    // A nested block of an object's items; nothing for a null object.
    void Registrate(const char* label, TLoadData* object);
    void Registrate(const char* label, const LoaderLink& link, void* arg = nullptr);
    void Registrate(const char* label, const RegisterLink& link, void* arg = nullptr);

    // Reading only: called with the loader once the block of this list has
    // been read (also when the reading stopped at an error), in the order
    // registered. What a reader does with the values read as a whole (checks
    // of sizes that several items give, objects made from a group) goes here.
    void RegistrateNotify(std::function<void(TLoader*)> notify);
    // Entries of one label go to the items of that label by order of
    // occurrence, as the binary format hands them out: the first entry to the
    // first item, the second to the second, further ones to the last. Off
    // (the default), every entry goes to the first item of its label.
    void SetOccurrenceOrder(bool on) { m_byOccurrence = on; }
    bool IsOccurrenceOrder() const { return m_byOccurrence; }
    // The item that receives the occurrence-th entry (0 based) with the
    // label by that rule; null when no item has the label.
    TLoadItem* ItemForEntry(const char* label, int occurrence) const;

    // First item of that label (without case), or null; null label gives null.
    TLoadItem* ItemAtLabel(const char* label) const;
    bool IsInside(const char* label) const { return ItemAtLabel(label) != nullptr; }
    void RemoveAtLabel(const char* label);
    void Remove(TLoadItem* item);
    int Count() const { return static_cast<int>(m_items.size()); }
    TLoadItem* ItemAt(int index) const;

private:
    friend class TLoader;
    TLoadItem* append(const char* label, int* result);

    TLoader* m_loader;
    std::vector<std::shared_ptr<TLoadItem>> m_items;
    std::vector<std::function<void(TLoader*)>> m_notify;
    bool m_byOccurrence = false;
};

class TLoader
{
public:
    TLoader();
    TLoader(const char* name, int access, const char* type = nullptr, const char* second = nullptr,
            const char* creator = nullptr, unsigned flags = 0);
    TLoader(const TLoader& other);
    TLoader& operator=(const TLoader&) = delete;
    virtual ~TLoader();

    // Reading takes one call per nested block: a block nested deeper than
    // this is bad data (XERR_EOF at its line), so that damaged text cannot
    // run the stack out.
    static constexpr int MAX_DEPTH = 256;

    XERROR Read(TLoadData* object);
    XERROR Write(TLoadData* object);
    XERROR Read(const TLoadList::RegisterLink& link, void* arg);
    XERROR Write(const TLoadList::RegisterLink& link, void* arg);
    XERROR Read(TLoadList* list);
    XERROR Write(TLoadList* list);
    // Ends the file: the text still held is written, the file closed, and a
    // file written through a temporary file (TLOADER_TEMPFILE, or
    // TLOADER_BACKUP, which keeps the old file as .BAK) takes the target's
    // name in one step. Until then the target holds its old contents whole.
    // Returns the first error of the whole operation: XERR_WRITE when the
    // new file could not take the name (it is removed then, as after any
    // failed write). The destructor closes a loader not closed yet; later
    // calls return the same result.
    XERROR Close();
    // Writes the items of the link (or the object) as the whole file of the
    // name through a temporary file beside it: a crash, a kill or a failed
    // write leaves the old file as it was, never a short one. Settings,
    // tables and lists kept in this format are written this way. The error
    // of writing, closing or putting the file in place.
    static XERROR WriteWhole(const char* name, const TLoadList::RegisterLink& link,
                             void* arg = nullptr, const char* type = nullptr);
    static XERROR WriteWhole(const char* name, TLoadData* object, const char* type = nullptr);
    // Reads an object from the block at a path of labels separated by ';'.
    XERROR Extract(const char* path, TLoadData* object);
    // Writes the object's items as a block under the label.
    XERROR Merge(const char* label, TLoadData* object);

    bool WriteOK(const void* bytes, uint32_t length);
    bool ReadOK(void* buffer, uint32_t length);
    int GetChar(char* c);
    int Skip(char open, char close);
    static int IsWhiteSpace(char c);
    int IsEOF() const;
    int IsOK() const { return m_status == 0; }
    void SetError(XERROR error, const char* name = nullptr);
    // The status set for what stands at a line of the file (a value that
    // a reader refuses once its block is read).
    void SetErrorAt(XERROR error, int line);
    XERROR GetError() const { return static_cast<XERROR>(m_status); }
    // While reading: the line of the file (1 for the first) at the read
    // cursor, and the line at which the status was set (0 while it is 0),
    // so that a caller can tell the user where a file is damaged.
    int GetLine() const;
    int GetErrorLine() const { return m_status ? m_errorLine : 0; }
    // Reading goes on past what a damaged file holds (a value that is
    // none); the readers note such damage here, so that the caller can tell
    // the user what was not taken. A block the end of the file cuts is
    // noted too, besides the error it sets.
    void NoteDamage() { m_damaged = true; }
    bool WasDamaged() const { return m_damaged; }
    int FileHandle() const { return m_handle; }
    int GetAccess() const { return m_access; }
    const SV::String& GetFileName() const { return m_name; }
    const SV::String& GetWorkName() const { return m_workName; }

    // Typed conversions: (value text, variable) for reading, (label, variable)
    // for writing a whole item. 0 at once for a null variable.
    int ReadBoolItem(const char* text, void* var);
    int ReadUCharItem(const char* text, void* var);
    int ReadStringItem(const char* text, void* var);
    // capacity: bytes of the buffer, terminator included.
    int ReadSzStringItem(const char* text, void* var, size_t capacity = 1024);
    int ReadCharItem(const char* text, void* var);
    int ReadShortItem(const char* text, void* var);
    int ReadWordItem(const char* text, void* var);
    int ReadLongItem(const char* text, void* var);
    int ReadDWordItem(const char* text, void* var);
    int ReadFloatItem(const char* text, void* var);
    int ReadDoubleItem(const char* text, void* var);
    int ReadPairItem(const char* text, void* var);
    int ReadLPairItem(const char* text, void* var);
    int ReadDPairItem(const char* text, void* var);
    int ReadRectangleItem(const char* text, void* var);
    int ReadLRectangleItem(const char* text, void* var);
    int ReadDRectangleItem(const char* text, void* var);
    int ReadColorItem(const char* text, void* var);
    int ReadFontItem(const char* text, void* var);
    int ReadFractionItem(const char* text, void* var);
    int ReadTimeStampItem(const char* text, void* var);
    int ReadUniqueStampItem(const char* text, void* var);

    int WriteBoolItem(const char* label, void* var);
    int WriteUCharItem(const char* label, void* var);
    int WriteStringItem(const char* label, void* var);
    int WriteSzStringItem(const char* label, void* var, size_t capacity = 1024);
    int WriteCharItem(const char* label, void* var);
    int WriteShortItem(const char* label, void* var);
    int WriteWordItem(const char* label, void* var);
    int WriteLongItem(const char* label, void* var);
    int WriteDWordItem(const char* label, void* var);
    int WriteFloatItem(const char* label, void* var);
    int WriteDoubleItem(const char* label, void* var);
    int WritePairItem(const char* label, void* var);
    int WriteLPairItem(const char* label, void* var);
    int WriteDPairItem(const char* label, void* var);
    int WriteRectangleItem(const char* label, void* var);
    int WriteLRectangleItem(const char* label, void* var);
    int WriteDRectangleItem(const char* label, void* var);
    int WriteColorItem(const char* label, void* var);
    int WriteFontItem(const char* label, void* var);
    int WriteFractionItem(const char* label, void* var);
    int WriteTimeStampItem(const char* label, void* var);
    int WriteUniqueStampItem(const char* label, void* var);

    // Fill an item with this loader's conversion for the type, read or write
    // by the access; a null item is returned as null.
    TLoadItem* Registrate(TLoadItem* item, bool* p);
    // One unsigned char as its number (0 to 255); a list registers unsigned
    // char pointers as text buffers instead.
    TLoadItem* Registrate(TLoadItem* item, unsigned char* p);
    TLoadItem* Registrate(TLoadItem* item, char* buffer, size_t capacity);
    TLoadItem* RegistrateChar(TLoadItem* item, char* p);
    TLoadItem* Registrate(TLoadItem* item, float* p);
    TLoadItem* Registrate(TLoadItem* item, double* p);
    TLoadItem* Registrate(TLoadItem* item, int32_t* p);
    TLoadItem* Registrate(TLoadItem* item, uint32_t* p);
    TLoadItem* Registrate(TLoadItem* item, short* p);
    TLoadItem* Registrate(TLoadItem* item, unsigned short* p);
    TLoadItem* Registrate(TLoadItem* item, SV::T_PAIR<short>* p);
    TLoadItem* Registrate(TLoadItem* item, SV::T_PAIR<int32_t>* p);
    TLoadItem* Registrate(TLoadItem* item, DPair* p);
    TLoadItem* Registrate(TLoadItem* item, SV::T_RECTANGLE<short>* p);
    TLoadItem* Registrate(TLoadItem* item, SV::T_RECTANGLE<int32_t>* p);
    TLoadItem* Registrate(TLoadItem* item, DRectangle* p);
    TLoadItem* Registrate(TLoadItem* item, SV::String* p);
    TLoadItem* Registrate(TLoadItem* item, SV::Color* p);
    TLoadItem* Registrate(TLoadItem* item, SV::Font* p);
    TLoadItem* Registrate(TLoadItem* item, TimeStamp* p);
    TLoadItem* Registrate(TLoadItem* item, UniqueStamp* p);
    TLoadItem* Registrate(TLoadItem* item, TLoadData* object);

    // Quote removal: 1 when the text was enclosed in double quotes.
    static int StrToStr(const char* text, SV::String& out);
    // Number helpers: 1 when the number ends at a blank or the end of the text.
    static int StrToDouble(const char* text, double& out);
    static int StrToLong(const char* text, int32_t& out);
    static int StrToDWord(const char* text, uint32_t& out);

private:
    void open();
    // Frees the block and closes the handle (status 8 when that fails).
    void closeHandle();
    // Writes the text held back for the file.
    bool flush();
    // The status, noted with the line at the cursor.
    void fail(int32_t status);
    bool seek(const char* path);
    bool seekLabel(const char* label);
    int writeLabel(const char* label);
    bool writeText(const char* text);
    bool writeItem(const char* label, const char* value);
    bool readAll();
    bool copyTarget();
    // Collects a label up to '=', '{' or '}'; returns that character or 0 at
    // the end of the data.
    char collectLabel(char* label);
    // Collects a value up to its ';'; false at the end of the data or when it
    // is too long.
    bool collectValue(char* value, size_t size);
    XERROR writeBlock(const char* label, TLoadItem* item);

    SV::String m_name;
    SV::String m_workName;
    SV::String m_extra1;
    SV::String m_extra2;
    unsigned m_flags = 0;
    int m_handle = -1;
    int m_access = TLOADER_READ;
    int32_t m_status = 0;
    int m_eof = 0;
    int m_lineEnd = 1;
    bool m_closed = false;
    // Text written but not yet handed to the file: one write per 64 KiB
    // rather than one per label, value and brace.
    std::string m_out;
    // The line at the read cursor, counted up to m_lineAt (the cursor only
    // moves forward between two reads of the whole file).
    mutable int m_line = 1;
    mutable size_t m_lineAt = 0;
    int m_errorLine = 0;
    // Blocks being read, and whether damage was met on the way.
    int m_depth = 0;
    bool m_damaged = false;
    // Reading a block found by its path (Extract): the top-level read ends
    // at the block's brace.
    bool m_inBlock = false;
    uint32_t m_size = 0;
    std::vector<char> m_block;
    size_t m_cursor = 0;
    size_t m_end = 0;
    SV::String m_type;
    SV::String m_second;
    SV::String m_creator;
};
