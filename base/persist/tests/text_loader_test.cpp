/*
 * Checks that labelled text files are written, read, searched and replaced as their users rely on.
 * A registration callback binds labels to variables, and the same callback can serve both
 * directions: writing takes the variables' values, reading fills them. The helpers WriteFile and
 * ReadFile wrap such a callback in an object, run one loader over it and close the loader before
 * they return, so a test can look at the file at once. Tests that need the loader's error line,
 * its work file or its closing build the loader themselves, in an inner scope where the closing
 * matters. Failure shows at two levels: the loader's result for the file, and an optional flag per
 * item for a value that could not be taken.
 */
#include "base/persist/text_loader.h"

#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/time_util.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"
#include "platform/win/kill_point.h"
#include "platform/win/temp_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// An object whose registration is given by a function, for both directions.
class TextFields : public TLoadData
{
public:
    // The callback is stored and run anew at each Registrate call. The tests' callbacks capture
    // variables by reference, so those variables must outlive this object.
    explicit TextFields(std::function<void(TLoadList*)> reg) : m_reg(std::move(reg)) {}
    void Registrate(TLoadList* list, int, void*) override { m_reg(list); }

private:
    std::function<void(TLoadList*)> m_reg;
};

// Returns what Write reports. The loader is destroyed on return, before the fields it wrote, so
// the file is closed by the time the caller reads it; an error that arises only in closing is not
// part of the result.
XERROR WriteFile(const std::string& path, std::function<void(TLoadList*)> reg)
{
    TextFields f(std::move(reg));
    TLoader loader(path.c_str(), TLOADER_WRITE);
    return loader.Write(&f);
}

XERROR ReadFile(const std::string& path, std::function<void(TLoadList*)> reg)
{
    TextFields f(std::move(reg));
    TLoader loader(path.c_str(), TLOADER_READ);
    return loader.Read(&f);
}

TEST(TextLoader, WritesTheExactLayout)
{
    // A string item, a long item and a block holding one double are six lines.
    TempDir dir;
    // The blank and the semicolon would end or change an unquoted value, so this text shows what
    // the quotes are for.
    SV::String s("a b;c");
    int32_t n = -42;
    double d = 0.5;
    TextFields inner([&](TLoadList* l) { l->Registrate("Factor", &d); });
    EXPECT_EQ(WriteFile(dir / "t.txt",
                        [&](TLoadList* l) {
                            l->Registrate("Name", &s);
                            l->Registrate("Count", &n);
                            l->Registrate("Block", &inner);
                        }),
              XERR_NONE);
    // Labels go out in upper case, texts in double quotes and numbers bare. The braces of a block
    // stand on lines of their own, and the items inside are not indented.
    EXPECT_EQ(ReadBytes(dir / "t.txt"), "NAME=\"a b;c\";\nCOUNT=-42;\nBLOCK\n{\nFACTOR=0.5;\n}\n");

    TextFields empty([](TLoadList*) {});
    EXPECT_EQ(WriteFile(dir / "e.txt", [&](TLoadList* l) { l->Registrate("Empty", &empty); }),
              XERR_NONE);
    // A block without items still gets one empty line between its braces.
    EXPECT_EQ(ReadBytes(dir / "e.txt"), "EMPTY\n{\n\n}\n");
}

TEST(TextLoader, ReadsLabelsAndValuesAsWrittenByHand)
{
    TempDir dir;
    // The two skipped entries carry the characters that could mislead a reader that passes over
    // them: a quoted text with ; } { and =, and a nested block whose quoted "}" must not count as
    // a closing brace.
    WriteBytes(dir / "t.txt", "  my label = 12 ;\n"
                              "skipped=\"x;}{=\";\n"
                              "Skipped Block { a=1; b { c=\"}\"; } }\n"
                              "TEXT = \" two  words; \" ;\n"
                              "inner{ value=7; }\n"
                              "first=1;first=2;\n");
    int32_t label = 0, value = 0, first = 0, dup = 0;
    SV::String text;
    TextFields inner([&](TLoadList* l) { l->Registrate("Value", &value); });
    EXPECT_EQ(ReadFile(dir / "t.txt",
                       [&](TLoadList* l) {
                           // Matches "my label" in the file, since blanks are dropped from a label
                           // and case is ignored.
                           l->Registrate("MyLabel", &label);
                           l->Registrate("text", &text);
                           l->Registrate("INNER", &inner);
                           l->Registrate("first", &first);
                           l->Registrate("first", &dup);
                       }),
              XERR_NONE);
    EXPECT_EQ(label, 12) << "blanks inside a label and around the value are dropped";
    EXPECT_EQ(text, " two  words; ") << "quoted text keeps blanks and semicolons";
    EXPECT_EQ(value, 7);
    EXPECT_EQ(first, 2) << "both values go to the first item of the label";
    EXPECT_EQ(dup, 0);
}

TEST(TextLoader, DamagedFilesGiveBadData)
{
    // Text that runs out inside an entry or an open block gives XERR_EOF, a brace or '=' in the
    // wrong place gives XERR_BADFORMAT, and blanks up to the end are a normal end. A value may
    // have 1023 characters; one more gives XERR_EOF as well. The 1023 digits do not fit 32 bits,
    // yet the read succeeds because such numbers saturate.
    const struct
    {
        const char* name;
        std::string text;
        XERROR expected;
    } cases[] = {
        {"empty", "", XERR_NONE},
        {"blanks only", " \n\t ", XERR_NONE},
        {"end inside a value", "A=12", XERR_EOF},
        {"end inside a label", "A=1;\nLABEL", XERR_EOF},
        {"end inside a quoted value", "A=\"x;", XERR_EOF},
        {"unmatched skipped block", "UNKNOWN{ a=1;", XERR_EOF},
        {"value too long", "A=" + std::string(1024, '1') + ";", XERR_EOF},
        {"longest value", "A=" + std::string(1023, '1') + ";", XERR_NONE},
        // A block whose label line was lost used to be skipped whole.
        {"a block without its label", "A=1;\n{\nA=2;\n}\n", XERR_BADFORMAT},
        {"a value without its label", "=5;\nA=1;", XERR_BADFORMAT},
        {"a label of blanks", "A=1;\n \t{\n}\n", XERR_BADFORMAT},
        // Regression: a brace that closes no block ended the reading with
        // error 0, and what followed it was lost.
        {"a brace closing no block", "A=1;\n}\nA=2;\n", XERR_BADFORMAT},
        {"a brace after the last item", "A=1;\n}\n", XERR_BADFORMAT},
        {"a brace after a block", "B\n{\nA=1;\n}\n}\nA=2;\n", XERR_BADFORMAT},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteBytes(dir / "t.txt", c.text);
        int32_t a = 0;
        EXPECT_EQ(ReadFile(dir / "t.txt", [&](TLoadList* l) { l->Registrate("A", &a); }),
                  c.expected)
            << c.name;
    }
    TempDir dir;
    // The constructor already records the failed open, so the error is there before any read, and
    // IsEOF is true so that a loop waiting for the end stops.
    TLoader missing((dir / "none.txt").c_str(), TLOADER_READ);
    EXPECT_EQ(missing.GetError(), XERR_OPEN);
    EXPECT_TRUE(missing.IsEOF());
}

TEST(TextLoader, EveryTypeReadsBackWhatWasWritten)
{
    // Values that must survive a save and load unchanged: doubles in full, and
    // colours, fonts and stamps whose fields the value scanner must not merge.
    TempDir dir;
    bool b = true;
    unsigned char uc[8] = "hi";
    short sh = -12345;
    unsigned short us = 65000;
    int32_t lo = -2000000000;
    uint32_t ul = 4000000000u;
    float fl = 0.1f;
    // These need the full precision of a double in the file: 1.0 / 3.0 printed with six digits
    // would read back as 0.333333, a different number.
    double calib = 0.1234567890123456789, tiny = 1e-300, third = 1.0 / 3.0;
    SV::T_PAIR<short> pair(-3, 4);
    SV::T_PAIR<int32_t> lpair(-70000, 80000);
    DPair dpair(1.0 / 7.0, -2.5e-7);
    SV::T_RECTANGLE<short> rect(1, 2, 3, 4);
    SV::T_RECTANGLE<int32_t> lrect(-100000, 2, 300000, 4);
    DRectangle drect(0.1, 0.2, 0.3, 1e10);
    SV::String str("x \"y\"");
    SV::Color rgb(0x1234, 0xFFFF, 0);
    SV::Color named(static_cast<SV::ColorName>(4));
    SV::Font font;
    font.ChangeName("Times New Roman");
    font.ChangeSize(SV::T_SIZE<short>(0, 12));
    const TimeStamp stamp(SV::Date(20240131), SV::Time(14050900),
                          TimeZone(TimeZone::MakeValue(4624, 540)));
    TimeStamp ts = stamp;
    char buffer[16] = "short text";

    // One callback for both directions, so labels and types cannot differ between the save and the
    // load. It captures by reference: the save takes the values as they stand then, and the load
    // refills the same variables.
    auto reg = [&](TLoadList* l) {
        l->Registrate("b", &b);
        l->Registrate("uc", uc);
        l->Registrate("sh", &sh);
        l->Registrate("us", &us);
        l->Registrate("lo", &lo);
        l->Registrate("ul", &ul);
        l->Registrate("fl", &fl);
        l->Registrate("calib", &calib);
        l->Registrate("tiny", &tiny);
        l->Registrate("third", &third);
        l->Registrate("pair", &pair);
        l->Registrate("lpair", &lpair);
        l->Registrate("dpair", &dpair);
        l->Registrate("rect", &rect);
        l->Registrate("lrect", &lrect);
        l->Registrate("drect", &drect);
        l->Registrate("str", &str);
        l->Registrate("rgb", &rgb);
        l->Registrate("named", &named);
        l->Registrate("font", &font);
        l->Registrate("ts", &ts);
        l->Registrate("buffer", buffer);
    };
    ASSERT_EQ(WriteFile(dir / "t.txt", reg), XERR_NONE);

    // The registered variables are cleared here, because a value the load skipped would otherwise
    // still hold what was saved and pass the checks.
    b = false;
    uc[0] = 0;
    sh = 0;
    us = 0;
    lo = 0;
    ul = 0;
    fl = 0;
    calib = tiny = third = 0;
    pair = {};
    lpair = {};
    dpair = DPair();
    rect = {};
    lrect = {};
    drect = DRectangle();
    str = "";
    rgb = SV::Color();
    named = SV::Color();
    font = SV::Font();
    ts = TimeStamp(SV::Date(0), SV::Time(0), TimeZone(0));
    std::strcpy(buffer, "");

    // Numbers read with a decimal point whatever the locale.
    const char* was = std::setlocale(LC_NUMERIC, nullptr);
    // A copy, because a later setlocale call may overwrite the text behind the returned pointer.
    const std::string saved = was ? was : "C";
    // German writes the decimal point as a comma, so a conversion that followed the locale would
    // stop at the '.' of 0.5. The locale must be installed for this to take effect; a failing
    // setlocale changes nothing.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(ReadFile(dir / "t.txt", reg), XERR_NONE);
    // Put back before the checks, so that nothing after the read runs under the other locale.
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_TRUE(b);
    EXPECT_STREQ(reinterpret_cast<const char*>(uc), "hi") << "an unsigned char buffer is a text";
    EXPECT_EQ(sh, -12345);
    EXPECT_EQ(us, 65000);
    EXPECT_EQ(lo, -2000000000);
    EXPECT_EQ(ul, 4000000000u);
    EXPECT_EQ(fl, 0.1f);
    // The doubles are compared exactly, not within a tolerance: the text must carry enough digits
    // to give the same bits.
    EXPECT_EQ(calib, 0.1234567890123456789) << "a calibration value must not change";
    EXPECT_EQ(tiny, 1e-300);
    EXPECT_EQ(third, 1.0 / 3.0);
    EXPECT_EQ(pair, SV::T_PAIR<short>(-3, 4));
    EXPECT_EQ(lpair, SV::T_PAIR<int32_t>(-70000, 80000));
    EXPECT_EQ(dpair, DPair(1.0 / 7.0, -2.5e-7));
    EXPECT_EQ(rect.Left(), 1);
    EXPECT_EQ(rect.Bottom(), 4);
    EXPECT_EQ(lrect.Left(), -100000);
    EXPECT_EQ(lrect.Right(), 300000);
    EXPECT_EQ(drect.Left(), 0.1);
    EXPECT_EQ(drect.Bottom(), 1e10);
    EXPECT_EQ(str, "x 'y'") << "inner double quotes are written as single quotes";
    EXPECT_EQ(rgb, SV::Color(0x1234, 0xFFFF, 0));
    EXPECT_EQ(named.GetColorName(), 4);
    EXPECT_EQ(font.GetName(), "Times New Roman");
    EXPECT_EQ(font.GetSize().Height(), 12);
    EXPECT_EQ(ts.GetDate(), stamp.GetDate());
    EXPECT_EQ(ts.GetTime(), stamp.GetTime());
    EXPECT_EQ(TimeUtil::ConvertToUnixTime(ts), TimeUtil::ConvertToUnixTime(stamp));
    EXPECT_STREQ(buffer, "short text");
}

TEST(TextLoader, ConversionResults)
{
    // No file is needed: the conversions work on the text they are handed. They return 1 for a
    // value taken and 0 for a refused one.
    TLoader loader;
    const struct
    {
        const char* text;
        int result;
        bool value;
    } bools[] = {{"0", 1, false}, {"1", 1, true}, {"5", 1, true}, {"x", 0, false}, {"", 0, false}};
    for (const auto& c : bools) {
        // Starts as the opposite of the expected value, so a conversion that leaves the variable
        // alone is noticed. The refused texts "x" and "" thus have to set false as well as return
        // 0.
        bool v = !c.value;
        EXPECT_EQ(loader.ReadBoolItem(c.text, &v), c.result) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    double d = 0;
    // 1e999 lies beyond the largest double, about 1.8e308.
    EXPECT_EQ(loader.ReadDoubleItem("1e999", &d), 0) << "infinity is refused";
    EXPECT_EQ(loader.ReadDoubleItem("1.5x", &d), 0) << "a number must end at the value's end";
    EXPECT_EQ(loader.ReadDoubleItem("", &d), 0) << "an empty token reads as 0";
    EXPECT_EQ(d, 0.0);
    // A null target is refused with 0.
    EXPECT_EQ(loader.ReadDoubleItem("2.5", nullptr), 0);

    DPair p(9, 9);
    EXPECT_EQ(loader.ReadDPairItem("1,,", &p), 0);
    EXPECT_EQ(loader.ReadDPairItem("1,", &p), 0) << "an empty field is not a number";
    // p started as (9, 9), so a refused pair of doubles may still have changed the variable. A
    // caller must go by the result, not by the old value.
    EXPECT_EQ(p.A(), 1.0);
    SV::T_PAIR<short> sp(5, 5);
    EXPECT_EQ(loader.ReadPairItem("1,2,3", &sp), 0);
    EXPECT_EQ(sp, SV::T_PAIR<short>(5, 5)) << "a wrong field count leaves the variable";

    SV::String s;
    // A missing closing quote, or no quotes at all, gives 0, yet the text is stored. Result 0
    // therefore does not mean that the string kept its old content.
    EXPECT_EQ(loader.ReadStringItem("\"open", &s), 0);
    EXPECT_EQ(s, "open");
    EXPECT_EQ(loader.ReadStringItem("bare", &s), 0);
    EXPECT_EQ(s, "bare");

    SV::Color c;
    EXPECT_EQ(loader.ReadColorItem("29 1 2 3", &c), 1)
        << "blank-separated fields, handed in directly";
    EXPECT_EQ(c, SV::Color(1, 2, 3));
    // Two fields are too few, whereas the four fields above give the colour from the last three.
    EXPECT_EQ(loader.ReadColorItem("29,1", &c), 0);

    SV::Fraction f;
    EXPECT_EQ(loader.ReadFractionItem("3/4", &f), 1);
    EXPECT_EQ(f, SV::Fraction(3, 4));
    // Both parts are required: a whole number without '/' is refused.
    EXPECT_EQ(loader.ReadFractionItem("3", &f), 0);

    UniqueStamp u;
    const UniqueStamp before = u;
    EXPECT_EQ(loader.ReadUniqueStampItem("\"20240131 140509 0001\"", &u), 0);
    EXPECT_EQ(u, before) << "a unique stamp is not read";
}

// Whether a list takes a buffer of type P through the pointer form.
template <class P>
concept RegistrableBuffer = requires(TLoadList& list, P buffer)
{
    // Inside a requires expression a call that does not compile makes the concept false instead of
    // stopping the build. P must be a reference to an array, as in char(&)[8], for buffer to keep
    // its length; a parameter declared as char[8] would become a plain pointer.
    list.Registrate("x", buffer);
};

TEST(TextLoader, CharBuffersOfEitherKindAreTextsBoundedByTheirDeclaration)
{
    // char and unsigned char buffers are both zero-terminated texts, and the
    // pointer form takes its bound from the array the caller declared.
    static_assert(RegistrableBuffer<char(&)[8]> && RegistrableBuffer<unsigned char(&)[8]>);
    static_assert(!RegistrableBuffer<char*> && !RegistrableBuffer<unsigned char*>,
                  "a pointer without a known size is refused");
    TempDir dir;
    char name[8] = "hi";
    unsigned char uname[8] = "hi";
    // Start value -1 is neither result, so a flag that is not set at all differs from failure (0)
    // and success (1). The flags are set when writing too.
    int nameOk = -1, unameOk = -1;
    ASSERT_EQ(WriteFile(dir / "t.txt",
                        [&](TLoadList* l) {
                            l->Registrate("Name", name, &nameOk);
                            l->Registrate("UC", uname, &unameOk);
                        }),
              XERR_NONE);
    EXPECT_EQ(ReadBytes(dir / "t.txt"), "NAME=\"hi\";\nUC=\"hi\";\n");
    EXPECT_EQ(nameOk, 1);
    EXPECT_EQ(unameOk, 1);

    const struct
    {
        size_t length;
        // The buffer has 8 bytes: 7 characters and the ending zero fit, 8 do not. 1021 characters
        // and two quotes make 1023, the longest value a file may hold, so the refusal comes from
        // the buffer's size and not from the value limit.
        bool fits;
    } cases[] = {{0, true}, {7, true}, {8, false}, {1021, false}};
    for (const auto& c : cases) {
        WriteBytes(dir / "r.txt", "UC=\"" + std::string(c.length, 'x') + "\";\n");
        // Both members are byte arrays, so guard follows text without a gap and catches the first
        // byte written too far.
        struct
        {
            unsigned char text[8];
            char guard[8];
        } buf;
        // Five bytes: the four letters and the ending zero.
        std::memcpy(buf.text, "keep", 5);
        std::memset(buf.guard, 'G', sizeof buf.guard);
        int ok = -1;
        EXPECT_EQ(
            ReadFile(dir / "r.txt", [&](TLoadList* l) { l->Registrate("UC", buf.text, &ok); }),
            XERR_NONE);
        // A value that does not fit sets the item's flag to 0 and leaves the buffer as it was,
        // while the read as a whole still succeeds.
        EXPECT_EQ(ok, c.fits ? 1 : 0) << c.length << " characters";
        EXPECT_EQ(reinterpret_cast<const char*>(buf.text),
                  c.fits ? std::string(c.length, 'x') : std::string("keep"))
            << c.length << " characters";
        EXPECT_EQ(std::string(buf.guard, 8), "GGGGGGGG") << "nothing written past the buffer";
    }
}

TEST(TextLoader, LongsAreUnsignedThirtyTwoBitConversionsThatSaturate)
{
    // A long value is converted as an unsigned 32-bit number (a minus sign
    // negates modulo 2^32) and a number beyond 32 bits gives the largest
    // value, never a wrapped one.
    const struct
    {
        // With a minus sign the number is subtracted from 2^32: -1 gives 0xFFFFFFFF, which is -1
        // again as a signed long, and -4294967295 gives 1. The limit applies to the digits before
        // the sign does, so -4294967296 gives the largest value and not 0.
        const char* text;
        uint32_t bits;
    } cases[] = {
        {"0", 0u},
        {"2147483647", 0x7FFFFFFFu},
        {"2147483648", 0x80000000u},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0xFFFFFFFFu},
        {"4294967297", 0xFFFFFFFFu},
        {"5000000000", 0xFFFFFFFFu},
        {"99999999999999999999999", 0xFFFFFFFFu},
        {"-1", 0xFFFFFFFFu},
        {"-2147483648", 0x80000000u},
        {"-4294967295", 1u},
        {"-4294967296", 0xFFFFFFFFu},
        {"+12", 12u},
    };
    TLoader loader;
    for (const auto& c : cases) {
        int32_t l = 7;
        uint32_t u = 7;
        // The signed and the unsigned reader must give the same 32 bits. No case expects 7, so the
        // start value cannot pass for a result.
        EXPECT_EQ(loader.ReadLongItem(c.text, &l), 1) << c.text;
        EXPECT_EQ(uint32_t(l), c.bits) << c.text;
        EXPECT_EQ(loader.ReadDWordItem(c.text, &u), 1) << c.text;
        EXPECT_EQ(u, c.bits) << c.text;
    }
    short s = 0;
    EXPECT_EQ(loader.ReadShortItem("70000", &s), 1);
    // 70000 is 65536 + 4464, so s becomes 4464 and the result is still 1: shorts wrap where longs
    // saturate.
    EXPECT_EQ(s, short(70000 & 0xFFFF)) << "a short keeps the low 16 bits";
    int32_t l = 7;
    EXPECT_EQ(loader.ReadLongItem("12x", &l), 0) << "a number must end at a blank or the end";
    EXPECT_EQ(loader.ReadLongItem("-", &l), 0);
    EXPECT_EQ(l, 0);
}

TEST(TextLoader, QuoteInsideATextDoesNotSwallowTheFile)
{
    TempDir dir;
    // Written as it stands, the lone double quote would close the text early. The value would then
    // end at the semicolon, and the next quote would open a text running into the following item.
    SV::String odd("a \"b; c"), after("kept");
    ASSERT_EQ(WriteFile(dir / "t.txt",
                        [&](TLoadList* l) {
                            l->Registrate("Odd", &odd);
                            l->Registrate("After", &after);
                        }),
              XERR_NONE);
    odd = after = "";
    EXPECT_EQ(ReadFile(dir / "t.txt",
                       [&](TLoadList* l) {
                           l->Registrate("Odd", &odd);
                           l->Registrate("After", &after);
                       }),
              XERR_NONE);
    // The text comes back changed, with a single quote for the double one; that is the price for
    // keeping the items after it readable.
    EXPECT_EQ(odd, "a 'b; c");
    EXPECT_EQ(after, "kept");
}

TEST(TextLoader, BufferReadIsBoundedByItsCapacity)
{
    // A value longer than the registered buffer must not run past it.
    TempDir dir;
    // 40 characters for a buffer of 8. The second item shows that reading goes on behind a value
    // that was refused.
    WriteBytes(dir / "t.txt", "NAME=\"" + std::string(40, 'x') + "\";\nOTHER=\"ok\";\n");
    struct
    {
        char name[8];
        char guard[8];
    } buf;
    std::strcpy(buf.name, "keep");
    std::memset(buf.guard, 'G', sizeof buf.guard);
    char other[8] = "";
    int nameOk = -1;
    EXPECT_EQ(ReadFile(dir / "t.txt",
                       [&](TLoadList* l) {
                           l->Registrate("Name", buf.name, &nameOk);
                           l->Registrate("Other", other);
                       }),
              XERR_NONE);
    EXPECT_EQ(nameOk, 0) << "a value that does not fit reports failure";
    EXPECT_STREQ(buf.name, "keep");
    EXPECT_EQ(std::string(buf.guard, 8), "GGGGGGGG") << "nothing written past the buffer";
    EXPECT_STREQ(other, "ok");
}

TEST(TextLoader, ExtractFindsNestedBlocks)
{
    TempDir dir;
    // The quoted "{" in OUTER is text and must not be counted as an opening brace, or the search
    // would lose track of where the block ends. LAST stands on one line to show that line ends do
    // not matter.
    WriteBytes(dir / "t.txt", "A=1;\nOUTER\n{\nX=\"{\";\nINNER\n{\nV=5;\n}\n}\nLAST{V=6;}\n");
    int32_t v = 0;
    TextFields f([&](TLoadList* l) { l->Registrate("V", &v); });
    {
        TLoader loader((dir / "t.txt").c_str(), TLOADER_READ);
        // The path names one block per level, separated by semicolons and compared without case.
        EXPECT_EQ(loader.Extract("Outer;Inner", &f), XERR_NONE);
        EXPECT_EQ(v, 5);
    }
    {
        TLoader loader((dir / "t.txt").c_str(), TLOADER_READ);
        EXPECT_EQ(loader.Extract("LAST", &f), XERR_NONE);
        EXPECT_EQ(v, 6);
    }
    // Three ways to miss, one error: A is a value and not a block, Inner exists but not at the top
    // level, and Missing is not inside Outer.
    for (const char* path : {"A", "Inner", "Outer;Missing"}) {
        TLoader loader((dir / "t.txt").c_str(), TLOADER_READ);
        EXPECT_EQ(loader.Extract(path, &f), XERROR(12)) << path;
    }
}

TEST(TextLoader, BackupAndAppend)
{
    TempDir dir;
    const std::string target = dir / "set.txt";
    WriteBytes(target, "OLD=1;\n");
    {
        int32_t v = 2;
        TextFields f([&](TLoadList* l) { l->Registrate("New", &v); });
        // The inner scope matters: the loader's destructor is what puts the temporary file in the
        // target's place.
        TLoader loader(target.c_str(), TLOADER_WRITE, nullptr, nullptr, nullptr, TLOADER_BACKUP);
        EXPECT_NE(loader.GetWorkName(), loader.GetFileName()) << "written through a temporary file";
        EXPECT_EQ(loader.Write(&f), XERR_NONE);
        EXPECT_EQ(ReadBytes(target), "OLD=1;\n") << "the target stays until the loader closes";
    }
    EXPECT_EQ(ReadBytes(target), "NEW=2;\n");
    // The backup takes the target's name with the extension replaced: set.txt becomes set.BAK.
    EXPECT_EQ(ReadBytes(dir / "set.BAK"), "OLD=1;\n");
    EXPECT_EQ(dir.Files().size(), 2u) << "no temporary file is left";

    {
        int32_t v = 3;
        TextFields f([&](TLoadList* l) { l->Registrate("More", &v); });
        TLoader loader(target.c_str(), TLOADER_APPEND);
        // Merge adds the items as a block of the given name behind the old content. It leaves an
        // empty line before the closing brace, which a registered block with items does not have.
        EXPECT_EQ(loader.Merge("Block", &f), XERR_NONE);
    }
    EXPECT_EQ(ReadBytes(target), "NEW=2;\nBLOCK\n{\nMORE=3;\n\n}\n");

    {
        // Appending through a temporary file keeps what the target held.
        int32_t v = 4;
        TextFields f([&](TLoadList* l) { l->Registrate("Last", &v); });
        // The new content replaces the target on closing, so the old content has to be carried
        // into the temporary file first; otherwise only LAST would remain.
        TLoader loader(target.c_str(), TLOADER_APPEND, nullptr, nullptr, nullptr, TLOADER_TEMPFILE);
        EXPECT_EQ(loader.Write(&f), XERR_NONE);
    }
    EXPECT_EQ(ReadBytes(target), "NEW=2;\nBLOCK\n{\nMORE=3;\n\n}\nLAST=4;\n");
}

TEST(TextLoader, FailedWritesLeaveNoTemporaryFile)
{
    // Regression: a write with an empty target name made its temporary file
    // in the working folder and left it there; a failed write through a
    // temporary file left that file beside the target.
    TempDir dir;
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // With an empty target name a stray temporary file would land in the working folder, so that
    // folder is made the test's own, where dir.Files() can see it.
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    for (unsigned flags : {unsigned(TLOADER_TEMPFILE), unsigned(TLOADER_BACKUP), 0u}) {
        int32_t v = 1;
        TextFields f([&](TLoadList* l) { l->Registrate("Value", &v); });
        TLoader loader("", TLOADER_WRITE, nullptr, nullptr, nullptr, flags);
        EXPECT_NE(loader.Write(&f), XERR_NONE) << "nothing to write to";
    }
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(dir.Files().empty()) << dir.Files().front();
    // The working folder belongs to the whole process and has to be restored for the tests that
    // follow.
    ASSERT_EQ(::chdir(previous), 0);

    const std::string target = dir / "kept.set";
    WriteBytes(target, "OLD=1;\n");
    {
        int32_t v = 2;
        TextFields f([&](TLoadList* l) { l->Registrate("New", &v); });
        TLoader loader(target.c_str(), TLOADER_WRITE, nullptr, nullptr, nullptr, TLOADER_TEMPFILE);
        // Without a separate work file the checks below would prove nothing about removing it.
        ASSERT_NE(loader.GetWorkName(), loader.GetFileName());
        EXPECT_EQ(loader.Write(&f), XERR_NONE);
        // The write itself succeeded. The error set afterwards makes the loader close in a failed
        // state, and it must then drop the temporary file instead of renaming it over the target.
        loader.SetError(XERR_WRITE, nullptr);
    }
    EXPECT_EQ(ReadBytes(target), "OLD=1;\n") << "the target stays";
    EXPECT_EQ(dir.Files().size(), 1u) << "and no temporary file beside it";
}

TEST(TextLoader, LinksGetTheirArgument)
{
    // A register link fills its block with the argument it was registered with;
    // a loader link reads the block's text itself.
    TempDir dir;
    int32_t a = 1, b = 2;
    auto reg = [&](TLoadList* l) {
        // Both links register the same label V and differ only in the argument, which arrives as
        // void* and is cast back to the type whose address was passed. Values landing in the right
        // variable thus show that each link got its own argument.
        l->Registrate("First", TLoadList::RegisterLink([](TLoadList* n, int, void* arg) {
                          n->Registrate("V", static_cast<int32_t*>(arg));
                      }),
                      &a);
        l->Registrate("Second", TLoadList::RegisterLink([](TLoadList* n, int, void* arg) {
                          n->Registrate("V", static_cast<int32_t*>(arg));
                      }),
                      &b);
    };
    ASSERT_EQ(WriteFile(dir / "t.txt", reg), XERR_NONE);
    EXPECT_EQ(ReadBytes(dir / "t.txt"), "FIRST\n{\nV=1;\n}\nSECOND\n{\nV=2;\n}\n");
    a = b = 0;
    ASSERT_EQ(ReadFile(dir / "t.txt", reg), XERR_NONE);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    std::string raw;
    EXPECT_EQ(ReadFile(dir / "t.txt",
                       [&](TLoadList* l) {
                           // The loader stands directly behind the opening brace here, so the text
                           // starts with the line end after it. The link takes the closing brace
                           // itself, and the read still ends without error. FIRST is not
                           // registered and is skipped.
                           l->Registrate("Second", TLoadList::LoaderLink([&](TLoader* t, void*) {
                                             char c;
                                             // GetChar returns 0 when it delivered a character.
                                             // Testing that first stops the loop at the end of the
                                             // file and keeps c from being used unset.
                                             while (t->GetChar(&c) == 0 && c != '}')
                                                 raw += c;
                                         }));
                       }),
              XERR_NONE);
    EXPECT_EQ(raw, "\nV=2;\n");
}

TEST(TextLoader, ListLookups)
{
    TLoader loader;
    TLoadList list(&loader);
    int32_t a = 0, b = 0;
    list.Registrate("Alpha Beta", &a);
    list.Registrate("gamma", &b);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.IsInside("ALPHABETA"));
    EXPECT_TRUE(list.IsInside("GaMmA"));
    // The literal is split before the "e" because a hexadecimal escape takes as many hex digits as
    // follow: \xDFe would be read as one oversized character.
    list.Registrate("gr\xF6\xDF"
                    "e",
                    &b); // Windows-1252 letters
    // F6 becomes D6 in upper case, while DF has no upper-case partner and stays as it is.
    EXPECT_TRUE(list.IsInside("GR\xD6\xDF"
                              "E"))
        << "upper case by the fixed table";
    list.RemoveAtLabel("gr\xF6\xDF"
                       "e");
    EXPECT_FALSE(list.IsInside(nullptr));
    // Indexes count from 0 in the order of registration, and "gamma" was registered second.
    EXPECT_EQ(list.ItemAt(1), list.ItemAtLabel("gamma"));
    list.RemoveAtLabel("alphabeta");
    EXPECT_EQ(list.Count(), 1);
    // An index past the end gives null and not an error.
    EXPECT_EQ(list.ItemAt(5), nullptr);
    // The cast selects the overload for objects; a plain nullptr would not say which pointer type
    // is meant.
    list.Registrate("obj", static_cast<TLoadData*>(nullptr));
    EXPECT_EQ(list.Count(), 1) << "a null object registers nothing";
}

TEST(TextLoader, SharedLabelsByOccurrenceAndNotifications)
{
    // Two items of one label in a list read by occurrence take one entry
    // each (a third entry goes to the last); by default the first takes
    // every entry. A block's notification runs once its items are read,
    // also when its reading ends at an error.
    TempDir dir;
    WriteBytes(dir / "t.txt",
               "G\n{\nRANGE=4;\nX=1;\nRANGE=7;\n}\nG\n{\nRANGE=5;RANGE=6;RANGE=8;\n}\n");
    struct Read
    {
        // -1 marks a value that was not read, as it does not occur in the file.
        short first = -1, second = -1, x = -1;
        int notified = 0;
        short xWhenNotified = -1;
    };
    // Returns the registration for one run. The vector is held by reference and must outlive the
    // read; the flag is copied, since the parameter is gone by the time the callback runs.
    auto reg = [](std::vector<Read>& reads, bool byOccurrence) {
        return [&reads, byOccurrence](TLoadList* l) {
            l->Registrate("G",
                          TLoadList::RegisterLink([&reads, byOccurrence](TLoadList* n, int, void*) {
                              // Runs once per G block in the file, so the vector gets one element
                              // per block, in file order.
                              reads.emplace_back();
                              Read& r = reads.back();
                              n->SetOccurrenceOrder(byOccurrence);
                              n->Registrate("Range", &r.first);
                              n->Registrate("x", &r.x);
                              // The same label as "Range" above, since case is ignored. x is
                              // registered between the two to show that only items of the same
                              // label are counted.
                              n->Registrate("range", &r.second);
                              n->RegistrateNotify([&r](TLoader*) {
                                  ++r.notified;
                                  // Keeps the value x had at this moment, which shows whether the
                                  // notification came after the items.
                                  r.xWhenNotified = r.x;
                              });
                          }));
        };
    };
    std::vector<Read> ordered;
    // The items point into the vector's elements, so space for both blocks is reserved to keep the
    // elements from moving when the second one is added.
    ordered.reserve(2);
    ASSERT_EQ(ReadFile(dir / "t.txt", reg(ordered, true)), XERR_NONE);
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].first, 4);
    EXPECT_EQ(ordered[0].second, 7);
    EXPECT_EQ(ordered[1].first, 5);
    // RANGE=5 goes to the first item, 6 to the second, and 8 to the second again, replacing the 6.
    EXPECT_EQ(ordered[1].second, 8) << "a third entry goes to the last item";
    EXPECT_EQ(ordered[0].notified, 1);
    EXPECT_EQ(ordered[0].xWhenNotified, 1) << "notified after the block's items";

    std::vector<Read> plain;
    plain.reserve(2);
    ASSERT_EQ(ReadFile(dir / "t.txt", reg(plain, false)), XERR_NONE);
    EXPECT_EQ(plain[0].first, 7) << "without occurrence order the first item takes both";
    EXPECT_EQ(plain[0].second, -1);

    // The text ends after "X=", inside a value, and the block's brace is missing too.
    WriteBytes(dir / "cut.txt", "G\n{\nRANGE=4;\nX=");
    std::vector<Read> cut;
    cut.reserve(1);
    EXPECT_EQ(ReadFile(dir / "cut.txt", reg(cut, true)), XERR_EOF);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].notified, 1) << "a block cut off is notified too";

    TLoader loader;
    TLoadList list(&loader);
    short a = 0, b = 0;
    list.Registrate("k", &a);
    list.Registrate("K", &b);
    // ItemForEntry counts entries from 0 and does so although SetOccurrenceOrder was not called on
    // this list. Numbers past the last item of the label give that last item, and an unknown label
    // gives null.
    EXPECT_EQ(list.ItemForEntry("k", 0), list.ItemAt(0));
    EXPECT_EQ(list.ItemForEntry("k", 1), list.ItemAt(1));
    EXPECT_EQ(list.ItemForEntry("k", 9), list.ItemAt(1));
    EXPECT_EQ(list.ItemForEntry("other", 0), nullptr);
}

// Regression: a block that the end of the file cut (no closing brace) read
// with status 0, so that a table cut short during its save read as a
// shorter table without a word.
TEST(TextLoader, ABlockTheEndOfTheFileCutsIsAnErrorAtItsLine)
{
    // The line is the one the reader had reached when the text ended. In "cut after a value" three
    // line ends have passed, so it is 4, the empty line behind the last one. A value counts as
    // read only with its semicolon: "A=1" cut short leaves a at 0.
    const struct
    {
        const char* name;
        const char* text;
        XERROR expected;
        int line;  // of the error
        int32_t a; // what stood before the cut
    } cases[] = {
        {"closed", "B\n{\nA=1;\n}\n", XERR_NONE, 0, 1},
        {"cut after a value", "B\n{\nA=1;\n", XERR_EOF, 4, 1},
        {"cut after its brace", "X=2;\nB\n{", XERR_EOF, 3, 0},
        {"inner block cut", "B\n{\nA=1;\nC\n{\nA=2;\n}\n", XERR_EOF, 8, 2},
        {"cut inside a value", "B\n{\nA=1", XERR_EOF, 3, 0},
        {"closed, then a cut top-level value", "B\n{\nA=1;\n}\nX=", XERR_EOF, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "t.txt", c.text);
        int32_t a = 0, x = 0;
        TLoadList::RegisterLink block([&](TLoadList* l, int, void*) {
            l->Registrate("A", &a);
            // The inner block fills the same variable as the outer one, so in "inner block cut"
            // the 1 is replaced by 2 before the missing brace is noticed.
            l->Registrate("C", TLoadList::RegisterLink(
                                   [&](TLoadList* n, int, void*) { n->Registrate("A", &a); }));
        });
        TextFields f([&](TLoadList* l) {
            l->Registrate("X", &x);
            l->Registrate("B", block);
        });
        TLoader loader((dir / "t.txt").c_str(), TLOADER_READ);
        EXPECT_EQ(loader.Read(&f), c.expected);
        EXPECT_EQ(loader.GetErrorLine(), c.line);
        EXPECT_EQ(a, c.a) << "what stood before the cut is read";
    }
}

TEST(TextLoader, BlocksNestedPastTheDepthLimitAreBadDataAtTheirLine)
{
    // A block that registers itself again, as recursive settings do: only
    // the loader's own limit ends a deep file.
    const struct
    {
        int depth;
        XERROR expected;
        int line;
    } cases[] = {
        {TLoader::MAX_DEPTH, XERR_NONE, 0},
        {TLoader::MAX_DEPTH + 1, XERR_EOF, 2 * (TLoader::MAX_DEPTH + 1)},
        {100000, XERR_EOF, 2 * (TLoader::MAX_DEPTH + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        std::string text;
        for (int i = 0; i < c.depth; ++i)
            text += "B\n{\n";
        text += "A=7;\n";
        for (int i = 0; i < c.depth; ++i)
            text += "}\n";
        TempDir dir;
        WriteBytes(dir / "t.txt", text);
        int32_t a = 0;
        // Declared first and assigned afterwards, because the lambda captures the link by
        // reference in order to register it again. It is complete by the time the loader calls it.
        TLoadList::RegisterLink block;
        block = TLoadList::RegisterLink([&](TLoadList* l, int, void*) {
            l->Registrate("A", &a);
            l->Registrate("B", block);
        });
        TLoader loader((dir / "t.txt").c_str(), TLOADER_READ);
        EXPECT_EQ(loader.Read(block, nullptr), c.expected);
        EXPECT_EQ(loader.GetErrorLine(), c.line);
        // A stands inside the innermost block, so it is not reached when the nesting is refused.
        EXPECT_EQ(a, c.expected == XERR_NONE ? 7 : 0);
    }
}

TEST(TextLoader, ItemsKnowTheLineTheyWereReadAt)
{
    // A reader that refuses a value once its block is read names the line
    // of that value, however the items are spread over the lines.
    TempDir dir;
    WriteBytes(dir / "t.txt", "X=1;\nB\n{\nLOW=3;   HIGH=\n 2;\n}\n");
    int32_t low = 0, high = 0, x = 0;
    TextFields f([&](TLoadList* l) {
        l->Registrate("X", &x);
        l->Registrate("B", TLoadList::RegisterLink([&](TLoadList* n, int, void*) {
                          n->Registrate("Low", &low);
                          n->Registrate("High", &high);
                          // Runs when the block's items are in, so low and high can be compared: 2
                          // < 3 raises the error. The list still holds its items then, which is
                          // why n may be asked for the line.
                          n->RegistrateNotify([n, &low, &high](TLoader* loader) {
                              if (high < low)
                                  loader->SetErrorAt(XERR_BADDATA,
                                                     n->ItemAtLabel("High")->GetLine());
                          });
                      }));
    });
    TLoader loader((dir / "t.txt").c_str(), TLOADER_READ);
    EXPECT_EQ(loader.Read(&f), XERR_BADDATA);
    EXPECT_EQ(loader.GetErrorLine(), 4);
    // Items read before the refusal keep their values.
    EXPECT_EQ(x, 1);

    TLoader clean((dir / "t.txt").c_str(), TLOADER_READ);
    EXPECT_EQ(clean.GetErrorLine(), 0) << "no error, no line";
}

TEST(TextLoader, WholeWritesReplaceTheFileOnlyWhenComplete)
{
    // A whole write goes through one temporary file beside the target that
    // takes its name in one step: each of its changing steps failing in
    // turn (a full disk, a broken rename) gives an error and leaves the old
    // file as it was and no temporary file; the write that passes every
    // step puts the new file in place. Killed at each step, the target is
    // the old or the new file, never a part.
    TempDir dir;
    const std::string target = dir / "table.tbl";
    // 3000 items of at least 9 bytes ("VALUE=0;" and its line end) give 27000 bytes or more,
    // enough to tell few large writes from one write per item.
    std::vector<int32_t> values(3000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int32_t(i * 7);
    TextFields big([&](TLoadList* l) {
        for (int32_t& v : values)
            l->Registrate("Value", &v);
    });
    const std::string old = "OLD=1;\n";
    // Sets up the same start for each round: the old content in the target, and no temporary file
    // left over from a killed round.
    auto fresh = [&] {
        WriteBytes(target, old);
        for (const std::string& name : dir.Files())
            if (Win::IsTempFileName(name)) std::filesystem::remove(dir / name);
    };
    auto onlyTarget = [&](const std::string& when) {
        for (const std::string& name : dir.Files())
            EXPECT_FALSE(Win::IsTempFileName(name)) << name << " left " << when;
    };

    fresh();
    // Armed with 0, no step fails or kills. The run goes through and Count then tells how many
    // steps a complete write takes, which sets the range of both loops below.
    Win::KillPoint::Arm(0);
    ASSERT_EQ(TLoader::WriteWhole(target.c_str(), &big), XERR_NONE);
    const int steps = Win::KillPoint::Count();
    const std::string written = ReadBytes(target);
    ASSERT_GT(written.size(), 20000u);
    ASSERT_GE(steps, 3) << "write, sync and rename";
    EXPECT_LT(steps, 20) << "the text goes to the file in few writes, not one per item";

    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        fresh();
        Win::KillPoint::ArmFailure(n);
        const XERROR e = TLoader::WriteWhole(target.c_str(), &big);
        // Disarmed before the result is looked at, so that the armed failure cannot reach anything
        // after the write under test.
        Win::KillPoint::Arm(0);
        const std::string now = ReadBytes(target);
        // The result and the file must agree: an error goes with the old content, success with the
        // complete new one.
        if (e != XERR_NONE)
            EXPECT_EQ(now, old) << "a failed write leaves the old file";
        else
            EXPECT_EQ(now, written);
        onlyTarget("by a failed write");
    }
    int killed = 0;
    // One round more than there are steps: the last kill point lies behind the final step, so that
    // child finishes and must leave the new file.
    for (int n = 1; n <= steps + 1; ++n) {
        SCOPED_TRACE("kill " + std::to_string(n));
        fresh();
        // The result is added up as 1 for a child that was killed and 0 for one that ran to its
        // end; a negative result means the round itself went wrong.
        const int r = Win::KillPoint::RunKilledAt(n, [&] {
            if (TLoader::WriteWhole(target.c_str(), &big) != XERR_NONE) _exit(3);
        });
        ASSERT_GE(r, 0);
        killed += r;
        const std::string now = ReadBytes(target);
        // A kill may leave the temporary file behind, as the process has no chance to remove it.
        // Hence only the target is checked here, and fresh clears the rest.
        EXPECT_TRUE(now == old || now == written) << now.size() << " bytes";
        if (r == 0) {
            EXPECT_EQ(now, written);
        }
    }
    // A kill at each number from 1 to steps shows that no round passed merely because its step was
    // not reached.
    EXPECT_EQ(killed, steps);

    // Without a folder to write the temporary file in, nothing is written
    // (never in place instead).
    EXPECT_NE(TLoader::WriteWhole((dir / "missing/t.tbl").c_str(), &big), XERR_NONE);
    // The missing folder is not created on the way either.
    EXPECT_FALSE(Exists(dir / "missing"));
}

} // namespace
