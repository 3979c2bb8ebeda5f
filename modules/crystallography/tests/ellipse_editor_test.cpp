// The origin ellipse's editor driven by mouse and key events on the image
// window, as "Set Origin in Ellipse" starts it: the first click places
// point 0 and the editor edits points; clicks off the handles add points,
// a click on a handle drags that point, a double click adds one even
// there; Insert adds a point at the pointer, Delete removes none; Return
// saves with the refit, which an untouched ellipse does not get; creation
// in mode 2030 goes on with point 2 after the first release.
#include "modules/crystallography/ellipse_overlay.h"
#include "modules/crystallography/ellipse_overlay_editor.h"
#include "modules/crystallography/tests/cry_test_util.h"

#include "platform/sv/events.h"
#include "platform/sv/pointer.h"
#include "platform/sv/test_support.h"
#include "platform/win/crt_rand.h"

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;

constexpr double kPi = 3.141592653589793;

class EllipseEditing : public CryPlateTest
{
protected:
    EllipseEditing()
    {
        parent = std::make_unique<SV::Window>(nullptr);
        app.GetXCtlList()->Append(control);
        control->Acquire(parent.get());
    }
    ~EllipseEditing() override
    {
        control->ActivateData(nullptr);
        control->Terminate();
        for (XData* data : evaluations) {
            app.ChangeObserverLinks(XObserverCommand(data, nullptr, XObserverCommand::CLOSING));
            delete data;
        }
        evaluations.clear();
        control = nullptr;
    }

    XData* Start(unsigned short mode)
    {
        XData* data = OpenPlate(400, 300);
        app.ActivateData(data);
        control->ActivateData(data);
        window = data->GetDocWindow(10);
        control->ChangeMouse(mode, window);
        app.ChangeMouse(mode);
        return data;
    }
    SV::T_POINT<short> Device(XData* data, LPoint p) { return Output(data).toDevice(p); }
    void Down(XData* data, LPoint p, uint16_t clicks = 1)
    {
        (void)window->GetMouse().Down(
            window, SV::MouseEvent(Device(data, p), clicks, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT),
            data);
    }
    void Move(XData* data, LPoint p)
    {
        (void)window->GetMouse().Move(
            window, SV::MouseEvent(Device(data, p), 1, SV::MOUSE_SIMPLEMOVE, SV::MOUSE_LEFT), data);
    }
    void Up(XData* data, LPoint p)
    {
        (void)window->GetMouse().Up(
            window, SV::MouseEvent(Device(data, p), 1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT),
            data);
    }
    void Click(XData* data, LPoint p, uint16_t clicks = 1)
    {
        Down(data, p, clicks);
        Up(data, p);
    }
    EllipseOverlayEditor2* Editor() const
    {
        return dynamic_cast<EllipseOverlayEditor2*>(window->GetXEditor());
    }
    const EllipseOverlayData* Edited() const
    {
        return Editor() ? Editor()->GetEllipseOverlay() : nullptr;
    }
    static const EllipseOverlayData* Stored(XData* data)
    {
        for (const OverlayPtr& o : Mea(data)->GetList())
            if (auto* e = dynamic_cast<const EllipseOverlayData*>(o.get())) return e;
        return nullptr;
    }
    static LPoint Ring(double t)
    {
        return LPoint(int32_t(std::lround(200 + 120 * std::cos(t))),
                      int32_t(std::lround(150 + 90 * std::sin(t))));
    }

    std::unique_ptr<SV::Window> parent;
    XDocWin* window = nullptr;
};

TEST_F(EllipseEditing, ClicksOnTheRingMakeTheOriginEllipse)
{
    // The first click places point 0 and switches to editing points; each
    // further click off the handles adds a point; from the fourth point on
    // the ellipse is fitted; Return saves it with the refit, and the axes'
    // origin goes to its centre.
    XData* data = Start(2031);
    Click(data, Ring(0.1));
    ASSERT_TRUE(Editor()) << "the editor runs";
    EXPECT_TRUE(Editor()->IsFirstPointPlaced());
    EXPECT_EQ(Editor()->GetEditMode(), OVREDIT_EDGES);
    EXPECT_EQ(Edited()->GetEdgeCount(), 1u);
    Win::SRand(1);
    for (double t : {1.3, 2.4, 3.6, 4.5, 5.5})
        Click(data, Ring(t));
    ASSERT_TRUE(Edited());
    EXPECT_EQ(Edited()->GetEdgeCount(), 6u);
    EXPECT_TRUE(Edited()->IsSet(3));
    EXPECT_TRUE(Stored(data) == nullptr) << "nothing stored while editing";
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    EXPECT_FALSE(Editor());
    const EllipseOverlayData* e = Stored(data);
    ASSERT_TRUE(e) << "the ellipse went to the measurement data";
    EXPECT_NEAR(e->GetEllipse().GetCenter().X(), 200, 1.0);
    EXPECT_NEAR(e->GetEllipse().GetCenter().Y(), 150, 1.0);
    const DPoint origin = ToImage(data, DPoint(0, 0));
    EXPECT_EQ(origin, e->GetEllipse().GetCenter()) << "message 4007 moved the origin";
    DEllipse asked;
    EXPECT_EQ(app.CmdToAny(4006, reinterpret_cast<XParam>(&asked), data), 1);
    EXPECT_TRUE(asked.IsEqual(e->GetEllipse(), 1e-12));
}

TEST_F(EllipseEditing, HandlesDragADoubleClickAddsInsertAddsDeleteKeeps)
{
    XData* data = Start(2031);
    Click(data, LPoint(320, 150));
    Click(data, LPoint(80, 150));
    ASSERT_TRUE(Editor());
    ASSERT_EQ(Edited()->GetEdgeCount(), 2u);
    // A press on the handle of point 1 drags it.
    Down(data, LPoint(80, 150));
    Move(data, LPoint(90, 160));
    Up(data, LPoint(90, 160));
    ASSERT_TRUE(Editor());
    EXPECT_EQ(Edited()->GetEdgeCount(), 2u) << "a drag adds nothing";
    EXPECT_EQ(Edited()->GetEdge(1), LPoint(90, 160));
    // A double click on a handle adds a point there.
    Click(data, LPoint(90, 160), 2);
    ASSERT_TRUE(Editor()) << "a double click does not end this editor";
    EXPECT_EQ(Edited()->GetEdgeCount(), 3u);
    // Insert adds one where the pointer is; Delete keeps every point.
    SV::Pointer::SetPosPixel(window->OutputToScreenPixel(Device(data, LPoint(200, 60))));
    SV::TestSupport::KeyPress(*window, SV::KEY_INSERT);
    ASSERT_TRUE(Editor());
    EXPECT_EQ(Edited()->GetEdgeCount(), 4u);
    EXPECT_EQ(Edited()->GetEdge(3), LPoint(200, 60));
    SV::Pointer::SetPosPixel(window->OutputToScreenPixel(Device(data, LPoint(320, 150))));
    SV::TestSupport::KeyPress(*window, SV::KEY_DELETE);
    ASSERT_TRUE(Editor()) << "Delete does not end the editor";
    EXPECT_EQ(Edited()->GetEdgeCount(), 4u);
    SV::TestSupport::KeyPress(*window, SV::KEY_ESCAPE);
    EXPECT_FALSE(Editor());
    EXPECT_FALSE(Stored(data)) << "Escape keeps nothing";
}

TEST_F(EllipseEditing, AnUntouchedEllipseKeepsItsPlace)
{
    // Editing an ellipse without moving a point saves it unchanged: no refit
    // from random starts moves the origin.
    XData* data = Start(2031);
    auto ring = std::make_shared<EllipseOverlayData>(
        1505, DEllipse(DPoint(200, 150), DPoint(120, 0), DPoint(0, 90)), 2031);
    ring->SetInitialCenter(LPoint(200, 150));
    ring->SetEdge(0u, DPoint(Ring(0.0)));
    for (double t : {1.6, 3.1, 4.7})
        ring->InsertEdge(ring->GetEdgeCount(), Ring(t));
    Accept(data, ring);
    ASSERT_TRUE(Stored(data));
    const DEllipse saved = Stored(data)->GetEllipse();
    const OverlayPtr stored = Mea(data)->GetList().back();
    XOverlayEditor* editor =
        XOverlayData::Edit(stored, Output(data), Mea(data)->GetOverlayHandler(),
                           &window->GetMouse(), OVREDIT_EDGES, window);
    ASSERT_TRUE(editor);
    Win::SRand(77);
    const int next = Win::Rand();
    Win::SRand(77);
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    EXPECT_FALSE(Editor());
    EXPECT_TRUE(Stored(data)->GetEllipse().IsEqual(saved, 1e-15));
    EXPECT_EQ(Win::Rand(), next) << "no random start was drawn";
}

TEST_F(EllipseEditing, CreatingWithAnAxisGoesOnWithThePointAfterTheRelease)
{
    // Mode 2030: the press places point 0 and drags point 1; the release
    // starts the drag of point 2 halfway between them on the ellipse; the
    // next release ends it and the editor edits points.
    XData* data = Start(2030);
    Down(data, LPoint(300, 150));
    ASSERT_TRUE(Editor());
    Move(data, LPoint(200, 150));
    Move(data, LPoint(100, 150));
    Up(data, LPoint(100, 150));
    ASSERT_TRUE(Editor());
    EXPECT_EQ(Editor()->GetEditMode(), EllipseOverlayEditor2::EDIT_CREATE_NEXT);
    ASSERT_TRUE(Edited()->IsSet(2));
    const DEllipse& e = Edited()->GetEllipse();
    const double half =
        0.5 * (double(e.GetAngle(DPoint(300, 150))) + double(e.GetAngle(DPoint(100, 150))));
    const DPoint mid = e.GetPoint(XAngle(half));
    EXPECT_NEAR(Edited()->GetEdge(2).X(), mid.X(), 0.5);
    EXPECT_NEAR(Edited()->GetEdge(2).Y(), mid.Y(), 0.5);
    Move(data, LPoint(200, 230));
    EXPECT_EQ(Edited()->GetEdge(2), LPoint(200, 230)) << "moves drag point 2, no button needed";
    Up(data, LPoint(200, 230));
    ASSERT_TRUE(Editor());
    EXPECT_EQ(Editor()->GetEditMode(), OVREDIT_EDGES);
    // The circle through (300, 150), (100, 150) and (200, 230).
    EXPECT_NEAR(Edited()->GetEllipse().GetCenter().X(), 200, 1e-6);
    EXPECT_NEAR(Edited()->GetEllipse().GetCenter().Y(), 127.5, 1e-6);
    EXPECT_NEAR(Edited()->GetEllipse().GetHalfAxe1().Length(), 102.5, 1e-6);
    SV::TestSupport::KeyPress(*window, SV::KEY_ESCAPE);
}

} // namespace VEXA_UNITY_ID
} // namespace
