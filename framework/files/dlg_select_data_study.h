#pragma once
// "Load Evaluation Data": the studies stored in an evaluation, the current
// one selected; Select (1, also by a double click) or Cancel (0).

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"
#include "platform/sv/sv_string.h"

#include <memory>

class XData;

class DlgSelectDataStudy : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : unsigned short
    {
        RES_ID = 1041
    };
    // Null when the application's resources lack the dialog.
    static std::unique_ptr<DlgSelectDataStudy> Create(SV::Window* parent, const XData& data);

    DlgSelectDataStudy(SV::Window* parent, const XData& data);
    ~DlgSelectDataStudy() override;

    SV::String GetSelectedName() const { return m_list.GetSelectEntry(); }
    SV::ListBox& GetList() { return m_list; }

private:
    int32_t SelectHdl(SV::PushButton* button);
    int32_t DoubleClickHdl(SV::ListBox* list);

    SV::FixedText m_label;
    SV::ListBox m_list;
    SV::PushButton m_select;
    SV::CancelButton m_cancel;
};
