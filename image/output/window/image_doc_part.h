#pragma once
// The evaluation part of an image document, whichever image it is (one
// grey image, a grey image over a colour picture, a set of channels): the
// part as its view's overlay access, the tools of its window (the select,
// cut and pipette modes beside the view's zoom and hand), the keys of the
// view, the overlay edits of the window and the commands its menu ids make.
// Image is the image class the part is (GrayScaleImage or
// MultiGrayScaleImage); the module's part says what differs through the
// tool flags and the virtual hooks.

#include "framework/data/x_doc_data.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/output/vlim_510_export.h"
#include "image/output/window/cut_image_area.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class ImageFileDoc;
class ParameterCollection;
class XCommand;
class XDocWin;
class XEdit;
class XKey;
class XMouse;

// What an image document reaches in its part without knowing the image
// class: the window's mouse of a mode, the commands of the menu ids and the
// overlays the edits act on.
class VLIM_510_EXPORT ImagePartTools
{
public:
    ImagePartTools() = default;
    ImagePartTools(const ImagePartTools&) = default;
    ImagePartTools& operator=(const ImagePartTools&) = default;
    virtual ~ImagePartTools();

    // The window's mouse actions of a mode: zoom (1902) and hand (1903) as
    // its first action, the pipette (1904), the cut (1905) and else the
    // select mode as its second.
    virtual void InstallMouse(XDocWin& window, unsigned short mode) = 0;
    // A new command for the id (the caller does and deletes it), or null.
    virtual XCommand* CreateImageCommand(int id, int32_t param) = 0;
    virtual ImgOverlayManager& GetPartOverlays() = 0;
    // The part's view as the overlay commands see it.
    virtual OverlayViewAccess& GetPartView() = 0;
};

template <class Image>
class ImageDocPart : public Image,
                     public XDocData,
                     public OverlayViewAccess,
                     public EventHdl,
                     public ImagePartTools
{
public:
    // Where the modules' windows differ.
    enum ToolFlags : unsigned
    {
        // A press of the select mode remembers the window it came from (a
        // channel window of a tiled view) as the view's mouse window.
        TOOLS_MOUSE_WINDOW = 0x1,
        // The cut rectangle is drawn in the window the press came from
        // rather than the document's window.
        TOOLS_CUT_IN_MOUSE_WINDOW = 0x2,
        // The pipette pointer shows over any window of the view, not only
        // over the document's own window.
        TOOLS_PIPETTE_ANY_WINDOW = 0x4,
        // A changed selection repaints every window of the document
        // rather than its window alone.
        TOOLS_REPAINT_DOCUMENT = 0x8,
        // The edit handlers answer 1 whether or not a command was done.
        TOOLS_EDITS_ALWAYS_HANDLED = 0x10,
    };

    ImageDocPart(XAppExtension* document, short id, XData* data, unsigned flags = 0);
    ImageDocPart(const ImageDocPart&) = delete;
    ImageDocPart& operator=(const ImageDocPart&) = delete;
    ~ImageDocPart() override;

    // ---- OverlayViewAccess ----
    XOutput& GetViewOutput() override { return this->m_output; }
    ResUnit GetViewResolution() const override { return this->m_viewResolution; }
    short GetViewRotOp() const override { return this->GetRotOp(); }
    SV::T_RECTANGLE<int32_t> GetViewFullDataRect() const override
    {
        return this->m_output.GetFullDataRect();
    }

    // ---- ImagePartTools ----
    void InstallMouse(XDocWin& window, unsigned short mode) override;
    // The overlay edits of the menu ids, the overlay setup, the image
    // attributes (2) and the file information.
    XCommand* CreateImageCommand(int id, int32_t param) override;
    ImgOverlayManager& GetPartOverlays() override { return this->GetOverlayManager(); }
    OverlayViewAccess& GetPartView() override { return *this; }

    // The document as the image file document it is, or null.
    ImageFileDoc* GetImageFileDoc() const;
    // The evaluation's window of the document, when there is one.
    XDocWin* GetPartWindow() const;

    // The evaluation's print settings from and to the document's ini group
    // (keys "Protocol.…") for setting id -1 or 150; false where nothing
    // else is to be read or written (id 150, or no document).
    bool ReadPrintSettings(ParameterCollection& print, short id) const;
    bool WritePrintSettings(const ParameterCollection& print, short id) const;

    // The command that cuts the rectangle (raw coordinates) out into a new
    // evaluation, or null.
    virtual XCommand* CreateCutImageAreaCommand(const SV::T_RECTANGLE<int32_t>& rect) = 0;
    // The cut rectangle's text, also put into the status line: position
    // and size, with the lengths and bytes of CutMeasures where the part
    // gives them.
    SV::String CutStatusText(const SV::T_RECTANGLE<int32_t>& rect);

    // Mouse, key and edit handlers of the window (1 when handled).
    int32_t SelectDown(XMouse* mouse);
    int32_t SelectRight(XMouse* mouse);
    int32_t SelectMove(XMouse* mouse);
    int32_t CutDown(XMouse* mouse);
    int32_t CutMove(XMouse* mouse);
    int32_t PipetteMove(XMouse* mouse);
    int32_t KeyMove(XKey* key);
    int32_t KeyCommand(XKey* key);
    int32_t EditDelete(XEdit* edit);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t SelectEventHandler(OverlayEvent* event);
    int32_t CutEventHandler(OverlayEvent* event);
    EventLink GetSelectOverlayHandler() const { return m_selectLink; }
    EventLink GetCutOverlayHandler() const { return m_cutLink; }

protected:
    // The lengths and bytes a cut's status text gives; false for position
    // and size alone.
    virtual bool GetCutMeasures(ImageCutUtil::CutMeasures&) const { return false; }
    // A changed selection drawn anew: where the overlays bound what they
    // changed (GetSelectionDamage), only there, else the whole picture.
    virtual void ShowSelectionChange();
    // The bounded damage of the selection being shown, or null.
    const OverlayDamage* GetSelectionDamage() const { return m_selectionDamage; }
    // The image attributes (menu id 2) and file information commands.
    virtual XCommand* CreateAttributesCommand(XData& data);
    virtual XCommand* CreateInformationCommand(XData& data);

    bool HasToolFlag(unsigned flag) const { return (m_toolFlags & flag) != 0; }

    EventLink m_selectLink;
    EventLink m_cutLink;
    const OverlayDamage* m_selectionDamage = nullptr;

private:
    int32_t DoEdit(int id);

    unsigned m_toolFlags;
};

extern template class VLIM_510_EXPORT ImageDocPart<GrayScaleImage>;
extern template class VLIM_510_EXPORT ImageDocPart<MultiGrayScaleImage>;
