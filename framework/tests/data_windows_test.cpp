// The windows of an evaluation and their remembered places: the text form
// of a place, finding and taking entries, registering, stacking, closing and
// restoring windows.

#include "framework/app/x_window_pos.h"
#include "framework/tests/support/documents_fixture.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

TEST(WindowPosition, TextFormRoundTripsAndBadTextsGiveAllZero)
{
    // visible;minimized;maximized;z-order;x;y;width;height
    XWindowPos pos;
    // The text begins with the flags and the z-order and ends with the place, while the
    // constructor takes x, y, width and height first. So "1;0;0;2;10;20;300;200" becomes x 10, y
    // 20, width 300, height 200, visible, z-order 2.
    pos.SetString(SV::String("1;0;0;2;10;20;300;200"));
    EXPECT_EQ(pos, XWindowPos(10, 20, 300, 200, true, false, false, 2));
    EXPECT_EQ(pos.GetString(), SV::String("1;0;0;2;10;20;300;200"));

    struct Case
    {
        const char* text;
        XWindowPos expected;
    } cases[] = {
        {"1;2;3", XWindowPos()},
        {"", XWindowPos()},
        {"1;0;0;2;10;20;300;200;7", XWindowPos()},
        // A good text leaves the XId as it was (the text holds none).
        {"5;0;-1;3;-4;0;1;1", XWindowPos(-4, 0, 1, 1, true, false, true, 3, 55)},
        {"0;1;0;70000;0;0;0;0", XWindowPos(0, 0, 0, 0, false, true, false, 70000, 55)},
    };
    // Each entry starts with non-zero fields and XId 55, so a field that is left alone shows up in
    // the comparison. Exactly eight fields are needed: three, none or nine reset the entry, its
    // XId included. A flag is set by a number other than zero, as 5 and -1 show. A z-order of
    // 70000 is read whole here, while the writing below cuts it to 70000 - 65536 = 4464.
    for (const Case& c : cases) {
        XWindowPos p(1, 2, 3, 4, true, true, true, 9, 55);
        p.SetString(SV::String(c.text));
        EXPECT_EQ(p, c.expected) << c.text;
    }
    // The z-order is written as a 16-bit number, as older files hold it.
    EXPECT_EQ(XWindowPos(0, 0, 0, 0, false, false, false, 70000).GetString(),
              SV::String("0;0;0;4464;0;0;0;0"));
}

TEST(WindowPosition, FindingAnEntryTakesTheFirstFreeOneOnlyWhenChangeable)
{
    // Entry 1 belongs to document 20, which leaves entries 0 and 2 free. The search for 30 then
    // takes entry 0, the search for 40 takes entry 2, and 50 finds neither its own entry nor a
    // free one.
    XWindowPosVector positions(3);
    positions[1].xid = 20;
    // The const reference selects the overload that just looks. A search for 30 through it gives
    // the end and must leave entry 0 free for the changeable search below.
    const XWindowPosVector& fixed = positions;
    EXPECT_EQ(findWindowPos(20, fixed) - fixed.begin(), 1);
    EXPECT_EQ(findWindowPos(30, fixed), fixed.end());
    auto taken = findWindowPos(30, positions);
    ASSERT_EQ(taken - positions.begin(), 0);
    EXPECT_EQ(taken->xid, 30);
    findWindowPos(40, positions);
    EXPECT_EQ(findWindowPos(50, positions), positions.end()) << "no free entry is left";
}

TEST(WindowPosition, ControlPartKeepsOnePlacePerDocument)
{
    // The last argument gives the part room for two places. Documents 10 and 20 use them up, so
    // the place for 30 is dropped without an error and reads back as an empty text.
    XCtlData part(nullptr, 5, nullptr, 2);
    EXPECT_TRUE(part.GetPosString(10).IsEmpty());
    part.SetPosString(10, SV::String("1;0;1;0;5;6;7;8"));
    part.SetPosString(20, SV::String("garbage"));
    part.SetPosString(30, SV::String("1;0;0;0;1;1;1;1")); // no entry left
    EXPECT_EQ(part.GetPosString(10), SV::String("1;0;1;0;5;6;7;8"));
    EXPECT_EQ(part.GetPosString(20), SV::String("0;0;0;0;0;0;0;0"))
        << "a bad text keeps the entry for the document";
    EXPECT_TRUE(part.GetPosString(30).IsEmpty());
    // Storing a place does not mark the part as changed, although the part counts as holding data
    // from then on.
    EXPECT_FALSE(part.IsDirty());
    EXPECT_TRUE(part.HasData());
}

class DataWindowTest : public ::testing::Test
{
protected:
    // The application must be declared before the documents: members are initialised in the order
    // of their declaration, and the three pointers below are made by calls on it.
    DocumentsApp app;
    TestDocument* image = app.AddDocument(10, "Image");
    TestDocument* profile = app.AddDocument(20, "Profile");
    TestDocument* table = app.AddDocument(30, "Table");
};

TEST_F(DataWindowTest, SecondWindowOfOneDocumentIsNotRegistered)
{
    XData* data = image->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    XDocWin* first = data->GetDocWindow(10);
    auto* second = new XDocWin(image, *data);
    // SetWindow answers with the window that is registered for the document afterwards. Getting
    // the first one back means that the second was refused.
    EXPECT_EQ(data->SetWindow(10, second, false), first);
    EXPECT_EQ(data->GetWindowList().size(), 1u);
    // A refused window stays with the caller, so the test deletes it itself.
    delete second;
    // A document asked for a second window keeps the first one.
    EXPECT_EQ(image->NewDocWin(data), first);
    EXPECT_EQ(data->GetWindowList().size(), 1u);
}

TEST_F(DataWindowTest, ZOrderPutsTheWindowOnTopAndMovesThoseAboveDown)
{
    XData* data = image->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(app.ShowDocData(20, data));
    ASSERT_TRUE(app.ShowDocData(30, data));
    // The stack starts as 10, 20, 30 from the top. Raising 30 from 2 to 0 pushes 10 from 0 to 1
    // and 20 from 1 to 2.
    data->GetDocWindow(10)->SetZOrder(0);
    data->GetDocWindow(20)->SetZOrder(1);
    data->GetDocWindow(30)->SetZOrder(2);
    data->ZOrder(30);
    EXPECT_EQ(data->GetDocWindow(30)->GetZOrder(), 0);
    EXPECT_EQ(data->GetDocWindow(10)->GetZOrder(), 1);
    EXPECT_EQ(data->GetDocWindow(20)->GetZOrder(), 2);
    // Now 10 goes from 1 to 0. Just 30, which lay above it, moves down to 1, and 20 keeps its 2,
    // so the numbers stay free of gaps and duplicates.
    data->ZOrder(10);
    EXPECT_EQ(data->GetDocWindow(10)->GetZOrder(), 0);
    EXPECT_EQ(data->GetDocWindow(30)->GetZOrder(), 1);
    EXPECT_EQ(data->GetDocWindow(20)->GetZOrder(), 2) << "windows below stay where they are";
}

TEST_F(DataWindowTest, ClosingAWindowRemembersItsPlaceAndReopeningUsesIt)
{
    XData* data = image->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(app.ShowDocData(20, data));
    XDocWin* window = data->GetDocWindow(20);
    window->SetPosSizePixel(SV::T_POINT<short>(30, 40), SV::T_SIZE<short>(320, 210));
    // Position and size are read back from the window before it closes. The later checks compare
    // with what the window reported, not with the numbers that were asked for.
    SV::T_POINT<short> pos = window->GetPosPixel();
    SV::T_SIZE<short> size = window->GetSizePixel();
    EXPECT_TRUE(window->Close());
    EXPECT_FALSE(data->HasWindow(20));
    // The image window is still open and has no entry, so the single entry belongs to the window
    // that was closed.
    ASSERT_EQ(data->GetWindowPositions().size(), 1u);
    const XWindowPos& kept = *data->GetWindowPositions()[0];
    EXPECT_EQ(kept.xid, 20);
    EXPECT_EQ(kept.x, pos.X());
    EXPECT_EQ(kept.width, size.Width());

    ASSERT_TRUE(app.ShowDocData(20, data));
    XDocWin* again = data->GetDocWindow(20);
    EXPECT_EQ(again->GetPosPixel().X(), pos.X());
    EXPECT_EQ(again->GetPosPixel().Y(), pos.Y()) << "the window does not creep upwards";
    EXPECT_EQ(again->GetSizePixel().Width(), size.Width());
    EXPECT_EQ(again->GetSizePixel().Height(), size.Height());
    EXPECT_TRUE(again->IsVisible());
}

TEST_F(DataWindowTest, MaximizedPlaceIsRestoredMaximized)
{
    XData* data = image->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(app.ShowDocData(20, data));
    data->GetDocWindow(20)->Maximize();
    data->SaveWindowPos();
    // The window must leave the maximized state between saving and restoring. Otherwise the last
    // check would hold even if RestoreWindowPos did nothing.
    data->GetDocWindow(20)->Restore();
    EXPECT_FALSE(data->GetDocWindow(20)->IsMaximized());
    data->RestoreWindowPos();
    EXPECT_TRUE(data->GetDocWindow(20)->IsMaximized());
}

TEST_F(DataWindowTest, ClosingTheMasterAsksTheApplicationAndEndsTheEvaluation)
{
    XData* data = image->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(app.ShowDocData(20, data));
    // With the application refusing, closing the master window must change nothing: the evaluation
    // stays in the list and keeps its other window as well.
    app.allowClose = false;
    EXPECT_FALSE(data->GetDocWindow(10)->Close());
    EXPECT_EQ(app.closeAsked, std::vector<XData*>{data});
    EXPECT_EQ(app.GetXDataList().size(), 1u);
    EXPECT_TRUE(data->HasWindow(20));

    app.allowClose = true;
    // A granted close of the master window deletes the evaluation, so data must not be used after
    // this line. The check looks at the application's list instead.
    EXPECT_TRUE(data->GetDocWindow(10)->Close());
    EXPECT_TRUE(app.GetXDataList().empty()) << "the evaluation deleted itself";
}

TEST_F(DataWindowTest, ClosingAWindowOfAnotherEvaluationFails)
{
    XData* one = image->NewDoc(nullptr, nullptr);
    XData* two = image->NewDoc(nullptr, nullptr);
    ASSERT_TRUE(one && two);
    ASSERT_TRUE(app.ShowDocData(20, two));
    // Document 20 has a window on the second evaluation alone. Close must notice that the window
    // is not one of its own and leave it open, even though both evaluations belong to the same
    // application.
    EXPECT_FALSE(one->Close(two->GetDocWindow(20)));
    EXPECT_TRUE(two->HasWindow(20));
}

TEST_F(DataWindowTest, UserClosingWindowsClosesTheWindowAndTheMasterTheEvaluation)
{
    // Closed by the close request a window manager gives, and by clicks on
    // the title bars' close buttons: the evaluation deletes the window
    // whose frame is still handling the click.
    for (const bool byClick : {false, true}) {
        // An ASSERT in here ends the lambda and not the test. The window may be deleted by the
        // close, so nothing after the click or the request touches the pointer.
        const auto close = [&](XDocWin* window) {
            ASSERT_NE(window, nullptr);
            if (window->IsMaximized()) window->Restore();
            if (byClick) {
                ASSERT_TRUE(SV::TestSupport::ClickCloseButton(*window));
            } else {
                SV::TestSupport::CloseByUser(*window);
            }
            // Pending events run before the caller checks the result, so that work still queued by
            // the close is finished by then.
            SV::TestSupport::ProcessEvents();
        };
        XData* data = image->NewDoc(nullptr, nullptr);
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(app.ShowDocData(20, data));
        SV::TestSupport::ProcessEvents();
        // The order matters: document 20 goes first and leaves the evaluation open, then the
        // master window of document 10 ends it. The second round therefore starts with an empty
        // list again.
        close(data->GetDocWindow(20));
        EXPECT_FALSE(data->HasWindow(20)) << byClick;
        ASSERT_EQ(app.GetXDataList().size(), 1u);
        close(data->GetDocWindow(10));
        EXPECT_TRUE(app.GetXDataList().empty()) << byClick;
    }
}

// A document that fills a new evaluation itself (from a bitmap) and
// initialises it before it opens the window, as the image documents do.
class FillingDocument : public TestDocument
{
public:
    FillingDocument() : TestDocument(40, "Filled") {}
    using XDocument::NewDoc;
    // Overriding this form hides the other NewDoc forms of the base class. The using declaration
    // above brings back the one with two arguments, which the test calls.
    bool NewDoc(XData* data, void* bitmap, void* b) override
    {
        // Without a bitmap the document behaves like a plain TestDocument and leaves the
        // initialising to the framework.
        if (!bitmap) return TestDocument::NewDoc(data, bitmap, b);
        CreateMissingDocData(*data);
        if (XApp* app = XApp::Get()) app->InitData(*data, INITDATA_NEW);
        // The state is noted before NewDocWin runs, because afterwards it could not be told
        // whether the document or the opening of the window had initialised the evaluation.
        initialisedBeforeWindow = data->IsInitialised();
        return NewDocWin(data) != nullptr;
    }
    bool initialisedBeforeWindow = false;
};

// A new evaluation is initialised exactly once, whether the document
// initialised it itself or left it to the framework.
TEST_F(DataWindowTest, NewEvaluationIsInitialisedOnce)
{
    // Both documents write into one log, so it shows the order between them as well as the number
    // of calls. Profile and Table get no log and do not appear in it.
    std::vector<std::string> log;
    image->log = &log;
    auto* filled = new FillingDocument;
    filled->log = &log;
    app.GetXDocList()->Append(filled);

    XData* plain = image->NewDoc(nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->IsInitialised());
    EXPECT_EQ(log, (std::vector<std::string>{"Image:0", "Filled:0"}))
        << "every document initialises the evaluation once";
    log.clear();

    // The document just tests the pointer for null, so the address of an int will do as a bitmap.
    int bitmap = 1;
    XData* data = filled->NewDoc(&bitmap, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(filled->initialisedBeforeWindow) << "the document's own order is kept";
    EXPECT_EQ(log, (std::vector<std::string>{"Image:0", "Filled:0"}))
        << "the framework does not initialise it a second time";
    EXPECT_EQ(data->GetMasterId(), 40);
    auto* part = static_cast<NumberPart*>(data->GetDocData(40));
    ASSERT_NE(part, nullptr);
    // The log counts calls on the documents. The part keeps its own list, and a single 0 there
    // shows that its data was not reset a second time either.
    EXPECT_EQ(part->inits, std::vector<int>{0});
}

} // namespace VEXA_UNITY_ID
} // namespace
