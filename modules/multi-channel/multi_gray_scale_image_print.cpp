#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"

bool MultiGrayScaleImageDoc::CollectPages(XPrintList*, XData&, COLLECT_PAGES)
{
    return true;
}

void MultiGrayScaleImageDocData::PrintOverlays(XPrinter&, unsigned short) const {}
