/*
 * Maps the direction bits 1, 2, 4 and 8 to side names from string resources, and builds direction
 * texts and list box entries from them. NamesListSetup has to run first, because the lookups share
 * one map that is empty until then. Inserting and selecting entries both go through
 * GetNameForDirection, so their texts match as long as the map is not refilled in between.
 */
#include "overlay/lanes/direction_util.h"

#include "base/geometry/d_direction.h"
#include "base/string_id_map.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

#include <string_view>

namespace {

StringIdMap& Names()
{
    static StringIdMap names;
    return names;
}

} // namespace

void DirectionUtil::NamesListSetup()
{
    // Cleared before the manager is checked, so without a resource manager the map ends up empty
    // rather than keeping old names.
    Names().Clear();
    SV::ResMgr* mgr = SV::Resource::GetResManager();
    if (!mgr) return;
    static const struct
    {
        DIRECTION code;
        uint16_t id;
    } kSides[] = {{1, 405}, {2, 406}, {8, 408}, {4, 407}};
    for (const auto& s : kSides)
        if (mgr->IsAvailable(SV::RSC_STRING, s.id))
            Names().Add(int(s.code), SV::String(std::string_view(mgr->GetString(s.id))));
}

SV::String DirectionUtil::GetNameForDirection(DIRECTION d)
{
    SV::String from, to;
    const DIRECTION opposite = DIRECTION(-DDirection(d));
    // Combined bits are refused: 3 (1 and 2) gives the error text. For 2 the opposite is 1, so the
    // name of 1 comes first.
    const bool single = d == 1 || d == 2 || d == 4 || d == 8;
    if (!single || !Names().GetString(&from, int(opposite)) || !Names().GetString(&to, int(d)))
        return SV::String(" unknown direction in DirectionUtilName");
    SV::String name = from;
    name += " -> ";
    name += to;
    return name;
}

DIRECTION DirectionUtil::GetDirectionFromName(const SV::String& name)
{
    int id = 0;
    if (!Names().GetInt(&id, name)) return 0;
    return DIRECTION(id);
}

void DirectionUtil::ListBoxInsertDirection(DIRECTION d, DIRECTION flags, SV::ListBox* box)
{
    const DIRECTION bit = DIRECTION(d & flags);
    if (bit != 0) box->InsertEntry(GetNameForDirection(bit));
}

void DirectionUtil::ListBoxInsertDirections(DIRECTION flags, SV::ListBox* box)
{
    if (!box) return;
    for (DIRECTION bit : {DIRECTION(1), DIRECTION(2), DIRECTION(4), DIRECTION(8)})
        ListBoxInsertDirection(bit, flags, box);
}

void DirectionUtil::ListBoxSelectDirection(DIRECTION d, SV::ListBox* box)
{
    if (box) box->SelectEntry(GetNameForDirection(d));
}
