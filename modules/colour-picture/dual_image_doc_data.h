#pragma once
// The colour picture document's part of an evaluation (part 10): the grey
// measurement image with its display settings, view and overlays, the
// underlying colour picture of the same sample, the placement of the
// picture under the image and the way both are shown, the stored
// interpretation, orientation and resolution, and the print settings. It is
// stored in the evaluation file, re-opens its picture when an evaluation is
// read, imports settings and overlays from a template and answers the
// window's mouse, key and edit handlers.

#include "base/geometry/d_point.h"
#include "base/x_unit.h"
#include "image/display/color_image.h"
#include "image/display/gray_scale_image.h"
#include "image/output/window/single_image_doc.h"
#include "modules/colour-picture/dual_image_print_parameter.h"
#include "modules/colour-picture/dual_view_parameter.h"

#include <cstdint>
#include <memory>

class DualImageDoc;
class DualImageDocWin;
class DualImageViewInterface;
class XCommand;
class XPrinter;

class DualImageDocData : public SingleImagePart
{
public:
    // Bits of UpdateChanges beyond those of the grey image.
    enum : int32_t
    {
        UPDATE_MODIFIED = 0x1000, // the evaluation is marked changed
        UPDATE_LAYOUT = 0x2000,   // the channel layout is recomputed
    };
    // The window spacing of the tiled views, in pixels.
    static constexpr short kTileGap = 10;

    // Without an evaluation no view interface is made (a template's data).
    DualImageDocData(DualImageDoc* document, short id, XData* data);
    DualImageDocData(const DualImageDocData&) = delete;
    DualImageDocData& operator=(const DualImageDocData&) = delete;
    ~DualImageDocData() override;

    // ---- XDocData ----
    void Registrate(XLoadList* list, short mode, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ResetData() override;
    void ImportData(const XData& other) override;
    // The other extensions see the part as its grey image (its first base).
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override;
    void AddProperties(PropertyList& list, XData::PROPERTY kind) const override;
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;

    DualImageDoc* GetDualImageDoc() const;
    // The evaluation's window of this document, when there is one.
    DualImageDocWin* GetDualImageDocWin() const;

    // ---- picture and view parameter ----
    ColorImageData& GetColorImageData() { return m_picture; }
    const ColorImageData& GetColorImageData() const { return m_picture; }
    const DualViewParameter& GetDualViewParameter() const { return m_viewParameter; }
    DualImagePrintParameter& GetPrintInfo() { return m_printParameter; }
    const DualImagePrintParameter& GetPrintInfo() const { return m_printParameter; }
    // The view's output interface (null for a template's data).
    DualImageViewInterface* getDualImageViewInterface() const;

    bool HasColorData() const;
    // The cached pictures are dropped and rebuilt on the next paint.
    void InvalidateDIB();
    // Replaces the picture (an empty one removes it); the views follow and
    // the evaluation is marked changed.
    void SetColorImageData(const ColorImageData& picture);
    void SetDualViewParameter(const DualViewParameter& parameter);
    // The grey image's update bits (GrayScaleImage::Update) and the two
    // above; false when the grey image's tables could not be made.
    bool UpdateChanges(int32_t flags);
    // The view's tiling from the view mode and whether a picture is held.
    void UpdateLayout();

    // A newly chosen picture and its initial placement under the image
    // (PlacePicture); without an access nothing changes (0). Errors of the
    // load are returned and leave the placement as it was.
    XERROR LoadColorImage(SmartLoadableFromLibrary<ImageFileAccess>& access);
    // Re-opens the picture named in the stored file reference: 32 when the
    // user cannot locate it, the access's error when none can be made, the
    // open and load errors and 23, 24, 25 of the checks (these shown).
    XERROR LoadColorImage();

    // The initial placement of the loaded picture under the grey image: the
    // transform and the three fixed points in the view parameter (view mode
    // and mixture kept). False, and nothing changed, without both images or
    // when the images give no invertible transform.
    bool PlacePicture();
    // The placement rule itself. greyRect is the grey image's raw rectangle,
    // pictureSize the picture's columns and lines, the pixel sizes those of
    // the formats (0 when unknown). With all four sizes known both images
    // keep their physical size, and a landscape image over a portrait picture
    // of nearly reciprocal shape (or the reverse) is turned by a quarter; else
    // the picture is stretched over the whole image. False (parameter
    // unchanged) when the transform is not invertible.
    static bool InitialPlacement(const SV::T_RECTANGLE<int32_t>& greyRect, const DSize& greyPixel,
                                 const SV::T_SIZE<int32_t>& pictureSize, const DSize& picturePixel,
                                 DualViewParameter& parameter);

    XCommand* CreateCutImageAreaCommand(const SV::T_RECTANGLE<int32_t>& rect) override;

    // ---- acquisition, printing ----
    XERROR SetMemoryData(void* strip) override;
    XERROR FinalizeImage(void* identity) override;
    XERROR SetImageInfo(void* summary) override;
    ImagePrintParameter& GetPartPrintParameter() override { return m_printParameter; }
    // Every extension's overlays of the image on a printer.
    void PrintOverlays(XPrinter& printer, unsigned short flags) const;

protected:
    // A cut's lengths in the display's unit and its bytes.
    bool GetCutMeasures(ImageCutUtil::CutMeasures& measures) const override;
    // The multi-channel window (16) of the evaluation repaints too.
    void ShowSelectionChange() override;

private:
    void SetupView();

    ColorImageData m_picture;
    DualViewParameter m_viewParameter;
    DualImagePrintParameter m_printParameter{DualImagePrintParameter::COUNT};
};
