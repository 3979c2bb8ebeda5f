/*
 * Keeps the ordered items that tie a tag and an entry type to a field's address, and moves one
 * entry's payload into or out of that field. An owner registers its fields on an XLoadList, which
 * makes XLoadItems of them. When reading, the loader picks the item for an entry with ItemForEntry
 * and, for a plain field, calls ReadProc; when writing, it walks the items in order and calls
 * WriteProc. Nested lists, payload callbacks and notifications carry links instead, and the item's
 * type decides which of them runs. The list owns its items, so a pointer to one holds until Clear
 * or the destructor.
 */
#include "base/persist/load_list.h"

#include "base/persist/loader.h"
#include "platform/sv/geometry.h"

#include <algorithm>
#include <cstring>
#include <new>

XLoadData::~XLoadData() = default;

void XLoadData::Registrate(XLoadList*, short, void*) {}

// --- XLoadItem ---------------------------------------------------------------

XLoadItem::XLoadItem(int tag, int* result) : tag_(tag), result_(result) {}

XLoadItem::~XLoadItem() = default;

void XLoadItem::SetTyped(XLoader* target, short type, Proc proc, void* contents, int32_t count)
{
    target_ = target;
    type_ = type;
    proc_ = proc;
    contents_ = contents;
    count_ = count;
}

void XLoadItem::SetLinks(std::function<void(XLoadList*, short, void*)> listLink,
                         std::function<void(XLoader*, void*)> loaderLink)
{
    listLink_ = std::move(listLink);
    loaderLink_ = std::move(loaderLink);
}

namespace {

// Bytes per element of the fixed-width entry types; 0 for the types whose
// payload has its own length (texts, fonts, palettes, vectors).
uint32_t ElementWidth(int type)
{
    switch (type) {
    case XLT_BYTES:
        return 1;
    case XLT_SHORT:
        return 2;
    case XLT_LONG:
        return 4;
    case XLT_DOUBLE:
        return 8;
    case XLT_PAIR:
        return 4;
    case XLT_LPAIR:
        return 8;
    case XLT_DPAIR:
        return 16;
    case XLT_RECTANGLE:
        return 8;
    case XLT_LRECTANGLE:
        return 16;
    case XLT_DRECTANGLE:
        return 32;
    case XLT_COLOR:
        return 8;
    case XLT_FRACTION:
        return 8;
    case XLT_TIMESTAMP:
        return 12;
    case XLT_UNIQUESTAMP:
        return 16;
    default:
        return 0;
    }
}

// The stored type converted into a field of another type (count 1 only,
// except bytes into a text). Returns the outcome; -1 when no conversion
// applies.
int Convert(XLoader* loader, const XLoaderEntry& entry, short fieldType, int32_t count,
            void* contents)
{
    // The entry's size counts its own 12-byte header. The loader's walk refuses sizes below 12
    // before it gets here, so the difference cannot wrap.
    uint32_t payload = entry.size - 12;
    if (entry.type == XLT_BYTES && fieldType == XLT_STRING) {
        // The bytes become the text as they are, without character-set
        // conversion; a text holds at most STRING_MAXLEN of them.
        uint32_t n = std::min<uint32_t>(payload, SV::STRING_MAXLEN);
        std::string bytes(n, '\0');
        if (!loader->ReadOK(bytes.data(), n)) return 0;
        *static_cast<SV::String*>(contents) = SV::String(std::string_view(bytes));
        return 1;
    }
    if (count != 1) return -1;
    if (entry.type == XLT_BYTES && fieldType == XLT_SHORT) {
        unsigned char b;
        // The byte counts as unsigned: 0xC8 becomes 200, not -56.
        if (payload < 1 || !loader->ReadByteItem(&b, 1)) return 0;
        unsigned short v = b;
        // Copied as two raw bytes because the field behind XLT_SHORT may be a short or an unsigned
        // short.
        std::memcpy(contents, &v, 2);
        return 1;
    }
    if (entry.type == XLT_SHORT && fieldType == XLT_LONG) {
        // The stored word is taken as signed: FF FF becomes -1 in the wider field.
        short v;
        if (payload < 2 || !loader->ReadShortItem(&v, 1)) return 0;
        int32_t w = v;
        std::memcpy(contents, &w, 4);
        return 1;
    }
    if (entry.type == XLT_RECTANGLE && fieldType == XLT_LRECTANGLE) {
        short v[4];
        if (payload < 8 || !loader->ReadShortItem(v, 4)) return 0;
        auto* r = static_cast<SV::T_RECTANGLE<int32_t>*>(contents);
        *r = SV::T_RECTANGLE<int32_t>(v[0], v[1], v[2], v[3]);
        return 1;
    }
    if (entry.type == XLT_LONG && fieldType == XLT_DOUBLE) {
        int32_t v;
        if (payload < 4 || !loader->ReadLongItem(&v, 1)) return 0;
        *static_cast<double*>(contents) = double(v);
        return 1;
    }
    return -1;
}

} // namespace

int32_t XLoadItem::ReadProc(const XLoaderEntry* entry, XLoader* loader)
{
    int outcome = 0;
    if (contents_ && proc_ && entry && loader) {
        if (entry->type == uint16_t(type_)) {
            // A short entry is read as far as it goes, never past its end.
            int32_t n = count_;
            // For a field of 4 longs and an entry of size 20, the payload of 8 bytes holds 2, so
            // proc_ is asked for 2. Types of width 0 pass count_ on as it is.
            uint32_t width = ElementWidth(type_);
            if (width) n = int32_t(std::min<int64_t>(count_, (entry->size - 12) / width));
            outcome = n > 0 ? proc_(loader, contents_, n) : 0;
        } else {
            outcome = Convert(loader, *entry, type_, count_, contents_);
            if (outcome < 0) outcome = 1; // no conversion: the field stays as it is
        }
    }
    if (result_) *result_ = outcome;
    return outcome;
}

int32_t XLoadItem::WriteProc()
{
    int outcome = 0;
    if (contents_ && proc_ && target_) outcome = proc_(target_, contents_, count_);
    if (result_) *result_ = outcome;
    return outcome;
}

void XLoadItem::LoadProc(XLoader* loader)
{
    if (loaderLink_) loaderLink_(loader, contents_);
}

void XLoadItem::Registrate(XLoadList* list, short mode, void*)
{
    if (type_ == XLT_LIST && listLink_) listLink_(list, mode, contents_);
}

void XLoadItem::Notify(XLoadList* list, short mode)
{
    if (type_ == XLT_NOTIFY && listLink_) listLink_(list, mode, contents_);
}

// --- XLoadList ---------------------------------------------------------------

XLoadList::XLoadList(XLoader* loader) : loader_(loader) {}

XLoadList::~XLoadList()
{
    Clear();
}

void XLoadList::Clear()
{
    items_.clear();
    more_.clear();
    // The slots are unions with an empty destructor, so the items built in them have to be
    // destroyed by hand, exactly the first inPlaceUsed_ of them.
    for (int i = inPlaceUsed_; i-- > 0;)
        inPlace_[i].item.~XLoadItem();
    inPlaceUsed_ = 0;
}

XLoadItem* XLoadList::Append(int tag, int* result)
{
    XLoadItem* item = nullptr;
    // A removed item does not give its slot back: inPlaceUsed_ only grows until Clear, so no live
    // item is ever built over.
    if (inPlaceUsed_ < kInPlace) {
        item = new (&inPlace_[inPlaceUsed_].item) XLoadItem(tag, result);
        ++inPlaceUsed_;
    } else {
        item = &more_.emplace_back(tag, result);
    }
    if (items_.empty()) items_.reserve(kInPlace);
    items_.push_back(item);
    return item;
}

void XLoadList::Registrate(int tag, XLoadData* object, void* user)
{
    if (!object) return;
    // Nothing of the object itself is registered now. The loader asks it for its fields, on a list
    // of their own, when the walk reaches this item.
    XLoadItem* item = Append(tag, nullptr);
    item->SetType(XLT_OBJECT);
    item->SetTarget(loader_);
    item->SetObject(object);
    item->SetContents(user);
}

void XLoadList::Registrate(int tag, const RegisterLink& link, void* user)
{
    XLoadItem* item = Append(tag, nullptr);
    item->SetType(XLT_LIST);
    item->SetContents(user);
    item->SetLinks(link.Function(), nullptr);
}

void XLoadList::Registrate(int tag, const LoaderLink& link, void* user)
{
    XLoadItem* item = Append(tag, nullptr);
    item->SetType(XLT_LOADER);
    item->SetContents(user);
    item->SetLinks(nullptr, link.Function());
}

void XLoadList::RegistrateNotify(const RegisterLink& link, void* user)
{
    // In the file's 16-bit tag field -1 is written as 0xFFFF. After its walk XLoader::Read
    // searches the list for -1 to find this item.
    XLoadItem* item = Append(-1, nullptr);
    item->SetType(XLT_NOTIFY);
    item->SetContents(user);
    item->SetLinks(link.Function(), nullptr);
}

XLoadItem* XLoadList::ItemAt(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return items_[size_t(index)];
}

XLoadItem* XLoadList::ItemAtTag(int tag) const
{
    for (const auto& item : items_)
        if (item->GetTag() == tag) return item;
    return nullptr;
}

bool XLoadList::IsInside(int tag) const
{
    return ItemAtTag(tag) != nullptr;
}

void XLoadList::RemoveTag(int tag)
{
    auto it = std::find_if(items_.begin(), items_.end(),
                           [tag](const auto& item) { return item->GetTag() == tag; });
    // Only the pointer leaves the list. The item itself lives on in its slot or in the deque until
    // Clear.
    if (it != items_.end()) items_.erase(it);
}

void XLoadList::Remove(XLoadItem* item)
{
    auto it =
        std::find_if(items_.begin(), items_.end(), [item](const auto& i) { return i == item; });
    if (it != items_.end()) items_.erase(it);
}

const SV::String& XLoadList::GetFilename() const
{
    // Static, because a reference is returned and must outlive the call when there is no loader.
    static const SV::String kNone;
    return loader_ ? loader_->GetFilename() : kNone;
}

void XLoadList::AddKeepAlive(int tag)
{
    XLoadItem* item = Append(tag, nullptr);
    item->SetType(XLT_KEEPALIVE);
    item->SetTarget(loader_);
}

bool XLoadList::CanKeepAlive() const
{
    return loader_ && loader_->CanKeepAlive();
}

void XLoadList::AddUnrecognized(int tag)
{
    XLoadItem* item = Append(tag, nullptr);
    item->SetType(XLT_UNRECOGNIZED);
    // The 1 stands for the entry that caused this item. The loader raises it for further entries
    // that are given to the item.
    item->SetCount(1);
}

bool XLoadList::HasUnrecognized() const
{
    for (const auto& item : items_)
        if (item->GetType() == XLT_UNRECOGNIZED) return true;
    return false;
}

XLoadItem* XLoadList::ItemForEntry(unsigned short tag, unsigned short type, int occurrence) const
{
    XLoadItem* last = nullptr;
    int k = 0;
    for (const auto& item : items_) {
        // Tags are compared as the 16 bits the file holds, so an item registered with -1 meets an
        // entry with 0xFFFF.
        if (uint16_t(item->GetTag()) != tag) continue;
        if ((item->GetType() == XLT_NOTIFY) != (type == XLT_NOTIFY)) continue;
        // With two items under tag 7, the entries 0, 1 and 2 go to the first, the second and again
        // the second item.
        if (k++ == occurrence) return item;
        last = item;
    }
    return last;
}
