// After every test over the image library: the image format list goes, so
// that the next test's documents read a list of their own. A document that
// a test never destroys (an application that is not shut down) would
// otherwise leave the list it read, from whatever folder, to every later
// test of the process, whose documents then find it already read.

#include "image/access/image_format_list.h"
#include "testing/test_environment.h"

namespace {

void EndTest()
{
    while (ImageFormatList::_formatList.initCount > 0)
        ImageFormatList::TerminateFormats();
}

const VexaTest::TestEndHook kEndTest("image formats", &EndTest);

} // namespace
