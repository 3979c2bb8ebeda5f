// Property lists: adding under the add modes, the text form and its parsing,
// clean-up, and signing.
#include "base/persist/property_list.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/vexa_crypto.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

namespace {

// Turns each byte into two upper-case digits, high half first, so the byte 0x3A becomes "3A". The
// loop variable is unsigned char because a plain char may be negative from 0x80 up, and the shift
// would then index before the digit table.
std::string Hex(const std::string& bytes)
{
    const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// CreateSigner and CreateVerifier take the DER key as hexadecimal text, so the binary key file is
// read whole and converted here. file is a bare name inside the test data folder.
std::string KeyHex(const char* file)
{
    return Hex(ReadBytes(VexaTest::SourceDir() + "/base/persist/tests/data/" + file));
}

} // namespace

TEST(PropertyList, AddModes)
{
    // Each mode's effect on an existing "size" property (names compared
    // without case).
    struct Case
    {
        PropertyList::ADDMODE mode;
        const char* added;
        int count;
        const char* value;
        unsigned short type;
    };
    // count and value are checked after the second add, and value is that of entry 0. ADD_APPEND,
    // and ADD_IFDIFFERENT with "7", still expect "5" there because the new entry goes behind it.
    const Case cases[] = {
        {PropertyList::ADD_APPEND, "7", 2, "5", 0},
        {PropertyList::ADD_REPLACE, "7", 1, "7", 0},
        {PropertyList::ADD_IFEMPTY, "7", 1, "5", 0},
        {PropertyList::ADD_LINE, "7", 1, "5\r\n7", 4},
        {PropertyList::ADD_IFDIFFERENT, "5", 1, "5", 0},
        {PropertyList::ADD_IFDIFFERENT, "7", 2, "5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        PropertyList list("Image");
        list.AddProperty("size", "5\n");
        EXPECT_EQ(list[0].GetType(), 4) << "a value with a line end is multi-line";
        // Value and type go back to a single-line "5" so that each mode starts from the same entry
        // and the type 4 expected for ADD_LINE can come only from that mode.
        list[0].SetValue("5");
        list[0].SetType(0);
        list.AddProperty("Size", c.added, 0, c.mode);
        EXPECT_EQ(list.GetCount(), c.count);
        EXPECT_EQ(list[0].GetValue(), c.value);
        EXPECT_EQ(list[0].GetType(), c.type);
    }
    PropertyList list;
    list.AddProperty("", "");
    EXPECT_EQ(list[0].GetType(), Property::SEPARATOR);
    EXPECT_EQ(list.FindProperty("none"), PropertyList::npos);
    EXPECT_EQ(list.GetProperty("none"), "");
}

TEST(PropertyList, SeparatorsAndCleanUp)
{
    PropertyList list;
    list.AddSeparator();
    EXPECT_EQ(list.GetCount(), 0) << "no separator on an empty list";
    list.AddTitle("Scan");
    list.AddSeparator();
    // A separator directly behind another is dropped: the title and two calls give 2 entries, not
    // 3.
    list.AddSeparator();
    EXPECT_EQ(list.GetCount(), 2);
    list.AddProperty("a", "");
    list.Resize(6); // two more separators
    list.AddProperty("b", "1");
    list.FreeEmptyProperties();
    ASSERT_EQ(list.GetCount(), 2) << "title and empty property go, one separator stays";
    EXPECT_EQ(list[0].GetType(), Property::SEPARATOR);
    EXPECT_EQ(list[1].GetName(), "b");
}

TEST(PropertyList, TextForm)
{
    PropertyList list("Image");
    list.AddProperty("Size", "5");
    list.AddSeparator();
    list.AddComment("c");
    // Entries are joined by line ends with none after the last. The separator is an empty entry,
    // which gives the two line ends in a row.
    EXPECT_EQ(list.GetString(), "Image\r\nSize: 5\r\n\r\nComment: c");
    // 40 characters exceed one signature line: 32 go on the first and the remaining 8 on the
    // second.
    list.SetSignature(SV::String(std::string(40, 'a')));
    EXPECT_EQ(list.GetString().StdString(), "Image\r\nSize: 5\r\n\r\nComment: c\r\nSignature:\r\n" +
                                                std::string(32, 'a') + "\r\n" +
                                                std::string(8, 'a'));

    PropertyList back("Image");
    // The identification matches the first line, so names the list does not hold are added. The
    // result counts Size alone, not the comment or the signature, whose two lines are joined
    // again.
    EXPECT_EQ(back.ParseString(list.GetString()), 1);
    EXPECT_EQ(back.GetProperty("size"), "5");
    EXPECT_EQ(back.GetComment(), "c");
    EXPECT_EQ(back.GetSignature(), SV::String(std::string(40, 'a')));
}

TEST(PropertyList, ParseDialects)
{
    PropertyList semi("Image");
    EXPECT_EQ(semi.ParseString("Image\na=1;b=2"), 2) << "split at ';' when it gives more pieces";
    EXPECT_EQ(semi.GetProperty("a"), "1");
    EXPECT_EQ(semi.GetProperty("b"), "2");

    PropertyList lines("Id");
    // Time and x are the two counted. Notes goes to the comment, as does the line without ':' or
    // '=', and its text comes first although it stands later in the input.
    EXPECT_EQ(lines.ParseString("Id\r\nTime: 12:30\r\nfree text\r\n\r\nx = 3\r\nNotes= n1"), 2);
    EXPECT_EQ(lines.GetProperty("Time"), "12:30") << "several ':' split at the first";
    EXPECT_EQ(lines.GetProperty("x"), "3");
    EXPECT_EQ(lines.GetComment(), "n1\r\nfree text");

    // Without the identification only existing properties are updated.
    PropertyList update;
    update.AddProperty("Gain", "1");
    // Gain is the one name the list holds, so the result is 1, and Other and New are ignored.
    EXPECT_EQ(update.ParseString("Other: 9\nGain: 4\nNew: 2"), 1);
    EXPECT_EQ(update.GetCount(), 1);
    EXPECT_EQ(update.GetProperty("Gain"), "4");
}

TEST(PropertyList, ArrangeDuplicates)
{
    PropertyList list;
    list.AddProperty("a", "1");
    list.AddProperty("d", "1");
    list.AddProperty("b", "2");
    list.AddProperty("d", "2");
    // a and b occur once and keep their order in front. Both d entries follow behind a nameless
    // entry, so four entries become five.
    list.ArrangeDuplicates();
    ASSERT_EQ(list.GetCount(), 5);
    const char* names[] = {"a", "b", "", "d", "d"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list[i].GetName(), names[i]) << i;
}

TEST(PropertyList, SignatureCoversNamesValuesAndComment)
{
    // A changed value or comment fails verification; the identification and
    // the types are not covered (stored lists rely on this coverage).
    auto signer = VexaCrypto::CreateSigner(KeyHex("test_rsa17_private.der").c_str());
    auto verifier = VexaCrypto::CreateVerifier(KeyHex("test_rsa17_public.der").c_str());
    ASSERT_TRUE(signer && verifier);
    PropertyList list("Image");
    list.AddProperty("Size", "5");
    list.AddComment("c");
    EXPECT_FALSE(list.Verify(*verifier)) << "unsigned";
    list.Sign(*signer);
    EXPECT_TRUE(list.HasSignature());
    EXPECT_TRUE(list.Verify(*verifier));
    list.SetIdentification("Other");
    list[0].SetType(4);
    EXPECT_TRUE(list.Verify(*verifier));
    list[0].SetValue("6");
    EXPECT_FALSE(list.Verify(*verifier));
    // Back to the signed value, so that the changed comment is the one difference left for the
    // last check.
    list[0].SetValue("5");
    list.SetComment("d");
    EXPECT_FALSE(list.Verify(*verifier));
}
