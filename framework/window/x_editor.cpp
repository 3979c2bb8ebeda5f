/*
 * Gives the answers an editor has unless its class overrides them.
 */
#include "framework/window/x_editor.h"

XEditor::~XEditor() = default;

bool XEditor::End(bool)
{
    return true;
}

SV::String XEditor::GetHint() const
{
    return SV::String("Return or a double click ends the editing, Escape cancels it.");
}
