// Page settings, their keys, and the header and footnote layout.

#include "framework/print/page_layout.h"

#include "platform/sv/font.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

// Keys in memory, compared as the ini file does (the tests use one case).
class MapStore : public PageKeyStore
{
public:
    // The default is returned only for a missing key. A stored but unreadable value such as "bad"
    // is handed on as it is, so falling back is left to the page's own reading.
    SV::String ReadPageKey(const SV::String& key, const SV::String& def) const override
    {
        auto it = keys.find(key.StdString());
        return it == keys.end() ? def : SV::String(it->second.c_str());
    }
    void WritePageKey(const SV::String& key, const SV::String& value) override
    {
        keys[key.StdString()] = value.StdString();
    }
    // Public so that a test can fill the keys before a read and inspect them after a write.
    std::map<std::string, std::string> keys;
};

// A page data on an off-screen device with a fixed line height.
struct LayoutFixture
{
    LayoutFixture() : page(nullptr, PREVIEW_XID, nullptr, nullptr)
    {
        SV::TestSupport::EnsureApplication();
        device.SetOutputSizePixel(SV::T_SIZE<short>(800, 1000));
        device.ChangeFont(SV::Font(SV::String("Arial"), SV::T_SIZE<short>(0, 16)));
        // With 20 a line and half a line of 10 to add, the expected heights are 30 for one line
        // and 50 for two.
        page.SetLineHeight(20);
        page.SetPageCountOfPage(3);
        // Measured after the font is set, because the height of the text depends on it.
        hX = device.GetTextSize(SV::String("X")).Height();
    }
    SV::VirtualDevice device;
    PreviewDocData page;
    // Both corners belong to the rectangle, so it is 789 - 10 + 1 = 780 wide, the width the header
    // must report.
    SV::T_RECTANGLE<short> area{10, 10, 789, 989};
    short hX = 0;
};

TEST(PageSettings, KeysReadWithDefaultsAndRoundTrip)
{
    // Missing keys give the table's defaults: all items on but the comment.
    MapStore store;
    PreviewDocData page(nullptr, PREVIEW_XID, nullptr, nullptr);
    // Cleared first, so that the flags checked below can only come from reading the settings.
    page.SetFlags(0);
    page.ReadSettings(store, SV::String("Doc"));
    EXPECT_EQ(page.GetFlags(), 0x0717);
    EXPECT_EQ(page.GetEdgeUnit(), PAGE_UNIT_CM);
    EXPECT_DOUBLE_EQ(page.GetEdges().Left(), 2.0);
    EXPECT_DOUBLE_EQ(page.GetEdges().Bottom(), 2.0);

    // Name and study name are independent keys; the unit reads without case.
    store.keys = {{"EdgeUnit", "INCH"}, {"EdgeLeft", "1.25"},        {"EdgeTop", "0.5"},
                  {"PrintName", "0"},   {"PrintStudyName", "1"},     {"PrintData", "0"},
                  {"PrintPageNo", "1"}, {"PrintHeaderComment", "1"}, {"PrintSoftware", "0"},
                  {"PrintAuthor", "0"}, {"PrintLastChanged", "0"},   {"EdgeRight", "bad"}};
    // An empty prefix reads the bare key names; elsewhere "Doc" is put before each key. The page
    // is reused, so this read must also switch off the flags that the first one set.
    page.ReadSettings(store, SV::String());
    EXPECT_EQ(page.GetEdgeUnit(), PAGE_UNIT_INCH);
    // Of the items, only the three keys stored as "1" may leave a bit, although the page had seven
    // set before.
    EXPECT_EQ(page.GetFlags(), PAGE_PRINT_STUDYNAME | PAGE_PRINT_PAGENO | PAGE_PRINT_COMMENT);
    EXPECT_DOUBLE_EQ(page.GetEdges().Left(), 1.25);
    EXPECT_DOUBLE_EQ(page.GetEdges().Top(), 0.5);
    EXPECT_DOUBLE_EQ(page.GetEdges().Right(), 2.0) << "an unreadable edge gives the default";

    MapStore written;
    page.WriteSettings(written, SV::String("Doc"));
    // The unit was read as "INCH" but is written in lower case. A key that was not written would
    // turn up here as an empty string, because the map's operator[] adds it, and so fail the
    // comparison.
    EXPECT_EQ(written.keys["DocEdgeUnit"], "inch");
    EXPECT_EQ(written.keys["DocEdgeLeft"], "1.250000000000") << "the application's double form";
    EXPECT_EQ(written.keys["DocEdgeTop"], "0.500000000000");
    EXPECT_EQ(written.keys["DocEdgeRight"], "2.000000000000");
    EXPECT_EQ(written.keys["DocPrintName"], "0");
    EXPECT_EQ(written.keys["DocPrintStudyName"], "1");
    // A new page object, so that matching values must have travelled through the written keys.
    PreviewDocData again(nullptr, PREVIEW_XID, nullptr, nullptr);
    again.ReadSettings(written, SV::String("Doc"));
    EXPECT_EQ(again.GetFlags(), page.GetFlags());
    EXPECT_EQ(again.GetEdgeUnit(), PAGE_UNIT_INCH);
    EXPECT_DOUBLE_EQ(again.GetEdges().Left(), 1.25);
}

TEST(PageSettings, CopyTakesSettingsButKeepsNames)
{
    PageData source;
    source.SetFlags(0x0084);
    source.SetEdges(DRectangle(1.0, 2.0, 3.0, 4.0));
    source.SetEdgeUnit(PAGE_UNIT_INCH);
    source.SetDocName(SV::String("/data/a.vdx"));
    source.SetStudyName(SV::String("Study A"));
    // Set on the source so that the last check can tell that the assignment does not carry it
    // over.
    source.SetModified(true);

    PreviewDocData target(nullptr, PREVIEW_XID, nullptr, nullptr);
    // The target has a document name of its own before the assignment, which would show if the
    // source's name replaced it.
    target.SetDocName(SV::String("/data/b.vdx"));
    target = source;
    EXPECT_EQ(target.GetFlags(), 0x0084);
    EXPECT_DOUBLE_EQ(target.GetEdges().Bottom(), 4.0);
    EXPECT_EQ(target.GetEdgeUnit(), PAGE_UNIT_INCH);
    EXPECT_EQ(target.GetDocName(), "/data/b.vdx");
    EXPECT_TRUE(target.GetStudyName().IsEmpty());
    EXPECT_FALSE(target.IsModified());
}

TEST(PageLayout, HeaderAndFootnoteHeights)
{
    // Header: 1 or 2 items one line, 3 or 4 two lines, plus half a line;
    // footnote: lines of last change and author (only when there is one), or
    // one line for the version alone.
    struct Case
    {
        const char* what;
        uint16_t flags;
        const char* study;
        const char* name;
        const char* author;
        int headerLines;
        int footLines;
    };
    // An item counts only if its flag is set and it has text. The defaults have four header items;
    // without a study name three remain, which still take two lines. In the footnote the version
    // adds no line when last change or author is there: the defaults with an author give two
    // lines, not three.
    const Case cases[] = {
        {"defaults, no study", 0x0717, "", "/a/b.vdx", "", 2, 1},
        {"defaults with author", 0x0717, "S", "/a/b.vdx", "Jane", 2, 2},
        {"page number only", PAGE_PRINT_PAGENO, "S", "/a/b.vdx", "Jane", 1, 0},
        {"nothing", 0, "S", "/a/b.vdx", "Jane", 0, 0},
        {"name without a name", PAGE_PRINT_NAME | PAGE_PRINT_DATE, "S", "", "", 1, 0},
        {"author flag, no author", PAGE_PRINT_AUTHOR, "", "", "", 0, 0},
        {"author alone", PAGE_PRINT_AUTHOR, "", "", "Jane", 0, 1},
        {"version alone", PAGE_PRINT_SOFTWARE, "", "", "", 0, 1},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so no name or author is left over from the one before.
        LayoutFixture f;
        f.page.SetFlags(c.flags);
        f.page.SetStudyName(SV::String(c.study));
        f.page.SetDocName(SV::String(c.name));
        f.page.SetAuthor(SV::String(c.author));
        // The half line is added only if there is a line at all: two lines give 2 x 20 + 10 = 50,
        // none gives 0.
        const int header = c.headerLines ? c.headerLines * 20 + 10 : 0;
        const int foot = c.footLines ? c.footLines * 20 + 10 : 0;
        EXPECT_EQ(f.page.GetHeaderSize(f.device, f.area).Height(), header) << c.what;
        EXPECT_EQ(f.page.GetHeaderSize(f.device, f.area).Width(), 780) << c.what;
        EXPECT_EQ(f.page.GetFootnoteSize(f.area).Height(), foot) << c.what;
        // Drawing must return the height that the size call announced, or the space kept for the
        // header would not match what is drawn.
        EXPECT_EQ(f.page.DrawHeader(&f.device, f.area), header) << c.what;
        EXPECT_EQ(f.page.DrawFootnote(&f.device, f.area), foot) << c.what;
    }
}

TEST(PageLayout, CommentLinesAddToTheHeader)
{
    // Two comment lines with all items off: 2 x "X" + lh - "X", plus lh/2.
    LayoutFixture f;
    f.page.SetFlags(PAGE_PRINT_COMMENT);
    f.page.SetComment(SV::String("first line\nsecond line"));
    // The first line takes the text height plus the spacing 20 - hX, the second its text height
    // alone. With hX at 18 that would be 36 + 20 - 18 + 10 = 48.
    const int expected = 2 * f.hX + 20 - f.hX + 10;
    EXPECT_EQ(f.page.GetHeaderSize(f.device, f.area).Height(), expected);
    EXPECT_EQ(f.page.DrawHeader(&f.device, f.area), expected);
    // An empty comment counts as none.
    f.page.SetComment(SV::String());
    // The comment flag is still set here, so the flag alone must not bring the extra half line.
    EXPECT_EQ(f.page.DrawHeader(&f.device, f.area), 0);
}

TEST(PageLayout, LongNamesAreShortenedButNotBelowElevenCharacters)
{
    LayoutFixture f;
    f.page.SetDocName(SV::String("/laboratory/images/2024/series-17/plate-0042-final.vdx"));
    const SV::String full = f.page.GetDocName();
    EXPECT_EQ(f.page.FitName(f.device, 10000), full) << "a name that fits stays whole";
    // Half of the measured width, so the name cannot fit whole whatever the font's metrics are.
    const int32_t width = f.device.GetTextWidth(full) / 2;
    const SV::String half = f.page.FitName(f.device, width);
    EXPECT_LT(half.Len(), full.Len());
    EXPECT_LE(f.device.GetTextWidth(half), width);
    // Far too narrow for eleven characters, so the lower limit on the length wins over the width
    // and the result may be wider than asked.
    const SV::String tiny = f.page.FitName(f.device, 5);
    EXPECT_EQ(tiny.Len(), 11) << tiny.GetStr();
}

} // namespace VEXA_UNITY_ID
} // namespace
