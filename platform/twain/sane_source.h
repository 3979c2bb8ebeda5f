#pragma once
// One open scanner source: a SANE device behind the TWAIN operations of a
// data source. It keeps the TWAIN states (4 open, 5 enabled, 6 transfer
// ready, 7 transferring), answers the capabilities in TWAIN terms and sets
// the device's options from them, shows its window (or scans at once
// without one), scans on a worker thread and posts MSG_XFERREADY to the
// application's window when the image is there, and hands the image out by
// native, file or memory transfer.

#include "platform/sv/link.h"
#include "platform/twain/scanned_image.h"
#include "platform/twain/twain.h"

#include <memory>
#include <string>

class DlgScanSource;
class ScanJob;
class SaneOptions;
struct ScanSettings;

namespace SV {
class AutoTimer;
}

// The window message through which a source tells the application of its
// events: wParam the source's Id, lParam the TWAIN message.
constexpr uint32_t kSourceEventMessage = 0x8F54;

class SaneSource : public SV::LinkHdl
{
public:
    // handle is the open SANE_Handle; the source closes it.
    SaneSource(const TW_IDENTITY& identity, void* handle);
    ~SaneSource() override;

    SaneSource(const SaneSource&) = delete;
    SaneSource& operator=(const SaneSource&) = delete;

    const TW_IDENTITY& GetIdentity() const { return m_identity; }
    int GetState() const { return m_state; }
    TW_UINT16 GetConditionCode() const { return m_condition; }

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);

    // The source's window while it is enabled with its user interface.
    DlgScanSource* GetDialog() const { return m_dialog.get(); }
    // Starts a scan with the window's settings (the window's Scan button).
    void StartScan();
    void CancelScan();
    bool IsScanning() const;

private:
    TW_UINT16 Fail(TW_UINT16 condition, TW_UINT16 rc = TWRC_FAILURE);
    TW_UINT16 Succeed(TW_UINT16 rc = TWRC_SUCCESS);

    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap);
    TW_UINT16 GetCapability(TW_UINT16 msg, TW_CAPABILITY* cap);
    TW_UINT16 SetCapability(TW_CAPABILITY* cap);
    TW_UINT16 ResetCapability(TW_CAPABILITY* cap);
    TW_UINT16 UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui);
    TW_UINT16 ProcessEvent(TW_EVENT* event);
    TW_UINT16 PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending);
    TW_UINT16 SetupFileTransfer(TW_UINT16 msg, TW_SETUPFILEXFER* setup);
    TW_UINT16 SetupMemoryTransfer(TW_SETUPMEMXFER* setup);
    TW_UINT16 ImageInfo(TW_IMAGEINFO* info);
    TW_UINT16 NativeTransfer(TW_HANDLE* handle);
    TW_UINT16 FileTransfer();
    TW_UINT16 MemoryTransfer(TW_IMAGEMEMXFER* strip);

    // The device's options as the window shows them, and back.
    ScanSettings ReadSettings() const;
    bool ApplySettings(const ScanSettings& settings);
    double CurrentDpi() const;
    // Resolution in the current unit for dots per inch, and back.
    double ToUnits(double dpi) const;
    double FromUnits(double value) const;
    int PixelType() const;
    int BitDepth() const;

    int32_t PollHdl(SV::AutoTimer*);
    void ScanEnded();
    void Post(TW_UINT16 message);
    void EndTransfers();

    TW_IDENTITY m_identity;
    void* m_handle;
    std::unique_ptr<SaneOptions> m_options;
    int m_state = 4;
    TW_UINT16 m_condition = TWCC_SUCCESS;

    // Capabilities held by the source itself.
    TW_UINT16 m_xferMech = TWSX_NATIVE;
    TW_UINT16 m_units = TWUN_INCHES;
    TW_UINT16 m_compression = TWCP_NONE;
    TW_INT16 m_xferCount = -1;
    TW_SETUPFILEXFER m_fileSetup;

    // While enabled.
    bool m_showUI = false;
    uint32_t m_parent = 0;
    bool m_parentDisabled = false;
    std::unique_ptr<DlgScanSource> m_dialog;
    std::unique_ptr<ScanJob> m_job;
    std::unique_ptr<SV::AutoTimer> m_poll;
    double m_scanDpi = 0;

    // The image waiting for its transfer (states 6 and 7).
    std::unique_ptr<ScannedImage> m_image;
    TW_UINT16 m_pending = 0;
    int32_t m_memoryRow = 0; // next row of a memory transfer
    bool m_transferred = false;
};
