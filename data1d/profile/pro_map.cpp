/*
 * Converts profile positions to view pixels and back by way of reference positions, calling member
 * functions on an owner that is held weakly. SetMap installs or removes the owner together with
 * its four functions, while RePoint exchanges the owner alone. The conversions go through Convert,
 * which returns the argument unrounded when the owner or the function is missing.
 */
#include "data1d/profile/pro_map.h"

#include <cmath>

ProMap::~ProMap() = default;

void ProMap::SetMap(const std::shared_ptr<SV::LinkHdl>& owner, Conversion profileToReference,
                    Conversion referenceToProfile, Conversion profileToNormal,
                    Conversion normalToProfile, bool inverted)
{
    m_inverted = inverted;
    if (!owner) {
        m_owner.reset();
        m_hasOwner = false;
        m_profileToReference = m_referenceToProfile = nullptr;
        m_profileToNormal = m_normalToProfile = nullptr;
        return;
    }
    m_owner = owner;
    m_hasOwner = true;
    m_profileToReference = profileToReference;
    m_referenceToProfile = referenceToProfile;
    m_profileToNormal = profileToNormal;
    m_normalToProfile = normalToProfile;
}

void ProMap::RePoint(const std::shared_ptr<SV::LinkHdl>& owner)
{
    if (!m_hasOwner) return;
    if (!owner) {
        SetMap(nullptr, nullptr, nullptr, nullptr, nullptr, m_inverted);
        return;
    }
    m_owner = owner;
}

void ProMap::RePoint(const SV::LinkHdl* from, const std::shared_ptr<SV::LinkHdl>& owner)
{
    // An owner that has gone locks to null and so does not match a live from.
    if (m_hasOwner && m_owner.lock().get() == from) RePoint(owner);
}

double ProMap::Convert(Conversion f, double x) const
{
    if (!m_hasOwner || !f) return x;
    // The locked pointer keeps the owner alive during the call.
    const std::shared_ptr<SV::LinkHdl> owner = m_owner.lock();
    if (!owner) return x;
    const double y = ((*owner).*f)(x);
    // Whole positions, halves away from zero; kept as doubles so that far
    // positions are not cut to 32 bits.
    return y >= 0 ? std::trunc(y + 0.5) : std::trunc(y - 0.5);
}

short ProMap::DataToViewX(double x) const
{
    return XMap::ToViewX(ProfileToReference(x));
}

double ProMap::ViewToDataX(int x) const
{
    return ReferenceToProfile(XMap::ToDataX(x));
}
