#pragma once
// The 2D TLC part of an evaluation (data part 142): the plate of the image
// with its start/front rectangle (D2TlcData), and what turns it into the Rf
// pairs of the regions (D2TlcDocData): a region's position mapped through
// the inverse transform of the start/front rectangle is its (Rf1, Rf2), 0
// on the origin sides, 1 on the front sides, unclamped; without a plate
// every region's Rf point is (1e100, 1e100). The template plate is built in
// Rf coordinates and placed over the image for the two run directions
// (UnitSquareToRect). The part answers the overlay events of the plate
// (3112) and of the start/front rectangle (3111), draws the plate, and
// keeps it in the evaluation file (1 font, 2 draw switch, 77 the plate, 78
// and 79 the run directions, 80 whether a plate was placed) and in the
// settings group "2D TLC Control". The regions are the evaluation's part
// 40 (the region table's region list).
//
// Pending update bits: 4 geometry or selection (recalculate, tell every
// extension (142, 2001), repaint), 8 and 16 edit progress of the plate and
// of the start/front rectangle (refresh the control's panels).

#include "framework/data/x_doc_data.h"
#include "modules/tlc-2d/d2_tlc_overlays.h"
#include "modules/tlc-common/tlc_doc_data.h"
#include "overlay/core/img_overlay_list.h"
#include "platform/sv/font.h"
#include "platform/sv/link.h"

#include <memory>

class RegionList;

class D2TlcData : public TlcCommon::PlateDataOf<D2TlcPlateOverlay>
{
public:
    enum : int32_t
    {
        EDIT_START_FRONT = 0x1,
        EDIT_PLATE = 0x2,
        EDIT_LIST = 0x4,
    };

    D2TlcData();
    // Shares the other's plate and rectangle; the plate list stays empty.
    D2TlcData(const D2TlcData& other) = default;
    // The settings and the shared plate and rectangle; edit state and plate
    // list stay.
    D2TlcData& operator=(const D2TlcData& other) = default;
    ~D2TlcData() override;

    const SV::Font& GetFont() const { return m_font; }
    void SetFont(const SV::Font& font) { m_font = font; }
    bool GetDrawOn() const { return m_drawOn; }
    void SetDrawOn(bool on) { m_drawOn = on; }
    bool IsStartFrontInEdit() const { return (m_editState & EDIT_START_FRONT) != 0; }
    bool IsPlateInEdit() const { return (m_editState & EDIT_PLATE) != 0; }
    // A shown plate is active exactly while the flag is set.
    void SetRoiIsSet(bool flag);

    const std::shared_ptr<D2TlcStartFrontOverlay>& GetStartFrontParam() const
    {
        return m_startFrontParam;
    }

    // Bit 1 the plate, bit 2 the start/front rectangle selected.
    uint16_t SelectionState() const;

protected:
    SV::Font m_font;
    bool m_drawOn = true;
    short m_runDirection1 = 8;
    short m_runDirection2 = 1;
    std::shared_ptr<D2TlcStartFrontOverlay> m_startFrontParam;
};

// The image-to-Rf transform's inverse: the unit square of (Rf1, Rf2) onto
// the rectangle, Rf (0, 0) where both runs start. A pair of directions
// that is not perpendicular gives the identity.
void UnitSquareToRect(LinXForm& result, short direction1, short direction2, double x0, double y0,
                      double x1, double y1);
// The plate's sides T(0, 0) -> T(0, 1) and T(0, 0) -> T(1, 0) get the
// lengths a and b (a side of 1e-100 or less keeps its far corner).
void SetPlateEdgeLengths(D2TlcPlateOverlay* plate, double a, double b);

class D2TlcDocData : public TlcCommon::DocDataOf<D2TlcDocData, D2TlcData, D2TlcPlateOverlay, 142>
{
public:
    D2TlcDocData(XAppExtension* extension, short xid, XData* data);

    // --- XDocData --------------------------------------------------------
    void Registrate(XLoadList* list, short mode, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    // A new template plate.
    void ResetData() override;
    void ImportData(const XData& other) override;

    // --- the TLC part ------------------------------------------------------
    void UpdateChanges(uint32_t bits);
    void DrawImageOverlays(XOutput& output);
    void ConfigSave(XApp* app, const SV::String& group, const SV::String& second) const;
    void ConfigLoad(XApp* app, const SV::String& group, const SV::String& second);
    // The second direction turned perpendicular to the first when it is
    // not; a new template placed for them.
    void RunDirectionReset(DIRECTION direction1, DIRECTION direction2);
    void RunDirectionGet(DIRECTION& direction1, DIRECTION& direction2) const;
    // The evaluation's regions; 0 without a region list.
    int Recalculate();
    // Every region's Rf point; the number of regions.
    int Recalculate(RegionList& regions);

    // The evaluation's region list (part 40), or null.
    static constexpr short REGIONS_XID = 40;
    RegionList* GetRegionList() const;

private:
    // The overlay events (TlcCommon::OverlayEventsOf): an editor's progress
    // on the plate reports plate edit progress; a selection and an undone
    // or redone change report geometry; a placed plate waits for the
    // editor's end.
    friend class TlcCommon::OverlayEventsOf<D2TlcDocData, D2TlcPlateOverlay>;
    friend class TlcCommon::DocDataOf<D2TlcDocData, D2TlcData, D2TlcPlateOverlay, XID>;
    static constexpr short PLATE_TYPE = D2TLC_TYPE_PLATE;
    static constexpr short CHILD_TYPE = D2TLC_TYPE_START_FRONT;
    static constexpr uint32_t PLATE_EDIT_BITS = UPDATE_PLATE_EDIT;
    static constexpr uint32_t ACCEPT_BITS = 0;
    static constexpr uint32_t CHANGE_BEGIN_BITS = 0;
    static constexpr uint32_t CHANGE_END_BITS = UPDATE_GEOMETRY;
    static constexpr uint32_t SELECT_BITS = UPDATE_GEOMETRY;
    static constexpr int32_t PLATE_COUNTS_RESULT = 0;
    static constexpr bool CHILDREN_ANSWER_TRAIL = false;
    void StorePlate(const std::shared_ptr<D2TlcPlateOverlay>& plate);
    const SV::Font& EditorFont() const { return m_font; }
    void ListInEditor(bool found);
    OverlayPtr SelectedChild(const D2TlcPlateOverlay& plate) const;
    // The start/front rectangle's description between quotes.
    SV::String PlateTrailMiddle() const;
    void OverlaySFEvtInitEditor(OverlayEvent* event);
    void OverlaySFEvtDragAction(OverlayEvent* event);
};
