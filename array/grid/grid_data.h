#pragma once
// The evaluation's own array grid: a GridArray with the descriptions being
// edited (frame, lattice and spotting), the drawing switches, the rotation
// in which the image is shown, whether its window is the active one, and
// the hooks through which the array module's overlays and editors create,
// accept and delete grids.
//
// The members are defined by topic, each group in a file of its own:
// grid_data.cpp (construction, initialisation, resolution, deleting the
// selection, templates); the drawing (PaintOverlays, PrintOverlays,
// GetOverlayRawBound), the edit cycle (EditFrame, EditLattice,
// EditSpotting, EditTemplate, DataChanged, AcceptData, DeleteData,
// CopySelected, DuplicateSelected, CopyTemplate) and the evaluation-file
// items (Registrate) join in files of their own with the overlays, the
// editors and the file items.
//
// Decisions kept in this file:
// - A new GridData is inactive (Activate tells it when its window becomes
//   the active one); the copy constructor copies the flag.
// - The edit cycle (array/display/grid_data_edit.cpp): every edit works on
//   an overlay whose editor changes a clone; the grid changes only in
//   DataChanged, AcceptData, DeleteData and DeleteSelected. Templates are
//   made from a deep clone of the array, so that orienting and rescaling
//   them never reaches the grid's own entries and descriptions.
// - Resolutions turn into slide spot diameters in millimetres: a
//   resolution in another length unit is converted first, one in pixels
//   counts as none (the diameter in pixels is taken then).
// - EditSpotting takes the resolution of the evaluation's master data from
//   its caller (the module knows that data); without one the spotting
//   description keeps its own.

#include "array/grid/grid_array.h"

#include <memory>
#include <vector>

class EventLink;
class XDocWin;
class XOutput;
class XOverlayData;

class GridData : public GridArray
{
public:
    // Drawing switches read by the drawing of the grid.
    enum : uint16_t
    {
        DRAW_DEFAULT = 0x0011,
        DRAW_BKG_MARKS = 0x0010,
        DRAW_MODULE = 0x0020,
        DRAW_REF_MARKS = 0x0040,
    };

    // Rotation 0, new frame, lattice and spotting descriptions of 1 x 1,
    // inactive, draw flags 0x0011, no first selected dot.
    GridData();
    // The array part, then every added field (the descriptions shared).
    GridData(const GridData& other);
    // Only the array part: the added fields keep their values.
    GridData& operator=(const GridData& other);
    ~GridData() override;

    GridRefEntry& operator=(const GridRefEntry& other) override;
    // GridArray::InitGrid, then the spotting description becomes the
    // spotting list's most used one (a new 1 x 1 one when the list has
    // none).
    void InitGrid(int flags, short level = 0, GridRefEntry* owner = nullptr,
                  GridRefEntry* container = nullptr) override;

    short GetRotOp() const { return m_rotOp; }
    void SetRotOp(short op) { m_rotOp = op; }
    FieldMatrixInfo* GetFrameInfo() const { return m_frame.get(); }
    FieldMatrixInfo* GetLatticeInfo() const { return m_lattice.get(); }
    const std::shared_ptr<FieldMatrixInfo>& GetLatticeInfoPtr() const { return m_lattice; }
    void SetLatticeInfo(const std::shared_ptr<FieldMatrixInfo>& info) { m_lattice = info; }
    SpottingMatrixInfo* GetSpottingInfo() const { return m_spotting.get(); }
    const std::shared_ptr<SpottingMatrixInfo>& GetSpottingInfoPtr() const { return m_spotting; }
    void SetSpottingInfo(const std::shared_ptr<SpottingMatrixInfo>& info) { m_spotting = info; }
    bool IsActive() const { return m_active; }
    void Activate(bool on) { m_active = on; }
    uint16_t GetDrawFlags() const { return m_drawFlags; }
    bool HasDrawFlag(uint16_t m) const { return (m_drawFlags & m) == m; }
    void SetDrawFlag(uint16_t m, bool on)
    {
        m_drawFlags = on ? uint16_t(m_drawFlags | m) : uint16_t(m_drawFlags & ~m);
    }
    GridDot* GetFirstSelectedDot() const { return m_firstSelected; }
    void SetFirstSelectedDot(GridDot* dot) { m_firstSelected = dot; }

    // The array's resolution; the spotting description is replaced by a
    // copy whose radii keep the spots' physical size.
    void SetResUnit(const ResUnit& unit);
    // 0 without a spotting description, else R(2 x spot radius + 1).
    short GetDotDiameter() const;
    // Nothing.
    void ImportData(const GridData& other);
    // The grid name, everything below the root selected, InitGrid(15).
    void InitTemplate(const SV::String& name);
    // Removes the selected children of the fields at a level (3: the
    // spotting matrices of selected blocks); the level follows what is left
    // and an array left without entries is emptied. The number of children
    // removed.
    int32_t DeleteSelected(short& level);

    // The edit cycle. The Edit operations make the overlay of the part
    // edited, start its editor on the output (EditFrame: mode 3 on an
    // existing grid, mode 2 drawing a new frame) and link it to the window;
    // false, and nothing changed, without a field matrix (but EditFrame),
    // or when the editor does not start.
    bool EditFrame(XOutput& output, const EventLink& link, XDocWin* window);
    bool EditLattice(XOutput& output, const EventLink& link, XDocWin* window);
    // With the master data's resolution, the spotting description takes it
    // first (its spots keeping their physical size).
    bool EditSpotting(XOutput& output, const EventLink& link, XDocWin* window,
                      const ResUnit* masterResolution = nullptr);
    // The array as a template over the image (rescaled to the output's pixel
    // size, turned to the display), its editor started in mode 1; true.
    bool EditTemplate(XOutput& output, const EventLink& link, XDocWin* window);
    // An accepted frame, lattice, spotting or align overlay: its outline
    // carried into its matrix, which replaces or updates the grid's.
    bool DataChanged(XOverlayData& overlay);
    // An align overlay's matrix (a clone of it with keep) or a template
    // overlay's array taken over as the grid.
    bool AcceptData(XOverlayData& overlay, bool keep);
    // The part an overlay shows removed from the grid; level follows.
    bool DeleteData(XOverlayData& overlay, short& level);
    // An align overlay of the selection (a spot overlay for one selected
    // spot at level 3), of the matrix or a clone of it, appended to out.
    bool CopySelected(short level, std::vector<std::shared_ptr<XOverlayData>>& out, bool clone);
    // A template overlay of a deep clone of the whole array.
    bool DuplicateSelected(std::vector<std::shared_ptr<XOverlayData>>& out);
    // A template overlay of the array named name; with an output rescaled to
    // its pixel size (scale: the outline too) and turned to its display.
    bool CopyTemplate(const SV::String& name, std::vector<std::shared_ptr<XOverlayData>>& out,
                      XOutput* output, bool scale);

    // The pixel size of a resolution in millimetres, whatever length unit it
    // is shown in; 0 without one (no size, or the pixel unit's 1 x 1).
    static double PixelSizeInMillimetres(const ResUnit& unit);

    // The grid drawn on the output by the grid drawing at the working
    // level, with this grid's activity and draw flags and the visit flags
    // (array/display/grid_data_draw.cpp).
    void PaintOverlays(short level, XOutput& output, int flags) const;
    // The same at level 0 as for an active window.
    void PrintOverlays(XOutput& output, int flags) const;
    // The rectangle (an empty one replaced) united with the bound of every
    // entry of the grid down to the spots.
    void GetOverlayRawBound(Rect& rect) const;

    // The array's items, then the rotation (15) and the drawing flags (16)
    // (array/grid/grid_file_items.cpp).
    void Registrate(XLoadList* list, short access);

private:
    short m_rotOp = 0;
    std::shared_ptr<FieldMatrixInfo> m_lattice;
    std::shared_ptr<SpottingMatrixInfo> m_spotting;
    bool m_active = false;
    uint16_t m_drawFlags = DRAW_DEFAULT;
    GridDot* m_firstSelected = nullptr;
};
