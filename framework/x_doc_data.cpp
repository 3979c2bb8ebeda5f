/*
 * Marks a part dirty and passes the change to its data.
 */
#include "framework/x_doc_data.h"

#include "framework/x_data.h"

XDocData::~XDocData() = default;

void XDocData::SetDirty()
{
    dirty_ = true;
    // The constructor accepts null data.
    if (data_) data_->SetChanged();
}
