#pragma once
// The 1D TLC part of an evaluation (data part 122): the plate of the
// image with its origin and front lines (D1TlcData), and what turns it into
// Rf values of the 1D lanes (D1TlcDocData): every straight lane of the
// lane orientation of the run direction gets the positions where it crosses
// the origin (Rf 0) and the front (Rf 1), all of them the mean Rf length,
// and their profiles convert to the Rf axis. It answers the overlay events
// of the plate (type 3101) and of its lines (2002), draws the plate on the
// image and the Rf marks in the profile graphs, and keeps the plate in the
// evaluation file (tags 1 to 4 fonts and draw switches, 66 the plate, 67
// the run direction, 68 whether a plate was placed) and in the settings
// group "1D TLC Control".
//
// The run direction follows the placed lines' geometry: when both lines
// run more up and down than across (the chord from the first to the last
// node), the solvent ran left or right, else up or down. The lane data is
// the evaluation's part 20 when it is a LaneData (the 1D evaluation
// module's lane document data).
//
// Pending update bits: 2 selection, 4 geometry (recalculate, tell every
// extension (122, 8), repaint), 8 edit progress; 2 and 8 refresh the
// control's panels (122, 2001).

#include "framework/data/x_doc_data.h"
#include "modules/tlc-1d/d1_tlc_overlays.h"
#include "modules/tlc-common/tlc_doc_data.h"
#include "overlay/core/img_overlay_list.h"
#include "platform/sv/font.h"
#include "platform/sv/link.h"

#include <memory>
#include <vector>

class LaneData;
class LaneList;
class XMap;

namespace SV {
class OutputDevice;
}

class D1TlcData : public TlcCommon::PlateDataOf<D1TlcPlateOverlay>
{
public:
    // The lane-orientation codes of LineLaneRegion::Is.
    enum : short
    {
        LANES_VERTICAL = 2,
        LANES_HORIZONTAL = 3,
    };
    // Bits of the edit state.
    enum : int32_t
    {
        EDIT_START = 0x1,
        EDIT_FRONT = 0x2,
        EDIT_PLATE = 0x4,
        EDIT_LIST = 0x8,
    };

    D1TlcData();
    // Shares the other's plate and lines; the plate list stays empty.
    D1TlcData(const D1TlcData& other) = default;
    // The settings and the shared plate and lines; edit state and plate list stay.
    D1TlcData& operator=(const D1TlcData& other) = default;
    ~D1TlcData() override;

    const SV::Font& GetFont(int output) const { return m_font[Output(output)]; }
    void SetFont(int output, const SV::Font& font) { m_font[Output(output)] = font; }
    bool GetDrawOn(int output) const { return m_drawOn[Output(output)]; }
    void SetDrawOn(int output, bool on) { m_drawOn[Output(output)] = on; }
    bool IsStartInEdit() const { return (m_editState & EDIT_START) != 0; }
    bool IsFrontInEdit() const { return (m_editState & EDIT_FRONT) != 0; }
    bool IsPlateInEdit() const { return (m_editState & EDIT_PLATE) != 0; }
    short GetRunDirection() const { return m_runDirection; }
    void SetRoiIsSet(short set) { m_roiIsSet = set; }

    const std::shared_ptr<D1TlcLineOverlay>& GetStartParam() const { return m_startParam; }
    const std::shared_ptr<D1TlcLineOverlay>& GetFrontParam() const { return m_frontParam; }

    // 3 (horizontal lanes) for a run direction left or right, else 2.
    short Apply() const;
    // -1 without a plate; the origin line's hit code h as h << 16, else the
    // front line's as (h << 16) + 1, else -1.
    int32_t Check(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size) const;
    // Bit 1 the plate, bit 2 the origin line, bit 4 the front line selected.
    uint16_t SelectionState() const;
    // The point's location code against the mean of the plate's corners.
    uint16_t PointLocation(const SV::T_POINT<int32_t>& point) const;
    DPoint DPointRunDirection() const;

protected:
    static int Output(int output) { return output == 1 ? 1 : 0; }

    SV::Font m_font[2];
    bool m_drawOn[2] = {true, true};
    short m_runDirection = 8;
    std::shared_ptr<D1TlcLineOverlay> m_startParam;
    std::shared_ptr<D1TlcLineOverlay> m_frontParam;
};

class D1TlcDocData : public TlcCommon::DocDataOf<D1TlcDocData, D1TlcData, D1TlcPlateOverlay, 122>
{
public:
    static constexpr short LANES_XID = 20;

    D1TlcDocData(XAppExtension* extension, short xid, XData* data);

    // --- XDocData --------------------------------------------------------
    void Registrate(XLoadList* list, short mode, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override { PrepareData(data, access, 1); }
    void ResetData() override { ResetPlate(2); }
    // Fonts, draw switches and the run direction; not the plate.
    void ImportData(const XData& other) override;

    // --- the TLC part ------------------------------------------------------
    void UpdateChanges(uint32_t bits);
    // Rf of the lanes and, with a lane view, the profiles on the Rf axis; 1
    // when the profiles were normalised.
    int Recalculate();
    // Rf start and front of every lane of the orientation, the mean Rf
    // length on all of them; the number of lanes crossing both lines.
    int UpdateLaneRF(LaneList& lanes);
    // 3 for a code that is not Apply(); else the first profile of every
    // straight lane of the orientation onto the Rf axis (unless in that view
    // already and not forced); the first error stops.
    XERROR RFNormalizeLanes(LaneList& lanes, short code, bool force);
    void PrepareData(XData& data, INITDATA_ACCESS access, int readFlags);
    // A new template plate; bit 0 of readFlags reads the run direction.
    void ResetPlate(int readFlags);
    // The template over the image (access 0) or a 100 x 100 area, turned
    // for the run direction, the lines moved inside.
    void FitPlateToImage(XData& data, INITDATA_ACCESS access);
    void RunDirectionReset(short direction);
    void DrawImageOverlays(XOutput& output);
    // The origin and front marks in the lane views (one map per lane, in
    // lane order; the shown ones are the selected maps).
    void DrawProfileOverlays(SV::OutputDevice* device, const LaneList& lanes,
                             const std::vector<XMap>* views, double pixelsPerPoint);
    void ConfigSave(XApp* app, const SV::String& group, const SV::String& second) const;
    void ConfigLoad(XApp* app, const SV::String& group, const SV::String& second);

    // The evaluation's lane data (part 20), or null.
    LaneData* GetLaneData() const;

private:
    // The overlay events (TlcCommon::OverlayEventsOf): the plate and its
    // lines, an editor's progress and an undone or redone change report
    // edit progress, a placed plate and a selection their geometry and
    // selection.
    friend class TlcCommon::OverlayEventsOf<D1TlcDocData, D1TlcPlateOverlay>;
    friend class TlcCommon::DocDataOf<D1TlcDocData, D1TlcData, D1TlcPlateOverlay, XID>;
    static constexpr short PLATE_TYPE = D1TLC_TYPE_PLATE;
    static constexpr short CHILD_TYPE = D1TLC_TYPE_LINE;
    static constexpr uint32_t PLATE_EDIT_BITS = UPDATE_EDIT;
    static constexpr uint32_t ACCEPT_BITS = UPDATE_GEOMETRY;
    static constexpr uint32_t CHANGE_BEGIN_BITS = UPDATE_EDIT;
    static constexpr uint32_t CHANGE_END_BITS = UPDATE_EDIT;
    static constexpr uint32_t SELECT_BITS = UPDATE_SELECTION;
    static constexpr int32_t PLATE_COUNTS_RESULT = 1;
    static constexpr bool CHILDREN_ANSWER_TRAIL = true;
    void StorePlate(const std::shared_ptr<D1TlcPlateOverlay>& plate);
    const SV::Font& EditorFont() const { return m_font[0]; }
    void ListInEditor(bool found) { m_editState = found ? EDIT_PLATE : EDIT_LIST; }
    OverlayPtr SelectedChild(const D1TlcPlateOverlay& plate) const;
    SV::String PlateTrailMiddle() const { return SV::String(); }
    void OverlaySFEvtInitEditor(OverlayEvent* event);
    void OverlaySFEvtDragAction(OverlayEvent* event);
    // The run direction from the shown plate's lines.
    void DeriveRunDirection();
};
