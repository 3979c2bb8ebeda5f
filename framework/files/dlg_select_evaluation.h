#pragma once
// "Open Image": the image is already evaluated; the user may start a
// further evaluation (1), open one of the listed evaluation files (2, also
// by a double click) or cancel (0).

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"
#include "platform/sv/sv_string.h"

#include <memory>
#include <vector>

class DlgSelectEvaluation : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : unsigned short
    {
        RES_ID = 1027
    };
    // Null when the application's resources lack the dialog.
    static std::unique_ptr<DlgSelectEvaluation> Create(SV::Window* parent, const SV::String& image,
                                                       const std::vector<SV::String>& names);

    DlgSelectEvaluation(SV::Window* parent, const SV::String& image,
                        const std::vector<SV::String>& names);
    ~DlgSelectEvaluation() override;

    SV::String GetSelectedName() const { return m_list.GetSelectEntry(); }
    SV::ListBox& GetList() { return m_list; }

private:
    int32_t FurtherHdl(SV::PushButton* button);
    int32_t OpenHdl(SV::PushButton* button);
    int32_t DoubleClickHdl(SV::ListBox* list);

    SV::FixedText m_image;
    SV::ListBox m_list;
    SV::FixedText m_question;
    SV::PushButton m_further;
    SV::PushButton m_open;
    SV::CancelButton m_cancel;
};
