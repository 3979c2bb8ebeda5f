#pragma once
// LineLaneRegion: the lane shape of the 1D evaluations, a band of constant
// half-width around a centre polyline. Its nodes carry, besides their image
// coordinates, their position along the lane in profile samples.
//
// The centre polyline runs first node -> nodes -> last node: the first and
// last nodes extend it out to a bound around the image, and every walk along
// the lane (positions, intersections, distances) uses this extended line.
// The band corners and the drawing of polygon lanes use the nodes alone. The
// start and end nodes are where the centre line crosses the image's front
// edges; their positions are the lane's start and end positions.
//
// Geometry (line_lane_region.cpp), editing (line_lane_region_edit.cpp), hit
// tests and drawing (line_lane_region_draw.cpp) and ordering
// (line_lane_region_order.cpp) are one class.

#include "overlay/lanes/lane_region.h"

#include <cstdint>
#include <memory>
#include <vector>

class DRectangle;
class XLoader;
class XLoadList;

// Modes of SetExtent(mode, rect).
enum D1OV_SE : int
{
    D1OV_SE_NODES = 1,  // first and last nodes take node 0 and the last node
    D1OV_SE_EXTENT = 3, // the virtual SetExtent with the rectangle
};

class LineLaneRegion : public LaneRegion
{
public:
    // A handle on shared node data {x, y, position}; changed only after
    // making its data its own.
    class Node
    {
    public:
        Node();
        explicit Node(const SV::T_POINT<int32_t>& point);
        Node(const SV::T_POINT<int32_t>& point, int32_t position);
        Node(const Node&) = default;
        Node(Node&&) noexcept = default;
        Node& operator=(const Node&) = default;
        Node& operator=(Node&&) noexcept = default;

        // x, y and position all equal.
        bool operator==(const Node& other) const;
        bool operator!=(const Node& other) const { return !(*this == other); }

        const SV::T_POINT<int32_t>& Pt() const { return m_data->point; }
        SV::T_POINT<int32_t>& Pt() { return Unique().point; }
        int32_t X() const { return m_data->point.X(); }
        int32_t& X() { return Unique().point.X(); }
        int32_t Y() const { return m_data->point.Y(); }
        int32_t& Y() { return Unique().point.Y(); }
        int32_t Pos() const { return m_data->position; }
        int32_t& Pos() { return Unique().position; }
        // Changes only when the value differs, so equal values stay shared.
        void SetPt(const SV::T_POINT<int32_t>& point);
        void SetPos(int32_t position);
        bool Shares(const Node& other) const { return m_data == other.m_data; }

        void Translate(const LinXForm& xform);
        // One pair of 32-bit values (the point), then the 32-bit position.
        bool Read(XLoader* loader);
        bool Write(XLoader* loader) const;

    private:
        struct NodeData
        {
            SV::T_POINT<int32_t> point;
            int32_t position = 0;
        };
        NodeData& Unique();

        std::shared_ptr<NodeData> m_data;
    };

    class LineData : public LaneRegion::Data
    {
    public:
        LineData() { m_type = LANE_POLYGON; }
        LineData(const LineData&) = default;
        LineData& operator=(const LineData&) = default;
        ~LineData() override;
        Data* clone() const override;
        // Nodes with their positions, the front nodes and every other field.
        bool Equals(const Data& other) const override;

        short m_frontFlag = 0;
        double m_width = 1.0;
        DPoint m_direction;
        std::vector<Node> m_nodes;
        Node m_first;
        Node m_last;
        Node m_start;
        Node m_end;
        double m_rfStart = 1e100;
        double m_rfFront = 1e100;
        int32_t m_rfLength = 0;
        short m_version = 699;
    };

    using const_iterator = std::vector<Node>::const_iterator;

    LineLaneRegion();
    // Nodes start (position 0) and end (position: their distance, rounded);
    // the first and start nodes share node 0, the last and end nodes node 1.
    LineLaneRegion(const SV::T_POINT<int32_t>& start, const SV::T_POINT<int32_t>& end, double width,
                   double maxPixelValue, short type);
    LineLaneRegion(const LineLaneRegion& other) = default;
    // Shares the data of a straight lane region; any other gives a new lane.
    explicit LineLaneRegion(const LaneRegion& other);
    LineLaneRegion& operator=(const LineLaneRegion& other) = default;
    ~LineLaneRegion() override;

    // --- LaneRegion ------------------------------------------------------
    LaneRegion* Clone() const override;
    double GetWidth() const override;
    void SetWidth(double width) override;
    void Reverse() override;
    bool IsNear(const SV::T_POINT<int32_t>& point,
                const SV::T_SIZE<int32_t>& tolerance) const override;
    bool IsInBetween(const SV::T_POINT<int32_t>& point, int32_t from, int32_t to) const override;
    bool IsCutting(const SV::T_RECTANGLE<int32_t>& rect) const override;
    bool IsOver(const LaneRegion& other) const override;
    bool Is(short code) const override;
    bool IsVertical(bool geometric) const override;
    bool IsHorizontal(bool geometric) const override;
    bool IsRelPosInsideRect(const SV::T_RECTANGLE<int32_t>& rect, double rel) const override;
    double GetAbsStartPos() const override;
    double GetAbsEndPos() const override;
    bool PtToRel(const DPoint& point, double& rel) const override;
    int32_t InitLength(ProfileCalculator* calculator) override;
    int32_t RelLength() const override;
    double GetMaxValue() const override;
    void Translate(const LinXForm& xform) override;
    // The bound (the image inflated by half its size) and the front nodes.
    void SetExtent(const SV::T_RECTANGLE<int32_t>& image, const DEllipse* ellipse) override;
    // Same nodes (points, not positions) and the same half-width; false for
    // any region that is no straight lane region.
    bool operator==(const LaneRegion& other) const override;
    void Draw(XOutput& output, const SV::Pen& pen, short flags) const override;
    // The smallest rectangle holding every band corner.
    SV::T_RECTANGLE<int32_t> UnionRect() const override;

    // --- Added slots -----------------------------------------------------
    // False for straight lanes (types 2 and 3); the arguments are not used.
    virtual bool CanAddPoint(int index, int32_t position) const;
    // Smallest distance to the lines of the extended polyline's segments.
    virtual double Distance(const SV::T_POINT<int32_t>& point) const;
    // 0xFFFF000A when the point lies on the lane between the positions, else 0.
    virtual int32_t Check(const SV::T_POINT<int32_t>& point, int32_t from, int32_t to) const;
    // (i << 16) | 9 on node i, (i << 16) | 10 in the band of segment i,
    // 0xFFFF0000 for nothing.
    virtual int32_t Check(const SV::T_POINT<int32_t>& point,
                          const SV::T_SIZE<int32_t>& tolerance) const;
    // The first crossing of this lane's extended polyline with the other's.
    virtual bool Intersect(const LineLaneRegion& other, DPoint& point, double& rel) const;

    // --- Nodes -----------------------------------------------------------
    size_t size() const { return D()->m_nodes.size(); }
    const_iterator begin() const { return D()->m_nodes.begin(); }
    const_iterator end() const { return D()->m_nodes.end(); }
    const Node& GetNode(size_t index) const { return D()->m_nodes[index]; }
    SV::T_POINT<int32_t> Pt(size_t index) const { return GetNode(index).Pt(); }
    int32_t X(size_t index) const { return GetNode(index).X(); }
    int32_t Y(size_t index) const { return GetNode(index).Y(); }
    int32_t Pos(size_t index) const { return GetNode(index).Pos(); }
    SV::T_POINT<int32_t>& Pt(size_t index) { return UniqueNode(index).Pt(); }
    int32_t& X(size_t index) { return UniqueNode(index).X(); }
    int32_t& Y(size_t index) { return UniqueNode(index).Y(); }
    int32_t& Pos(size_t index) { return UniqueNode(index).Pos(); }

    const Node& GetFirstNode() const { return D()->m_first; }
    const Node& GetLastNode() const { return D()->m_last; }
    const Node& GetStartNode() const { return D()->m_start; }
    const Node& GetEndNode() const { return D()->m_end; }
    void SetFirstNode(const Node& node) { UD()->m_first = node; }
    void SetLastNode(const Node& node) { UD()->m_last = node; }
    void SetStartNode(const Node& node) { UD()->m_start = node; }
    void SetEndNode(const Node& node) { UD()->m_end = node; }

    const DPoint& GetDirection() const { return D()->m_direction; }
    void SetDirection(const DPoint& direction) { UD()->m_direction = direction; }
    short GetVersion() const { return D()->m_version; }
    void SetVersion(short version) { UD()->m_version = version; }
    short GetFrontFlag() const { return D()->m_frontFlag; }
    bool IsPolygon() const;

    // --- Positions and lengths ---------------------------------------------
    // Types 2 and 3: node 1's position + 1; 1, 4, 5: the last node's + 1.
    int32_t GetLength() const;
    // max(|dx|, |dy|) from the start to the end node, + 1.
    int32_t GetExtLength() const;
    // RelToAbs of the node's position, truncated.
    int32_t Abs(size_t index) const;

    // --- Points and positions ---------------------------------------------
    bool RelToPt(double rel, DPoint& point) const;
    bool AbsToPt(double abs, DPoint& point) const;
    bool LineToRel(const DPoint& p1, const DPoint& p2, double& rel) const;
    bool LineToPt(const DPoint& p1, const DPoint& p2, DPoint& point) const;
    bool LineToAbs(const DPoint& p1, const DPoint& p2, double& abs) const;
    bool ArcToAbs(const DPoint& p1, const DPoint& p2, const DPoint& p3, double& abs) const;
    // The insertion index of a position; -1 without an answer.
    int RelToSeg(double rel) const;
    int AbsToSeg(double abs) const;
    // The index at which the point would be inserted as a node (vertical and
    // horizontal lanes by type; -1 for others).
    int PtToSeg(const DPoint& point) const;
    // The cross line of the lane at a position, reaching extra beyond the band.
    bool RelToLine(double rel, DPoint& p1, DPoint& p2, bool upper, double extra) const;
    // The cross line at node segment (atEnd: node segment + 1).
    bool SegToLine(int segment, SV::T_POINT<int32_t>& p1, SV::T_POINT<int32_t>& p2, double extra,
                   bool atEnd) const;
    int GetSurroundingSeg(const SV::T_POINT<int32_t>& point, int tolerance) const;
    // Some node has exactly this point.
    bool Search(const SV::T_POINT<int32_t>& point) const;

    // --- Intersections -----------------------------------------------------
    // Vertical and horizontal lanes by type only.
    bool IntersectLine(const DPoint& p1, const DPoint& p2, DPoint& point, double& rel) const;
    bool IntersectCircle(const DPoint& centre, double radius, DPoint& point, double& rel) const;
    // Where the lane crosses the arc through the three points: of the
    // circle's crossings the one on the arc's side, that of p2.
    bool IntersectArc(const DPoint& p1, const DPoint& p2, const DPoint& p3, DPoint& point,
                      double& rel) const;

    // --- Rf scale of TLC lanes ------------------------------------------
    double RFStart() const { return D()->m_rfStart; }
    double RFFront() const { return D()->m_rfFront; }
    int32_t RFLength() const { return D()->m_rfLength; }
    int32_t& RFLength() { return UD()->m_rfLength; }
    void SetRFStartFront(double start, double front);
    // Where the line crosses this lane; 1e100 without a line or a crossing.
    void SetRFStart(const LineLaneRegion* line);
    void SetRFFront(const LineLaneRegion* line);
    double RelToRF(double rel) const;
    double RFToRel(double rf) const;

    // --- Storage ---------------------------------------------------------
    // The record of one loader-link entry: 1 on success, 0 at the first
    // failing item.
    int Read(XLoader* loader, void* user);
    int Write(XLoader* loader, void* user) const;
    // The extension block alone (version, flags).
    int ReadEx(XLoader* loader);
    int WriteEx(XLoader* loader) const;

    // --- Editing ---------------------------------------------------------
    // Node index gets the point; positions are not recomputed.
    void SetPoint(unsigned index, const SV::T_POINT<int32_t>& point);
    // Inserts before index (the node count appends), then InitLength.
    void AddPoint(const SV::T_POINT<int32_t>& point, unsigned index);
    void RemovePoint(unsigned index);
    // Polygon lanes become 5 (horizontal), 4 (vertical) or 1 by their geometry.
    void InitType();
    // Quadratic fit of y over x (x over y) with five nodes or more, then
    // RemoveDistBelow(1.0); whether the lane is then horizontal (vertical).
    bool MakeHorizontal(bool unused = false);
    bool MakeVertical(bool unused = false);
    bool ApproximatePoints();
    // Removes inner nodes closer than threshold to the line through their
    // neighbours, then InitLength.
    void RemoveDistBelow(double threshold);
    bool Merge(const LineLaneRegion& other);
    // Maps every node from the old rectangle onto the new one.
    void Resize(const SV::T_RECTANGLE<int32_t>& newRect, const SV::T_RECTANGLE<int32_t>& oldRect);
    bool ExpandToEdge(const SV::T_RECTANGLE<int32_t>& image);
    bool ExpandToEdge(const std::vector<SV::T_POINT<int32_t>>& polygon);
    bool ExpandSegment(int moved, int other, const std::vector<SV::T_POINT<int32_t>>& polygon);
    void SetExtent(D1OV_SE mode, const SV::T_RECTANGLE<int32_t>& image);

    // --- Hit tests and drawing -------------------------------------------
    // Segment index clipped to the rectangle lies inside it.
    bool IsInsideSeg(const SV::T_RECTANGLE<int32_t>& rect, int segment) const;
    // The four band corners of a segment.
    void GetVertices(int segment, SV::T_POINT<int32_t>& c1, SV::T_POINT<int32_t>& c2,
                     SV::T_POINT<int32_t>& c3, SV::T_POINT<int32_t>& c4) const;
    // The cross line of half-length width at node index.
    void GetLine(int node, SV::T_POINT<int32_t>& p1, SV::T_POINT<int32_t>& p2, int step) const;
    SV::T_RECTANGLE<int32_t> GetRectangle(int segment, bool ordered) const;
    void DrawMarker(XOutput& output, const SV::Pen& pen) const;

    // --- Ordering ----------------------------------------------------------
    bool operator<(const LineLaneRegion& other) const;
    bool operator>(const LineLaneRegion& other) const;

protected:
    explicit LineLaneRegion(std::shared_ptr<LineData> data);

    const LineData* D() const { return static_cast<const LineData*>(_data()); }
    LineData* UD() { return static_cast<LineData*>(_uniquedata()); }
    Node& UniqueNode(size_t index) { return UD()->m_nodes[index]; }

    // The point lies in the band of the segment widened by tolerance.
    bool IsInsideSeg(const SV::T_POINT<int32_t>& point, int segment, int tolerance) const;
    // Distance to the line of segment i of the extended polyline (-1: the
    // first extension; n - 1 and above: the last).
    double Distance(const SV::T_POINT<int32_t>& point, int segment) const;
    void DrawPolygon(XOutput& output, short flags) const;
    void DrawLine(XOutput& output, short flags) const;
    void DrawRectangle(XOutput& output) const;
    // The extended polyline: first node, nodes, last node.
    std::vector<const Node*> ExtendedNodes() const;
    // Of the crossings of the extended polyline (its ends prolonged) with
    // the circle, the one that lies farthest towards the point `side`.
    bool IntersectCircleTowards(const DPoint& centre, double radius, const DPoint& side,
                                DPoint& point, double& rel) const;

private:
    // First and last nodes on the bound around the image.
    void SetBound(const SV::T_RECTANGLE<int32_t>& bound);
    // Start and end nodes on the image's front edges.
    void SetFront(const SV::T_RECTANGLE<int32_t>& image);
};

// Same node count, same node points (positions are not compared) and the
// same half-width.
bool operator==(const LineLaneRegion& a, const LineLaneRegion& b);

// -1, 0 or 1: a lies left of (above) b over the whole image, they cross, or
// it lies right of (below) b. Compared at the extension nodes.
int D1Compare(const LineLaneRegion* a, const LineLaneRegion* b);
// The larger gap between two lanes of one orientation, 0 when they cross,
// 0x7FFFFFFF when they cannot be compared.
int32_t D1Difference(const LineLaneRegion* a, const LineLaneRegion* b);
// The running direction of a vertical or horizontal lane: -1, 0 or 1.
int signum(const LineLaneRegion& lane);

// Registers the region under the caller's tag as a loader link: modes 0 and
// 3 read, 1 and 2 write, any other mode nothing.
void RegistrateLineLaneRegion(XLoadList* list, short mode, int tag, LineLaneRegion* region);
