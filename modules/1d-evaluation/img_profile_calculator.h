#pragma once
// The profile of one channel of one lane, read from the image along the
// lane: ImgProfileCalculator is what the document holds while it computes,
// GetImageProfileDataCalculator reads the channel's grey image through the
// image library's profile getter (line by line, in memory or behind the
// line cache). A calculator is made on the stack, runs once and goes.
//
// Line lanes are sampled on a copy of their region moved by the channel's
// offset, so that the lane's own geometry never moves; radial and angle
// lanes are sampled on their own region by the image library's circular
// getter (an offset has no meaning for a ring around the image's centre).

#include "base/persist/xerror.h"

#include <cstdint>
#include <memory>
#include <vector>

class GrayScaleData;
class Lane;
class XOutput;
class XProgress;

class ImgProfileCalculator
{
public:
    // The lane stays alive while the calculator exists.
    ImgProfileCalculator(std::shared_ptr<Lane> lane, int32_t channel, int32_t offsetX,
                         int32_t offsetY);
    ImgProfileCalculator(const ImgProfileCalculator&) = delete;
    ImgProfileCalculator& operator=(const ImgProfileCalculator&) = delete;
    virtual ~ImgProfileCalculator();

    // 0 when the channel's profile was replaced.
    virtual XERROR Calculate() = 0;

    // The display of the run in progress; null when none is shown.
    XProgress* GetProgress() const { return m_progress; }

protected:
    std::shared_ptr<Lane> m_lane;
    int32_t m_channel;
    int32_t m_offsetX;
    int32_t m_offsetY;
    XProgress* m_progress = nullptr;
};

class GetImageProfileDataCalculator : public ImgProfileCalculator
{
public:
    // Grey data and output are the caller's and must outlive the calculator.
    GetImageProfileDataCalculator(std::shared_ptr<Lane> lane, int32_t channel, int32_t offsetX,
                                  int32_t offsetY, const GrayScaleData& grey,
                                  const XOutput& output);
    ~GetImageProfileDataCalculator() override;

    // Replaces the samples of the lane's profile of the channel (baseline
    // and bands go with them). 37 when the sample buffer cannot be had, 3
    // when nothing can be sampled (no image, no profile of that channel, a
    // lane the image library has no getter for); the profile is unchanged
    // then, only the nodes' sample positions may be new.
    XERROR Calculate() override;

    // The same for several lanes of one channel: line lanes are sampled
    // together in one pass over the image lines they cross (the samples
    // equal those of Calculate lane by lane), other lanes one by one. 37 when
    // the work memory cannot be had (no line lane's profile changed then), 3 when none
    // of the lanes could be sampled.
    static XERROR CalculateLanes(const std::vector<std::shared_ptr<Lane>>& lanes, int32_t channel,
                                 int32_t offsetX, int32_t offsetY, const GrayScaleData& grey,
                                 const XOutput& output);

private:
    struct Prepared;
    // The lane's getter, sample count and array and its region moved by the
    // offset; an error when it cannot be sampled.
    XERROR Prepare(Prepared& p) const;
    // The wait pointer or, behind the line cache, the progress display.
    void BeginWait(bool inMemory);
    void EndWait(bool inMemory);

    const GrayScaleData& m_grey;
    const XOutput& m_output;
};
