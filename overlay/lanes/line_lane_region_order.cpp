// Equality, ordering and distances of straight lane regions side by side on
// a plate, judged at their extension nodes so that lanes compare over the
// whole image.
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>

namespace {

int Sign(int64_t v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace

// Nodes and width alone decide; flags, and with them the line type, are not compared.
bool operator==(const LineLaneRegion& a, const LineLaneRegion& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a.Pt(i) != b.Pt(i)) return false;
    return a.GetWidth() == b.GetWidth();
}

bool LineLaneRegion::operator==(const LaneRegion& other) const
{
    const auto* lane = dynamic_cast<const LineLaneRegion*>(&other);
    // The cast fails for other kinds of lane, which are then unequal. The global operator is named
    // explicitly so that the call does not resolve to this member.
    return lane && ::operator==(*this, *lane);
}

bool LineLaneRegion::operator<(const LineLaneRegion& other) const
{
    return D1Compare(this, &other) < 0;
}

bool LineLaneRegion::operator>(const LineLaneRegion& other) const
{
    return D1Compare(this, &other) > 0;
}

// A null lane sorts before a real one, and two nulls are equal.
int D1Compare(const LineLaneRegion* a, const LineLaneRegion* b)
{
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    auto compare = [](int64_t af, int64_t al, int64_t bf, int64_t bl) {
        // Both ends must lie on the same side. Lanes running from 10 to 20 and from 15 to 18
        // cross, so they compare as 0 although they are not equal.
        if (af < bf && al < bl) return -1;
        if (af > bf && al > bl) return 1;
        return 0;
    };
    if (a->IsVertical(false) && b->IsVertical(false))
        return compare(a->GetFirstNode().X(), a->GetLastNode().X(), b->GetFirstNode().X(),
                       b->GetLastNode().X());
    if (a->IsHorizontal(false) && b->IsHorizontal(false))
        return compare(a->GetFirstNode().Y(), a->GetLastNode().Y(), b->GetFirstNode().Y(),
                       b->GetLastNode().Y());
    // With mixed directions, the horizontal lane comes first.
    if (a->IsHorizontal(false)) return -1;
    if (b->IsHorizontal(false)) return 1;
    return 0;
}

int32_t D1Difference(const LineLaneRegion* a, const LineLaneRegion* b)
{
    if (a == b) return 0;
    // The largest int32 marks lanes that have no distance, either because one is null or because
    // their directions differ.
    if (!a || !b) return 0x7FFFFFFF;
    auto difference = [](int64_t af, int64_t al, int64_t bf, int64_t bl) -> int32_t {
        const int64_t dF = af - bf, dL = al - bl;
        // The end with the wider gap counts, signed by side: 10 to 20 against 15 to 40 gives -5
        // and -20, so -20. Crossing lanes give 0.
        if (af < bf && al < bl) return int32_t(std::min(dL, dF));
        if (af > bf && al > bl) return int32_t(std::max(dF, dL));
        return 0;
    };
    if (a->IsVertical(false) && b->IsVertical(false))
        return difference(a->GetFirstNode().X(), a->GetLastNode().X(), b->GetFirstNode().X(),
                          b->GetLastNode().X());
    if (a->IsHorizontal(false) && b->IsHorizontal(false))
        return difference(a->GetFirstNode().Y(), a->GetLastNode().Y(), b->GetFirstNode().Y(),
                          b->GetLastNode().Y());
    return 0x7FFFFFFF;
}

// Tells which way the nodes run along the lane's main axis: a horizontal lane from x = 80 to x =
// 20 gives -1. A lane that is neither horizontal nor vertical gives 0.
int signum(const LineLaneRegion& lane)
{
    const bool horizontal = lane.IsHorizontal(false);
    if (!horizontal && !lane.IsVertical(false)) return 0;
    auto c = [horizontal](const LineLaneRegion::Node& n) -> int64_t {
        return horizontal ? n.X() : n.Y();
    };
    int64_t d;
    if (lane.size() >= 2)
        d = c(lane.GetNode(lane.size() - 1)) - c(lane.GetNode(0));
    else
        d = c(lane.GetFirstNode()) - c(lane.GetLastNode());
    return Sign(d);
}
