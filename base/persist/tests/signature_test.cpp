// Digests, RSA signatures and signature blocks, checked against the openssl
// and coreutils programs rather than only against this code.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/message_digest.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/vexa_crypto.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

const std::string kData = VexaTest::SourceDir() + "/base/persist/tests/data/";

std::string Hex(const std::string& bytes, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// What an outside program says (for comparison with ours).
std::string Output(const std::vector<std::string>& args)
{
    const VexaTest::ProgramResult r = VexaTest::RunProgram(args);
    EXPECT_EQ(r.exitCode, 0) << r;
    return r.output;
}

// Key text as the key suppliers hand it over: upper-case hex of the DER.
SV::String KeyText(const char* file)
{
    return SV::String(std::string_view(Hex(ReadBytes(kData + file), true)));
}

std::unique_ptr<MessageSigner> Signer(const char* file = "test_rsa17_private.der")
{
    return VexaCrypto::CreateSigner(VexaCrypto::TextKeyServer(KeyText(file)));
}

std::unique_ptr<MessageVerifier> Verifier(const char* file = "test_rsa17_public.der")
{
    return VexaCrypto::CreateVerifier(VexaCrypto::TextKeyServer(KeyText(file)));
}

SV::String Sha256(const std::string& bytes)
{
    std::unique_ptr<MessageDigest> d(MessageDigest::CreateSHA256());
    d->Update(bytes.data(), uint32_t(bytes.size()));
    return d->GetDigest();
}

struct Doc : XLoadData
{
    int32_t values[3] = {1, 2, 3};
    SV::String text = "signed";
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1, values, 3);
        l->Registrate(2, &text);
    }
};

// Writes a signable file and signs it `times` times.
void WriteSigned(const std::string& path, int times)
{
    Doc doc;
    XLoader w(path.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr,
              XLOADER_BACKUP | XLOADER_SIGNABLE);
    ASSERT_EQ(w.Write(&doc), XERR_NONE);
    auto signer = Signer();
    ASSERT_TRUE(signer);
    for (int i = 0; i < times; ++i)
        ASSERT_EQ(w.Sign("Vexa", *signer), XERR_NONE);
    ASSERT_EQ(w.Close(), XERR_NONE);
}

uint32_t U32At(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t U16At(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The newest block of a signed file, parsed by hand.
struct Block
{
    uint32_t offset = 0, previous = 0;
    std::string signer, signatureHex;
    size_t signedEnd = 0; // first byte of the signature text item
};

Block NewestBlock(const std::string& file)
{
    Block b;
    b.offset = U32At(file, 8);
    size_t p = b.offset;
    EXPECT_EQ(U16At(file, p), 1) << "block version";
    b.previous = U32At(file, p + 2);
    uint16_t n = U16At(file, p + 6);
    b.signer = file.substr(p + 8, n);
    b.signedEnd = p + 8 + n + 12;
    uint16_t m = U16At(file, b.signedEnd);
    b.signatureHex = file.substr(b.signedEnd + 2, m);
    return b;
}

bool VerifyFile(const std::string& path)
{
    XLoader r(path.c_str(), XLOAD_LOAD);
    auto verifier = Verifier();
    return verifier && r.HasSignature() && r.Verify(*verifier) == 1;
}

} // namespace

TEST(Digest, MatchesCoreutils)
{
    // Our SHA-256 and MD5 texts equal those of sha256sum and md5sum.
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 7);
    WriteBytes(dir / "f", bytes);
    std::unique_ptr<MessageDigest> md5(MessageDigest::CreateMD5());
    md5->Update(bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(std::string(Sha256(bytes).GetStr()), Output({"sha256sum", dir / "f"}).substr(0, 64));
    EXPECT_EQ(std::string(md5->GetDigest().GetStr()), Output({"md5sum", dir / "f"}).substr(0, 32));
    EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Signature, KeyTextsThatAreNotKeysGiveNoSigner)
{
    // Bad hexadecimal (which a lenient decoder would skip), bad DER and the
    // wrong kind of key give an empty pointer, never a half-made signer.
    std::string good = Hex(ReadBytes(kData + "test_rsa17_private.der"), true);
    const std::string bad[] = {"",
                               "zz",
                               "ABC",
                               good.substr(0, 100) + " " + good.substr(100),
                               good.substr(0, good.size() - 2),
                               "3003020100",
                               Hex(ReadBytes(kData + "test_rsa17_public.der"), true)};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_FALSE(VexaCrypto::CreateSigner(text.c_str()));
    }
    EXPECT_FALSE(VexaCrypto::CreateVerifier("00zz"));
    EXPECT_FALSE(VexaCrypto::CreateVerifier(good.c_str())) << "a private key is no public key";
    EXPECT_EQ(ReadBytes(kData + "test_rsa17_public.der").size(), 292u);
}

TEST(Signature, SignsAndVerifiesWithBothExponents)
{
    // Keys with public exponent 17 (292-byte key) and 65537 (294 bytes) work;
    // a wrong digest, a signature of the wrong length or with a stray
    // character verifies false.
    for (const char* kind : {"test_rsa17", "test_rsa65537"}) {
        SCOPED_TRACE(kind);
        auto signer = Signer((std::string(kind) + "_private.der").c_str());
        auto verifier = Verifier((std::string(kind) + "_public.der").c_str());
        ASSERT_TRUE(signer);
        ASSERT_TRUE(verifier);
        SV::String digest = Sha256("message");
        SV::String sig = signer->Sign(digest);
        ASSERT_EQ(sig.Len(), 512);
        EXPECT_EQ(sig, SV::String(sig).ToLower());
        EXPECT_TRUE(verifier->Verify(digest, sig));
        EXPECT_FALSE(verifier->Verify(Sha256("messagf"), sig));
        EXPECT_FALSE(verifier->Verify(digest, sig.Copy(0, 510)));
        SV::String stray = sig;
        stray.Insert(':', 100);
        EXPECT_FALSE(verifier->Verify(digest, stray));
        EXPECT_FALSE(verifier->Verify(digest, SV::String()));
    }
}

TEST(Signature, FileSignatureVerifiesWithOpenssl)
{
    // The signature of a block is RSASSA-PKCS1-v1_5/SHA-256 over the binary
    // SHA-256 digest of the bytes from the first entry up to the signature
    // text item: openssl accepts it, and openssl's signature over the same
    // digest is ours byte for byte.
    TempDir dir;
    std::string path = dir / "s.vdx";
    WriteSigned(path, 1);
    std::string file = ReadBytes(path);
    Block block = NewestBlock(file);
    EXPECT_EQ(block.signer, "Vexa");
    WriteBytes(dir / "range", file.substr(12, block.signedEnd - 12));
    Output({"openssl", "dgst", "-sha256", "-binary", "-out", dir / "digest", dir / "range"});
    ASSERT_EQ(ReadBytes(dir / "digest").size(), 32u);
    WriteBytes(dir / "sig", Unhex(block.signatureHex));
    std::string verdict =
        Output({"openssl", "dgst", "-sha256", "-keyform", "DER", "-verify",
                kData + "test_rsa17_public.der", "-signature", dir / "sig", dir / "digest"});
    EXPECT_NE(verdict.find("Verified OK"), std::string::npos) << verdict;

    Output({"openssl", "dgst", "-sha256", "-keyform", "DER", "-sign",
            kData + "test_rsa17_private.der", "-out", dir / "theirs", dir / "digest"});
    std::string theirs = ReadBytes(dir / "theirs");
    ASSERT_EQ(theirs.size(), 256u);
    EXPECT_EQ(Hex(theirs, false), block.signatureHex);
    auto verifier = Verifier();
    EXPECT_TRUE(
        verifier->Verify(SV::String(std::string_view(Hex(ReadBytes(dir / "digest"), false))),
                         SV::String(std::string_view(Hex(theirs, false)))));
}

TEST(Signature, BlocksChainAndOnlyTheNewestIsChecked)
{
    // The header points to the newest block; the first block's previous
    // field is 0, the second names the first.
    TempDir dir;
    std::string one = dir / "one.vdx", two = dir / "two.vdx";
    WriteSigned(one, 1);
    WriteSigned(two, 2);
    std::string f1 = ReadBytes(one), f2 = ReadBytes(two);
    Block b1 = NewestBlock(f1);
    Block b2 = NewestBlock(f2);
    EXPECT_EQ(U16At(f1, 2), 12) << "signable files are version 12";
    EXPECT_EQ(b1.previous, 0u);
    EXPECT_EQ(b1.offset, f1.size() - (b1.signedEnd + 2 + 512 - b1.offset))
        << "the block sits behind the list's end entry";
    EXPECT_EQ(b2.previous, b1.offset);
    EXPECT_TRUE(VerifyFile(one));
    EXPECT_TRUE(VerifyFile(two));

    // Damage the first block of the twice-signed file: the newest block
    // covers it, so verification fails.
    f2[b1.offset + 8] ^= 1;
    WriteBytes(two, f2);
    EXPECT_FALSE(VerifyFile(two));
}

TEST(Signature, ChangedByteFailsVerification)
{
    TempDir dir;
    std::string path = dir / "t.vdx";
    WriteSigned(path, 1);
    std::string file = ReadBytes(path);
    file[24 + 2] ^= 0x01; // a value of the first entry
    WriteBytes(path, file);
    EXPECT_FALSE(VerifyFile(path));
    // The data still read; the caller decides what a failed check means.
    Doc doc;
    XLoader r(path.c_str(), XLOAD_LOAD);
    EXPECT_EQ(r.Read(&doc), XERR_NONE);
}

TEST(Signature, OnlySignableSavesAreSigned)
{
    // A loader opened for reading or without flag 0x10 refuses with 10 and
    // leaves the file as it is.
    TempDir dir;
    std::string path = dir / "p.vdx";
    auto signer = Signer();
    {
        Doc doc;
        XLoader w(path.c_str(), XLOAD_SAVE);
        (void)w.Write(&doc);
        EXPECT_EQ(w.Sign("Vexa", *signer), XERR_WRITE);
        EXPECT_EQ(w.Close(), XERR_NONE);
    }
    EXPECT_EQ(U32At(ReadBytes(path), 8), 0u) << "no signature block";
    WriteSigned(path, 1);
    std::string before = ReadBytes(path);
    {
        XLoader r(path.c_str(), XLOAD_LOAD);
        EXPECT_EQ(r.Sign("Vexa", *signer), XERR_WRITE);
    }
    EXPECT_EQ(ReadBytes(path), before);
}
