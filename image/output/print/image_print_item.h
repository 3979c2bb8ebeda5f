#pragma once
// Printing an image evaluation:
//   ImagePrintItem           a print item that lays one image out on its
//                            page (fitted or at a physical magnification)
//                            and prints it in bitmap bands with its frame,
//                            grey-scale bars, scale bar and overlays; the
//                            module supplies bitmap, palette, bars and
//                            overlays;
//   GrayScaleDataPrintItem   the item of one grey-scale image, which
//                            supplies the bitmap;
//   SingleImagePageCollector puts the parameter block (the evaluation's
//                            properties) and the image item of one
//                            evaluation into a print list.

#include "base/x_unit.h"
#include "gui/print_item.h"
#include "image/output/print/image_print_parameter.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class GrayScaleData;
class ParameterPrintItem;
class XData;
class XPrinter;
class XPrintList;
class XProgress;

namespace SV {
class OutputDevice;
}

// a * b / c rounded half away from zero, in 64 bits (0 for c = 0).
int64_t ImagePrintMulDivRounded(int64_t a, int64_t b, int64_t c);

class ImagePrintItem : public XPrintItem
{
public:
    // The print list's type of image items.
    static constexpr int ITEM_TYPE = 6;

    // Why the last layout failed.
    enum LayoutError : int
    {
        LAYOUT_OK = 0,
        LAYOUT_NO_DEVICE = 1,
        LAYOUT_NO_ROOM = 2,  // the page area leaves no width or height
        LAYOUT_NO_IMAGE = 3, // the printed rectangle holds no pixels
        LAYOUT_REFUSED = 4,  // the user declined an oversized fixed size
    };

    explicit ImagePrintItem(const ImagePrintParameter& parameter);
    ~ImagePrintItem() override;

    void SetParameter(const ImagePrintParameter& parameter) { m_parameter = parameter; }
    const ImagePrintParameter& GetParameter() const { return m_parameter; }
    void SetResUnit(const ResUnit& unit);
    const ResUnit& GetResUnit() const { return m_resUnit; }
    void SetRotOp(short rotOp) { m_rotOp = rotOp; }
    short GetRotOp() const { return m_rotOp; }
    void SetColorBarsCount(int count) { m_colorBarsCount = count; }
    int GetColorBarsCount() const { return m_colorBarsCount; }
    void SetFullDataRect(const SV::T_RECTANGLE<int32_t>& r) { m_fullDataRect = r; }
    const SV::T_RECTANGLE<int32_t>& GetFullDataRect() const { return m_fullDataRect; }
    void SetRawDataRect(const SV::T_RECTANGLE<int32_t>& r) { m_rawDataRect = r; }
    const SV::T_RECTANGLE<int32_t>& GetRawDataRect() const { return m_rawDataRect; }
    bool IsPixelSizeKnown() const { return m_resUnit.GetWidth() > 0 && m_resUnit.GetHeight() > 0; }

    // The collector's access to the layout.
    SV::T_RECTANGLE<int32_t>& PrintArea() { return m_printArea; }
    SV::T_RECTANGLE<int32_t>& DataRect() { return m_dataRect; }
    SV::T_RECTANGLE<short>& PrintAreaDeviceRect() { return m_printAreaDeviceRect; }
    SV::T_RECTANGLE<short>& ImageDeviceRect() { return m_imageDeviceRect; }
    SV::T_RECTANGLE<short>& PageArea() { return m_pageArea; }
    const SV::T_SIZE<short>& GetDeviceResolution() const { return m_deviceResolution; }
    const SV::T_SIZE<short>& GetCharSize() const { return m_charSize; }
    bool IsColorDevice() const { return m_colorDevice; }
    LayoutError GetLayoutError() const { return m_layoutError; }
    void SetImageItemType() { m_type = static_cast<TYPE>(ITEM_TYPE); }

    using XPrintItem::CalcPageArea;
    bool Build(XPrinter* printer, bool preview) override;
    // Lays the item out in its page area on the printer.
    virtual bool CalcPageArea(XPrinter& printer);

    virtual void PrintItemOverlays(XPrinter* printer, bool colorDevice) = 0;
    virtual void PrintColorBars(XPrinter* printer) = 0;
    virtual void PreparePrint() = 0;
    virtual void FinishPrint() = 0;
    // The raw rectangle rendered into a bitmap of the device rectangle's
    // size.
    virtual SV::Bitmap BuildBitmap(const SV::T_RECTANGLE<int32_t>& raw,
                                   const SV::T_RECTANGLE<short>& device, short rotOp,
                                   const SV::Fraction& scale) = 0;

protected:
    bool PrintImage(XPrinter& printer, XProgress* progress);
    bool PrintBitmap(XPrinter& printer, XProgress* progress);
    void PrintScaleBar(XPrinter& printer);
    void GetImageDeviceRect(SV::T_RECTANGLE<short>& rect, SV::OutputDevice* device, short rotOp,
                            bool enlarge) const;

    ImagePrintParameter m_parameter;
    SV::T_RECTANGLE<int32_t> m_fullDataRect;
    SV::T_RECTANGLE<int32_t> m_rawDataRect;
    ResUnit m_resUnit{1, 0.0, 0.0};
    short m_rotOp = 0;
    int m_colorBarsCount = 1;
    SV::T_RECTANGLE<int32_t> m_printArea;
    SV::T_RECTANGLE<int32_t> m_dataRect;
    SV::T_SIZE<short> m_deviceResolution;
    SV::T_RECTANGLE<short> m_printAreaDeviceRect;
    SV::T_RECTANGLE<short> m_imageDeviceRect;
    SV::T_RECTANGLE<short> m_pageArea;
    SV::Font m_font;
    SV::T_SIZE<short> m_charSize;
    bool m_colorDevice = false;
    LayoutError m_layoutError = LAYOUT_OK;
};

class GrayScaleDataPrintItem : public ImagePrintItem
{
public:
    GrayScaleDataPrintItem(const GrayScaleData& data, const ImagePrintParameter& parameter);

    SV::Bitmap BuildBitmap(const SV::T_RECTANGLE<int32_t>& raw,
                           const SV::T_RECTANGLE<short>& device, short rotOp,
                           const SV::Fraction& scale) override;

protected:
    const GrayScaleData* m_grayScaleData;
    SV::Palette m_palette;
};

class SingleImagePageCollector
{
public:
    SingleImagePageCollector(XData& data, short senderId, const ImagePrintParameter& parameter);
    SingleImagePageCollector(const SingleImagePageCollector&) = delete;
    SingleImagePageCollector& operator=(const SingleImagePageCollector&) = delete;
    virtual ~SingleImagePageCollector();

    bool CollectPages(XPrintList* list);

    void SetTitle(const SV::String& title) { m_title = title; }
    const SV::String& GetTitle() const { return m_title; }
    const ImagePrintParameter& GetParameter() const { return m_parameter; }

protected:
    // The module's image item (the caller owns it).
    virtual ImagePrintItem* CreateImagePrintItem(XPrintList* list) = 0;
    virtual ParameterPrintItem* CreateParameterPrintItem(XPrintList* list);
    bool InitImagePrintArea(XPrintList* list, ImagePrintItem* item);
    bool CalcPageArea(XPrintList* list, ParameterPrintItem* parameterItem, ImagePrintItem* item,
                      SV::T_RECTANGLE<short>& parameterArea, SV::T_RECTANGLE<short>& imageArea);

    XData* m_data;
    short m_senderId;
    ImagePrintParameter m_parameter;
    SV::String m_title;
};
