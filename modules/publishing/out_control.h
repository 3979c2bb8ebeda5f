#pragma once
// The publishing layout control ("Publishing Layout Control", mode 0, and
// "Publishing Layout2", mode 2, which has no annotations): it keeps the
// annotation data of image evaluations, installs the annotation creation
// handlers on image windows for its mouse modes, paints and prints the
// annotations, lets printing and bitmap export include their extent, turns
// the default text angle with the image orientation and prints the
// evaluation's protocol.

#include "framework/extension/x_control.h"

#include <cstdint>

class AnnotationDocData;

class OutControl : public XControl
{
public:
    static constexpr short XID = 150;
    static constexpr short IMAGE_XID = 10;
    static constexpr short MULTI_IMAGE_XID = 16;
    // The overlay client type of the annotations.
    static constexpr unsigned short CLIENT_TYPE = 1000;

    OutControl(const DynamicLibrary& library, const char* moduleFile, const char* name,
               unsigned short mode);
    ~OutControl() override;

    unsigned short GetMode() const { return m_mode; }
    bool HasAnnotations() const { return m_mode == 0; }

    void InitDocDataXIds() override;
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void LoadConfig(XData& data, short id) override;
    void SaveConfig(const XData& data, short id) override;
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;
    int32_t Command(int cmd) override;
    short XId() const override { return XID; }

    static AnnotationDocData* GetAnnotations(const XData* data);

private:
    unsigned short m_mode;
};
