#pragma once
// DlgReportHeader edits the four names of the measure columns of the
// region report; DlgOverlayMatrix edits the grid of a matrix of regions
// (lines, columns, centre distances, numbering and grouping) and writes it
// back into its parameter only on OK.
//
// The caller makes the module's resources current while a dialog is built.

#include "overlay/core/annotation_parameter.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>

class FloatField;
class RegionTableHost;

namespace SV {
class CancelButton;
class CheckBox;
class Edit;
class FixedText;
class GroupBox;
class HelpButton;
class NumericField;
class OKButton;
class RadioButton;
} // namespace SV

enum : uint16_t
{
    RID_DLG_REPORT_HEADER = 316,
    RID_DLG_OVERLAY_MATRIX = 317,
};

class DlgReportHeader : public SV::ModalDialog
{
public:
    explicit DlgReportHeader(SV::Window* parent);
    ~DlgReportHeader() override;
    void SetNames(const SV::String& intensity, const SV::String& density,
                  const SV::String& quantity, const SV::String& concentration);
    // The fields into the table's names; an empty density name becomes the
    // intensity name followed by "/Area".
    void Store(RegionTableHost& table) const;
    SV::Edit* GetField(int index) const { return m_fields[index]; }

private:
    SV::FixedText* m_labels[4];
    SV::Edit* m_fields[4];
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
};

class DlgOverlayMatrix : public SV::ModalDialog, public SV::LinkHdl
{
public:
    DlgOverlayMatrix(SV::Window* parent, OverlayMatrixParameter* parameter);
    ~DlgOverlayMatrix() override;

    long OK() override;

    int32_t LinesModified(SV::NumericField* field);
    int32_t ColumnsModified(SV::NumericField* field);
    int32_t GroupingClicked(SV::RadioButton* button);
    int32_t NumberingClicked(SV::RadioButton* button);

    SV::NumericField* GetLinesField() const { return m_lines; }
    SV::NumericField* GetColumnsField() const { return m_columns; }
    FloatField* GetVerticalField() const { return m_vertical; }
    FloatField* GetHorizontalField() const { return m_horizontal; }
    SV::RadioButton* GetNumberingButton(int i) const { return m_numbering[i]; }
    SV::CheckBox* GetAlternating() const { return m_alternating; }
    SV::RadioButton* GetGroupingButton(int i) const { return m_grouping[i]; }

private:
    void EnableVertical(bool on);
    void EnableHorizontal(bool on);

    OverlayMatrixParameter* m_parameter;
    SV::GroupBox* m_groups[4];
    SV::FixedText* m_texts[6];
    SV::NumericField* m_lines;
    SV::NumericField* m_columns;
    FloatField* m_vertical;
    FloatField* m_horizontal;
    SV::RadioButton* m_numbering[2]; // by lines, by columns
    SV::CheckBox* m_alternating;
    SV::RadioButton* m_grouping[3]; // none, by lines, by columns
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
};
