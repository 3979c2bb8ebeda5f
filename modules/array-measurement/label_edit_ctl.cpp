#include "modules/array-measurement/label_edit_ctl.h"

LabelEditCtl::LabelEditCtl(SV::Window* parent, Part part, const SV::String& text,
                           const SV::T_POINT<short>& position, const SV::T_SIZE<short>& size,
                           const SV::Link& end)
    : InPlaceEdit(parent, true), m_part(part)
{
    SetText(text);
    ChangeOkHdl(end);
    SetReturnWindow(parent);
    InitEditCtl(this, position, size);
}
