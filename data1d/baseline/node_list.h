#pragma once
// NodeList: the nodes of a baseline, (position, value) pairs kept in
// ascending position, with the thinning, hit test and view points that the
// baseline's editing and drawing use, and their stored form.

#include "base/geometry/d_point.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class RawTransformation;
class ProMap;
class XLoader;
class XLoadList;

// What a hit test on a baseline found.
struct NodeDragParam
{
    enum : short
    {
        NONE = 0,
        FIRST = 1,   // the first node (index 0)
        INNER = 2,   // an inner node
        SEGMENT = 3, // a segment (index of its right node)
        LAST = 4,    // the last node
    };
    short kind = NONE;
    short index = -1;
};

class NodeList : public SV::LinkHdl
{
public:
    NodeList();
    NodeList(const NodeList&) = default;
    NodeList(NodeList&&) noexcept = default;
    NodeList& operator=(const NodeList&) = default;
    NodeList& operator=(NodeList&&) noexcept = default;
    ~NodeList() override;

    // Same count, every node at the same position with the same value.
    bool operator==(const NodeList& o) const { return m_nodes == o.m_nodes; }
    bool operator!=(const NodeList& o) const { return !(*this == o); }

    // Appends a copy (an element of the list itself too) and sorts.
    void AddNode(const DNode& node);
    void RemoveNode(long index);
    // Removes the inner node the point hits; the first and last stay.
    void RemoveNode(const DPoint& point, const DSize& tolerance);
    long GetCount() const { return long(m_nodes.size()); }
    const DNode& GetNode(long index) const { return m_nodes[size_t(index)]; }
    int32_t NodeX(long index) const { return m_nodes[size_t(index)].Pos(); }
    double& NodeX(long index) { return m_nodes[size_t(index)].X(); }
    double NodeY(long index) const { return m_nodes[size_t(index)].Y(); }
    double& NodeY(long index) { return m_nodes[size_t(index)].Y(); }
    void Resize(long count) { m_nodes.resize(size_t(count > 0 ? count : 0)); }
    void Clear() { m_nodes.clear(); }
    const std::vector<DNode>& Nodes() const { return m_nodes; }

    // Ascending position; nodes of equal position keep their order.
    void Sort();
    // Every position x becomes length - x (a profile read backwards).
    void ReverseData(long length);
    // Drops inner nodes closer to the chord of their neighbours than tolerance.
    void RemoveNodes(double tolerance);
    // Drops nodes at the position of their predecessor.
    void RemoveXDoublettes();
    // Hit test in data units with tolerances (dx, dy).
    NodeDragParam Check(const DPoint& point, const DSize& tolerance) const;
    // The view points of the polyline, written into points (sized by the
    // caller to twice the node count); returns how many were written.
    long StretchNodes(const ProMap& map, std::vector<SV::T_POINT<short>>& points) const;
    // The same with every node value transformed; the visible range is the
    // map's data rectangle.
    long StretchNodes(const ProMap& map, const RawTransformation& transformation,
                      std::vector<SV::T_POINT<short>>& points) const;

    void Registrate(XLoadList* list, short mode, void* user);
    void LoadNode(XLoader* loader, void* user);

private:
    long Stretch(const ProMap& map, const RawTransformation* transformation, double minY,
                 double maxY, std::vector<SV::T_POINT<short>>& points) const;

    std::vector<DNode> m_nodes;
};
