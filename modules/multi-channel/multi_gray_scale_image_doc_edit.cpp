// The mouse, key and edit handlers of a multi-channel evaluation. For now
// they take no event, so the window's own handling applies.
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"

int32_t MultiGrayScaleImageDocData::SelectDown(XMouse*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::SelectRight(XMouse*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::SelectMove(XMouse*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::CutDown(XMouse*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::CutMove(XMouse*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::PipetteMove(XMouse*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::EditDelete(XEdit*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::EditSelect(XEdit*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::EditUnselect(XEdit*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::KeyMove(XKey* key)
{
    return OutputView::KeyMove(key);
}

int32_t MultiGrayScaleImageDocData::KeyCommand(XKey*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::SelectEventHandler(OverlayEvent*)
{
    return 0;
}

int32_t MultiGrayScaleImageDocData::CutEventHandler(OverlayEvent*)
{
    return 0;
}

SV::String MultiGrayScaleImageDocData::CutStatusText(const SV::T_RECTANGLE<int32_t>&)
{
    return SV::String();
}

int32_t MultiGrayScaleImageDoc::EditCut(XEdit*)
{
    return 0;
}

int32_t MultiGrayScaleImageDoc::EditCopy(XEdit*)
{
    return 0;
}

int32_t MultiGrayScaleImageDoc::EditPaste(XEdit*)
{
    return 0;
}

int32_t MultiGrayScaleImageDoc::EditActivateMenu(SV::Menu*)
{
    return 0;
}
