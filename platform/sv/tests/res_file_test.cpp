// The resource text form, its parser and resource managers.

#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using SV::ResEntry;
using SV::ResFile;
using SV::ResMgr;

// Parses a text held in memory; no file is read. The name t.res merely labels the messages, which
// start with name and line. When parsing fails, the message is shown in the test's output.
std::unique_ptr<ResFile> ParseOk(const std::string& text)
{
    std::string error;
    auto file = ResFile::Parse("t.res", text, error);
    EXPECT_TRUE(file) << error;
    return file;
}

// The embedded test file is found by library name, with or without a
// folder, "lib" prefix or Windows extension.
TEST(ResMgr, FindsEmbeddedTextByLibraryName)
{
    for (const char* name : {"svtest", "SVTEST.DLL", "/opt/vexa/bin/libsvtest.so", "svtest.res"}) {
        ResMgr mgr(name);
        ASSERT_TRUE(mgr.IsValid()) << name << ": " << mgr.GetError();
        EXPECT_TRUE(mgr.IsAvailable(SV::RSC_MODALDIALOG, 100)) << name;
    }
    // The constructor gives an invalid manager for an unknown library, while CreateResMgr gives a
    // null pointer, so its callers test the pointer instead of IsValid.
    EXPECT_EQ(ResMgr::CreateResMgr("no_such_library.dll"), nullptr);
}

// Records are keyed by type and id; controls by type and id within their
// dialog, so an OK and a Cancel button share id 1.
TEST(ResMgr, RecordsAndChildrenKeyedByTypeAndId)
{
    ResMgr mgr("svtest");
    ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
    const ResEntry* dlg = mgr.Find(SV::RSC_MODALDIALOG, 100);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->Text(), "Colours");
    EXPECT_EQ(dlg->Attr("size", 0), 300);
    EXPECT_EQ(dlg->Attr("size", 1), 200);

    const ResEntry* ok = dlg->FindChild(SV::RSC_OKBUTTON, 1);
    const ResEntry* cancel = dlg->FindChild(SV::RSC_CANCELBUTTON, 1);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->Text(), "OK");
    EXPECT_EQ(cancel->Text(), "Cancel");
    // The numbers of a control are id, x, y, width and height, counted from 0, so index 1 is x.
    EXPECT_EQ(cancel->Number(1), 200) << "x of the cancel button";
    EXPECT_TRUE(ok->Has("default"));
    // The id 1 is taken by the OK and the Cancel button, but the type has to match as well, so
    // asking for a push button finds nothing.
    EXPECT_EQ(dlg->FindChild(SV::RSC_PUSHBUTTON, 1), nullptr);

    // Same id under another type is another resource.
    EXPECT_FALSE(mgr.IsAvailable(SV::RSC_MODALDIALOG, 1000));
    EXPECT_TRUE(mgr.IsAvailable(SV::RSC_MENU, 1000));
    EXPECT_TRUE(mgr.IsAvailable(SV::RSC_POINTER, 1000));

    // Lookup goes to the context of the dialog being built first.
    EXPECT_EQ(mgr.Lookup(SV::RSC_FIXEDTEXT, 1), nullptr);
    // The variable's address marks who pushed the context, and PopContext is given the same
    // address to take it off again.
    int owner = 0;
    mgr.PushContext(dlg, &owner);
    EXPECT_EQ(mgr.Lookup(SV::RSC_FIXEDTEXT, 1), dlg->FindChild(SV::RSC_FIXEDTEXT, 1));
    EXPECT_EQ(mgr.Lookup(SV::RSC_STRING, 1080), mgr.Find(SV::RSC_STRING, 1080))
        << "a record outside the dialog is still found";
    mgr.PopContext(&owner);
    EXPECT_EQ(mgr.GetContext(), nullptr);
}

TEST(ResMgr, StringsAreWindows1252)
{
    ResMgr mgr("svtest");
    EXPECT_EQ(mgr.GetString(1080), "Create User ~Registration...");
    EXPECT_EQ(mgr.GetString(1081), "Caf\xe9 \"quoted\"");
    // An id without a record gives an empty text, so a caller cannot tell it from an empty string
    // by this call alone.
    EXPECT_EQ(mgr.GetString(9999), "");
    EXPECT_EQ(mgr.GetStringList(1003), (std::vector<std::string>{"first", "second"}));
    // UTF-8 in the file becomes one Windows-1252 byte per character.
    auto file = ParseOk("String 1 \"\xc2\xb5m \xe2\x82\xac\"\n");
    // The two bytes C2 B5 become B5, and the three bytes of the euro sign become 80, its place in
    // Windows-1252.
    EXPECT_EQ(file->Find(SV::RSC_STRING, 1)->Text(), "\xb5m \x80");
}

TEST(ResMgr, CurrentManager)
{
    ResMgr a("svtest");
    // SetResManager returns the manager that was current. It is put back below so that this test
    // does not leave a pointer to its local one.
    ResMgr* before = SV::Resource::SetResManager(&a);
    EXPECT_EQ(SV::Resource::GetResManager(), &a);
    // A ResId made without a manager takes the current one.
    EXPECT_EQ(SV::ResId(5).GetManager(), &a);
    SV::Resource::SetResManager(before);
    {
        ResMgr b("svtest");
        SV::Resource::SetResManager(&b);
    }
    // The destroyed manager clears the pointer and does not bring back an earlier one, so code
    // that needs a manager has to set it again.
    EXPECT_EQ(SV::Resource::GetResManager(), nullptr) << "a destroyed manager stops being current";
}

TEST(ResFile, PicturesBecomePixels)
{
    ResMgr mgr("svtest");
    const ResEntry* p = mgr.Find(SV::RSC_POINTER, 1000);
    ASSERT_TRUE(p);
    SV::ResImage img;
    // The pixels are stored row by row as 0xAARRGGBB, so pixel (x, y) is at y * width + x: 2 * 4 +
    // 1 is column 1 of row 2.
    ASSERT_TRUE(ResFile::MakeImage(*p, img));
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.height, 4);
    EXPECT_EQ(img.hotX, 1);
    EXPECT_EQ(img.hotY, 2);
    EXPECT_EQ(img.argb[0], 0xFF000000u) << "# is black";
    EXPECT_EQ(img.argb[1], 0u) << ". is transparent";
    EXPECT_EQ(img.argb[2 * 4 + 1], 0xFFFFFFFFu) << "o is white";
    const ResEntry* b = mgr.Find(SV::RSC_BITMAP, 1901);
    // The same img is filled a second time, so MakeImage must replace the pointer's pixels and not
    // add to them.
    ASSERT_TRUE(b && ResFile::MakeImage(*b, img));
    EXPECT_EQ(img.argb[2 * 4 + 1], 0xFFFF0000u) << "c is basic colour 12, red";
}

TEST(ResFile, SyntaxDetails)
{
    auto file =
        ParseOk("# comment\n"
                "Menu 5 { Item 1 \"a\" }\n"
                "ModalDialog 7 \"x\" { PushButton 0xFF -3 4 0 0 \"tab\\there\" style 0x80000000 }\n"
                "700 3 \"own type\"\n");
    const ResEntry* menu = file->Find(SV::RSC_MENU, 5);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->children.size(), 1u);
    const ResEntry* b = file->Find(SV::RSC_MODALDIALOG, 7)->FindChild(SV::RSC_PUSHBUTTON, 255);
    ASSERT_TRUE(b);
    // Ids and positions may be hexadecimal or negative: 0xFF is found as id 255, and -3 is kept as
    // x.
    EXPECT_EQ(b->Number(1), -3);
    EXPECT_EQ(b->Text(), "tab\there");
    // The highest bit is set, which a signed 32-bit number would show as negative, so the value is
    // compared as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(b->Attr("style")), 0x80000000u);
    // A record may give its type as a plain number, here 700, instead of a type name.
    ASSERT_TRUE(file->Find(700, 3));
    EXPECT_EQ(file->Find(700, 3)->Text(), "own type");
}

// Damaged files are refused with the line and what is wrong.
TEST(ResFile, DamagedTextsRejectedWithClearError)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // A message names the line where the fault lies. A block that is never closed is reported
    // where it was opened, a duplicate at its second place with the line of the first.
    const Case cases[] = {
        {"String 1 \"open", "t.res:1: unterminated text"},
        {"Menu 1 {\n Item 2 \"a\"\n", "t.res:1: missing '}' for the block opened here"},
        {"}\n", "t.res:1: '}' without an open block"},
        {"Gadget 1\n", "t.res:1: unknown resource type 'Gadget'"},
        {"String 1 \"a\"\nString 1 \"b\"\n",
         "t.res:2: String 1 is defined twice (first on line 1)"},
        {"ModalDialog 1 {\n Widget 1 0 0 1 1\n}",
         "t.res:2: unknown control type 'Widget' in ModalDialog"},
        {"ModalDialog 1 {\n PushButton 1 0 0 10\n}",
         "t.res:2: PushButton 1 needs id, x, y, width and height"},
        {"ModalDialog 1 {\n Edit 1 0 0 -5 10\n}", "t.res:2: Edit 1 has a negative size"},
        {"ModalDialog 1 {\n Edit 1 0 0 5 10\n Edit 1 0 0 5 10\n}",
         "t.res:3: Edit 1 appears twice in this dialog (first on line 2)"},
        {"ModalDialog 1 {\n Edit 1 0 0 5 10 colour 3\n}",
         "t.res:2: unknown attribute 'colour' of Edit"},
        {"ModalDialog 70000 {}", "t.res:1: id out of range: 70000"},
        {"String 1 \"x\\q\"", "t.res:1: unknown escape \\q"},
        {"Menu 1 {\n Item 3 \"a\"\n Item 3 \"b\"\n}",
         "t.res:3: item 3 appears twice (first on line 2)"},
        {"Menu 1 {\n Item \"a\"\n}", "t.res:2: Item needs an id"},
        {"Bitmap 1 {\n Row \"##\"\n Row \"#\"\n}",
         "t.res:3: picture rows must all have the same width"},
        {"Pointer 1 hotspot 9 0 {\n Row \"##\"\n}", "t.res:1: hot spot outside the picture"},
        {"String 1 99999999999", "t.res:1: number out of range: 99999999999"},
        {"String 1 12ab", "t.res:1: bad number '12a'"},
        {"String 1 @", "t.res:1: unexpected character '@'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ResFile::Parse("t.res", c.text, error), nullptr) << c.text;
        // The full message is compared, so any change of wording or line counting in the parser
        // has to be followed in the table.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Arbitrary bytes never crash the parser: every prefix of a valid file is
// either accepted or refused with a message.
TEST(ResFile, TruncatedTextsNeverCrash)
{
    QFile f(QString::fromStdString(VexaTest::SourceDir() + "/platform/sv/tests/res_test.res"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string text = f.readAll().toStdString();
    // The lengths run 0, 7, 14 and so on, so the cuts fall inside words, quoted texts and blocks
    // alike, starting with an empty file.
    for (size_t n = 0; n < text.size(); n += 7) {
        std::string error;
        auto file = ResFile::Parse("t.res", text.substr(0, n), error);
        // A null result with an empty message is the one outcome that counts as a failure here.
        EXPECT_TRUE(file || !error.empty()) << n;
    }
}

// A resource file on disk is read when no library of that name is embedded;
// a damaged one leaves the manager invalid with the parser's message.
TEST(ResMgr, ReadsFileFromDisk)
{
    QTemporaryDir dir;
    const std::string good = (dir.path() + "/module.res").toStdString();
    const std::string bad = (dir.path() + "/broken.res").toStdString();
    QFile g(QString::fromStdString(good));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("String 5 \"five\"\n");
    // Closing writes out what QFile still buffers; the manager opens the file by its path and
    // would otherwise find it empty.
    g.close();
    QFile b(QString::fromStdString(bad));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("String 5 \"five\n");
    b.close();

    ResMgr byRes(good.c_str());
    EXPECT_EQ(byRes.GetString(5), "five");
    // No module.dll exists in the folder. The manager replaces the extension and reads the .res
    // file of the same name.
    ResMgr byModule((dir.path() + "/module.dll").toStdString().c_str());
    EXPECT_EQ(byModule.GetString(5), "five") << "a module file finds the .res beside it";

    ResMgr broken(bad.c_str());
    EXPECT_FALSE(broken.IsValid());
    EXPECT_EQ(broken.GetError(), bad + ":1: unterminated text");
    // An invalid manager can still be asked for records and answers that it has none.
    EXPECT_FALSE(broken.IsAvailable(SV::RSC_STRING, 5));
    EXPECT_EQ(ResMgr::CreateResMgr(bad.c_str()), nullptr);
}

} // namespace
