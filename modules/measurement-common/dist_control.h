#pragma once
// DistControl: the geometric-measurement control of the crystallography
// module ("Cry Distance Measurement Control") and of the measurement
// module ("MatSci Distance Measurement Control"), extension id 160. It puts
// its panels into the control area, switches the image window's mouse into
// the measurement modes, owns the evaluation's measurement data (part
// 1002), paints and prints the measurements over the image and reads and
// writes the measurement settings in its ini group. It acts only on the
// image document window (id 10) of the active evaluation. What the two
// modules do differently comes from the variant each hands it.

#include "framework/extension/x_control.h"
#include "modules/measurement-common/measurement_variant.h"
#include "platform/sv/pointer.h"
#include "platform/sv/sv_string.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class GeneralMeasureSection;
class MeasurementData;
class XEditor;
class XMouse;

class DistControl : public XControl
{
public:
    static constexpr short XID = MEA_CONTROL_XID;

    DistControl(const DynamicLibrary& library, const char* moduleFile, const char* name,
                const MeasurementVariant& variant);
    ~DistControl() override;

    const MeasurementVariant& GetVariant() const { return *m_variant; }

    void InitDocDataXIds() override;
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void RegistrateData(XLoadList* list, XData* data, short access) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void LoadConfig(XData& data, short id) override;
    void SaveConfig(const XData& data, short id) override;
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;
    void CreateControl() override;
    void DestroyControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    void NewDoc() override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;
    int32_t Command(int cmd) override;
    short XId() const override { return XID; }

    // Every visible panel updated.
    void SetToolBoxState();
    // Move handler of the measurement modes: the mode's pointer.
    int32_t OverlayMove(XMouse* mouse);

    // The pointer id of a mode (0 for a mode not in the table).
    static int PointerIdOf(unsigned short mode);
    const SV::Pointer& GetPointer() const { return m_pointer; }
    // The general panel (the measurement module's one panel); null before
    // CreateControl and after DestroyControl.
    GeneralMeasureSection* GetGeneralPanel() const { return m_general; }

    // The measurements stored in the evaluation's file under the other
    // studies it holds (each study reads only its own block): the study's
    // name and the number of measurements, for the studies that have some.
    std::vector<std::pair<SV::String, size_t>> MeasurementsOfOtherStudies(const XData& data) const;
    // Says once, when an evaluation is opened, that it holds measurements
    // of other studies, which are not shown in this one.
    void TellMeasurementsOfOtherStudies(const XData& data) const;

    static MeasurementData* GetMeasurement(const XData* data);
    // The current editor of the evaluation's image window (null for none).
    static XEditor* ImageEditor(const XData* data);

private:
    // The edit panels off whatever editor the image window has.
    void DetachEditPanels();

    const MeasurementVariant* m_variant;
    SV::Pointer m_pointer;
    GeneralMeasureSection* m_general = nullptr;
};
