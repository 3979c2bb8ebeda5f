/*
 * Decodes a picture by running a small Pillow script and keeps its RGB bytes in memory for the
 * pixel queries. Load must succeed before the queries mean anything: it clears the old picture
 * first, so after a failure the size is 0 x 0, Pixel returns black and the counts are 0.
 */
#include "testing/png_image.h"

#include "testing/run_program.h"
#include "testing/temp_folder.h"

#include <algorithm>
#include <sstream>

namespace VexaTest {

namespace {

// Debian's python modules are installed for the system's Python only.
const char kPython[] = "/usr/bin/python3";

// Writes "<width> <height>\n" and the RGB bytes of the picture, row by row.
const char kDecode[] = "import sys\n"
                       "from PIL import Image\n"
                       "im = Image.open(sys.argv[1]).convert('RGB')\n"
                       "out = open(sys.argv[2], 'wb')\n"
                       "out.write(b'%d %d\\n' % im.size)\n"
                       "out.write(im.tobytes())\n";

} // namespace

bool PngImage::ReaderAvailable()
{
    // Python is started once per process and the answer kept; a missing interpreter gives exit
    // code 127 and so counts as unavailable too.
    static const bool available = RunProgram({kPython, "-c", "import PIL"}).exitCode == 0;
    return available;
}

bool PngImage::Load(const std::string& path)
{
    m_width = m_height = 0;
    m_rgb.clear();
    TempFolder scratch("png");
    if (!scratch.IsValid()) {
        m_error = "no scratch folder";
        return false;
    }
    const std::string raw = scratch / "pixels.rgb";
    const ProgramResult r = RunProgram({kPython, "-c", kDecode, path, raw});
    if (r.exitCode != 0) {
        std::ostringstream text;
        text << "Pillow cannot read " << path << r;
        m_error = text.str();
        return false;
    }
    const std::string bytes = ReadFile(raw);
    const size_t eol = bytes.find('\n');
    std::istringstream header(bytes.substr(0, eol));
    header >> m_width >> m_height;
    // The missing newline is tested first, since the subtraction relies on eol. A 2 x 3 picture
    // has the header "2 3\n" and 18 colour bytes: 22 - 3 - 1 = 18.
    if (eol == std::string::npos || m_width <= 0 || m_height <= 0 ||
        bytes.size() - eol - 1 != size_t(m_width) * size_t(m_height) * 3) {
        m_error = "unexpected pixel data from Pillow for " + path;
        m_width = m_height = 0;
        return false;
    }
    m_rgb.assign(bytes.begin() + long(eol + 1), bytes.end());
    m_error.clear();
    return true;
}

PngImage::Rgb PngImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Rgb();
    // Three bytes a pixel, row by row: in a picture 10 wide, (3, 2) starts at (2 * 10 + 3) * 3 =
    // 69.
    const size_t at = (size_t(y) * size_t(m_width) + size_t(x)) * 3;
    return Rgb{m_rgb[at], m_rgb[at + 1], m_rgb[at + 2]};
}

int PngImage::CountPixels(int left, int top, int right, int bottom, bool (*test)(const Rgb&)) const
{
    int n = 0;
    // Clipping matters here: Pixel gives black outside the picture, which IsDark would count.
    for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, m_width); ++x)
            if (test(Pixel(x, y))) ++n;
    return n;
}

int PngImage::CountOther(int left, int top, int right, int bottom, const Rgb& colour) const
{
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, m_width); ++x)
            if (!(Pixel(x, y) == colour)) ++n;
    return n;
}

} // namespace VexaTest
