// Chain codes built step by step, and the iso-level contour of a line list:
// a row-by-row merge of the boundaries of the runs inside a level window.
#include "base/progress.h"
#include "data2d/region/contour_buffer.h"
#include "image/lines/image_line_list.h"
#include "image/raw/gray_scale_raw_data.h"

#include <algorithm>
#include <vector>

using SV::T_POINT;

// ------------------------------------------------------------- ContourLogger

bool ContourLogger::Start(const T_POINT<int32_t>& point)
{
    m_start = point;
    m_steps = 0;
    m_byte = 0;
    m_bit = 0;
    m_codes.clear();
    m_codes.reserve(size_t(ContourBuffer::MaxBytes));
    return true;
}

bool ContourLogger::AddDir(ContourBuffer::DirType dir)
{
    m_byte = uint8_t(m_byte | (uint8_t(dir & 3) << m_bit));
    ++m_steps;
    m_bit += 2;
    if (m_bit == 8) {
        const uint8_t full = m_byte;
        m_byte = 0;
        m_bit = 0;
        if (m_steps > ContourBuffer::MaxSteps) return false;
        m_codes.push_back(full);
    }
    return true;
}

bool ContourLogger::End(ContourBuffer& buffer)
{
    if (m_bit != 0 && m_codes.size() < size_t(ContourBuffer::MaxBytes)) m_codes.push_back(m_byte);
    m_byte = 0;
    m_bit = 0;
    // The code's own bytes only: the reserved 65,520 stay with the logger
    // for its next code, instead of going with every code that is kept.
    buffer.SetData(m_start, m_steps, std::vector<uint8_t>(m_codes.begin(), m_codes.end()));
    m_codes.clear();
    return true;
}

// ------------------------------------------------------ the level contour

namespace {

// The boundaries of the runs of levels within [low, high] of each run
// visited: the first column inside, the first column outside.
class LevelRunArea : public GrayScaleImageRawData::LevelCalcArea
{
public:
    LevelRunArea(int32_t low, int32_t high, std::vector<int32_t>& out)
        : m_low(low), m_high(high), m_out(out)
    {
    }
    void ProcessPixel(int32_t column, int32_t, int32_t level) override
    {
        const bool in = level >= m_low && level <= m_high;
        if (in != m_inside) {
            m_out.push_back(column);
            m_inside = in;
        }
    }
    void ProcessRun(const PixelRun& run) override
    {
        int32_t x = run.column;
        bool inside = false;
        const int32_t low = m_low, high = m_high;
        run.ForEachLevel([&](int32_t level) {
            const bool in = level >= low && level <= high;
            if (in != inside) {
                m_out.push_back(x);
                inside = in;
            }
            ++x;
        });
        if (inside) m_out.push_back(x);
    }

private:
    int32_t m_low, m_high;
    std::vector<int32_t>& m_out;
    bool m_inside = false;
};

// A horizontal piece of boundary on the line y = row, from a to b; prev
// links toward the fragment's left end, next toward its right end.
struct Node
{
    int32_t a, b, row;
    int32_t prev = -1, next = -1;
};

// An open piece of boundary. Its left end exposes its a, its right end its b.
struct Fragment
{
    int32_t first, left, right;
    int64_t order; // position in the list of open fragments
    bool open = true;
};

// The open fragments by the value of an end: one small list per column of
// the traced area (kept with their capacity, so that after the first rows
// indexing takes no memory), which makes each look-up constant whatever the
// width; few fragments ever share an end value.
class EndIndex
{
public:
    void Span(int32_t low, int32_t high)
    {
        m_base = low;
        m_lists.assign(size_t(std::max(high - low + 1, 1)), {});
    }
    std::vector<int32_t>* Find(int32_t value)
    {
        if (value < m_base || value - m_base >= int32_t(m_lists.size())) Grow(value);
        return &m_lists[size_t(value - m_base)];
    }
    const std::vector<int32_t>* Find(int32_t value) const
    {
        if (value < m_base || value - m_base >= int32_t(m_lists.size())) return nullptr;
        return &m_lists[size_t(value - m_base)];
    }

private:
    // A value beyond the span (never from a run inside the area): the span
    // widened to hold it.
    void Grow(int32_t value)
    {
        const int32_t low = std::min(m_base, value);
        const int32_t high = std::max(m_base + int32_t(m_lists.size()) - 1, value);
        std::vector<std::vector<int32_t>> lists(size_t(high - low + 1));
        for (size_t i = 0; i < m_lists.size(); ++i)
            lists[size_t(m_base - low) + i] = std::move(m_lists[i]);
        m_lists = std::move(lists);
        m_base = low;
    }

    int32_t m_base = 0;
    std::vector<std::vector<int32_t>> m_lists;
};

class Tracer
{
public:
    Tracer(PolyContour& out, int32_t low, int32_t high) : m_out(out)
    {
        m_byLeft.Span(low, high);
        m_byRight.Span(low, high);
    }

    ContourError Row(int32_t row, std::vector<int32_t>& values);

private:
    int32_t NewNode(int32_t a, int32_t b, int32_t row)
    {
        if (!m_freeNodes.empty()) {
            const int32_t n = m_freeNodes.back();
            m_freeNodes.pop_back();
            m_nodes[size_t(n)] = Node{a, b, row};
            return n;
        }
        m_nodes.push_back(Node{a, b, row});
        return int32_t(m_nodes.size() - 1);
    }
    void Index(int32_t f)
    {
        m_byLeft.Find(m_nodes[size_t(m_frags[size_t(f)].left)].a)->push_back(f);
        m_byRight.Find(m_nodes[size_t(m_frags[size_t(f)].right)].b)->push_back(f);
    }
    static void Unlist(EndIndex& index, int32_t value, int32_t f)
    {
        std::vector<int32_t>* v = index.Find(value);
        v->erase(std::remove(v->begin(), v->end(), f), v->end());
    }
    void Unindex(int32_t f)
    {
        Unlist(m_byLeft, m_nodes[size_t(m_frags[size_t(f)].left)].a, f);
        Unlist(m_byRight, m_nodes[size_t(m_frags[size_t(f)].right)].b, f);
    }
    // The open fragment of lowest order in the index under value, after
    // the given order; -1 for none.
    int32_t FirstAt(const EndIndex& index, int32_t value, int64_t after) const
    {
        const std::vector<int32_t>* at = index.Find(value);
        if (!at) return -1;
        int32_t best = -1;
        for (int32_t f : *at)
            if (m_frags[size_t(f)].order > after &&
                (best < 0 || m_frags[size_t(f)].order < m_frags[size_t(best)].order))
                best = f;
        return best;
    }
    int32_t Earlier(int32_t x, int32_t y) const
    {
        if (x < 0) return y;
        if (y < 0) return x;
        return m_frags[size_t(x)].order < m_frags[size_t(y)].order ? x : y;
    }
    bool Close(int32_t f);
    void Merge(int32_t f, int32_t g, bool rightAttached, bool gLeft);

    PolyContour& m_out;
    std::vector<Node> m_nodes;
    std::vector<Fragment> m_frags;
    std::vector<int32_t> m_openList; // open fragments in list order
    EndIndex m_byLeft, m_byRight;
    ContourLogger m_logger; // one code's storage for every contour closed
    // The nodes of closed contours, used again: the nodes in use stay those
    // of the open fragments, not of every boundary traced.
    std::vector<int32_t> m_freeNodes;
    int64_t m_nextOrder = 0;

public:
    // The values of the open fragments' ends, added to a row's values.
    void AddOpenEnds(std::vector<int32_t>& values)
    {
        for (int32_t f : m_openList) {
            if (!m_frags[size_t(f)].open) continue;
            values.push_back(m_nodes[size_t(m_frags[size_t(f)].left)].a);
            values.push_back(m_nodes[size_t(m_frags[size_t(f)].right)].b);
        }
    }
    void Compact()
    {
        m_openList.erase(std::remove_if(m_openList.begin(), m_openList.end(),
                                        [&](int32_t f) { return !m_frags[size_t(f)].open; }),
                         m_openList.end());
    }
};

bool Tracer::Close(int32_t f)
{
    Fragment& F = m_frags[size_t(f)];
    // The cycle: from the first node toward the left end, across to the
    // right end, back along the right side.
    m_nodes[size_t(F.left)].prev = F.right;
    ContourLogger& logger = m_logger;
    const Node& first = m_nodes[size_t(F.first)];
    logger.Start(T_POINT<int32_t>(first.b, first.row));
    int32_t x = first.b, y = first.row;
    int32_t n = F.first;
    bool ok = true;
    const size_t freed = m_freeNodes.size();
    do {
        m_freeNodes.push_back(n);
        const Node& node = m_nodes[size_t(n)];
        while (ok && x != node.a) {
            const bool left = node.a < x;
            ok = logger.AddDir(left ? ContourBuffer::DIR_LEFT : ContourBuffer::DIR_RIGHT);
            x += left ? -1 : 1;
        }
        const int32_t next = node.prev;
        if (next < 0) {
            ok = false;
            break;
        }
        const int32_t row = m_nodes[size_t(next)].row;
        while (ok && y != row) {
            const bool down = row > y;
            ok = logger.AddDir(down ? ContourBuffer::DIR_DOWN : ContourBuffer::DIR_UP);
            y += down ? 1 : -1;
        }
        n = next;
    } while (ok && n != F.first);
    Unindex(f);
    F.open = false;
    if (!ok || !logger.IsValid()) {
        m_freeNodes.resize(freed);
        return false;
    }
    ContourBuffer code;
    logger.End(code);
    m_out.Append(code);
    return true;
}

void Tracer::Merge(int32_t f, int32_t g, bool rightAttached, bool gLeft)
{
    Fragment& F = m_frags[size_t(f)];
    Fragment& G = m_frags[size_t(g)];
    Unindex(g);
    G.open = false;
    auto reverse = [&](int32_t from) {
        // Reverses the chain that starts at from (one end) with a and b swapped.
        for (int32_t n = from; n >= 0;) {
            Node& node = m_nodes[size_t(n)];
            std::swap(node.a, node.b);
            std::swap(node.prev, node.next);
            n = node.prev; // the old next
        }
    };
    if (rightAttached && gLeft) {
        // G follows F's right end.
        m_nodes[size_t(F.right)].next = G.left;
        m_nodes[size_t(G.left)].prev = F.right;
        F.right = G.right;
    } else if (!rightAttached && gLeft) {
        // G reversed, before F's left end; F's left end is G's former right end.
        const int32_t oldRight = G.right;
        reverse(G.left);
        m_nodes[size_t(G.left)].next = F.left;
        m_nodes[size_t(F.left)].prev = G.left;
        F.left = oldRight;
    } else if (rightAttached && !gLeft) {
        // G reversed, after F's right end; F's right end is G's former left end.
        const int32_t oldLeft = G.left;
        reverse(G.left);
        m_nodes[size_t(F.right)].next = G.right;
        m_nodes[size_t(G.right)].prev = F.right;
        F.right = oldLeft;
    } else {
        // G precedes F's left end.
        m_nodes[size_t(G.right)].next = F.left;
        m_nodes[size_t(F.left)].prev = G.right;
        F.left = G.left;
    }
}

ContourError Tracer::Row(int32_t row, std::vector<int32_t>& values)
{
    AddOpenEnds(values);
    std::sort(values.begin(), values.end());
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        const int32_t p = values[i], q = values[i + 1];
        // The first fragment in list order with an end at p or q.
        int32_t f = -1;
        for (int32_t c : {FirstAt(m_byLeft, q, -1), FirstAt(m_byRight, q, -1),
                          FirstAt(m_byLeft, p, -1), FirstAt(m_byRight, p, -1)})
            f = Earlier(f, c);
        if (f < 0) {
            m_frags.push_back(Fragment{0, 0, 0, m_nextOrder++});
            const int32_t nf = int32_t(m_frags.size() - 1);
            const int32_t n = NewNode(p, q, row);
            m_frags[size_t(nf)].first = m_frags[size_t(nf)].left = m_frags[size_t(nf)].right = n;
            Index(nf);
            m_openList.push_back(nf);
            continue;
        }
        Unindex(f);
        Fragment& F = m_frags[size_t(f)];
        const int32_t la = m_nodes[size_t(F.left)].a, rb = m_nodes[size_t(F.right)].b;
        // Tested in order: (1) left a = q, (2) right b = q, (3) left a = p,
        // (4) right b = p.
        const int kind = la == q ? 1 : rb == q ? 2 : la == p ? 3 : 4;
        const bool right = kind == 2 || kind == 4;
        const int32_t v = kind <= 2 ? p : q;
        if (!right) {
            const int32_t n = kind == 1 ? NewNode(p, q, row) : NewNode(q, p, row);
            m_nodes[size_t(n)].next = F.left;
            m_nodes[size_t(F.left)].prev = n;
            F.left = n;
        } else {
            const int32_t n = kind == 2 ? NewNode(q, p, row) : NewNode(p, q, row);
            m_nodes[size_t(n)].prev = F.right;
            m_nodes[size_t(F.right)].next = n;
            F.right = n;
        }
        if (p == q) {
            Index(f);
            continue;
        }
        const int32_t other = right ? m_nodes[size_t(F.left)].a : m_nodes[size_t(F.right)].b;
        if (other == v) {
            if (!Close(f)) return CONTOUR_TOO_LONG;
            continue;
        }
        const int64_t order = F.order;
        const int32_t gl = FirstAt(m_byLeft, v, order), gr = FirstAt(m_byRight, v, order);
        const int32_t g = Earlier(gl, gr);
        if (g >= 0) Merge(f, g, right, g == gl);
        Index(f);
    }
    Compact();
    return CONTOUR_OK;
}

} // namespace

ContourError PolyContour::GetContourByLevels(const GrayScaleImageRawData& raw,
                                             const ImageLineList& list, int32_t low, int32_t high,
                                             XProgress* progress)
{
    Clear();
    const int count = list.GetCount();
    int i = 0;
    while (i < count && list[i].GetY() < 0)
        ++i;
    if (i >= count) return CONTOUR_OK;
    // Every boundary value lies between the first column and one past the
    // last of the list's segments.
    int32_t firstColumn = list[i].GetXs(), pastColumn = list[i].GetXe() + 1;
    for (int k = i; k < count; ++k) {
        firstColumn = std::min(firstColumn, list[k].GetXs());
        pastColumn = std::max(pastColumn, list[k].GetXe() + 1);
    }
    Tracer tracer(*this, firstColumn, pastColumn);
    std::vector<int32_t> values;
    int32_t row = list[i].GetY();
    const int32_t lastRow = list[count - 1].GetY();
    while (row <= lastRow + 1) {
        values.clear();
        if (i < count && list[i].GetY() == row) {
            if (progress && !progress->SetValue(i)) return CONTOUR_OK;
            ImageLineList rowList;
            while (i < count && list[i].GetY() == row)
                rowList.AddLine(list[i++]);
            LevelRunArea area(low, high, values);
            area.SetLineList(rowList);
            if (!raw.ProcessCalcArea(area)) {
                Clear();
                return CONTOUR_READ;
            }
        }
        const ContourError e = tracer.Row(row, values);
        if (e != CONTOUR_OK) {
            Clear();
            return e;
        }
        // Rows after a gap in the list are handled in turn, each with its own values.
        ++row;
        while (i < count && list[i].GetY() < row)
            ++i;
    }
    return CONTOUR_OK;
}
