/*
 * Builds two dialogs from resources and turns the user's input into plain values and callbacks.
 * DlgSelectSource lists entries and gives back an index. DlgScanSource fills its controls from
 * ScanChoices and ScanSettings; its owner sets the callbacks, reads GetSettings and drives the
 * window with SetScanning, SetBusy, SetProgress and SetStatus. The dialog starts no scan itself,
 * and it keeps the choices so that controls the device lacks stay disabled when the settings are
 * unlocked.
 */
#include "platform/twain/source_dialog.h"

#include "platform/sv/res_mgr.h"
#include "platform/sv/sv_string.h"

#include <algorithm>
#include <memory>

namespace {

constexpr uint16_t RID_DLG_SELECT_SOURCE = 100;
constexpr uint16_t RID_DLG_SCAN_SOURCE = 200;

// Numbers are counted per type of resource: 1 names both a fixed text and a list box, so the type
// belongs to the key.
SV::ResId Res(uint16_t id, uint16_t type)
{
    return SV::ResId(id, type, TwainResources());
}

} // namespace

SV::ResMgr* TwainResources()
{
    static std::unique_ptr<SV::ResMgr> resources = std::make_unique<SV::ResMgr>("twain");
    return resources.get();
}

// ---------------------------------------------------------------- select

DlgSelectSource::DlgSelectSource(SV::Window* parent, const std::vector<std::string>& entries,
                                 int selected)
    : SV::ModalDialog(parent, Res(RID_DLG_SELECT_SOURCE, SV::RSC_MODALDIALOG)),
      m_label(this, Res(1, SV::RSC_FIXEDTEXT)), m_list(this, Res(1, SV::RSC_LISTBOX)),
      m_ok(this, Res(1, SV::RSC_OKBUTTON)), m_cancel(this, Res(1, SV::RSC_CANCELBUTTON))
{
    FreeResource();
    for (const std::string& entry : entries)
        m_list.InsertEntry(SV::String(entry.c_str()));
    // An index outside the list, such as -1 or 3 for three entries, selects the first entry
    // instead.
    if (selected >= 0 && size_t(selected) < entries.size())
        m_list.SelectEntryPos(uint16_t(selected));
    else if (!entries.empty())
        m_list.SelectEntryPos(0);
    m_ok.Enable(!entries.empty());
    CenterOnParent();
}

int DlgSelectSource::GetSelected() const
{
    if (m_list.GetSelectEntryCount() == 0) return -1;
    return int(m_list.GetSelectEntryPos());
}

// ---------------------------------------------------------------- scan

DlgScanSource::DlgScanSource(const std::string& title, const ScanChoices& choices,
                             const ScanSettings& settings)
    : SV::ModelessDialog(nullptr, Res(RID_DLG_SCAN_SOURCE, SV::RSC_MODELESSDIALOG)),
      m_choices(choices), m_device(this, Res(1, SV::RSC_FIXEDTEXT)),
      m_modeBox(this, Res(1, SV::RSC_GROUPBOX)), m_grey(this, Res(1, SV::RSC_RADIOBUTTON)),
      m_colour(this, Res(2, SV::RSC_RADIOBUTTON)), m_bitsBox(this, Res(2, SV::RSC_GROUPBOX)),
      m_bits8(this, Res(3, SV::RSC_RADIOBUTTON)), m_bits16(this, Res(4, SV::RSC_RADIOBUTTON)),
      m_resolutionLabel(this, Res(2, SV::RSC_FIXEDTEXT)),
      m_resolution(this, Res(1, SV::RSC_NUMERICFIELD)), m_areaBox(this, Res(3, SV::RSC_GROUPBOX)),
      m_leftLabel(this, Res(3, SV::RSC_FIXEDTEXT)), m_left(this, Res(2, SV::RSC_NUMERICFIELD)),
      m_topLabel(this, Res(4, SV::RSC_FIXEDTEXT)), m_top(this, Res(3, SV::RSC_NUMERICFIELD)),
      m_widthLabel(this, Res(5, SV::RSC_FIXEDTEXT)), m_width(this, Res(4, SV::RSC_NUMERICFIELD)),
      m_heightLabel(this, Res(6, SV::RSC_FIXEDTEXT)), m_height(this, Res(5, SV::RSC_NUMERICFIELD)),
      m_progress(this, Res(1, SV::RSC_PROGRESSBAR)), m_status(this, Res(7, SV::RSC_FIXEDTEXT)),
      m_scan(this, Res(1, SV::RSC_PUSHBUTTON)), m_stop(this, Res(2, SV::RSC_PUSHBUTTON)),
      m_close(this, Res(3, SV::RSC_PUSHBUTTON))
{
    FreeResource();
    SetText(SV::String(("Scan - " + title).c_str()));
    m_device.SetText(SV::String(title.c_str()));
    m_areaBox.SetText(SV::String(choices.millimetres ? "Area (mm)" : "Area (pixels)"));

    // The two conditions are exact opposites, so one button of the pair is checked: colour asked
    // of a device without it falls back to grey. The bits work the same way, with 8 as the
    // fallback.
    m_grey.Check(!settings.colour || !choices.colour);
    m_colour.Check(settings.colour && choices.colour);
    m_bits8.Check(settings.bits != 16 || !choices.bits16);
    m_bits16.Check(settings.bits == 16 && choices.bits16);

    m_resolution.SetMin(choices.minResolution);
    m_resolution.SetMax(choices.maxResolution);
    m_resolution.SetFirst(choices.minResolution);
    m_resolution.SetLast(choices.maxResolution);
    m_resolution.SetSpinSize(1);
    m_resolution.SetValue(settings.resolution);

    // The fields hold whole numbers, with the decimal point put in for display: with one digit,
    // 2159 reads as 215.9 mm and a spin step of 10 moves by 1 mm.
    const uint16_t digits = choices.millimetres ? 1 : 0;
    struct Field
    {
        // A reference, so that the loop's copy of Field still sets up the dialog's own control.
        SV::NumericField& field;
        int max;
        int value;
    };
    for (Field f : {Field{m_left, choices.maxWidth, settings.left},
                    Field{m_top, choices.maxHeight, settings.top},
                    Field{m_width, choices.maxWidth, settings.width},
                    Field{m_height, choices.maxHeight, settings.height}}) {
        f.field.SetDecimalDigits(digits);
        f.field.SetMin(0);
        f.field.SetMax(f.max);
        f.field.SetFirst(0);
        f.field.SetLast(f.max);
        f.field.SetSpinSize(digits ? 10 : 1);
        f.field.SetValue(f.value);
    }

    m_scan.ChangeClickHdl(LINK(this, DlgScanSource, ScanHdl));
    m_stop.ChangeClickHdl(LINK(this, DlgScanSource, StopHdl));
    m_close.ChangeClickHdl(LINK(this, DlgScanSource, CloseHdl));
    m_progress.SetRange(0, 1000);
    // Uses m_choices to give the controls their first enabled state, with Scan live and Stop not.
    SetScanning(false);
    SetStatus("Ready.");
    CenterOnParent();
}

// Reads one button of each pair, as the other is its opposite; the area comes in the same units as
// in the constructor's settings.
ScanSettings DlgScanSource::GetSettings() const
{
    ScanSettings s;
    s.colour = m_colour.IsChecked();
    s.bits = m_bits16.IsChecked() ? 16 : 8;
    s.resolution = m_resolution.GetValue();
    s.left = m_left.GetValue();
    s.top = m_top.GetValue();
    s.width = m_width.GetValue();
    s.height = m_height.GetValue();
    return s;
}

void DlgScanSource::EnableSettings(bool enable)
{
    m_grey.Enable(enable && m_choices.grey);
    m_colour.Enable(enable && m_choices.colour);
    m_bits8.Enable(enable && m_choices.bits8);
    m_bits16.Enable(enable && m_choices.bits16);
    m_resolution.Enable(enable && m_choices.resolution);
    m_resolutionLabel.Enable(enable && m_choices.resolution);
    for (SV::NumericField* f : {&m_left, &m_top, &m_width, &m_height})
        f->Enable(enable && m_choices.area);
}

void DlgScanSource::SetScanning(bool scanning)
{
    EnableSettings(!scanning);
    m_scan.Enable(!scanning);
    m_stop.Enable(scanning);
    if (!scanning) m_progress.SetValue(0);
}

// Unlike SetScanning, leaves Stop disabled in both cases and the progress bar as it stands.
void DlgScanSource::SetBusy(bool busy)
{
    EnableSettings(!busy);
    m_scan.Enable(!busy);
    m_stop.Enable(false);
}

// Clamped before the cast, since -1 as uint16_t would become 65535.
void DlgScanSource::SetProgress(int perMille)
{
    m_progress.SetValue(uint16_t(std::clamp(perMille, 0, 1000)));
}

void DlgScanSource::SetStatus(const std::string& text)
{
    m_statusText = text;
    m_status.SetText(SV::String(text.c_str()));
}

// Serves the window frame and CloseHdl alike. It hands the request to the owner through onClose
// and does not call the base class's Close.
bool DlgScanSource::Close()
{
    // The window goes when the application disables the source.
    if (onClose) onClose();
    return false;
}

// The callback may be unset, and calling an empty std::function throws, hence the test here and in
// the other handlers.
int32_t DlgScanSource::ScanHdl(SV::PushButton*)
{
    if (onScan) onScan();
    return 1;
}

int32_t DlgScanSource::StopHdl(SV::PushButton*)
{
    if (onCancel) onCancel();
    return 1;
}

int32_t DlgScanSource::CloseHdl(SV::PushButton*)
{
    Close();
    return 1;
}
