#pragma once
// The colour picture document's print-option panels: the full panel edits
// the evaluation's print settings and adds whether the underlying picture
// is printed, mixed with the image ("Overlaid") or on its own page
// ("Separate"); the compact panel of the print dialog edits the document's
// defaults and adds the picture's check box.

#include "framework/panels/field_table.h"
#include "image/output/print/out_print_setup.h"
#include "modules/colour-picture/dual_image_print_parameter.h"

namespace SV {
class CheckBox;
class RadioButton;
} // namespace SV

class DualImagePrintSetup : public OutPrintSetup
{
public:
    DualImagePrintSetup(SV::Window* parent, const SV::ResId& resource);
    ~DualImagePrintSetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;

    int32_t PictureHdl(SV::CheckBox* box);
    int32_t ModeHdl(SV::RadioButton* button);

    SV::CheckBox* GetPictureBox() const { return m_picture; }
    SV::RadioButton* GetOverlaidButton() const { return m_overlaid; }
    SV::RadioButton* GetSeparateButton() const { return m_separate; }

private:
    SV::CheckBox* m_picture;
    SV::RadioButton* m_overlaid;
    SV::RadioButton* m_separate;
    FieldTable<DualImagePrintParameter> m_pictureFields;
};

class DualImageReducedPrintSetup : public OutReducedPrintSetup
{
public:
    DualImageReducedPrintSetup(SV::Window* parent, const SV::ResId& resource, long visibleOptions);
    ~DualImageReducedPrintSetup() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
    // 0 and 1 the base's boxes, 2 "Underlying Picture".
    SV::CheckBox* GetCheckPrint(int which) override;

private:
    SV::CheckBox* m_picture;
};
