// A new image that is mostly bright says how dark signals on it are
// measured (inverted quantum levels, Options > Image Attributes): in a
// message box the first time, in the status bar after that. A dark image,
// one whose levels read inverted already, one stored "white is zero" and a
// reopened evaluation say nothing.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "image/output/info/image_attributes.h"

#include <gtest/gtest.h>

#include <string>

namespace greyimagetest {
namespace {

// Spots of level `spot` on a background of level `ground`, 8 bits.
std::string WriteSpots(const TempDir& dir, const std::string& name, int ground, int spot,
                       uint16_t photometric = PHOTOMETRIC_MINISBLACK)
{
    const std::string file = dir / name;
    auto level = [ground, spot](int x, int y) {
        const bool inSpot = (x % 20) < 6 && (y % 20) < 6;
        return uint16_t((inSpot ? spot : ground) + (x + y) % 3);
    };
    EXPECT_TRUE(imagetest::WriteGreyTiff(file, 80, 60, 8, level, photometric)) << file;
    return file;
}

class DarkSignalHintTest : public GreyImageTest
{
protected:
    // The file opened as a new evaluation (or as the image of a saved
    // one); the image part, null when it did not open.
    ImageDocData* Open(const std::string& file, bool saved = false)
    {
        XData* data = NewData();
        if (saved) data->ClearNew();
        return doc->LoadDoc(*data, S(file), SV::String()) ? Part(data) : nullptr;
    }
};

TEST_F(DarkSignalHintTest, AMostlyBrightImageSaysOnceHowToMeasureDarkSignals)
{
    const std::string light = WriteSpots(dir, "blot.tif", 200, 40);
    ASSERT_TRUE(Open(light));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Most of this image is bright"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("choose 'Inverted quantum levels' under Options > Image Attributes"),
              std::string::npos)
        << messages[0];

    // Not a nag: the next bright image says it in the status bar.
    ASSERT_TRUE(Open(light));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_NE(app.Status().StdString().find("Options > Image Attributes"), std::string::npos)
        << app.Status().StdString();

    // Read inverted, the same image needs no hint.
    ImageDocData* inverted = Open(light);
    ASSERT_TRUE(inverted);
    ASSERT_TRUE(inverted->SetDataInterpretation(3));
    EXPECT_EQ(::DarkSignalHint(*inverted), SV::String());
}

TEST_F(DarkSignalHintTest, DarkImagesStoredInvertedImagesAndSavedEvaluationsSayNothing)
{
    struct Case
    {
        const char* what;
        std::string file;
        bool saved;
    } cases[] = {
        {"bright bands on a dark gel", WriteSpots(dir, "gel.tif", 20, 200), false},
        {"white is zero: light on screen, the spots high",
         WriteSpots(dir, "dots.tif", 20, 200, PHOTOMETRIC_MINISWHITE), false},
        {"a saved evaluation of a bright image", WriteSpots(dir, "saved.tif", 200, 40), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageDocData* part = Open(c.file, c.saved);
        ASSERT_TRUE(part);
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_EQ(app.Status().StdString().find("Image Attributes"), std::string::npos);
        if (!c.saved) {
            EXPECT_EQ(::DarkSignalHint(*part), SV::String());
        }
    }
}

} // namespace
} // namespace greyimagetest
