#pragma once
// The evaluation's print settings as far as the image document needs them
// until the print settings of the image output library are in place: the
// collection "Print Parameter" with its print area (slot 15).

#include "base/param/parameter_collection.h"
#include "platform/sv/geometry.h"

class ImagePrintParameter : public ParameterCollection
{
public:
    explicit ImagePrintParameter(int count = 16);
    ImagePrintParameter(const ImagePrintParameter&) = default;
    ImagePrintParameter& operator=(const ImagePrintParameter&) = default;

    SV::T_RECTANGLE<int32_t> GetPrintArea() const;
    void SetPrintArea(const SV::T_RECTANGLE<int32_t>& area);
};

class ImageExportParameter : public ParameterCollection
{
public:
    explicit ImageExportParameter(int count = 9);
    ImageExportParameter(const ImageExportParameter&) = default;
    ImageExportParameter& operator=(const ImageExportParameter&) = default;
};
