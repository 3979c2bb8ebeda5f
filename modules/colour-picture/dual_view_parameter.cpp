/*
 * Holds the registration and display settings of the picture under the grey image and exchanges
 * them with the evaluation file. Registrate hands the list pointers to the members themselves, so
 * reading bypasses SetMixture; the notify link set at its end therefore runs the loaded mixture
 * through SetMixture.
 */
#include "modules/colour-picture/dual_view_parameter.h"

#include "base/persist/load_list.h"

#include <algorithm>

DualViewParameter::DualViewParameter() = default;

DualViewParameter::~DualViewParameter() = default;

void DualViewParameter::SetMixture(short mixture)
{
    m_mixture = std::clamp<short>(mixture, MIXTURE_MIN, MIXTURE_MAX);
}

DualViewParameter::FixedPoints DualViewParameter::GetFixedPoints() const
{
    FixedPoints points;
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = SV::T_POINT<int32_t>(m_points[i]);
    return points;
}

void DualViewParameter::SetFixedPoints(const FixedPoints& points)
{
    for (size_t i = 0; i < points.size(); ++i)
        m_points[i] = points[i].ToPair();
}

void DualViewParameter::Registrate(XLoadList* list, short, void*)
{
    if (!list) return;
    list->Registrate(1, &m_viewMode);
    list->Registrate(2, &m_mixture);
    list->Registrate(4, &m_transform);
    // The points are held as plain pairs and go out as one array under a single tag. Stored values
    // are found by tag, so renumbering would break existing files.
    list->Registrate(6, m_points.data(), int32_t(m_points.size()));
    list->RegistrateNotify(XLoadList::RegisterLink(this, &DualViewParameter::RegistrateNotify));
}

void DualViewParameter::RegistrateNotify(XLoadList*, short, void*)
{
    // A damaged or foreign file must not drive the blend outside its weights.
    SetMixture(m_mixture);
}

bool DualViewParameter::operator==(const DualViewParameter& other) const
{
    return m_transform == other.m_transform && m_points == other.m_points &&
           m_viewMode == other.m_viewMode && m_mixture == other.m_mixture;
}
