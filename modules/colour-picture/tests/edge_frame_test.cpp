// The registration frame: the geometry of its fixed points and transform,
// the import of a picture with its editor, dragging the three fixed points
// (checked against numpy's solution of the three pairs), cancelling, and
// turning or mirroring the picture in the running frame.
#include "modules/colour-picture/edge_frame_overlay.h"
#include "modules/colour-picture/picture_commands.h"
#include "modules/colour-picture/picture_registration.h"
#include "modules/colour-picture/tests/picture_command_fixture.h"

#include <cmath>
#include <sstream>

namespace picturetest {
namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// Transform and points are set independently and nothing here makes them agree. The points are
// positions on the image, not on the picture.
DualViewParameter ParameterOf(const LinXForm& t, const std::array<LPoint, 3>& points)
{
    DualViewParameter p;
    p.SetTransformation(t);
    for (size_t i = 0; i < 3; ++i)
        p.SetFixedPoint(i, points[i]);
    return p;
}

// The six coefficients that numpy finds for the map taking each image
// point to its picture point.
std::vector<double> NumpyAffine(const TempDir& dir, const std::array<LPoint, 3>& image,
                                const std::array<DPoint, 3>& picture)
{
    std::ostringstream args;
    // With 17 significant digits a double survives being printed and read again unchanged, so the
    // script solves for the very same points.
    args.precision(17);
    // Each pair adds four numbers: image x, image y, picture x, picture y. The script finds them
    // again as v[4*i] to v[4*i+3].
    for (size_t i = 0; i < 3; ++i)
        args << image[i].X() << " " << image[i].Y() << " " << picture[i].X() << " "
             << picture[i].Y() << " ";
    // Each row (x, y, 1) of A times three coefficients gives one picture coordinate, so the same A
    // is solved once for x and once for y. Printing x before y gives the order of GetMatrix. The
    // image points must not lie on one line, or A has no solution.
    const std::string out =
        imagetest::Python(dir,
                          "import sys, numpy\n"
                          "v = [float(a) for a in sys.argv[1:]]\n"
                          "A = numpy.array([[v[4*i], v[4*i+1], 1.0] for i in range(3)])\n"
                          "x = numpy.linalg.solve(A, numpy.array([v[4*i+2] for i in range(3)]))\n"
                          "y = numpy.linalg.solve(A, numpy.array([v[4*i+3] for i in range(3)]))\n"
                          "print(' '.join(repr(c) for c in list(x) + list(y)))\n",
                          args.str());
    std::istringstream in(out);
    std::vector<double> m;
    double c = 0;
    // Reading stops at the end or at the first word that is not a number. A script that failed
    // thus yields fewer than six values, which the caller has to check.
    while (in >> c)
        m.push_back(c);
    return m;
}

TEST(EdgeFrameOverlay, FixedPointsAreThePicturePointsUnderTheStoredImagePoints)
{
    // T scales by 2 and moves by (1, 3): image (10, 20) lies over picture (21, 43).
    const LinXForm t(2, 0, 1, 0, 2, 3);
    // The rectangle is that of the picture, 100 x 50 pixels with the last pixel included, while
    // the three points are image positions.
    const EdgeFrameOverlay frame(LRect(0, 0, 99, 49),
                                 ParameterOf(t, {LPoint(10, 20), LPoint(30, 20), LPoint(30, 40)}));
    EXPECT_DOUBLE_EQ(frame.GetFixedPoint(0).X(), 21);
    EXPECT_DOUBLE_EQ(frame.GetFixedPoint(0).Y(), 43);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame.GetRawPosition(i), (std::array<LPoint, 3>{LPoint(10, 20), LPoint(30, 20),
                                                                  LPoint(30, 40)})[size_t(i)]);
    EXPECT_EQ(frame.GetType(), OVRTYPE_EDGE_FRAME);
    EXPECT_EQ(frame.GetFlags(), 31);
    EXPECT_EQ(frame.GetFamily(), 100);
    EXPECT_EQ(frame.GetFamilyString().StdString(), "Picture Transformation");
    // The frame's corners on the image: the picture rectangle through T^-1.
    EXPECT_EQ(frame.GetEdge(0), LPoint(-1, -2)); // (0 - 1) / 2 = -0.5, rounded away
    // Corner 2 is the picture's last pixel (99, 49): (99 - 1) / 2 = 49 and (49 - 3) / 2 = 23, this
    // time without rounding.
    EXPECT_EQ(frame.GetEdge(2), LPoint(49, 23));
    const LRect bounds = frame.GetBounds(false);
    // The bounds are only required to enclose the corners, so a margin around the frame is
    // allowed.
    EXPECT_LE(bounds.Left(), -1);
    EXPECT_GE(bounds.Right(), 49);
}

TEST(EdgeFrameOverlay, DescriptionListsTheCoefficients)
{
    const EdgeFrameOverlay identity(LRect(0, 0, 9, 9), DualViewParameter());
    const std::string text = identity.GetDescription().StdString();
    EXPECT_EQ(text.substr(0, 1), "(");
    // Four numbers 1, 0, 0, 1 in the first parentheses, 0, 0 in the second.
    EXPECT_NE(text.find("1"), std::string::npos);
    // Searching from the front and from the back gives the same place only if the separator does
    // not occur twice. The search for the slash below works the same way.
    EXPECT_EQ(text.find(") + ("), text.rfind(") + ("));
    const std::string first = text.substr(1, text.find(')') - 1);
    // The 5 is the length of the separator ") + (", so second starts right behind the opening
    // parenthesis.
    const std::string second = text.substr(text.find(") + (") + 5);
    EXPECT_EQ(first.find('/'), first.rfind('/')) << text;
    EXPECT_EQ(std::count(first.begin(), first.end(), ','), 2) << text;
    EXPECT_EQ(std::count(second.begin(), second.end(), ','), 1) << text;
    EXPECT_EQ(std::count(second.begin(), second.end(), '1'), 0) << text;
    // Regression: the inverse's zeros were negative and printed "(-0, -0)".
    EXPECT_EQ(text, "(1, 0 / 0, 1) + (0, 0)");
    // A doubling and a quarter turn: both inverses contain zeros that could take a negative sign
    // in the calculation.
    for (const LinXForm& t : {LinXForm(2, 0, 0, 0, 2, 0), LinXForm(0, -1, 0, 1, 0, 0)}) {
        const EdgeFrameOverlay frame(LRect(0, 0, 9, 9),
                                     ParameterOf(t, {LPoint(0, 0), LPoint(9, 0), LPoint(9, 9)}));
        std::string words = frame.GetDescription().StdString();
        // Replacing the punctuation by blanks makes every number a word of its own. Whole words
        // are compared, because "-0" may well be the start of a proper value such as -0.5.
        for (char& c : words)
            if (c == '(' || c == ')' || c == ',' || c == '/' || c == '+') c = ' ';
        std::istringstream in(words);
        for (std::string word; in >> word;)
            EXPECT_NE(word, "-0") << frame.GetDescription().StdString();
    }
}

TEST(EdgeFrameOverlay, MovingOneImagePositionKeepsTheOtherTwo)
{
    // With the identity as the start, the picture points equal the image points, so fixed point 1
    // belongs to picture point (99, 0).
    EdgeFrameOverlay frame(LRect(0, 0, 99, 49),
                           ParameterOf(LinXForm(), {LPoint(0, 0), LPoint(99, 0), LPoint(99, 49)}));
    ASSERT_TRUE(frame.SetRawPosition(1, LPoint(120, 10)));
    EXPECT_EQ(frame.GetRawPosition(0), LPoint(0, 0));
    EXPECT_EQ(frame.GetRawPosition(1), LPoint(120, 10));
    EXPECT_EQ(frame.GetRawPosition(2), LPoint(99, 49));
    // The picture point of fixed point 1 now lies under (120, 10).
    const DPoint back = frame.GetPictureTransform().TranslateDouble(DPoint(120, 10));
    EXPECT_NEAR(back.X(), 99, 1e-9);
    EXPECT_NEAR(back.Y(), 0, 1e-9);
}

// Regression: collinear image positions made the transform singular (the
// picture vanished and its inverse filled with zeros); the previous
// transform is kept.
TEST(EdgeFrameOverlay, CollinearPositionsKeepThePreviousTransform)
{
    EdgeFrameOverlay frame(LRect(0, 0, 99, 49),
                           ParameterOf(LinXForm(), {LPoint(0, 0), LPoint(99, 0), LPoint(99, 49)}));
    const LinXForm before = frame.GetPictureTransform();
    struct Case
    {
        int index;
        LPoint q;
    };
    // On the line through the other two, or on one of them.
    const Case cases[] = {
        {2, LPoint(50, 0)}, {0, LPoint(99, 20)}, {1, LPoint(0, 0)}, {1, LPoint(198, 98)}};
    // (50, 0) lies on the line y = 0 through points 0 and 1, (99, 20) on x = 99 through points 1
    // and 2, and (198, 98) is twice (99, 49), so it lies on the line through points 0 and 2. (0,
    // 0) coincides with point 0.
    for (const Case& c : cases) {
        EXPECT_FALSE(frame.SetRawPosition(c.index, c.q)) << c.index;
        // A refused move must change neither transform nor position. Each case therefore starts
        // from the same frame, and the order of the cases does not matter.
        EXPECT_EQ(frame.GetPictureTransform(), before) << c.index;
        EXPECT_EQ(
            frame.GetRawPosition(c.index),
            (std::array<LPoint, 3>{LPoint(0, 0), LPoint(99, 0), LPoint(99, 49)})[size_t(c.index)]);
    }
    EXPECT_TRUE(EdgeFrameOverlay::IsDegenerate(DPoint(0, 0), DPoint(1, 1), DPoint(2, 2)));
    EXPECT_FALSE(EdgeFrameOverlay::IsDegenerate(DPoint(0, 0), DPoint(1, 0), DPoint(0, 1)));
}

TEST_F(PictureCommandTest, DraggingTheThreeFixedPointsRegistersThePictureAsNumpySolvesIt)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 200, 100));
    ASSERT_NE(data, nullptr);
    DualImageDocData* part = Part(data);
    ASSERT_TRUE(PictureRegistration::ImportUnderlyingPicture(
        data, OpenPicture(WriteRgbTiff("picture.tif", 100, 50))));
    ASSERT_TRUE(part->HasColorData());
    auto* window = PictureRegistration::DocWinOf(data);
    ASSERT_NE(window, nullptr);
    auto* editor = dynamic_cast<EdgeFrameOverlayEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Id(), OVRTYPE_EDGE_FRAME);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES) << "the fixed points are edited";
    // Without pixel sizes the picture is stretched over the image.
    EXPECT_EQ(part->GetDualViewParameter().GetFixedPoint(1), LPoint(199, 0));
    // The import itself may mark the evaluation as changed, so the mark is cleared before the
    // drags that are to set it.
    data->ClearDirty();

    // The targets form a proper triangle. On one line they would be refused by the frame, and
    // numpy could not solve them either.
    const std::array<LPoint, 3> targets = {LPoint(12, 7), LPoint(181, 15), LPoint(166, 93)};
    for (int i = 0; i < 3; ++i) {
        const LPoint from = editor->GetOverlay()->GetRawPosition(i);
        // A press is given in device coordinates, whereas drag takes image coordinates, hence the
        // conversion for the press alone.
        const SV::T_POINT<short> device = part->GetOutput().toDevice(from);
        std::unique_ptr<DragAction> action(editor->GetDragAction(device));
        ASSERT_NE(action, nullptr) << i;
        EXPECT_EQ(action->Id(), 21) << "a press on the handle moves the image position";
        // A stop half way shows that the result depends on the last position and that the steps do
        // not add up.
        action->drag(LPoint((from.X() + targets[size_t(i)].X()) / 2,
                            (from.Y() + targets[size_t(i)].Y()) / 2));
        action->drag(targets[size_t(i)]);
    }
    EXPECT_TRUE(data->IsDirty()) << "a registration drag changes the evaluation";

    const DualViewParameter& p = part->GetDualViewParameter();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(p.GetFixedPoint(i), targets[i]) << i;
    std::array<DPoint, 3> picture;
    // The picture points are read after the drags. Moving image positions must leave them alone,
    // so point 1 is still at x = 99, the last column of the 100 pixel wide picture.
    for (int i = 0; i < 3; ++i)
        picture[size_t(i)] = editor->GetOverlay()->GetFixedPoint(i);
    EXPECT_NEAR(picture[1].X(), 99, 1e-9) << "fixed point 1 is the picture's right top";
    const std::vector<double> expected = NumpyAffine(dir, targets, picture);
    ASSERT_EQ(expected.size(), 6u);
    const double* m = p.GetTransformation().GetMatrix();
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(m[k], expected[size_t(k)], 1e-9) << k;

    // Saving ends the editor and keeps the registration and the picture.
    EXPECT_TRUE(editor->End(true));
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_TRUE(part->HasColorData());
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(part->GetDualViewParameter().GetTransformation().GetMatrix()[k],
                    expected[size_t(k)], 1e-9);
    EXPECT_EQ(data->GetUndoBuffer().GetCurrentCommand(), nullptr)
        << "the frame leaves no undo step that would outlive it";
}

TEST_F(PictureCommandTest, CancellingAnImportRestoresPictureAndPlacement)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 200, 100));
    ASSERT_NE(data, nullptr);
    DualImageDocData* part = Part(data);
    // This must be a copy, because the import and the drag change the part's own parameter.
    const DualViewParameter before = part->GetDualViewParameter();
    ASSERT_TRUE(PictureRegistration::ImportUnderlyingPicture(
        data, OpenPicture(WriteRgbTiff("picture.tif", 100, 50))));
    auto* editor =
        dynamic_cast<EdgeFrameOverlayEditor*>(PictureRegistration::DocWinOf(data)->GetXEditor());
    ASSERT_NE(editor, nullptr);
    std::unique_ptr<DragAction> action(
        editor->GetDragAction(part->GetOutput().toDevice(editor->GetOverlay()->GetRawPosition(0))));
    ASSERT_NE(action, nullptr);
    action->drag(LPoint(30, 30));
    // The drag is ended before the editor that created it.
    action.reset();
    // Ending without saving has to take back the import as well as the drag.
    EXPECT_TRUE(editor->End(false));
    EXPECT_FALSE(part->HasColorData()) << "no picture was there before";
    EXPECT_TRUE(part->GetDualViewParameter() == before);
}

TEST_F(PictureCommandTest, EditingStartsOnlyWithAPictureAndPressesChooseTheirAction)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 200, 100));
    ASSERT_NE(data, nullptr);
    DualImageDocData* part = Part(data);
    EXPECT_FALSE(PictureRegistration::EditPictureTransformation(data, false));
    EXPECT_FALSE(PictureRegistration::ChangeFrameOrientation(data, 0)) << "no frame is edited";
    SmartLoadableFromLibrary<ImageFileAccess> access =
        OpenPicture(WriteRgbTiff("picture.tif", 100, 50));
    // Loading through the part, unlike ImportUnderlyingPicture, is followed by an explicit start
    // of the editor, which now succeeds because a picture is there.
    ASSERT_EQ(part->LoadColorImage(access), XERR_NONE);
    ASSERT_TRUE(PictureRegistration::EditPictureTransformation(data, false));
    auto* editor =
        dynamic_cast<EdgeFrameOverlayEditor*>(PictureRegistration::DocWinOf(data)->GetXEditor());
    ASSERT_NE(editor, nullptr);
    const SV::T_POINT<short> handle =
        part->GetOutput().toDevice(editor->GetOverlay()->GetRawPosition(1));
    struct Case
    {
        int32_t channel;
        short dx;
        uint16_t action; // 20 moves the point over the picture, 21 the image position
    };
    // In the overlaid display (channel -1) a press 10 pixels away moves the
    // picture with the point, 20 pixels away the point alone; in the
    // picture view (channel 1) 20 pixels away is no fixed point's press.
    const Case cases[] = {{-1, 10, 21}, {-1, 20, 20}, {0, 10, 21}, {1, 10, 20}, {1, 20, 0}};
    // The same distance means different things per channel: 10 pixels away gives 21 in channels -1
    // and 0, but 20 in channel 1. A 0 in the table stands for no action or for one other than 20
    // and 21.
    for (const Case& c : cases) {
        part->GetOutput().SetChannel(c.channel);
        std::unique_ptr<DragAction> action(
            editor->GetDragAction(SV::T_POINT<short>(short(handle.X() - c.dx), handle.Y())));
        const uint16_t id = action ? action->Id() : 0;
        if (c.action != 0)
            EXPECT_EQ(id, c.action) << c.channel << " " << c.dx;
        else
            EXPECT_TRUE(id != 20 && id != 21) << c.channel << " " << c.dx;
    }
    // The ring press below is one of the overlaid display, so the channel has to be set back
    // first.
    part->GetOutput().SetChannel(-1);

    // A ring press moves the fixed point over the picture: the transform stays.
    const LinXForm before = part->GetDualViewParameter().GetTransformation();
    {
        // The press position is converted to image coordinates, so that the drag is a shift by
        // exactly -10 and 5 image pixels from where it began.
        const LPoint start =
            part->GetOutput().toRaw(SV::T_POINT<short>(short(handle.X() - 20), handle.Y()));
        std::unique_ptr<DragAction> ring(
            editor->GetDragAction(SV::T_POINT<short>(short(handle.X() - 20), handle.Y())));
        ASSERT_NE(ring, nullptr);
        ring->drag(LPoint(start.X() - 10, start.Y() + 5));
    }
    EXPECT_EQ(part->GetDualViewParameter().GetTransformation(), before);

    // Mirroring left-right twice gives back the transform.
    ASSERT_TRUE(PictureRegistration::ChangeFrameOrientation(data, 0));
    // Without this check a mirroring that did nothing would pass the comparison after the second
    // call.
    EXPECT_NE(part->GetDualViewParameter().GetTransformation(), before);
    ASSERT_TRUE(PictureRegistration::ChangeFrameOrientation(data, 0));
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(part->GetDualViewParameter().GetTransformation().GetMatrix()[k],
                    before.GetMatrix()[k], 1e-9)
            << k;
    // A quarter turn and back.
    SetOrientationCommand turn(*data, *part, 2);
    EXPECT_TRUE(turn.Do());
    SetOrientationCommand back(*data, *part, 3);
    EXPECT_TRUE(back.Do());
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(part->GetDualViewParameter().GetTransformation().GetMatrix()[k],
                    before.GetMatrix()[k], 1e-6)
            << k;
    EXPECT_EQ(data->GetUndoBuffer().GetCurrentCommand(), nullptr) << "orientation is no undo step";
    editor->End(false);
}

} // namespace
} // namespace picturetest
