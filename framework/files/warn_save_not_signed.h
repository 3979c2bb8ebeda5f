#pragma once
// "Save Evaluation": the evaluation was loaded from a file not signed by
// this program; save it signed over that file (1), under a new name (2), or
// cancel (0).

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <memory>

class XData;

class WarnSaveNotSigned : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : unsigned short
    {
        RES_ID = 1042
    };
    // Null when the application's resources lack the dialog.
    static std::unique_ptr<WarnSaveNotSigned> Create(SV::Window* parent, const XData& data);

    WarnSaveNotSigned(SV::Window* parent, const XData& data);
    ~WarnSaveNotSigned() override;

    SV::String GetMessageText() const { return m_text.GetText(); }

private:
    int32_t SaveHdl(SV::PushButton* button);
    int32_t SaveAsHdl(SV::PushButton* button);

    SV::FixedText m_text;
    SV::PushButton m_save;
    SV::PushButton m_saveAs;
    SV::CancelButton m_cancel;
};
