#pragma once
// The colour picture document's print settings: those of an image
// evaluation and two of its own, whether the underlying picture is printed
// and whether image and picture are printed mixed or on their own pages.

#include "image/output/print/image_print_parameter.h"

class DualImagePrintParameter : public ImagePrintParameter
{
public:
    enum : int
    {
        POS_PRINT_PICTURE = 16,
        POS_VIEW_MODE = 17,
        COUNT = 18,
    };
    enum : short
    {
        VIEW_OVERLAID = 0,
        VIEW_SEPARATE = 1,
    };

    explicit DualImagePrintParameter(int count = COUNT);
    DualImagePrintParameter(const Parameter& other) : ImagePrintParameter(other) {}
    DualImagePrintParameter(const DualImagePrintParameter&) = default;
    DualImagePrintParameter(DualImagePrintParameter&&) noexcept = default;
    DualImagePrintParameter& operator=(const DualImagePrintParameter&) = default;
    DualImagePrintParameter& operator=(DualImagePrintParameter&&) noexcept = default;

    bool GetPrintPicture() const { return getBoolParameterValue(POS_PRINT_PICTURE, true); }
    void SetPrintPicture(const bool& on) { setBoolParameterValue(POS_PRINT_PICTURE, on); }
    short GetViewMode() const { return getShortParameterValue(POS_VIEW_MODE, VIEW_SEPARATE); }
    void SetViewMode(const short& mode) { setShortParameterValue(POS_VIEW_MODE, mode); }
};
