#pragma once
// The display values of every channel's part of a multi-channel view's
// combined picture, kept from one picture of the view to the next. When
// the picture is made again for the same place (a range drag, a colour or
// visibility change), a channel whose image and display table are those of
// the kept values gives its rows from them, and only the channels whose
// display changed read their image again.

#include "image/raw/gray_scale_raw_data.h"
#include "platform/sv/geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GrayScaleData;
class ImageRawAccess;
class XOutput;

class MultiComposeKept
{
public:
    using RowStretch = GrayScaleImageRawData::RowStretch;

    MultiComposeKept();
    MultiComposeKept(const MultiComposeKept&) = delete;
    MultiComposeKept& operator=(const MultiComposeKept&) = delete;
    ~MultiComposeKept();

    // The rows of the channel's values for the picture of the device
    // rectangle through the output, target being the rectangle the fresh
    // rows cover (as MakeRowStretch set it): rows from the kept values when
    // the channel shows the same image through the same display table at
    // the same place as when they were kept, else the fresh rows, which
    // keep what they give. Null for null fresh rows. The rows must not
    // outlive this object or the next call for the channel.
    std::unique_ptr<RowStretch> Rows(size_t channel, const GrayScaleData& data,
                                     const XOutput& output, const SV::T_RECTANGLE<short>& device,
                                     const SV::T_RECTANGLE<short>& target,
                                     std::unique_ptr<RowStretch> fresh);
    // Forgets the channels from count on.
    void Trim(size_t count);
    void Clear();
    // Whether the channel's values of a whole picture are kept.
    bool IsKept(size_t channel) const;

private:
    struct Entry;
    class KeptRows;
    class KeepingRows;

    std::vector<std::unique_ptr<Entry>> m_entries;
};
