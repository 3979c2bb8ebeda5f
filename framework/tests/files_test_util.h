#pragma once
// Helpers of the open and save tests: a fresh folder per test, a key pair
// made once per test process and installed as the signing settings of a
// folder, an evaluation of one study with one counting part, and the
// pieces of a signature block read by hand.

#include "base/audit_trail_info.h"
#include "base/persist/load_list.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/files/signing_keys.h"

#include "testing/run_program.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace filestest {

// A fresh folder per test under HOME (testing/temp_folder.h).
class Folder : public VexaTest::TempFolder
{
public:
    Folder() : VexaTest::TempFolder(std::getenv("HOME"), "files-test") {}
};

inline SV::String S(const std::string& text)
{
    return SV::String(std::string_view(text));
}

inline std::string Bytes(const std::string& path)
{
    return VexaTest::ReadFile(path);
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    VexaTest::WriteFile(path, bytes);
}

inline bool Exists(const std::string& path)
{
    return VexaTest::Exists(path);
}

inline unsigned Mode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0xFFFFu;
}

inline std::string Unhex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

struct KeyPair
{
    SV::String privateHex;
    SV::String publicHex;
};

// Key pairs made once per test process (key generation takes a while).
inline const KeyPair& TestKeys(int which = 0)
{
    static KeyPair pairs[3];
    KeyPair& pair = pairs[unsigned(which) % 3];
    if (pair.privateHex.IsEmpty()) SigningKeys::GenerateKeyPair(pair.privateHex, pair.publicHex);
    return pair;
}

// Writes the signing settings of a folder: the private key (mode 0600),
// the public key beside it, and further trusted public keys.
inline void InstallKeys(const std::string& folder, const KeyPair& pair,
                        const std::vector<SV::String>& trusted = {}, unsigned mode = 0600)
{
    std::string ini = "[Signing]\nPrivate Key=" + pair.privateHex.StdString() + "\n";
    if (!trusted.empty()) {
        ini += "[Trusted Keys]\n";
        for (size_t i = 0; i < trusted.size(); ++i)
            ini += "Lab " + std::to_string(i + 1) + "=" + trusted[i].StdString() + "\n";
    }
    WriteBytes(folder + "/signing.ini", ini);
    ::chmod((folder + "/signing.ini").c_str(), mode);
    WriteBytes(folder + "/signing.pub", pair.publicHex.StdString() + "\n");
}

// The signing folder of the whole process points at a test folder while
// this object lives.
struct SigningFolder
{
    explicit SigningFolder(const std::string& folder)
    {
        SigningKeys::SetFolder(SV::String(std::string_view(folder)));
    }
    ~SigningFolder() { SigningKeys::SetFolder(SV::String()); }
};

struct CountPart : XDocData
{
    using XDocData::XDocData;
    void* GetData() override { return this; }
    bool HasData() const override { return true; }
    void Registrate(XLoadList* list, short, void*) override { list->Registrate(1, &value); }
    // Records the trail tags it is asked about; true refuses the change.
    bool TrailChanges(AuditTrailInfo& info, SV::Window*) override
    {
        trailTags.push_back(info.GetTag());
        trails.push_back(info);
        return refuse;
    }
    void FileWritten(const SV::String& file, XERROR result) override
    {
        written.emplace_back(file.StdString(), result);
    }
    bool WantsUserSignature() const override { return userSignature; }
    int32_t value = 0;
    bool userSignature = false;
    // Each file written with the evaluation and its result, in order.
    std::vector<std::pair<std::string, XERROR>> written;
    bool refuse = false;
    std::vector<uint16_t> trailTags;
    // The records themselves, in the order they came.
    std::vector<AuditTrailInfo> trails;
};

struct CountExtension : XAppExtension
{
    CountExtension() : XAppExtension(DynamicLibrary(), "", "Count") { AddUniqueXID(7); }
    short XId() const override { return 7; }
    XDocData* NewDocData(short xid, XData* data) override { return new CountPart(this, data, xid); }
};

// A detached evaluation of one study (40 unless given) with its part; the
// description tells versions apart.
struct Evaluation
{
    explicit Evaluation(uint16_t id = 40, uint16_t flags = 0)
    {
        study.SetFlags(flags);
        study.SetUniqueId(id);
        study.SetFamilyId(id);
        study.SetLoadTag(short(id));
        study.SetName(SV::String(id == 40 ? "Counting" : "Other"));
        docs.Append(extension);
        data.SetExtensionLists(&docs, nullptr, nullptr);
        data.SetActiveStudy(&study);
        data.GetStudyInfo().SetCurrentStudy(&study);
        auto* entry = new StudyInfo(study);
        data.GetStudyInfo().AddEntry(entry);
        data.GetStudyInfo().SetActiveStudy(entry);
        data.AddDocData(extension->NewDocData(7, &data));
    }
    CountPart* Part() { return static_cast<CountPart*>(data.GetDocData(7)); }

    Study study;
    CountExtension* extension = new CountExtension; // owned by the list
    XAppExtList docs;
    XData data;
};

// The newest signature block of a signed file, read by hand: the signed
// range runs from the first entry (offset 12) to the signature text item.
struct SignatureBlock
{
    std::string signer;
    std::string signatureHex;
    size_t signedEnd = 0;
    bool ok = false;
};

inline uint32_t U32At(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

inline uint16_t U16At(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

inline SignatureBlock ReadSignatureBlock(const std::string& file)
{
    SignatureBlock b;
    if (file.size() < 12) return b;
    size_t p = U32At(file, 8);
    if (p == 0 || p + 8 > file.size()) return b;
    uint16_t n = U16At(file, p + 6);
    if (p + 8 + n + 14 > file.size()) return b;
    b.signer = file.substr(p + 8, n);
    b.signedEnd = p + 8 + n + 12;
    uint16_t m = U16At(file, b.signedEnd);
    if (b.signedEnd + 2 + m > file.size()) return b;
    b.signatureHex = file.substr(b.signedEnd + 2, m);
    b.ok = true;
    return b;
}

// openssl's verdict on the signature of an evaluation file with a public
// key given as hex of its DER form: true for "Verified OK".
inline bool OpensslVerifies(const std::string& evaluation, const SV::String& publicHex,
                            const std::string& scratchFolder)
{
    std::string file = Bytes(evaluation);
    SignatureBlock block = ReadSignatureBlock(file);
    if (!block.ok) return false;
    WriteBytes(scratchFolder + "/range", file.substr(12, block.signedEnd - 12));
    const VexaTest::ProgramResult digest =
        VexaTest::RunProgram({"openssl", "dgst", "-sha256", "-binary", "-out",
                              scratchFolder + "/digest", scratchFolder + "/range"});
    EXPECT_EQ(digest.exitCode, 0) << digest;
    WriteBytes(scratchFolder + "/sig", Unhex(block.signatureHex));
    WriteBytes(scratchFolder + "/pub.der", Unhex(publicHex.StdString()));
    const VexaTest::ProgramResult verdict = VexaTest::RunProgram(
        {"openssl", "dgst", "-sha256", "-keyform", "DER", "-verify", scratchFolder + "/pub.der",
         "-signature", scratchFolder + "/sig", scratchFolder + "/digest"});
    return verdict.output.find("Verified OK") != std::string::npos;
}

} // namespace filestest
