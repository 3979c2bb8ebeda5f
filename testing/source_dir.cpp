/*
 * Holds the compiled-in source path in one string for all callers.
 */
#include "testing/source_dir.h"

namespace VexaTest {

const std::string& SourceDir()
{
    static const std::string dir = VEXA_SOURCE_DIR;
    return dir;
}

} // namespace VexaTest
