#pragma once
// How the underlying colour picture is placed under the grey image and how
// the two are shown: the transform from grey-image raw pixels to picture
// raw pixels, the three fixed points of the registration (grey-image raw
// coordinates), the view mode and the mixture of the blended view.

#include "base/geometry/lin_x_form.h"
#include "platform/sv/geometry.h"

#include <array>
#include <cstdint>

class XLoadList;

class DualViewParameter
{
public:
    enum : short
    {
        MODE_OVERLAID = 0,
        MODE_TILE_HORIZONTAL = 1, // grey image above the picture
        MODE_TILE_VERTICAL = 2,   // side by side
    };
    static constexpr short MIXTURE_MIN = 0;
    static constexpr short MIXTURE_MAX = 256;
    static constexpr short MIXTURE_DEFAULT = 128;

    using FixedPoints = std::array<SV::T_POINT<int32_t>, 3>;

    DualViewParameter();
    DualViewParameter(const DualViewParameter&) = default;
    DualViewParameter& operator=(const DualViewParameter&) = default;
    virtual ~DualViewParameter();

    const LinXForm& GetTransformation() const { return m_transform; }
    void SetTransformation(const LinXForm& transform) { m_transform = transform; }
    FixedPoints GetFixedPoints() const;
    SV::T_POINT<int32_t> GetFixedPoint(size_t index) const
    {
        return SV::T_POINT<int32_t>(m_points.at(index));
    }
    void SetFixedPoints(const FixedPoints& points);
    void SetFixedPoint(size_t index, const SV::T_POINT<int32_t>& point)
    {
        m_points.at(index) = point.ToPair();
    }
    short GetViewMode() const { return m_viewMode; }
    void SetViewMode(short mode) { m_viewMode = mode; }
    // 0 the grey image only, 256 the picture only.
    short GetMixture() const { return m_mixture; }
    // Kept within 0 to 256.
    void SetMixture(short mixture);

    // The nested list of the evaluation file: tag 1 view mode, 2 mixture,
    // 4 transform, 6 the three fixed points. A stored mixture outside 0 to
    // 256 is brought back into that range.
    void Registrate(XLoadList* list, short mode, void* user);
    // After reading: the mixture brought back into its range.
    void RegistrateNotify(XLoadList* list, short mode, void* user);

    bool operator==(const DualViewParameter& other) const;
    bool operator!=(const DualViewParameter& other) const { return !(*this == other); }

private:
    LinXForm m_transform;
    std::array<SV::T_PAIR<int32_t>, 3> m_points{};
    short m_viewMode = MODE_OVERLAID;
    short m_mixture = MIXTURE_DEFAULT;
};
