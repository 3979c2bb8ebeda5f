#pragma once
// The windows of the source manager: the list from which the user picks a
// source, and the user interface of a scanner source (mode, bits per
// sample, resolution, area; a scan with progress and cancel).

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/progress_bar.h"

#include <functional>
#include <string>
#include <vector>

namespace SV {
class ResMgr;
}

// The source manager's resources (dialogs 100 and 200).
SV::ResMgr* TwainResources();

class DlgSelectSource : public SV::ModalDialog
{
public:
    DlgSelectSource(SV::Window* parent, const std::vector<std::string>& entries, int selected);
    // The chosen entry, -1 for none.
    int GetSelected() const;
    SV::ListBox& GetList() { return m_list; }

private:
    SV::FixedText m_label;
    SV::ListBox m_list;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

// What the source's window shows and the user sets.
struct ScanSettings
{
    bool colour = false;
    int bits = 8;
    int resolution = 0; // dots per inch
    // The area in tenths of a millimetre (or pixels when not millimetres).
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What the device offers, to enable the window's controls.
struct ScanChoices
{
    bool grey = false;
    bool colour = false;
    bool bits8 = false;
    bool bits16 = false;
    bool resolution = false;
    int minResolution = 1;
    int maxResolution = 1;
    bool area = false;
    bool millimetres = true;
    int maxWidth = 0; // in the area's unit (tenths of a millimetre)
    int maxHeight = 0;
};

class DlgScanSource : public SV::ModelessDialog, public SV::LinkHdl
{
public:
    // The handlers are called when the user asks for a scan, for stopping
    // it, and for closing the window (its Close button or frame).
    DlgScanSource(const std::string& title, const ScanChoices& choices,
                  const ScanSettings& settings);

    std::function<void()> onScan;
    std::function<void()> onCancel;
    std::function<void()> onClose;

    ScanSettings GetSettings() const;
    // Scanning: settings locked, Cancel Scan live, progress in per mille.
    void SetScanning(bool scanning);
    // Waiting for the application to take the image: nothing to press but
    // Close.
    void SetBusy(bool busy);
    void SetProgress(int perMille);
    void SetStatus(const std::string& text);
    std::string GetStatus() const { return m_statusText; }

    bool Close() override;

    SV::PushButton& GetScanButton() { return m_scan; }
    SV::PushButton& GetCancelButton() { return m_stop; }
    SV::PushButton& GetCloseButton() { return m_close; }
    SV::RadioButton& GetColourButton() { return m_colour; }
    SV::RadioButton& GetGreyButton() { return m_grey; }
    SV::RadioButton& GetBits16Button() { return m_bits16; }
    SV::RadioButton& GetBits8Button() { return m_bits8; }
    SV::NumericField& GetResolutionField() { return m_resolution; }
    SV::NumericField& GetWidthField() { return m_width; }
    SV::NumericField& GetHeightField() { return m_height; }
    SV::ProgressBar& GetProgressBar() { return m_progress; }

private:
    int32_t ScanHdl(SV::PushButton*);
    int32_t StopHdl(SV::PushButton*);
    int32_t CloseHdl(SV::PushButton*);
    void EnableSettings(bool enable);

    ScanChoices m_choices;
    SV::FixedText m_device;
    SV::GroupBox m_modeBox;
    SV::RadioButton m_grey;
    SV::RadioButton m_colour;
    SV::GroupBox m_bitsBox;
    SV::RadioButton m_bits8;
    SV::RadioButton m_bits16;
    SV::FixedText m_resolutionLabel;
    SV::NumericField m_resolution;
    SV::GroupBox m_areaBox;
    SV::FixedText m_leftLabel;
    SV::NumericField m_left;
    SV::FixedText m_topLabel;
    SV::NumericField m_top;
    SV::FixedText m_widthLabel;
    SV::NumericField m_width;
    SV::FixedText m_heightLabel;
    SV::NumericField m_height;
    SV::ProgressBar m_progress;
    SV::FixedText m_status;
    SV::PushButton m_scan;
    SV::PushButton m_stop;
    SV::PushButton m_close;
    std::string m_statusText;
};
