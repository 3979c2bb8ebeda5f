// The colour picture window's cut and selection: the measures of a cut's
// status text and the repaint of a changed selection. The select, cut and
// pipette handlers, the keys and the overlay edits come with the part's
// base.
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "image/access/image_file_access.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"

bool DualImageDocData::GetCutMeasures(ImageCutUtil::CutMeasures& measures) const
{
    measures.unit = m_displayData.GetDistanceUnit();
    measures.pixelSize = m_fileAccess ? m_fileAccess->GetFormatInfo().GetPixelSize().Width() : 0.0;
    measures.bytesPerPixel = m_fileAccess ? m_fileAccess->GetFormatInfo().GetBytesPerPixel() : 1;
    return true;
}

void DualImageDocData::ShowSelectionChange()
{
    XData* data = GetXData();
    if (!data) return;
    data->InvalidateWindow(16);
    if (XDocWin* window = GetPartWindow()) window->InvalidateDocWin();
}
