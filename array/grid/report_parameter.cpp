/*
 * Builds a two-member collection of row and option flags together with its data object, whose read
 * hook also accepts older binary layouts. RegistrateRead lists the older tags ahead of the
 * collection's own, and the loader bound to tag 10 splits one short into both members.
 */
#include "array/grid/report_parameter.h"

#include "array/grid/parameter_util.h"
#include "base/param/typed_parameter.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"

Parameter::Data* ReportParameter::ReportData::Clone() const
{
    return new ReportData(*this);
}

void ReportParameter::ReportData::RegistrateRead(int tag, XLoadList* list)
{
    // Without both members the indexing below would run past the vector, so nothing is registered,
    // not even the base collection.
    if (m_parameters.size() < size_t(COUNT)) return;
    m_parameters[EXCLUDED] = ShortParameter("Excluded", 1, 0);
    m_parameters[OPTIONS].RegistrateRead(30, list);
    list->Registrate(10, XLoadList::LoaderLink(
                             [this](XLoader* loader, void*) { LoadExcludeReportRows(loader); }));
    CollectionData::RegistrateRead(tag, list);
}

void ReportParameter::ReportData::RegistrateWrite(int tag, XLoadList* list) const
{
    CollectionData::RegistrateWrite(tag, list);
}

void ReportParameter::ReportData::LoadExcludeReportRows(XLoader* loader)
{
    short v = 0;
    if (!loader->ReadShortItem(&v, 1)) v = 0;
    // A stored 0x0103 gives options 0x03 and excluded flags 0x8103.
    const uint16_t u = uint16_t(v);
    // The members are registered for this read: their data objects stay.
    ParameterUtil::SetValueInPlace(m_parameters[OPTIONS], short(u & 0xFF));
    ParameterUtil::SetValueInPlace(m_parameters[EXCLUDED], short(u | 0x8000));
}

ReportParameter::ReportParameter(short id)
    : ParameterCollection(std::make_shared<ReportData>(SV::String("ReportParameter"), id, COUNT))
{
    setParameterAtIndex(EXCLUDED, ShortParameter("Excluded", 1, 0));
    setParameterAtIndex(OPTIONS, ShortParameter("Options", 2, 0));
}

ReportParameter::~ReportParameter() = default;
