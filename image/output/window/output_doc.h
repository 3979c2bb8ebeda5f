#pragma once
// The document base of every image document: the view commands of the main
// menu (image map, zoom all, fit window) on the document's current window,
// the zoom menu of the mouse tool box and the place where the document's
// next window opens.

#include "framework/extension/x_document.h"
#include "platform/sv/geometry.h"

#include <cstdint>

class OutputDocWindow;

class OutputDoc : public XDocument
{
public:
    enum : uint32_t
    {
        // The main window enables "~Zoom All" and "~Fit Window" for it.
        FLAG_ZOOM_ALL = 0x20,
        FLAG_FIT_WINDOW = 0x1000,
    };
    enum : int
    {
        CMD_SHOW_MAP = 1612,
        CMD_HIDE_MAP = 1613,
        CMD_ZOOM_ALL = 1708,
        CMD_FIT_WINDOW = 1709,
    };

    OutputDoc(const DynamicLibrary& library, const char* moduleName, const char* libraryName,
              unsigned short idOffset);
    ~OutputDoc() override;

    // The zoom menu of the current window.
    bool BackMouse(unsigned short id, const SV::T_POINT<short>& point) override;
    // Zoom all and fit window of the document's window in that evaluation;
    // 1 for those two commands, 0 for all others.
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;
    // Show and hide the image map, zoom all and fit window on the current
    // window; 1 for these (also when nothing is there to act on).
    int32_t Command(int cmd) override;

    const SV::T_POINT<short>& GetMDIPosPixel() const { return m_mdiPos; }
    void SetMDIPosPixel(const SV::T_POINT<short>& pos) { m_mdiPos = pos; }

    // The menu ids that an image document hands to its part's command
    // factory: file information, the overlay edits and the overlay setup.
    static bool IsImageCommand(int cmd);

    // The current window when it is an image window, else null.
    OutputDocWindow* GetCurrentOutputWindow() const;

private:
    SV::T_POINT<short> m_mdiPos{0, 0};
};
