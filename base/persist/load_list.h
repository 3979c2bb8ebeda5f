#pragma once
// Load lists: the fields an object registers for one read or write walk of
// the binary tagged format, each one item with its tag, entry type, address,
// element count and the loader operation that moves it.

#include "base/persist/load_data.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace SV {
class String;
class Font;
class Palette;
class Color;
class Fraction;
template <class T> class T_PAIR;
template <class T> class T_POINT;
template <class T> class T_RECTANGLE;
} // namespace SV

class DPair;
class DPoint;
class DRectangle;
class TimeStamp;
class UniqueStamp;
class XLoader;
class XLoadList;
struct XLoaderEntry;

// Entry type codes of the binary tagged format.
enum XLoaderType : short
{
    XLT_NONE = 0,
    XLT_END = 1,
    XLT_BYTES = 2,
    XLT_STRING = 3,
    XLT_SHORT = 4,
    XLT_LONG = 5,
    XLT_DOUBLE = 6,
    XLT_PAIR = 7,
    XLT_LPAIR = 8,
    XLT_DPAIR = 9,
    XLT_RECTANGLE = 10,
    XLT_LRECTANGLE = 11,
    XLT_DRECTANGLE = 12,
    XLT_OBJECT = 13,
    XLT_LOADER = 14,
    XLT_LIST = 15,
    XLT_FONT = 16,
    XLT_KEEPALIVE = 17,
    XLT_NOTIFY = 18,
    XLT_UNRECOGNIZED = 19,
    XLT_PALETTE = 20,
    XLT_COLOR = 21,
    XLT_FRACTION = 22,
    XLT_TIMESTAMP = 23,
    XLT_UNIQUESTAMP = 24,
    XLT_UNUSED = 25,
    XLT_DOUBLEVECTOR = 26,
    XLT_LONGVECTOR = 27,
    XLT_SHORTVECTOR = 28,
    XLT_DPOINTVECTOR = 29,
    XLT_LPOINTVECTOR = 30,
};

class XLoadItem
{
public:
    // A payload reader or writer of the loader, called with contents and count.
    using Proc = int (*)(XLoader* loader, void* contents, int32_t count);

    XLoadItem(int tag, int* result);
    virtual ~XLoadItem();

    // Reads the current entry into a typed field, with the conversions between
    // stored and registered types; stores the outcome through the result.
    int32_t ReadProc(const XLoaderEntry* entry, XLoader* loader);
    // Writes contents and count through the writer (outcome 0 without contents).
    int32_t WriteProc();
    // Type 14: the owner reads or writes the payload itself.
    void LoadProc(XLoader* loader);
    // Type 15: the owner fills a nested list.
    void Registrate(XLoadList* list, short mode, void* user);
    // Type 18: the notification after the list was read.
    void Notify(XLoadList* list, short mode);
    XLoadData* GetObject() const { return object_; }

    int GetTag() const { return tag_; }
    short GetType() const { return type_; }
    int32_t GetCount() const { return count_; }
    void* GetContents() const { return contents_; }
    int* GetResult() const { return result_; }

    // Set up by the registration helpers of XLoader and XLoadList.
    void SetTyped(XLoader* target, short type, Proc proc, void* contents, int32_t count);
    void SetType(short type) { type_ = type; }
    void SetCount(int32_t count) { count_ = count; }
    void SetContents(void* contents) { contents_ = contents; }
    void SetTarget(XLoader* target) { target_ = target; }
    void SetObject(XLoadData* object) { object_ = object; }
    void SetLinks(std::function<void(XLoadList*, short, void*)> listLink,
                  std::function<void(XLoader*, void*)> loaderLink);

private:
    int tag_;
    short type_ = XLT_NONE;
    Proc proc_ = nullptr;
    XLoader* target_ = nullptr;
    void* contents_ = nullptr;
    int32_t count_ = 0;
    XLoadData* object_ = nullptr;
    int* result_ = nullptr;
    std::function<void(XLoadList*, short, void*)> listLink_;
    std::function<void(XLoader*, void*)> loaderLink_;
};

class XLoadList
{
public:
    // An object and its member function that registers the fields of a
    // nested list (types 15 and 18).
    class RegisterLink
    {
    public:
        RegisterLink() = default;
        template <class T>
        RegisterLink(T* object, void (T::*member)(XLoadList*, short, void*))
            : call_(
                  [object, member](XLoadList* l, short m, void* u) { (object->*member)(l, m, u); })
        {
        }
        explicit RegisterLink(std::function<void(XLoadList*, short, void*)> call)
            : call_(std::move(call))
        {
        }
        bool IsSet() const { return bool(call_); }
        void Call(XLoadList* list, short mode, void* user) const
        {
            if (call_) call_(list, mode, user);
        }
        const std::function<void(XLoadList*, short, void*)>& Function() const { return call_; }

    private:
        std::function<void(XLoadList*, short, void*)> call_;
    };

    // An object and its member function that reads or writes an entry's
    // payload itself through the loader's payload codecs (type 14).
    class LoaderLink
    {
    public:
        LoaderLink() = default;
        template <class T>
        LoaderLink(T* object, void (T::*member)(XLoader*, void*))
            : call_([object, member](XLoader* l, void* u) { (object->*member)(l, u); })
        {
        }
        explicit LoaderLink(std::function<void(XLoader*, void*)> call) : call_(std::move(call)) {}
        bool IsSet() const { return bool(call_); }
        void Call(XLoader* loader, void* user) const
        {
            if (call_) call_(loader, user);
        }
        const std::function<void(XLoader*, void*)>& Function() const { return call_; }

    private:
        std::function<void(XLoader*, void*)> call_;
    };

    // The items in the order they were registered.
    using ItemVector = std::vector<XLoadItem*>;
    using const_iterator = ItemVector::const_iterator;

    explicit XLoadList(XLoader* loader);
    ~XLoadList();
    XLoadList(const XLoadList&) = delete;
    XLoadList& operator=(const XLoadList&) = delete;

    // Nested object (type 13); nothing is registered for a null object.
    void Registrate(int tag, XLoadData* object, void* user = nullptr);
    // Nested list filled by the link (type 15).
    void Registrate(int tag, const RegisterLink& link, void* user = nullptr);
    // Payload read or written by the link (type 14).
    void Registrate(int tag, const LoaderLink& link, void* user = nullptr);
    // Runs after the list was read (type 18, tag -1).
    void RegistrateNotify(const RegisterLink& link, void* user = nullptr);

    // Typed fields. A null address is accepted: it is written as an empty
    // entry and its flag set to 0.
    void Registrate(int tag, bool* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, unsigned char* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, char* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, short* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, unsigned short* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, int32_t* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, uint32_t* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, double* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, SV::T_PAIR<short>* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, SV::T_PAIR<int32_t>* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, DPair* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, SV::T_RECTANGLE<short>* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, SV::T_RECTANGLE<int32_t>* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, DRectangle* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, SV::String* p, int* ok = nullptr);
    void Registrate(int tag, SV::Font* p, int* ok = nullptr);
    void Registrate(int tag, SV::Palette* p, int* ok = nullptr);
    void Registrate(int tag, SV::Color* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, SV::Fraction* p, int32_t count = 1, int* ok = nullptr);
    void Registrate(int tag, TimeStamp* p, int* ok = nullptr);
    void Registrate(int tag, UniqueStamp* p, int* ok = nullptr);
    void Registrate(int tag, std::vector<double>* p, int* ok = nullptr);
    void Registrate(int tag, std::vector<int32_t>* p, int* ok = nullptr);
    void Registrate(int tag, std::vector<short>* p, int* ok = nullptr);
    void Registrate(int tag, std::vector<DPoint>* p, int* ok = nullptr);
    void Registrate(int tag, std::vector<SV::T_POINT<int32_t>>* p, int* ok = nullptr);

    int Count() const { return int(items_.size()); }
    XLoadItem* ItemAt(int index) const;
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // First item with the tag, or null.
    XLoadItem* ItemAtTag(int tag) const;
    bool IsInside(int tag) const;
    // Removes the first item with the tag.
    void RemoveTag(int tag);
    void Remove(XLoadItem* item);

    const SV::String& GetFilename() const;
    XLoader* GetLoader() const { return loader_; }

    // The entry with this tag path is copied unchanged from the old file.
    void AddKeepAlive(int tag);
    bool CanKeepAlive() const;
    void AddUnrecognized(int tag);
    bool HasUnrecognized() const;

    // Appends an item (used by the registration overloads).
    XLoadItem* Append(int tag, int* result);
    // The item that receives the occurrence-th entry (0 based) with the tag:
    // the occurrence-th item registered with that tag, or the last such item.
    // The notification item (tag -1) takes only the entry it is written as
    // (tag 0xFFFF, type 18): an entry of another type under tag 0xFFFF holds
    // data no field registered.
    XLoadItem* ItemForEntry(unsigned short tag, unsigned short type, int occurrence) const;
    // Drops every item (the write walk consumes the list).
    void Clear();

private:
    // A list's items are made where they stay until the list is cleared or
    // destroyed: the first ones inside the list itself, the others in a
    // deque, which moves none of them as it grows. A list of a few fields
    // (a band's, a spot's) takes no heap block for them.
    static constexpr int kInPlace = 16;
    union Slot {
        Slot() {}
        ~Slot() {}
        XLoadItem item;
    };

    XLoader* loader_;
    ItemVector items_;
    int inPlaceUsed_ = 0;
    Slot inPlace_[kInPlace];
    std::deque<XLoadItem> more_;
};
