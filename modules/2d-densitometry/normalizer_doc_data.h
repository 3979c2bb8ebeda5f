#pragma once
// The normalised region table (data id 43) of the multi-labelling study: a
// copy of the region table's regions, groups and units, taken on request
// (MultiLabelingNormalisationCommand), whose intensities the region
// table's channel columns read as channel 2 and divide its own by. Its
// cells show values only while the normalised flag is set: the region
// table clears it on every change of values (RegionDocData::SetNormalized),
// and sets it after a copy has been taken, so that the channel and
// normalised columns show the values of that copy.

#include "data2d/list/region_list.h"
#include "framework/data/x_command.h"
#include "graphtable/documents/table_doc.h"
#include "modules/2d-densitometry/region_image.h"
#include "modules/2d-densitometry/region_report_interface.h"

#include <cstdint>

class GrayScaleImage;
class RegionDoc;
class RegionDocData;

class NormalizerDocData : public TableDocData
{
public:
    NormalizerDocData(RegionDoc* doc, short id, XData* data);
    NormalizerDocData(const NormalizerDocData&) = delete;
    NormalizerDocData& operator=(const NormalizerDocData&) = delete;
    ~NormalizerDocData() override;

    // Tag 2 the report and group block, 1 the regions, 15 the page total,
    // 10 the normalised flag.
    void Registrate(XLoadList* list, short mode, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS type) override;
    void ResetData() override;
    void ImportData(const XData&) override {}
    void* GetData() override { return &m_regionList; }
    bool HasData() const override { return m_regionList.GetRegionCount() > 0; }

    // The units of the image (no column changes); types 0, 1 and 6 start clean.
    void ImageInit(const RegionImage& image, INITDATA_ACCESS type);
    // Units, calibration unit and type of the region table's list.
    void CopyUnitsFrom(const RegionDocData& table);

    // The table's columns, rows and settings set up (TableDocData::initData).
    void InitTable(TableDoc* doc, int flags) { initData(doc, flags); }
    bool IsInited(uint32_t bits) const { return (m_flags & bits) == bits; }
    void SetInited(uint32_t bits) { m_flags |= bits; }

    bool IsNormalized() const { return m_normalized != 0; }
    // Written by the region table only (RegionDocData::SetNormalized).
    void SetNormalizedFlag(bool on) { m_normalized = on ? 1 : 0; }

    RegionList& GetRegionList() { return m_regionList; }
    const RegionList& GetRegionList() const { return m_regionList; }

private:
    void RegistrateReportBlock(XLoadList* list, short mode, void* user);

    int16_t m_normalized = 0;
    RegionList m_regionList;
    uint32_t m_flags = 0;
};

class NormalizerReportInterface : public RegionListReportInterface
{
public:
    explicit NormalizerReportInterface(NormalizerDocData& table);
    ~NormalizerReportInterface() override;

    // The region cell while the copy is current, else "--".
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    RowData GetSimilarRowData(const RowData& row, const ReportInterface* other) override;
    // Without the channel columns; sorted by number only while empty of rows.
    void InitColumns(ReportColumns& columns) const override;
    // Selections are not taken from the regions.
    int32_t InitRows(ReportRows& rows) const override;

private:
    NormalizerDocData& m_data;
};

// Takes the copy: the normalised table reset, then the region table's
// label font and clones of its regions (auto-contour regions made
// movable, overlay flag 0x200), its units and groups; the region table's
// channel columns take their units from the copy. Not kept for undo.
class MultiLabelingNormalisationCommand : public XCommand
{
public:
    MultiLabelingNormalisationCommand(XData& data, RegionDocData& table);
    MultiLabelingNormalisationCommand(const MultiLabelingNormalisationCommand&) = default;
    ~MultiLabelingNormalisationCommand() override;

    XCommand* clone() const override { return new MultiLabelingNormalisationCommand(*this); }
    // False without a normalised table in the evaluation.
    bool DoAction() override;

private:
    RegionDocData* m_table;
};
