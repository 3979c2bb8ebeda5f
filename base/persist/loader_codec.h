/*
 * Turns typed fields into bytes of the file and back, from registration down to the loader's raw
 * reads and writes. The registration macros at the end pick a read or write thunk by the loader's
 * direction at that moment and hand it to the item with the field's pointer and count; with no
 * loader, the item gets just its type code. A thunk restores the field's type and calls one codec
 * method of the loader. The array and vector templates encode or decode through a stack buffer,
 * using Put and Get for single values, and pass the bytes to WriteOK or ReadOK. Results are 1 for
 * success and 0 for failure throughout.
 */
#pragma once
// Internal helpers of the loader's payload codecs: values in the file's byte
// order, and arrays and vectors moved in chunks with their counts checked
// against the bytes the entry holds. Not part of the public interface.

#include "base/persist/loader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace XLoaderCodec {

// Put and Get copy the host's own byte image and reverse it only when swap is set, so an unswapped
// value comes out little-endian only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the codecs assume a little-endian host");

constexpr uint32_t kChunk = 4096;
constexpr uint32_t kCopyChunk = 1024;

// Reversing bytes is its own inverse, so the same call serves reading and writing: 0x1234 becomes
// 0x3412, and 0x3412 becomes 0x1234 again.
inline uint16_t Order(uint16_t v, bool swap)
{
    return swap ? __builtin_bswap16(v) : v;
}
inline uint32_t Order(uint32_t v, bool swap)
{
    return swap ? __builtin_bswap32(v) : v;
}
inline uint64_t Order(uint64_t v, bool swap)
{
    return swap ? __builtin_bswap64(v) : v;
}

// U must be one of the unsigned types Order takes. The copy goes through memcpy because p may
// point at any offset in a buffer, aligned or not. With uint16_t 0x1234, the bytes stored are 34
// 12 without swap and 12 34 with it.
template <class U> inline void Put(unsigned char* p, U v, bool swap)
{
    v = Order(v, swap);
    std::memcpy(p, &v, sizeof v);
}

template <class U> inline U Get(const unsigned char* p, bool swap)
{
    U v;
    std::memcpy(&v, p, sizeof v);
    return Order(v, swap);
}

// Keeps the low 16 bits of v: -2 is stored as 0xFFFE, which GetS16 turns back into -2, while 70000
// would come back as 4464.
inline void PutS16(unsigned char* p, int v, bool s)
{
    Put<uint16_t>(p, uint16_t(v), s);
}
inline void PutS32(unsigned char* p, int32_t v, bool s)
{
    Put<uint32_t>(p, uint32_t(v), s);
}
// The bit pattern is swapped as an integer, so no half-swapped value ever exists as a double, and
// -0.0 keeps its sign.
inline void PutF64(unsigned char* p, double v, bool s)
{
    Put<uint64_t>(p, std::bit_cast<uint64_t>(v), s);
}
inline short GetS16(const unsigned char* p, bool s)
{
    return short(Get<uint16_t>(p, s));
}
inline int32_t GetS32(const unsigned char* p, bool s)
{
    return int32_t(Get<uint32_t>(p, s));
}
inline double GetF64(const unsigned char* p, bool s)
{
    return std::bit_cast<double>(Get<uint64_t>(p, s));
}

// count elements of Width bytes each, encoded one by one in the file's byte
// order and written in chunks.
template <uint32_t Width, class T, class Encode>
int WriteArray(XLoader& loader, const T* p, int32_t count, Encode encode)
{
    // Refused without recording an error. A null p with count 0 passes and writes nothing, which
    // an empty vector's data() relies on.
    if (count < 0 || (count > 0 && !p)) return 0;
    // Keeps perChunk at 1 or more; with 0 the loop below would never advance.
    static_assert(Width <= kChunk);
    unsigned char buffer[kChunk];
    const bool swap = loader.NeedsSwab();
    // Rounds down so that no element straddles two chunks: a Width of 12 gives 341 elements, or
    // 4092 bytes.
    constexpr int32_t perChunk = kChunk / Width;
    for (int32_t done = 0; done < count;) {
        // The last chunk may be short: 1000 elements of 8 bytes go out as 512 and then 488.
        int32_t n = std::min(perChunk, count - done);
        for (int32_t i = 0; i < n; ++i)
            encode(p[done + i], buffer + i * Width, swap);
        // Chunks written before a failure are not taken back here.
        if (!loader.WriteOK(buffer, uint32_t(n) * Width)) return 0;
        done += n;
    }
    return 1;
}

// Reads count elements; fails with error 9 when the entry (or file) holds
// fewer bytes than they need.
template <uint32_t Width, class T, class Decode>
int ReadArray(XLoader& loader, T* p, int32_t count, Decode decode)
{
    if (count < 0 || (count > 0 && !p)) return 0;
    // The product is taken in 64 bits: 536870912 elements of 8 bytes need 2^32 bytes, which would
    // wrap to 0 in 32 bits and pass the check.
    if (uint64_t(count) * Width > loader.Available()) {
        loader.ReadOK(nullptr, loader.Available() + 1); // records error 9
        return 0;
    }
    unsigned char buffer[kChunk];
    const bool swap = loader.NeedsSwab();
    constexpr int32_t perChunk = kChunk / Width;
    for (int32_t done = 0; done < count;) {
        int32_t n = std::min(perChunk, count - done);
        // On failure, elements decoded from earlier chunks stay changed in p.
        if (!loader.ReadOK(buffer, uint32_t(n) * Width)) return 0;
        for (int32_t i = 0; i < n; ++i)
            decode(buffer + i * Width, p[done + i], swap);
        done += n;
    }
    return 1;
}

// A vector: unsigned 32-bit count, then the elements. A count negative as a
// signed value fails without an error; a count the entry cannot hold fails
// with error 9 before anything is allocated.
template <uint32_t Width, class T, class Decode>
int ReadVector(XLoader& loader, std::vector<T>* v, Decode decode)
{
    if (!v) return 0;
    int32_t count;
    if (!loader.ReadLongItem(&count, 1)) return 0;
    if (count < 0) return 0;
    // The position is already past the count, so Available covers the elements alone. A count of
    // 1000000 at 8 bytes each with 20 bytes left is turned away here, before resize asks for
    // memory.
    if (uint64_t(count) * Width > loader.Available()) {
        loader.ReadOK(nullptr, loader.Available() + 1);
        return 0;
    }
    try {
        // A count that fits the entry can still exhaust memory, so the exception is caught and
        // becomes a plain 0.
        v->resize(size_t(count));
    } catch (...) {
        return 0;
    }
    // If this fails, the vector keeps its new size, holding whatever was decoded so far, so
    // callers must not use it after a 0.
    return ReadArray<Width>(loader, v->data(), count, decode);
}

template <uint32_t Width, class T, class Encode>
int WriteVector(XLoader& loader, const std::vector<T>* v, Encode encode)
{
    // Checked before any byte goes out, because ReadVector takes a count above 2147483647 as
    // negative and fails.
    if (!v || v->size() > uint32_t(INT32_MAX)) return 0;
    int32_t count = int32_t(v->size());
    if (!loader.WriteLongItem(&count, 1)) return 0;
    return WriteArray<Width>(loader, v->data(), count, encode);
}

// The codec method is a template argument, so each instance is an ordinary function with one
// common signature that an item can hold. T must be the type p was registered with, since the cast
// is unchecked.
template <class T, int (XLoader::*Reader)(T*, int32_t)>
int ReadThunk(XLoader* l, void* p, int32_t n)
{
    return (l->*Reader)(static_cast<T*>(p), n);
}

// Takes a non-const p to share ReadThunk's signature; the cast makes the field const again before
// the codec sees it.
template <class T, int (XLoader::*Writer)(const T*, int32_t)>
int WriteThunk(XLoader* l, void* p, int32_t n)
{
    return (l->*Writer)(static_cast<const T*>(p), n);
}

} // namespace XLoaderCodec

// Defines XLoader::Registrate(item, T*, count) and XLoadList::Registrate(tag,
// T*, count, ok) for an array field type.
#define XLOADER_REGISTRATE(T, TYPE, READER, WRITER)                                                \
    XLoadItem* XLoader::Registrate(XLoadItem* item, T* p, int32_t count)                           \
    {                                                                                              \
        if (!item) return nullptr;                                                                 \
        item->SetTyped(this, TYPE,                                                                 \
                       Writing() ? &XLoaderCodec::WriteThunk<T, &XLoader::WRITER>                  \
                                 : &XLoaderCodec::ReadThunk<T, &XLoader::READER>,                  \
                       p, count);                                                                  \
        return item;                                                                               \
    }                                                                                              \
    void XLoadList::Registrate(int tag, T* p, int32_t count, int* ok)                              \
    {                                                                                              \
        XLoadItem* item = Append(tag, ok);                                                         \
        if (loader_)                                                                               \
            loader_->Registrate(item, p, count);                                                   \
        else                                                                                       \
            item->SetType(TYPE);                                                                   \
    }

// The same for single values (texts, fonts, palettes, stamps, vectors).
#define XLOADER_REGISTRATE1(T, TYPE, READER, WRITER)                                               \
    XLoadItem* XLoader::Registrate(XLoadItem* item, T* p)                                          \
    {                                                                                              \
        if (!item) return nullptr;                                                                 \
        item->SetTyped(this, TYPE,                                                                 \
                       Writing() ? &XLoaderCodec::WriteThunk<T, &XLoader::WRITER>                  \
                                 : &XLoaderCodec::ReadThunk<T, &XLoader::READER>,                  \
                       p, 1);                                                                      \
        return item;                                                                               \
    }                                                                                              \
    void XLoadList::Registrate(int tag, T* p, int* ok)                                             \
    {                                                                                              \
        XLoadItem* item = Append(tag, ok);                                                         \
        if (loader_)                                                                               \
            loader_->Registrate(item, p);                                                          \
        else                                                                                       \
            item->SetType(TYPE);                                                                   \
    }
