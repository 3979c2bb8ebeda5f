#pragma once
// What the image output tests share: a view of a plain image of a given
// size (no pixels: the geometry is all the windows use) with an interface
// that draws a frame for the metafile, an image document made in the test
// program whose windows record the pointer positions they are told, and
// the application with its main window.

#include "framework/data/x_data.h"
#include "framework/tests/support/documents_fixture.h"
#include "gui/scroll_zoom.h"
#include "image/bitmap/output_view.h"
#include "image/output/map/output_view_map.h"
#include "image/output/window/output_doc.h"
#include "image/output/window/output_doc_window.h"
#include "image/output/window/output_win_data.h"
#include "platform/sv/application.h"
#include "platform/sv/test_support.h"

#include <memory>
#include <vector>

namespace outtest {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

constexpr short kImageXId = 10;
constexpr short kWinDataXId = kImageXId + OutputDocWinData::XID_OFFSET;

// Draws a black frame round the data: enough for a metafile with content.
class FrameInterface : public OutputViewInterface
{
public:
    using OutputViewInterface::OutputViewInterface;
    bool Draw(XOutput& output, DRAW_OUTPUT) override
    {
        output.DrawRect(output.GetFullDataRect(), false);
        return true;
    }
};

// The view of a w x h image: the work area is the data area grown by a
// tenth of the larger side on every side, as the image documents set it.
class TestView : public OutputView
{
public:
    TestView(int32_t w, int32_t h, short rotOp = 0)
    {
        const int32_t margin = std::max(w, h) / 10;
        m_output.SetRotOp(rotOp);
        m_output.SetFullAreas(LRect(0, 0, w - 1, h - 1),
                              LRect(-margin, -margin, w - 1 + margin, h - 1 + margin));
        SetOutputInterface(std::make_shared<FrameInterface>(*this));
    }
};

class TestImageWindow : public OutputDocWindow
{
public:
    using OutputDocWindow::OutputDocWindow;
    using OutputDocWindow::ResizeScroller;
    void SetMousePositionStatus(SV::Window* source, const SPoint& pos) override
    {
        positions.push_back(pos);
        OutputDocWindow::SetMousePositionStatus(source, pos);
    }
    std::vector<SPoint> positions;
};

class TestImageDoc : public OutputDoc
{
public:
    TestImageDoc() : OutputDoc(DynamicLibrary(), nullptr, "Single Grayscale Image", 0)
    {
        SetName(SV::String("Single Grayscale Image"));
        AddUniqueXID(kImageXId);
        AddUniqueXID(kWinDataXId);
    }
    short XId() const override { return kImageXId; }
    XDocWin* NewWindow(XData& data) override { return new TestImageWindow(this, data); }
    XDocData* NewDocData(short xid, XData* data) override
    {
        return xid == kWinDataXId ? new OutputDocWinData(this, xid, data) : nullptr;
    }
};

// The application with one image document; each evaluation made has its
// window, which the view is attached to as the image documents do it.
class OutputApp : public DocumentsApp
{
public:
    OutputApp()
    {
        doc = new TestImageDoc();
        GetXDocList()->Append(doc);
        doc->InitMenuIds(4100);
    }
    ~OutputApp() override
    {
        for (XData* data : std::vector<XData*>(GetXDataList()))
            delete data;
    }
    XData* NewImage()
    {
        XData* data = doc->NewDoc(nullptr, nullptr);
        if (data) ActivateData(data);
        return data;
    }
    static TestImageWindow* Window(XData* data)
    {
        return data ? dynamic_cast<TestImageWindow*>(data->GetDocWindow(kImageXId)) : nullptr;
    }
    // Attaches the view and links the scroller's handlers to it.
    static void Attach(TestImageWindow* window, OutputView& view)
    {
        window->SetOutputView(&view);
        window->GetScroller().SetScrollHdl(LINK(&view, OutputView, ScrollHdl));
        window->GetScroller().SetScaleHdl(LINK(&view, OutputView, ScaleHdl));
        window->Show();
        SV::TestSupport::ProcessEvents();
    }
    TestImageDoc* doc = nullptr;
};

} // namespace outtest
