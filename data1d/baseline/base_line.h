#pragma once
// BaseLine: the background line under a profile, a polyline through nodes
// of raw values, with the lane id and channel of the profile it belongs to.
// Its samples are built in the profile's work values through a raw-value
// transformation.

#include "data1d/baseline/node_list.h"

#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ImgProfile;
class ProMap;
class RawTransformation;
class XLoadList;

namespace SV {
class OutputDevice;
}

class BaseLine : public SV::LinkHdl
{
public:
    BaseLine() = default;
    // Two nodes with the channel and lane id.
    BaseLine(const DPoint& first, const DPoint& last, int channel, int32_t laneId);
    BaseLine(const BaseLine&) = default;
    BaseLine& operator=(const BaseLine&) = default;
    ~BaseLine() override;

    // Same nodes; lane id and channel do not take part.
    bool operator==(const BaseLine& o) const { return m_nodes == o.m_nodes; }
    bool operator!=(const BaseLine& o) const { return !(*this == o); }

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    int GetChannel() const { return m_channel; }
    void SetChannel(int channel) { m_channel = channel; }
    NodeList& GetNodeList() { return m_nodes; }
    const NodeList& GetNodeList() const { return m_nodes; }
    bool HasNodes() const { return m_nodes.GetCount() > 0; }
    // No nodes, id and channel -1.
    void Clear();

    // Writes the line, linear in transformed values, into the samples
    // between the first and the last node.
    void BuildBase(std::vector<double>& samples, const RawTransformation& transformation) const;
    // The n samples BuildBase writes into n zeros, made as a new array from
    // the first sample to the last without zeroing it first. False (out
    // unchanged) where the nodes do not follow one another along the
    // profile; BuildBase then writes them.
    bool BuildBaseInOrder(size_t n, const RawTransformation& transformation,
                          std::vector<double>& out) const;
    // Every node value through the transformation (none: unchanged).
    void MapBase(const RawTransformation& transformation);
    void ReverseData(long length) { m_nodes.ReverseData(length); }
    // Hit test of a view point through the profile's map.
    NodeDragParam Check(const SV::T_POINT<short>& viewPoint, const ProMap& map) const;
    // The polyline with the device's pen, markers at its points when asked.
    void Draw(SV::OutputDevice* device, const ProMap& map, bool markers) const;
    // The polyline of the transformed node values, without markers.
    void Draw(SV::OutputDevice* device, const ProMap& map,
              const RawTransformation& transformation) const;

    void Registrate(XLoadList* list, short mode, void* user);

private:
    int32_t m_id = -1;
    int m_channel = -1;
    NodeList m_nodes;
};
