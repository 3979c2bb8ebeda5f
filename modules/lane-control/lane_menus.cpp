// The context menus of the lane tools: the direction and follow-up
// searches of new lanes, the direction and options of the lane search and
// the overlap rule of bands set by hand.

#include "data1d/document/lane_data.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "framework/data/x_data.h"
#include "lanefind/params/xm_search_info.h"
#include "modules/lane-control/lane_controls.h"
#include "modules/lane-control/lane_setting_commands.h"
#include "platform/sv/menu.h"

#include <memory>

namespace {

// Menu ids and item ids overlap: 4051 and 4052 each stand for a menu and for an item. A number
// therefore has to be read by its use: BackMenu and the resource comparison take menu ids, while
// CheckItem and MenuSelect take item ids.
enum : unsigned short
{
    MENU_NEW_LANES = 4050,
    MENU_LANE_SEARCH = 4051,
    MENU_LANE_SEARCH_1D = 4052,
    MENU_OVERLAP = 4501,

    ITEM_PEAK_SEARCH = 4051,
    ITEM_BASE_SEARCH = 4052,
    ITEM_EXPAND_NEW = 4053,
    ITEM_SHOW_PROFILE = 4054,
    ITEM_ARBITRARY = 4055,
    ITEM_HORIZONTAL = 4056,
    ITEM_VERTICAL = 4057,
    ITEM_SHOW_DRAG = 4058,
    ITEM_SEARCH_HORIZONTAL = 4059,
    ITEM_SEARCH_VERTICAL = 4060,
    ITEM_EXPAND_FOUND = 4061,
    ITEM_SEARCH_RUN = 4063,
    ITEM_FILL_IN = 4066,
    ITEM_AVOID = 4502,
    ITEM_ALLOW = 4503,
    ITEM_WARN = 4504,
};

// Replaces the bits of a field by a value.
int32_t WithField(int32_t flags, int32_t mask, int32_t value)
{
    // The value is masked as well, so it cannot spill into neighbouring fields. WithField(0x2203,
    // 0xF00, 0x100) clears 0x200 and sets 0x100, which gives 0x2103.
    return (flags & ~mask) | (value & mask);
}

} // namespace

bool LaneControl::BackMouse(unsigned short id, const SV::T_POINT<short>& point)
{
    // InitBackMenu adds the same offset to the id it receives. With an offset of 50, menu 4050 is
    // requested as 4000 and compared as 4050 again.
    const unsigned short offset = GetIdOffset();
    switch (id) {
    case 2011:
    case 2012:
    case 2013:
    case 2017:
        BackMenu(MENU_NEW_LANES - offset, point);
        return true;
    case 2014:
    case 2016:
        BackMenu(m_kind == KIND_1D ? MENU_LANE_SEARCH_1D : MENU_LANE_SEARCH - offset, point);
        return true;
    case 2019:
    case 2020:
        // These two modes have a menu for the TLC kind only; for the other kinds the click is left
        // unhandled.
        if (m_kind != KIND_TLC) return false;
        BackMenu(MENU_LANE_SEARCH - offset, point);
        return true;
    case 1906:
        BackMenu(MENU_OVERLAP - offset, point);
        return false;
    default:
        return false;
    }
}

bool LaneControl::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    if (!menu) return false;
    const unsigned short resource = static_cast<unsigned short>(id + GetIdOffset());
    XData* data = GetXData();
    // The handler is set before the finders are looked up, so it is in place even when the method
    // then returns false.
    menu->ChangeSelectHdl(
        SV::Link::Make<&XAppExtension::MenuSelectHdl>(static_cast<XAppExtension*>(this)));
    if (resource == MENU_OVERLAP) {
        const std::shared_ptr<PeakSearchInfo> finder = LaneAccess::GetPeakFinder(data);
        if (!finder) return false;
        const int32_t mode = finder->GetManualMode();
        menu->CheckItem(ITEM_AVOID, mode == 2);
        menu->CheckItem(ITEM_WARN, mode == 3);
        // Allow is ticked for every mode other than 2 and 3, not just for the 0 that MenuSelect
        // stores, so exactly one of the three items is ticked.
        menu->CheckItem(ITEM_ALLOW, mode != 2 && mode != 3);
        return true;
    }
    const std::shared_ptr<LaneSearchInfo> finder = LaneAccess::GetLaneFinder(data);
    if (!finder) return false;
    const int32_t f = finder->GetMode();
    if (resource == MENU_NEW_LANES) {
        // The direction is compared as a whole field, so at most one of the three items is ticked.
        // A value other than 0, 0x100, 0x200 or 0x300 ticks none.
        const int32_t direction = f & LANEFLAG_NEW_DIRECTION_MASK;
        // Both direction bits at once is no direction: arbitrary.
        menu->CheckItem(ITEM_ARBITRARY, direction == 0 || direction == 0x300);
        menu->CheckItem(ITEM_HORIZONTAL, direction == 0x100);
        menu->CheckItem(ITEM_VERTICAL, direction == 0x200);
        menu->CheckItem(ITEM_BASE_SEARCH, (f & 0x1) != 0);
        menu->CheckItem(ITEM_PEAK_SEARCH, (f & 0x2) != 0);
        menu->CheckItem(ITEM_EXPAND_NEW, (f & 0x4) != 0);
        menu->CheckItem(ITEM_SHOW_PROFILE, (f & 0x8) != 0);
        menu->CheckItem(ITEM_SHOW_DRAG, (f & 0x10) != 0);
        return true;
    }
    const int32_t search = f & LANEFLAG_SEARCH_DIRECTION_MASK;
    menu->CheckItem(ITEM_SEARCH_HORIZONTAL, search == 0x1000);
    menu->CheckItem(ITEM_SEARCH_VERTICAL, search == 0x2000);
    menu->CheckItem(ITEM_SEARCH_RUN, search == 0x4000);
    menu->CheckItem(ITEM_EXPAND_FOUND, (f & 0x20) != 0);
    if (m_kind != KIND_TLC) {
        menu->CheckItem(ITEM_BASE_SEARCH, (f & 0x1) != 0);
        menu->CheckItem(ITEM_PEAK_SEARCH, (f & 0x2) != 0);
    } else {
        for (unsigned short item : {ITEM_BASE_SEARCH, ITEM_PEAK_SEARCH}) {
            // The position is looked up anew for each item, because removing one entry shifts
            // those after it. An item the menu does not contain is skipped.
            const uint16_t pos = menu->GetItemPos(item);
            if (pos != SV::MENU_ITEM_NOTFOUND) menu->RemoveItem(pos);
        }
    }
    if (m_kind == KIND_1D) {
        menu->CheckItem(ITEM_SHOW_PROFILE, (f & 0x8) != 0);
        // Filling in lanes is a setting of the XM finder alone. With another finder the cast gives
        // null, and the item is disabled and unticked.
        const auto xm = std::dynamic_pointer_cast<LaneSearchInfo_XM>(finder);
        menu->EnableItem(ITEM_FILL_IN, xm != nullptr);
        menu->CheckItem(ITEM_FILL_IN, xm && xm->GetFillInLanes());
    }
    return true;
}

// Returns true when the id was dealt with, which includes an overlap item without a peak finder
// and the fill-in item without an XM finder. Lane items work on a copy of the finder's mode, and
// one command at the end receives the result.
bool LaneControl::MenuSelect(unsigned short id)
{
    XData* data = GetXData();
    if (!data) return false;
    // The overlap items come first because they need only the peak finder; the lane finder may be
    // absent.
    if (id == ITEM_AVOID || id == ITEM_ALLOW || id == ITEM_WARN) {
        const std::shared_ptr<PeakSearchInfo> finder = LaneAccess::GetPeakFinder(data);
        if (!finder) return true;
        finder->SetManualMode(id == ITEM_AVOID ? 2 : id == ITEM_WARN ? 3 : 0);
        GetPanelList().UpdatePanel(m_kind == KIND_1D ? 2 : 3);
        return true;
    }
    const std::shared_ptr<LaneSearchInfo> finder = LaneAccess::GetLaneFinder(data);
    if (!finder) return false;
    if (id == ITEM_FILL_IN) {
        const auto xm = std::dynamic_pointer_cast<LaneSearchInfo_XM>(finder);
        if (!xm) return true;
        // Fill-in is a parameter and not a mode bit, so it has its own command. The sensitivity is
        // passed on as it is, and only the fill-in value is inverted.
        ChangeLaneSearchXMParamCommand command(*data, xm, !xm->GetFillInLanes(),
                                               xm->GetSensitivity());
        (void)command.Do();
        return true;
    }
    const bool tlc = m_kind == KIND_TLC;
    int32_t f = finder->GetMode();
    const auto toggle = [&](int32_t bit) { f ^= bit; };
    switch (id) {
    case ITEM_PEAK_SEARCH:
        toggle(0x2);
        break;
    case ITEM_BASE_SEARCH:
        toggle(0x1);
        break;
    case ITEM_SHOW_PROFILE:
        toggle(0x8);
        break;
    case ITEM_SHOW_DRAG:
        toggle(0x10);
        break;
    case ITEM_EXPAND_NEW:
    case ITEM_EXPAND_FOUND: {
        const int32_t bit = id == ITEM_EXPAND_NEW ? 0x4 : 0x20;
        if (tlc) {
            // For TLC both expand bits move together, led by the item clicked. With 0x4 alone set,
            // choosing the found-lanes item sees 0x20 unset and sets both; choosing it again
            // clears both.
            const bool on = (f & bit) == 0;
            f = on ? (f | 0x24) : (f & ~0x24);
        } else {
            toggle(bit);
        }
        break;
    }
    // The new-lane and search directions replace their whole field, so that
    // the TLC coupling below can never leave both direction bits set.
    case ITEM_ARBITRARY:
        // The search direction stays as it is, also for TLC, since this choice has no counterpart
        // in the 0x7000 field.
        f = WithField(f, 0xF00, 0);
        break;
    case ITEM_HORIZONTAL:
        f = WithField(f, 0xF00, 0x100);
        // For TLC, a mode of 0x2203 becomes 0x2103 by the line above and 0x1103 here, so new lanes
        // and the search run the same way.
        if (tlc) f = WithField(f, 0x7000, 0x1000);
        break;
    case ITEM_VERTICAL:
        f = WithField(f, 0xF00, 0x200);
        if (tlc) f = WithField(f, 0x7000, 0x2000);
        break;
    case ITEM_SEARCH_HORIZONTAL:
        f = WithField(f, 0x7000, 0x1000);
        if (tlc) f = WithField(f, 0xF00, 0x100);
        break;
    case ITEM_SEARCH_VERTICAL:
        f = WithField(f, 0x7000, 0x2000);
        if (tlc) f = WithField(f, 0xF00, 0x200);
        break;
    case ITEM_SEARCH_RUN:
        f = WithField(f, 0x7000, 0x4000);
        if (tlc) f = WithField(f, 0xF00, 0x400);
        break;
    default:
        return false;
    }
    ChangeLaneSearchModeCommand command(*data, finder, f);
    (void)command.Do();
    return true;
}
