#include "platform/win/charset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Charset, CasePairsOfTheCodePage)
{
    struct Case
    {
        unsigned char lower, upper;
    };
    const Case pairs[] = {
        {'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE4, 0xC4}, {0xF6, 0xD6}, {0xF8, 0xD8},
        {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(Win::ToUpper1252(c.lower), c.upper) << int(c.lower);
        EXPECT_EQ(Win::ToLower1252(c.upper), c.lower) << int(c.upper);
        EXPECT_EQ(Win::ToUpper1252(c.upper), c.upper);
        EXPECT_EQ(Win::ToLower1252(c.lower), c.lower);
    }
    // Characters without a single-byte partner stay as they are.
    for (int c : {0xDF, 0xB5, 0xF7, 0xD7, 0x80, 0xB0, 0xA5, int('1'), int('@'), int('[')})
        EXPECT_EQ(Win::ToUpper1252(c), c) << int(c);
    EXPECT_EQ(Win::ToLower1252(0xD7), 0xD7);
    EXPECT_EQ(Win::ToLower1252(0xC5), 0xE5);
}

TEST(Charset, UpperCaseOfWholeTexts)
{
    char text[] = "gel \xB5m \xE9tude \xDF \xFF";
    EXPECT_EQ(Win::CharUpperA(text), text);
    EXPECT_STREQ(text, "GEL \xB5M \xC9TUDE \xDF \x9F");
    EXPECT_EQ(Win::CharUpperA(nullptr), nullptr);

    // The buffer form stops at the given length and passes zero bytes.
    char buf[] = {'a', '\0', 'b', 'c'};
    EXPECT_EQ(Win::CharUpperBuffA(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 4), std::string("A\0Bc", 4));
    char lower[] = "\xC4RGER";
    EXPECT_STREQ(Win::CharLowerA(lower), "\xE4rger");
}

TEST(Charset, TypographicRangeIsNotLatin1)
{
    EXPECT_EQ(Win::ToUtf8("\x80"), "\xE2\x82\xAC");                   // euro sign
    EXPECT_EQ(Win::ToUtf8("\x93x\x94"), "\xE2\x80\x9Cx\xE2\x80\x9D"); // quotes
    EXPECT_EQ(Win::ToUtf8("\x9F"), "\xC5\xB8");                       // Y with diaeresis
    EXPECT_EQ(Win::ToUtf8("\xB5m \xC5"), "\xC2\xB5m \xC3\x85");       // Latin-1 part
    EXPECT_EQ(Win::FromUtf8("\xE2\x84\xA2"), "\x99");                 // trade mark sign
    // Latin-1 control U+0080 is not the euro sign and has no form here:
    // it keeps its code point in an escape.
    EXPECT_EQ(Win::FromUtf8("\xC2\x80"), "\x81"
                                         "80\x8D");
}

TEST(Charset, NamesOfEveryScriptComeBackUnchanged)
{
    // Regression: characters without a Windows-1252 form became '?', so a
    // file in "pr\u00f3ba_\u0142" or a Cyrillic folder could not be named.
    // They travel as escapes and come back whole; Windows-1252 characters
    // keep their single bytes.
    const struct
    {
        const char* utf8;
        const char* text;
    } cases[] = {
        {"caf\xC3\xA9.tif", "caf\xE9.tif"},
        {"pr\xC3\xB3"
         "ba_\xC5\x82.tif",
         "pr\xF3"
         "ba_\x81"
         "142\x8D.tif"},
        {"\xD0\xB3\xD0\xB5\xD0\xBB", "\x81"
                                     "433\x8D\x81"
                                     "435\x8D\x81"
                                     "43B\x8D"},
        {"\xCE\xB1\xCE\xB2", "\x81"
                             "3B1\x8D\x81"
                             "3B2\x8D"},
        {"\xE4\xB8\xAD/\xE5\x9B\xBE.tif", "\x81"
                                          "4E2D\x8D/\x81"
                                          "56FE\x8D.tif"},
        {"\xF0\x9F\x98\x80!", "\x81"
                              "1F600\x8D!"},
        // U+0081 before text that would read as an escape is escaped itself.
        {"\xC2\x81"
         "AB\xC2\x8D",
         "\x81"
         "81\x8D"
         "AB\x8D"},
        {"\xC2\x81"
         "AB;",
         "\x81"
         "AB;"},
        {"\xC2\x81"
         "x",
         "\x81"
         "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Win::FromUtf8(c.utf8), c.text) << c.utf8;
        EXPECT_EQ(Win::ToUtf8(Win::FromUtf8(c.utf8)), c.utf8) << c.utf8;
    }
    // Text that only looks like a broken escape stays as it is.
    for (const char* text : {"\x81", "\x81\x8D",
                             "\x81"
                             "12",
                             "\x81"
                             "1234567\x8D",
                             "\x81"
                             "ab\x8D",
                             "\x81"
                             "D800\x8D",
                             "\x81"
                             "110000\x8D"})
        EXPECT_EQ(Win::FromUtf8(Win::ToUtf8(text)), text) << text;
}

TEST(Charset, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        all += static_cast<char>(i);
    const std::string utf8 = Win::ToUtf8(all);
    EXPECT_EQ(Win::FromUtf8(utf8), all);
    // The undefined bytes come out as their C1 controls.
    EXPECT_EQ(Win::ToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(Win::FromUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Charset, MalformedUtf8BecomesQuestionMarks)
{
    struct Case
    {
        const char* utf8;
        const char* expected;
    };
    const Case cases[] = {
        {"a\x80z", "a?z"},                 // stray continuation byte
        {"\xC3", "?"},                     // truncated at the end
        {"\xC3z", "?z"},                   // truncated before an ASCII byte
        {"\xC0\xAF", "?"},                 // overlong '/'
        {"\xED\xA0\x80", "?"},             // surrogate
        {"\xF8\x88\x80\x80\x80", "?????"}, // invalid lead byte and its tail
        {"\xC3\xA4\xC3\x9F", "\xE4\xDF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Win::FromUtf8(c.utf8), c.expected) << c.utf8;
}

} // namespace
