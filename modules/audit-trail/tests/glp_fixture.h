#pragma once
// An application with the audit-trail document of the test program (its
// resources under their own name) over the GxP study "2D Densitometry+"
// (5110) whose settings file applies GxP support, logged in as Ada
// Lovelace ("ada", level 2), with signing keys of the test, grey TIFF
// images read through the TIFF plug-in and the evaluations made, saved,
// opened and closed as the program does. Message boxes are recorded and
// answered Yes or OK; the reason prompt is answered with `reason` (Cancel
// when it is empty). Usable in a test and in a test's child process.

#include "base/persist/loader.h"
#include "base/persist/message_digest.h"
#include "base/persist/vexa_crypto.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/files/x_file_commands.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/support/test_app.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_doc_data.h"
#include "modules/audit-trail/glp_info.h"
#include "modules/audit-trail/glp_info_types.h"
#include "modules/audit-trail/glp_reasons.h"
#include "modules/audit-trail/tests/glp_test_util.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace glptest {

// The evaluation file with its newest signature block made anew by hand,
// naming `signer` and signed with `key`, as someone who holds that key can:
// the signed range runs from offset 12 to the block's time stamps.
inline void Resign(const std::string& file, const std::string& signer, const MessageSigner& key)
{
    using filestest::U16At;
    using filestest::U32At;
    const std::string bytes = filestest::Bytes(file);
    const size_t block = U32At(bytes, 8);
    ASSERT_GT(block, 12u);
    ASSERT_LT(block + 8, bytes.size());
    const uint16_t n = U16At(bytes, block + 6);
    const std::string stamps = bytes.substr(block + 8 + n, 12);
    std::string out = bytes.substr(0, block + 6);
    out += char(signer.size() & 0xFF);
    out += char(signer.size() >> 8);
    out += signer + stamps;
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    digest->Update(out.data() + 12, uint32_t(out.size() - 12));
    const SV::String signature = key.Sign(digest->GetDigest());
    ASSERT_FALSE(signature.IsEmpty());
    out += char(signature.Len() & 0xFF);
    out += char(signature.Len() >> 8);
    out += signature.StdString();
    filestest::WriteBytes(file, out);
}

// Where in an evaluation file's bytes an entry of the tagged format lies:
// the first entry of `tag` inside an entry of tag `inside` (anywhere below
// the top-level list), as offset and size of its payload; {0, 0} without.
inline std::pair<size_t, size_t> PayloadOf(const std::string& bytes, uint16_t inside, uint16_t tag)
{
    using filestest::U16At;
    using filestest::U32At;
    std::function<std::pair<size_t, size_t>(size_t, size_t, bool)> walk =
        [&](size_t at, size_t end, bool within) -> std::pair<size_t, size_t> {
        while (at + 12 <= end) {
            const uint16_t t = U16At(bytes, at), type = U16At(bytes, at + 2);
            const size_t size = U32At(bytes, at + 4);
            if (type == 1 || size < 12 || at + size > end) break;
            if (within && t == tag) return {at + 12, size - 12};
            if (type == 13 || type == 15) {
                const auto found = walk(at + 12, at + size, t == inside);
                if (found.second) return found;
            }
            at += size;
        }
        return {0, 0};
    };
    return bytes.size() < 12 ? std::pair<size_t, size_t>{0, 0}
                             : walk(U32At(bytes, 4), bytes.size(), false);
}

// The first entry of `tag` inside an entry of tag `inside` rewritten with
// another payload, or taken out (`remove`), the sizes of the entries
// around it and the header's signature offset following, as one who
// rewrites the file would (the signature is then made anew).
inline void ReplaceEntry(std::string& bytes, uint16_t inside, uint16_t tag,
                         const std::string& payload, bool remove = false)
{
    using filestest::U16At;
    using filestest::U32At;
    const auto put32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    std::vector<size_t> around; // the entries holding it, outermost first
    std::function<size_t(size_t, size_t, bool)> find = [&](size_t at, size_t end,
                                                           bool within) -> size_t {
        while (at + 12 <= end) {
            const uint16_t t = U16At(bytes, at), type = U16At(bytes, at + 2);
            const size_t size = U32At(bytes, at + 4);
            if (type == 1 || size < 12 || at + size > end) break;
            if (within && t == tag) return at;
            if (type == 13 || type == 15) {
                around.push_back(at);
                if (const size_t found = find(at + 12, at + size, t == inside)) return found;
                around.pop_back();
            }
            at += size;
        }
        return 0;
    };
    const size_t at = find(U32At(bytes, 4), bytes.size(), false);
    ASSERT_NE(at, 0u);
    const size_t size = U32At(bytes, at + 4);
    const std::string entry =
        remove ? std::string() : bytes.substr(at, 4) + std::string(8, '\0') + payload;
    const int64_t delta = int64_t(entry.size()) - int64_t(size);
    bytes.replace(at, size, entry);
    if (!remove) {
        put32(at + 4, uint32_t(entry.size()));
        put32(at + 8, uint32_t(at + entry.size()));
    }
    for (const size_t outer : around)
        put32(outer + 4, uint32_t(int64_t(U32At(bytes, outer + 4)) + delta));
    const uint32_t signature = U32At(bytes, 8);
    if (signature > at) put32(8, uint32_t(int64_t(signature) + delta));
}

// The payload of the trail link (tag 2 of the audit-trail block) of one
// evaluation file put into another one's bytes, as one who rewrites the
// file would: both hold links of one size.
inline void PutLink(std::string& into, const std::string& from)
{
    const auto to = PayloadOf(into, 51, 2), link = PayloadOf(from, 51, 2);
    ASSERT_NE(to.second, 0u);
    ASSERT_EQ(to.second, link.second);
    into.replace(to.first, to.second, from.substr(link.first, link.second));
}

// The image part of a test evaluation (data part 10): a grey image read
// from its file, whose digest a new evaluation takes as the image
// document's part gives it.
class TestImage : public GrayScaleImage, public XDocData
{
public:
    explicit TestImage(XData* data) : XDocData(nullptr, 10, data) {}
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override { return isValid(); }
    void InitData(XData& data, INITDATA_ACCESS access) override
    {
        if (access == INITDATA_NEW && GetFileAccess())
            data.SetRawDataDigest(GetFileAccess()->GetImageFileDigest());
    }
};

inline int Gel(int x, int y)
{
    return (x * 37 + y * 11) % 4000 + 200;
}

// A GxP study of the program: its name, unique and family id.
struct GlpStudy
{
    const char* name;
    uint16_t id;
    uint16_t family;
    // The studies whose trails the lab trials attacked.
    static GlpStudy Densitometry2D() { return {"2D Densitometry+", 5110, 5100}; }
    static GlpStudy Evaluation1D() { return {"1D Evaluation+", 3010, 3000}; }
    static GlpStudy Tlc1D() { return {"1D Thin Layer Chromatography", 2300, 2300}; }
};
inline void PrintTo(const GlpStudy& study, std::ostream* out)
{
    *out << study.name;
}

class GlpWorld
{
public:
    static constexpr uint16_t STUDY_ID = 5110;

    // With the signing settings of that folder (another process's), or
    // with the test's own; in that study.
    explicit GlpWorld(const std::string& keyFolder = {},
                      const GlpStudy& kind = GlpStudy::Densitometry2D())
        : signing(keyFolder.empty() ? keys.Path() : keyFolder),
          settingsFile(dir / (std::string(GlpDoc::TypeName(kind.id)) + ".glp"))
    {
        SV::TestSupport::EnsureApplication();
        XVersion::SetSoftwareOperator(S("Test Operator"), S("top"));
        if (keyFolder.empty()) filestest::InstallKeys(keys.Path(), filestest::TestKeys(0));
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return m.nStyle & SV::WB_YES_NO ? yesNo : short(SV::RET_OK);
        });
        answers.OnDialog([this](SV::ModalDialog& d) {
            dialogs.push_back(d.GetText().StdString());
            if (auto* confirm = dynamic_cast<DlgAuditTrail*>(&d)) {
                confirmations.push_back(confirm->GetChanges().GetText().StdString());
                if (reason.empty()) {
                    d.EndDialog(SV::RET_CANCEL);
                    return;
                }
                confirm->GetReasonBox().SetText(S(reason));
                d.PressButton(SV::RSC_OKBUTTON, 1);
                return;
            }
            if (onDialog) onDialog(d);
        });
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        study = app.AddStudy(kind.name, kind.id, kind.family, 3101, 0x7, {});
        study->SetLoadTag(short(kind.id));
        study->SetVersionLong(0x30000);
        study->SetGlpFile(S(settingsFile));
        app.GetUserInfo().userName = S("ada");
        app.GetUserInfo().fullName = S("Ada Lovelace");
        app.GetUserInfo().level = 2;
        WriteStudySettings(GlpInfo::DEFAULT_FLAGS | GlpInfo::GLP_APPLIED);
        doc = new GlpDoc(DynamicLibrary(), "vxglp510test", "Audit Trail");
        XAppExtension::SetUserLevel(2);
        linked = doc->InitGlp(study);
        app.GetXDocList()->Append(doc);
        doc->InitDocDataXIds();
        app.SetActiveStudy(study);
    }
    ~GlpWorld()
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            Close(data);
        XAppExtension::SetUserLevel(-1);
        moduletest::TerminateFormats();
    }
    GlpWorld(const GlpWorld&) = delete;
    GlpWorld& operator=(const GlpWorld&) = delete;

    // The study's settings file, written with these flags.
    void WriteStudySettings(uint16_t flags, const std::vector<SV::String>& reasons = {})
    {
        std::unique_ptr<GlpInfo> settings(CreateGlpInfo(*study));
        settings->SetFlags(flags);
        settings->SetReasonTexts(reasons);
        XLoader writer(settingsFile.c_str(), XLOAD_SAVE);
        EXPECT_EQ(writer.Write(settings.get()), XERR_NONE);
        EXPECT_EQ(writer.Close(), 0);
    }
    // Another user logs in; the document is linked for that user again.
    void LogIn(const char* login, const char* fullName, short level)
    {
        app.GetUserInfo().userName = S(login);
        app.GetUserInfo().fullName = S(fullName);
        app.GetUserInfo().level = level;
        // The login names the operator of every command too.
        XVersion::SetSoftwareOperator(S(fullName), S(login));
        XAppExtension::SetUserLevel(level);
        Relink();
    }
    // The study's settings read again, as linking the document does.
    void Relink()
    {
        linked = doc->InitGlp(study);
        app.SetActiveStudy(study);
    }

    // A grey TIFF; with `declared`, its description declares this digest.
    std::string Image(const std::string& name, const std::string& description = {})
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, 64, 48, 16, Gel, PHOTOMETRIC_MINISBLACK, 0, 0,
                                             description.empty() ? nullptr : description.c_str()));
        return file;
    }
    // A new evaluation of the image, set up as a new one is; `prepare` sees
    // the image before.
    XData* NewEvaluation(const std::string& image,
                         const std::function<void(TestImage&)>& prepare = {})
    {
        auto* data = new XData(&app, 1, false);
        auto* part = new TestImage(data);
        EXPECT_EQ(part->LoadImage(S(image), SV::String(), false), XERR_NONE) << image;
        if (prepare) prepare(*part);
        data->AddDocData(part, true);
        data->SetRawDataName(S(image));
        data->SetFullName(S(image));
        app.InitData(*data, INITDATA_NEW);
        return data;
    }
    bool Save(XData& data, const std::string& file)
    {
        const SV::String previous = data.IsNewData() ? SV::String() : data.GetFullName();
        if (!SaveXDataCommand(data, S(file), previous).Do()) return false;
        data.ClearNew();
        (void)data.LockDataFile(0x203);
        return true;
    }
    // Opens an evaluation file as the program does: read with its
    // signature checked, locked, set up, told that it was opened.
    XERROR Open(const std::string& file, XData** out = nullptr)
    {
        auto* data = new XData(&app, 1, false);
        data->GetStudyInfo().SetCurrentStudy(study);
        XERROR e = app.LoadXData(data, S(file));
        if (e == XERR_NONE) {
            data->ClearNew();
            data->ClearDirty();
            (void)data->LockDataFile(0x203);
            (void)app.CreateMissingDocData(*data);
            app.InitData(*data, INITDATA_LOADED);
            XAppTrailInfo opened(XAppTrailInfo::TRAIL_EVALUATION_OPENED);
            if (data->TrailChanges(opened, nullptr)) e = XERR_ABORTED;
        }
        if (e != XERR_NONE || !out)
            Close(data);
        else
            *out = data;
        return e;
    }
    // Closes the evaluation as closing its image window does.
    static void Close(XData* data)
    {
        if (!data) return;
        data->CloseAll(true);
        delete data;
    }
    // How often the trail's text export shows an entry "(unverified)".
    size_t UnverifiedInExport(XData& data)
    {
        const std::string exported = dir / "trail.txt";
        EXPECT_TRUE(doc->ExportDoc(data, S(exported), S("Audit Trail ASCII File")));
        const std::string text = filestest::Bytes(exported);
        size_t shown = 0;
        for (size_t at = text.find("(unverified)"); at != std::string::npos;
             at = text.find("(unverified)", at + 1))
            ++shown;
        return shown;
    }
    // The study's name as the trail texts begin.
    std::string StudyName() const { return app.GetStudyName().StdString(); }
    static GlpDocData* Part(XData* data)
    {
        return data ? dynamic_cast<GlpDocData*>(data->GetDocData(GlpDocData::XID)) : nullptr;
    }
    // A change of the image attributes (tag 200, item c0 on in both
    // phases) with one text: recorded with a reason.
    static bool Change(XData& data, const std::string& text)
    {
        AuditTrailInfo info(200);
        info.AddChange(0xFFFF, S(text), true);
        return !data.TrailChanges(info, nullptr);
    }

    VexaTest::TempFolder dir{"glp-app"};
    filestest::Folder keys;
    filestest::SigningFolder signing;
    // The study's GxP settings file.
    const std::string settingsFile;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages, dialogs, confirmations;
    std::function<void(SV::ModalDialog&)> onDialog;
    std::string reason = "typing error";
    short yesNo = SV::RET_YES;
    TestXApp app;
    Study* study = nullptr;
    GlpDoc* doc = nullptr;
    bool linked = false;
};

} // namespace glptest
