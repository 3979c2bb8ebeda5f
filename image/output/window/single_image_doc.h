#pragma once
// What the grey image and the colour picture documents (extension 10) do
// alike around their one grey image: the part's stored values and the
// steps of an acquisition it takes (SingleImagePart), and the document that
// opens image files as evaluations, checks their integrity under the GxP
// rules, offers the image formats in the file dialogs and routes the
// acquisition's commands to the part (SingleImageDoc).

#include "base/persist/xerror.h"
#include "base/x_unit.h"
#include "image/output/print/image_print_parameter.h"
#include "image/output/vlim_510_export.h"
#include "image/output/window/image_doc_part.h"
#include "image/output/window/image_file_doc.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class DIBViewInterface;

// The view's picture under an orientation: without a window only the
// orientation is stored; under the same one the picture is rebuilt, under
// another the scroll area is set up for it; the window repaints.
VLIM_510_EXPORT void SetViewOrientation(DIBViewInterface& view, short rotOp);

class VLIM_510_EXPORT SingleImagePart : public ImageDocPart<GrayScaleImage>
{
public:
    SingleImagePart(XAppExtension* document, short id, XData* data, unsigned flags = 0);
    ~SingleImagePart() override;

    // The steps of an acquisition's memory transfer; each returns an error.
    virtual XERROR SetMemoryData(void* strip) = 0;
    virtual XERROR FinalizeImage(void* identity) = 0;
    virtual XERROR SetImageInfo(void* summary) = 0;
    // The evaluation's print settings.
    virtual ImagePrintParameter& GetPartPrintParameter() = 0;

    // Stored values of the evaluation file.
    short GetInterpretationRead() const { return m_interpretation; }
    void SetInterpretationRead(short interpretation) { m_interpretation = interpretation; }
    short GetOverlayRotation() const { return m_overlayRotation; }
    void SetOverlayRotation(short rotOp) { m_overlayRotation = rotOp; }
    const ResUnit& GetStoredResolution() const { return m_resolution; }

    // A new distance unit of the display (the window repaints, the other
    // extensions hear message 2) and a new interpretation of the grey
    // values (message 1002); both mark the evaluation changed.
    void SetDistanceUnit(short unit);
    void SetImageInterpretation(short interpretation);

    // A template part's display settings taken over (its range made
    // relative so that it fits this image, the automatic range kept as this
    // image has it), the palette built anew with the exposure colours, and
    // the template's interpretation.
    void ImportDisplay(const SingleImagePart& source, const SV::Color& overexposed,
                       const SV::Color& underexposed);
    // A template part's overlays imported into this image (with an
    // evaluation).
    void ImportOverlays(SingleImagePart& source);

    // The status line's texts of a window pixel: the position in the
    // view's unit (after another module's coordinate transformation, part
    // 90, turned it) and, inside the image, the pixel's level and activity;
    // false (both empty) without image data.
    static constexpr short TRANSFORM_PART = 90;
    static constexpr int TRANSFORM_POINT_MESSAGE = 4001;
    bool PixelStatusTexts(const SV::T_POINT<short>& pixel, SV::String& position,
                          SV::String& value) const;

    // The image's data rectangle and the scroll area (the data rectangle
    // widened by a tenth of the larger side) of a width and height.
    static SV::T_RECTANGLE<int32_t> ImageRect(int64_t width, int64_t height);
    static SV::T_RECTANGLE<int32_t> OuterRect(int64_t width, int64_t height);

protected:
    short m_interpretation = -1;
    short m_overlayRotation = 0;
    ResUnit m_resolution{1, 0.0, 0.0};
    // The next line an acquired strip must start at when the image is
    // written to its file (lines go there in order).
    int64_t m_nextStripLine = 0;
};

class VLIM_510_EXPORT SingleImageDoc : public ImageFileDoc
{
public:
    static constexpr short XID = 10;

    // naming: the name an acquired image's raw data is given.
    SingleImageDoc(const DynamicLibrary& library, const char* moduleFile, const char* name,
                   AcquiredName naming);
    ~SingleImageDoc() override;

    // The evaluation's image part, or null.
    static SingleImagePart* GetSinglePart(const XData* data);

    void InitDocDataXIds() override;
    // The image formats (those the image's access writes for saving).
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    SV::String GetFileExtension(const SV::String& filter) override;
    // The start of the study: the format list, the open and save interface
    // of image evaluations, the module-wide settings; the end undoes it.
    void CreateXDocument() override;
    void DestroyXDocument() override;
    // A packed bitmap of a native transfer made into a new evaluation.
    bool NewDoc(XData* data, void* bitmap, void* unused) override;
    // Opens the image file into the evaluation's part: a file that fails
    // its check sum, signature or digest takes the evaluation out of GxP
    // mode with a warning (an error where it cannot leave it); raw data
    // other than the evaluation's stored digest is refused.
    bool LoadDoc(XData& data, const SV::String& file, const SV::String& filter) override;
    // The image commands (2, 1120) and the acquisition's steps (15 to 19,
    // their records by address).
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;
    short XId() const override { return XID; }

    // The steps of an acquisition handed over as commands 15 to 19.
    bool CmdCreateImage(XData* data, void* info);
    bool CmdSetImageData(XData* data, void* strip);
    bool CmdFinalizeImage(XData* data, void* identity);
    bool CmdSetImageInfo(XData* data, void* summary);
    bool CmdKillImageData(XData* data);

    // The module-wide raw export settings.
    ImageExportParameter& GetDefaultExportParameter() { return m_exportParameter; }

protected:
    // The reset of an evaluation under all GxP rules whose image is not
    // verified: it leaves GxP mode with the warning, or, where it cannot
    // leave it (a saved evaluation), the refusal is said as error 21.
    void CheckResetImage(XData& data);
    // The module-wide print settings, whose print area is the whole image
    // loaded last.
    virtual ImagePrintParameter& GetDocPrintParameter() = 0;
    // The print, raw export, bitmap export and overlay matrix settings.
    std::vector<ParameterCollection*> GetSettings() override;

    ImageExportParameter m_exportParameter{9};

private:
    // A new image that is mostly bright gets the hint how dark signals on
    // it are measured: in a message box the first time the document opens
    // one, after that in the status bar only.
    void HintDarkSignal(const GrayScaleImage& image);

    AcquiredName m_naming;
    bool m_darkSignalHinted = false;
};
