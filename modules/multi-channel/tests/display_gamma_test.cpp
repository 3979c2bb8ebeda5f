// Gamma as a user sets it in the transfer panel: the curve list switched to
// a curve with gamma enables the gamma controls, a new value in the gamma
// field is one undoable step, and after the change, its undo and its redo
// every pixel of the image's picture is the display table of the settings
// applied to the raw value under it.
#include "modules/multi-channel/tests/display_fixture.h"

#include "framework/data/x_command.h"
#include "framework/extension/x_ctl_list.h"
#include "gui/numeric_ctl.h"
#include "image/display/transfer_look_up.h"
#include "image/output/display/gray_scale_transfer_window.h"
#include "modules/multi-channel/display_controls.h"
#include "platform/sv/list_box.h"
#include "platform/sv/scroll_bar.h"

#include <cmath>
#include <memory>

namespace displaytest {
namespace {

class DisplayGammaTest : public DisplayTest
{
protected:
    DisplayGammaTest()
    {
        control = new SingleGrayScaleDisplayControl(DynamicLibrary(), "vxim_510test",
                                                    "Grayscale Display Control");
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
    }
    ~DisplayGammaTest() override
    {
        control->ActivateData(nullptr);
        control->Terminate();
    }
    GrayScaleTransferWindow* Window() const
    {
        auto* panel =
            dynamic_cast<PanelSingleGrayScaleTransfer*>(control->GetPanelList().GetPanel(0));
        return panel ? panel->GetTransferWindow() : nullptr;
    }
    SingleGrayScaleDisplayControl* control = nullptr;
};

// Pixels of the image's picture (every raw pixel, unturned) that differ
// from a table built afresh from the image's settings.
int WrongPixels(GrayScaleImage& image)
{
    const auto raw = image.GetImageRawData();
    if (!raw) return -1;
    const int32_t w = raw->GetDataWidth(), h = raw->GetDataHeight();
    TransferLookUp table(image.GetTransferLookUp().GetSize());
    ImageDisplayData settings = image.GetDisplayData();
    settings.BuildTransferLookUp(table);
    std::unique_ptr<PackedDIB> picture(
        raw->StretchDIB(SV::T_RECTANGLE<int32_t>(0, 0, w - 1, h - 1),
                        SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)),
                        image.GetPalette(), image.GetTransferLookUp(), 0));
    if (!picture) return -1;
    int wrong = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            wrong += picture->getLine(y)[x] !=
                     table[int32_t(raw->GetPixelLevel(SV::T_POINT<int32_t>(x, y)))];
    return wrong;
}

TEST_F(DisplayGammaTest, GammaFieldChangesTheTableAndUndoRedoRestoreIt)
{
    XData* data = NewImageData(WriteTiff("gamma.tif", 64, 48));
    GrayScaleImage& image = Image(data);
    control->ActivateData(data);
    GrayScaleTransferWindow* window = Window();
    ASSERT_NE(window, nullptr);

    // The first curve of the list that has a gamma.
    SV::ListBox* curves = window->GetCurveList();
    int withGamma = -1;
    for (int i = 0; i < 4 && withGamma < 0; ++i) {
        const TransferFunction& c = image.GetDisplayData().GetTransferFunction(short(i));
        if (c && c.HasGamma()) withGamma = i;
    }
    ASSERT_GE(withGamma, 0);
    if (image.GetDisplayData().GetActiveTransferIndex() != withGamma) {
        curves->SelectEntryPos(uint16_t(withGamma));
        curves->Select();
    }
    ASSERT_EQ(image.GetDisplayData().GetActiveTransferIndex(), withGamma);
    NumericField2* field = window->GetGammaField();
    ASSERT_TRUE(field->IsEnabled()) << "a curve with gamma enables the field";
    ASSERT_TRUE(window->GetGammaSlider()->IsEnabled());
    const double before = image.GetDisplayData().GetActiveTransferFunction().GetGamma();
    const size_t steps = data->GetUndoBuffer().PastSize();
    const TransferLookUp tableBefore = image.GetTransferLookUp();
    const std::vector<unsigned char> entriesBefore(tableBefore.begin(), tableBefore.end());

    // A new value typed into the field: d decimal digits.
    const int digits = field->GetDecimalDigits();
    const double wanted = before < 1.5 ? 2.0 : 0.5;
    field->SetValue(int32_t(std::lround(wanted * std::pow(10.0, digits))));
    field->Modify();
    EXPECT_DOUBLE_EQ(image.GetDisplayData().GetActiveTransferFunction().GetGamma(), wanted);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps + 1);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(),
              SV::String("Change gamma value of display transfer"));
    const std::vector<unsigned char> entriesAfter(image.GetTransferLookUp().begin(),
                                                  image.GetTransferLookUp().end());
    EXPECT_NE(entriesAfter, entriesBefore) << "the table follows the gamma";
    EXPECT_EQ(WrongPixels(image), 0) << "after the change";

    data->GetUndoBuffer().Undo();
    EXPECT_DOUBLE_EQ(image.GetDisplayData().GetActiveTransferFunction().GetGamma(), before);
    EXPECT_EQ(std::vector<unsigned char>(image.GetTransferLookUp().begin(),
                                         image.GetTransferLookUp().end()),
              entriesBefore);
    EXPECT_EQ(WrongPixels(image), 0) << "after undo";
    EXPECT_EQ(field->GetValue(), int32_t(std::lround(before * std::pow(10.0, digits))))
        << "the field follows the undo";

    data->GetUndoBuffer().Redo();
    EXPECT_DOUBLE_EQ(image.GetDisplayData().GetActiveTransferFunction().GetGamma(), wanted);
    EXPECT_EQ(std::vector<unsigned char>(image.GetTransferLookUp().begin(),
                                         image.GetTransferLookUp().end()),
              entriesAfter);
    EXPECT_EQ(WrongPixels(image), 0) << "after redo";
}

} // namespace
} // namespace displaytest
