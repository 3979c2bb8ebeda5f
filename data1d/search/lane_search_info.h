#pragma once
// The outside of every lane finder: LaneSearchInfo holds the settings that
// all lane finders share (the flags with the run-direction modes, the half
// lane width and the run direction) and creates the searcher; LaneSearcher
// runs the search into a lane list. The base classes find nothing and
// answer XERR_NOTPROCESSED. In a finder's parameter text tokens 1 and 2
// are always the flags and the half lane width.

#include "data1d/search/search_info.h"

#include "base/geometry/d_point.h"

class GrayScaleData;
class GrayScaleImage;
class LaneList;
class XOutput;

// Flag bits of LaneSearchInfo; the bits not named here belong to the
// concrete finders.
enum : int32_t
{
    LANESEARCH_MANUAL_DIRECTION_MASK = 0x0F00, // manual direction mode
    LANESEARCH_HORIZONTAL = 0x1000,            // lanes run horizontally
    LANESEARCH_VERTICAL = 0x2000,              // lanes run vertically (manual direction)
    LANESEARCH_BY_VECTOR = 0x4000,             // the run-direction vector decides
    LANESEARCH_SEARCH_DIRECTION_MASK = 0x7000, // search direction mode
    LANESEARCH_DEFAULT_FLAGS = 0x2018,
};

class LaneSearcher
{
public:
    // How the lanes run: 1 horizontally, 0 vertically, -1 undecided.
    enum Direction : int
    {
        UNDECIDED = -1,
        VERTICAL = 0,
        HORIZONTAL = 1,
    };

    explicit LaneSearcher(int direction = VERTICAL) : m_direction(direction) {}
    virtual ~LaneSearcher();

    int GetDirection() const { return m_direction; }
    void SetDirection(int direction) { m_direction = direction; }

    // Adds the lanes found in the rectangle of the image to the list;
    // XERR_NOTPROCESSED and no change for the base class.
    virtual XERROR SearchLanes(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& rect,
                               LaneList& list);
    // The same on the image data, with the output the finder may draw on.
    virtual XERROR SearchLanesML(const GrayScaleData& image, const XOutput& output,
                                 const SV::T_RECTANGLE<int32_t>& rect, LaneList& list);

protected:
    int m_direction = VERTICAL;
};

class LaneSearchInfo : public SearchInfo
{
public:
    explicit LaneSearchInfo(double halfWidth = 0, int32_t flags = LANESEARCH_DEFAULT_FLAGS);
    // Flags and half width; the copy starts without a run direction.
    LaneSearchInfo(const LaneSearchInfo& other);
    LaneSearchInfo& operator=(const LaneSearchInfo& other) = default;
    ~LaneSearchInfo() override;

    // Tokens 1 and 2 of any text (the flags and the half lane width) when
    // common is true; tokens that are missing or do not read as numbers
    // leave their value as it is.
    void SetParameter(const SV::String& text, bool common) override;

    virtual std::shared_ptr<LaneSearchInfo> Clone() const;
    // A base searcher with GetSearchRunDirection().
    virtual std::shared_ptr<LaneSearcher> CreateLaneSearcher() const;

    int32_t GetMode() const { return m_flags; }
    void SetMode(int32_t flags) { m_flags = flags; }
    // All the given bits set.
    bool HasMode(int32_t bits) const { return (m_flags & bits) == bits; }
    int32_t GetManualDirectionMode() const { return m_flags & LANESEARCH_MANUAL_DIRECTION_MASK; }
    // Replaces only the manual direction bits.
    void SetManualDirectionMode(int32_t mode) { SetBits(LANESEARCH_MANUAL_DIRECTION_MASK, mode); }
    int32_t GetSearchDirectionMode() const { return m_flags & LANESEARCH_SEARCH_DIRECTION_MASK; }
    // Replaces only the search direction bits.
    void SetSearchDirectionMode(int32_t mode) { SetBits(LANESEARCH_SEARCH_DIRECTION_MASK, mode); }

    double GetHalfLaneWidthPixel() const { return m_halfWidth; }
    void SetHalfLaneWidthPixel(double half) { m_halfWidth = half; }
    // 2 * half + 1, rounded half away from zero.
    int32_t GetLaneWidthPixel() const;
    // Half width (w - 1) / 2.
    void SetLaneWidthPixel(int32_t width) { m_halfWidth = (double(width) - 1) * 0.5; }

    // (0, 0) when not set.
    const DPoint& GetRunDirection() const { return m_runDirection; }
    void SetRunDirection(const DPoint& direction) { m_runDirection = direction; }

    // 1 horizontal, 0 vertical: by the run direction's vector when bit
    // 0x4000 asks for it and it is set, else by bit 0x1000.
    int GetSearchRunDirection() const;
    // The same, but without a usable run direction 1 for bit 0x1000, 0 for
    // bit 0x2000 and -1 (undecided) for neither.
    int GetManualRunDirection() const;

    // Run the searcher this set creates; XERR_NOTPROCESSED without one.
    XERROR SearchLanes(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& rect,
                       LaneList& list) const;
    XERROR SearchLanesML(const GrayScaleData& image, const XOutput& output,
                         const SV::T_RECTANGLE<int32_t>& rect, LaneList& list) const;

private:
    void SetBits(int32_t mask, int32_t bits) { m_flags = (m_flags & ~mask) | (bits & mask); }
    // The vector decides (bit 0x4000 and a direction set); horizontal then.
    bool ByVector(bool& horizontal) const;

    int32_t m_flags = LANESEARCH_DEFAULT_FLAGS;
    double m_halfWidth = 0.0;
    DPoint m_runDirection;
};
