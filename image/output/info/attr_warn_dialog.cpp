/*
 * Builds the modal warning from the resource record of the given id; its text, OK button and
 * Cancel button each carry id 1 within that record.
 */
#include "image/output/info/attr_warn_dialog.h"

#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"

DlgAttrWarn::DlgAttrWarn(SV::Window* parent, unsigned short rid)
    : SV::ModalDialog(parent, SV::ResId(rid))
{
    m_text = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
}

DlgAttrWarn::~DlgAttrWarn() = default;
