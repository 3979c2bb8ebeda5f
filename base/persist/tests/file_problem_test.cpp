// What the file itself shows is wrong with it, the same whichever reader
// refused it: empty, truncated before the data its header declares, or not
// an image or evaluation at all; and what is no problem of this kind.
#include "base/persist/file_problem.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/xerror.h"
#include "platform/sv/dialog_test_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

std::string U16(uint32_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)};
}
std::string U32(uint32_t v)
{
    return U16(v & 0xFFFF) + U16(v >> 16);
}

// A little-endian 8-bit grey TIFF with its pixels in one strip.
std::string Tiff(uint32_t width, uint32_t height)
{
    const uint32_t pixels = 8 + 2 + 6 * 12 + 4;
    std::string t = "II" + U16(42) + U32(8) + U16(6);
    auto entry = [](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        return U16(tag) + U16(type) + U32(count) + U32(value);
    };
    t += entry(256, 4, 1, width) + entry(257, 4, 1, height) + entry(258, 3, 1, 8) +
         entry(262, 3, 1, 1) + entry(273, 4, 1, pixels) + entry(279, 4, 1, width * height);
    t += U32(0);
    t += std::string(width * height, '\x40');
    return t;
}

std::string Bmp(uint32_t width, uint32_t height)
{
    const uint32_t row = (width * 3 + 3) / 4 * 4, data = row * height;
    std::string b = "BM" + U32(54 + data) + U32(0) + U32(54);
    b += U32(40) + U32(width) + U32(height) + U16(1) + U16(24) + U32(0) + U32(data) + U32(2835) +
         U32(2835) + U32(0) + U32(0);
    b += std::string(data, '\x10');
    return b;
}

std::string Jpeg()
{
    // Start, a comment segment, scan data, end mark.
    return std::string("\xFF\xD8\xFF\xFE\x00\x08", 6) + "abcdef" + std::string(200, '\x55') +
           std::string("\xFF\xD9", 2);
}

std::string Evaluation(uint32_t first)
{
    return "II" + U16(12) + U32(first) + U32(0) + "entries";
}

TEST(FileProblem, NamesWhatTheFileShowsIsWrong)
{
    TempDir dir;
    const std::string tiff = Tiff(40, 30), bmp = Bmp(20, 10), jpeg = Jpeg();
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* says; // empty: nothing found wrong this way
    } cases[] = {
        {"empty.tif", "", "is empty."},
        {"empty.vdx", "", "is empty."},
        {"whole.tif", tiff, ""},
        {"cut.tif", tiff.substr(0, tiff.size() - 100), "is truncated: it holds 1186 bytes"},
        {"cut-in-directory.tif", tiff.substr(0, 40), "is truncated"},
        {"header-only.tif", tiff.substr(0, 6), "is truncated"},
        {"whole.bmp", bmp, ""},
        {"cut.bmp", bmp.substr(0, 300), "is truncated"},
        {"whole.jpg", jpeg, ""},
        {"cut.jpg", jpeg.substr(0, 150), "is truncated"},
        {"whole.vdx", Evaluation(12), ""},
        {"first-entry-past-the-end.vdx", Evaluation(4000), "is truncated"},
        {"notes.tif", "not a TIFF at all\n", "is not an image or an evaluation file."},
        {"random.jpeg", std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8) + std::string(50, 0),
         "is not an image or an evaluation file."},
        // A text header of a format that has one: its reader says more.
        {"scan.inf", "BAS1800\n100\n", ""},
        {"plain.gif", "GIF89a" + std::string(20, 0), ""},
    };
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        WriteBytes(path, c.bytes);
        const std::string said = DescribeFileProblem(path.c_str()).StdString();
        if (!*c.says) {
            EXPECT_EQ(said, "") << c.name;
            continue;
        }
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find(path), std::string::npos) << "the file is named: " << said;
    }
    EXPECT_EQ(DescribeFileProblem((dir / "missing.tif").c_str()).StdString(), "")
        << "a missing file is the reader's to report";
    EXPECT_EQ(DescribeFileProblem(dir.Path().c_str()).StdString(), "") << "a folder, likewise";
}

// Whatever reader refused the file, with whatever code, the message says
// the same; other codes keep their texts.
TEST(FileProblem, EveryReadersRefusalOfOneFileSaysTheSame)
{
    TempDir dir;
    const std::string path = dir / "notes.tif";
    WriteBytes(path, "not a TIFF at all\n");
    std::vector<std::string> shown;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        shown.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    for (XERROR code : {XERR_READ, XERR_BADFORMAT, XERR_OPEN, XERR_EOF, XERR_UNKNOWNFORMAT})
        ShowXErrorMessage(code, path.c_str());
    ASSERT_EQ(shown.size(), 5u);
    for (const std::string& s : shown)
        EXPECT_EQ(s, "The file " + path + " is not an image or an evaluation file.");
    shown.clear();
    ShowXErrorMessage(XERR_ACCESS, path.c_str());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Access denied for file ", 0), 0u) << shown[0];
}

} // namespace VEXA_UNITY_ID
} // namespace
