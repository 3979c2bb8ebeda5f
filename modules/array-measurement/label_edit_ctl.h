#pragma once
// The in-place line of the label control in which a prefix is typed: an
// in-place editor over the part of the control clicked. Return or a click
// elsewhere ends it keeping the text (the owner's end handler takes it);
// Escape drops it.

#include "gui/edit_ctl.h"

#include <cstdint>

class LabelEditCtl : public InPlaceEdit
{
public:
    // Which prefix the line edits.
    enum class Part : uint8_t
    {
        ROW,
        COLUMN,
        WHOLE,
    };

    // Opened at once over position and size with the text, all selected;
    // end is called with this editor when the edit ends keeping its text.
    LabelEditCtl(SV::Window* parent, Part part, const SV::String& text,
                 const SV::T_POINT<short>& position, const SV::T_SIZE<short>& size,
                 const SV::Link& end);

    Part GetPart() const { return m_part; }
    void HideEdit() override { Hide(); }
    SV::String GetEditText() const override { return GetText(); }

private:
    Part m_part;
};
