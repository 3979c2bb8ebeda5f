/*
 * Implements two modal dialogs whose controls are created from resources and owned through raw
 * pointers, so each destructor deletes what its constructor made. Control ids are counted
 * separately for each kind of control, which is why a label, a field and a button can all have id
 * 1. The header dialog is filled and read by its caller. The matrix dialog loads its parameter in
 * the constructor, keeps dependent controls in step through handlers while the user edits, and
 * writes the values back in OK.
 */
#include "modules/2d-densitometry/report_header_dialogs.h"

#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>

// --- report header -------------------------------------------------------------------

DlgReportHeader::DlgReportHeader(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_REPORT_HEADER))
{
    // Label and field of one name share an id: index 0 has id 1, index 3 has id 4.
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new SV::FixedText(this, SV::ResId(uint16_t(i + 1)));
        m_fields[i] = new SV::Edit(this, SV::ResId(uint16_t(i + 1)));
    }
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
}

DlgReportHeader::~DlgReportHeader()
{
    // The controls are deleted in reverse order of creation, and before the base class destructor
    // takes down the dialog they belong to.
    delete m_cancel;
    delete m_ok;
    for (int i = 3; i >= 0; --i) {
        delete m_fields[i];
        delete m_labels[i];
    }
}

void DlgReportHeader::SetNames(const SV::String& intensity, const SV::String& density,
                               const SV::String& quantity, const SV::String& concentration)
{
    // The index order intensity, density, quantity, concentration is shared with Store; a change
    // here has to be made there too.
    m_fields[0]->SetText(intensity);
    m_fields[1]->SetText(density);
    m_fields[2]->SetText(quantity);
    m_fields[3]->SetText(concentration);
}

void DlgReportHeader::Store(RegionTableHost& table) const
{
    // Both texts are read first because the default density name is built from the intensity name:
    // "Counts" with an empty density field gives "Counts/Area".
    const SV::String intensity = m_fields[0]->GetText();
    const SV::String density = m_fields[1]->GetText();
    table.SetIntensityName(intensity);
    table.SetDensityName(density.IsEmpty() ? intensity + "/Area" : density);
    table.SetQuantityName(m_fields[2]->GetText());
    table.SetConcentrationName(m_fields[3]->GetText());
}

// --- matrix --------------------------------------------------------------------------

DlgOverlayMatrix::DlgOverlayMatrix(SV::Window* parent, OverlayMatrixParameter* parameter)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_OVERLAY_MATRIX)), m_parameter(parameter)
{
    for (int i = 0; i < 4; ++i)
        m_groups[i] = new SV::GroupBox(this, SV::ResId(uint16_t(i + 1)));
    for (int i = 0; i < 6; ++i)
        m_texts[i] = new SV::FixedText(this, SV::ResId(uint16_t(i + 1)));
    m_lines = new SV::NumericField(this, SV::ResId(1));
    m_columns = new SV::NumericField(this, SV::ResId(2));
    m_vertical = new FloatField(this, SV::ResId(1));
    m_horizontal = new FloatField(this, SV::ResId(2));
    for (int i = 0; i < 2; ++i)
        m_numbering[i] = new SV::RadioButton(this, SV::ResId(uint16_t(i + 1)));
    m_alternating = new SV::CheckBox(this, SV::ResId(1));
    // These are radio buttons like the two for the numbering, so their ids continue at 3 and run
    // to 5.
    for (int i = 0; i < 3; ++i)
        m_grouping[i] = new SV::RadioButton(this, SV::ResId(uint16_t(i + 3)));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    m_help = new SV::HelpButton(this, SV::ResId(1));

    const OverlayMatrixParameter& p = *m_parameter;
    // A stored count of zero or less is shown as 1, the smallest matrix.
    const short rows = std::max<short>(p.GetRows(), 1);
    const short columns = std::max<short>(p.GetColumns(), 1);
    m_lines->SetValue(rows);
    m_columns->SetValue(columns);
    // The number of digits follows the parameter's unit and is set before the distances are filled
    // in.
    for (FloatField* f : {m_vertical, m_horizontal})
        f->ChangeDigits(p.GetUnitDigits(), true);
    m_horizontal->SetValue(p.GetXDistance());
    m_vertical->SetValue(p.GetYDistance());
    // Texts 3 and 5 show the unit beside the vertical and the horizontal distance. They are
    // enabled and disabled together with these fields.
    m_texts[3]->SetText(p.GetUnitString());
    m_texts[5]->SetText(p.GetUnitString());
    EnableVertical(rows > 1);
    EnableHorizontal(columns > 1);
    // The low part of the numbering is 1 for lines or 2 for columns, and 0x10 is added for
    // alternating. By columns is therefore 2 or 18 (2 + 16); every other value is shown as by
    // lines.
    const short numbering = p.GetNumbering();
    const bool byColumns = numbering == 2 || numbering == 18;
    m_numbering[1]->Check(byColumns);
    m_numbering[0]->Check(!byColumns);
    m_alternating->Check((numbering & 0x10) != 0);
    const short grouping = p.GetGrouping();
    m_grouping[1]->Check(grouping == 1);
    m_grouping[2]->Check(grouping == 2);
    // Values other than 1 and 2 are shown as no grouping, so exactly one of the three buttons is
    // checked.
    m_grouping[0]->Check(grouping != 1 && grouping != 2);
    // The options decide how much of the dialog can be used. With 2 it keeps its full height and
    // all controls; with 1 it is cut to a height of 286 and the grouping is disabled; with any
    // other value it is cut to 220 and the numbering and alternating controls are disabled as
    // well.
    const short options = p.GetOptions();
    const SV::T_SIZE<short> size = GetSizePixel();
    if (options == 1) {
        SetSizePixel(SV::T_SIZE<short>(size.Width(), short(242 + 44)));
        for (SV::RadioButton* b : m_grouping)
            b->Enable(false);
    } else if (options != 2) {
        SetSizePixel(SV::T_SIZE<short>(size.Width(), short(176 + 44)));
        for (SV::RadioButton* b : m_grouping)
            b->Enable(false);
        for (SV::RadioButton* b : m_numbering)
            b->Enable(false);
        m_alternating->Enable(false);
    }
    // The handlers are attached after the controls have been filled, so loading the parameter
    // cannot set them off.
    m_lines->ChangeModifyHdl(LINK(this, DlgOverlayMatrix, LinesModified));
    m_columns->ChangeModifyHdl(LINK(this, DlgOverlayMatrix, ColumnsModified));
    for (SV::RadioButton* b : m_grouping)
        b->ChangeClickHdl(LINK(this, DlgOverlayMatrix, GroupingClicked));
    for (SV::RadioButton* b : m_numbering)
        b->ChangeClickHdl(LINK(this, DlgOverlayMatrix, NumberingClicked));
    // The window is placed last, when its final height is known.
    GdiUtil::PlaceWindowAtMousePos(*this);
}

DlgOverlayMatrix::~DlgOverlayMatrix()
{
    // The controls must go before the base class destructor runs. The parameter belongs to the
    // caller and is not deleted.
    delete m_help;
    delete m_cancel;
    delete m_ok;
    for (SV::RadioButton* b : m_grouping)
        delete b;
    delete m_alternating;
    for (SV::RadioButton* b : m_numbering)
        delete b;
    delete m_horizontal;
    delete m_vertical;
    delete m_columns;
    delete m_lines;
    for (SV::FixedText* t : m_texts)
        delete t;
    for (SV::GroupBox* g : m_groups)
        delete g;
}

void DlgOverlayMatrix::EnableVertical(bool on)
{
    // The distance field and its two texts change state together, so no text looks active beside a
    // disabled field.
    m_vertical->Enable(on);
    m_texts[2]->Enable(on);
    m_texts[3]->Enable(on);
}

void DlgOverlayMatrix::EnableHorizontal(bool on)
{
    m_horizontal->Enable(on);
    m_texts[4]->Enable(on);
    m_texts[5]->Enable(on);
}

int32_t DlgOverlayMatrix::LinesModified(SV::NumericField* field)
{
    // A single line has no neighbour to keep a distance from, so the field is usable only from two
    // lines on.
    EnableVertical(field->GetValue() > 1);
    return 0;
}

int32_t DlgOverlayMatrix::ColumnsModified(SV::NumericField* field)
{
    // The same rule as for the lines: one column needs no horizontal distance.
    EnableHorizontal(field->GetValue() > 1);
    return 0;
}

int32_t DlgOverlayMatrix::GroupingClicked(SV::RadioButton* button)
{
    // The buttons are made exclusive by hand, since numbering and grouping are two separate sets
    // of radio buttons in one dialog.
    for (SV::RadioButton* b : m_grouping)
        b->Check(b == button);
    // Grouping by lines or by columns pulls the numbering to the same direction. Choosing no
    // grouping leaves the numbering alone.
    if (button == m_grouping[1]) {
        m_numbering[0]->Check(true);
        m_numbering[1]->Check(false);
    } else if (button == m_grouping[2]) {
        m_numbering[1]->Check(true);
        m_numbering[0]->Check(false);
    }
    return 0;
}

int32_t DlgOverlayMatrix::NumberingClicked(SV::RadioButton* button)
{
    for (SV::RadioButton* b : m_numbering)
        b->Check(b == button);
    // This is the counterpart of GroupingClicked: an active grouping follows the numbering, while
    // no grouping stays as it is. After a click in either set, the grouping is thus either none or
    // in the direction of the numbering.
    if (!m_grouping[0]->IsChecked()) {
        const bool byLines = button == m_numbering[0];
        m_grouping[1]->Check(byLines);
        m_grouping[2]->Check(!byLines);
    }
    return 0;
}

long DlgOverlayMatrix::OK()
{
    // The cap of 100 is applied to the 32-bit value, before the cast. An entry of 70000 would not
    // fit into a short, but becomes 100 here.
    m_parameter->SetRows(short(std::min<int32_t>(m_lines->GetValue(), 100)));
    m_parameter->SetColumns(short(std::min<int32_t>(m_columns->GetValue(), 100)));
    (void)m_horizontal->Reformat();
    (void)m_vertical->Reformat();
    // The distances are read only after both fields have been reformatted.
    m_parameter->SetXDistance(m_horizontal->GetValue());
    m_parameter->SetYDistance(m_vertical->GetValue());
    // This mirrors the decoding in the constructor: lines give 1 or, alternating, 17; columns give
    // 2 or 18.
    short numbering = m_numbering[1]->IsChecked() ? 2 : 1;
    if (m_alternating->IsChecked()) numbering = short(numbering | 0x10);
    m_parameter->SetNumbering(numbering);
    m_parameter->SetGrouping(short(m_grouping[1]->IsChecked()   ? 1
                                   : m_grouping[2]->IsChecked() ? 2
                                                                : 0));
    return 1;
}
