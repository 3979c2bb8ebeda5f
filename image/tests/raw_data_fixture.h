#pragma once
// Raw data loaded from images that the test writes through the test
// plug-in, and a progress display that cancels after a number of steps.

#include "base/progress.h"
#include "image/raw/color_raw_data.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/tests/access_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace imagetest {

// Cancels once the position reaches the given step; records status texts.
class CancellingFactory : public ProgressFactory
{
public:
    CancellingFactory(int32_t cancelAt, std::vector<std::string>* status)
        : m_cancelAt(cancelAt), m_status(status)
    {
    }
    XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned int flags) override
    {
        m_levels = std::make_unique<Levels>(m_cancelAt);
        return m_levels->PushProgress(text, maximum, short(flags));
    }
    bool EndProgress(XProgress* p) override
    {
        const bool ok = !m_levels->IsCancelled();
        m_levels->PopProgress(p);
        return ok;
    }
    void SetStatusText(const SV::String& text) override { m_status->push_back(text.StdString()); }

private:
    class Levels : public ProgressLevels
    {
    public:
        explicit Levels(int32_t at) : m_at(at) {}

    protected:
        void ShowBarPos(int level, uint16_t) override
        {
            const Entry* e = GetEntry(level);
            if (e && e->position >= m_at) Cancel();
        }

    private:
        int32_t m_at;
    };
    int32_t m_cancelAt;
    std::vector<std::string>* m_status;
    std::unique_ptr<Levels> m_levels;
};

class RawDataTest : public FormatsTest
{
protected:
    void TearDown() override
    {
        XProgress::SetFactory(nullptr);
        FormatsTest::TearDown();
    }

    // Writes the lines as an image of the header and opens it for reading.
    SmartImageFileAccess Image(const std::string& name, const ImageFormatInfo& f,
                               const std::vector<uint8_t>& data)
    {
        EXPECT_EQ(WriteImage(Path(name), "", f, data), XERR_NONE) << name;
        XERROR e = XERR_FAILED;
        SmartImageFileAccess access = OpenImage(Path(name), &e);
        EXPECT_EQ(e, XERR_NONE) << name;
        return access;
    }

    // Grey raw data of the image, loaded (the load's error in *error).
    std::shared_ptr<GrayScaleImageRawData> Grey(SmartImageFileAccess access,
                                                XERROR* error = nullptr)
    {
        std::shared_ptr<GrayScaleImageRawData> data = GrayScaleImageRawData::Create(access.get());
        if (!data) return data;
        const XERROR e = data->LoadRawData(access);
        if (error) *error = e;
        return data;
    }
    std::shared_ptr<GrayScaleImageRawData> Grey(const std::string& name, const ImageFormatInfo& f,
                                                const std::vector<uint8_t>& data,
                                                XERROR* error = nullptr)
    {
        return Grey(Image(name, f, data), error);
    }
};

// Little-endian bytes of 16-bit values.
inline std::vector<uint8_t> Words(const std::vector<uint16_t>& values)
{
    std::vector<uint8_t> out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    return out;
}

} // namespace imagetest
