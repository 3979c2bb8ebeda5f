/*
 * Keeps the map from command id to factory function behind Register, Has and Create; a null
 * factory passed to Register takes the id out.
 */
#include "modules/2d-densitometry/region_menu_commands.h"

#include <unordered_map>

namespace {

std::unordered_map<uint16_t, RegionCommandFactory>& Factories()
{
    // Built on the first call, so a Register during static initialisation already finds a live
    // map.
    static std::unordered_map<uint16_t, RegionCommandFactory> factories;
    return factories;
}

} // namespace

namespace RegionMenuCommands {

void Register(uint16_t id, RegionCommandFactory factory)
{
    if (factory)
        Factories()[id] = factory;
    else
        Factories().erase(id);
}

bool Has(uint16_t id)
{
    return Factories().count(id) != 0;
}

XCommand* Create(uint16_t id, XData& data, RegionDocData& table, const SV::String& text)
{
    const auto it = Factories().find(id);
    return it == Factories().end() ? nullptr : it->second(data, table, text);
}

} // namespace RegionMenuCommands
