// Saving and raw export of the grey image of a colour picture evaluation:
// exports through the dialog (its settings carried through by OK) read back
// by tifffile and compared with numpy's reference, and Save As switching
// the evaluation to the new file.
#include "image/output/export/dlg_raw_export.h"
#include "modules/colour-picture/tests/picture_command_fixture.h"

#include "platform/sv/button.h"

namespace picturetest {
namespace {

class DualSaveTest : public PictureCommandTest
{
protected:
    bool Export(XData* data, const std::string& file, short signal, short bits, short conversion)
    {
        ImageExportParameter& p = doc->GetDefaultExportParameter();
        p.SetSignal(signal);
        p.SetBitsPerPixel(bits);
        p.SetConversion(conversion);
        dialogs = 0;
        answers.OnDialog([this](SV::ModalDialog& d) {
            ++dialogs;
            EXPECT_NE(dynamic_cast<DlgRawExport*>(&d), nullptr);
            d.PressButton(SV::RSC_OKBUTTON, 1);
        });
        return doc->SaveDoc(*data, S(file), SV::String("TIFF"), false);
    }
    // The largest difference between the export and the reference of the source.
    std::string Check(const std::string& source, const std::string& exported,
                      const std::string& reference)
    {
        return imagetest::Python(
            dir,
            "import sys, numpy, tifffile\n"
            "src = tifffile.imread(sys.argv[1]).astype('i8')\n"
            "out = tifffile.imread(sys.argv[2])\n"
            "ref = " +
                reference +
                "\n"
                "print(out.dtype, out.shape, int(numpy.abs(out - ref).max()))\n",
            source + " " + exported);
    }
    int dialogs = 0;
};

TEST_F(DualSaveTest, RawExportsOpenInTifffileWithTheConvertedLevels)
{
    const std::string source = WriteTiff("plate.tif", 40, 30);
    XData* data = OpenGrey(source);
    ASSERT_NE(data, nullptr);
    struct Case
    {
        short signal, bits, conversion;
        const char* reference;
        const char* result;
    };
    const Case cases[] = {
        // Quantum levels unchanged.
        {0, 16, 0, "src", "uint16 (30, 40) 0\n"},
        // Inverted quantum levels: the inverting write does the work.
        {1, 16, 0, "65535 - src", "uint16 (30, 40) 0\n"},
        // To 8 bits over the full range: shifted right by 8.
        {0, 8, 1, "src >> 8", "uint8 (30, 40) 0\n"},
    };
    for (const Case& c : cases) {
        const std::string out =
            dir / ("export" + std::to_string(c.signal) + std::to_string(c.bits) + ".tif");
        ASSERT_TRUE(Export(data, out, c.signal, c.bits, c.conversion)) << c.reference;
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(Check(source, out, c.reference), c.result) << c.reference;
    }
    EXPECT_EQ(data->GetRawDataName().StdString(), source)
        << "an export keeps the evaluation's file";
    EXPECT_EQ(doc->GetCurrentPath(6).StdString().find(dir.Path()), 0u);
}

TEST_F(DualSaveTest, SaveAsWritesTheImageAndSwitchesTheEvaluationToIt)
{
    const std::string source = WriteTiff("plate.tif", 24, 16);
    XData* data = OpenGrey(source);
    ASSERT_NE(data, nullptr);
    const std::string target = dir / "copy.tif";
    ASSERT_TRUE(doc->SaveDoc(*data, S(target), SV::String(), true));
    EXPECT_EQ(Check(source, target, "src"), "uint16 (16, 24) 0\n");
    EXPECT_EQ(data->GetRawDataName().StdString(), target);
    ASSERT_TRUE(Part(data)->GetFileAccess());
    EXPECT_EQ(Part(data)->GetFileAccess()->GetFileInfo().GetActiveFileName().StdString(), target);
    EXPECT_FALSE(data->IsNewMaster());
}

} // namespace
} // namespace picturetest
