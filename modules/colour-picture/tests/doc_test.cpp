// The colour picture document: the file dialogs' filters, format
// extensions, the evaluation's print settings in the ini group, the
// module-wide settings written back, messages, opening grey images and
// their GxP checks when an evaluation is reset.
#include "modules/colour-picture/tests/colour_picture_fixture.h"

#include "base/persist/xerror.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/clipboard.h"

#include <algorithm>

namespace colourpicturetest {
namespace {

// Records what the document offers in the order of the calls. The third argument of AddFilter and
// the path play no part in these tests.
struct Filters : FileDialogInterface
{
    std::vector<std::string> names, patterns;
    std::string current;
    void AddFilter(const SV::String& name, const SV::String& pattern, const SV::String&) override
    {
        // Both lists grow together, so the same index in names and patterns belongs to one filter.
        // The export test relies on this.
        names.push_back(name.StdString());
        patterns.push_back(pattern.StdString());
    }
    void SetPath(const SV::String&) override {}
    void SetCurFilter(const SV::String& name) override { current = name.StdString(); }
};

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(ColourPictureTest, OpenDialogOffersLoadableFormatsAfterTheCombinedEntry)
{
    // Opening with kinds 0 and 7 gives the same list, and kinds 2 and 5 below give none.
    for (int kind : {0, 7}) {
        SCOPED_TRACE(kind);
        Filters f;
        doc->AddFilter(f, kind, nullptr);
        ASSERT_GE(f.names.size(), 2u);
        EXPECT_EQ(f.names[0], "Image Files");
        // The combined pattern ends with a semicolon and the single format's pattern at index 1
        // does not; both are compared exactly.
        EXPECT_EQ(f.patterns[0], "*.tif;*.tiff;");
        EXPECT_EQ(f.patterns[1], "*.tif;*.tiff");
    }
    for (int kind : {2, 5}) {
        Filters f;
        doc->AddFilter(f, kind, nullptr);
        EXPECT_TRUE(f.names.empty()) << kind;
    }
    // Saving needs the current evaluation's image.
    Filters save;
    doc->AddFilter(save, 1, nullptr);
    EXPECT_TRUE(save.names.empty());

    // A format list in which nothing can be loaded: no combined entry.
    while (ImageFormatList::_formatList.initCount > 0)
        ImageFormatList::TerminateFormats();
    // The format list counts its initialisations. The loop above brings the count down to 0, so
    // that InitFormats starts afresh with this file, whose section names no format.
    WriteBytes(dir / "none.ini", "[ImageFormats]\n");
    ImageFormatList::InitFormats(S(dir / "none.ini"));
    Filters none;
    doc->AddFilter(none, 0, nullptr);
    // Only the combined entry must be missing; the test makes no demand on other entries, so it
    // does not ask for an empty list.
    EXPECT_FALSE(Has(none.names, "Image Files"));
}

TEST_F(ColourPictureTest, ExportDialogOffersEveryFormatTheBitmapExportWrites)
{
    // Regression: the export dialog offered only the plug-ins' bitmap
    // formats, though the export writes GIF and both metafiles itself.
    Filters f;
    doc->AddFilter(f, 3, nullptr);
    const std::vector<std::pair<std::string, std::string>> builtIn = {
        {"CompuServe GIF", "*.gif"},
        {"Windows Enhanced Metafile", "*.emf"},
        {"Windows Metafile", "*.wmf"},
        {"Windows Bitmap", "*.bmp"}};
    for (const auto& [name, pattern] : builtIn) {
        const auto at = std::find(f.names.begin(), f.names.end(), name);
        // The index in the next check is calculated from this position, so a missing name has to
        // end the test here.
        ASSERT_NE(at, f.names.end()) << name;
        EXPECT_EQ(f.patterns[size_t(at - f.names.begin())], pattern);
        // A format known to both the plug-ins and the export itself must still be offered once
        // only.
        EXPECT_EQ(std::count(f.names.begin(), f.names.end(), name), 1) << name;
    }
}

TEST_F(ColourPictureTest, FileExtensionOfAFormatName)
{
    // With an empty list the loop below would pass without having compared anything.
    ASSERT_NE(ImageFormatList::begin(), ImageFormatList::end());
    for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
        EXPECT_EQ(doc->GetFileExtension(it->GetName()), it->GetExtension()) << it->GetName();
    EXPECT_EQ(doc->GetFileExtension(SV::String("No Such Format")).StdString(), "tif");
    const SV::String name = ImageFormatList::begin()->GetName();
    SV::String upper = name;
    upper.ToUpper();
    // A name without lower-case letters equals its upper-case form and would rightly be found, so
    // the check applies only when the two differ.
    if (!(upper == name)) {
        EXPECT_EQ(doc->GetFileExtension(upper).StdString(), "tif")
            << "the name is compared exactly";
    }
}

TEST_F(ColourPictureTest, EvaluationPrintSettingsUseTheProtocolPrefix)
{
    // The keys must be set before CreateMissingDocData, since the part takes its print settings
    // from them while it is being made.
    SetKey("ProtocolPrint Parameter.PrintPicture", "0");
    SetKey("ProtocolPrint Parameter.ViewMode", "0");
    XData* data = NewData();
    doc->CreateMissingDocData(*data);
    DualImageDocData* part = Part(data);
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(part->GetPrintInfo().GetPrintPicture()) << "read when the part is made";
    EXPECT_EQ(part->GetPrintInfo().GetViewMode(), 0);
    struct Case
    {
        short kind;
        bool result, reads;
    };
    for (const Case& c : {Case{150, false, true}, Case{-1, true, true}, Case{3, true, false}}) {
        SCOPED_TRACE(c.kind);
        // The key holds 0, so starting from true shows whether the ini group was read: kinds 150
        // and -1 turn the value to false, kind 3 leaves it true. The result is a separate matter,
        // as 150 reads the settings and still returns false.
        part->GetPrintInfo().SetPrintPicture(true);
        EXPECT_EQ(doc->ReadConfig(part, c.kind), c.result);
        EXPECT_EQ(part->GetPrintInfo().GetPrintPicture(), !c.reads);
    }
    // Without a part the answer is false even for kind -1, which returns true when there is one.
    EXPECT_FALSE(doc->ReadConfig(nullptr, -1));

    part->GetPrintInfo().SetViewMode(1);
    doc->SaveConfig(*data, 150);
    const std::vector<std::string> keys = Keys();
    EXPECT_TRUE(Has(keys, "ProtocolPrint Parameter.ViewMode"));
    EXPECT_FALSE(Has(keys, "DIBExport.Dpi")) << "module-wide settings only with kind -1";
    doc->SaveConfig(*data, -1);
    const std::vector<std::string> all = Keys();
    for (const char* key :
         {"Print Parameter.PrintPicture", "Print Parameter.ViewMode", "DIBExport.Dpi",
          "OverlayMatrix.Rows", "Raw Image Export Parameter.Signal"})
        EXPECT_TRUE(Has(all, key)) << key;
}

TEST_F(ColourPictureTest, AcquisitionPathAndFilterAreKeptApart)
{
    // ChangeCurrentPath returns the value it replaces: first the empty start value, then "/scans".
    // ChangeCurrentFilter follows the same rule.
    EXPECT_EQ(doc->ChangeCurrentPath(SV::String("/scans"), 4).StdString(), "");
    EXPECT_EQ(doc->ChangeCurrentPath(SV::String("/other"), 4).StdString(), "/scans");
    EXPECT_EQ(doc->GetCurrentPath(4).StdString(), "/other");
    EXPECT_EQ(doc->ChangeCurrentFilter(SV::String("TIFF"), 4).StdString(), "");
    EXPECT_EQ(doc->GetCurrentFilter(4).StdString(), "TIFF");
    EXPECT_NE(doc->GetCurrentPath(0).StdString(), "/other");
    // The order matters: DestroyXDocument writes the values to the ini group, the keys are
    // checked, and CreateXDocument then reads them into the same document object again.
    doc->DestroyXDocument();
    const std::vector<std::string> keys = Keys();
    EXPECT_TRUE(Has(keys, "TwainPath"));
    EXPECT_TRUE(Has(keys, "TwainFilter"));
    doc->CreateXDocument();
    EXPECT_EQ(doc->GetCurrentPath(4).StdString(), "/other") << "read back at the next start";
}

TEST_F(ColourPictureTest, MessagesTheDocumentAnswers)
{
    struct Case
    {
        short sender;
        int message;
        bool withData;
        XParam answer;
    };
    XData* data = OpenImage(WriteTiff("plate.tif", 20, 10));
    const Case cases[] = {
        {10, 2, true, 1},   {10, 3, true, 1},    {10, 3, false, 1},   {10, 4, true, 0},
        {10, 999, true, 0}, {10, 1000, true, 1}, {0, 1005, false, 1}, {0, 1010, false, 1},
        {0, 3, true, 0},    {5, 3, true, 0},
    };
    // The answer depends on the sender as well as the message: message 3 gives 1 from sender 10,
    // with or without an evaluation, but 0 from senders 0 and 5.
    for (const Case& c : cases)
        EXPECT_EQ(doc->ReceiveMessage(c.sender, c.message, 0, c.withData ? data : nullptr),
                  c.answer)
            << c.sender << "/" << c.message;
}

TEST_F(ColourPictureTest, OpeningGreyImagesAndTheirErrors)
{
    const std::string image = WriteTiff("plate.tif", 24, 16);
    XData* data = OpenImage(image);
    DualImageDocData* part = Part(data);
    ASSERT_TRUE(part && part->HasData());
    EXPECT_EQ(data->GetRawDataName().StdString(), SV::DirEntry(S(image)).GetFull().StdString());
    EXPECT_FALSE(data->GetRawDataDigest().IsEmpty());
    EXPECT_EQ(part->GetOutput().GetFullDataRect(), DualImageDocData::ImageRect(24, 16));
    EXPECT_EQ(part->GetOutput().GetFullWorkRect(), DualImageDocData::OuterRect(24, 16));
    EXPECT_EQ(part->GetPrintInfo().GetPrintArea(), DualImageDocData::ImageRect(24, 16));
    EXPECT_TRUE(messages.empty());

    // Another image than the one the evaluation was made from.
    XData* other = NewData();
    // The digest is set before loading, so LoadDoc finds an evaluation that already belongs to
    // some image and compares the two.
    other->SetRawDataDigest(SV::String("0123456789abcdef"));
    // A foreign grey image makes LoadDoc fail, whereas a foreign colour picture is reported and
    // loaded nevertheless.
    EXPECT_FALSE(doc->LoadDoc(*other, S(image), SV::String()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0],
        GetXErrorMessage(XERR_INTEGRITY, SV::DirEntry(S(image)).GetFull().GetStr()).StdString());

    // A file that is not there.
    messages.clear();
    XData* missing = NewData();
    EXPECT_FALSE(doc->LoadDoc(*missing, S(dir / "nothing.tif"), SV::String()));
    EXPECT_EQ(messages.size(), 1u);
    // Both outcomes are accepted: no part at all, or a part without image data.
    EXPECT_FALSE(Part(missing) && Part(missing)->HasData());
}

TEST_F(ColourPictureTest, ResetOfAnUnverifiedImageUnderGxpRules)
{
    const std::string image = WriteTiff("plate.tif", 24, 16);
    struct Case
    {
        const char* what;
        bool saved;
        bool verified;
        const char* expected; // null: no message
        bool gxpAfter;
    };
    const Case cases[] = {
        {"new evaluation: leaves GxP mode with the warning", false, false, "warning", false},
        {"saved evaluation: cannot leave GxP mode, error 21", true, false, "error", true},
        {"verified image: nothing", true, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        XData* data = NewData(0x0F);
        // The evaluation must start in GxP mode, otherwise the gxpAfter column would say nothing
        // about the reset.
        ASSERT_TRUE(data->CheckQRL());
        ASSERT_TRUE(doc->LoadDoc(*data, S(image), SV::String()));
        app.InitData(*data, INITDATA_NEW);
        // Opening has to be silent, so that any message found later comes from the reset.
        ASSERT_TRUE(messages.empty());
        ImageFileAccess* access = Part(data)->GetFileAccess().get();
        ImageFormatInfo info = access->GetFormatInfo();
        // The state of the signature is set by hand in a copy of the format information, which is
        // then put back. Unverified here means signed but not verified; the verified case is
        // marked as not signed.
        info.SetIsSigned(!c.verified);
        info.SetIsVerified(c.verified);
        access->SetFormatInfo(info);
        // An evaluation from NewData counts as new until ClearNew. This alone separates the case
        // that may leave GxP mode with a warning from the one that must stay in it with an error.
        if (c.saved) data->ClearNew();
        doc->InitData(*data, INITDATA_RESET);
        const std::string name = data->GetName().StdString();
        if (!c.expected) {
            EXPECT_TRUE(messages.empty());
        } else if (std::string(c.expected) == "warning") {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], GetXWarningMessage(XWARN_CHECKSUM, name.c_str()).StdString());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], GetXErrorMessage(XERR_CHECKSUM, name.c_str()).StdString());
        }
        EXPECT_EQ(data->CheckQRL(), c.gxpAfter);
        delete data;
    }
}

} // namespace
} // namespace colourpicturetest
