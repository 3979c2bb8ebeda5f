// The colour picture part of an evaluation: its stored form through real
// evaluation files, files written without some entries or with a mixture
// out of range, the channel layout, a chosen picture and its placement
// from the files' resolutions, re-opening the stored picture (moved,
// foreign) and the properties.
#include "modules/colour-picture/tests/colour_picture_fixture.h"

#include "base/persist/load_list.h"
#include "base/persist/property_list.h"
#include "base/persist/xerror.h"
#include "modules/colour-picture/dual_image_view_interface.h"

namespace colourpicturetest {
namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;
using STile = SV::T_SIZE<short>;

// A stored block of the module written field by field, as an older or
// foreign program may have written it.
struct StoredBlock : XLoadData
{
    // With withView false, Registrate leaves out tag 51, so mode, mixture, transform and points do
    // not reach the file, whatever values a test gives them.
    bool withView = true;
    short mode = 2, mixture = 200, orientation = 0;
    LinXForm transform{1, 0, 0, 0, 1, 0};
    SV::T_PAIR<int32_t> points[3] = {{0, 0}, {0, 0}, {0, 0}};

    // The tags 1, 2, 4 and 6 and the field types are the contract with the part that reads the
    // block back. A changed tag or a wider type here would test another format than the stored
    // one.
    void View(XLoadList* list, short, void*)
    {
        list->Registrate(1, &mode);
        list->Registrate(2, &mixture);
        list->Registrate(4, &transform);
        list->Registrate(6, points, 3);
    }
    void Registrate(XLoadList* list, short, void*) override
    {
        // Tag 11 is written in every case, so a file without the view block still holds a regular
        // entry.
        list->Registrate(11, &orientation);
        if (withView) list->Registrate(51, XLoadList::RegisterLink(this, &StoredBlock::View));
    }
};

// The evaluation is saved, deleted and read into a new one, so the comparisons with stored and
// reference cannot be met by objects left in memory.
TEST_F(ColourPictureTest, EvaluationFileKeepsPictureAndViewParameter)
{
    const std::string image = WriteTiff("plate.tif", 64, 40);
    const std::string picture = WritePicture("photo.tif", 80, 50);
    const std::string evaluation = dir / "plate.vdx";
    DualViewParameter stored;
    ColorImageData::Parameter reference;
    {
        XData* data = OpenImage(image);
        ASSERT_EQ(LoadPicture(data, picture), XERR_NONE);
        DualImageDocData* part = Part(data);
        DualViewParameter p = part->GetDualViewParameter();
        // Mode, mixture and transform all differ from the defaults that the next test expects (0,
        // 128 and the identity), so an entry lost on the way shows up as a difference.
        p.SetViewMode(2);
        p.SetMixture(200);
        // Each coefficient is a binary fraction, such as 0.125 = 1/8 or -0.0625 = -1/16. It is
        // exact in floating point, so the later comparison for equality is not disturbed by
        // rounding.
        p.SetTransformation(LinXForm(1.25, 0.125, -3.5, -0.0625, 1.25, 7.75));
        // All three points lie outside the 64 x 40 image, two of them with a negative coordinate.
        // The stored form has to carry signs and positions beyond the edge.
        p.SetFixedPoints({LPoint(-3, 4), LPoint(70, -2), LPoint(66, 45)});
        part->SetDualViewParameter(p);
        part->ChangeRotOpView(1);
        // The copy is taken after the turn, so whatever the turn does to the view parameter
        // belongs to the expected state.
        stored = part->GetDualViewParameter();
        reference = part->GetColorImageData().GetImageParameter();
        EXPECT_FALSE(reference.m_text.IsEmpty()) << "the picture's digest is kept";
        ASSERT_EQ(Save(*data, *study, evaluation), XERR_NONE);
        delete data;
    }
    XData* copy = NewData();
    ASSERT_EQ(Read(*copy, *study, evaluation), XERR_NONE);
    DualImageDocData* part = Part(copy);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetDualViewParameter(), stored) << "mode, mixture, transform and points";
    EXPECT_EQ(part->GetOverlayRotation(), 1);
    // Up to here only the reference to the picture is compared: its file, format and digest.
    // Whether the picture itself is there is checked further down, after LoadDoc and InitData.
    const ColorImageData::Parameter& read = part->GetColorImageData().GetImageParameter();
    EXPECT_EQ(read.m_parameterFile, reference.m_parameterFile);
    EXPECT_EQ(read.m_formatName, reference.m_formatName);
    EXPECT_EQ(read.m_text, reference.m_text);
    // Opening the evaluation re-opens both images.
    copy->ClearNew();
    ASSERT_TRUE(doc->LoadDoc(*copy, S(image), SV::String()));
    app.InitData(*copy, INITDATA_LOADED);
    EXPECT_TRUE(part->HasColorData());
    EXPECT_EQ(part->GetRotOp(), 1);
    // Two tiles need both the restored mode 2 and a loaded picture. With the same mode and no
    // picture the layout test below expects (1, 1).
    EXPECT_EQ(part->GetTile(), STile(2, 1)) << "side by side";
    EXPECT_EQ(part->GetGap(), STile(10, 10));
    // A newly chosen picture gets a placement calculated from the resolutions. Re-opening must not
    // do the same, or a registration made by hand would be lost.
    EXPECT_EQ(part->GetDualViewParameter(), stored) << "re-opening keeps the placement";
    // The macro evaluates messages.front() only when the expectation fails, that is with at least
    // one message present, so the empty list is not accessed.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ColourPictureTest, FilesWithoutTheViewEntryOrWithAMixtureOutOfRange)
{
    struct Case
    {
        const char* what;
        bool withView;
        short mode, mixture;
        short expectMode, expectMixture;
    };
    const Case cases[] = {
        {"no tag 51: the defaults", false, 2, 200, 0, 128},
        {"mixture above the picture's full weight", true, 1, 300, 1, 256},
        {"negative mixture", true, 2, -40, 2, 0},
        {"mixture in range", true, 1, 5, 1, 5},
    };
    // The expected mixtures show the range 0 to 256: 300 is cut to 256, -40 is raised to 0 and 5
    // passes unchanged. In the first case the block's 2 and 200 are not written, so 0 and 128 must
    // come from the part itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredBlock block;
        block.withView = c.withView;
        block.mode = c.mode;
        block.mixture = c.mixture;
        // The transform and point 1 are set in every case. For the file without tag 51 the
        // identity and (0, 0) are expected all the same.
        block.transform = LinXForm(2, 0, 1, 0, 2, 1);
        block.points[1] = {5, 6};
        const std::string file = dir / "block";
        {
            // The inner scope ends the writing loader before the same file is opened for reading.
            XLoader w(file.c_str(), XLOAD_SAVE);
            ASSERT_EQ(w.Write(&block), XERR_NONE);
        }
        // The part reads a block that another type has written. Only tags and field types connect
        // the two, which is what makes StoredBlock usable as a foreign file.
        DualImageDocData part(doc, DualImageDoc::XID, nullptr);
        XLoader r(file.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&part), XERR_NONE);
        const DualViewParameter& p = part.GetDualViewParameter();
        EXPECT_EQ(p.GetViewMode(), c.expectMode);
        EXPECT_EQ(p.GetMixture(), c.expectMixture);
        if (c.withView) {
            EXPECT_EQ(p.GetTransformation(), LinXForm(2, 0, 1, 0, 2, 1));
            EXPECT_EQ(p.GetFixedPoint(1), LPoint(5, 6));
        } else {
            EXPECT_EQ(p.GetTransformation(), LinXForm());
            EXPECT_EQ(p.GetFixedPoint(1), LPoint(0, 0));
        }
        EXPECT_EQ(part.GetInterpretationRead(), -1) << "no tag 13 leaves -1";
    }
}

TEST_F(ColourPictureTest, ChannelLayoutFollowsPictureAndViewMode)
{
    XData* data = OpenImage(WriteTiff("plate.tif", 32, 20));
    DualImageDocData* part = Part(data);
    struct Step
    {
        const char* what;
        bool picture;
        short mode;
        STile tile;
    };
    // The steps share one part and build on each other: the picture loaded in the third step stays
    // for the fourth and fifth and is removed in the sixth. A tile size is columns, then rows, so
    // (1, 2) puts the two views one above the other.
    const Step steps[] = {
        {"no picture, tiled horizontally", false, 1, STile(1, 1)},
        {"no picture, side by side", false, 2, STile(1, 1)},
        {"picture, tiled horizontally", true, 1, STile(1, 2)},
        {"picture, side by side", true, 2, STile(2, 1)},
        {"picture, overlaid", true, 0, STile(1, 1)},
        {"picture removed, side by side", false, 2, STile(1, 1)},
    };
    const std::string picture = WritePicture("photo.tif", 16, 10);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Loading only when no picture is there lets the side by side and overlaid steps test the
        // change of mode alone.
        if (s.picture && !part->HasColorData()) {
            ASSERT_EQ(LoadPicture(data, picture), XERR_NONE);
        }
        if (!s.picture && part->HasColorData()) {
            // Earlier steps may have marked the evaluation as changed. Clearing the mark first
            // means that only the removal can set it again. Assigning an empty ColorImageData is
            // how a picture is removed.
            data->ClearDirty();
            part->SetColorImageData(ColorImageData());
            EXPECT_TRUE(data->IsDirty()) << "removing the picture changes the evaluation";
        }
        // The parameter is changed in a copy, so the new mode reaches the part only through
        // SetDualViewParameter.
        DualViewParameter p = part->GetDualViewParameter();
        p.SetViewMode(s.mode);
        part->SetDualViewParameter(p);
        EXPECT_EQ(part->HasColorData(), s.picture);
        EXPECT_EQ(part->GetTile(), s.tile);
    }
}

TEST_F(ColourPictureTest, ChosenPictureIsPlacedByTheFilesResolutions)
{
    struct Case
    {
        const char* what;
        double greyMm, pictureMm;
        uint32_t pw, ph;
        double sx, sy;
        LPoint last;
    };
    const Case cases[] = {
        {"physical size: half the pixel size, twice the pixels", 0.1, 0.05, 200, 160, 2, 2,
         LPoint(100, 80)},
        {"no resolution: stretched over the image", 0.1, 0.0, 301, 81, 3, 1, LPoint(100, 80)},
    };
    // In the first case one image pixel of 0.1 covers 0.1 / 0.05 = 2 picture pixels, so both
    // scales are 2. In the second the pixel steps decide: (301 - 1) / (101 - 1) = 3 across and (81
    // - 1) / (81 - 1) = 1 down. Both expect the last fixed point at (100, 80), the last pixel of
    // the 101 x 81 image.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XData* data = OpenImage(WriteTiff("plate.tif", 101, 81, 16, c.greyMm));
        ASSERT_EQ(LoadPicture(data, WritePicture("photo.tif", c.pw, c.ph, c.pictureMm)), XERR_NONE);
        const DualViewParameter& p = Part(data)->GetDualViewParameter();
        // The six coefficients lie row by row, so indices 0 and 4 are the x and y scale. The
        // transform leads from the image to the picture: a scale of 2 means two picture pixels per
        // image pixel.
        EXPECT_NEAR(p.GetTransformation().GetMatrix()[0], c.sx, 1e-6);
        EXPECT_NEAR(p.GetTransformation().GetMatrix()[4], c.sy, 1e-6);
        EXPECT_EQ(p.GetFixedPoint(0), LPoint(0, 0));
        EXPECT_EQ(p.GetFixedPoint(2), c.last);
        delete data;
    }
    // No access: nothing changes.
    XData* data = OpenImage(WriteTiff("plate.tif", 10, 10));
    SmartLoadableFromLibrary<ImageFileAccess> none;
    // An empty access is no error to LoadColorImage. XERR_NONE therefore does not tell a caller
    // that a picture is present; HasColorData does.
    EXPECT_EQ(Part(data)->LoadColorImage(none), XERR_NONE);
    EXPECT_FALSE(Part(data)->HasColorData());
}

TEST_F(ColourPictureTest, OnePixelPictureKeepsThePreviousPlacement)
{
    XData* data = OpenImage(WriteTiff("plate.tif", 40, 30));
    DualImageDocData* part = Part(data);
    DualViewParameter p = part->GetDualViewParameter();
    p.SetTransformation(LinXForm(0.5, 0, 2, 0, 0.5, 3));
    p.SetFixedPoints({LPoint(1, 1), LPoint(9, 1), LPoint(9, 9)});
    part->SetDualViewParameter(p);
    // A 1 x 1 picture has 1 - 1 = 0 pixel steps each way. Stretched over the 40 x 30 image as in
    // the test above, it would get the scales 0 / 39 and 0 / 29, and such a transform has no
    // inverse.
    ASSERT_EQ(LoadPicture(data, WritePicture("dot.tif", 1, 1)), XERR_NONE);
    EXPECT_TRUE(part->HasColorData()) << "the picture itself is loaded";
    EXPECT_EQ(part->GetDualViewParameter(), p) << "no singular transform replaces the old one";
}

TEST_F(ColourPictureTest, ReopeningTheStoredPicture)
{
    const std::string image = WriteTiff("plate.tif", 30, 20);
    const std::string picture = WritePicture("photo.tif", 30, 20);
    struct Case
    {
        const char* what;
        const char* file;   // the stored file name, in the folder
        const char* digest; // null: the file's own
        XERROR expected;
        bool message, loaded;
    };
    const Case cases[] = {
        {"found, same digest", "photo.tif", nullptr, XERR_NONE, false, true},
        {"moved and not found: no message", "gone.tif", nullptr, XERR_NOIMAGE, false, false},
        {"another picture than the one evaluated", "photo.tif", "00ff00ff", XERR_INTEGRITY, true,
         true},
    };
    // The digest comes from the picture file itself, so the first case compares the file with its
    // own value and must match.
    SmartLoadableFromLibrary<ImageFileAccess> own = OpenPicture(picture);
    ASSERT_TRUE(own);
    const SV::String digest = own->GetImageFileDigest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        XData* data = OpenImage(image);
        DualImageDocData* part = Part(data);
        ColorImageData::Parameter reference;
        reference.m_parameterFile = S(dir / c.file);
        reference.m_formatName = SV::String("TIFF");
        reference.m_text = c.digest ? SV::String(c.digest) : digest;
        // Only the reference is set and no picture is loaded, as after reading an evaluation.
        // LoadColorImage without an argument then works from this reference alone.
        part->GetColorImageData().SetImageParameter(reference);
        EXPECT_EQ(part->LoadColorImage(), c.expected);
        // The two errors differ in their effect: XERR_NOIMAGE leaves the part without a picture,
        // while XERR_INTEGRITY reports the difference and still loads it. An error code alone does
        // not mean that there is no picture.
        EXPECT_EQ(part->HasColorData(), c.loaded);
        // This has to be an ASSERT, because messages[0] is read below.
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(messages[0].find(dir / c.file), std::string::npos) << messages[0];
            // If the reference took over the digest of the file just found, the difference would
            // go unnoticed the next time.
            EXPECT_EQ(part->GetColorImageData().GetImageParameter().m_text.StdString(),
                      std::string(c.digest))
                << "the stored reference is kept";
        }
        delete data;
    }
    // A stored reference without a file name re-opens nothing.
    XData* data = OpenImage(image);
    EXPECT_EQ(Part(data)->LoadColorImage(), XERR_NONE);
    EXPECT_FALSE(Part(data)->HasColorData());
}

TEST_F(ColourPictureTest, PropertiesListImageAndPicture)
{
    XData* data = OpenImage(WriteTiff("plate.tif", 30, 20));
    PropertyList list;
    Part(data)->AddProperties(list, XData::PROPERTY(1));
    // FindProperty gives an index, with 0 as a valid hit and a negative value for a missing entry.
    EXPECT_GE(list.FindProperty(SV::String("Image")), 0);
    EXPECT_LT(list.FindProperty(SV::String("Underlying Picture")), 0) << "no picture yet";
    ASSERT_EQ(LoadPicture(data, WritePicture("photo.tif", 30, 20)), XERR_NONE);
    // A second, fresh list keeps entries of the first call from being found here.
    PropertyList both;
    Part(data)->AddProperties(both, XData::PROPERTY(1));
    const int image = both.FindProperty(SV::String("Image"));
    const int picture = both.FindProperty(SV::String("Underlying Picture"));
    EXPECT_GE(image, 0);
    EXPECT_GT(picture, image);
    PropertyList none;
    Part(data)->AddProperties(none, XData::PROPERTY(4));
    EXPECT_EQ(none.GetCount(), 0) << "kinds 4 and 7 list nothing";
}

} // namespace
} // namespace colourpicturetest

namespace colourpicturetest {
namespace {

TEST_F(ColourPictureTest, TemplateImportTakesDisplayInterpretationAndPrintSettings)
{
    XData* source = OpenImage(WriteTiff("template.tif", 40, 30));
    DualImageDocData* from = Part(source);
    ImageDisplayData d = from->GetDisplayData();
    d.SetPaletteIndex(5);
    d.SetShowUnderExposed(true);
    d.SetRelativeRangeLow(0.25);
    d.SetRelativeRangeHigh(0.75);
    // Display data is changed in a copy and has to be put back, while the print settings below are
    // changed in place through GetPrintInfo.
    from->SetDisplayData(d);
    from->SetInterpretationRead(1);
    from->SetOverlayRotation(3);
    from->GetPrintInfo().SetPrintPicture(false);
    from->GetPrintInfo().SetViewMode(0);

    XData* target = OpenImage(WriteTiff("plate.tif", 60, 50));
    DualImageDocData* to = Part(target);
    // The value is taken before the import, because the target is expected to keep its own setting
    // and not that of the source.
    const bool autoRange = to->GetDisplayData().IsAutoRange();
    to->ImportData(*source);
    EXPECT_EQ(to->GetDisplayData().GetPaletteIndex(), 5);
    EXPECT_TRUE(to->GetDisplayData().GetShowUnderExposed());
    EXPECT_EQ(to->GetDisplayData().IsAutoRange(), autoRange) << "this image's own choice";
    EXPECT_EQ(to->GetInterpretationRead(), 1);
    EXPECT_EQ(to->GetOverlayRotation(), 3);
    EXPECT_FALSE(to->GetPrintInfo().GetPrintPicture());
    EXPECT_EQ(to->GetPrintInfo().GetViewMode(), 0);

    // Without a colour picture part in the other evaluation only the
    // interpretation is forgotten.
    XData* empty = NewData();
    DualImageDocData* kept = Part(target);
    kept->ImportData(*empty);
    EXPECT_EQ(kept->GetInterpretationRead(), -1);
    // The 5 stems from the first import: the second one must leave the display data as it was.
    EXPECT_EQ(kept->GetDisplayData().GetPaletteIndex(), 5);
}

} // namespace
} // namespace colourpicturetest
