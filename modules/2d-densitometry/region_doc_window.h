#pragma once
// The window of the region table: the table window of the region report,
// whose delete, select and unselect commands act on the regions (cut, copy
// and paste are not offered) and whose copy command copies the table's
// content.

#include "graphtable/documents/table_doc_window.h"

class RegionDoc;
class RegionDocData;

class RegionDocWindow : public TableDocWindow
{
public:
    RegionDocWindow(RegionDoc* document, XData& data);
    ~RegionDocWindow() override;

    // The window, then its table drawing window anew.
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    // The evaluation's region table data (null: none).
    RegionDocData* GetRegionDocData() const { return m_regions; }

private:
    RegionDocData* m_regions;
};
