// Date texts from files and other programs: every form the parser knows,
// damaged. The parser must return a stamp, never crash.
#include "base/time_util.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TimeStamp s = TimeUtil::CreateFromString(text.c_str());
    TimeUtil::ConvertToISO8601String(s);
    TimeUtil::ConvertToRFC1123String(s);
    TimeUtil::ConvertToCTime(s);
    TimeUtil::ConvertToUnixTime(s);
    TimeUtil::CreateFromUnixTime(text.c_str(), 1706706309);
    return 0;
}
