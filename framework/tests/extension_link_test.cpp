/*
 * Runs the linking of extensions against a real shared module that lies beside the test program,
 * so loading, version checks and unloading happen as in the program itself. A link call takes a
 * module file, an extension name and an optional study, and gives back a result code and, when it
 * linked, an extension. The caller then either deletes that extension or appends it to a list,
 * which takes over its removal. Two things are shared between tests: the static user level, which
 * the GxP cases depend on, and the module's own count of destroyed extensions.
 */
#include "base/persist/dynamic_library.h"
#include "framework/data/study.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_module.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

// The program's folder, where the build puts the test module.
SV::String BinFolder()
{
    char buf[PATH_MAX] = {};
    // readlink writes no terminating zero and returns -1 on failure, so the length comes from n
    // and a failure gives an empty folder instead of a bad size.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? size_t(n) : 0);
    return SV::String(p.substr(0, p.find_last_of('/')).c_str());
}

SV::String ModulePath()
{
    return ResolveModuleFile(SV::String("xtestmod510.dll"), BinFolder());
}

// Asks the module itself for its count, or returns -1 if it does not export the function. The
// count lives in the module's memory, so two readings can be compared only while something else
// keeps the module loaded between them.
int Destroyed()
{
    DynamicLibrary lib(ModulePath().GetStr());
    auto f = reinterpret_cast<int (*)()>(lib.GetProcAddress("TestModuleDestroyed"));
    return f ? f() : -1;
}

// Sets the user level for one scope, since the level is static and would leak into later tests.
// The destructor sets -1, not the earlier value, so scopes must not be nested.
struct Level
{
    explicit Level(short l) { XAppExtension::SetUserLevel(l); }
    ~Level() { XAppExtension::SetUserLevel(-1); }
};

TEST(ModuleFile, WindowsNamesResolveInTheProgramFolder)
{
    EXPECT_EQ(ResolveModuleFile(SV::String("vxd1_510.dll"), SV::String("/opt/vexa/bin")),
              "/opt/vexa/bin/vxd1_510.so");
    // Covers three rules at once: the Windows folder is dropped, the extension matches in any case
    // while the base name keeps its own, and a folder that ends in a slash gets no second one.
    EXPECT_EQ(ResolveModuleFile(SV::String("C:\\Vexa\\VXIMG510.DLL"), SV::String("/b/")),
              "/b/VXIMG510.so");
    EXPECT_EQ(ResolveModuleFile(SV::String("plain.so"), SV::String("/b")), "/b/plain.so");
}

// Every outcome of linking, through the real module: the version is checked
// before the resources, a wrong minor version still links, the GxP part
// follows the user level.
TEST(ExtensionLink, ResultCodes)
{
    Level level(3);
    // Must outlive the table below, which holds bare pointers into this string.
    SV::String path = ModulePath();
    Study glpStudy;
    glpStudy.SetFlags(0x7);
    struct Case
    {
        const char* file;
        const char* name;
        const Study* study;
        unsigned short code;
        bool linked;
    } cases[] = {
        {path.GetStr(), "test document", nullptr, XLINK_OK, true},
        {path.GetStr(), "Old Minor", nullptr, XLINK_MINORVERSION, true},
        {path.GetStr(), "Major Two", nullptr, XLINK_MAJORVERSION, false},
        {path.GetStr(), "Major Two Bare", nullptr, XLINK_MAJORVERSION, false},
        {path.GetStr(), "No Resources", nullptr, XLINK_NORESOURCES, false},
        {path.GetStr(), "Unknown", nullptr, XLINK_NOEXTENSION, false},
        {path.GetStr(), "Glp Part", nullptr, XLINK_NOGLP, false},
        {path.GetStr(), "Glp Part", &glpStudy, XLINK_OK, true},
        {"/nonexistent/vxnone510.so", "Any", nullptr, XLINK_NOLIBRARY, false},
        {"libkvlib510.so", "Any", nullptr, XLINK_NOFACTORY, false},
    };
    for (const Case& c : cases) {
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(c.file, c.name, c.study, ext), c.code) << c.name;
        // A refused link has to leave the pointer null; only the two codes XLINK_OK and
        // XLINK_MINORVERSION come with an extension.
        EXPECT_EQ(ext != nullptr, c.linked) << c.name;
        if (ext) {
            EXPECT_TRUE(ext->GetIdentifier().IEquals(SV::String(c.name)));
            EXPECT_EQ(ext->GetLibraryPath(), c.file);
        }
        DeleteExtension(ext);
    }
}

TEST(ExtensionLink, GlpPartByUserLevel)
{
    // The two studies differ only in bit 0x4. At level 2 that bit decides: 0x7 links and 0x3 is
    // refused. Level 1 links even without a study, while 0 and -1 refuse the full one too.
    Study partial;
    partial.SetFlags(0x3);
    Study full;
    full.SetFlags(0x7);
    struct Case
    {
        short level;
        const Study* study;
        unsigned short code;
    } cases[] = {
        {1, &partial, XLINK_OK},    {1, nullptr, XLINK_OK},  {2, &full, XLINK_OK},
        {2, &partial, XLINK_NOGLP}, {0, &full, XLINK_NOGLP}, {-1, &full, XLINK_NOGLP},
    };
    for (const Case& c : cases) {
        Level level(c.level);
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModulePath().GetStr(), "Glp Part", c.study, ext), c.code)
            << c.level;
        DeleteExtension(ext);
    }
}

TEST(ExtensionLink, ErrorTexts)
{
    EXPECT_EQ(LinkErrorText(2, "vxd1_510.dll", "1D Profile"),
              "Error (2): Loading extension library 'vxd1_510' failed.")
        << "no .dll in a name shown on this platform";
    EXPECT_EQ(LinkErrorText(1, "vxd2_510.DLL", "2D"),
              "Error (1): Loading extension library 'vxd2_510' failed.");
    EXPECT_EQ(LinkErrorText(3, "libmod.so", "M"),
              "Error (3): Loading extension library 'libmod.so' failed.");
    EXPECT_EQ(LinkErrorText(6, "vxd1_510.dll", "1D Profile"),
              "Error (6): Loading extension '1D Profile' failed.");
    EXPECT_EQ(LinkErrorText(7, "x", "Old Minor"),
              "Warning: Extension 'Old Minor' has wrong minor version.");
    // Success (0) and a code beyond the known ones (8) both give an empty text, so there is
    // nothing to show.
    EXPECT_EQ(LinkErrorText(0, "x", "y"), "");
    EXPECT_EQ(LinkErrorText(8, "x", "y"), "");
    std::string longName(5000, 'n');
    SV::String text = LinkErrorText(4, "x", longName.c_str());
    EXPECT_LT(text.Len(), 600) << "long names are cut, never overrun the buffer";
}

// The module stays loaded while one of its extensions lives, and the
// destructor of the last one runs before it is unloaded.
TEST(ExtensionList, UnlinkKeepsModuleUntilLastDestructor)
{
    DynamicLibrary probe(ModulePath().GetStr()); // keeps the counter alive
    // Only the difference counts, because earlier tests may already have destroyed extensions of
    // this module.
    int before = Destroyed();
    {
        XAppExtList list;
        for (const char* name : {"Test Document", "Test Control"}) {
            XAppExtension* ext = nullptr;
            ASSERT_EQ(LinkExtensionModule(ModulePath().GetStr(), name, nullptr, ext), XLINK_OK);
            list.Append(ext);
        }
        list.Append(new XExtSeperator());
        EXPECT_EQ(list.FindModule(SV::String("TEST CONTROL")), 1);
        // The separator appended last answers to id -1, at index 2 behind the two linked
        // extensions.
        EXPECT_EQ(list.XExtAtXId(-1), list[2]);
        EXPECT_EQ(list.CmdToAny(77, 5, nullptr), 10005) << "the first handler answers";
        list.MoveTo(1, 0);
        EXPECT_EQ(list[0]->XId(), 11);
        // Position 9 is outside the list of three, so the order stays and id 11 is still first.
        list.MoveTo(0, 9);
        EXPECT_EQ(list[0]->XId(), 11);
        list.SetActive(list[1]);
        list.UnlinkAll(nullptr);
        EXPECT_EQ(list.size(), 0u);
        EXPECT_EQ(list.GetActive(), nullptr);
    }
    // Two, not three: the separator was made here and not by the module, so its end is not
    // counted.
    EXPECT_EQ(Destroyed(), before + 2);
}

// Only an extension of the same name from the same module file stays loaded
// for the next study; reload flags force a fresh link.
TEST(ExtensionList, KeepsOnlySameNameAndFile)
{
    SV::String file = ModulePath();
    // A failed assertion leaves only this lambda, not the test. XLINK_MINORVERSION is accepted
    // because "Old Minor" links with that code.
    auto link = [&](XAppExtList& list, const char* name, uint32_t flags = 0) {
        XAppExtension* ext = nullptr;
        unsigned short code = LinkExtensionModule(file.GetStr(), name, nullptr, ext);
        ASSERT_TRUE(code == XLINK_OK || code == XLINK_MINORVERSION) << name;
        ext->SetFlags(flags, true);
        list.Append(ext);
    };
    XAppExtList list;
    link(list, "Test Document");
    link(list, "Test Control");
    link(list, "Old Minor", XAppExtension::FLAG_RELOAD);
    list.Append(new XExtSeperator());
    std::vector<XModule*> next = {
        new XModule(SV::String("Test Document"), SV::String("xtestmod510.dll")),
        new XModule(SV::String("Test Control"), SV::String("othermod510.dll")),
        new XModule(SV::String("Old Minor"), SV::String("xtestmod510.dll")),
    };
    // Of four entries one survives: "Test Control" is wanted from another file, "Old Minor"
    // carries the reload flag, and the separator matches no module.
    list.RemoveAllLoadedXExtsNotInModuleList(&next, nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetIdentifier(), "Test Document");
    list.RemoveAllLoadedXExtsNotInModuleList(nullptr, nullptr);
    EXPECT_EQ(list.size(), 0u);
    // The list only reads the wanted modules, so they are still the test's to delete.
    for (XModule* m : next)
        delete m;
}

TEST(Extension, MenuIdsXIdsAndFlags)
{
    XAppExtension* ext = nullptr;
    ASSERT_EQ(LinkExtensionModule(ModulePath().GetStr(), "Test Document", nullptr, ext), XLINK_OK);
    EXPECT_EQ(ext->GetFirstMenuId(), 0xFFFF);
    // Returns the next free id: this extension takes one, 3000, so 3001 is left for the next. The
    // index of GetNthMenuId starts at 0, which makes 1 already out of range and gives 0xFFFF.
    EXPECT_EQ(ext->InitMenuIds(3000), 3001);
    EXPECT_EQ(ext->GetFirstMenuId(), 3000);
    EXPECT_EQ(ext->GetNthMenuId(1), 0xFFFF);
    EXPECT_TRUE(ext->HasMenuId(3000));
    ext->AddUniqueXID(10);
    ext->AddUniqueXID(10);
    EXPECT_EQ(ext->GetUniqueXIds().size(), 1u);
    // Sets bits 0x10000 and 0x20. Of the mask 0x24 only 0x20 is then present, enough for "some"
    // but not for "all". IsOpen follows 0x10000, so clearing that bit alone closes it again.
    ext->SetFlags(0x10020, true);
    EXPECT_TRUE(ext->IsOpen());
    EXPECT_TRUE(ext->HasSomeFlags(0x20 | 0x4));
    EXPECT_FALSE(ext->HasAllFlags(0x24));
    ext->SetFlags(0x10000, false);
    EXPECT_FALSE(ext->IsOpen());
    EXPECT_TRUE(ext->IsResAvailable(273, 1)) << "the module's own resources";
    DeleteExtension(ext);
}

} // namespace VEXA_UNITY_ID
} // namespace
