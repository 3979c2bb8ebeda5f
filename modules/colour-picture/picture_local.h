#pragma once
// Ids the colour picture module's sources share.

#include "base/persist/file_io.h"

namespace rgblocal {

// The colour picture document's extension id.
constexpr short kDocXId = 10;
// The message that the display of the image changed.
constexpr int kMsgDisplay = 5;
// How image files are opened for reading: shared, but not for writing.
constexpr unsigned short kOpenRead = XFILE_READ | XFILE_DENYWRITE;

} // namespace rgblocal
