/*
 * Walks the pixel edges around the area near a seed's level and records the walk as a chain code
 * of unit steps. Create picks the pixel type and checks the line length, and the constructor
 * settles whether levels are read turned round. FindContour takes the seed's level, looks ring by
 * ring for an outside pixel and follows the edge from there, corner by corner, until it closes.
 * PixelReader answers the inside test with the seed level fixed for one trace. IsDarkerThanAround
 * reads levels the same way but traces nothing.
 */
#include "data2d/region/contour_finder.h"

#include "image/access/image_file_access.h"
#include "image/access/image_format_info.h"
#include "image/display/activity_look_up.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/pixel_types.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using SV::T_POINT;
using LPoint = T_POINT<int32_t>;

ContourFinder::~ContourFinder() = default;

namespace {

// The raw data's format: its own file access's, else the image's.
const ImageFormatInfo* FormatOf(const GrayScaleData& image)
{
    if (const auto raw = image.GetImageRawData())
        if (const auto& access = raw->GetFileAccess()) return &access->GetFormatInfo();
    if (const auto& access = image.GetFileAccess()) return &access->GetFormatInfo();
    return nullptr;
}

// The image's lines as pixels of T, read one or two pixels at a time: each
// read fetches its line anew, so that no line pointer is kept across
// another fetch (accesses that build lines in one buffer reuse it).
template <class T> class PixelReader
{
public:
    PixelReader(const ImageRawAccess& access, int32_t seedLevel, int32_t delta, int32_t flip)
        : m_access(access), m_width(access.getWidth()), m_height(access.getHeight()),
          m_level(seedLevel), m_delta(delta), m_flip(flip)
    {
    }

    // The row must lie in the image and T must match the stored pixels, because the cast checks
    // neither.
    const T* Line(int32_t y) const { return static_cast<const T*>(m_access.getLine(y)); }
    // With a delta of 0 or more, only lower levels can be outside: for seed level 100 and delta
    // 10, level 90 is inside, 89 is outside and 200 is inside.
    bool Inside(int32_t v) const { return m_level - v <= m_delta; }
    int32_t Level(const T& p) const { return LevelOf(p, m_flip); }
    static int32_t LevelOf(const T& p, int32_t flip)
    {
        const int32_t v = int32_t(GetGrayValue(p));
        // A flip of 255 turns a stored 40 into 215; a flip of -1 leaves it at 40.
        return flip >= 0 ? flip - v : v;
    }

    // Whether the pixels (x0, y) and (x1, y) are inside; pixels beyond the
    // image are outside. False when the line cannot be read.
    bool Pair(int32_t y, int32_t x0, int32_t x1, bool& in0, bool& in1) const
    {
        in0 = in1 = false;
        // A row beyond the image is a valid answer and not a read error, so a trace can run along
        // the image border.
        if (y < 0 || y >= m_height) return true;
        const bool need0 = x0 >= 0 && x0 < m_width;
        const bool need1 = x1 >= 0 && x1 < m_width;
        if (!need0 && !need1) return true;
        const T* line = Line(y);
        if (!line) return false;
        if (need0) in0 = Inside(Level(line[x0]));
        if (need1) in1 = Inside(Level(line[x1]));
        return true;
    }

private:
    const ImageRawAccess& m_access;
    int32_t m_width;
    int32_t m_height;
    int32_t m_level;
    int32_t m_delta;
    int32_t m_flip;
};

} // namespace

template <class T> ContourFinderImp<T>::ContourFinderImp(const GrayScaleData& image)
{
    if (const auto raw = image.GetImageRawData()) {
        if (const auto access = raw->GetRawAccess()) m_access = access.get();
        // Read inverted: the measured values fall as the stored levels rise.
        const SmartActivityLookUp& table = raw->GetActivityLookUp();
        const int32_t n = table.GetCount();
        // Only the two ends of the table are compared. With 65,536 entries the flip is 65,535, so
        // the highest stored level reads as 0.
        if (n > 1 && table[int32_t(0)] > table[n - 1]) m_flip = n - 1;
    }
    // Both shared references end here; the image keeps the access alive.
}

template <class T> ContourFinderImp<T>::~ContourFinderImp() = default;

template <class T> bool ContourFinderImp<T>::FindContour(ContourData& request)
{
    if (!m_access) return false;
    request.status = 0;
    const int32_t w = m_access->getWidth(), h = m_access->getHeight();
    const int32_t px = request.x, py = request.y;
    const T* seedLine = px >= 0 && py >= 0 && px < w && py < h
                            ? static_cast<const T*>(m_access->getLine(py))
                            : nullptr;
    if (!seedLine) {
        request.status = 1;
        return false;
    }
    const int32_t level = PixelReader<T>::LevelOf(seedLine[px], m_flip);
    // From level 0 with a delta of 0 or more, each level of 0 or above would count as inside, so
    // the rings could find no edge.
    if (level == 0) {
        request.status = 1;
        return false;
    }
    const PixelReader<T> pixels(*m_access, level, request.delta, m_flip);

    // The first outside pixel on the city-block rings around the seed.
    bool found = false;
    int32_t fx = 0, fy = 0;
    // The rings grow by one, so when a pixel is found all nearer pixels in the image were inside.
    // Its neighbour towards the seed is therefore inside, which the choice of the first step below
    // relies on.
    for (int32_t r = 1; r <= MaxRings && !found; ++r) {
        bool tested = false;
        for (int32_t y = std::max(0, py - r); y <= std::min(h - 1, py + r) && !found; ++y) {
            // A ring meets each row in at most two pixels. For seed (10, 10) and r = 2, row 8
            // gives x = 10 twice, row 9 gives 9 and 11, and row 10 gives 8 and 12.
            const int32_t dx = r - std::abs(y - py);
            const int32_t xs[2] = {px - dx, px + dx};
            const T* line = nullptr;
            for (int32_t x : xs) {
                if (x < 0 || x >= w) continue;
                if (!line) line = static_cast<const T*>(m_access->getLine(y));
                if (!line) {
                    request.status = 1;
                    return false;
                }
                tested = true;
                if (!pixels.Inside(pixels.Level(line[x]))) {
                    found = true;
                    fx = x;
                    fy = y;
                    break;
                }
            }
        }
        // A ring wholly beyond the image means that all larger ones are too. An image with no
        // outside pixel of its own thus ends as not found, as the border itself is not tested
        // here.
        if (!tested) break;
    }
    if (!found) {
        request.status = 1;
        return false;
    }

    // The first step runs along an edge of the found pixel, that pixel on
    // its right and the inside on its left.
    LPoint corner;
    int dir;
    // Each case takes the edge that faces the seed. For seed (10, 10) and found pixel (12, 10) the
    // trace starts at corner (12, 11) going up, with (11, 10) on its left and (12, 10) on its
    // right.
    if (fy <= py && fx > px) {
        corner = LPoint(fx, fy + 1);
        dir = ContourBuffer::DIR_UP;
    } else if (fy == py) {
        corner = LPoint(fx + 1, fy);
        dir = ContourBuffer::DIR_DOWN;
    } else if (fy < py) {
        corner = LPoint(fx + 1, fy + 1);
        dir = ContourBuffer::DIR_LEFT;
    } else if (fx < px) {
        corner = LPoint(fx + 1, fy);
        dir = ContourBuffer::DIR_DOWN;
    } else {
        corner = LPoint(fx, fy);
        dir = ContourBuffer::DIR_RIGHT;
    }
    const LPoint start = corner;
    const int firstDir = dir;

    ContourLogger logger;
    if (!logger.Start(start)) {
        request.status = 3;
        return false;
    }
    // These limits cover corners, not pixels.
    int32_t minX = start.X(), maxX = start.X(), minY = start.Y(), maxY = start.Y();
    // Indexed by direction: 0 up, 1 right, 2 down, 3 left, with y growing downwards. Adding 1
    // modulo 4 turns right and adding 3 turns left.
    static const int kDx[4] = {0, 1, 0, -1};
    static const int kDy[4] = {-1, 0, 1, 0};
    for (;;) {
        // A refused step leaves the loop with the outline still open; the IsValid test after the
        // loop tells this exit from a closed outline.
        if (!logger.AddDir(ContourBuffer::DirType(dir))) break;
        const int32_t x = corner.X() + kDx[dir], y = corner.Y() + kDy[dir];
        corner = LPoint(x, y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        // The pixels ahead: on the inside's side (left) and the other.
        bool left = false, right = false, ok = true;
        // The corner has already moved, so (x, y) is the new one. Going up or down, both pixels
        // ahead share a row and one read serves; going left or right they lie in two rows, and -1
        // stands for the second pixel not wanted.
        switch (dir) {
        case ContourBuffer::DIR_UP:
            ok = pixels.Pair(y - 1, x - 1, x, left, right);
            break;
        case ContourBuffer::DIR_RIGHT: {
            bool unused = false;
            ok = pixels.Pair(y - 1, x, -1, left, unused) && pixels.Pair(y, x, -1, right, unused);
            break;
        }
        case ContourBuffer::DIR_DOWN:
            ok = pixels.Pair(y, x, x - 1, left, right);
            break;
        default: {
            bool unused = false;
            ok = pixels.Pair(y, x - 1, -1, left, unused) &&
                 pixels.Pair(y - 1, x - 1, -1, right, unused);
            break;
        }
        }
        if (!ok) {
            request.status = 1;
            return false;
        }
        // The left pixel decides first: if it is outside the trace turns left even when the right
        // one is inside, which keeps diagonal neighbours apart. Heading up (0), left outside gives
        // 3, both inside gives 1, and only the left inside goes straight on.
        if (!left)
            dir = (dir + 3) % 4;
        else if (right)
            dir = (dir + 1) % 4;
        // Back at the start heading the first way: the outline is closed.
        if (corner == start && dir == firstDir) break;
    }
    if (!logger.IsValid()) {
        request.status = 2;
    } else if (!logger.End(request.contour)) {
        request.status = 3;
    } else {
        // The rectangle ends one past the last corner. A single pixel (10, 10) has corners 10 to
        // 11 both ways and gets (10, 10, 12, 12).
        request.bounds = SV::T_RECTANGLE<int32_t>(minX, minY, maxX + 1, maxY + 1);
    }
    return request.status == 0;
}

template <class T>
bool ContourFinderImp<T>::IsDarkerThanAround(int32_t px, int32_t py, int32_t delta) const
{
    if (!m_access) return false;
    const int32_t w = m_access->getWidth(), h = m_access->getHeight();
    if (px < 0 || py < 0 || px >= w || py >= h) return false;
    const T* seedLine = static_cast<const T*>(m_access->getLine(py));
    if (!seedLine) return false;
    const int32_t level = PixelReader<T>::LevelOf(seedLine[px], m_flip);
    // A negative delta counts as 0, so a seed equal to its surroundings does not pass as darker.
    const int32_t margin = std::max<int32_t>(delta, 0);
    for (const int32_t r : {16, 32}) {
        std::vector<int32_t> ring;
        for (int32_t y = py - r; y <= py + r; ++y) {
            if (y < 0 || y >= h) continue;
            const T* line = static_cast<const T*>(m_access->getLine(y));
            if (!line) return false;
            const bool edge = y == py - r || y == py + r;
            // The top and bottom rows are taken whole, the rows between only at their two ends,
            // reached by one jump of 2r. A full ring of radius 16 gives 2 * 33 + 31 * 2 = 128
            // levels.
            for (int32_t x = px - r; x <= px + r; x += edge ? 1 : 2 * r)
                if (x >= 0 && x < w) ring.push_back(PixelReader<T>::LevelOf(line[x], m_flip));
        }
        // Fewer than 8 levels within the image are too few to judge by, and one such ring makes
        // the whole answer false.
        if (ring.size() < 8) return false;
        const auto middle = ring.begin() + std::ptrdiff_t(ring.size() / 2);
        // Only the middle element has to be in its sorted place; for 128 levels that is index 64,
        // the upper of the two middle ones.
        std::nth_element(ring.begin(), middle, ring.end());
        if (*middle - level <= margin) return false;
    }
    return true;
}

// The member templates are defined in this source file, so the types Create uses are instantiated
// here; a new pixel type needs its own line.
template class ContourFinderImp<unsigned char>;
template class ContourFinderImp<unsigned short>;
template class ContourFinderImp<BYTE_RGB>;
template class ContourFinderImp<USHORT_RGB>;

ContourFinder* ContourFinder::Create(const GrayScaleData& image)
{
    const auto raw = image.GetImageRawData();
    const ImageFormatInfo* format = FormatOf(image);
    if (!raw || !raw->GetRawAccess() || !format) return nullptr;
    const ImageRawAccess& access = *raw->GetRawAccess();
    size_t pixel = 0;
    ContourFinder* finder = nullptr;
    const short photometric = format->GetPhotometric();
    // Both grey photometric values take the same path, because the constructor derives the turning
    // of levels from the activity table.
    if (photometric == 0 || photometric == 1) {
        if (format->GetBytesPerPixel() == 1) {
            pixel = sizeof(unsigned char);
            finder = new ContourFinderImp<unsigned char>(image);
        } else if (format->GetBytesPerPixel() == 2) {
            pixel = sizeof(unsigned short);
            finder = new ContourFinderImp<unsigned short>(image);
        }
    } else if (photometric == 2) {
        if (format->GetBytesPerSample() == 1) {
            pixel = sizeof(BYTE_RGB);
            finder = new ContourFinderImp<BYTE_RGB>(image);
        } else if (format->GetBytesPerSample() == 2) {
            pixel = sizeof(USHORT_RGB);
            finder = new ContourFinderImp<USHORT_RGB>(image);
        }
    }
    // Lines shorter than the pixel type would be read beyond their end.
    if (finder && uint64_t(access.getLineSize()) < uint64_t(pixel) * uint64_t(access.getWidth())) {
        delete finder;
        finder = nullptr;
    }
    return finder;
}
