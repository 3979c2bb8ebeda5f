#pragma once
// DistanceOverlayEditor: edits the two ends of a distance overlay with edge
// handles; a new distance is dragged out from its first end.

#include "overlay/editors/overlay_editor.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class DistanceOverlayEditor : public XEditorWithHandles
{
public:
    // The record that GetData fills and SetData reads: flags 0x2 unit,
    // 0x4 name, 0x8 number.
    struct DistanceRecord
    {
        uint32_t flags = 0;
        double distance = 0.0;
        short unit = 0;
        SV::String name;
        short number = 0;
    };

    DistanceOverlayEditor(XOutput& output, const OverlayPtr& overlay, uint16_t id);
    ~DistanceOverlayEditor() override;

    uint16_t Id() const override { return m_id; }
    const void* GetData() const override;
    bool SetData(const void* data) override;
    void Show() override;
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void NextEditMode() override { m_mode = OVREDIT_EDGES; }

private:
    uint16_t m_id;
    mutable DistanceRecord m_record;
};
