#pragma once
// The grey image module's print-option panels: the full panel edits the
// evaluation's print settings, the compact panel of the print dialog the
// document's defaults.

#include "image/output/print/out_print_setup.h"

class ImagePrintSetup : public OutPrintSetup
{
public:
    ImagePrintSetup(SV::Window* parent, const SV::ResId& resource);
    ~ImagePrintSetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
};

class ImageReducedPrintSetup : public OutReducedPrintSetup
{
public:
    ImageReducedPrintSetup(SV::Window* parent, const SV::ResId& resource, long visibleOptions);
    ~ImageReducedPrintSetup() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
};
