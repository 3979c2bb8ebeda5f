/*
 * Ties the table window's edit commands to the handlers of the region data found for the
 * evaluation, and has the table redrawn after each paint of the window.
 */
#include "modules/2d-densitometry/region_doc_window.h"

#include "gui/x_key.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"

RegionDocWindow::RegionDocWindow(RegionDoc* document, XData& data)
    : TableDocWindow(document, data, true), m_regions(RegionDoc::GetRegionDocData(&data))
{
    // Without region data there is no object to link to, so the edit actions set up by the base
    // class stay.
    if (!m_regions) return;
    ChangeEdit(XEditAction(SV::Link(), SV::Link(), SV::Link(),
                           LINK(m_regions, RegionDocData, EditDelete),
                           LINK(m_regions, RegionDocData, EditSelect),
                           LINK(m_regions, RegionDocData, EditUnselect)),
               LINK(m_regions, RegionDocData, EditCopyContent),
               LINK(m_regions, RegionDocData, EditActivate));
}

RegionDocWindow::~RegionDocWindow() = default;

void RegionDocWindow::Paint(const SV::T_RECTANGLE<short>& rect)
{
    TableDocWindow::Paint(rect);
    if (TableMouseWindow* table = GetTableWindow()) table->Invalidate();
}
