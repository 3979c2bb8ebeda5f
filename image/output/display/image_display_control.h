#pragma once
// A control whose panels show an image document's display: its panels
// follow the active evaluation, its settings are those of the document,
// and the document's and the histogram's display messages, a repaint
// request and a turned image reach the panels. The grey and colour display
// controls (extension 110), the colour picture's picture control and the
// multi-channel display control derive from it; a module gives its panels
// and how a message shows in them.

#include "framework/extension/x_control.h"

#include <vector>

class CtlPanelWindow;

class ImageDisplayControl : public XControl
{
public:
    static constexpr short XID = 110;
    // The grey image document's extension.
    static constexpr short IMAGE_XID = 10;

    // documentXId: the document whose settings and messages the control
    // follows; idOffset: the control's resource offset.
    ImageDisplayControl(const DynamicLibrary& library, const char* moduleFile, const char* name,
                        short documentXId = IMAGE_XID, unsigned short idOffset = 0);
    ~ImageDisplayControl() override;

    void LoadConfig(XData& data, short id) override;
    // A top separator, the leading panels, then each panel of MakePanels
    // followed by a separator, made while the control's resources are the
    // current ones.
    void CreateControl() override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;
    short XId() const override { return XID; }

protected:
    short DocumentXId() const { return m_documentXId; }

    // Panels placed below the top separator before the listed ones (a panel
    // at a place of its own): none by default.
    virtual void AddLeadingPanels() {}
    // The control's panels in their order.
    virtual std::vector<CtlPanelWindow*> MakePanels() = 0;
    // A changed display (message 5 of the document or the histogram) shown
    // in the panels: all of them by default.
    virtual void ShowDisplayChange();
    // The image reads from a newly saved file (message 1005 of the
    // document): true when the panels took it afresh.
    virtual bool TakeRereadImage() { return false; }
    // A turned image (message 1000 of the application): true when a panel
    // showed it; by default the first panel does.
    virtual bool ShowTurnedImage();

    // The application's messages (sender 0): the repaint request (3) and
    // the turned image (1000).
    XParam ReceiveAppMessage(int msg, XData* data);

private:
    short m_documentXId;
};
