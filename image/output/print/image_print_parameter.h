#pragma once
// The print and export settings that the image documents keep with their
// other settings and in their evaluations:
//   OutputViewPrintParameter  whether and how a plain output view is
//                             printed (new page, orientation, size);
//   ImagePrintParameter       how an image evaluation is printed: the
//                             parameter block, the image, overlays, bars,
//                             size and the print area;
//   ImageExportParameter      how raw image data are exported to an image
//                             file: signal direction, bit depth,
//                             compression, level conversion and range.
// Each is a parameter collection (shared data, copied on write). In an ini
// group a parameter's key is the collection name, a point and the
// parameter name; in an evaluation file each parameter is stored under its
// id. The print area is a rectangle, which the ini visitors do not write:
// it is kept in evaluation files only.

#include "base/param/parameter_collection.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class OutputViewPrintParameter : public ParameterCollection
{
public:
    enum : int
    {
        POS_PRINT = 0,
        POS_NEW_PAGE = 1,
        POS_LANDSCAPE = 2,
        POS_AUTO_SIZE = 3,
        POS_MAGNIFICATION = 4,
        COUNT = 5,
    };

    // "Print Parameter", id -1.
    explicit OutputViewPrintParameter(int count = COUNT);
    OutputViewPrintParameter(const SV::String& name, short id, int count);
    OutputViewPrintParameter(const Parameter& other) : ParameterCollection(other) {}
    OutputViewPrintParameter(const OutputViewPrintParameter&) = default;
    OutputViewPrintParameter(OutputViewPrintParameter&&) noexcept = default;
    OutputViewPrintParameter& operator=(const OutputViewPrintParameter&) = default;
    OutputViewPrintParameter& operator=(OutputViewPrintParameter&&) noexcept = default;

    bool GetPrint() const { return getBoolParameterValue(POS_PRINT, false); }
    void SetPrint(const bool& on) { setBoolParameterValue(POS_PRINT, on); }
    bool GetNewPage() const { return getBoolParameterValue(POS_NEW_PAGE, false); }
    void SetNewPage(const bool& on) { setBoolParameterValue(POS_NEW_PAGE, on); }
    bool GetLandscape() const { return getBoolParameterValue(POS_LANDSCAPE, false); }
    void SetLandscape(const bool& on) { setBoolParameterValue(POS_LANDSCAPE, on); }
    bool GetAutoSize() const { return getBoolParameterValue(POS_AUTO_SIZE, false); }
    void SetAutoSize(const bool& on) { setBoolParameterValue(POS_AUTO_SIZE, on); }
    // Percent of the physical size when not fitted to the page.
    double GetMagnification() const { return getDoubleParameterValue(POS_MAGNIFICATION, 0.0); }
    void SetMagnification(const double& percent)
    {
        setDoubleParameterValue(POS_MAGNIFICATION, percent);
    }

private:
    void Fill();
};

class ImagePrintParameter : public ParameterCollection
{
public:
    enum : int
    {
        POS_PRINT_PARAMETER = 0,
        POS_PRINT_IMAGE = 1,
        POS_NEW_PAGE = 2,
        POS_LANDSCAPE = 3,
        POS_DO_AUTO_SIZE = 4,
        POS_MAGNIFICATION = 5,
        POS_PRINT_OVERLAYS = 6,
        POS_DO_BINNING = 7,
        POS_PRINT_GRAD_BARS = 8,
        POS_PRINT_SCALE_BARS = 9,
        POS_SELECTED_AREA = 10,
        POS_SHOW_OVEREXPOSED = 11,
        POS_DO_INVERT = 12,
        POS_PRINT_COMMENT = 13,
        POS_CENTER_OVERSIZED = 14,
        POS_PRINT_AREA = 15,
        COUNT = 16,
    };

    // "Print Parameter", id -1; a count below 16 still holds all sixteen.
    explicit ImagePrintParameter(int count = COUNT);
    // The same parameters under another name and id; a derived module's
    // settings pass a larger count and add theirs behind slot 15.
    ImagePrintParameter(const SV::String& name, short id, int count);
    ImagePrintParameter(const Parameter& other) : ParameterCollection(other) {}
    ImagePrintParameter(const ImagePrintParameter&) = default;
    ImagePrintParameter(ImagePrintParameter&&) noexcept = default;
    ImagePrintParameter& operator=(const ImagePrintParameter&) = default;
    ImagePrintParameter& operator=(ImagePrintParameter&&) noexcept = default;

    // The parameter block (the evaluation's properties) before the image.
    bool GetPrintParameter() const { return Bool(POS_PRINT_PARAMETER); }
    void SetPrintParameter(const bool& on) { setBoolParameterValue(POS_PRINT_PARAMETER, on); }
    bool GetPrintImage() const { return Bool(POS_PRINT_IMAGE); }
    void SetPrintImage(const bool& on) { setBoolParameterValue(POS_PRINT_IMAGE, on); }
    bool GetNewPage() const { return Bool(POS_NEW_PAGE); }
    void SetNewPage(const bool& on) { setBoolParameterValue(POS_NEW_PAGE, on); }
    bool GetLandscape() const { return Bool(POS_LANDSCAPE); }
    void SetLandscape(const bool& on) { setBoolParameterValue(POS_LANDSCAPE, on); }
    // Fit into the page; otherwise Magnification percent of the physical size.
    bool GetDoAutoSize() const { return Bool(POS_DO_AUTO_SIZE); }
    void SetDoAutoSize(const bool& on) { setBoolParameterValue(POS_DO_AUTO_SIZE, on); }
    double GetMagnification() const { return getDoubleParameterValue(POS_MAGNIFICATION, 0.0); }
    void SetMagnification(const double& percent)
    {
        setDoubleParameterValue(POS_MAGNIFICATION, percent);
    }
    bool GetPrintOverlays() const { return Bool(POS_PRINT_OVERLAYS); }
    void SetPrintOverlays(const bool& on) { setBoolParameterValue(POS_PRINT_OVERLAYS, on); }
    bool GetDoBinning() const { return Bool(POS_DO_BINNING); }
    void SetDoBinning(const bool& on) { setBoolParameterValue(POS_DO_BINNING, on); }
    bool GetPrintGradBars() const { return Bool(POS_PRINT_GRAD_BARS); }
    void SetPrintGradBars(const bool& on) { setBoolParameterValue(POS_PRINT_GRAD_BARS, on); }
    bool GetPrintScaleBars() const { return Bool(POS_PRINT_SCALE_BARS); }
    void SetPrintScaleBars(const bool& on) { setBoolParameterValue(POS_PRINT_SCALE_BARS, on); }
    // Only the print area instead of the whole image.
    bool GetSelectedArea() const { return Bool(POS_SELECTED_AREA); }
    void SetSelectedArea(const bool& on) { setBoolParameterValue(POS_SELECTED_AREA, on); }
    bool GetShowOverexposed() const { return Bool(POS_SHOW_OVEREXPOSED); }
    void SetShowOverexposed(const bool& on) { setBoolParameterValue(POS_SHOW_OVEREXPOSED, on); }
    bool GetDoInvert() const { return Bool(POS_DO_INVERT); }
    void SetDoInvert(const bool& on) { setBoolParameterValue(POS_DO_INVERT, on); }
    bool GetPrintComment() const { return Bool(POS_PRINT_COMMENT); }
    void SetPrintComment(const bool& on) { setBoolParameterValue(POS_PRINT_COMMENT, on); }
    // An oversized fixed-size print is cut from the middle, not the top left.
    bool GetCenterOversized() const { return Bool(POS_CENTER_OVERSIZED); }
    void SetCenterOversized(const bool& on) { setBoolParameterValue(POS_CENTER_OVERSIZED, on); }

    // In raw image coordinates; (0, 0, empty, empty) when none is held.
    SV::T_RECTANGLE<int32_t> GetPrintArea() const;
    void SetPrintArea(const SV::T_RECTANGLE<int32_t>& area);
    void initPrintArea(const SV::T_RECTANGLE<int32_t>& area);

private:
    bool Bool(int pos) const { return getBoolParameterValue(pos, false); }
    void Fill();
};

class ImageExportParameter : public ParameterCollection
{
public:
    enum : int
    {
        POS_SIGNAL = 0,
        POS_BITS_PER_PIXEL = 1,
        POS_COMPRESSION = 2,
        POS_CONVERSION = 3,
        POS_RESPECT_ORIENTATION = 4,
        POS_LOWER_LEVEL = 5,
        POS_UPPER_LEVEL = 6,
        POS_LOWER_ACTIVITY = 7,
        POS_UPPER_ACTIVITY = 8,
        COUNT = 9,
    };

    // "Raw Image Export Parameter", id -1.
    explicit ImageExportParameter(int count = COUNT);
    ImageExportParameter(const Parameter& other) : ParameterCollection(other) {}
    ImageExportParameter(const ImageExportParameter&) = default;
    ImageExportParameter(ImageExportParameter&&) noexcept = default;
    ImageExportParameter& operator=(const ImageExportParameter&) = default;
    ImageExportParameter& operator=(ImageExportParameter&&) noexcept = default;

    // 1 writes the levels inverted.
    short GetSignal() const { return getShortParameterValue(POS_SIGNAL, 0); }
    void SetSignal(const short& signal) { setShortParameterValue(POS_SIGNAL, signal); }
    short GetBitsPerPixel() const { return getShortParameterValue(POS_BITS_PER_PIXEL, 0); }
    void SetBitsPerPixel(const short& bits) { setShortParameterValue(POS_BITS_PER_PIXEL, bits); }
    // 1 asks for a compressed file.
    short GetCompression() const { return getShortParameterValue(POS_COMPRESSION, 0); }
    void SetCompression(const short& mode) { setShortParameterValue(POS_COMPRESSION, mode); }
    // The level conversion from image to exported levels.
    short GetConversion() const { return getShortParameterValue(POS_CONVERSION, 0); }
    void SetConversion(const short& mode) { setShortParameterValue(POS_CONVERSION, mode); }
    bool GetRespectOrientation() const
    {
        return getBoolParameterValue(POS_RESPECT_ORIENTATION, false);
    }
    void SetRespectOrientation(const bool& on)
    {
        setBoolParameterValue(POS_RESPECT_ORIENTATION, on);
    }
    int32_t GetLowerLevel() const { return getLongParameterValue(POS_LOWER_LEVEL, 0); }
    void SetLowerLevel(const int32_t& level) { setLongParameterValue(POS_LOWER_LEVEL, level); }
    int32_t GetUpperLevel() const { return getLongParameterValue(POS_UPPER_LEVEL, 0); }
    void SetUpperLevel(const int32_t& level) { setLongParameterValue(POS_UPPER_LEVEL, level); }
    double GetLowerActivity() const { return getDoubleParameterValue(POS_LOWER_ACTIVITY, 0.0); }
    void SetLowerActivity(const double& value)
    {
        setDoubleParameterValue(POS_LOWER_ACTIVITY, value);
    }
    double GetUpperActivity() const { return getDoubleParameterValue(POS_UPPER_ACTIVITY, 0.0); }
    void SetUpperActivity(const double& value)
    {
        setDoubleParameterValue(POS_UPPER_ACTIVITY, value);
    }

    // (BitsPerPixel + 7) / 8.
    int GetBytesPerPixel() const { return (GetBitsPerPixel() + 7) / 8; }

private:
    void Fill();
};
