#pragma once
// ProfileCalculator: the base of the objects that read a one-dimensional
// profile from an image along a lane region. The lane regions name it in
// InitLength; the image library derives the concrete calculators.

#include "platform/sv/link.h"

#include <cstdint>

class ProfileCalculator : public SV::LinkHdl
{
public:
    ProfileCalculator() = default;
    ProfileCalculator(const ProfileCalculator&) = default;
    ProfileCalculator& operator=(const ProfileCalculator&) = default;
    ~ProfileCalculator() override;

    // Number of profile values the calculator delivers.
    virtual int32_t GetNData() = 0;
};
