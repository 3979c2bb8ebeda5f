// The format list of VexaImg.ini and the plug-in host: registration,
// look-up by name and extension, plug-ins only from the program's folder,
// the cache limits, and QRL files routed to the format they name.
#include "base/persist/file_io.h"
#include "image/tests/access_fixture.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/library.h"
#include "platform/win/memory_status.h"
#include "platform/win/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace imagetest;

namespace {

class AccessFormatList : public FormatsTest
{
protected:
    std::string IniText() const override
    {
        return "[ImageFormats]\n"
               "raw=vmtst510.dll\n"
               "rwq=VMTST510\n"
               "qrl=builtin\n"
               "xyz=vmtst510.dll\n"    // a key the plug-in does not serve
               "gel=vmnone510.dll\n"   // no such plug-in
               "evil=../vmtst510.so\n" // a path: refused
               "abs=" +
               std::string(Win::ProgramFolder()) + "/vmtst510.so\n" +
               "q2=builtin\n"
               "[Cache]\nMaxMemSize=3\nMaxCacheSize=7\n";
    }
};

TEST_F(AccessFormatList, KeysBecomeDescriptionsInIniOrder)
{
    // Two keys of one plug-in give two descriptions with the plug-in's
    // names; unknown keys, missing plug-ins and paths are left out; the
    // built-in entry is the QRL format with extension qrl whatever its key.
    std::vector<std::string> names;
    for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
        names.push_back(it->GetName().StdString() + "/" + it->GetExtension().StdString());
    const std::vector<std::string> expected = {"Test Raw/raw", "Test Raw+QRL/rwq",
                                               "MORA/QRLUX Format/qrl", "MORA/QRLUX Format/qrl"};
    EXPECT_EQ(names, expected);
    const ImageFormatDescription* raw = ImageFormatList::FindFormatForName("test raw");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetLibrary().StdString(),
              Win::FromSystemPath(Win::ProgramFolder()) + "/vmtst510.dll");
    EXPECT_TRUE(raw->CanLoad() && raw->CanSave() && raw->CanGray16Bit() && !raw->HasLUT());
    const ImageFormatDescription* qrl = ImageFormatList::FindFormatForExtension("QRL");
    ASSERT_NE(qrl, nullptr);
    EXPECT_STREQ(qrl->GetLibrary().GetStr(), "builtin");
    EXPECT_EQ(qrl->GetFlags(), 19);
    EXPECT_STREQ(qrl->GetMacType().GetStr(), "VQRL");
    EXPECT_EQ(ImageFormatList::FindFormatForMacType("vraw"), raw);
    EXPECT_EQ(ImageFormatList::FindFormatForName("JPEG"), nullptr);
}

TEST_F(AccessFormatList, CacheLimitsInMegabytes)
{
    EXPECT_EQ(CachedAccess::GetCacheMaxMemSize(), 3u << 20);
    EXPECT_EQ(CachedAccess::GetCacheMaxSize(), 7u << 20);
}

TEST_F(AccessFormatList, ASecondInitKeepsTheListUntilAllHaveTerminated)
{
    const std::string other = Path("other.ini");
    WriteBytes(other, "[ImageFormats]\nqrl=builtin\n");
    ImageFormatList::InitFormats(S(other));
    EXPECT_EQ(ImageFormatList::end() - ImageFormatList::begin(), 4) << "the first list stays";
    ImageFormatList::TerminateFormats();
    EXPECT_EQ(ImageFormatList::end() - ImageFormatList::begin(), 4);
    ImageFormatList::TerminateFormats();
    EXPECT_EQ(ImageFormatList::end() - ImageFormatList::begin(), 0) << "emptied by the last";
    ImageFormatList::InitFormats(S(other));
    EXPECT_EQ(ImageFormatList::end() - ImageFormatList::begin(), 1) << "read again";
    EXPECT_EQ(CachedAccess::GetCacheMaxMemSize(), CachedAccess::MachineMaxMemSize())
        << "the machine's limit without a Cache group";
    EXPECT_EQ(CachedAccess::GetCacheMaxSize(), 50u << 20);
}

TEST_F(AccessFormatList, TheMemoryLimitFollowsTheMachineUnlessTheFileGivesOne)
{
    // Without "MaxMemSize" (or with an empty one) the limit is a quarter of
    // the machine's physical memory, within 14 MiB and 4 GiB; a value the
    // file gives wins, 0 included (every image through the line cache), and
    // values beyond 4095 MB are held at the largest limit.
    Win::MEMORYSTATUS status;
    Win::GlobalMemoryStatus(&status);
    ASSERT_GT(status.dwTotalPhys, size_t(0));
    const uint64_t quarter = uint64_t(status.dwTotalPhys) / 4;
    const uint32_t machine =
        uint32_t(std::min<uint64_t>(std::max<uint64_t>(quarter, 14u << 20), 0xFFFFFFFFu));
    EXPECT_EQ(CachedAccess::MachineMaxMemSize(), machine);
    struct Case
    {
        const char* cache;
        uint32_t limit;
    } cases[] = {{"", machine},
                 {"[Cache]\nMaxCacheSize=9\n", machine},
                 {"[Cache]\nMaxMemSize=\n", machine},
                 {"[Cache]\nMaxMemSize=14\n", 14u << 20},
                 {"[Cache]\nMaxMemSize=0\n", 0u},
                 {"[Cache]\nMaxMemSize= 200 \n", 200u << 20},
                 {"[Cache]\nMaxMemSize=5000\n", 0xFFFFFFFFu}};
    while (ImageFormatList::_formatList.initCount > 0)
        ImageFormatList::TerminateFormats();
    for (const Case& c : cases) {
        const std::string ini = Path("limit.ini");
        WriteBytes(ini, std::string("[ImageFormats]\nqrl=builtin\n") + c.cache);
        CachedAccess::SetCacheMaxMemSize(12345);
        ImageFormatList::InitFormats(S(ini));
        EXPECT_EQ(CachedAccess::GetCacheMaxMemSize(), c.limit) << c.cache;
        ImageFormatList::TerminateFormats();
    }
}

TEST_F(AccessFormatList, TheInstalledFormatListLeavesTheMemoryLimitToTheMachine)
{
    // The program's own "VexaImg.ini" (config/ beside bin/ in the build)
    // lists the plug-ins and gives no "MaxMemSize": a fresh installation
    // holds images up to the machine's limit in memory.
    const std::string shipped =
        Win::FromSystemPath(Win::ProgramFolder()) + "/../config/VexaImg.ini";
    if (!std::filesystem::exists(shipped))
        GTEST_SKIP() << "no installed format list at " << shipped;
    while (ImageFormatList::_formatList.initCount > 0)
        ImageFormatList::TerminateFormats();
    CachedAccess::SetCacheMaxMemSize(12345);
    ImageFormatList::InitFormats(S(shipped));
    EXPECT_EQ(CachedAccess::GetCacheMaxMemSize(), CachedAccess::MachineMaxMemSize());
    EXPECT_EQ(CachedAccess::GetCacheMaxSize(), 50u << 20);
    ImageFormatList::TerminateFormats();
}

TEST_F(AccessFormatList, FindFormatByNameThenExtension)
{
    EXPECT_EQ(ImageFormatList::FindFormat("a/b/PLATE.TIF", "", true), nullptr);
    const ImageFormatDescription* raw = ImageFormatList::FindFormat("a/b/PLATE.RAW", "", true);
    ASSERT_NE(raw, nullptr) << "the extension in capitals is found";
    EXPECT_STREQ(raw->GetName().GetStr(), "Test Raw");
    const ImageFormatDescription* byName =
        ImageFormatList::FindFormat("a/b/PLATE.RAW", "Test Raw+QRL", true);
    ASSERT_NE(byName, nullptr);
    EXPECT_STREQ(byName->GetName().GetStr(), "Test Raw+QRL") << "the name comes first";
    EXPECT_EQ(ImageFormatList::FindFormat("a.dir/plate", "", true), nullptr);
    EXPECT_TRUE(ImageFormatList::HasFormatOption(0));
    EXPECT_FALSE(ImageFormatList::HasFormatOption(1));

    XERROR e = XERR_NONE;
    EXPECT_EQ(ImageFileAccess::Make(S(Path("x.tif")), "", &e, false), nullptr);
    EXPECT_EQ(e, XERR_UNKNOWNFORMAT);
    WriteBytes(Path("two.raw"), "x");
    WriteBytes(Path("two.qrl"), "x");
    EXPECT_EQ(ImageFormatList::ImageFilesWithName(S(Path("two.tif"))), 3)
        << "raw, and qrl for both built-in keys";
}

TEST_F(AccessFormatList, PluginValuesArePlainNamesOfTheProgramFolder)
{
    EXPECT_TRUE(ImageFormatList::PluginPath("../x.dll").IsEmpty());
    EXPECT_TRUE(ImageFormatList::PluginPath("C:\\x.dll").IsEmpty());
    EXPECT_TRUE(ImageFormatList::PluginPath("/usr/lib/x.so").IsEmpty());
    EXPECT_TRUE(ImageFormatList::PluginPath("..").IsEmpty());
    EXPECT_EQ(ImageFormatList::PluginPath("x.dll").StdString(),
              Win::FromSystemPath(Win::ProgramFolder()) + "/x.dll");

    // A plug-in beside a writable ini file is not loaded from there: the
    // key resolves in the program's folder, where no such plug-in exists.
    std::filesystem::copy_file(Win::ProgramFolder() + "/vmtst510.so", Path("vmplant.so"));
    const std::string planted = Path("planted.ini");
    WriteBytes(planted, "[ImageFormats]\nraw=vmplant.dll\n");
    while (ImageFormatList::_formatList.initCount > 0)
        ImageFormatList::TerminateFormats();
    ImageFormatList::InitFormats(S(planted));
    EXPECT_EQ(ImageFormatList::end() - ImageFormatList::begin(), 0);
}

TEST_F(AccessFormatList, QRLFilesOpenWithTheFormatTheyName)
{
    // A QRL file's "Format" picks the plug-in; Fuji and TIFF names are
    // mapped; without a usable name the error is 19, 7 without a file.
    struct Case
    {
        const char* text;
        XERROR error;
        bool made;
    } cases[] = {
        {"[Raw Data]\r\nFormat = \"Test Raw+QRL\"\r\n", XERR_NONE, true},
        {"[Raw Data]\r\nWidth = 3\r\nFormat = Test Raw+QRL\r\n", XERR_NONE, true},
        {"no sections at all\r\nFormat = \"Test Raw+QRL\"\r\n", XERR_UNKNOWNFORMAT, false},
        {"[Software]\r\nFormat = \"Test Raw+QRL\"\r\n", XERR_UNKNOWNFORMAT, false},
        {"[Raw Data]\r\nFormat = \"JPEG\"\r\n", XERR_UNKNOWNFORMAT, false},
        {"[Raw Data]\r\nFormat = \"MORA/QRLUX Format\"\r\n", XERR_UNKNOWNFORMAT, false},
        {"", XERR_UNKNOWNFORMAT, false},
    };
    for (const Case& c : cases) {
        const std::string file = Path("case.qrl");
        WriteBytes(file, c.text);
        XERROR e = XERR_FAILED;
        SmartImageFileAccess a(ImageFileAccess::Make(S(file), "", &e, false));
        EXPECT_EQ(bool(a), c.made) << c.text;
        EXPECT_EQ(e, c.error) << c.text;
        if (a) {
            EXPECT_STREQ(a->GetFormatDescription().GetName().GetStr(), "Test Raw+QRL");
        }
    }
    XERROR e = XERR_NONE;
    EXPECT_EQ(ImageFileAccess::MakeQRL(S(Path("none.qrl")), &e), nullptr);
    EXPECT_EQ(e, XERR_OPEN);
}

class AccessFormatListNames : public FormatsTest
{
protected:
    // Stand-ins of the test plug-in under the names QRL files map to.
    std::string IniText() const override
    {
        return "[ImageFormats]\nfuji=vmtst510.dll\nctif=vmtst510.dll\nqrl=builtin\n";
    }
};

TEST_F(AccessFormatListNames, OlderFormatNamesMapToTheirPlugins)
{
    // "Sensitivity" and "Latitude" without "Format" (in "[Raw Data]", or
    // in "[Format Specific]" when "[Raw Data]" has neither) and the Fuji
    // format names open the Fuji INF+IMG plug-in; "compressed TIFF" the TIFF
    // one; one of the two parameters alone names nothing.
    struct Case
    {
        const char* text;
        const char* format; // null: no access
    } cases[] = {
        {"[Raw Data]\r\nSensitivity = 4000\r\nLatitude = 5\r\n", "Fuji INF+IMG"},
        {"[Raw Data]\r\nWidth = 1\r\n[Other]\r\nx = 1\r\n[Format Specific]\r\n"
         "Sensitivity = 1\r\nLatitude = 4\r\n",
         "Fuji INF+IMG"},
        {"[Raw Data]\r\nFormat = \"Fuji LAS\"\r\n", "Fuji INF+IMG"},
        {"[Raw Data]\r\nFormat = \"fuji fla\"\r\n", "Fuji INF+IMG"},
        {"[Raw Data]\r\nFormat = \"compressed TIFF\"\r\n", "TIFF"},
        {"[Raw Data]\r\nSensitivity = 4000\r\n[Format Specific]\r\nLatitude = 4\r\n", nullptr},
        {"[Raw Data]\r\nFormat = \"Fuji TEM\"\r\n", nullptr},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("old.qrl"), c.text);
        XERROR e = XERR_FAILED;
        SmartImageFileAccess a(ImageFileAccess::MakeQRL(S(Path("old.qrl")), &e));
        ASSERT_EQ(bool(a), c.format != nullptr) << c.text;
        if (a) {
            EXPECT_STREQ(a->GetFormatDescription().GetName().GetStr(), c.format) << c.text;
            EXPECT_EQ(e, XERR_NONE);
        } else {
            EXPECT_EQ(e, XERR_UNKNOWNFORMAT) << c.text;
        }
    }
}

} // namespace
