#pragma once
// The warning before a change of the data interpretation that affects
// results already measured on the image ("Image Interpretation Mode"): OK
// goes on, Cancel keeps the interpretation. Each image module keeps the
// dialog's record under an id of its own.

#include "platform/sv/dialog.h"

#include <memory>

namespace SV {
class CancelButton;
class FixedText;
class OKButton;
} // namespace SV

class DlgAttrWarn : public SV::ModalDialog
{
public:
    static constexpr const char* TEXT =
        "Changing the image interpretation mode will affect extisting integration values.";
    // The record of the single image documents.
    static constexpr unsigned short RID = 262;

    explicit DlgAttrWarn(SV::Window* parent, unsigned short rid = RID);
    ~DlgAttrWarn() override;

private:
    std::unique_ptr<SV::FixedText> m_text;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};
