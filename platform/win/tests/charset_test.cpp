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
    // Latin-1 control U+0080 is not the euro sign and has no form here.
    EXPECT_EQ(Win::FromUtf8("\xC2\x80"), "?");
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

TEST(Charset, UnmappableAndMalformedUtf8BecomeQuestionMarks)
{
    struct Case
    {
        const char* utf8;
        const char* expected;
    };
    const Case cases[] = {
        {"\xE4\xB8\xAD", "?"},             // CJK character
        {"\xF0\x9F\x98\x80!", "?!"},       // outside the BMP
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
