#pragma once
// Helpers of the editor tests: a box overlay that an editor can move, scale,
// rotate and reshape, a document window that routes its input to its input
// objects as the modules' windows do, and a fixture with an evaluation, a
// client that owns an overlay list, the window and a 1:1 output on it.

#include "base/geometry/lin_x_form.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/test_app.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "overlay/editors/overlay_editor.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/events.h"
#include "platform/sv/pointer.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace edittest {

using namespace ovrtest;

// A box with abilities: the four corners are its edges; scaling and
// transforms act on the corners and keep the bounding rectangle.
class EditBox : public BoxOverlay
{
public:
    explicit EditBox(const LRect& r, uint16_t flags = 0x001F) : BoxOverlay(1003, r)
    {
        m_flags = flags;
    }
    EditBox(const EditBox&) = default;
    std::shared_ptr<XOverlayData> clone(bool) const override
    {
        return std::make_shared<EditBox>(*this);
    }
    void ScaleBy(double x, double y, bool xZero, bool yZero) override
    {
        auto r = [](double v) { return int32_t(std::lround(v)); };
        LRect n(r(m_rect.Left() * x), r(m_rect.Top() * y), r(m_rect.Right() * x),
                r(m_rect.Bottom() * y));
        if (xZero) n.Right() = n.Left();
        if (yZero) n.Bottom() = n.Top();
        n.Justify();
        m_rect = n;
    }
    void Transform(const LinXForm& x) override
    {
        LRect n(0, 0, kEmpty, kEmpty);
        for (uint32_t i = 0; i < 4; ++i) {
            const LPoint p = x.Translate(GetEdge(i));
            n.Union(LRect(p, p));
        }
        m_rect = n;
    }
    void SetEdge(uint32_t i, const LPoint& p) override
    {
        // Moves the corner; the opposite corner stays.
        LRect n = m_rect;
        if (i == 0 || i == 3) n.Left() = p.X();
        if (i == 1 || i == 2) n.Right() = p.X();
        if (i == 0 || i == 1) n.Top() = p.Y();
        if (i == 2 || i == 3) n.Bottom() = p.Y();
        m_rect = n;
    }
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override
    {
        return new XScaleableEditor(output, self);
    }
};

// A document window of 200 x 200 pixels whose mouse input goes through its
// input object.
class EditWindow : public XDocWin
{
public:
    explicit EditWindow(XData& data) : XDocWin(nullptr, data)
    {
        SetOutputSizePixel(SV::T_SIZE<short>(200, 200));
        Show();
    }
    void MouseButtonDown(const SV::MouseEvent& e) override { GetMouse().Down(this, e, nullptr); }
    void MouseButtonUp(const SV::MouseEvent& e) override { GetMouse().Up(this, e, nullptr); }
    void MouseMove(const SV::MouseEvent& e) override { GetMouse().Move(this, e, nullptr); }
    // What a module's window paints: its overlays, then the editor on top.
    void Paint(const SV::T_RECTANGLE<short>& r) override
    {
        if (onPaint) onPaint();
        if (XEditor* editor = GetXEditor()) editor->Draw(r);
    }
    std::function<void()> onPaint;
};

struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        EnsureDrawing();
        SV::Pointer::ImplReset();
        window = std::make_unique<EditWindow>(eval.data);
        out.SetOutputDevice(window.get());
        const LRect raw(0, 0, 199, 199);
        out.SetFullAreas(raw, raw);
        out.SetupWorkArea(raw, T_RECTANGLE<short>(0, 0, 199, 199), 0, 0);
        client.list.Activate(true);
    }
    ~EditorFixture() override
    {
        window.reset();
        SV::Pointer::ImplReset();
    }

    std::shared_ptr<EditBox> AddBox(const LRect& r, uint16_t flags = 0x001F)
    {
        auto box = std::make_shared<EditBox>(r, flags);
        box->StateSet(OVRSTATE_ACTIVE, true);
        client.list.push_back(box);
        return box;
    }
    XOverlayEditor* Edit(const OverlayPtr& overlay, OvrEditMode mode)
    {
        return XOverlayData::Edit(overlay, out, client.Link(), &window->GetMouse(), mode,
                                  window.get());
    }
    void PointerTo(short x, short y)
    {
        SV::Pointer::SetPosPixel(window->OutputToScreenPixel(T_POINT<short>(x, y)));
    }
    void Drag(T_POINT<short> from, T_POINT<short> to)
    {
        using namespace SV::TestSupport;
        MouseDown(*window, from, SV::MOUSE_LEFT);
        MouseMove(*window, to, SV::MOUSE_LEFT);
        MouseUp(*window, to, SV::MOUSE_LEFT);
    }
    void Key(uint16_t code) { SV::TestSupport::KeyPress(*window, code); }
    XOverlayEditor* Current() const { return dynamic_cast<XOverlayEditor*>(window->GetXEditor()); }
    UndoBuffer& Undo() { return eval.data.GetUndoBuffer(); }

    TestXApp app;
    filestest::Evaluation eval;
    RecordingClient client;
    std::unique_ptr<EditWindow> window;
    XOutput out;
};

} // namespace edittest
