/*
 * Fills and serves a second region table whose contents are a snapshot of the region table. The
 * command empties the table, clones regions, units and groups into its list, and raises the
 * normalised flag through the source table once everything is in place. The report interface reads
 * that list but lets values through only while the flag is set. Loading and saving run through
 * numbered tags, and InitData afterwards restores the order, labels and selection that depend on
 * the loaded regions.
 */
#include "modules/2d-densitometry/normalizer_doc_data.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/x_unit.h"
#include "data2d/region/region_overlay.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_texts.h"

#include <memory>

NormalizerDocData::NormalizerDocData(RegionDoc* doc, short id, XData* data)
    : TableDocData(doc, id, data), m_regionList(*this)
{
    SetReportInterface(std::make_shared<NormalizerReportInterface>(*this));
    InitColumns();
}

NormalizerDocData::~NormalizerDocData()
{
    // The rows' records go with the list: no interface may read them after.
    SetReportInterface(nullptr);
}

// Reading accepts group data under tags 100 and 102, while writing produces 102 alone. The lambdas
// capture the groups by reference, so the region list must still exist when the loader calls them.
void NormalizerDocData::RegistrateReportBlock(XLoadList* list, short mode, void* user)
{
    RegistrateReport(list, mode, user);
    RegionGroups& groups = m_regionList.GetGroups();
    const bool reading = mode == XLOAD_LOAD || mode == XLOAD_IMPORT;
    if (reading) {
        list->Registrate(
            100, XLoadList::LoaderLink([&groups](XLoader* l, void*) { (void)groups.Read(l); }));
        list->Registrate(
            102, XLoadList::LoaderLink([&groups](XLoader* l, void*) { (void)groups.ReadEx(l); }));
    } else {
        list->Registrate(
            102, XLoadList::LoaderLink([&groups](XLoader* l, void*) { (void)groups.WriteEx(l); }));
    }
    // Empty averages leave no tag 101 in written data. Reading must register the tag regardless,
    // since the averages are usually still empty at that moment and the emptiness test alone would
    // skip stored ones.
    if (reading || !m_regionList.GetAverages().empty())
        list->Registrate(101, &m_regionList.GetAverages());
}

void NormalizerDocData::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(2, XLoadList::RegisterLink(this, &NormalizerDocData::RegistrateReportBlock));
    list->Registrate(1, XLoadList::RegisterLink(static_cast<RegOverlayList*>(&m_regionList),
                                                &RegOverlayList::RegistrateList));
    list->Registrate(15, static_cast<XLoadData*>(&m_regionList.GetPageTotal()));
    list->Registrate(10, &m_normalized, 1);
}

// The list is initialised for every access type, but the remaining steps run only for the two
// loaded types. Table rows and regions are unselected separately, and sorting comes last, when
// columns and labels are settled.
void NormalizerDocData::InitData(XData& data, INITDATA_ACCESS type)
{
    m_regionList.InitData(type);
    if (type == INITDATA_LOADED || type == INITDATA_LOADED_FILE) {
        GetColumns().Sort();
        m_regionList.UpdateLabels();
        m_regionList.InitTimeStamps(data.GetUserFullName(), data.GetUserId(),
                                    data.GetLastChanged());
        UnselectAllRows();
        m_regionList.UnselectAll();
        Resort();
    }
}

// Deletion works on the selection, so all regions are selected first. Groups and averages are not
// part of that selection and are emptied on their own. The normalised flag is left as it was.
void NormalizerDocData::ResetData()
{
    XDocData::ResetData();
    m_regionList.SelectAll();
    (void)m_regionList.DeleteSelected();
    m_regionList.GetGroups().RemoveAllGroups(m_regionList);
    m_regionList.GetAverages().clear();
}

// An invalid image changes nothing, so the units set earlier stay. A valid image without raw data
// keeps just the earlier activity unit; its length units are still taken from the view.
void NormalizerDocData::ImageInit(const RegionImage& image, INITDATA_ACCESS type)
{
    if (!image.IsValid()) return;
    if (const auto raw = image.grey->GetImageRawData())
        m_regionList.SetActivityUnit(raw->GetActivityUnit());
    const ResUnit& resolution = image.view->GetViewResolution();
    short unit = resolution.GetUnit();
    // A resolution unit that is no distance becomes pixels before the area text, length text and
    // factor are derived, which keeps the three in agreement. The factor depends on the
    // resolution's width alone.
    if (!XUnit::IsDistanceUnit(unit)) unit = XUNIT_PIXEL;
    m_regionList.SetAreaUnit(XUnit::GetUnitString(unit, true));
    m_regionList.SetDistUnit(XUnit::GetUnitString(unit, false));
    m_regionList.SetDistanceFactor(XUnit::GetFactor(unit, resolution.GetWidth()));
    m_regionList.InitData(type);
    if (type == INITDATA_NEW || type == INITDATA_LOADED || type == INITDATA_LOADED_FILE)
        ClearDirty();
}

// Takes the units as they stand in the other list instead of deriving them from an image, and
// includes the calibration unit and mode, which ImageInit does not set.
void NormalizerDocData::CopyUnitsFrom(const RegionDocData& table)
{
    const RegionList& from = table.GetRegionList();
    m_regionList.SetActivityUnit(from.GetActivityUnit());
    m_regionList.SetCalibrationUnit(from.GetCalibrationUnit());
    m_regionList.SetCalibrationMode(from.GetCalibrationMode());
    m_regionList.SetAreaUnit(from.GetAreaUnit());
    m_regionList.SetDistUnit(from.GetDistUnit());
    m_regionList.SetDistanceFactor(from.GetDistanceFactor());
}

// ---------------------------------------------------------------- report

NormalizerReportInterface::NormalizerReportInterface(NormalizerDocData& table)
    : RegionListReportInterface(table, table.GetRegionList()), m_data(table)
{
}

NormalizerReportInterface::~NormalizerReportInterface() = default;

// The flag is tested before the column is looked at, so without a current copy even descriptive
// columns show the not-measured value, although the regions are still in the list.
void NormalizerReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                             CellValue& cell) const
{
    if (m_data.IsNormalized())
        GetRegionCellValue(column, row, cell);
    else
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
}

// Matches by region and not by row position, as the two tables may be sorted differently. A row
// without a record, or a region without a counterpart here, gives row id 0.
ReportInterface::RowData NormalizerReportInterface::GetSimilarRowData(const RowData& row,
                                                                      const ReportInterface*)
{
    const RegionData* r = RegionList::GetRecordAtRow(row);
    const RegionData* similar = r ? m_list.RegionSimilar(*r) : nullptr;
    return similar ? RowData(similar->GetId()) : RowData(0);
}

void NormalizerReportInterface::InitColumns(ReportColumns& columns) const
{
    if (columns.GetCount() > 0) {
        ReportInterface::InitColumns(columns);
        return;
    }
    const unsigned short study = CurrentStudyId();
    // The returned position is where the polar columns continue, so the region columns have to be
    // created first.
    const short next = CreateRegionColumns(columns, study);
    if (m_data.GetRowCount() == 0) m_data.SortBy(RCOL_NUMBER, 0, 1);
    if (study == STUDY_CRYSTALLOGRAPHY) AddPolarColumns(columns, next);
}

int32_t NormalizerReportInterface::InitRows(ReportRows& rows) const
{
    return rows.GetCount();
}

// ---------------------------------------------------------------- the copy

MultiLabelingNormalisationCommand::MultiLabelingNormalisationCommand(XData& data,
                                                                     RegionDocData& table)
    : XCommand(data), m_table(&table)
{
}

MultiLabelingNormalisationCommand::~MultiLabelingNormalisationCommand() = default;

// Both early exits come before the reset, so a call that fails leaves the previous copy intact.
// After the reset, regions come before groups, and the report is updated before the groups.
bool MultiLabelingNormalisationCommand::DoAction()
{
    auto* normalizer = dynamic_cast<NormalizerDocData*>(GetData().GetDocData(XID_NORMALIZER));
    if (!normalizer || !m_table) return false;
    normalizer->ResetData();
    RegionList& copy = normalizer->GetRegionList();
    const RegionList& source = m_table->GetRegionList();
    // The qualified name calls the base class's setter directly, bypassing any override or hiding
    // name in the region list.
    copy.ImgOverlayList::SetLabelFont(source.GetLabelFont());
    copy.CopyList(source);
    copy.FlagSet(0x200, OVRTYPE_REG_CONTOUR, true);
    normalizer->CopyUnitsFrom(*m_table);
    copy.CopyGroups(source);
    copy.UpdateReport();
    copy.UpdateGroups(true);
    // Has to follow CopyUnitsFrom: the channel columns read their units from the copy and would
    // otherwise pick up those it held before.
    m_table->ForeignUnitsSet();
    // The copy is current now: the channel and normalised columns show it.
    m_table->SetNormalized(true);
    m_table->Invalidate(false);
    normalizer->Invalidate(false);
    return true;
}
