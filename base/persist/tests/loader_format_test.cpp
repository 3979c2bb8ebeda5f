// Byte layout of the binary tagged format: every field type written by the
// loader must equal a fixture built by hand, and hand-built fixtures in both
// byte orders must read back to the same values.
#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/time_stamp.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"

#include <gtest/gtest.h>

namespace {

// Checks the loader's binary layout from both sides: objects are saved and compared with byte
// strings built by hand, and such strings are loaded and compared with known values. AllFields
// registers its fields in one Registrate that serves saving and loading alike; Fill sets the
// values, AllFieldsFile spells out the same values as bytes, and ExpectFilled checks a loaded
// object against them. A change to a tag, type or value has to be made in all of these together.
// The later tests hand Write a link that registers at most one field, and the last one saves over
// an existing file to show that its byte order is kept.
struct Inner : XLoadData
{
    short value = 0;
    // Tag 1 is local to the nested list, so it does not clash with tag 1 of AllFields.
    void Registrate(XLoadList* list, short, void*) override { list->Registrate(1, &value); }
};

// One field of every type the format stores.
struct AllFields : XLoadData
{
    bool flags[2] = {false, false};
    // Holds no terminating zero, so a string made from it needs the explicit length 3.
    char chars[3] = {0, 0, 0};
    unsigned char byte = 0;
    short shorts[2] = {0, 0};
    unsigned short word = 0;
    int32_t longs[2] = {0, 0};
    uint32_t dword = 0;
    double real = 0;
    SV::T_PAIR<short> pair;
    SV::T_PAIR<int32_t> lpair;
    DPair dpair;
    SV::T_RECTANGLE<short> rect;
    SV::T_RECTANGLE<int32_t> lrect;
    DRectangle drect;
    SV::String text;
    SV::Font font;
    SV::Palette palette;
    SV::Color colors[2];
    SV::Fraction fraction;
    std::vector<double> dvec;
    std::vector<int32_t> lvec;
    // Starts with one element while the file stores a count of 0, so loading has to clear the
    // vector; a loader that skipped empty vectors would leave the 99 behind.
    std::vector<short> svec{99};
    std::vector<DPoint> pvec;
    std::vector<SV::T_POINT<int32_t>> lpvec;
    Inner inner;
    TimeStamp stamp{SV::Date(0), SV::Time(0), TimeZone(0)};
    UniqueStamp unique{TimeStamp(SV::Date(0), SV::Time(0), TimeZone(0)), 0};

    // The mode is ignored because the same tags and addresses serve both directions. AllFieldsFile
    // repeats these tags, in this order, and is compared byte for byte, so a new field needs its
    // entry there too.
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1, flags, 2);
        l->Registrate(2, chars, 3);
        l->Registrate(3, &byte);
        l->Registrate(4, shorts, 2);
        l->Registrate(5, &word);
        l->Registrate(6, longs, 2);
        l->Registrate(7, &dword);
        l->Registrate(8, &real);
        l->Registrate(9, &pair);
        l->Registrate(10, &lpair);
        l->Registrate(11, &dpair);
        l->Registrate(12, &rect);
        l->Registrate(13, &lrect);
        l->Registrate(14, &drect);
        l->Registrate(15, &text);
        l->Registrate(16, &font);
        l->Registrate(17, &palette);
        l->Registrate(18, colors, 2);
        l->Registrate(19, &fraction);
        l->Registrate(20, &dvec);
        l->Registrate(21, &lvec);
        l->Registrate(22, &svec);
        l->Registrate(23, &pvec);
        l->Registrate(24, &lpvec);
        l->Registrate(25, &inner);
        l->Registrate(26, &stamp);
        l->Registrate(27, &unique);
    }

    // Gives every field a value that differs from its initial one in at least one element, except
    // svec, which is emptied. A field that is not loaded therefore shows up in ExpectFilled.
    void Fill()
    {
        flags[0] = true;
        chars[0] = 'a', chars[1] = 'b', chars[2] = 'c';
        byte = 200;
        // The two bytes of 0x0102 differ, so a missed swap would read 0x0201; -2 is stored as
        // 0xFFFE.
        shorts[0] = -2, shorts[1] = 0x0102;
        word = 0xBEEF;
        longs[0] = -5, longs[1] = 0x01020304;
        dword = 0xCAFEBABE;
        real = -1.5;
        pair = SV::T_PAIR<short>(3, -4);
        lpair = SV::T_PAIR<int32_t>(70000, -70000);
        dpair = DPair(0.25, -8);
        rect = SV::T_RECTANGLE<short>(1, 2, 3, 4);
        lrect = SV::T_RECTANGLE<int32_t>(-1, 100000, 5, 6);
        drect = DRectangle(0.5, 1.5, 2.5, 3.5);
        // The literal is split because a hex escape takes every hex digit that follows: without
        // the break, the final e would become part of the escape after \xDF.
        text = SV::String("Gr\xFC\xDF"
                          "e");
        font.ChangeName("Arial");
        font.ChangeSize(SV::T_SIZE<short>(0, 12));
        font.ChangeLineOrientation(900);
        font.ChangeCharOrientation(-1);
        font.ChangeFamily(SV::FAMILY_SWISS);
        font.ChangePitch(SV::PITCH_VARIABLE);
        font.ChangeAlign(SV::ALIGN_BASELINE);
        font.ChangeWeight(SV::WEIGHT_BOLD);
        font.ChangeUnderline(SV::UNDERLINE_SINGLE);
        font.ChangeStrikeout(SV::STRIKEOUT_NONE);
        font.ChangeItalic(true);
        font.ChangeTransparent(false);
        palette.ChangeEntryCount(2);
        palette.ChangeColor(0, SV::Color(1, 2, 3));
        palette.ChangeColor(1, SV::Color(0xFFFF, 0, 0x8000));
        // This colour has both a name and components of its own, and the file stores all four
        // values: 3, 10, 20, 30. The next colour, made from components alone, is stored under the
        // name 29.
        colors[0].ChangeColorName(3);
        colors[0].ChangeRed(10), colors[0].ChangeGreen(20), colors[0].ChangeBlue(30);
        colors[1] = SV::Color(0x1234, 0, 0xFFFF);
        fraction = SV::Fraction(-3, 4);
        dvec = {1.0, -2.5};
        lvec = {7, -8, 9};
        svec.clear();
        pvec = {DPoint(1, 2)};
        lpvec = {SV::T_POINT<int32_t>(5, -6), SV::T_POINT<int32_t>(7, 8)};
        inner.value = 42;
        stamp = TimeStamp(SV::Date(20261215), SV::Time(13450000), TimeZone(0x01100078));
        // Negative time and zone values are stored as 32-bit two's complement, so -100 becomes
        // 0xFFFFFF9C.
        unique = UniqueStamp(TimeStamp(SV::Date(19991231), SV::Time(-100), TimeZone(-60)), 1234);
    }
};

// The file the loader must write for AllFields::Fill, built by hand.
std::string AllFieldsFile(bool big)
{
    ByteBuilder b(big);
    b.Header();
    // Payloads are built apart from the file around them, so each must be given the same byte
    // order; a plain ByteBuilder() would put little-endian values into an "MM" file.
    auto P = [big]() { return ByteBuilder(big); };
    // The type code tells the width but not the signedness or the C++ type: bool, char and
    // unsigned char share type 2, short and unsigned short type 4, and both 32-bit integers type
    // 5. An array such as this one stores its elements without a count.
    b.Entry(1, 2, P().U8(1).U8(0));
    b.Entry(2, 2, P().Raw("abc"));
    b.Entry(3, 2, P().U8(200));
    b.Entry(4, 4, P().U16(0xFFFE).U16(0x0102));
    b.Entry(5, 4, P().U16(0xBEEF));
    b.Entry(6, 5, P().U32(uint32_t(-5)).U32(0x01020304));
    b.Entry(7, 5, P().U32(0xCAFEBABE));
    b.Entry(8, 6, P().F64(-1.5));
    b.Entry(9, 7, P().U16(3).U16(0xFFFC));
    b.Entry(10, 8, P().U32(70000).U32(uint32_t(-70000)));
    b.Entry(11, 9, P().F64(0.25).F64(-8));
    b.Entry(12, 10, P().U16(1).U16(2).U16(3).U16(4));
    // A rectangle is stored with left first, top second and bottom last, here -1, 100000 and 6.
    b.Entry(13, 11, P().U32(uint32_t(-1)).U32(100000).U32(5).U32(6));
    b.Entry(14, 12, P().F64(0.5).F64(1.5).F64(2.5).F64(3.5));
    b.Entry(15, 3,
            P().Text("Gr\xFC\xDF"
                     "e"));
    // The font is a length byte, the name without a terminator, four 16-bit values (0, 12, 900 and
    // -1 as 0xFFFF) and seven single bytes.
    b.Entry(16, 16,
            P().U8(5)
                .Raw("Arial")
                .U16(0)
                .U16(12)
                .U16(900)
                .U16(0xFFFF)
                .U8(5)
                .U8(2)
                .U8(1)
                .U8(3)
                .U8(1)
                .U8(0)
                .U8(1));
    // The palette has a 16-bit count and then three components per colour. Unlike the colour entry
    // below, it stores no colour names.
    b.Entry(17, 20, P().U16(2).U16(1).U16(2).U16(3).U16(0xFFFF).U16(0).U16(0x8000));
    b.Entry(18, 21, P().U16(3).U16(10).U16(20).U16(30).U16(29).U16(0x1234).U16(0).U16(0xFFFF));
    b.Entry(19, 22, P().U32(uint32_t(-3)).U32(4));
    // Vectors start with a 32-bit element count, so this payload takes 4 + 2 * 8 = 20 bytes.
    b.Entry(20, 26, P().U32(2).F64(1.0).F64(-2.5));
    b.Entry(21, 27, P().U32(3).U32(7).U32(uint32_t(-8)).U32(9));
    b.Entry(22, 28, P().U32(0));
    b.Entry(23, 29, P().U32(1).F64(1).F64(2));
    b.Entry(24, 30, P().U32(2).U32(5).U32(uint32_t(-6)).U32(7).U32(8));
    // The nested list is an entry of type 13 that holds its own entries and its own end entry; End
    // has to come before Close.
    b.Open(25, 13).Entry(1, 4, P().U16(42)).End().Close();
    b.Entry(26, 23, P().U32(20261215).U32(13450000).U32(0x01100078));
    b.Entry(27, 24, P().U32(19991231).U32(uint32_t(-100)).U32(uint32_t(-60)).U32(1234));
    b.End();
    return b.Bytes();
}

// Plain numbers are compared with literals, while the larger types are compared with a second
// object filled by Fill.
void ExpectFilled(const AllFields& f)
{
    AllFields e;
    e.Fill();
    EXPECT_EQ(f.flags[0], true);
    EXPECT_EQ(f.flags[1], false);
    EXPECT_EQ(std::string(f.chars, 3), "abc");
    EXPECT_EQ(f.byte, 200);
    EXPECT_EQ(f.shorts[0], -2);
    EXPECT_EQ(f.shorts[1], 0x0102);
    EXPECT_EQ(f.word, 0xBEEF);
    EXPECT_EQ(f.longs[0], -5);
    EXPECT_EQ(f.longs[1], 0x01020304);
    EXPECT_EQ(f.dword, 0xCAFEBABEu);
    EXPECT_EQ(f.real, -1.5);
    EXPECT_TRUE(f.pair == e.pair);
    EXPECT_TRUE(f.lpair == e.lpair);
    EXPECT_EQ(f.dpair.A(), 0.25);
    EXPECT_EQ(f.dpair.B(), -8);
    EXPECT_EQ(f.rect.Left(), 1);
    EXPECT_EQ(f.rect.Bottom(), 4);
    EXPECT_EQ(f.lrect.Left(), -1);
    EXPECT_EQ(f.lrect.Top(), 100000);
    EXPECT_EQ(f.lrect.Bottom(), 6);
    EXPECT_EQ(f.drect.Left(), 0.5);
    EXPECT_EQ(f.drect.Bottom(), 3.5);
    EXPECT_EQ(f.text, e.text);
    EXPECT_TRUE(f.font == e.font);
    EXPECT_TRUE(f.palette == e.palette);
    // The palette entry carries no name in the file, so a loaded colour has to come back as
    // COL_RGB.
    EXPECT_EQ(f.palette.GetColor(1).GetColorName(), SV::COL_RGB);
    EXPECT_EQ(f.colors[0].GetColorName(), 3) << "a stored colour keeps its kind";
    EXPECT_EQ(f.colors[0].GetRed(), 10);
    EXPECT_EQ(f.colors[0].GetBlue(), 30);
    EXPECT_TRUE(f.colors[1] == e.colors[1]);
    EXPECT_EQ(f.fraction.GetNumerator(), -3);
    EXPECT_EQ(f.fraction.GetDenominator(), 4);
    EXPECT_EQ(f.dvec, e.dvec);
    EXPECT_EQ(f.lvec, e.lvec);
    EXPECT_TRUE(f.svec.empty());
    // Stops before pvec[0] is touched if the vector is empty. A failed ASSERT leaves only this
    // helper, not the calling test.
    ASSERT_EQ(f.pvec.size(), 1u);
    EXPECT_EQ(f.pvec[0].Y(), 2);
    EXPECT_EQ(f.lpvec, e.lpvec);
    EXPECT_EQ(f.inner.value, 42);
    EXPECT_TRUE(f.stamp == e.stamp);
    EXPECT_TRUE(f.unique == e.unique);
}

// The result of Write is dropped because an error during the save is still reported by Close. With
// flags 0, neither a backup nor a temporary file is asked for.
XERROR WriteObject(const std::string& path, XLoadData* object, unsigned flags = 0)
{
    XLoader loader(path.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr, flags);
    (void)loader.Write(object);
    // Closing before the return means that the file is complete when the caller reads its bytes.
    return XERROR(loader.Close());
}

XERROR ReadObject(const std::string& path, XLoadData* object)
{
    XLoader loader(path.c_str(), XLOAD_LOAD);
    (void)loader.Read(object);
    return XERROR(loader.Close());
}

} // namespace

TEST(LoaderFormat, WritesEveryFieldTypeByteForByte)
{
    // What the loader writes must be exactly the hand-built little-endian file.
    TempDir dir;
    AllFields f;
    f.Fill();
    ASSERT_EQ(WriteObject(dir / "all.vdx", &f), XERR_NONE);
    // Comparing whole files also covers what no field shows: the header, the sizes, the next
    // offsets and the end entry.
    EXPECT_EQ(ReadBytes(dir / "all.vdx"), AllFieldsFile(false));
}

TEST(LoaderFormat, ReadsEveryFieldTypeInBothByteOrders)
{
    // An "MM" file swaps each value at its own width; single bytes and texts
    // are never swapped.
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        TempDir dir;
        WriteBytes(dir / "f", AllFieldsFile(big));
        // A fresh object for each byte order, so values loaded in the first pass cannot satisfy
        // the checks of the second.
        AllFields f;
        XLoader loader((dir / "f").c_str(), XLOAD_LOAD);
        // The byte order is known as soon as the file is open, before anything is read.
        EXPECT_EQ(loader.NeedsSwab(), big);
        EXPECT_EQ(loader.Read(&f), XERR_NONE);
        EXPECT_EQ(loader.GetLastWarning(), XWARN_NONE);
        ExpectFilled(f);
    }
}

TEST(LoaderFormat, SmallLayouts)
{
    // Layouts of the smallest cases: empty list, one short, an empty text,
    // an empty double vector, a null address.
    struct Case
    {
        const char* what;
        std::function<void(XLoadList*)> registrate;
        std::string expected;
    };
    // Static variables can be used in the lambdas below without being captured.
    static short seven = 7;
    static SV::String empty;
    static std::vector<double> none;
    auto file = [](std::function<void(ByteBuilder&)> body) {
        ByteBuilder b;
        b.Header();
        body(b);
        b.End();
        return b.Bytes();
    };
    // Even without content, the entries differ in size: an empty text keeps its 2-byte length, an
    // empty vector its 4-byte count, and a null address has no payload at all. The null double
    // still gets type 6, which comes from the pointer's type.
    const Case cases[] = {
        {"empty list", [](XLoadList*) {}, file([](ByteBuilder&) {})},
        {"short 7 under tag 5", [](XLoadList* l) { l->Registrate(5, &seven); },
         file([](ByteBuilder& b) { b.Entry(5, 4, ByteBuilder().U16(7)); })},
        {"empty text", [](XLoadList* l) { l->Registrate(3, &empty); },
         file([](ByteBuilder& b) { b.Entry(3, 3, ByteBuilder().U16(0)); })},
        {"empty vector", [](XLoadList* l) { l->Registrate(4, &none); },
         file([](ByteBuilder& b) { b.Entry(4, 26, ByteBuilder().U32(0)); })},
        {"null address", [](XLoadList* l) { l->Registrate(6, static_cast<double*>(nullptr)); },
         file([](ByteBuilder& b) { b.Entry(6, 6, ByteBuilder()); })},
        {"notification", [](XLoadList* l) { l->RegistrateNotify(XLoadList::RegisterLink()); },
         file([](ByteBuilder& b) { b.Entry(0xFFFF, 18, ByteBuilder()); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        XLoader loader((dir / "f").c_str(), XLOAD_SAVE);
        // Write takes a link here instead of an object, so a case needs no class of its own; the
        // lambda passes the list on to the case.
        EXPECT_EQ(loader.Write(
                      XLoadList::RegisterLink([&](XLoadList* l, short, void*) { c.registrate(l); }),
                      nullptr),
                  XERR_NONE);
        // The loader is still alive when the bytes are compared, so it must be closed first.
        EXPECT_EQ(loader.Close(), XERR_NONE);
        EXPECT_EQ(ReadBytes(dir / "f"), c.expected);
    }
    // The empty list's end entry has size 0 and next 24.
    std::string emptyFile = cases[0].expected;
    // The 12-byte header plus one 12-byte end entry. Checking the size first also keeps substr(16)
    // within the string.
    ASSERT_EQ(emptyFile.size(), 24u);
    // Offset 16 skips the header and the end entry's tag and type. The length 8 is needed because
    // the literal begins with zero bytes, which would otherwise end the string at once.
    EXPECT_EQ(emptyFile.substr(16), std::string("\0\0\0\0\x18\0\0\0", 8));
}

TEST(LoaderFormat, NullAddressFlagIsZero)
{
    // A typed field registered without an address reports 0 through its flag.
    TempDir dir;
    // Starts at -1 so that the 0 checked below can only have been set by the loader.
    int ok = -1;
    XLoader loader((dir / "f").c_str(), XLOAD_SAVE);
    (void)loader.Write(XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
                           l->Registrate(6, static_cast<double*>(nullptr), 1, &ok);
                       }),
                       nullptr);
    EXPECT_EQ(ok, 0);
}

TEST(LoaderFormat, FontNameLengthIsStoredModulo256)
{
    // A 300-character name stores the length byte 44 and 44 characters.
    TempDir dir;
    SV::Font font;
    // 300 - 256 = 44, so the stored name is cut to match its length byte and the fields after it
    // stay readable.
    font.ChangeName(SV::String(std::string(300, 'n')));
    XLoader loader((dir / "f").c_str(), XLOAD_SAVE);
    (void)loader.Write(
        XLoadList::RegisterLink([&](XLoadList* l, short, void*) { l->Registrate(1, &font); }),
        nullptr);
    ASSERT_EQ(loader.Close(), XERR_NONE);
    std::string bytes = ReadBytes(dir / "f");
    // The payload starts at 24, after the file header and the entry header of 12 bytes each.
    EXPECT_EQ(uint8_t(bytes[24]), 44);
    // In order: file header, entry header, length byte, name, four 16-bit values, seven single
    // bytes, end entry.
    EXPECT_EQ(bytes.size(), 12u + 12 + 1 + 44 + 8 + 7 + 12);
}

TEST(LoaderFormat, BigEndianOldFileIsWrittenBigEndianAgain)
{
    // Kept entries are copied byte for byte: saving over an "MM" file writes
    // "MM" again, so the kept entry and the new ones agree in byte order.
    TempDir dir;
    std::string path = dir / "e.vdx";
    WriteBytes(path, AllFieldsFile(true));
    AllFields f;
    f.Fill();
    // The existing file's byte order is taken over while the loader is constructed, so NeedsSwab
    // is already true before Write.
    XLoader loader(path.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    EXPECT_TRUE(loader.NeedsSwab());
    (void)loader.Write(&f);
    ASSERT_EQ(loader.Close(), XERR_NONE);
    // The comparison needs the finished save: Close has to succeed before the new data is expected
    // under this name.
    EXPECT_EQ(ReadBytes(path), AllFieldsFile(true));
    AllFields back;
    EXPECT_EQ(ReadObject(path, &back), XERR_NONE);
    ExpectFilled(back);
}
