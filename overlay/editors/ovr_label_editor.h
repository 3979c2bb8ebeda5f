#pragma once
// OvrLabelEditor: moves the own label of an overlay against its anchor. The
// label is copied into the editor, moved there, and copied back into the
// overlay when the editor saves (no undo command).

#include "overlay/editors/overlay_editor.h"
#include "overlay/text/ovr_label.h"

class OvrLabelEditor : public XOverlayEditor
{
public:
    OvrLabelEditor(XOutput& output, const OverlayPtr& overlay, const SV::Font& font);
    ~OvrLabelEditor() override;

    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void InitBounds() override {}
    bool IsHit(const SV::T_RECTANGLE<short>& rect) const override;
    void DrawOverlaysAndHandles() override;
    void NextEditMode() override {}

    const OvrLabel& GetLabel() const { return m_label; }
    const SV::T_RECTANGLE<short>& GetLabelRect() const { return m_labelRect; }

protected:
    bool SaveData() override;

private:
    OvrLabel m_label;
    SV::T_POINT<int32_t> m_anchor;
    SV::T_RECTANGLE<short> m_labelRect{0, 0, SV::T_RECTANGLE<short>::EMPTY,
                                       SV::T_RECTANGLE<short>::EMPTY};
};
