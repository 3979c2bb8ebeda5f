#pragma once
// Editing the placement of the underlying picture: the handlers that carry
// every change of the registration frame into the document's view
// parameter, the start of an edit of the current picture's placement, the
// import of a newly chosen picture with its initial placement, and turning
// or mirroring the picture about the frame's centre while it is edited.

#include "base/persist/xerror.h"
#include "framework/extension/smart_loadable.h"
#include "image/display/color_image.h"
#include "modules/colour-picture/dual_view_parameter.h"
#include "overlay/core/overlay_event.h"

#include <cstdint>

class DualImageDocData;
class DualImageDocWin;
class EdgeFrameOverlay;
class ImageFileAccess;
class XData;

namespace PictureRegistration {

// The colour picture document's part of the evaluation and its window, or null.
DualImageDocData* DocDataOf(const XData* data);
DualImageDocWin* DocWinOf(const XData* data);

// Starts the registration frame's editor on the current picture: mode 1
// (the frame's handles) with frameMode, else the three fixed points.
// False without the document's window and data or without a picture.
bool EditPictureTransformation(XData* data, bool frameMode);

// The opened picture becomes the underlying picture with its initial
// placement, and the frame's editor starts on it; cancelling restores the
// previous picture and placement. False when the picture cannot be loaded
// (the error is shown with the file name) or the editor not started.
bool ImportUnderlyingPicture(XData* data, SmartLoadableFromLibrary<ImageFileAccess> access);

// Mirrors (kind 0 left-right, 1 top-bottom) or turns (2 by +90 degrees, 3
// by -90 degrees) the picture about the centre of the running frame
// editor. False when no frame is being edited.
bool ChangeFrameOrientation(XData* data, int kind);

} // namespace PictureRegistration

// Carries the frame's changes into the document while the frame of the
// current picture is edited; deletes itself when the editor ends.
class EditEdgeFrameDragger : public EventHdl
{
public:
    EditEdgeFrameDragger(XData& data, DualImageDocData& document);
    ~EditEdgeFrameDragger() override;

    int32_t EditEventHdl(OverlayEvent* event);

    // The view parameter as it was when editing started.
    const DualViewParameter& GetSavedParameter() const { return m_saved; }
    XData& GetXData() const { return *m_data; }
    DualImageDocData& GetDocument() const { return *m_document; }

protected:
    // The frame's transform (and with points its three image positions)
    // into the document's view parameter.
    void TakeFrame(const EdgeFrameOverlay& frame, bool withPoints);
    // Cached pictures dropped and the views invalidated.
    void Refresh();

    XData* m_data;
    DualImageDocData* m_document;
    DualViewParameter m_saved;
};

// The handler of an import: it holds the picture being imported until the
// editor starts and then the document's previous picture, which a cancel
// puts back.
class CreateEdgeFrameDragger : public EditEdgeFrameDragger
{
public:
    CreateEdgeFrameDragger(XData& data, DualImageDocData& document,
                           const SmartLoadableFromLibrary<ImageFileAccess>& access);
    ~CreateEdgeFrameDragger() override;

    // Loads the picture and sets the initial placement into the document's
    // view parameter; 3 without an access, else the loader's error or 0.
    XERROR InitTransformation();
    int32_t CreateEventHdl(OverlayEvent* event);

    ColorImageData& GetPicture() { return m_picture; }
    // The picture file's path as the access names it.
    SV::String GetPicturePath() const;

private:
    ColorImageData m_picture;
    SmartLoadableFromLibrary<ImageFileAccess> m_access;
};
