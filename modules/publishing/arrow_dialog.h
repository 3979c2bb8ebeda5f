#pragma once
// The properties dialog of arrows and lines ("Arrow Properties"): the two
// tips (undetermined while the selected arrows differ), the tip size and
// the line width. Only what the user changed is applied, so a multiple
// selection keeps its differences elsewhere.

#include "modules/publishing/annotation_overlays.h"
#include "overlay/core/annotation_parameter.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SV {
class CancelButton;
class HelpButton;
class NumericField;
class OKButton;
class TriStateBox;
} // namespace SV

class DlgArrowProperties : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 258;
    // Bits of the change mask.
    enum : uint16_t
    {
        CHANGED_TIP1 = 1,
        CHANGED_TIP2 = 2,
        CHANGED_TIPSIZE = 4,
        CHANGED_WIDTH = 8,
    };

    explicit DlgArrowProperties(SV::Window* parent);
    ~DlgArrowProperties() override;

    // False when the overlays hold no arrow.
    bool SetProperties(const OverlayVector& overlays);
    bool GetProperties(const OverlayVector& overlays);
    const ArrowParameter& GetArrowStyle() const { return m_style; }
    uint16_t GetChangeMask() const { return m_changed; }

    int32_t TipsChanged(SV::TriStateBox* box);
    int32_t TipSizeChanged(SV::NumericField* field);
    int32_t LineWidthChanged(SV::NumericField* field);
    int32_t Ok(SV::OKButton* button);

    SV::TriStateBox* GetTip(int i) const { return i == 0 ? m_tip1 : m_tip2; }
    SV::NumericField* GetTipSizeField() const { return m_tipSize; }
    SV::NumericField* GetWidthField() const { return m_width; }

private:
    std::vector<std::shared_ptr<ArrowOverlay>> m_arrows;
    ArrowParameter m_style;
    uint16_t m_changed = 0;
    SV::TriStateBox* m_tip1;
    SV::TriStateBox* m_tip2;
    SV::NumericField* m_tipSize;
    SV::NumericField* m_width;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
    // Where the last dialog was closed, for all of them.
    static SV::T_POINT<short> lastDlgPos;
};
