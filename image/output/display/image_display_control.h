#pragma once
// The display control of the studies that show one grey image (extension
// 110): its panels follow the active evaluation, its settings are those of
// the image document (extension 10), and the image's and the histogram's
// display messages, a repaint request and a turned image reach the panels.
// A module gives its panels and how a display change shows in them.

#include "framework/extension/x_control.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <vector>

class CtlPanelWindow;

// Adds the panels make gives (made while the control's resources are the
// current ones), each followed by a separator, after a first separator.
template <class Make> void AddControlPanels(XControl& control, Make make)
{
    SV::ResMgr* previous = control.SetResManager();
    control.AddSeparator(nullptr);
    for (CtlPanelWindow* panel : make())
        if (panel) {
            control.AppendCtlPanel(panel);
            control.AddSeparator(panel);
        }
    SV::Resource::SetResManager(previous);
}

class ImageDisplayControl : public XControl
{
public:
    static constexpr short XID = 110;

    ImageDisplayControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~ImageDisplayControl() override;

    void LoadConfig(XData& data, short id) override;
    void CreateControl() override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;
    short XId() const override { return XID; }

protected:
    // The control's panels in their order.
    virtual std::vector<CtlPanelWindow*> MakePanels() = 0;
    // A changed display (message 5 of the image or the histogram) shown in
    // the panels: all of them by default.
    virtual void ShowDisplayChange();
    // The image reads from a newly saved file (message 1005 of the image):
    // true when the panels took it afresh.
    virtual bool TakeRereadImage() { return false; }
};
