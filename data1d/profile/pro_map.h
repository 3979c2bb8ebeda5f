#pragma once
// ProMap: the coordinate map of one profile in the profile graph. It maps
// profile positions (sample indices) to view pixels, through the position
// conversions that a normalised profile installs as the map's owner; the
// map's data range is then a range of reference positions.
//
// The owner is held weakly: a map copied with its profile can outlive the
// profile it was installed by. Once the owner has gone the conversions are
// the identity, and a profile that copies a map re-points it to itself.

#include "base/geometry/array_map.h"
#include "platform/sv/link.h"

#include <memory>

class ProMap : public ArrayMapT<double>
{
public:
    // A position conversion of the owner; the owner's own member functions
    // are cast to this type (the owner is always of the class they belong to).
    using Conversion = double (SV::LinkHdl::*)(double) const;

    ProMap() = default;
    explicit ProMap(const XMap& map) : ArrayMapT<double>(map) {}
    ProMap(const ProMap&) = default;
    ProMap& operator=(const ProMap&) = default;
    ~ProMap() override;

    // Installs the conversions; a null owner removes them.
    void SetMap(const std::shared_ptr<SV::LinkHdl>& owner, Conversion profileToReference,
                Conversion referenceToProfile, Conversion profileToNormal,
                Conversion normalToProfile, bool inverted);
    // The same conversions, now of another owner (a copy of the profile);
    // nothing changes while no conversion is installed.
    void RePoint(const std::shared_ptr<SV::LinkHdl>& owner);
    // The same, only when the conversions are those of from (a profile
    // being copied); conversions another owner installed (a run-length
    // record) are member functions of that owner's class and stay with it.
    void RePoint(const SV::LinkHdl* from, const std::shared_ptr<SV::LinkHdl>& owner);
    // Conversions are installed and their owner still lives.
    bool HasOwner() const { return m_hasOwner && !m_owner.expired(); }
    bool IsInverted() const { return m_inverted; }
    void SetInverted(bool inverted) { m_inverted = inverted; }

    // The owner's conversion rounded to a whole position (halves away from
    // zero); the argument itself without an owner.
    double ProfileToReference(double x) const { return Convert(m_profileToReference, x); }
    double ReferenceToProfile(double x) const { return Convert(m_referenceToProfile, x); }
    double ProfileToNormal(double x) const { return Convert(m_profileToNormal, x); }
    double NormalToProfile(double x) const { return Convert(m_normalToProfile, x); }

    // The map's x mapping of the reference position of a profile position.
    short DataToViewX(double x) const;
    // The profile position of a view x.
    double ViewToDataX(int x) const;

private:
    double Convert(Conversion f, double x) const;

    Conversion m_profileToReference = nullptr;
    Conversion m_referenceToProfile = nullptr;
    Conversion m_profileToNormal = nullptr;
    Conversion m_normalToProfile = nullptr;
    std::weak_ptr<SV::LinkHdl> m_owner;
    bool m_hasOwner = false;
    bool m_inverted = false;
};
