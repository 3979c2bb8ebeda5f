#include "platform/sv/link.h"

namespace SV {

// Out of line so that the class has one type identity across libraries.
LinkHdl::~LinkHdl() = default;

} // namespace SV
