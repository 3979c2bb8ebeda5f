#pragma once
// The array overlays: a field matrix of the grid shown through a four-corner
// outline while it is edited. The grid is not changed while the outline
// moves, turns or deforms; TransformOverlay carries the outline into the
// matrix when the edit is accepted. Each overlay works at one level of the
// grid: the frame at level 0, the alignment and spot overlays at the level
// they are given. None of them is stored: the grid is.
//
// Decisions kept in this file:
// - The frame changes row and column lines on a copy of its description,
//   never on the description the grid shares, so a cancelled edit leaves
//   the grid's tabs as they were; the accepted frame hands its copy on.
// - Draw shows the matrix through the outline with the editing visitor,
//   then the outline itself (a frame being drawn: its preview lines).
// - The lattice and spotting overlays apply new descriptions through new
//   copies of the selected fields' descriptions: the descriptions the grid
//   shares stay as they are until the edit is accepted.

#include "array/display/edge_overlay.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_matrix_info.h"
#include "array/grid/spotting_matrix_info.h"

#include <cstdint>
#include <memory>

class FieldMatrixInfo;
class GridDot;
class GridFieldMatrix;

constexpr OvrType OVRTYPE_ARRAY = 4499;
constexpr OvrType OVRTYPE_ARRAY_FRAME = 4500;
constexpr OvrType OVRTYPE_ARRAY_LATTICE = 4501;
constexpr OvrType OVRTYPE_ARRAY_SPOTTING = 4502;
constexpr OvrType OVRTYPE_ARRAY_ALIGN = 4504;
constexpr OvrType OVRTYPE_ARRAY_TEMPLATE = 4505;

class FieldMatrixOverlay : public EdgeOverlayData
{
public:
    using LPoint = SV::T_POINT<int32_t>;

    // With a matrix: the matrix is selected and the outline starts as the
    // identity on its selection outline at the level.
    FieldMatrixOverlay(const std::shared_ptr<GridFieldMatrix>& matrix, short level, OvrType type);
    FieldMatrixOverlay(const FieldMatrixOverlay& other);
    ~FieldMatrixOverlay() override;

    bool IsA(OvrType type) const override;
    // From another array overlay also its matrix (shared) and orientation;
    // the spots of the current matrix first lose their feature links.
    XOverlayData& operator=(const XOverlayData& other) override;
    // A clone of the matrix in an identity outline.
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    // The field-matrix editor (moving, scaling, turning about a centre).
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    // The corner reached from a corner by a key direction.
    uint32_t NextEdge(uint32_t index, const LPoint& direction) const override;
    // The matrix through the outline by the editing visitor, then the
    // outline.
    void Draw(XOutput& output) override;
    // The matrix's bound through the outline united with the corners.
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("Array Overlay"); }

    // The outline carried into the matrix (when it is not the identity),
    // then an empty outline.
    virtual void TransformOverlay();

    const std::shared_ptr<GridFieldMatrix>& GetFieldMatrix() const { return m_matrix; }
    short GetLevel() const { return m_level; }
    const GridMatrixInfo& GetGlobalOrientation() const { return m_orientation; }
    GridMatrixInfo& GetGlobalOrientation() { return m_orientation; }
    // The four outline corners after the affine part.
    const LPoint* GetEdges() const;
    // The matrix's spot at the point, null without a matrix.
    GridDot* GetDotAt(const LPoint& point, const SV::T_SIZE<int32_t>& size) const;
    // The outline transformed by the turn of a rotation operation in a size.
    void OpRot(short op, const DSize& size);

protected:
    // The four target corners, each rounded, as the matrix is laid out in.
    void TargetCorners(LPoint corners[4]) const;
    // The outline as lines 0-1 and, unless corners 0 and 2 coincide, the
    // other three sides.
    void DrawOutline(XOutput& output) const;

    std::shared_ptr<GridFieldMatrix> m_matrix;
    mutable LPoint m_edges[4];
    short m_level;
    GridMatrixInfo m_orientation{1, 1};
};

class GridFrameOverlay : public FieldMatrixOverlay
{
public:
    GridFrameOverlay(const std::shared_ptr<GridFieldMatrix>& matrix,
                     const std::shared_ptr<FieldMatrixInfo>& info);
    GridFrameOverlay(const GridFrameOverlay& other);
    ~GridFrameOverlay() override;

    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    // -1 corner 1 (first stage of a new frame), -2 corner 2 with corner 3
    // completing the parallelogram, 0-3 that corner with the fields
    // following it.
    void SetEdge(uint32_t index, const LPoint& point) override;
    // 4 once corner 2 differs from corner 0, 2 once corner 1 does, else 1.
    uint32_t GetEdgeCount() const override;
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    SV::String GetFamilyString() const override { return SV::String("Array Frame"); }

    // The matrix (a new one when the overlay has none) sized to the
    // description, selected, laid into the corners and initialised; false,
    // and no matrix, when it cannot be sized.
    bool SetFields(const std::shared_ptr<FieldMatrixInfo>& info);
    // Row (column) line moved to a fraction strictly between its
    // neighbours; false and no change otherwise.
    bool SetRowTip(short line, double fraction, short unused);
    bool SetColTip(short line, double fraction, short unused);
    const std::shared_ptr<FieldMatrixInfo>& GetFieldMatrixInfo() const { return m_info; }
    // The description alone, for the preview lines of a frame being drawn.
    void SetFieldMatrixInfo(const std::shared_ptr<FieldMatrixInfo>& info) { m_info = info; }

private:
    bool SetTip(bool row, short line, double fraction);

    std::shared_ptr<FieldMatrixInfo> m_info;
};

// The selected fields at level 1 with the field matrices inside them.
class GridLatticeOverlay : public FieldMatrixOverlay
{
public:
    // The common description: the selection's only one, the selection's
    // common one, else the grid list's common one, else a new 1 x 1.
    GridLatticeOverlay(const std::shared_ptr<GridFieldMatrix>& matrix, FieldMatrixInfoList& grid,
                       const FieldMatrixInfoList& selection);
    GridLatticeOverlay(const GridLatticeOverlay& other);
    ~GridLatticeOverlay() override;

    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    SV::String GetFamilyString() const override { return SV::String("Array 2. Level"); }

    const std::shared_ptr<FieldMatrixInfo>& GetFieldMatrixInfo() const { return m_common; }
    // The description laid into every selected field; false without a
    // matrix or when a field cannot take it.
    bool SetFieldMatrixInfo(const std::shared_ptr<FieldMatrixInfo>& info);

private:
    FieldMatrixInfoList* m_grid;
    FieldMatrixInfoList m_own;
    std::shared_ptr<FieldMatrixInfo> m_common;
};

// The spotting matrices of the selected fields at the deepest field level.
class GridSpottingOverlay : public FieldMatrixOverlay
{
public:
    GridSpottingOverlay(const std::shared_ptr<GridFieldMatrix>& matrix,
                        SpottingMatrixInfoList& grid, const SpottingMatrixInfoList& selection);
    GridSpottingOverlay(const GridSpottingOverlay& other);
    ~GridSpottingOverlay() override;

    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    SV::String GetFamilyString() const override { return SV::String("Array Spotting"); }

    const std::shared_ptr<SpottingMatrixInfo>& GetSpottingMatrixInfo() const { return m_common; }
    // The description laid into the spotting of every selected field;
    // false without a matrix or when a field cannot take it.
    bool SetSpotting(const std::shared_ptr<SpottingMatrixInfo>& info);

private:
    SpottingMatrixInfoList* m_grid;
    SpottingMatrixInfoList m_own;
    std::shared_ptr<SpottingMatrixInfo> m_common;
};

class GridAlignOverlay : public FieldMatrixOverlay
{
public:
    GridAlignOverlay(const std::shared_ptr<GridFieldMatrix>& matrix, short level, OvrType type);
    GridAlignOverlay(const GridAlignOverlay& other);
    ~GridAlignOverlay() override;

    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;

    const SV::String& GetGridName() const { return m_name; }
    void SetGridName(const SV::String& name) { m_name = name; }

protected:
    SV::String m_name;
};

class GridDotOverlay : public GridAlignOverlay
{
public:
    // The spot is the matrix's first selected spot, or none.
    GridDotOverlay(const std::shared_ptr<GridFieldMatrix>& matrix, short level, OvrType type);
    GridDotOverlay(const GridDotOverlay& other);
    ~GridDotOverlay() override;

    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    // The spot's position through the outline, half its diameter to each
    // side (one more right and bottom for an odd diameter).
    void recalcBounds() override;

    GridDot* GetDot() const { return m_dot; }
    // The spot's diameter for every channel, its calculated values cleared.
    void SetDiameter(short diameter);

private:
    GridDot* m_dot = nullptr;
};
