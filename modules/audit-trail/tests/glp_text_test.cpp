// The trail as the user sees it: the audit-trail window that moves by
// entries, the entry layout with its word wrap, and the text form written
// by the "Audit Trail ASCII File" export and copied to the clipboard, both
// read back by an independent Python parser against the trail file.

#include "base/time_util.h"
#include "modules/audit-trail/audit_trail_export_info.h"
#include "modules/audit-trail/glp_doc_window.h"
#include "modules/audit-trail/tests/glp_fixture.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/bitmap_rows.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/events.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;
using filestest::Bytes;
using filestest::Exists;
using filestest::WriteBytes;

class GlpText : public TrailTest
{
protected:
    // The Python parser's verdict on a text form against the trail file.
    std::string Check(const std::string& textFile, const std::string& trail,
                      const std::string& heading)
    {
        std::string error;
        std::vector<std::string> args{textFile, trail, heading};
        for (const std::string& d : TrailDefaults())
            args.push_back(d);
        const std::vector<std::string> out = RunPython("trail_text.py", args, &error);
        return out.empty() ? error : out[0];
    }
    // An evaluation saved with three recorded entries beyond the start, one
    // with a change of several lines.
    XData* Recorded()
    {
        XData* data = w.NewEvaluation(w.Image("gel.tif"), [](TestImage& image) {
            image.GetFileAccess()->AddComment(S("processed image: median 3x3"));
        });
        EXPECT_TRUE(GlpWorld::Change(*data, "Unit changed to mm"));
        AuditTrailInfo two(200);
        two.AddChange(0xFFFF, S("Levels inverted"), true);
        two.AddChange(0xFFFF, S("Display curve 'gamma 0.5' applied"), true);
        w.reason = "wrong scanner setting";
        EXPECT_FALSE(data->TrailChanges(two, nullptr));
        EXPECT_TRUE(w.Save(*data, file));
        return data;
    }

    GlpWorld w;
    const std::string file = w.dir / "gel.vdx";
};

TEST_F(GlpText, AnEntryReadsAsNumberUserTimeChangesAndReason)
{
    AuditTrailInfo info(200);
    info.SetUserName(S("Ada Lovelace"));
    info.SetUserId(S("ada"));
    info.AddChange(0xFFFF, S("A"), true);
    info.AddChange(0xFFFF, S("B"), true);
    info.SetReason(S("R"));
    AuditTrailEntry entry(info);
    entry.SetEntryNumber(7);
    EXPECT_EQ(entry.GetEntryText(),
              "7\tAda Lovelace (ada)\t" +
                  TimeUtil::ConvertToLongDateISO8601TimeString(info.GetTimeStamp()).StdString() +
                  "\r\n\tChange: A\r\n\t\tB\r\n\tReason: R");
}

TEST_F(GlpText, TheExportAndTheClipboardHoldTheWholeTrail)
{
    // The export names the trail path after the title, the clipboard
    // nothing; both hold every entry as the trail file has it.
    XData* data = Recorded();
    const std::string trail = w.dir / "gel.vlf";
    const std::string target = w.dir / "trail.txt";
    WriteBytes(target, "an older export");
    ASSERT_TRUE(w.doc->ExportDoc(*data, S(target), S("Audit Trail ASCII File")));
    const std::string text = Bytes(target);
    EXPECT_EQ(text.rfind("VEXA Audit Trail: " + trail + "\r\n\r\n1\tAda Lovelace (ada)\t", 0), 0u)
        << text.substr(0, 80);
    // The start, the two changes, the finishing and the save's entry.
    EXPECT_EQ(Check(target, trail, trail), "match 5");
    EXPECT_NE(text.find("21 CRF Part 11 remark:\r\nprocessed image: median 3x3"),
              std::string::npos);

    auto* window = dynamic_cast<GlpDocWindow*>(w.doc->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->CopyContentHdl(nullptr), 1);
    const std::string copied = SV::Clipboard::PasteText();
    EXPECT_EQ(copied.rfind("VEXA Audit Trail: \r\n\r\n1\t", 0), 0u) << copied.substr(0, 40);
    WriteBytes(w.dir / "clipboard.txt", copied);
    EXPECT_EQ(Check(w.dir / "clipboard.txt", trail, ""), "match 5");
    EXPECT_TRUE(w.messages.empty());
}

TEST_F(GlpText, AFailedExportLeavesTheTargetAsItWas)
{
    // A target that cannot be written: the export fails with a message
    // naming it and leaves no file behind; another filter is not this
    // document's.
    XData* data = Recorded();
    std::filesystem::create_directory(w.dir / "shelf.txt");
    const std::string missing = w.dir / "missing/trail.txt";
    for (const std::string& target : {missing, w.dir / "shelf.txt"}) {
        SCOPED_TRACE(target);
        const auto before = std::distance(std::filesystem::directory_iterator(w.dir.Path()),
                                          std::filesystem::directory_iterator());
        w.messages.clear();
        EXPECT_FALSE(w.doc->ExportDoc(*data, S(target), S("Audit Trail ASCII File")));
        ASSERT_EQ(w.messages.size(), 1u);
        EXPECT_NE(w.messages[0].find(target), std::string::npos) << w.messages[0];
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(w.dir.Path()),
                                std::filesystem::directory_iterator()),
                  before)
            << "no temporary file is left";
    }
    EXPECT_TRUE(std::filesystem::is_directory(w.dir / "shelf.txt"));
    EXPECT_FALSE(w.doc->ExportDoc(*data, S(w.dir / "t.txt"), S("Region Table ASCII File")));
    EXPECT_FALSE(Exists(w.dir / "t.txt"));
}

TEST_F(GlpText, TheWindowMovesByEntries)
{
    // The scroll range runs from 1 to the number of entries and follows a
    // recorded change; the thumb's entry becomes the top one.
    XData* data = w.NewEvaluation(w.Image("gel.tif"));
    auto* window = dynamic_cast<GlpDocWindow*>(w.doc->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetScrollBar().GetRange(), (SV::T_RANGE<int32_t>(1, 1)));
    ASSERT_TRUE(GlpWorld::Change(*data, "Unit changed"));
    EXPECT_EQ(window->GetScrollBar().GetRange(), (SV::T_RANGE<int32_t>(1, 2)));
    EXPECT_EQ(window->GetScrollBar().GetThumbPos(), 2);
    window->GetScrollBar().SetThumbPos(1);
    window->ScrollHdl(&window->GetScrollBar());
    EXPECT_EQ(window->GetTrail()->GetCurrentEntry().GetEntryNumber(), 1);
    EXPECT_EQ(window->GetTrail()->GoToEntry(1), XERR_NOTPROCESSED) << "already the top entry";
}

TEST_F(GlpText, TheWindowOpensAtTheFirstEntryAndTheWheelAndTheKeysMoveIt)
{
    // A change recorded after the save is the trail's current entry: the
    // window opens at the first all the same.
    XData* data = Recorded();
    ASSERT_TRUE(GlpWorld::Change(*data, "Unit changed to inch"));
    ASSERT_EQ(GlpWorld::Part(data)->GetTrail().GetCurrentEntry().GetEntryNumber(), 6);
    auto* window = dynamic_cast<GlpDocWindow*>(w.doc->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    window->SetOutputSizePixel(SV::T_SIZE<short>(600, 400));
    window->Show();
    SV::TestSupport::ProcessEvents();
    SV::ScrollBar& bar = window->GetScrollBar();
    EXPECT_EQ(bar.GetRange(), (SV::T_RANGE<int32_t>(1, 6)));
    EXPECT_EQ(bar.GetThumbPos(), 1);
    EXPECT_EQ(window->GetTrail()->GetCurrentEntry().GetEntryNumber(), 1);
    const auto top = [&] { return window->GetTrail()->GetCurrentEntry().GetEntryNumber(); };

    // The wheel: a notch towards the user moves an entry down, away from
    // the user an entry up; half notches add up; the ends hold.
    const SV::T_POINT<short> at(100, 100);
    SV::TestSupport::Wheel(*window, at, -120, 0);
    EXPECT_EQ(top(), 2);
    SV::TestSupport::Wheel(*window, at, -240, 0);
    EXPECT_EQ(top(), 4);
    SV::TestSupport::Wheel(*window, at, 60, 0);
    EXPECT_EQ(top(), 4) << "half a notch";
    SV::TestSupport::Wheel(*window, at, 60, 0);
    EXPECT_EQ(top(), 3);
    SV::TestSupport::Wheel(*window, at, 1200, 0);
    EXPECT_EQ(top(), 1);
    EXPECT_EQ(bar.GetThumbPos(), 1);

    // The keys.
    struct Key
    {
        uint16_t code;
        long entry;
    };
    for (const Key& k : {Key{SV::KEY_END, 6}, Key{SV::KEY_UP, 5}, Key{SV::KEY_HOME, 1},
                         Key{SV::KEY_DOWN, 2}, Key{SV::KEY_UP, 1}, Key{SV::KEY_UP, 1}}) {
        SV::TestSupport::KeyPress(*window, k.code);
        EXPECT_EQ(top(), k.entry) << k.code;
        EXPECT_EQ(bar.GetThumbPos(), k.entry) << k.code;
    }
    // A page is the entries the window showed whole.
    SV::TestSupport::ProcessEvents();
    SV::TestSupport::KeyPress(*window, SV::KEY_PAGEDOWN);
    const long page = top() - 1;
    EXPECT_GE(page, 1);
    EXPECT_LT(page, 6) << "400 pixels do not hold all six entries whole";
    SV::TestSupport::KeyPress(*window, SV::KEY_PAGEUP);
    EXPECT_EQ(top(), 1);

    // Entries appended while it is open: the newest is shown.
    ASSERT_TRUE(GlpWorld::Change(*data, "Unit changed to cm"));
    EXPECT_EQ(bar.GetRange(), (SV::T_RANGE<int32_t>(1, 7)));
    EXPECT_EQ(top(), 7);
    // A window opened again begins at the first entry.
    ASSERT_TRUE(data->Close(window));
    window = dynamic_cast<GlpDocWindow*>(w.doc->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetScrollBar().GetThumbPos(), 1);
}

// The columns of a device row that hold anything but white.
std::vector<int> InkColumns(const SV::VirtualDevice& device, short y)
{
    const SV::T_SIZE<short> size = device.GetOutputSizePixel();
    const SV::Bitmap bitmap = device.GetBitmap(SV::T_POINT<short>(0, 0), size);
    std::vector<uint8_t> rgb(size_t(size.Width()) * 3);
    std::vector<int> columns;
    if (!SV::GetRowRGB8(bitmap, y, rgb.data())) return columns;
    for (int x = 0; x < size.Width(); ++x)
        if (rgb[size_t(x) * 3] < 128) columns.push_back(x);
    return columns;
}

TEST_F(GlpText, EntriesAreDrawnWithTheirChangesWrappedAndMultiLineChangesAsAColumn)
{
    SV::VirtualDevice device;
    ASSERT_TRUE(device.SetOutputSizePixel(SV::T_SIZE<short>(400, 300)));
    const SV::T_SIZE<short> digit = device.GetTextSize(S("0"));
    const short cw = digit.Width(), ch = digit.Height();
    const SV::T_SIZE<short> wide(400, 300), narrow(short(20 * cw), 300);

    // A word longer than the width stands on a line of its own.
    EXPECT_EQ(
        AuditTrailFile::DrawWrapped(device, SV::T_POINT<short>(0, 0), wide, S("a b c"), digit), ch);
    EXPECT_EQ(AuditTrailFile::DrawWrapped(device, SV::T_POINT<short>(0, 0), narrow,
                                          S("ab averyveryveryverylongword cd"), digit),
              3 * ch);

    // A change of three lines: the label, the second line on its row one
    // character to the right of the label's end, the third below it.
    AuditTrailInfo info(200);
    info.AddChange(0xFFFF, S("AB\nCD\nEF"), true);
    info.SetReason(S("R"));
    AuditTrailEntry entry(info);
    entry.SetEntryNumber(1);
    SV::VirtualDevice page;
    ASSERT_TRUE(page.SetOutputSizePixel(SV::T_SIZE<short>(400, 300)));
    EXPECT_EQ(entry.DrawEntry(page, SV::T_POINT<short>(0, 0), wide), 4 * ch + ch / 4);
    const int label = 5 * cw, column = label + page.GetTextWidth(S("AB")) + cw;
    const std::vector<int> second = InkColumns(page, short(ch + ch / 2));
    ASSERT_FALSE(second.empty());
    EXPECT_GE(second.front(), label - 1);
    EXPECT_GE(second.back(), column) << "the second line beside the label";
    const std::vector<int> third = InkColumns(page, short(2 * ch + ch / 2));
    ASSERT_FALSE(third.empty());
    EXPECT_GE(third.front(), column - 1) << "the third line in the column, not under the label";
}

} // namespace VEXA_UNITY_ID
} // namespace
