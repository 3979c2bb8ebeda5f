#pragma once
// Raw-data tests that load images of their folder as the channels of one
// multi-channel image.

#include "image/display/multi_gray_scale_image.h"
#include "image/tests/raw_data_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace arraytest {

class ChannelsTest : public imagetest::RawDataTest
{
protected:
    // Opens the files and loads them, in their order, as the image's
    // channels with the default channel parameters.
    void LoadChannels(MultiGrayScaleImage& image, std::initializer_list<std::string> names)
    {
        for (const std::string& name : names) {
            XERROR e = XERR_FAILED;
            SmartImageFileAccess a = OpenImage(Path(name), &e);
            ASSERT_EQ(e, XERR_NONE) << name;
            ASSERT_EQ(image.LoadChannel(a, MultiGrayScaleImage::ChannelParameter(), false),
                      XERR_NONE)
                << name;
        }
    }
};

} // namespace arraytest
