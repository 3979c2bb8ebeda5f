// The module file as the framework loads it: the extensions it offers by
// name in any letter case (the image document and the histogram).
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/support/test_app.h"
#include "image/access/image_format_list.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads the module both directly by file and through a started application, and checks what comes
// back. The first two tests ask LinkExtensionModule for one extension by name, compare result
// code, ids and flags, and hand the pointer to DeleteExtension. The last test registers a study
// that names the module, makes it the default, calls Start, and looks at the document and the
// shared format list while the application runs and again after Stop. The path is BinFolder plus
// the file name, so the module must lie there.
std::string ModuleFile()
{
    return TestXApp::BinFolder() + "/vximg510.so";
}

TEST(GreyImageModule, OffersTheImageDocumentByNameInAnyCase)
{
    TestXApp app;
    struct Case
    {
        const char* name;
        unsigned short code;
    };
    // The first three rows differ only in case and must match. "Single Grayscale" is the beginning
    // of a valid name and must fail, so a name has to match as a whole.
    const Case cases[] = {
        {"Single Grayscale Image", XLINK_OK},
        {"single grayscale image", XLINK_OK},
        {"SINGLE GRAYSCALE IMAGE", XLINK_OK},
        {"Single Grayscale", XLINK_NOEXTENSION},
        {"", XLINK_NOEXTENSION},
    };
    for (const Case& c : cases) {
        // Set to null anew in each round, so a failing row can show that the call left the pointer
        // alone.
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModuleFile().c_str(), c.name, nullptr, ext), c.code)
            << c.name;
        if (c.code == XLINK_OK) {
            // An assertion rather than an expectation, because the lines below dereference the
            // pointer.
            ASSERT_NE(ext, nullptr) << c.name;
            EXPECT_EQ(ext->XId(), 10);
            EXPECT_STREQ(ext->GetName().GetStr(), "Image") << "string 3000 names the document";
            EXPECT_EQ(ext->GetMajorVersion(), 1);
            EXPECT_EQ(ext->GetMinorVersion(), 5);
            EXPECT_EQ(ext->GetUniqueXIds(), std::vector<short>{10});
            EXPECT_FALSE(ext->HasSomeFlags(0x40000)) << "no import path kept";
            // 0x1020 is itself two bits, 0x1000 and 0x20, so the mask asks for four flags
            // together, 0x101022.
            EXPECT_TRUE(ext->HasAllFlags(0x100000 | 0x2 | 0x1020));
        } else {
            EXPECT_EQ(ext, nullptr) << c.name;
        }
        DeleteExtension(ext);
    }
}

TEST(GreyImageModule, OffersTheHistogramDocument)
{
    TestXApp app;
    for (const char* name : {"Histogram", "histogram"}) {
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModuleFile().c_str(), name, nullptr, ext), XLINK_OK) << name;
        ASSERT_NE(ext, nullptr) << name;
        EXPECT_EQ(ext->XId(), 11);
        EXPECT_STREQ(ext->GetName().GetStr(), "Histogram") << "string 3001 names the document";
        EXPECT_EQ(ext->GetUniqueXIds(), std::vector<short>{11});
        EXPECT_FALSE(ext->HasSomeFlags(0x80000));
        EXPECT_TRUE(ext->HasAllFlags(0x20000)) << "listed in File > Export for its counts";
        EXPECT_TRUE(ext->HasAllFlags(0x40000000));
        DeleteExtension(ext);
    }
}

TEST(GreyImageModule, AFreshStartFindsTheFormatListAndOpensImages)
{
    // A study with the image document started in an empty configuration
    // folder: the module loads without a message, the installation's
    // VexaImg.ini is copied into the folder and its formats are read, and
    // the open and save interface of image evaluations is installed.
    std::vector<std::string> messages;
    // Set up before the application exists, so messages during Start are collected and answered
    // with OK. The handler holds a reference to the list above, which is declared first and
    // therefore outlives it.
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    TestXApp app;
    app.AddStudy("Grey Study", 1000, 1000, 3001, 0, {{"Single Grayscale Image", "vximg510.dll"}})
        ->SetLoadTag(1000);
    app.SetDefaultStudyId(1000);
    app.Start();
    // The text after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_NE(app.XDocAtXId(10), nullptr);
    SV::DirEntry ini(app.GetConfigPath());
    ini += SV::DirEntry(SV::String("VexaImg.ini"));
    EXPECT_TRUE(ini.Exists()) << ini.GetFull().StdString();
    EXPECT_NE(ImageFormatList::FindFormatForName(SV::String("TIFF")), nullptr);
    EXPECT_NE(ImageFormatList::FindFormatForName(SV::String("Gel Format")), nullptr);
    EXPECT_NE(ImageFormatList::FindFormatForExtension(SV::String("jpg")), nullptr);
    // Without case, and the long forms: "plate.tiff" and "photo.JPEG" open.
    struct Case
    {
        const char *file, *format;
    } cases[] = {{"a/plate.tiff", "tif"}, {"a/PLATE.TIFF", "tif"}, {"a/plate.TIF", "tif"},
                 {"a/photo.JPEG", "jpg"}, {"a/photo.jpeg", "jpg"}, {"a/photo.Jpg", "jpg"}};
    for (const Case& c : cases) {
        const ImageFormatDescription* found =
            ImageFormatList::FindFormat(SV::String(c.file), SV::String(), true);
        ASSERT_NE(found, nullptr) << c.file;
        EXPECT_TRUE(found->GetExtension().IEquals(c.format)) << c.file;
    }
    // "tiffany" starts with "tiff", so this shows that an extension is compared whole and not by
    // its beginning.
    EXPECT_EQ(ImageFormatList::FindFormat(SV::String("a/notes.tiffany"), SV::String(), true),
              nullptr);
    EXPECT_TRUE(app.GetOpenSaveXDataInterface());
    app.Stop();
    EXPECT_FALSE(app.GetOpenSaveXDataInterface()) << "released with the document";
    // The list is static and counted. Zero here means that starts and ends were balanced and
    // nothing is carried into a later test of the same process.
    EXPECT_EQ(ImageFormatList::_formatList.initCount, 0);
}

} // namespace
