#pragma once
// The multi-channel document ("Multiple Grayscale Image", extension 16):
// the master document of a multi-channel evaluation, up to six grey-scale
// images (channels) held as one evaluation and shown as one composed colour
// picture or channel by channel. It reads the image-format list, installs
// the open and save interface of channel sets, keeps the module's settings
// (print, bitmap export, overlay matrix), turns menu commands, commands of
// other extensions and messages into commands, offers the file filters of
// the image formats, hands out its print panels and collects the print
// pages.

#include "image/output/print/image_print_parameter.h"
#include "image/output/window/image_file_doc.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class MultiGrayScaleImageDocData;
class XEdit;

class MultiGrayScaleImageDoc : public ImageFileDoc
{
public:
    static constexpr short XID = 16;
    // The stored window state: the window state refresh looks for the part
    // of the window's extension id + 700.
    static constexpr short WINDATA_XID = 716;

    MultiGrayScaleImageDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~MultiGrayScaleImageDoc() override;

    // ---- framework ----
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    void LoadConfig(XData& data, short id) override;
    void SaveConfig(const XData& data, short id) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind, unsigned short id) override;
    void RegistrateData(XLoadList* list, XData* data, short access) override;
    void CreateXDocument() override;
    void DestroyXDocument() override;
    XDocWin* NewWindow(XData& data) override;
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;
    short XId() const override { return XID; }

    // Edit entry points of the window (1 when handled).
    int32_t EditCopyContent(XEdit* edit);
    // Cut, copy, paste and the edit menu come with the document base.

    ImagePrintParameter& GetDefaultPrintParameter() { return m_printParameter; }

    // The evaluation's multi-channel part, or null.
    static MultiGrayScaleImageDocData* GetMultiDocData(const XData* data);

protected:
    // The bitmap export, print and overlay matrix settings.
    std::vector<ParameterCollection*> GetSettings() override;

private:
    ImagePrintParameter m_printParameter{16};
};
