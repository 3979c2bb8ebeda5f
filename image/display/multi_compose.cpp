/*
 * Sits between a channel's source of rows and the code that mixes them. On the first pass over a
 * place the rows are copied into an entry while they are handed out; on a later pass with an equal
 * place, image and display table the copy is given instead. An entry counts only when each of its
 * rows was read, so a picture that stops halfway leaves nothing to reuse. The row objects point
 * into the entry, which ties their life to it.
 */
#include "image/display/multi_compose.h"

#include "gui/x_output.h"
#include "image/display/gray_scale_data.h"
#include "image/display/transfer_look_up.h"
#include "image/raw/image_raw_access.h"

#include <algorithm>
#include <cstring>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

// Values of at most a 4K screen's pixels are kept per channel.
constexpr int64_t kMostKeptValues = int64_t(4096) * 2160;

// What decides which image pixel a picture pixel samples: the output's
// areas, orientation and scales, the picture's rectangle and the part of it
// the channel covers.
struct ComposePlace
{
    short rotOp = 0;
    LRect fullData, fullWork, rawData, rawWork;
    SRect devData, devWork, device, target;
    int64_t ratios[8] = {};

    // Everything is copied by value, so a later change of the output shows up as a difference in
    // the comparison instead of silently changing the kept place.
    static ComposePlace Of(const XOutput& output, const SRect& device, const SRect& target)
    {
        ComposePlace p;
        p.rotOp = output.GetRotOp();
        p.fullData = output.GetFullDataRect();
        p.fullWork = output.GetFullWorkRect();
        p.rawData = output.GetRawDataRect();
        p.rawWork = output.GetRawWorkRect();
        p.devData = output.GetDeviceDataRect();
        p.devWork = output.GetDeviceWorkRect();
        p.device = device;
        p.target = target;
        const SV::Fraction f[4] = {
            output.GetDeviceWidthToRawRatio(), output.GetDeviceHeightToRawRatio(),
            output.GetRawWidthToDeviceRatio(), output.GetRawHeightToDeviceRatio()};
        // Ratios are kept as numerator and denominator; an equal ratio with other terms would
        // merely cause a fresh read.
        for (int i = 0; i < 4; ++i) {
            p.ratios[2 * i] = f[i].GetNumerator();
            p.ratios[2 * i + 1] = f[i].GetDenominator();
        }
        return p;
    }
    bool operator==(const ComposePlace& o) const
    {
        return rotOp == o.rotOp && fullData == o.fullData && fullWork == o.fullWork &&
               rawData == o.rawData && rawWork == o.rawWork && devData == o.devData &&
               devWork == o.devWork && device == o.device && target == o.target &&
               std::equal(ratios, ratios + 8, o.ratios);
    }
};

} // namespace

struct MultiComposeKept::Entry
{
    // Weak, so that kept values do not hold an unloaded image in memory. Once the image is gone
    // the lock gives null, which cannot equal the live pointer that Rows compares it with.
    std::weak_ptr<const GrayScaleImageRawData> raw;
    std::weak_ptr<ImageRawAccess> access;
    ComposePlace place;
    std::vector<unsigned char> table; // the display table the values went through
    int32_t width = 0, height = 0;
    std::vector<unsigned char> values; // height rows of width values
    std::vector<char> read;            // row y holds its values
    int32_t rowsRead = 0;

    bool Complete() const { return height > 0 && rowsRead == height; }
};

// Rows given from complete kept values.
class MultiComposeKept::KeptRows : public RowStretch
{
public:
    explicit KeptRows(const Entry& entry) : m_entry(&entry) {}
    bool Row(int32_t y, unsigned char* out) override
    {
        const Entry& e = *m_entry;
        if (y < 0 || y >= e.height || !e.read[size_t(y)]) return false;
        std::memcpy(out, e.values.data() + size_t(y) * size_t(e.width), size_t(e.width));
        return true;
    }

private:
    const Entry* m_entry;
};

// Fresh rows whose values are kept as they are given.
class MultiComposeKept::KeepingRows : public RowStretch
{
public:
    KeepingRows(std::unique_ptr<RowStretch> fresh, Entry& entry)
        : m_fresh(std::move(fresh)), m_entry(&entry)
    {
    }
    bool Row(int32_t y, unsigned char* out) override
    {
        if (!m_fresh->Row(y, out)) return false;
        Entry& e = *m_entry;
        // A row asked for again is neither copied nor counted twice. With height 3, the requests
        // 0, 0, 2 give rowsRead 2 and the entry stays incomplete.
        if (y >= 0 && y < e.height && !e.read[size_t(y)]) {
            std::memcpy(e.values.data() + size_t(y) * size_t(e.width), out, size_t(e.width));
            e.read[size_t(y)] = 1;
            ++e.rowsRead;
        }
        return true;
    }

private:
    std::unique_ptr<RowStretch> m_fresh;
    Entry* m_entry;
};

MultiComposeKept::MultiComposeKept() = default;
MultiComposeKept::~MultiComposeKept() = default;

std::unique_ptr<MultiComposeKept::RowStretch>
MultiComposeKept::Rows(size_t channel, const GrayScaleData& data, const XOutput& output,
                       const SRect& device, const SRect& target, std::unique_ptr<RowStretch> fresh)
{
    if (!fresh) return nullptr;
    const std::shared_ptr<GrayScaleImageRawData> raw = data.GetImageRawData();
    const TransferLookUp& table = data.GetTransferLookUp();
    const int32_t w = target.IsEmpty() ? 0 : target.GetWidth();
    const int32_t h = target.IsEmpty() ? 0 : target.GetHeight();
    // Without raw data, a valid table or a target there is nothing to match later, and large
    // pictures are left out: 5000 x 2000 is 10,000,000 values, above the limit of 8,847,360. The
    // channel's older entry goes too, so IsKept then returns false.
    if (!raw || !table.IsValid() || w <= 0 || h <= 0 || int64_t(w) * h > kMostKeptValues) {
        if (channel < m_entries.size()) m_entries[channel].reset();
        return fresh;
    }
    // Channels skipped on the way get null slots. The entries sit behind unique_ptr, so growing
    // the vector moves pointers only and rows given out for other channels stay valid.
    if (m_entries.size() <= channel) m_entries.resize(channel + 1);
    std::unique_ptr<Entry>& slot = m_entries[channel];
    const ComposePlace place = ComposePlace::Of(output, device, target);
    const size_t tableSize = size_t(table.end() - table.begin());
    // The table is compared byte by byte, so one that was rebuilt with the same content still
    // matches.
    if (slot && slot->Complete() && slot->raw.lock() == raw &&
        slot->access.lock() == raw->GetRawAccess() && slot->place == place &&
        slot->table.size() == tableSize &&
        std::equal(slot->table.begin(), slot->table.end(), table.begin()))
        return std::make_unique<KeptRows>(*slot);
    // This destroys the former entry, complete or not, and with it the storage that rows from an
    // earlier call for this channel point to.
    slot = std::make_unique<Entry>();
    Entry& e = *slot;
    e.raw = raw;
    e.access = raw->GetRawAccess();
    e.place = place;
    e.table.assign(table.begin(), table.end());
    e.width = w;
    e.height = h;
    e.values.resize(size_t(w) * size_t(h));
    e.read.assign(size_t(h), 0);
    return std::make_unique<KeepingRows>(std::move(fresh), e);
}

void MultiComposeKept::Trim(size_t count)
{
    if (m_entries.size() > count) m_entries.resize(count);
}

void MultiComposeKept::Clear()
{
    m_entries.clear();
}

bool MultiComposeKept::IsKept(size_t channel) const
{
    return channel < m_entries.size() && m_entries[channel] && m_entries[channel]->Complete();
}
