#pragma once
// The grey images of a multi-channel picture, in channel order. Each channel
// is grey-scale data with the colour it is shown in; its display settings
// are taken over without rebuilding the palette, which the owner builds in
// the channel's colour.

#include "image/display/gray_scale_data.h"
#include "platform/sv/color.h"

#include <cstddef>
#include <memory>
#include <vector>

class GrayScaleChannelCollection
{
public:
    class Channel : public GrayScaleChannel
    {
    public:
        Channel();
        explicit Channel(const GrayScaleData& data);
        Channel(const Channel& other);
        Channel& operator=(const Channel& other);
        ~Channel() override;

        // The change bits of ImageDisplayData::SetDisplayData; the table is
        // refilled when the look-up changed.
        unsigned long SetDisplayData(const ImageDisplayData& settings);
        void SetAutoContrast(short permille);

        const SV::Color& GetColor() const { return m_color; }
        void SetColor(const SV::Color& color) { m_color = color; }

    private:
        SV::Color m_color;
    };

    using SmartChannel = std::shared_ptr<Channel>;
    using const_iterator = std::vector<SmartChannel>::const_iterator;

    void AddChannel(const SmartChannel& channel) { m_channels.push_back(channel); }
    void RemoveChannel(size_t index);
    void RemoveAll() { m_channels.clear(); }
    size_t GetCount() const { return m_channels.size(); }
    // Null outside the collection.
    Channel* GetChannel(size_t index) const
    {
        return index < m_channels.size() ? m_channels[index].get() : nullptr;
    }
    const_iterator begin() const { return m_channels.begin(); }
    const_iterator end() const { return m_channels.end(); }

private:
    std::vector<SmartChannel> m_channels;
};
