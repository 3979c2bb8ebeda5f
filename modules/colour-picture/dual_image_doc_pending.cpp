// Entry points of the document and its data whose work belongs to the
// module's commands, printing, export and acquisition. Until those are in
// place each one answers that nothing was done; each moves to the file of
// its subject when that subject is built.
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"

#include "framework/data/x_command.h"

DlgPanelWindow* DualImageDoc::CreatePanelWindow(SV::Window*, short, unsigned short)
{
    return nullptr;
}

