// QRL parameter files written and read through the test plug-in's QRL
// pair: layout, value encoding, the check sum as an independent Python
// computation finds it, and the signature as openssl verifies it.
#include "base/persist/file_io.h"
#include "framework/tests/files_test_util.h"
#include "image/tests/access_fixture.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>

using namespace imagetest;

namespace {

// Each test saves a tiny grey image through the plug-in's QRL format into the fixture's temporary
// folder, then looks at the parameter file both as raw bytes and through a second access opened
// for reading. Several tests edit the bytes between the two steps to see what the reader notices.
// Check sums and digests are compared with those of the Python scripts below, so writer and reader
// cannot merely agree with each other. In the signing tests the SigningFolder in scope selects the
// keys, so it must be in place before the file is written or read.
class AccessQRL : public FormatsTest
{
protected:
    // A 4 x 3 grey image as a QRL pair; the header may be adjusted first.
    XERROR Write(const std::string& name, ImageFormatInfo f = Header(4, 3, 8),
                 const PropertyList* properties = nullptr)
    {
        XERROR error = XERR_NONE;
        const std::string file = Path(name);
        // The format is given by name because the extension qrl alone belongs to the built-in
        // entry, not to this plug-in.
        SmartImageFileAccess access(ImageFileAccess::Make(S(file), "Test Raw+QRL", &error, true));
        if (!access) return error;
        access->SetFormatInfo(f);
        if (properties) access->GetPropertyList() = *properties;
        // Header and properties are handed over before Open. If Open fails, the loop below writes
        // no line.
        XERROR e = access->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        std::vector<uint8_t> line(f.GetLineSize(), 7);
        for (int32_t y = 0; y < f.GetHeight() && !e; ++y)
            e = access->WriteLine(line.data());
        // Close is told false even after an error, unlike in the fixture's WriteImage. Its own
        // result counts only if nothing failed earlier, so an error that first shows on closing
        // still reaches the test.
        const XERROR c = access->Close(false);
        return e ? e : c;
    }
    SmartImageFileAccess Read(const std::string& name, XERROR* e)
    {
        // No format is passed, so the file's own "Format" entry has to lead to the plug-in. When
        // Open fails the access is still returned along with the error, which lets a test inspect
        // the header of a rejected file.
        return OpenImage(Path(name), e);
    }
    std::string Text(const std::string& name) { return ReadBytes(Path(name)); }
};

// The check sum of the file as Python computes it: every byte as a signed
// 8-bit value, xor-ed in, rotated left by one, with the eight digits after
// "CRC = " taken as "0".
const char* kChecksum = R"(
import sys, re
data = bytearray(open(sys.argv[1], 'rb').read())
m = re.search(rb'(^|\r\n)CRC = ([0-9A-F]{8})', bytes(data))
start = m.start(2)
stored = data[start:start + 8].decode()
data[start:start + 8] = b'00000000'
c = 0
for b in data:
    v = b - 256 if b > 127 else b
    c ^= v & 0xFFFFFFFF
    c = ((c << 1) | (c >> 31)) & 0xFFFFFFFF
print(stored, '%08X' % c)
)";

TEST_F(AccessQRL, UnsignedFileCarriesAChecksumPythonAgreesWith)
{
    ImageFormatInfo f = Header(4, 3, 16);
    // 12 significant bits in 16-bit pixels: GradLevels must come out as 2^12 = 4096, not 65536.
    f.SetBitsPerSample(12);
    f.SetComment("plate 1");
    f.SetUnit("cpm");
    f.SetXResolution(0.05);
    f.SetYResolution(0.1);
    ASSERT_EQ(Write("plate.qrl", f), XERR_NONE);
    const std::string text = Text("plate.qrl");
    // rfind from position 0 can match only at the very start of the file. The pattern stops before
    // the date's value, which differs from run to run.
    EXPECT_EQ(text.rfind("[Raw Data]\r\nFormat = \"Test Raw+QRL\"\r\nlDate = ", 0), 0u) << text;
    // The line ends belong to the patterns, so "Width = 4" cannot be satisfied by "Width = 40".
    // The last pattern stays open because the program name is not fixed here.
    for (const char* line :
         {"\r\ncomment = \"plate 1\"\r\n", "\r\nUnit = \"cpm\"\r\n", "\r\nWidth = 4\r\n",
          "\r\nHeight = 3\r\n", "\r\nxResolution = 0.05\r\n", "\r\nyResolution = 0.1\r\n",
          "\r\nGradLevels = 4096\r\n", "\r\nRotation = 0\r\n", "\r\nFlipped = 0\r\n",
          "\r\nDigest = \"\"\r\n\r\n[Format Specific]\r\n", "\r\n\r\n[Software]\r\nProgname = \""})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("[Variables]"), std::string::npos) << "no properties, no section";
    EXPECT_EQ(text.find("[Signature]"), std::string::npos);
    const std::string out = Python(m_dir, kChecksum, Path("plate.qrl"));
    // Eight digits, a blank, eight digits and a line end make 18 characters; the recomputed sum
    // therefore starts at 9.
    ASSERT_EQ(out.size(), 18u) << out;
    EXPECT_EQ(out.substr(0, 8), out.substr(9, 8)) << "stored and recomputed check sum: " << out;
    // The sum is computed with zeros in the place of its digits, so this catches a file in which
    // those zeros were never replaced.
    EXPECT_NE(out.substr(0, 8), "00000000");

    // Starting from an error value proves that the read itself reported success.
    XERROR e = XERR_FAILED;
    SmartImageFileAccess a = Read("plate.qrl", &e);
    ASSERT_EQ(e, XERR_NONE);
    const ImageFormatInfo& r = a->GetFormatInfo();
    EXPECT_TRUE(r.GetIsQRL());
    EXPECT_TRUE(r.GetHasCRC());
    EXPECT_TRUE(r.GetProofedCRC());
    EXPECT_TRUE(a->IsVerified());
    EXPECT_EQ(r.GetWidth(), 4);
    EXPECT_EQ(r.GetBitsPerSample(), 12);
    char hex[16];
    // The reader gives the sum without leading zeros, while the file pads it to eight digits:
    // 0012AB34 in the file is 12AB34 here. Passing it through a number drops the padding.
    std::snprintf(hex, sizeof hex, "%X", unsigned(std::stoul(out.substr(0, 8), nullptr, 16)));
    EXPECT_STREQ(a->GetParameterFileDigest().GetStr(), hex);
}

TEST_F(AccessQRL, AChangedByteFailsTheChecksum)
{
    ASSERT_EQ(Write("plate.qrl"), XERR_NONE);
    std::string text = Text("plate.qrl");
    const size_t at = text.find("Width = 4");
    // "Width = " is eight characters long, so this hits the digit and leaves the file's length as
    // it was.
    text[at + 8] = '5';
    WriteBytes(Path("plate.qrl"), text);
    XERROR e = XERR_NONE;
    SmartImageFileAccess a = Read("plate.qrl", &e);
    EXPECT_EQ(e, XERR_CHECKSUM);
    EXPECT_FALSE(a->GetFormatInfo().GetProofedCRC());

    // Without a "CRC" line the file is accepted and reports no check sum.
    std::string plain = Text("plate.qrl");
    // The + 2 takes the line end away too, so no empty line is left. The text still has the
    // altered width, so it is accepted only because there is no sum to compare.
    const size_t crc = plain.find("CRC = ");
    plain.erase(crc, plain.find("\r\n", crc) + 2 - crc);
    WriteBytes(Path("plate.qrl"), plain);
    SmartImageFileAccess b = Read("plate.qrl", &e);
    EXPECT_EQ(e, XERR_NONE);
    EXPECT_FALSE(b->GetFormatInfo().GetHasCRC());
    EXPECT_FALSE(b->IsVerified()) << "a QRL file without check sum or signature";
}

TEST_F(AccessQRL, ACommentMentioningCRCDoesNotBreakTheCheck)
{
    ImageFormatInfo f = Header(4, 3, 8);
    // A search for the bare letters would find this value and could blank out part of the comment
    // instead of the stored digits, giving a different sum.
    f.SetComment("CRC checked by hand");
    ASSERT_EQ(Write("c.qrl", f), XERR_NONE);
    XERROR e = XERR_FAILED;
    SmartImageFileAccess a = Read("c.qrl", &e);
    EXPECT_EQ(e, XERR_NONE);
    EXPECT_TRUE(a->GetFormatInfo().GetProofedCRC());
}

TEST_F(AccessQRL, VariablesAndTheValueEncoding)
{
    // A comment's line break is written as \n and read back as those two
    // characters; a quote as \042; the reader keeps the escapes.
    PropertyList p;
    // Octal escapes have exactly three digits, so in \04212 the quote ends after \042 and 12 is
    // plain text.
    p.AddProperty("Lab", "B \"12\"");
    // The value holds one backslash and a real tab; the file shows the backslash doubled and the
    // tab as \t.
    p.AddProperty("Path", "C:\\data\ttab");
    // Characters above 127 are written in octal as well: F6 is 246, or 3*64 + 6*8 + 6, hence \366.
    p.AddProperty("Sample", "Zw\xF6lf");
    p.AddComment("first\r\nsecond\n");
    ASSERT_EQ(Write("v.qrl", Header(4, 3, 8), &p), XERR_NONE);
    const std::string text = Text("v.qrl");
    EXPECT_NE(text.find("\r\n\r\n[Variables]\r\nLab = \"B \\04212\\042\"\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Path = \"C:\\\\data\\ttab\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("Sample = \"Zw\\366lf\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("Comment = \"first\\r\\nsecond\"\r\n"), std::string::npos)
        << "trailing line ends removed";
    XERROR e = XERR_FAILED;
    SmartImageFileAccess a = Read("v.qrl", &e);
    ASSERT_EQ(e, XERR_NONE);
    const PropertyList& r = a->GetPropertyList();
    // Lab, Path and Sample are counted; the comment is kept apart from them, although it is
    // written in the same section.
    ASSERT_EQ(r.GetCount(), 3);
    EXPECT_STREQ(r[0].GetValue().GetStr(), "B \\04212\\042");
    EXPECT_STREQ(r[2].GetValue().GetStr(), "Zw\\366lf");
    EXPECT_STREQ(r.GetComment().GetStr(), "first\\r\\nsecond");
}

TEST_F(AccessQRL, TurnedImagesWriteTheirSizeAfterTurning)
{
    ImageFormatInfo f = Header(4, 3, 8);
    f.SetRotation(90);
    f.SetFlipped(true);
    // Write still passes three lines of four pixels, the size before turning. Only the size
    // entries in the parameter file are swapped by the 90 degrees.
    ASSERT_EQ(Write("r.qrl", f), XERR_NONE);
    const std::string text = Text("r.qrl");
    EXPECT_NE(text.find("\r\nWidth = 3\r\nHeight = 4\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nRotation = 90\r\nFlipped = 1\r\n"), std::string::npos);
}

TEST_F(AccessQRL, DecodingOfEntryValues)
{
    // A minimal access that lets the test call decodeQRLString directly. No image is opened, so
    // the line methods have nothing to do.
    struct Peer : ImageFileAccess
    {
        XERROR readLine(int32_t, void*) override { return XERR_NONE; }
        XERROR writeLine(const void*) override { return XERR_NONE; }
        SV::String Decode(const char* text, bool decode)
        {
            // decodeQRLString takes a writable buffer, so the literal is copied first.
            std::string copy = text;
            return decodeQRLString(copy.data(), decode);
        }
    };
    SmartImageFileAccess holder(new Peer);
    Peer& p = static_cast<Peer&>(*holder);
    // Blanks before the opening quote and everything after the closing one are dropped. \101 is 64
    // + 1 = 65, the letter A.
    EXPECT_STREQ(p.Decode(" \"a\\\\b\\n\\t\\101\" tail", true).GetStr(), "a\\b\n\tA");
    EXPECT_STREQ(p.Decode("   plain value", false).GetStr(), "plain value");
    EXPECT_STREQ(p.Decode("\"no end", true).GetStr(), "no end");
    // A bad escape uses up three characters like a good one: \9xy becomes a single '?', and
    // decoding goes on at \377.
    EXPECT_STREQ(p.Decode("\"\\001\\9xy\\377\"", true).GetStr(), "??\xFF")
        << "codes below 32 and non-octal digits give '?'";
    EXPECT_STREQ(p.Decode("\"cut \\12", true).GetStr(), "cut ?") << "an escape cut short";
    EXPECT_STREQ(p.Decode("\"\"", true).GetStr(), "");
}

// What the script below finds in a signed file. All members stay empty if its output cannot be
// split.
struct SignatureParts
{
    std::string digest;    // SHA-256 of the stripped lines before the signature
    std::string signature; // hexadecimal
    std::vector<size_t> lineLengths;
};

// The digest as the QRL format defines it, computed by Python.
const char* kSignedDigest = R"(
import sys, hashlib
lines = open(sys.argv[1], 'rb').read().split(b'\r\n')
at = [i for i, l in enumerate(lines) if l.lower().startswith(b'[signature]')][0]
digest = hashlib.sha256(b''.join(l.lstrip(b' \t') for l in lines[:at])).hexdigest()
signature = [l for l in lines[at + 1:] if l]
print(digest, ''.join(l.decode() for l in signature), ' '.join(str(len(l)) for l in signature))
)";

// Splits the script's output at its first two blanks into digest, signature and the list of line
// lengths. With fewer than two blanks the parts come back empty, which the caller's check on the
// signature's length reports.
SignatureParts ParseSigned(const TempDir& dir, const std::string& file)
{
    SignatureParts parts;
    const std::string out = Python(dir, kSignedDigest, file);
    const size_t a = out.find(' ');
    const size_t b = out.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos) return parts;
    parts.digest = out.substr(0, a);
    parts.signature = out.substr(a + 1, b - a - 1);
    std::string lengths = out.substr(b + 1);
    size_t at = 0;
    // Each turn starts on a digit, and stoul stops by itself at the next blank. The loop ends when
    // no blank follows or something other than a digit does, such as the final line end.
    while (at < lengths.size() && std::isdigit(static_cast<unsigned char>(lengths[at]))) {
        parts.lineLengths.push_back(std::stoul(lengths.substr(at)));
        at = lengths.find(' ', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return parts;
}

TEST_F(AccessQRL, SignedFileVerifiesHereAndWithOpenssl)
{
    // A verified image with a digest gets a signature instead of a check
    // sum, in lines of 64 characters; openssl verifies it over the 32 bytes
    // of the digest the format defines; a changed line before the signature
    // clears the verified flag without failing the read.
    filestest::InstallKeys(m_dir.Path(), filestest::TestKeys(0));
    filestest::SigningFolder signing(m_dir.Path());
    ImageFormatInfo f = Header(4, 3, 8);
    f.SetIsVerified(true);
    // 64 hexadecimal digits are the length of a SHA-256 digest. The value is arbitrary; the test
    // only expects it back unchanged.
    f.SetImageDigest(S(std::string(64, 'c')));
    ASSERT_EQ(Write("s.qrl", f), XERR_NONE);
    const std::string text = Text("s.qrl");
    EXPECT_EQ(text.find("CRC"), std::string::npos) << "no check sum in a signed file";
    ASSERT_NE(text.find("\r\n\r\n[Signature]\r\n"), std::string::npos);

    const SignatureParts parts = ParseSigned(m_dir, Path("s.qrl"));
    // 2048 bits are 256 bytes or 512 hexadecimal digits, which fill eight lines of 64.
    ASSERT_EQ(parts.signature.size(), 512u) << "a 2048-bit signature";
    ASSERT_EQ(parts.lineLengths.size(), 8u);
    for (size_t n : parts.lineLengths)
        EXPECT_EQ(n, 64u);
    WriteBytes(Path("digest.bin"), filestest::Unhex(parts.digest));
    WriteBytes(Path("sig.bin"), filestest::Unhex(parts.signature));
    WriteBytes(Path("pub.der"), filestest::Unhex(filestest::TestKeys(0).publicHex.StdString()));
    // With -sha256 openssl hashes digest.bin once more, so the signature covers the hash of the 32
    // raw digest bytes, not of their hexadecimal text or of the file's lines.
    const std::string verdict =
        RunCommand("openssl dgst -sha256 -keyform DER -verify " + Path("pub.der") + " -signature " +
                   Path("sig.bin") + " " + Path("digest.bin"));
    EXPECT_NE(verdict.find("Verified OK"), std::string::npos) << verdict;

    // The inner block releases the access before the file is overwritten below.
    XERROR e = XERR_FAILED;
    {
        SmartImageFileAccess a = Read("s.qrl", &e);
        ASSERT_EQ(e, XERR_NONE);
        EXPECT_TRUE(a->GetFormatInfo().GetIsSigned());
        EXPECT_TRUE(a->GetFormatInfo().GetIsVerified());
        EXPECT_TRUE(a->IsVerified());
        EXPECT_EQ(a->GetParameterFileDigest().StdString(), parts.digest)
            << "the reader's digest is Python's";
        EXPECT_EQ(a->GetFormatInfo().GetImageDigest().StdString(), std::string(64, 'c'));
    }

    std::string changed = text;
    // "Height = " has nine characters, so the digit changes. The line stands before the signature
    // and is thus part of the digest.
    changed[changed.find("Height = 3") + 9] = '2';
    WriteBytes(Path("s.qrl"), changed);
    {
        SmartImageFileAccess a = Read("s.qrl", &e);
        EXPECT_EQ(e, XERR_NONE) << "a broken signature does not fail the read";
        EXPECT_TRUE(a->GetFormatInfo().GetIsSigned());
        EXPECT_FALSE(a->GetFormatInfo().GetIsVerified());
        EXPECT_FALSE(a->IsVerified());
        PropertyList record;
        a->AddProperties(record, ImageFileAccess::PROPERTY_RECORD);
        EXPECT_STREQ(record[record.FindProperty("Signature")].GetValue().GetStr(), "violated");
    }
    // The digest is taken afresh from the changed file, while sig.bin still holds the original
    // signature.
    WriteBytes(Path("digest.bin"), filestest::Unhex(ParseSigned(m_dir, Path("s.qrl")).digest));
    EXPECT_EQ(RunCommand("openssl dgst -sha256 -keyform DER -verify " + Path("pub.der") +
                         " -signature " + Path("sig.bin") + " " + Path("digest.bin"))
                  .find("Verified OK"),
              std::string::npos)
        << "openssl refuses the changed file too";
}

TEST_F(AccessQRL, ANewInstallationGetsItsKeyPairOnTheFirstSignedSave)
{
    // Regression: without a key pair the file to be signed was written with
    // neither check sum nor signature and the save reported success.
    const std::string folder = Path("fresh-keys");
    // The test neither creates this folder nor puts keys into it; both must come about by the time
    // the save is done.
    filestest::SigningFolder signing(folder);
    ImageFormatInfo f = Header(4, 3, 8);
    f.SetIsVerified(true);
    f.SetImageDigest(S(std::string(64, 'e')));
    ASSERT_EQ(Write("n.qrl", f), XERR_NONE);
    EXPECT_FALSE(ReadBytes(folder + "/signing.pub").empty()) << "a key pair was made";
    EXPECT_NE(Text("n.qrl").find("\r\n[Signature]\r\n"), std::string::npos);
    XERROR e = XERR_FAILED;
    SmartImageFileAccess a = Read("n.qrl", &e);
    ASSERT_EQ(e, XERR_NONE);
    EXPECT_TRUE(a->GetFormatInfo().GetIsSigned());
    // Reading the file back as verified shows that the new public key fits the private key that
    // signed.
    EXPECT_TRUE(a->GetFormatInfo().GetIsVerified());
}

TEST_F(AccessQRL, AnUnusableKeyFailsTheSaveWithAMessage)
{
    // A key file others may read gives no signer: the save fails with a
    // message saying why, and no unprotected file claiming a digest stays.
    const std::string folder = Path("open-keys");
    // The folder itself is private, so the 0644 of the key file is the only reason for refusal.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    filestest::InstallKeys(folder, filestest::TestKeys(0), {}, 0644);
    filestest::SigningFolder signing(folder);
    std::vector<std::string> messages;
    SV::DialogTestHook::Answers answers;
    // The hook answers the message box with OK, so the test does not wait for a user. The list is
    // declared before the hook and so outlives the lambda that refers to it.
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return short(SV::RET_OK);
    });
    ImageFormatInfo f = Header(4, 3, 8);
    f.SetIsVerified(true);
    f.SetImageDigest(S(std::string(64, 'f')));
    EXPECT_EQ(Write("u.qrl", f), XERR_WRITE);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().find("cannot be saved signed"), std::string::npos)
        << messages.front();
    const std::string text = Text("u.qrl");
    // Either nothing is left, or what is left carries a signature or a check sum.
    EXPECT_TRUE(text.empty() || text.find("[Signature]") != std::string::npos ||
                text.find("CRC = ") != std::string::npos)
        << "an unprotected file was left: " << text;
}

TEST_F(AccessQRL, ManySignatureLinesReadInLinearTime)
{
    // Regression: a file with 100,000 signature lines took 23 seconds to
    // open. The reader stays linear in its input: such a file is read in
    // moments and answers as signed but not verified.
    ASSERT_EQ(Write("long.qrl"), XERR_NONE);
    std::string text = Text("long.qrl") + "\r\n[Signature]\r\n";
    // Every line is well-formed, one hexadecimal digit repeated 64 times, so the reader cannot
    // give up early on bad characters. The section comes to 6.6 million bytes.
    for (int i = 0; i < 100000; ++i)
        text += std::string(64, "0123456789ABCDEF"[i % 16]) + "\r\n";
    WriteBytes(Path("long.qrl"), text);
    XERROR e = XERR_FAILED;
    // Processor time, not wall time: a loaded test machine must not fail it.
    const std::clock_t start = std::clock();
    SmartImageFileAccess a = Read("long.qrl", &e);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    // The error code is left unchecked; what matters is the header's flags and the time.
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->GetFormatInfo().GetIsSigned());
    EXPECT_FALSE(a->GetFormatInfo().GetIsVerified());
    EXPECT_LT(seconds, 5.0) << "100,000 signature lines must not take long";
}

TEST_F(AccessQRL, AFileSignedWithAnotherKeyDoesNotVerify)
{
    // The file is signed with key pair 1 inside the block. Ending the block gives up that signing
    // folder before the one with pair 0 takes its place.
    filestest::InstallKeys(m_dir.Path(), filestest::TestKeys(1));
    {
        filestest::SigningFolder signing(m_dir.Path());
        ImageFormatInfo f = Header(4, 3, 8);
        f.SetIsVerified(true);
        f.SetImageDigest(S(std::string(64, 'd')));
        ASSERT_EQ(Write("k.qrl", f), XERR_NONE);
    }
    TempDir other;
    filestest::InstallKeys(other.Path(), filestest::TestKeys(0));
    filestest::SigningFolder signing(other.Path());
    XERROR e = XERR_FAILED;
    SmartImageFileAccess a = Read("k.qrl", &e);
    // A foreign signature is no read error: the image opens and counts as signed, and only the
    // verified flag stays off.
    ASSERT_EQ(e, XERR_NONE);
    EXPECT_TRUE(a->GetFormatInfo().GetIsSigned());
    EXPECT_FALSE(a->GetFormatInfo().GetIsVerified()) << "not this installation's key";
}

} // namespace
