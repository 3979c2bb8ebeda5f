#pragma once
// The six-channel images of the multi-channel benchmarks: red, green, blue,
// cyan, magenta and yellow channels loaded from the benchmark's files.

#include "bench/bench_images.h"

#include "image/display/multi_gray_scale_image.h"
#include "image/raw/cached_access.h"

#include <functional>
#include <memory>
#include <string>

namespace VexaBench {

constexpr int kSixChannels = 6;

// A multi-channel image of six channels, channel i read from file(i), with
// every channel's cache allowed to hold its whole image.
inline std::unique_ptr<MultiGrayScaleImage>
SixChannelImage(const std::function<std::string(int)>& file)
{
    static const SV::Color colours[kSixChannels] = {
        SV::Color(65535, 0, 0),     SV::Color(0, 65535, 0),     SV::Color(0, 0, 65535),
        SV::Color(0, 65535, 65535), SV::Color(65535, 0, 65535), SV::Color(65535, 65535, 0),
    };
    auto m = std::make_unique<MultiGrayScaleImage>();
    CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
    for (int i = 0; i < kSixChannels; ++i) {
        SmartImageFileAccess a = TheImageFiles().Open(file(i));
        MultiGrayScaleImage::ChannelParameter p;
        p.SetColor(colours[i]);
        (void)m->LoadChannel(a, p, false);
    }
    return m;
}

// The image's view at 1:1 over its whole data area, in a view of the size.
inline void ShowWholeArea(MultiGrayScaleImage& m, int32_t width, int32_t height)
{
    const SV::T_RECTANGLE<int32_t> full = m.GetOutput().GetFullDataRect();
    m.GetOutput().SetupWorkArea(
        full, SV::T_RECTANGLE<short>(0, 0, short(width - 1), short(height - 1)), 1, 0);
}

} // namespace VexaBench
