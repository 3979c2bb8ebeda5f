#pragma once
// The dialog of the raw image export ("Image Raw Data Export", dialog 261
// of the module): which data are written (quantum levels, inverted quantum
// levels or the format's own values), with which pixel type, and how the
// range is mapped. It offers only what the target format can hold and
// writes the choice back into the export settings as signal, bits and
// conversion code with the ranges.

#include "image/output/print/image_print_parameter.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>

class GrayScaleImage;
class ImageFormatDescription;

namespace SV {
class CancelButton;
class CheckBox;
class FixedText;
class ListBox;
class NumericField;
class OKButton;
class RadioButton;
class ResMgr;
} // namespace SV

class DlgRawExport : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID_DIALOG = 261;

    // The range of quantum levels: full, automatic, from .. to, or the
    // display look-up table.
    class ReduceQLWindow : public SV::Window
    {
    public:
        ReduceQLWindow(SV::Window* parent, const SV::ResId& id);
        ~ReduceQLWindow() override;
        SV::RadioButton* radio[4] = {};
        SV::NumericField* lower = nullptr;
        SV::NumericField* upper = nullptr;
        SV::FixedText* to = nullptr;
    };
    // The range of activities: full, automatic or from .. to.
    class ConvertActivityWindow : public SV::Window
    {
    public:
        ConvertActivityWindow(SV::Window* parent, const SV::ResId& id);
        ~ConvertActivityWindow() override;
        SV::RadioButton* radio[3] = {};
        SV::NumericField* lower = nullptr;
        SV::NumericField* upper = nullptr;
        SV::FixedText* to = nullptr;
    };
    // Expanding to 16 bits: shifted to the high values or not.
    class ExpandQLWindow : public SV::Window
    {
    public:
        ExpandQLWindow(SV::Window* parent, const SV::ResId& id);
        ~ExpandQLWindow() override;
        SV::CheckBox* shift = nullptr;
    };

    // The dialog record of the module whose resources are active.
    explicit DlgRawExport(SV::Window* parent, uint16_t resource = RID_DIALOG);
    ~DlgRawExport() override;

    void SetData(const ImageExportParameter& parameter, const GrayScaleImage& image,
                 const ImageFormatDescription& format);
    void GetData(ImageExportParameter& parameter, const GrayScaleImage& image,
                 const ImageFormatDescription& format) const;

    // The controls, for the handlers and for tests.
    SV::ListBox& DataKinds() { return *m_kind; }
    SV::ListBox& PixelTypes() { return *m_pixel; }
    ReduceQLWindow& Reduce() { return *m_reduce; }
    ConvertActivityWindow& Activity() { return *m_activity; }
    ExpandQLWindow& Expand() { return *m_expand; }
    int GetSelectedBits() const { return m_bits; }

    int32_t DataKindHdl(SV::ListBox* box);
    int32_t PixelTypeHdl(SV::ListBox* box);
    int32_t LevelRadioHdl(SV::RadioButton* button);
    int32_t ActivityRadioHdl(SV::RadioButton* button);
    int32_t OKHdl(SV::OKButton* button);

private:
    bool IsFormatSpecific() const;
    bool IsInverted() const;
    // The activity fields as values and back (their decimals).
    double ActivityValue(const SV::NumericField& field) const;
    void SetActivityValue(SV::NumericField& field, double value);

    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_kind = nullptr;
    SV::ListBox* m_pixel = nullptr;
    ReduceQLWindow* m_reduce = nullptr;
    ConvertActivityWindow* m_activity = nullptr;
    ExpandQLWindow* m_expand = nullptr;
    SV::OKButton* m_ok = nullptr;
    SV::CancelButton* m_cancel = nullptr;

    int m_allowed = 0; // 1 8-bit grey, 2 16-bit grey, 4 floating point
    int m_sourceBits = 0;
    int m_bits = 8;
    int32_t m_lowerLevel = 0, m_upperLevel = 0;
    double m_lowerActivity = 0.0, m_upperActivity = 0.0;
    int m_digits = 0;
};
