// Payload codecs and registrations of fonts and of the double-precision
// geometry values.
#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "base/persist/loader.h"
#include "base/persist/loader_codec.h"
#include "platform/sv/font.h"

using namespace XLoaderCodec;

int XLoader::ReadFontItem(SV::Font* p, int32_t)
{
    if (!p) return 0;
    // The length is stored in one byte, so a name read back has at most 255 bytes.
    unsigned char length;
    if (!ReadByteItem(&length, 1)) return 0;
    // The buffer gets its full size before ReadOK fills it in place. A length of 0 gives an empty
    // name, and the numbers follow directly.
    std::string name(length, '\0');
    short values[4];
    unsigned char bytes[7];
    // Any short read fails the whole item (error 9) and leaves the font alone.
    if (!ReadOK(name.data(), length) || !ReadShortItem(values, 4) || !ReadByteItem(bytes, 7))
        return 0;
    p->ChangeName(SV::String(std::string_view(name)));
    p->ChangeSize(SV::T_SIZE<short>(values[0], values[1]));
    p->ChangeLineOrientation(values[2]);
    p->ChangeCharOrientation(values[3]);
    p->ChangeFamily(SV::FontFamily(bytes[0]));
    p->ChangePitch(SV::FontPitch(bytes[1]));
    p->ChangeAlign(SV::FontAlign(bytes[2]));
    p->ChangeWeight(SV::FontWeight(bytes[3]));
    p->ChangeUnderline(SV::FontUnderline(bytes[4]));
    p->ChangeStrikeout(SV::FontStrikeout(bytes[5]));
    // The last byte packs two flags, bit 0 for italic and bit 1 for transparent, as WriteFontItem
    // sets them: 3 means both, 2 only transparent.
    p->ChangeItalic(bytes[6] & 1);
    p->ChangeTransparent(bytes[6] & 2);
    return 1;
}

int XLoader::WriteFontItem(const SV::Font* p, int32_t)
{
    if (!p) return 0;
    // The name's length modulo 256, and that many leading characters, as
    // they are (no character-set conversion).
    const SV::String& name = p->GetName();
    // A name of 260 characters is stored with length 4 (260 & 0xFF) and its first four characters,
    // so the length byte and the bytes behind it still agree for the reader.
    unsigned char length = static_cast<unsigned char>(name.Len() & 0xFF);
    short values[4] = {p->GetSize().Width(), p->GetSize().Height(), p->GetLineOrientation(),
                       p->GetCharOrientation()};
    unsigned char bytes[7] = {
        p->GetFamily(),
        p->GetPitch(),
        p->GetAlign(),
        p->GetWeight(),
        p->GetUnderline(),
        p->GetStrikeout(),
        static_cast<unsigned char>((p->IsItalic() ? 1 : 0) | (p->IsTransparent() ? 2 : 0))};
    // Length, name, four shorts, seven bytes is the order ReadFontItem expects. The chain stops at
    // the first write that fails, so nothing more of the font goes out after it.
    return WriteByteItem(&length, 1) && WriteOK(name.GetStr(), length) &&
                   WriteShortItem(values, 4) && WriteByteItem(bytes, 7)
               ? 1
               : 0;
}

int XLoader::ReadDPairItem(DPair* p, int32_t count)
{
    // One pair takes 16 bytes, the first value at offset 0 and the second at 8. The template
    // argument has to match the offsets used in the lambda here and in WriteDPairItem.
    return ReadArray<16>(*this, p, count, [](const unsigned char* b, DPair& v, bool s) {
        v = DPair(GetF64(b, s), GetF64(b + 8, s));
    });
}

int XLoader::WriteDPairItem(const DPair* p, int32_t count)
{
    return WriteArray<16>(*this, p, count, [](const DPair& v, unsigned char* b, bool s) {
        PutF64(b, v.A(), s);
        PutF64(b + 8, v.B(), s);
    });
}

int XLoader::ReadDRectangleItem(DRectangle* p, int32_t count)
{
    // Four doubles of 8 bytes make 32: left, top, right and bottom at offsets 0, 8, 16 and 24, the
    // order in which WriteDRectangleItem puts them.
    return ReadArray<32>(*this, p, count, [](const unsigned char* b, DRectangle& v, bool s) {
        v = DRectangle(GetF64(b, s), GetF64(b + 8, s), GetF64(b + 16, s), GetF64(b + 24, s));
    });
}

int XLoader::WriteDRectangleItem(const DRectangle* p, int32_t count)
{
    return WriteArray<32>(*this, p, count, [](const DRectangle& v, unsigned char* b, bool s) {
        PutF64(b, v.Left(), s);
        PutF64(b + 8, v.Top(), s);
        PutF64(b + 16, v.Right(), s);
        PutF64(b + 24, v.Bottom(), s);
    });
}

int XLoader::ReadDPointVectorItem(std::vector<DPoint>* p, int32_t)
{
    // The count argument is ignored because p is one vector, not an array of points. ReadVector
    // gets no count either and deals with the number of points itself.
    return ReadVector<16>(*this, p, [](const unsigned char* b, DPoint& v, bool s) {
        v = DPoint(GetF64(b, s), GetF64(b + 8, s));
    });
}

int XLoader::WriteDPointVectorItem(const std::vector<DPoint>* p, int32_t)
{
    return WriteVector<16>(*this, p, [](const DPoint& v, unsigned char* b, bool s) {
        PutF64(b, v.X(), s);
        PutF64(b + 8, v.Y(), s);
    });
}

// The pair and rectangle codecs honour their count and use XLOADER_REGISTRATE; the font and vector
// codecs ignore it and use XLOADER_REGISTRATE1.
XLOADER_REGISTRATE(DPair, XLT_DPAIR, ReadDPairItem, WriteDPairItem)
XLOADER_REGISTRATE(DRectangle, XLT_DRECTANGLE, ReadDRectangleItem, WriteDRectangleItem)
XLOADER_REGISTRATE1(SV::Font, XLT_FONT, ReadFontItem, WriteFontItem)
XLOADER_REGISTRATE1(std::vector<DPoint>, XLT_DPOINTVECTOR, ReadDPointVectorItem,
                    WriteDPointVectorItem)
