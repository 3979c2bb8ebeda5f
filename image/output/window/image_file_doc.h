#pragma once
// The document base of the image documents that open image files as
// evaluations: the image-format list (VexaImg.ini) from the start of the
// study to its end, the acquisition target, the overlay clipboard, the
// bitmap-export and overlay-matrix settings, the file-dialog filters of
// the image formats and the open and save interface of the File menu.

#include "framework/extension/smart_loadable.h"
#include "image/output/export/dib_export_parameter.h"
#include "image/output/window/output_doc.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/core/annotation_parameter.h"
#include "platform/sv/sv_string.h"

#include <vector>

class FileDialogInterface;
class GrayScaleImage;
class ImageFileAccess;
class ImagePartTools;
class ImgOverlayManager;
class OpenSaveXDataInterface;
class ParameterCollection;
class XCommand;
class XDocData;
class XDocWin;
class XEdit;
class XLoadList;

namespace SV {
class Menu;
} // namespace SV

class ImageFileDoc : public OutputDoc
{
public:
    ImageFileDoc(const DynamicLibrary& library, const char* moduleName, const char* libraryName,
                 unsigned short idOffset);
    ~ImageFileDoc() override;

    // Any file of a format of the list.
    bool HasFileFormat(const SV::String& file, const SV::String& filter) const override;
    // The acquisition's path and format (kind 4) are the document's own;
    // the other kinds those of the output document.
    SV::String GetCurrentPath(int kind) const override;
    SV::String GetCurrentFilter(int kind) const override;
    SV::String ChangeCurrentPath(const SV::String& path, int kind) override;
    SV::String ChangeCurrentFilter(const SV::String& filter, int kind) override;
    // The window's mouse of a mode, from the evaluation's image part.
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    // The menu's image commands through the active evaluation's image part
    // and the overlay editing of its selection (duplicate, edit); 0 without
    // a part (or its image, where the commands need one).
    int32_t Command(int cmd) override;

    OverlayClipboardData& GetOverlayClipboard() { return m_overlayClipboard; }
    DIBExportParameter& GetDefaultDIBExportParameter() { return m_dibExportParameter; }
    OverlayMatrixParameter& GetOverlayMatrixParameter() { return m_overlayMatrix; }
    const SV::String& GetTwainPath() const { return m_twainPath; }
    const SV::String& GetTwainFilter() const { return m_twainFilter; }

    // The edits of the image window: cut, copy and paste of the current
    // evaluation's image part through the command it makes for the edit id
    // (0 without a part of an evaluation, else 1), and the edit menu's items
    // from its overlays and the clipboard (1).
    int32_t EditCut(XEdit* edit);
    int32_t EditCopy(XEdit* edit);
    int32_t EditPaste(XEdit* edit);
    int32_t EditActivateMenu(SV::Menu* menu);

    // The image part of an evaluation that an acquisition fills; null
    // without one.
    using AcquiredPart = GrayScaleImage* (*)(const XData* data);
    // The file name an acquired image's raw data is given and a failed
    // step names: the name chosen for it, or the access's active name.
    enum class AcquiredName
    {
        CHOSEN,
        ACTIVE,
    };
    // The full path of VexaImg.ini in the application's configuration
    // folder.
    static SV::String FormatListPath();
    // The extension of the format of that name ("tif" for a name the list
    // does not know).
    static SV::String FormatExtension(const SV::String& filter);

protected:
    // The menu ids whose command the image part makes.
    virtual bool IsPartCommand(int cmd) const { return IsImageCommand(cmd); }
    // Whether the menu's commands wait for the part's image.
    virtual bool CommandsNeedImage() const { return true; }
    // Duplicates (7, edit mode 1) or edits (5, edit mode 3) the selected
    // overlays, with the mouse of the evaluation's window.
    virtual void EditSelection(XData& data, ImagePartTools& part, bool duplicate);
    // The evaluation's image part of this document (its own extension
    // id), null without one.
    ImagePartTools* GetImagePart(const XData* data) const;
    // What the edits act on: the current evaluation's image part (null
    // without one), the command it makes for an edit id, and its overlays.
    virtual XDocData* GetEditPart() const;
    virtual XCommand* CreateEditCommand(XDocData& part, unsigned short id);
    virtual ImgOverlayManager* GetEditOverlays(XDocData& part);

    // The module-wide settings collections in their order in the
    // document's ini group (no key prefix); by default the bitmap export's
    // and the overlay matrix.
    virtual std::vector<ParameterCollection*> GetSettings();
    void ReadParameters();
    void WriteParameters();
    // The window state (part stateId, made by NewDocData) registered to be
    // written into the file beside the image part and read back from it.
    // It is made only here, while a file is read or written, so that an
    // evaluation opened from an image holds the image part alone until it
    // is saved (leaving GxP mode asks for that).
    void RegistrateWindowState(XLoadList& list, XData& data, short stateId);
    // The messages every image document answers alike: new handle bitmaps
    // of the overlay editors (1005) and the end of the study's clipboard
    // (1010); false for any other.
    bool ReceiveImageFileMessage(short sender, int msg);

    // The start of the study: the format list (a fresh configuration folder
    // gets the installation's), the acquisition target, the clipboard
    // format "VexaImage", and the File menu opens and saves evaluations
    // through the interface given (owned by the application from now on).
    void StartImageFiles(OpenSaveXDataInterface* openSave);
    // The end: the File menu's interface goes, the acquisition target is
    // written, the clipboard lets go of our overlays and the format list
    // ends.
    void EndImageFiles();
    // The file of an acquired image: a new temporary name with the
    // extension of the acquisition's format, beside the evaluations saved
    // last, else in the user's temporary folder (never the program's
    // working folder).
    SV::String AcquisitionName();
    // Asks for the file of an acquired image too large for memory,
    // starting in the acquisition folder; false when the user cancels.
    bool AskAcquisitionName(SV::String& path, XData* data);
    // A packed bitmap of a native transfer made into the image of the new
    // evaluation at once (its window shown; without a bitmap the window
    // the framework asks for); false after the failure was reported. The
    // raw data becomes the document masterId's new file.
    bool AcquireBitmap(XData* data, void* bitmap, short masterId, AcquiredPart part,
                       AcquiredName naming);
    // The start of a memory transfer: the image made from the TWAIN image
    // description, to be filled by the strips; false after a report.
    bool AcquireTwainImage(XData* data, void* imageInfo, short masterId, AcquiredPart part,
                           AcquiredName naming);
    // The filters of the image formats for a file dialog: kind 0 and 7
    // open (all readable formats, first as one "Image Files" filter), 1
    // save as (formats the image's access can write or convert to), 3
    // bitmap export, 4 acquisition, 6 raw export (formats the access can
    // write, its own the current one). allType is the type code of the
    // "Image Files" filter.
    static void AddImageFilters(FileDialogInterface& dialog, int kind,
                                const ImageFileAccess* access,
                                const SV::String& allType = SV::String("****"));

    SV::String m_twainPath;
    SV::String m_twainFilter;
    DIBExportParameter m_dibExportParameter{9};
    OverlayMatrixParameter m_overlayMatrix;
    OverlayClipboardData m_overlayClipboard;

private:
    int32_t DoEdit(unsigned short id);

    bool m_formatsInitialised = false;
};
