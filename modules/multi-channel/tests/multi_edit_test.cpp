// Cutting and editing in a multi-channel evaluation: the cut rectangle's
// status text, a cut into a new evaluation whose channels hold exactly the
// source's pixels (checked in our reader and in tifffile against numpy
// slices of the channel files), and the edit menu without a part.
#include "modules/multi-channel/multi_cut_image_area_command.h"
#include "modules/multi-channel/tests/adjust_fixture.h"

#include "image/raw/gray_scale_raw_data.h"
#include "platform/sv/menu.h"
#include "testing/run_program.h"

namespace {

using namespace adjusttest;

// Works on the document and its image part directly, without a control: the status text, the cut
// command and the edit menu are called as plain functions and their results compared.
class MultiEditTest : public AdjustTest
{
};

TEST_F(MultiEditTest, CutStatusTextIsPositionAndSizeOnly)
{
    XData* data = NewEvaluation(WriteTextured(30, 40, {{0, 0}}));
    MultiGrayScaleImageDocData* part = Part(data);
    // Both corners belong to the rectangle, so the size is the difference plus one: 14 - 5 + 1 =
    // 10 and 26 - 7 + 1 = 20. A rectangle with equal corners is therefore one pixel, not empty.
    EXPECT_EQ(part->CutStatusText(LRect(5, 7, 14, 26)).StdString(), "(5, 7) - (10 * 20) pixel");
    EXPECT_EQ(part->CutStatusText(LRect(0, 0, 0, 0)).StdString(), "(0, 0) - (1 * 1) pixel");
    part->ChangeRotOpView(2);
    EXPECT_EQ(part->CutStatusText(LRect(5, 7, 14, 26)).StdString(), "(7, 5) - (20 * 10) pixel")
        << "a quarter turn exchanges x and y";
}

// Each cut file against the same slice of its source file.
const char* const kCheckCut = R"(
import sys, numpy, tifffile
args = sys.argv[1:]
for k in range(0, len(args), 6):
    source, cut, x0, y0, x1, y1 = args[k:k + 6]
    a = tifffile.imread(source)[int(y0):int(y1) + 1, int(x0):int(x1) + 1]
    b = tifffile.imread(cut)
    assert a.shape == b.shape, (cut, a.shape, b.shape)
    assert a.dtype == b.dtype, (cut, a.dtype, b.dtype)
    assert numpy.array_equal(a, b), cut
print('ok')
)";

TEST_F(MultiEditTest, CutMakesAnEvaluationOfTheSourcesPixels)
{
    // Three channels, the second moved by an offset of (-3, 2): the cut of
    // view rectangle (5, 7)-(14, 26) holds, per channel, the pixels that
    // the view shows there, at the same places relative to each other.
    const std::vector<std::string> files = WriteTextured(40, 36, {{0, 0}, {2, 1}, {-1, 3}});
    XData* data = NewEvaluation(files);
    MultiGrayScaleImageDocData* source = Part(data);
    MultiGrayScaleImage::ChannelParameter p = source->GetChannelParameter(1);
    p.SetDataOffset(LPoint(-3, 2));
    // A recognisable value that the cut does not need for its pixels; finding it in the result
    // shows that channel parameters are carried over.
    p.SetExcitation(532);
    source->SetChannelParameter(1, p);
    source->UpdateChanges(MultiGrayScaleImage::UPDATE_AREA, -1);
    const size_t before = app.GetXDataList().size();

    const LRect rect(5, 7, 14, 26);
    CutImageAreaCommand cut(*data, source, rect);
    ASSERT_TRUE(cut.Do());
    ASSERT_EQ(app.GetXDataList().size(), before + 1);
    XData* created = cut.GetCreated();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u) << "a cut is no undo step";
    MultiGrayScaleImageDocData* result = Part(created);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetChannelCount(), 3u);
    EXPECT_EQ(result->GetChannelParameter(1).GetExcitation(), 532);
    EXPECT_EQ(result->GetChannelParameter(2).GetColor(), source->GetChannelParameter(2).GetColor());

    std::vector<std::string> checks;
    // Walks the view rectangle and compares each source pixel with its counterpart in the cut,
    // then notes the same area as a file slice for the script.
    for (uint32_t c = 0; c < 3; ++c) {
        const GrayScaleImageRawData& a = *source->GetChannel(c)->GetImageRawData();
        const GrayScaleImageRawData& b = *result->GetChannel(c)->GetImageRawData();
        const LPoint oa = source->GetChannelParameter(c).GetDataOffset();
        const LPoint ob = result->GetChannelParameter(c).GetDataOffset();
        int wrong = 0, compared = 0;
        for (int32_t y = rect.Top(); y <= rect.Bottom(); ++y)
            for (int32_t x = rect.Left(); x <= rect.Right(); ++x) {
                // View position plus data offset gives the channel's own pixel: with (-3, 2), view
                // (5, 7) is pixel (2, 9).
                const LPoint qa(x + oa.X(), y + oa.Y());
                // A displaced channel need not cover the whole rectangle; places outside its data
                // have no pixel to compare.
                if (qa.X() < 0 || qa.Y() < 0 || qa.X() >= a.GetDataWidth() ||
                    qa.Y() >= a.GetDataHeight())
                    continue;
                // The cut's view starts at the rectangle's corner, so that corner is subtracted
                // before the cut's own offset is added.
                const LPoint qb(x - rect.Left() + ob.X(), y - rect.Top() + ob.Y());
                ++compared;
                // Every mismatch is counted, but only the first three are reported one by one.
                if (a.GetPixelLevel(qa) != b.GetPixelLevel(qb) && wrong++ < 3)
                    ADD_FAILURE() << "channel " << c << " at (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0) << c;
        // Equal counts show that the cut holds no pixels beyond those compared. A fully covered
        // rectangle gives 10 * 20 = 200.
        EXPECT_EQ(compared, int(b.GetDataWidth()) * int(b.GetDataHeight())) << c;
        // The file slice: the view rectangle in the channel's own pixels.
        checks.push_back(files[c]);
        // Six values per channel, in the order in which the script unpacks them.
        checks.push_back(cut.GetFiles()[c].StdString());
        // Inclusive corners, clamped to the channel's data; the script adds one for numpy's open
        // end. Corners 2, 9, 11, 28 become rows 9:29 and columns 2:12.
        checks.push_back(std::to_string(std::max(rect.Left() + oa.X(), 0)));
        checks.push_back(std::to_string(std::max(rect.Top() + oa.Y(), 0)));
        checks.push_back(std::to_string(std::min(rect.Right() + oa.X(), a.GetDataWidth() - 1)));
        checks.push_back(std::to_string(std::min(rect.Bottom() + oa.Y(), a.GetDataHeight() - 1)));
    }
    const std::string python = texturetest::ScientificPython();
    // Without the interpreter or its packages only this second check is skipped; the pixel
    // comparison above has already run.
    if (!python.empty()) {
        std::vector<std::string> args = {python, "-c", kCheckCut};
        args.insert(args.end(), checks.begin(), checks.end());
        const VexaTest::ProgramResult r = VexaTest::RunProgram(args);
        EXPECT_TRUE(r.Succeeded()) << r;
        EXPECT_EQ(r.output, "ok\n");
    }
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    for (const SV::String& f : cut.GetFiles())
        EXPECT_EQ(f.StdString().rfind(SV::System::GetTempFolder().StdString(), 0), 0u)
            << "in the user's temporary folder: " << f.StdString();
}

TEST_F(MultiEditTest, EditMenuWithoutAnEvaluationDisablesTheEdits)
{
    SV::PopupMenu menu;
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1208})
        menu.InsertItem(id, SV::String("x"));
    // The menu is reported as handled even without an evaluation, and the items have to exist
    // beforehand so that their state can be read.
    EXPECT_EQ(doc->EditActivateMenu(&menu), 1);
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1208})
        EXPECT_FALSE(menu.IsItemEnabled(id)) << id;
    // With no evaluation given, cut and paste return 0.
    EXPECT_EQ(doc->EditCut(nullptr), 0);
    EXPECT_EQ(doc->EditPaste(nullptr), 0);
}

} // namespace
