#pragma once
// An array template: a ready-made array layout with its spotting and field
// descriptions, the placements of its spotting and field matrices, the
// evaluation settings, the labelling and the resolution in which its
// corners are given. The array module keeps template records in its table
// file (arr-grid.tbl), each a nested item labelled with the template's
// identifier; reading a record assembles the grid of its "GridMatrix".
//
// Decisions kept in this file:
// - The array data starts as a field with flags 0 and no child (not the
//   empty mark of a new array's root), so a grid taken over from a template
//   is never an empty array.
// - A placement refers to descriptions read before it; an unknown
//   description id, a "Matrix" child index outside its field matrix or a
//   "Matrix" item without a field template gives XERR_BADDATA; a
//   description that cannot be laid out on a field gives XERR_MEMORY. The
//   loader keeps the error and reading stops; what was assembled stays.
// - A "Matrix" child is refused with XERR_BADDATA before its copy is made
//   when it would nest field matrices more than two deep (what the grid
//   file reader refuses too) or name the field matrix it is read into;
//   edges and offsets that would carry a corner or spot more than 2^24
//   pixels from the origin, in the placement or anywhere below it, are
//   refused (not clamped) the same way. An edge or offset must be two
//   whole numbers ("x,y"); anything else is XERR_BADDATA at its line.
// - The spots and fields a placement or copy will make are counted before
//   it is built: a record that would build more than MAX_SPOTS of either
//   (in its placements and copies together) is refused with XERR_BADDATA,
//   as the GenePix import refuses a list of more spots.
// - Writing emits the names, settings, resolution and every description as
//   it stands (no Check, so writing changes nothing in the record);
//   placements have no writer.

#include "array/grid/alignment_parameter.h"
#include "array/grid/background_parameter.h"
#include "array/grid/draw_label_parameter.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_entry_list.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_matrix_info.h"
#include "array/grid/normalisation_parameter.h"
#include "array/grid/quality_parameter.h"
#include "array/grid/reference_parameter.h"
#include "array/grid/report_parameter.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/persist/text_loader.h"
#include "base/x_unit.h"
#include "platform/sv/link.h"

#include <memory>

class EventLink;
class XDocWin;
class XOutput;

class GridTemplateData : public SV::LinkHdl
{
public:
    using Point = GridRefEntry::Point;
    // The most spots (and fields) a template may build.
    static constexpr int64_t MAX_SPOTS = 1000000;

    // A spotting-matrix placement as the table file gives it.
    class SpottingTemplate : public TLoadData
    {
    public:
        void Registrate(TLoadList* list, int access, void* arg) override;
        int32_t m_id = 0;
        SV::T_PAIR<int32_t> m_edges[4];
        // The four edges as corners (top-left, bottom-left, bottom-right,
        // top-right).
        void GetCorners(Point corners[4]) const;
        // Whether every edge lies within the range of placements.
        bool HasSoundEdges() const;
    };

    // A field-matrix placement; "Matrix" fills its fields.
    class FieldTemplate : public SpottingTemplate
    {
    public:
        explicit FieldTemplate(GridTemplateData* owner) : m_owner(owner) {}
        void Registrate(TLoadList* list, int access, void* arg) override;
        int32_t m_spotting = 0;
        std::shared_ptr<GridRefEntry> m_matrix; // the created matrix, not stored
        GridTemplateData* m_owner;
    };

    // A field of a field matrix taken from a placement by id.
    class MatrixTemplate : public TLoadData
    {
    public:
        void Registrate(TLoadList* list, int access, void* arg) override;
        int32_t m_id = 0;
        int32_t m_index = -1;
        SV::T_PAIR<int32_t> m_offset;
    };

    class LabelInfoTemplate : public TLoadData
    {
    public:
        void Registrate(TLoadList* list, int access, void* arg) override;
        short m_fontSize = 6;
        short m_labelCode = 0x2F;
    };

    class GlobalLabelTemplate : public TLoadData
    {
    public:
        void Registrate(TLoadList* list, int access, void* arg) override;
        short m_mode = 0;
        short m_labelCode = 0x1101;
        SV::String m_prefix;
    };

    GridTemplateData();
    // Every field; description lists and placements share their objects.
    GridTemplateData(const GridTemplateData& other);
    GridTemplateData& operator=(const GridTemplateData& other);
    ~GridTemplateData() override;

    void AddFieldMatrixInfo(const std::shared_ptr<FieldMatrixInfo>& info)
    {
        m_fieldInfos.AddEntry(info);
    }
    void AddSpottingMatrixInfo(const std::shared_ptr<SpottingMatrixInfo>& info)
    {
        m_spottingInfos.AddEntry(info);
    }
    const SpottingMatrixInfoList& GetSpottingMatrixInfoList() const { return m_spottingInfos; }
    const FieldMatrixInfoList& GetFieldMatrixInfoList() const { return m_fieldInfos; }
    void AddFieldMatrix(const std::shared_ptr<GridField>& field)
    {
        m_fieldMatrices.AddEntry(field);
    }
    const GridFieldList& GetFieldMatrixList() const { return m_fieldMatrices; }
    void AddSpottingMatrix(const std::shared_ptr<GridField>& field)
    {
        m_spottingMatrices.AddEntry(field);
    }
    const GridFieldList& GetSpottingMatrixList() const { return m_spottingMatrices; }
    void SetArrayData(const GridField& field) { *m_array = field; }
    const GridField& GetArrayData() const { return *m_array; }
    GridField& GetArrayData() { return *m_array; }
    void SetArrayName(const SV::String& name) { m_name = name; }
    const SV::String& GetArrayName() const { return m_name; }
    void SetSpotDiameter(double d) { m_spotDiameter = d; }
    double GetSpotDiameter() const { return m_spotDiameter; }

    void SetBackgroundParameter(const BackgroundParameter& p) { m_background = p; }
    const BackgroundParameter& GetBackgroundParameter() const { return m_background; }
    void SetReferenceParameter(const ReferenceParameter& p) { m_reference = p; }
    const ReferenceParameter& GetReferenceParameter() const { return m_reference; }
    void SetNormalisationParameter(const NormalisationParameter& p) { m_normalisation = p; }
    const NormalisationParameter& GetNormalisationParameter() const { return m_normalisation; }
    void SetFilterAlignmentParameter(const FilterAlignmentParameter& p) { m_filterAlign = p; }
    const FilterAlignmentParameter& GetFilterAlignmentParameter() const { return m_filterAlign; }
    void SetSlideAlignmentParameter(const SlideAlignmentParameter& p) { m_slideAlign = p; }
    const SlideAlignmentParameter& GetSlideAlignmentParameter() const { return m_slideAlign; }
    void SetQualityParameter(const QualityParameter& p) { m_quality = p; }
    QualityParameter GetQualityParameter() const { return m_quality; }
    void SetDrawLabelParameter(const DrawLabelParameter& p) { m_drawLabel = p; }
    const DrawLabelParameter& GetDrawLabelParameter() const { return m_drawLabel; }
    void SetReportParameter(const ReportParameter& p) { m_report = p; }
    ReportParameter GetReportParameter() const { return m_report; }
    // A copy of the description; global labelling, when on, is its own.
    void SetGlobalLabel(const GridMatrixInfo& info);
    const GridMatrixInfo& GetGlobalLabel() const { return m_globalLabel; }
    void SetResUnit(const ResUnit& unit) { m_resolution = unit; }
    const ResUnit& GetResUnit() const { return m_resolution; }

    // The whole record as one nested item under the label (the template's
    // identifier); access 0 reads, any other writes. A table without the
    // record is bad data (17): the template the table names is not there.
    void RegistrateTemplate(TLoadList* list, int access, const char* label);

    // Gathers a template from an existing grid's top field: descriptions and
    // placements collected, the spot diameter that of the common spotting
    // (-1 when the spot radii differ). The array data's HasLevel(0, true).
    bool BuildTemplate(const GridField& field);
    // Lays the template over the image of the output (a clone of its grid,
    // rescaled to the output's pixel size, turned to its display, placed at
    // the image corner when its offset lies outside the image) and starts
    // the template editor (array/display/grid_data_edit.cpp); false without
    // a field matrix.
    bool EditTemplate(XOutput& output, const EventLink& handler, XDocWin* window);

protected:
    void Registrate(TLoadList* list, int access, void* data);

private:
    void LoadSpottingInfo(TLoadList* list, int access);
    void LoadFieldMatrixInfo(TLoadList* list, int access);
    void LoadSpottingMatrix(TLoadList* list, int access);
    void LoadFieldMatrix(TLoadList* list, int access);
    void LoadGridMatrix(TLoadList* list, int access);
    void LoadLabelInfo(TLoadList* list, int access);
    void LoadGlobalLabel(TLoadList* list, int access);
    // The field template's own items and its "Matrix" child.
    void LoadFields(TLoadList* list, int access, const std::shared_ptr<FieldTemplate>& field);
    // The children of a "Matrix" item filling the field matrix.
    void RegistrateFields(TLoadList* list, int access, const std::shared_ptr<GridRefEntry>& matrix);
    void LoadSpottingField(TLoadList* list, int access,
                           const std::shared_ptr<GridRefEntry>& matrix);
    void LoadFieldMatrixField(TLoadList* list, int access,
                              const std::shared_ptr<GridRefEntry>& matrix);
    // A "SpottingMatrix" or "FieldMatrix" child: a copy of the placement
    // of its id, moved by its offset, as the field of its index.
    void LoadMatrixField(TLoadList* list, int access, const std::shared_ptr<GridRefEntry>& matrix,
                         bool spotting);

    XERROR CreateFieldMatrix(FieldTemplate& field);
    XERROR FindSpottingMatrix(int32_t id, GridField& field) const;
    XERROR FindFieldMatrix(int32_t id, GridField& field) const;
    // A field of the list whose child's description has the id, cloned.
    XERROR FindIn(const GridFieldList& list, int32_t id, bool spotting, GridField& field) const;
    // The first such field, null when none.
    const GridField* FindPlacement(const GridFieldList& list, int32_t id, bool spotting) const;
    // field becomes a copy of the placement with a clone of its matrix.
    static XERROR CopyPlacement(const GridField& placed, GridField& field);
    // Sets the field at the index of the matrix; XERR_BADDATA outside it,
    // or when the offset would carry a corner or spot of the field out of
    // range, or the spots would pass the limit.
    XERROR PlaceField(const std::shared_ptr<GridRefEntry>& matrix, int32_t index, GridField& field,
                      const SV::T_PAIR<int32_t>& offset);
    // Takes fields and spots about to be built into the record's count;
    // XERR_BADDATA (nothing taken) past MAX_SPOTS of either.
    XERROR Build(int64_t fields, int64_t spots);

    FieldMatrixInfoList m_fieldInfos;
    SpottingMatrixInfoList m_spottingInfos;
    GridFieldList m_fieldMatrices;
    GridFieldList m_spottingMatrices;
    std::shared_ptr<GridField> m_array;
    SV::String m_name;
    double m_spotDiameter = 10.0;
    BackgroundParameter m_background{-1};
    ReferenceParameter m_reference{-1};
    NormalisationParameter m_normalisation{-1};
    FilterAlignmentParameter m_filterAlign{-1};
    SlideAlignmentParameter m_slideAlign{-1};
    QualityParameter m_quality{-1};
    DrawLabelParameter m_drawLabel{-1};
    ReportParameter m_report{-1};
    GridMatrixInfo m_globalLabel{1, 1};
    ResUnit m_resolution{XUNIT_PIXEL, 0.0, 0.0};
    // The fields and spots built by the record being read.
    int64_t m_builtFields = 0;
    int64_t m_builtSpots = 0;
    // Whether the record read was found in its table.
    bool m_recordRead = false;
    // The resolution's three items while the record is read or written.
    short m_flatUnit = XUNIT_PIXEL;
    double m_flatX = 0.0;
    double m_flatY = 0.0;
};
