#pragma once
// The colour picture document ("Color Image", extension 10): the master
// document of the studies that lay a grey measurement image over a colour
// picture of the same sample. It reads the image-format list, installs the
// open and save interface of image evaluations, opens grey images as
// evaluations, writes them back, offers the file-dialog filters, keeps the
// module's settings in its ini group, answers the framework's messages and
// commands, hands out its print panels and creates each evaluation's part
// and window.

#include "image/output/print/image_print_parameter.h"
#include "image/output/window/single_image_doc.h"
#include "modules/colour-picture/dual_image_print_parameter.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class DualImageDocData;
class XEdit;

class DualImageDoc : public SingleImageDoc
{
public:
    static constexpr short HISTOGRAM_XID = 11;

    DualImageDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~DualImageDoc() override;

    // ---- framework ----
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    void LoadConfig(XData& data, short kind) override;
    void SaveConfig(const XData& data, short kind) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind, unsigned short id) override;
    XDocWin* NewWindow(XData& data) override;
    bool SaveDoc(XData& data, const SV::String& file, const SV::String& filter,
                 bool saveAs) override;
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;

    // The evaluation's print settings (kind -1 or 150) from the ini group;
    // false without data and for kind 150.
    bool ReadConfig(DualImageDocData* data, short kind);

    // Edit entry points of the window (1 when handled).
    int32_t EditCopyContent(XEdit* edit);
    // Cut, copy, paste and the edit menu come with the document base.

    // The module-wide settings.
    DualImagePrintParameter& GetDefaultPrintParameter() { return m_printParameter; }

    // The evaluation's part of this document, or null.
    static DualImageDocData* GetDualImageDocData(const XData* data);

protected:
    // 1220 is taken too (it makes no command); the commands are made
    // without an image as well, and a duplicate is placed by the view's
    // output.
    bool IsPartCommand(int cmd) const override;
    bool CommandsNeedImage() const override { return false; }
    void EditSelection(XData& data, ImagePartTools& part, bool duplicate) override;
    ImagePrintParameter& GetDocPrintParameter() override { return m_printParameter; }

private:
    DualImagePrintParameter m_printParameter{DualImagePrintParameter::COUNT};
};
