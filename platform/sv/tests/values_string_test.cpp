// SV::String: tokens, case, search and replace, numbers, line ends, edges.
#include "platform/sv/sv_string.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using SV::String;

namespace {

// Reads the tokens one by one by index, up to the count the string itself reports. An empty text
// reports 0, so the loop does not run and the list stays empty.
std::vector<std::string> Tokens(const String& s, char sep)
{
    std::vector<std::string> out;
    for (uint16_t i = 0; i < s.GetTokenCount(sep); ++i)
        out.push_back(s.GetToken(i, sep).GetStr());
    return out;
}

} // namespace

// Every separator ends a token: doubled separators give empty tokens, an
// empty text has none, a missing token is empty.
TEST(ValuesString, TokensEverySeparatorEndsAToken)
{
    // The count is the number of separators plus one, except for the empty text, which has 0. A
    // single blank therefore gives two empty tokens, and "1.5 2.5" split at the dot keeps the
    // blank inside "5 2".
    struct Case
    {
        const char* text;
        char sep;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", ' ', {}},
        {"abc", ' ', {"abc"}},
        {"a b", ' ', {"a", "b"}},
        {"a  b", ' ', {"a", "", "b"}},
        {" a", ' ', {"", "a"}},
        {"a ", ' ', {"a", ""}},
        {" ", ' ', {"", ""}},
        {"1.5 2.5", '.', {"1", "5 2", "5"}},
        {"l1\nl2\n", '\n', {"l1", "l2", ""}},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.GetTokenCount(c.sep), c.tokens.size()) << '"' << c.text << '"';
        EXPECT_EQ(Tokens(s, c.sep), c.tokens) << '"' << c.text << '"';
        EXPECT_EQ(s.GetToken(static_cast<uint16_t>(c.tokens.size()), c.sep), "")
            << "a token past the last must be empty: \"" << c.text << '"';
    }
    EXPECT_EQ(String("a b").GetToken(60000, ' '), "");
}

// Case follows the fixed Windows-1252 table, not the C library's locale.
TEST(ValuesString, CaseTableAndCaseInsensitiveCompare)
{
    // The pairs have no common distance: 0xE0 and 0xC0 are 0x20 apart, 0x9A and 0x8A only 0x10,
    // and 0xFF pairs with 0x9F. A fixed offset would also wrongly pair 0xF7 with 0xD7.
    String lower("az\xE0\xFE\xF7\x9A\x9C\x9E\xFF\xDF\xB5");
    String upper("AZ\xC0\xDE\xF7\x8A\x8C\x8E\x9F\xDF\xB5");
    EXPECT_EQ(lower.Upper(), upper) << "0xF7 (division sign), sharp s and micro stay";
    EXPECT_EQ(upper.Lower(), lower);
    EXPECT_EQ(lower.ICompare(upper), SV::COMPARE_EQUAL);
    EXPECT_EQ(String("\xD7").ICompare(String("\xF7")), SV::COMPARE_LESS)
        << "multiplication and division signs are no case pair";

    EXPECT_EQ(String("abc").ICompare(String("ABD")), SV::COMPARE_LESS);
    EXPECT_EQ(String("abcd").ICompare(String("ABC")), SV::COMPARE_GREATER);
    // The third argument limits the comparison to the first three characters, so the differing
    // tails are not looked at.
    EXPECT_EQ(String("abcd").ICompare(String("ABCx"), 3), SV::COMPARE_EQUAL);
    // 0xE9 is 233 and 'z' is 122; compared as signed chars 0xE9 would be -23 and sort first.
    EXPECT_EQ(String("\xE9").Compare(String("z")), SV::COMPARE_GREATER) << "bytes compare unsigned";
    EXPECT_EQ(String("<not used>").Match(String("<not used>")), SV::STRING_MATCH);
    // Match returns the index of the first difference, here the 'u' against 'U' at 5, so case
    // counts. STRING_MATCH needs both texts equal to the end; a mere prefix is not enough.
    EXPECT_EQ(String("<not used>").Match(String("<not Used>")), 5);
    EXPECT_NE(String("<not").Match(String("<not used>")), SV::STRING_MATCH);
}

TEST(ValuesString, SearchReplaceAndErase)
{
    String s("one two one");
    EXPECT_EQ(s.Search("one"), 0);
    // The second argument is the index to start from, so the occurrence at 0 is passed over.
    EXPECT_EQ(s.Search("one", 1), 8);
    EXPECT_EQ(s.Search('x'), SV::STRING_NOTFOUND);
    EXPECT_EQ(s.Search(""), SV::STRING_NOTFOUND);
    EXPECT_EQ(s.SearchAndReplace(String("one"), String("1")), 0);
    EXPECT_EQ(s, "1 two one") << "only the first occurrence is replaced";
    // This returns the number of replacements, where SearchAndReplace returns the position. The
    // search must go on behind the inserted text, or the new "oo" would be found again without
    // end.
    EXPECT_EQ(s.SearchAndReplaceAll(String("o"), String("oo")), 2);
    EXPECT_EQ(s, "1 twoo oone");

    String t("xxabxx");
    EXPECT_EQ(String(t).EraseLeadingChars('x'), "abxx");
    EXPECT_EQ(String(t).EraseTrailingChars('x'), "xxab");
    EXPECT_EQ(String("xxx").EraseLeadingChars('x'), "");
    EXPECT_EQ(String("xxx").EraseTrailingChars('x'), "");

    EXPECT_EQ(String("abcdef").Copy(2, 2), "cd");
    EXPECT_EQ(String("abcdef").Copy(10), "");
    // Without a count, Erase removes everything from the index to the end.
    EXPECT_EQ(String("abcdef").Erase(4), "abcd");
    EXPECT_EQ(String("abc").Insert(String("XY"), 1), "aXYbc");
    // An index past the end appends instead of failing.
    EXPECT_EQ(String("abc").Insert(String("XY"), 99), "abcXY");
    EXPECT_EQ(String("abc").GetChar(3), '\0');
}

// Conversions to numbers read a leading number; garbage gives 0, values out
// of range are clamped.
TEST(ValuesString, NumberConversions)
{
    // Leading blanks are skipped, one sign is accepted and reading stops at the first character
    // that is no digit. A sign without digits gives 0.
    struct Case
    {
        const char* text;
        int32_t asLong;
        // The short is clamped and not cut to its low 16 bits: 70000 gives 32767, where cutting
        // would give 4464.
        short asShort;
    } cases[] = {
        {"42", 42, 42},
        {"  -17", -17, -17},
        {"+5", 5, 5},
        {"12abc", 12, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"70000", 70000, 32767},
        {"-70000", -70000, -32768},
        {"99999999999", INT32_MAX, 32767},
        {"-2147483648", INT32_MIN, -32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.text).ToLong(), c.asLong) << '"' << c.text << '"';
        EXPECT_EQ(String(c.text).ToShort(), c.asShort) << '"' << c.text << '"';
    }
    EXPECT_EQ(String(-32768L), "-32768");
    EXPECT_EQ(String(static_cast<short>(-5)), "-5");
    EXPECT_EQ(String(4294967295UL), "4294967295");
    EXPECT_EQ(String(-2147483648L), "-2147483648");
}

// Sets 1 and 9 are both Windows-1252: conversion keeps every byte.
TEST(ValuesString, CharsetConversionKeepsBytes)
{
    std::string all;
    // The counter is an int because an 8-bit one could never reach 256. NUL is left out, so the
    // text holds the 255 other byte values.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    String s(all);
    // Convert runs on a temporary copy, so s stays the untouched reference for both directions.
    EXPECT_EQ(String(s).Convert(SV::CHARSET_SYSTEM, SV::CHARSET_ANSI), s);
    EXPECT_EQ(String(s).Convert(SV::CHARSET_ANSI, SV::CHARSET_SYSTEM), s);
}

TEST(ValuesString, ConvertLineEnd)
{
    // CR followed by LF is one line end, but LF followed by CR is two, so "a\n\r" becomes "a\n\n".
    // Two equal ends in a row stay two, which keeps blank lines.
    struct Case
    {
        const char* text;
        SV::LineEnd to;
        const char* result;
    } cases[] = {
        {"a\r\nb\rc\nd", SV::LINEEND_LF, "a\nb\nc\nd"},
        {"a\r\nb\rc\nd", SV::LINEEND_CRLF, "a\r\nb\r\nc\r\nd"},
        {"a\n\nb", SV::LINEEND_CR, "a\r\rb"},
        {"a\n\r", SV::LINEEND_LF, "a\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(c.text).ConvertLineEnd(c.to), c.result);
    EXPECT_EQ(String("x\r\n").ConvertLineEnd(), "x\n") << "the platform's line end is LF";
}

// Texts meet the operating system and Qt in UTF-8; 0x80-0x9F are the code
// page's typographic characters, not Latin-1 controls.
TEST(ValuesString, Utf8AndQtEdges)
{
    String s("\x80 \xE4\xB5");
    // 0x80 is the euro sign, U+20AC, and takes three bytes in UTF-8; 0xE4 and 0xB5 have the same
    // code in Latin-1 and take two.
    EXPECT_EQ(s.ToUtf8(), "\xE2\x82\xAC \xC3\xA4\xC2\xB5");
    EXPECT_EQ(String::FromUtf8(s.ToUtf8()), s);
    QString q = s.ToQString();
    EXPECT_EQ(q, QString::fromUtf8("\xE2\x82\xAC \xC3\xA4\xC2\xB5"));
    EXPECT_EQ(String::FromQString(q), s);
    // U+20BD has no byte in the code page, so its four hex digits are stored between the bytes
    // 0x81 and 0x8D. The literal is split because "\x81" would otherwise take the following digits
    // into the escape.
    EXPECT_EQ(String::FromUtf8("\xE2\x82\xBD"), "\x81"
                                                "20BD\x8D")
        << "no Windows-1252 form";
    EXPECT_EQ(String::FromUtf8("\xE2\x82\xBD").ToUtf8(), "\xE2\x82\xBD") << "kept in an escape";
}

// A text is limited to 65535 characters; growing beyond keeps the first ones.
TEST(ValuesString, SixteenBitLength)
{
    String s;
    s.Fill(65000, 'a');
    // 65000 + 1000 exceeds the limit of 65535 by 465, so only 535 of the b's are kept and the last
    // one sits at index 65534.
    s += String(std::string(1000, 'b'));
    EXPECT_EQ(s.Len(), SV::STRING_MAXLEN);
    EXPECT_EQ(s.GetChar(64999), 'a');
    EXPECT_EQ(s.GetChar(65534), 'b');
    // The constructor has the same limit; a length cut to 16 bits would be 70000 - 65536 = 4464.
    EXPECT_EQ(String(std::string(70000, 'c')).Len(), SV::STRING_MAXLEN);
    String embedded("a\0b", 3);
    EXPECT_EQ(embedded.Len(), 3) << "a given length keeps NUL bytes";
}
