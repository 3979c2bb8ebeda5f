#pragma once
// The grey image document ("Single Grayscale Image", extension 10): the
// master document of every study that evaluates one grey-scale image. It
// reads the image-format list, installs the open and save interface of
// image evaluations, opens image files as evaluations, builds images that
// arrive from an acquisition, keeps the module's settings (print, raw
// export, bitmap export, overlay matrix, acquisition target), turns menu
// commands and messages into commands and hands out its print panels.

#include "image/output/print/image_print_parameter.h"
#include "image/output/window/single_image_doc.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class ImageDocData;
class XEdit;

class ImageDoc : public SingleImageDoc
{
public:
    static constexpr short WINDATA_XID = 710;

    ImageDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~ImageDoc() override;

    // ---- framework ----
    XDocData* NewDocData(short xid, XData* data) override;
    void RegistrateData(XLoadList* list, XData* data, short access) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    void LoadConfig(XData& data, short id) override;
    void SaveConfig(const XData& data, short id) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind, unsigned short id) override;
    XDocWin* NewWindow(XData& data) override;
    bool SaveDoc(XData& data, const SV::String& file, const SV::String& filter,
                 bool saveAs) override;
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;

    // Edit entry points of the image window (1 when handled).
    int32_t EditCopyContent(XEdit* edit);
    // Cut, copy, paste and the edit menu come with the document base.

    ImagePrintParameter& GetDefaultPrintParameter() { return m_printParameter; }

    // The evaluation's image part, or null.
    static ImageDocData* GetImageDocData(const XData* data);

protected:
    ImagePrintParameter& GetDocPrintParameter() override { return m_printParameter; }

private:
    ImagePrintParameter m_printParameter{16};
};
