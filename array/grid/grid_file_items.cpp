// The array grid in evaluation and template files: the items of the array,
// its fields, field matrices and spotting matrices, the spot records of
// versions 11 to 17 and the old reference settings.
//
// Every count a file gives (channels of a spot, text lengths, the dots or
// fields of a matrix being read) is weighed against the bytes left in the
// item before anything is allocated for it, and field matrices nest at most
// two deep (the grid's position stacks and description lookup hold no
// more): a file that claims more is refused with error 17 rather than
// exhausting memory or the stack.
//
// The grid's own records are read as exactly what their writer stores: a
// flags word is a 16-bit entry of two bytes, a field's corners an entry of
// four pairs of 32-bit numbers, a child a nested list, a matrix's payload
// an owner-coded entry that its fields or spots fill to the last byte, and
// every list of the grid ends where its entry ends. A record of another
// type or size, a second child or payload, or a list or payload that ends
// before its entry does, is the file's error (17, "Loading Array"), not a
// smaller grid: one changed byte used to skip a record or end a list early
// and leave a grid of fewer spots without a word.

#include "array/grid/grid_array.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/reference_parameter.h"
#include "base/geometry/file_coordinates.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/loader_codec.h"
#include "platform/sv/geometry.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {
namespace gridfile {

const char* const kContext = "Loading Array";

constexpr int kMaxNesting = 2;

// The bytes of spot records decoded from one view of the file.
constexpr uint32_t kView = 64 * 1024;

bool Reading(short access)
{
    return access == XLOAD_LOAD || access == XLOAD_IMPORT;
}

bool Refuse(XLoader* loader)
{
    if (loader->IsOK()) loader->SetError(XERR_BADDATA, kContext);
    return false;
}

// Whether the entry being read is of the type and holds exactly the bytes.
bool IsEntry(XLoader* loader, uint16_t type, uint32_t bytes)
{
    return (loader->GetCurrentType() == type && loader->Available() == bytes) || Refuse(loader);
}

// Whether the entry being read is of the type (its size is its content's).
bool IsEntry(XLoader* loader, uint16_t type)
{
    return loader->GetCurrentType() == type || Refuse(loader);
}

// Reading a flags word of the grid.
XLoadList::LoaderLink FlagsReader(uint16_t* flags)
{
    return XLoadList::LoaderLink([flags](XLoader* l, void*) {
        if (IsEntry(l, XLT_SHORT, 2)) (void)l->ReadWordItem(flags, 1);
    });
}

// The list being read must end where its entry ends (with `whole`). With
// `own`, it holds only the records its writer stores: an entry of another
// tag is a record damaged beyond recognition (a child or a field lost),
// not one to skip. The array's own list is shared with its holder's items
// and skips what it does not know.
void RegistrateEnd(XLoadList* list, bool whole = true, bool own = true)
{
    list->RegistrateNotify(XLoadList::RegisterLink([whole, own](XLoadList* l, short, void*) {
        XLoader* loader = l->GetLoader();
        if (!loader || !loader->IsOK()) return;
        if ((own && l->HasUnrecognized()) ||
            (whole && loader->IsInEntry() && loader->Available() != 0))
            Refuse(loader);
    }));
}

// Refuses a count that the rest of the item cannot hold.
bool Fits(XLoader* loader, uint64_t count, uint64_t bytesEach)
{
    if (count * bytesEach <= loader->Available()) return true;
    loader->SetError(XERR_BADDATA, kContext);
    return false;
}

bool ReadText(XLoader* loader, SV::String& text)
{
    uint16_t n = 0;
    if (!loader->ReadWordItem(&n, 1)) return false;
    if (!Fits(loader, n, 1)) return false;
    std::vector<char> chars(n);
    if (n && !loader->ReadCharItem(chars.data(), n)) return false;
    text = SV::String(chars.data(), n);
    return true;
}

constexpr uint32_t HAS_NAME = 1u << 16;
constexpr uint32_t HAS_IDENTIFIER = 1u << 17;

short RoundHalfAway(double v)
{
    return short(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

} // namespace gridfile
} // namespace

// ------------------------------------------------------------------ GridDot

uint32_t GridDot::MinRecordSize(short version)
{
    switch (version) {
    case 11:
        return 2 + 8 + 16;
    case 12:
        return 4 + 8 + 16;
    case 13:
        return 4 + 8 + 16 + 4;
    case 14:
        return 4 + 8 + 32 + 4 + 4;
    default:
        return 4 + 8 + 2 + 2 + 2;
    }
}

uint32_t GridDot::Encode_17(unsigned char* out, uint32_t room, bool swap) const
{
    const SV::String* texts[4] = {&m_name, &m_identifier, &m_link3, &m_link4};
    // The flags word with a bit for each text present, the texts (a length
    // word and the characters each), the position, the three words and the
    // channel records.
    uint32_t word = m_flags;
    uint32_t bytes = 4 + 14 + uint32_t(m_values.GetChannels()) * 86;
    for (int i = 0; i < 4; ++i)
        if (!texts[i]->IsEmpty()) {
            word |= gridfile::HAS_NAME << i;
            bytes += 2u + texts[i]->Len();
        }
    if (bytes > room) return bytes;
    auto encode = [&](auto swapped) {
        constexpr bool kSwap = decltype(swapped)::value;
        using XLoaderCodec::Put;
        auto f64 = [](unsigned char* p, double d) {
            Put<uint64_t>(p, std::bit_cast<uint64_t>(d), kSwap);
        };
        unsigned char* at = out;
        Put<uint32_t>(at, word, kSwap);
        at += 4;
        for (const SV::String* t : texts) {
            if (t->IsEmpty()) continue;
            const uint16_t n = t->Len();
            Put<uint16_t>(at, n, kSwap);
            std::memcpy(at + 2, t->View().data(), n);
            at += 2u + n;
        }
        Put<uint32_t>(at, uint32_t(m_position.X()), kSwap);
        Put<uint32_t>(at + 4, uint32_t(m_position.Y()), kSwap);
        Put<uint16_t>(at + 8, m_override, kSwap);
        Put<uint16_t>(at + 10, m_manual, kSwap);
        Put<uint16_t>(at + 12, uint16_t(m_values.GetChannels()), kSwap);
        at += 14;
        for (const GridDotValues& v : m_values) {
            Put<uint16_t>(at, v.m_flags, kSwap);
            Put<uint16_t>(at + 2, uint16_t(v.m_diameter), kSwap);
            Put<uint32_t>(at + 4, uint32_t(v.m_area), kSwap);
            f64(at + 8, v.m_integral);
            f64(at + 16, v.m_background);
            f64(at + 24, v.m_median);
            f64(at + 32, v.m_deviation);
            Put<uint32_t>(at + 40, uint32_t(v.m_saturated), kSwap);
            f64(at + 44, v.m_fgDeviation);
            f64(at + 52, v.m_bgDeviation);
            f64(at + 60, v.m_normalized);
            f64(at + 68, v.m_reference);
            f64(at + 76, v.m_bkgNormalized);
            Put<uint16_t>(at + 84, v.m_quality, kSwap);
            at += 86;
        }
    };
    if (swap)
        encode(std::true_type{});
    else
        encode(std::false_type{});
    return bytes;
}

bool GridDot::Write_17(XLoader* loader) const
{
    const bool swap = loader->NeedsSwab();
    std::vector<unsigned char> record(Encode_17(nullptr, 0, swap));
    (void)Encode_17(record.data(), uint32_t(record.size()), swap);
    return loader->WriteOK(record.data(), uint32_t(record.size())) != 0;
}

int32_t GridDot::Decode(const unsigned char* record, uint32_t left, short version, bool swap,
                        GridDotData::Pool* pool)
{
    using XLoaderCodec::Get;
    // Byte order and version fixed for the whole record, so that each field
    // is one load.
    auto decode = [&](auto swapped, auto versioned) -> int32_t {
        constexpr bool kSwap = decltype(swapped)::value;
        constexpr short kVersion = decltype(versioned)::value;
        constexpr uint32_t kEach = kVersion == 17 ? 86 : kVersion == 16 ? 70 : 54;
        // The record's extent first: the flags word, the texts it flags
        // (a length word and the characters each), the position and the
        // three words, then the channel records the last word counts.
        if (left < 4) return 0;
        const uint32_t word = Get<uint32_t>(record, kSwap);
        uint32_t at = 4;
        uint32_t textAt[4] = {0, 0, 0, 0};
        uint16_t textLength[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            if (!(word & (gridfile::HAS_NAME << i))) continue;
            if (left - at < 2) return 0;
            textLength[i] = Get<uint16_t>(record + at, kSwap);
            textAt[i] = at + 2;
            at += 2u + textLength[i];
            if (at > left) return 0;
        }
        if (left - at < 14) return 0;
        const unsigned char* fixed = record + at;
        const uint16_t n = Get<uint16_t>(fixed + 12, kSwap);
        const uint64_t bytes = uint64_t(at) + 14 + uint64_t(n) * kEach;
        if (bytes > left) return 0;

        if (!m_values.Reset(short(std::min<uint16_t>(n, INT16_MAX)), pool)) return -1;
        m_flags = uint16_t(word & 0xFFFF);
        SV::String* texts[4] = {&m_name, &m_identifier, &m_link3, &m_link4};
        for (int i = 0; i < 4; ++i) {
            if (textAt[i])
                *texts[i] =
                    SV::String(reinterpret_cast<const char*>(record + textAt[i]), textLength[i]);
            else if (!texts[i]->IsEmpty())
                texts[i]->Erase();
        }
        m_position =
            Point(int32_t(Get<uint32_t>(fixed, kSwap)), int32_t(Get<uint32_t>(fixed + 4, kSwap)));
        m_override = Get<uint16_t>(fixed + 8, kSwap);
        m_manual = Get<uint16_t>(fixed + 10, kSwap);
        // A channel record: two words, the area, four doubles, the saturated
        // count, the further doubles (one, three or five) and the quality
        // word.
        auto f64 = [](const unsigned char* p) {
            return std::bit_cast<double>(Get<uint64_t>(p, kSwap));
        };
        GridDotValues* values = &m_values.Modify(0);
        const unsigned char* r = fixed + 14;
        for (short c = 0; c < short(n); ++c, r += kEach) {
            GridDotValues& v = values[c];
            v.m_flags = Get<uint16_t>(r, kSwap);
            v.m_diameter = short(Get<uint16_t>(r + 2, kSwap));
            v.m_area = int32_t(Get<uint32_t>(r + 4, kSwap));
            v.m_integral = f64(r + 8);
            v.m_background = f64(r + 16);
            v.m_median = f64(r + 24);
            v.m_deviation = f64(r + 32);
            v.m_saturated = int32_t(Get<uint32_t>(r + 40, kSwap));
            if constexpr (kVersion == 15) {
                v.m_normalized = f64(r + 44);
            } else {
                v.m_fgDeviation = f64(r + 44);
                v.m_bgDeviation = f64(r + 52);
                v.m_normalized = f64(r + 60);
                if constexpr (kVersion == 17) {
                    v.m_reference = f64(r + 68);
                    v.m_bkgNormalized = f64(r + 76);
                }
            }
            v.m_quality = Get<uint16_t>(r + kEach - 2, kSwap);
        }
        return int32_t(bytes);
    };
    using Little = std::false_type;
    using Big = std::true_type;
    using V15 = std::integral_constant<short, 15>;
    using V16 = std::integral_constant<short, 16>;
    using V17 = std::integral_constant<short, 17>;
    switch (version) {
    case 15:
        return swap ? decode(Big{}, V15{}) : decode(Little{}, V15{});
    case 16:
        return swap ? decode(Big{}, V16{}) : decode(Little{}, V16{});
    case 17:
        return swap ? decode(Big{}, V17{}) : decode(Little{}, V17{});
    default:
        return 0;
    }
}

bool GridDot::Read(XLoader* loader, short version, GridDotData::Pool* pool)
{
    if (version < 11 || version > 17) {
        loader->SetError(XERR_BADFORMAT, gridfile::kContext);
        return false;
    }
    const bool swap = loader->NeedsSwab();
    if (version >= 15) {
        // The record gathered part by part, each count weighed against the
        // bytes left before it is read, then decoded as a whole.
        const uint32_t each = version == 17 ? 86 : version == 16 ? 70 : 54;
        std::vector<unsigned char> record(4);
        auto take = [&](uint32_t n) {
            const size_t at = record.size();
            record.resize(at + n);
            return loader->ReadOK(record.data() + at, n) != 0;
        };
        if (!loader->ReadOK(record.data(), 4)) return false;
        const uint32_t word = XLoaderCodec::Get<uint32_t>(record.data(), swap);
        for (int i = 0; i < 4; ++i) {
            if (!(word & (gridfile::HAS_NAME << i))) continue;
            if (!take(2)) return false;
            const uint16_t n = XLoaderCodec::Get<uint16_t>(record.data() + record.size() - 2, swap);
            if (!gridfile::Fits(loader, n, 1) || !take(n)) return false;
        }
        if (!take(14)) return false;
        const uint16_t n = XLoaderCodec::Get<uint16_t>(record.data() + record.size() - 2, swap);
        if (!gridfile::Fits(loader, n, each) || !take(uint32_t(n) * each)) return false;
        if (Decode(record.data(), uint32_t(record.size()), version, swap, pool) > 0) return true;
        loader->SetError(XERR_MEMORY, gridfile::kContext);
        return false;
    }

    SV::String* texts[4] = {&m_name, &m_identifier, &m_link3, &m_link4};
    uint32_t word = 0;
    if (version == 11) {
        uint16_t w = 0;
        if (!loader->ReadWordItem(&w, 1)) return false;
        word = uint32_t(w & 0x3FFF) | ((w & 0x8000) ? gridfile::HAS_NAME : 0) |
               ((w & 0x4000) ? gridfile::HAS_IDENTIFIER : 0);
    } else {
        unsigned char w[4];
        if (!loader->ReadOK(w, sizeof w)) return false;
        word = uint32_t(XLoaderCodec::GetS32(w, swap));
    }
    m_flags = uint16_t(word & 0xFFFF);
    auto readTexts = [&]() {
        for (int i = 0; i < 4; ++i) {
            if (!texts[i]->IsEmpty()) texts[i]->Erase();
            if ((word & (gridfile::HAS_NAME << i)) && !gridfile::ReadText(loader, *texts[i]))
                return false;
        }
        return true;
    };
    int32_t pos[2] = {0, 0};
    if (!loader->ReadLongItem(pos, 2)) return false;
    m_position = Point(pos[0], pos[1]);
    // Versions 11 to 14 hold the values of the first channel.
    double values[4] = {0, 0, GridDotValues::UNDEFINED, GridDotValues::UNDEFINED};
    int32_t saturated = 0;
    if (!loader->ReadDoubleItem(values, version == 14 ? 4 : 2)) return false;
    if (version == 14 && !loader->ReadLongItem(&saturated, 1)) return false;
    if (version >= 13) {
        uint16_t words[2] = {0, 0};
        if (!loader->ReadWordItem(words, 2)) return false;
        m_override = words[0];
        m_manual = words[1];
    } else {
        m_override = uint16_t(m_flags & 0x3000);
    }
    if (!readTexts()) return false;
    GridDotValues& v = m_values.Modify(0);
    v.m_integral = values[0];
    v.m_background = values[1];
    v.m_median = values[2];
    v.m_deviation = values[3];
    v.m_saturated = saturated;
    return true;
}

void GridDot::AfterOldRead(int32_t area, short diameter)
{
    GridDotValues& v = m_values.Modify(0);
    v.m_flags = uint16_t(m_flags & 0xFF);
    v.m_area = area;
    if (area > 0) {
        v.m_background /= double(area);
    } else {
        // No spot area to spread the stored total over.
        v.m_background = 0;
        v.m_flags = uint16_t(v.m_flags & ~GridDotValues::BACKGROUND);
    }
    v.m_diameter = diameter;
    v.m_quality = uint16_t(m_manual & 0xFF);
    m_manual = uint16_t(m_manual & ~0xFF);
}

// ------------------------------------------------------ GridSpottingMatrix

void GridSpottingMatrix::Registrate(XLoadList* list, short access)
{
    if (!gridfile::Reading(access)) {
        list->Registrate(1, &m_flags);
        list->Registrate(17, XLoadList::LoaderLink([this](XLoader* l, void*) { Write(l); }));
        return;
    }
    list->Registrate(1, gridfile::FlagsReader(&m_flags));
    // One payload, which its spots fill.
    auto read = std::make_shared<bool>(false);
    for (short version = 10; version <= 17; ++version)
        list->Registrate(version, XLoadList::LoaderLink([this, version, read](XLoader* l, void*) {
                             if (!gridfile::IsEntry(l, XLT_LOADER)) return;
                             if (*read) return (void)gridfile::Refuse(l);
                             *read = true;
                             if (Read(l, version) && l->Available() != 0) gridfile::Refuse(l);
                         }));
    gridfile::RegistrateEnd(list);
}

bool GridSpottingMatrix::Write(XLoader* loader) const
{
    const int32_t id = m_info ? m_info->GetId() : 0;
    if (!loader->WriteLongItem(&id, 1)) return false;
    // The spots' records encoded one after another and written a buffer at
    // a time; a record larger than the buffer is written on its own.
    constexpr uint32_t kBuffer = 16 * 1024;
    unsigned char buffer[kBuffer];
    const bool swap = loader->NeedsSwab();
    uint32_t used = 0;
    for (const GridDot* dot = begin(); dot != end(); ++dot) {
        const uint32_t bytes = dot->Encode_17(buffer + used, kBuffer - used, swap);
        if (bytes <= kBuffer - used) {
            used += bytes;
            continue;
        }
        if (used > 0 && !loader->WriteOK(buffer, used)) return false;
        used = 0;
        if (bytes > kBuffer) {
            if (!dot->Write_17(loader)) return false;
            continue;
        }
        used = dot->Encode_17(buffer, kBuffer, swap);
    }
    return used == 0 || loader->WriteOK(buffer, used) != 0;
}

bool GridSpottingMatrix::Read(XLoader* loader, short version)
{
    if (version < 11 || version > 17) {
        loader->SetError(XERR_BADFORMAT, gridfile::kContext);
        return false;
    }
    int32_t id = 0;
    if (!loader->ReadLongItem(&id, 1)) return false;
    auto info = std::dynamic_pointer_cast<SpottingMatrixInfo>(GetMatrixInfo(3, id));
    if (!info) {
        loader->SetError(XERR_MEMORY, gridfile::kContext);
        return false;
    }
    if (!gridfile::Fits(loader,
                        uint64_t(std::max<short>(info->GetRows(), 0)) *
                            uint64_t(std::max<short>(info->GetCols(), 0)),
                        GridDot::MinRecordSize(version)))
        return false;
    if (Resize(info) == 0 || !IsValid()) {
        loader->SetError(XERR_MEMORY, gridfile::kContext);
        return false;
    }
    // The spots' values in one allocation for the matrix.
    GridDotData::Pool pool{size_t(GetSize())};
    const bool swap = loader->NeedsSwab();
    GridDot* dot = begin();
    while (dot != end()) {
        // Spots without texts are decoded one after another from a view of
        // the file's next bytes, and passed together; a spot with texts, or
        // one the view cannot give whole, is read on its own.
        if (version >= 15) {
            const uint32_t view = std::min<uint32_t>(loader->Available(), gridfile::kView);
            uint32_t used = 0;
            if (const unsigned char* bytes = view ? loader->Peek(view) : nullptr) {
                for (; dot != end(); ++dot) {
                    const int32_t took =
                        dot->Decode(bytes + used, view - used, version, swap, &pool);
                    if (took < 0) {
                        loader->SetError(XERR_MEMORY, gridfile::kContext);
                        return false;
                    }
                    if (took == 0) break;
                    used += uint32_t(took);
                }
            }
            if (used > 0) {
                if (!loader->SeekOK(loader->Tell() + int32_t(used))) return false;
                continue;
            }
        }
        if (!dot->Read(loader, version, &pool)) {
            if (loader->IsOK()) loader->SetError(XERR_READ, gridfile::kContext);
            return false;
        }
        ++dot;
    }
    if (version <= 14) AfterOldRead();
    return true;
}

void GridSpottingMatrix::AfterOldRead()
{
    const int32_t area = m_info ? m_info->GetDotArea() : 0;
    const short diameter =
        m_info ? gridfile::RoundHalfAway(2 * m_info->GetSpotRadius() + 1) : short(0);
    for (GridDot* dot = begin(); dot != end(); ++dot)
        dot->AfterOldRead(area, diameter);
}

// --------------------------------------------------------- GridFieldMatrix

int GridFieldMatrix::NestingDepth() const
{
    int depth = 1;
    for (const GridRefEntry* c = m_container; c && c->GetType() == FIELD_MATRIX;
         c = static_cast<const GridFieldMatrix*>(c)->m_container)
        if (++depth > gridfile::kMaxNesting + 1) break;
    return depth;
}

void GridFieldMatrix::Registrate(XLoadList* list, short access)
{
    if (!gridfile::Reading(access)) {
        list->Registrate(1, &m_flags);
        list->Registrate(10, XLoadList::LoaderLink([this](XLoader* l, void*) { (void)Write(l); }));
        return;
    }
    list->Registrate(1, gridfile::FlagsReader(&m_flags));
    // One payload, which its fields fill.
    auto read = std::make_shared<bool>(false);
    list->Registrate(10, XLoadList::LoaderLink([this, read](XLoader* l, void*) {
                         if (!gridfile::IsEntry(l, XLT_LOADER)) return;
                         if (*read) return (void)gridfile::Refuse(l);
                         *read = true;
                         if (Read(l) && l->Available() != 0) gridfile::Refuse(l);
                     }));
    gridfile::RegistrateEnd(list);
}

bool GridFieldMatrix::Write(XLoader* loader) const
{
    const int32_t id = m_info ? m_info->GetId() : 0;
    if (!loader->WriteLongItem(&id, 1)) return false;
    for (GridField* field = begin(); field != end(); ++field) {
        GridRefEntry* self = const_cast<GridFieldMatrix*>(this);
        const XERROR e =
            loader->Write(XLoadList::RegisterLink([field, self](XLoadList* l, short a, void*) {
                              field->Registrate(l, a, self);
                          }),
                          nullptr);
        if (e != XERR_NONE) return false;
    }
    return true;
}

bool GridFieldMatrix::Read(XLoader* loader)
{
    int32_t id = 0;
    if (!loader->ReadLongItem(&id, 1)) return false;
    if (NestingDepth() > gridfile::kMaxNesting) {
        loader->SetError(XERR_BADDATA, gridfile::kContext);
        return false;
    }
    auto info = std::dynamic_pointer_cast<FieldMatrixInfo>(GetMatrixInfo(0, id));
    if (!info) {
        loader->SetError(XERR_MEMORY, gridfile::kContext);
        return false;
    }
    // Every field's list takes at least its end entry.
    if (!gridfile::Fits(loader,
                        uint64_t(std::max<short>(info->GetRows(), 0)) *
                            uint64_t(std::max<short>(info->GetCols(), 0)),
                        12))
        return false;
    if (Resize(info) == 0 || GetSize() == 0 || !m_fields) {
        loader->SetError(XERR_MEMORY, gridfile::kContext);
        return false;
    }
    for (GridField* field = begin(); field != end(); ++field) {
        const XERROR e =
            loader->Read(XLoadList::RegisterLink([field, this](XLoadList* l, short a, void*) {
                             field->Registrate(l, a, this);
                         }),
                         nullptr);
        if (e != XERR_NONE) return false;
    }
    return true;
}

// --------------------------------------------------------------- GridField

void GridField::Registrate(XLoadList* list, short access, GridRefEntry* container)
{
    // A corner is stored as a pair of 32-bit numbers, x then y.
    static_assert(sizeof(Point) == sizeof(SV::T_PAIR<int32_t>));
    auto* corners = reinterpret_cast<SV::T_PAIR<int32_t>*>(m_corners);
    if (!gridfile::Reading(access)) {
        list->Registrate(1, &m_flags);
        list->Registrate(10, corners, 4);
        if (auto* fm = dynamic_cast<GridFieldMatrix*>(m_child.get()))
            list->Registrate(11, XLoadList::RegisterLink(
                                     [fm](XLoadList* l, short a, void*) { fm->Registrate(l, a); }));
        else if (auto* sm = dynamic_cast<GridSpottingMatrix*>(m_child.get()))
            list->Registrate(12, XLoadList::RegisterLink(
                                     [sm](XLoadList* l, short a, void*) { sm->Registrate(l, a); }));
        return;
    }
    list->Registrate(1, gridfile::FlagsReader(&m_flags));
    list->Registrate(10, XLoadList::LoaderLink([corners](XLoader* l, void*) {
                         if (!gridfile::IsEntry(l, XLT_LPAIR, 32) || !l->ReadLPairItem(corners, 4))
                             return;
                         // A corner of no image's reach is a damaged record.
                         for (int i = 0; i < 4; ++i)
                             if (!FileCoordinates::IsCoordinate(corners[i].A()) ||
                                 !FileCoordinates::IsCoordinate(corners[i].B()))
                                 return (void)gridfile::Refuse(l);
                     }));
    // A field holds one child, stored as a nested list.
    auto child = std::make_shared<bool>(false);
    list->Registrate(11, XLoadList::LoaderLink([this, container, child](XLoader* l, void*) {
                         if (!gridfile::IsEntry(l, XLT_LIST)) return;
                         if (*child) return (void)gridfile::Refuse(l);
                         *child = true;
                         LoadFieldMatrix(l, container);
                     }));
    list->Registrate(12, XLoadList::LoaderLink([this, container, child](XLoader* l, void*) {
                         if (!gridfile::IsEntry(l, XLT_LIST)) return;
                         if (*child) return (void)gridfile::Refuse(l);
                         *child = true;
                         LoadSpottingMatrix(l, container);
                     }));
    // The fields of a matrix lie one after another in its payload, which
    // the matrix checks as a whole; the root field's list is an entry.
    gridfile::RegistrateEnd(list, !container || container->GetType() != FIELD_MATRIX);
}

void GridField::LoadFieldMatrix(XLoader* loader, GridRefEntry* container)
{
    auto matrix = std::make_shared<GridFieldMatrix>(this, container);
    // The child is in place while its fields are read, so that the depth
    // and the descriptions are found through the containers.
    m_child = matrix;
    const XERROR e = loader->Read(XLoadList::RegisterLink([&matrix](XLoadList* l, short a, void*) {
                                      matrix->Registrate(l, a);
                                  }),
                                  nullptr);
    if (e != XERR_NONE && !matrix->GetInfo()) m_child.reset();
}

void GridField::LoadSpottingMatrix(XLoader* loader, GridRefEntry* container)
{
    auto matrix = std::make_shared<GridSpottingMatrix>(this, container);
    m_child = matrix;
    const XERROR e = loader->Read(XLoadList::RegisterLink([&matrix](XLoadList* l, short a, void*) {
                                      matrix->Registrate(l, a);
                                  }),
                                  nullptr);
    if (e != XERR_NONE && !matrix->GetInfo()) m_child.reset();
}

// --------------------------------------------------------------- GridArray

void GridArray::Registrate(XLoadList* list, short access)
{
    const bool read = gridfile::Reading(access);
    list->Registrate(36, &m_id);
    if (read)
        list->Registrate(13, gridfile::FlagsReader(&m_flags));
    else
        list->Registrate(13, &m_flags);
    if (read)
        list->Registrate(1, XLoadList::LoaderLink([this](XLoader* l, void*) { LoadFrameInfo(l); }));
    else if (m_frame)
        list->Registrate(1, XLoadList::RegisterLink([this](XLoadList* l, short a, void* u) {
                             m_frame->XRegistrate(l, a, u);
                         }));
    list->Registrate(2, XLoadList::RegisterLink([this](XLoadList* l, short a, void*) {
                         m_fieldList.XRegistrate(l, a);
                     }));
    list->Registrate(3, XLoadList::RegisterLink([this](XLoadList* l, short a, void*) {
                         m_spottingList.XRegistrate(l, a);
                     }));
    list->Registrate(5, &m_name);
    list->Registrate(11, &m_resolution);
    list->Registrate(12, &m_dataUnit);
    list->Registrate(4, XLoadList::RegisterLink([this](XLoadList* l, short a, void*) {
                         m_root->Registrate(l, a, this);
                     }));
    m_background.Registrate(6, list, access);
    m_filterAlign.Registrate(7, list, access);
    m_slideAlign.Registrate(33, list, access);
    if (access == XLOAD_LOAD) m_quality.BeforeRegistrateRead();
    m_quality.Registrate(28, list, access);
    if (read) {
        list->Registrate(
            27, XLoadList::LoaderLink([this](XLoader* l, void*) { LoadOldReference(l, false); }));
        list->Registrate(
            9, XLoadList::LoaderLink([this](XLoader* l, void*) { LoadOldReference(l, true); }));
    }
    m_normalisation.SetInitialise(false);
    m_normalisation.Registrate(34, list, access);
    m_ratio.Registrate(35, list, access);
    m_report.Registrate(32, list, access);
    m_drawLabel.Registrate(8, list, access);
    list->Registrate(14, XLoadList::RegisterLink([this](XLoadList* l, short a, void* u) {
                         m_globalLabel.XRegistrate(l, a, u);
                     }));
    list->Registrate(29, XLoadList::RegisterLink([this](XLoadList* l, short a, void* u) {
                         m_globalOrientation.XRegistrate(l, a, u);
                     }));
    for (int i = 1; i <= 4; ++i)
        list->Registrate(16 + i, &m_urls[i]);
    if (read) gridfile::RegistrateEnd(list, true, false);
}

void GridArray::LoadFrameInfo(XLoader* loader)
{
    auto frame = std::make_shared<FieldMatrixInfo>();
    const XERROR e = loader->Read(XLoadList::RegisterLink([&frame](XLoadList* l, short a, void* u) {
                                      frame->XRegistrate(l, a, u);
                                  }),
                                  nullptr);
    if (e != XERR_NONE) return;
    frame->InitInfo();
    m_frame = frame;
}

void GridArray::LoadOldReference(XLoader* loader, bool old)
{
    ReferenceParameter reference;
    if (reference.Read(loader, old) != 0) return;
    NormalisationParameter& n = m_normalisation;
    n.SetElemental(3);
    const ReferenceParameter::ReferenceDotsParameter oldDots =
        reference.GetReferenceDotsParameter();
    NormalisationParameter::ReferenceDotsParameter dots = n.GetReferenceDotsParameter();
    dots.SetExcludeBad(true);
    dots.SetCalcMode(0);
    dots.SetMarkMode(oldDots.GetMarkMode());
    dots.SetMarkColor(oldDots.GetMarkColor());
    n.SetReferenceDotsParameter(dots);
    const ReferenceParameter::DataRangeParameter oldRange = reference.GetDataRangeParameter();
    NormalisationParameter::DataRangeParameter range = n.GetDataRangeParameter();
    range.SetExcludeBad(true);
    range.SetExcludeEmpty(oldRange.GetExcludeEmpty());
    range.SetExcludeGuide(oldRange.GetExcludeGuide());
    range.SetUpperLevel(oldRange.GetUpperLevel());
    range.SetLowerLevel(oldRange.GetLowerLevel());
    range.SetCalcMode(0);
    switch (reference.GetMode()) {
    case ReferenceParameter::REFMODE_GLOBAL_DOTS:
        n.SetMethod(1);
        n.SetRange(0);
        break;
    case ReferenceParameter::REFMODE_GRID_DOTS:
        n.SetMethod(1);
        n.SetRange(2);
        break;
    case ReferenceParameter::REFMODE_DATA_RANGE:
        n.SetMethod(2);
        n.SetRange(0);
        range.SetOldCompatible(true);
        break;
    default:
        n.SetMethod(0);
        break;
    }
    n.SetDataRangeParameter(range);
    n.SetInitialise(true);
}

// ---------------------------------------------------------------- GridData

void GridData::Registrate(XLoadList* list, short access)
{
    GridArray::Registrate(list, access);
    list->Registrate(15, &m_rotOp);
    list->Registrate(16, &m_drawFlags);
}

// ------------------------------------------------------ ReferenceParameter

bool ReferenceParameter::ReadFromGridDot(XLoader* loader)
{
    GridDot dot;
    if (!dot.Read_11(loader)) return false;
    setShortParameterValue(FLAGS, 0);
    const GridDotValues& v = dot.GetValues(0);
    // A version 11 record carries the value flags in the spot's low byte.
    if (dot.GetFlags() & GridDotValues::INTEGRATED) SetGlobalReference(v.GetIntegral());
    if (dot.GetFlags() & GridDotValues::BACKGROUND) SetGlobalBackground(v.GetBackground());
    return true;
}

void ReferenceParameter::Registrate_300(int tag, XLoadList* list, short access)
{
    if (!gridfile::Reading(access)) return;
    list->Registrate(tag, XLoadList::LoaderLink([this](XLoader* l, void*) { ReadFromGridDot(l); }));
}

int ReferenceParameter::Read(XLoader* loader, bool old)
{
    if (old) return ReadFromGridDot(loader) ? 0 : XERR_READ;
    auto* d = static_cast<ReferenceData*>(uniquedata());
    return loader->Read(XLoadList::RegisterLink([d](XLoadList* l, short a, void* u) {
                            d->RegistrateReadReference(l, a, u);
                        }),
                        nullptr);
}
