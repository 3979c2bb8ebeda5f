/*
 * Fills the export dialog's controls from a TableVisibleExportParameter and reads them back into
 * it. The caller gets the dialog from Create, calls SetExportInfo before running it and
 * GetExportInfo afterwards. Between the two calls the choices live in the controls alone, so there
 * is no second copy to keep in step. The handler of the default button changes just the two
 * delimiter choices, taking them from the application's international settings.
 */
#include "graphtable/documents/dlg_report_export_options.h"

#include "framework/data/ascii_export_parameter.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/vlgt_resources.h"
#include "gui/gdi_util.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/international.h"
#include "platform/sv/res_mgr.h"

DlgReportExportOptions* DlgReportExportOptions::Create(SV::Window* parent, const SV::String& name)
{
    return new DlgReportExportOptions(parent, name);
}

DlgReportExportOptions::DlgReportExportOptions(SV::Window* parent, const SV::String& name)
    : SV::ModalDialog(parent, VlgtResId(RID_DIALOG))
{
    m_parameter = new SV::CheckBox(this, VlgtResId(CHECK_PARAMETER));
    m_header = new SV::CheckBox(this, VlgtResId(CHECK_HEADER));
    // The radio buttons' resource ids 1 to 9 equal the RADIO_ constants, so button id sits at
    // index id - 1. GetRadio depends on this, so a new button needs its constant, its resource and
    // the array size changed together.
    for (int i = 0; i < 9; ++i)
        m_radios[i] = new SV::RadioButton(this, VlgtResId(uint16_t(i + 1)));
    for (int i = 0; i < 3; ++i)
        m_groups[i] = new SV::GroupBox(this, VlgtResId(uint16_t(i + 1)));
    m_defaults = new SV::PushButton(this, VlgtResId(1));
    m_ok = new SV::OKButton(this, VlgtResId(1));
    m_cancel = new SV::CancelButton(this, VlgtResId(1));
    m_line = new SV::FixedLine(this, VlgtResId(1));
    // The controls above read their parts of the dialog resource while they are constructed, so it
    // is released only after the last of them.
    FreeResource();
    m_defaults->ChangeClickHdl(LINK(this, DlgReportExportOptions, DefaultClickHdl));
    if (!name.IsEmpty()) SetText(name + " " + GetText());
    GdiUtil::CenterOnParent(*this);
}

DlgReportExportOptions::~DlgReportExportOptions()
{
    delete m_line;
    delete m_cancel;
    delete m_ok;
    delete m_defaults;
    for (SV::GroupBox* g : m_groups)
        delete g;
    for (SV::RadioButton* r : m_radios)
        delete r;
    delete m_header;
    delete m_parameter;
}

SV::RadioButton* DlgReportExportOptions::GetRadio(uint16_t id) const
{
    // RADIO_TAB is 7 and gives m_radios[6]; an id outside 1 to 9 gives null.
    return id >= 1 && id <= 9 ? m_radios[id - 1] : nullptr;
}

SV::CheckBox* DlgReportExportOptions::GetCheck(uint16_t id) const
{
    return id == CHECK_HEADER ? m_header : id == CHECK_PARAMETER ? m_parameter : nullptr;
}

void DlgReportExportOptions::SetExportInfo(const TableVisibleExportParameter& parameter,
                                           bool selectedColumns)
{
    m_parameter->Check(parameter.GetWithParameter());
    m_header->Check(parameter.GetWithTableHeader());
    GetRadio(parameter.GetAllRows() ? RADIO_ALL_ROWS : RADIO_SELECTED_ROWS)->Check();
    if (selectedColumns) {
        GetRadio(RADIO_SELECTED_COLUMNS)->Enable();
        GetRadio(parameter.GetAllCols() ? RADIO_ALL_COLUMNS : RADIO_SELECTED_COLUMNS)->Check();
    } else {
        // With no column selection to export, "all columns" is forced whatever the parameter says,
        // and GetExportInfo will then store it as such.
        GetRadio(RADIO_ALL_COLUMNS)->Check();
        GetRadio(RADIO_SELECTED_COLUMNS)->Disable();
    }
    const AsciiExportParameter ascii = parameter.GetAsciiExportParameter();
    const short list = ascii.GetListCode();
    // List code 1 is the comma and 2 the semicolon; any other code shows as tab, which
    // GetExportInfo writes back as 0.
    GetRadio(list == 1 ? RADIO_COMMA : list == 2 ? RADIO_SEMICOLON : RADIO_TAB)->Check();
    GetRadio(ascii.GetDecimalCode() == 1 ? RADIO_DECIMAL_COMMA : RADIO_POINT)->Check();
}

void DlgReportExportOptions::GetExportInfo(TableVisibleExportParameter& parameter) const
{
    parameter.SetWithParameter(m_parameter->IsChecked());
    parameter.SetWithTableHeader(m_header->IsChecked());
    parameter.SetAllRows(GetRadio(RADIO_ALL_ROWS)->IsChecked());
    parameter.SetAllCols(GetRadio(RADIO_ALL_COLUMNS)->IsChecked());
    // Works on a copy of the parameter's current text settings, so whatever else they hold
    // survives; the copy has to be set back at the end to take effect.
    AsciiExportParameter ascii = parameter.GetAsciiExportParameter();
    ascii.SetListCode(GetRadio(RADIO_COMMA)->IsChecked()       ? 1
                      : GetRadio(RADIO_SEMICOLON)->IsChecked() ? 2
                                                               : 0);
    ascii.SetDecimalCode(GetRadio(RADIO_DECIMAL_COMMA)->IsChecked() ? 1 : 0);
    parameter.SetAsciiExportParameter(ascii);
}

int32_t DlgReportExportOptions::DefaultClickHdl(SV::PushButton*)
{
    const SV::International& intl = SV::Application::GetAppInternational();
    // A decimal comma selects comma and semicolon, any other separator selects point and comma, so
    // the two delimiters never coincide.
    const bool comma = intl.GetNumDecimalSep() == ',';
    GetRadio(comma ? RADIO_DECIMAL_COMMA : RADIO_POINT)->Check();
    // The list separator of the national settings: a semicolon where the
    // comma is the decimal separator, else the comma.
    const char list = comma ? ';' : ',';
    GetRadio(list == ',' ? RADIO_COMMA : list == ';' ? RADIO_SEMICOLON : RADIO_TAB)->Check();
    return 1;
}
