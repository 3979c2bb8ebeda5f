// The name pass over a GenePix array list: the spots of the template being
// placed named from the list's spot lines.
#include "modules/array-measurement/gal_import.h"

bool GenePixArrayListReader::ImportNames(const SV::String&, XData&)
{
    // The spots keep the names they have until the name pass is built.
    return false;
}

XERROR GenePixArrayListReader::ReadNames(GridArray&)
{
    return XERR_NOTPROCESSED;
}
