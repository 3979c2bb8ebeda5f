#pragma once
// The scanner's description of a GEL scan (its ImageDescription) turned
// into the access object's property list and fields of its header, with the
// six standard TIFF texts as fallbacks.

#include "base/persist/property_list.h"
#include "image/access/image_format_info.h"

// texts: 0 DateTime, 1 Software, 2 Artist, 3 Model, 4 Make,
// 5 ImageDescription.
void ParseGelDescription(PropertyList& list, ImageFormatInfo& info, const SV::String* texts);
