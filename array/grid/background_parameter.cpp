/*
 * Holds the choice of how background is determined: a mode, and beside it one group of settings
 * for each family of modes. All groups are stored at fixed indices whatever the mode, so changing
 * the mode keeps the settings of the others. The Use methods map the mode to its family, and
 * IsEqual and InitSpottingInfoList act on the mode in the same way. Four families are plain
 * collections of values; the regions family has a data class of its own, because it carries a list
 * of overlays that it registers for loading and saving itself.
 */
#include "array/grid/background_parameter.h"

#include "array/grid/parameter_util.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/param/typed_parameter.h"
#include "base/persist/load_list.h"

#include <memory>

using BP = BackgroundParameter;

// ---------------------------------------------------------- BkgRegionTemplate

void BkgRegionTemplate::Registrate(TLoadList* list, int, void*)
{
    // Binds the keys to the addresses of the fields, so the values arrive while the text is loaded
    // and this object has to live until then.
    list->Registrate("Left", &m_left);
    list->Registrate("Top", &m_top);
    list->Registrate("Right", &m_right);
    list->Registrate("Bottom", &m_bottom);
}

// ----------------------------------------------------------------- families

BP::BkgByDotsParameter::BkgByDotsParameter()
    : FlatParameterCollection(SV::String("BkgByDotsParameter"), -1, COUNT)
{
    // The ids of all families and of the mode are drawn from one range without repetition, while
    // the key "Range" occurs in two families with ids 16 and 17. A new member needs an id that
    // none of the families uses.
    setParameterAtIndex(USE_EMPTY, ShortParameter("UseEmpty", 8, 0));
    setParameterAtIndex(MARK_MODE, ShortParameter("MarkMode", 10, 0));
    setParameterAtIndex(MARK_COLOR, ColorParameter("MarkColor", 11, SV::Color(SV::COL_YELLOW)));
    setParameterAtIndex(VALUE_MODE, ShortParameter("ByDotsValueMode", 14, 0));
    setParameterAtIndex(RANGE, ShortParameter("Range", 16, 2));
}

bool BP::BkgByDotsParameter::IsEqual(const BkgByDotsParameter& o) const
{
    // Compares values, unlike the alignment settings, which compare by shared identity; the
    // marking colour counts as well, though it is a matter of display.
    return GetUseEmptyDots() == o.GetUseEmptyDots() && GetMarkMode() == o.GetMarkMode() &&
           GetMarkColor() == o.GetMarkColor() && GetValueMode() == o.GetValueMode() &&
           GetRange() == o.GetRange();
}

BP::BkgByLocalParameter::BkgByLocalParameter()
    : FlatParameterCollection(SV::String("BkgByLocalParameter"), -1, COUNT)
{
    setParameterAtIndex(WIDTH, DoubleParameter("Width", 3, 0.0));
    setParameterAtIndex(INFLATE, DoubleParameter("Inflate", 4, 0.0));
    setParameterAtIndex(VALUE_MODE, ShortParameter("ByLocalValueMode", 13, 0));
}

bool BP::BkgByLocalParameter::IsEqual(const BkgByLocalParameter& o) const
{
    // The doubles are compared exactly, without a tolerance, so a width that went through a
    // rounding conversion counts as different.
    return GetWidth() == o.GetWidth() && GetInflate() == o.GetInflate() &&
           GetValueMode() == o.GetValueMode();
}

BP::BkgByLowestParameter::BkgByLowestParameter()
    : FlatParameterCollection(SV::String("BkgByLowestParameter"), -1, COUNT)
{
    setParameterAtIndex(LOWEST_DOTS, ShortParameter("LowestDots", 9, 1));
    setParameterAtIndex(VALUE_MODE, ShortParameter("ByLowestValueMode", 15, 0));
    setParameterAtIndex(RANGE, ShortParameter("Range", 17, 2));
}

bool BP::BkgByLowestParameter::IsEqual(const BkgByLowestParameter& o) const
{
    return GetLowestDots() == o.GetLowestDots() && GetValueMode() == o.GetValueMode();
}

BP::ConstBkgValueParameter::ConstBkgValueParameter()
    : FlatParameterCollection(SV::String("ConstBlgValueParameter"), -1, COUNT)
{
    setParameterAtIndex(VALUE, DoubleParameter("Value", 18, 0.0));
}

bool BP::ConstBkgValueParameter::IsEqual(const ConstBkgValueParameter& o) const
{
    return GetValue() == o.GetValue();
}

// ------------------------------------------------------------------ regions

BP::BkgByRegionsParameter::BkgByRegionsData::BkgByRegionsData()
    : Parameter::Data(SV::String("BkgByRegionsParameter"), -1)
{
}

BP::BkgByRegionsParameter::BkgByRegionsData::~BkgByRegionsData() = default;

Parameter::Data* BP::BkgByRegionsParameter::BkgByRegionsData::Clone() const
{
    // The copy has this same class, which the casts in _data and _uniquedata rely on.
    return new BkgByRegionsData(*this);
}

void BP::BkgByRegionsParameter::BkgByRegionsData::RegistrateRead(int, XLoadList* list)
{
    // The link captures this object, so the data has to outlive the list's use of it. Regions can
    // arrive under id 2 or under id 7, each with its own reading method of the list.
    list->Registrate(2, XLoadList::RegisterLink([this](XLoadList* l, short mode, void* user) {
                         m_regions.RegistrateData(l, mode, user);
                     }));
    list->Registrate(7, XLoadList::RegisterLink([this](XLoadList* l, short mode, void* user) {
                         // Emptied first, so that regions held before the load do not stay among
                         // those read.
                         m_regions.clear();
                         m_regions.RegistrateList(l, mode, user);
                     }));
    list->Registrate(12, &m_valueMode);
}

void BP::BkgByRegionsParameter::BkgByRegionsData::RegistrateWrite(int, XLoadList* list) const
{
    // The list's registrations only read what they write.
    auto* self = const_cast<BkgByRegionsData*>(this);
    // Ids 2, 7 and 12 have to match those in RegistrateRead. Nothing is cleared here, since self
    // is the live object being saved.
    list->Registrate(2, XLoadList::RegisterLink([self](XLoadList* l, short mode, void* user) {
                         self->m_regions.RegistrateData(l, mode, user);
                     }));
    list->Registrate(7, XLoadList::RegisterLink([self](XLoadList* l, short mode, void* user) {
                         self->m_regions.RegistrateList(l, mode, user);
                     }));
    list->Registrate(12, &self->m_valueMode);
}

void BP::BkgByRegionsParameter::BkgByRegionsData::TRegistrateRead(const char*, TLoadList* list)
{
    // Shared by the notifications of one load, so that only the first region that loads well drops
    // the old list. With two regions held and three read, the first notification clears two and
    // adds one, the others add one each, and three remain. A text without regions leaves the list
    // as it was.
    auto first = std::make_shared<bool>(true);
    list->Registrate("Region", TLoadList::RegisterLink([this, first](TLoadList* l, int a, void*) {
                         // Each block gets a template of its own. The notification below holds it
                         // by shared pointer, which keeps the fields bound in Registrate alive
                         // until the rectangle is taken from them.
                         auto region = std::make_shared<BkgRegionTemplate>();
                         region->Registrate(l, a, nullptr);
                         l->RegistrateNotify([this, first, region](TLoader* loader) {
                             // Leaving before the clear means that a failed load does not cost the
                             // regions already held.
                             if (!loader->IsOK()) return;
                             if (*first) m_regions.clear();
                             *first = false;
                             m_regions.push_back(std::make_shared<BkgOverlay>(region->GetRect()));
                         });
                     }));
    list->Registrate("ByRegionsValueMode", &m_valueMode);
}

void BP::BkgByRegionsParameter::BkgByRegionsData::TRegistrateWrite(const char*, TLoadList*) const {}

BP::BkgByRegionsParameter::BkgByRegionsParameter() : Parameter(std::make_shared<BkgByRegionsData>())
{
}

// Gives the data as it is shared, without detaching it, although the method is const: a change
// made through this pointer is seen by every parameter that shares the data. Null when the data is
// absent or of another class, which the callers check.
BP::BkgByRegionsParameter::BkgByRegionsData* BP::BkgByRegionsParameter::_data() const
{
    return dynamic_cast<BkgByRegionsData*>(SharedData().get());
}

// The way for writing, as in SetValueMode: uniquedata is asked for the data instead of taking the
// shared one. The cast can give null here too.
BP::BkgByRegionsParameter::BkgByRegionsData* BP::BkgByRegionsParameter::_uniquedata()
{
    return dynamic_cast<BkgByRegionsData*>(uniquedata());
}

BkgOverlayList& BP::BkgByRegionsParameter::GetRegionList()
{
    static BkgOverlayList none;
    BkgByRegionsData* d = _data();
    return d ? d->m_regions : none;
}

const BkgOverlayList& BP::BkgByRegionsParameter::GetRegionList() const
{
    static const BkgOverlayList none;
    const BkgByRegionsData* d = _data();
    return d ? d->m_regions : none;
}

int32_t BP::BkgByRegionsParameter::GetRegionCount() const
{
    return int32_t(GetRegionList().size());
}

int32_t BP::BkgByRegionsParameter::GetRegionSelCount() const
{
    return GetRegionList().SelCount();
}

short BP::BkgByRegionsParameter::GetValueMode() const
{
    const BkgByRegionsData* d = _data();
    // Mode 0 is also the default of the other families' value modes, so missing data reads like an
    // untouched setting.
    return d ? d->m_valueMode : 0;
}

void BP::BkgByRegionsParameter::SetValueMode(short mode)
{
    if (BkgByRegionsData* d = _uniquedata()) d->m_valueMode = mode;
}

bool BP::BkgByRegionsParameter::IsEqual(const BkgByRegionsParameter& other) const
{
    return GetValueMode() == other.GetValueMode();
}

// ------------------------------------------------------ BackgroundParameter

BackgroundParameter::BackgroundParameter(short id)
    : ParameterCollection(
          std::make_shared<SharedKeyCollectionData>(SV::String("BackgroundParameter"), id, COUNT))
{
    setParameterAtIndex(MODE, ShortParameter("Mode", 1, 0));
    // Every family is created with its defaults here, so the getters find a member of the right
    // class at each index even when the mode does not use it.
    setParameterAtIndex(DOTS, BkgByDotsParameter());
    setParameterAtIndex(REGIONS, BkgByRegionsParameter());
    setParameterAtIndex(LOCAL, BkgByLocalParameter());
    setParameterAtIndex(LOWEST, BkgByLowestParameter());
    setParameterAtIndex(CONSTANT, ConstBkgValueParameter());
}

BackgroundParameter::~BackgroundParameter() = default;

// No mode is named in more than one of the five Use methods, so at most one of them is true. A new
// mode has to be entered in the method of its family, or IsEqual will not look at its settings.
bool BackgroundParameter::UseBkgByDotsParameter() const
{
    const Mode m = GetMode();
    return m == BKGMODE_GLOBAL_DOTS || m == BKGMODE_WEIGHTED_DOTS || m == BKGMODE_GRID_DOTS;
}

bool BackgroundParameter::UseBkgByRegionsParameter() const
{
    const Mode m = GetMode();
    return m == BKGMODE_GLOBAL_REGIONS || m == BKGMODE_WEIGHTED_REGIONS;
}

bool BackgroundParameter::UseBkgByLocalParameter() const
{
    const Mode m = GetMode();
    return m == BKGMODE_NON_SPOT || m == BKGMODE_LOCAL_DOT_RING || m == BKGMODE_LOCAL_GRID_RING;
}

bool BackgroundParameter::UseBkgByLowestParameter() const
{
    return GetMode() == BKGMODE_LOWEST_GRID_DOTS;
}

bool BackgroundParameter::UseConstBkgValueParameter() const
{
    return GetMode() == BKGMODE_CONST_VALUE;
}

BP::BkgByDotsParameter BackgroundParameter::GetBkgByDotsParameter() const
{
    // Wraps the member at the index in its own class and returns it by value;
    // SetBkgByDotsParameter puts an object back at the same index. The other families work alike.
    return BkgByDotsParameter(getParameterAtIndex(DOTS));
}

void BackgroundParameter::SetBkgByDotsParameter(const BkgByDotsParameter& p)
{
    setParameterAtIndex(DOTS, p);
}

BP::BkgByRegionsParameter BackgroundParameter::GetBkgByRegionsParameter() const
{
    return BkgByRegionsParameter(getParameterAtIndex(REGIONS));
}

void BackgroundParameter::SetBkgByRegionsParameter(const BkgByRegionsParameter& p)
{
    setParameterAtIndex(REGIONS, p);
}

BP::BkgByLocalParameter BackgroundParameter::GetBkgByLocalParameter() const
{
    return BkgByLocalParameter(getParameterAtIndex(LOCAL));
}

void BackgroundParameter::SetBkgByLocalParameter(const BkgByLocalParameter& p)
{
    setParameterAtIndex(LOCAL, p);
}

BP::BkgByLowestParameter BackgroundParameter::GetBkgByLowestParameter() const
{
    return BkgByLowestParameter(getParameterAtIndex(LOWEST));
}

void BackgroundParameter::SetBkgByLowestParameter(const BkgByLowestParameter& p)
{
    setParameterAtIndex(LOWEST, p);
}

BP::ConstBkgValueParameter BackgroundParameter::GetConstBkgValueParameter() const
{
    return ConstBkgValueParameter(getParameterAtIndex(CONSTANT));
}

void BackgroundParameter::SetConstBkgValueParameter(const ConstBkgValueParameter& p)
{
    setParameterAtIndex(CONSTANT, p);
}

// Passes the ring or margin sizes on to the list for the three modes of the local family.
void BackgroundParameter::InitSpottingInfoList(SpottingMatrixInfoList& list) const
{
    const BkgByLocalParameter local = GetBkgByLocalParameter();
    switch (GetMode()) {
    case BKGMODE_NON_SPOT:
        // This mode hands over the inflation alone; the width has no part in it.
        list.InitInflatedDot(local.GetInflate());
        break;
    case BKGMODE_LOCAL_DOT_RING:
        list.InitLocalDotBkg(local.GetInflate(), local.GetWidth());
        break;
    case BKGMODE_LOCAL_GRID_RING:
        list.InitLocalSpottingBkg(local.GetInflate(), local.GetWidth());
        break;
    // The other modes need no shapes of this kind and leave the list as the caller passed it.
    default:
        break;
    }
}

bool BackgroundParameter::IsEqual(const BackgroundParameter& other) const
{
    // From here on both sides have the same mode, so asking this object for its family answers for
    // the other too. Settings of families not in use are left out: with constant values on both
    // sides, different ring widths do not matter.
    if (GetMode() != other.GetMode()) return false;
    if (UseBkgByDotsParameter())
        return GetBkgByDotsParameter().IsEqual(other.GetBkgByDotsParameter());
    if (UseBkgByLocalParameter())
        return GetBkgByLocalParameter().IsEqual(other.GetBkgByLocalParameter());
    if (UseBkgByLowestParameter())
        return GetBkgByLowestParameter().IsEqual(other.GetBkgByLowestParameter());
    if (UseConstBkgValueParameter())
        return GetConstBkgValueParameter().IsEqual(other.GetConstBkgValueParameter());
    return true;
}
