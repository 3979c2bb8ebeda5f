#include "framework/window/x_editor.h"

XEditor::~XEditor() = default;

bool XEditor::End(bool)
{
    return true;
}
