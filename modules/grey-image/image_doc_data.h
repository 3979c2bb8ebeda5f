#pragma once
// The grey image document's part of an evaluation (part 10): the image with
// its display settings, view and overlays, the interpretation of its grey
// values and its print settings. It is stored in the evaluation file, takes
// the display settings from the document's ini group, imports settings and
// overlays from a template, turns command ids into commands, and builds an
// image that arrives strip by strip from an acquisition.

#include "image/display/gray_scale_image.h"
#include "image/output/print/image_print_parameter.h"
#include "image/output/window/single_image_doc.h"

#include <cstdint>
#include <memory>

class ImageDoc;
class XCommand;
class XPrinter;
class XScroller;

// The grey image's view interface in an evaluation: it remembers the
// evaluation and sets the view up once the image is there.
class GrayScaleImageDocInterface : public GrayScaleImageOutputInterface
{
public:
    GrayScaleImageDocInterface(OutputView& view, const GrayScaleData& data);
    ~GrayScaleImageDocInterface() override;

    // Without a window only the rotation is stored; with one the picture is
    // rebuilt (same rotation) or the scroll area set up for the new one.
    void SetupImage(short rotOp, XData* data);
    XData* GetXData() const { return m_xdata; }
    // The thumbnail of the overview map (the caller owns it; null when the
    // image has no picture).
    PackedDIB* CreateViewMapDIB() { return SingleDIBViewInterface::CreateViewMapDIB(); }

private:
    XData* m_xdata = nullptr;
};

class ImageDocData : public SingleImagePart
{
public:
    ImageDocData(ImageDoc* document, short id, XData* data);
    ImageDocData(const ImageDocData&) = delete;
    ImageDocData& operator=(const ImageDocData&) = delete;
    ~ImageDocData() override;

    // ---- XDocData ----
    void Registrate(XLoadList* list, short access, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ResetData() override;
    void ImportData(const XData& source) override;
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override;
    void AddProperties(PropertyList& list, XData::PROPERTY kind) const override;
    XParam ReceiveCommand(int cmd, XParam flags, XData* data) override;

    ImageDoc* GetImageDoc() const;

    void ReadConfig(short id);
    void WriteConfig(short id) const;
    XCommand* CreateCutImageAreaCommand(const SV::T_RECTANGLE<int32_t>& rect) override;

    XERROR SetMemoryData(void* strip) override;
    XERROR FinalizeImage(void* identity) override;
    XERROR SetImageInfo(void* summary) override;
    ImagePrintParameter& GetPartPrintParameter() override { return m_printParameter; }

    ImagePrintParameter& GetPrintParameter() { return m_printParameter; }
    const ImagePrintParameter& GetPrintParameter() const { return m_printParameter; }
    std::shared_ptr<GrayScaleImageDocInterface> getImageOutputInterface() const;
    // Every extension's overlays of the image on a printer: flag 1 in
    // colour on a colour printer, flag 2 in colour always, else black with
    // a white outline (image_doc_print.cpp).
    void PrintOverlays(XPrinter& printer, unsigned short flags) const;
    // The display palette with the exposure colours and the view's image and
    // outer rectangles, once raw data exist.
    void SetupImage();
    using GrayScaleImage::UpdateChanges;

protected:
    // A cut's lengths in the display's unit and its bytes.
    bool GetCutMeasures(ImageCutUtil::CutMeasures& measures) const override;

private:
    ImagePrintParameter m_printParameter{16};
};
