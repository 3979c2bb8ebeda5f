#pragma once
// ImgOverlayList: the overlays of one image for one owner (a module's part
// of an evaluation). The list is itself the vector of its overlays, in paint
// order. It paints and prints them with their labels, answers hit tests,
// keeps the selection, copies and pastes whole lists, answers the overlay
// events that the overlay manager sends to its owner, and stores its
// overlays: each under the 16-bit tag that a table filled by the owning
// module gives its type, read back through the factory of a derived list.
//
// A module stores a list in its own block of the evaluation file by
// registering two nested lists under tags of its own: one filled by
// RegistrateList (the overlays), one by RegistrateData (the label font).

#include "overlay/core/overlay_data.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/font.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class LinXForm;
class XLoader;
class XLoadList;
class XOutput;

// The record of event kind 41: the overlays to the first counter, the
// selected ones to each of the others.
struct OverlayCountRecord
{
    int32_t counts[5] = {0, 0, 0, 0, 0};
};

class ImgOverlayList : public SV::LinkHdl, public OverlayVector
{
public:
    // Storage by type (RegistrateList2).
    enum : uint32_t
    {
        REGISTRATE_BY_TYPE = 0x1,
        REGISTRATE_BY_INDEX = 0x2,
    };

    // Empty; label font "Arial" of 10 points (height 100 in tenths), transparent.
    ImgOverlayList();
    // The overlays are shared between the two lists, not cloned.
    ImgOverlayList(const ImgOverlayList& other);
    ImgOverlayList(ImgOverlayList&& other) noexcept;
    ImgOverlayList& operator=(const ImgOverlayList& other);
    ImgOverlayList& operator=(ImgOverlayList&& other) noexcept;
    ~ImgOverlayList() override;

    // Removes the selected overlays, keeping the order of the rest; how many.
    virtual int32_t DeleteSelected();
    // Answers an overlay event; see the table of the event kinds.
    virtual int32_t VirtualOverlayEventHandler(OverlayEvent* event);

    void AddTag(unsigned short tag, OvrType type);
    SV::Font GetLabelFont() const { return m_labelFont; }
    void SetLabelFont(const SV::Font& font) { m_labelFont = font; }
    // Sets the flag and the active state 0x10000 of every overlay.
    void Activate(bool on);
    bool IsActive() const { return m_active; }

    // Pens by selection: kind 10 for an inactive list; kind 9, then kind 11
    // for the selected overlays on top.
    void PaintOverlays(XOutput& output) const;
    // Pens chosen by each overlay's state.
    void PaintOverlays2(XOutput& output);
    // Every overlay but print areas, in the pen the output has.
    void PrintOverlays(XOutput& output);

    // The hit overlay with the smallest distance (the earlier of equal ones).
    OverlayPtr GetOverlayAt(const SV::T_POINT<int32_t>& point,
                            const SV::T_SIZE<int32_t>& tolerance) const;
    // By the modifier keys: 0x1000 adds, 0x2000 toggles, 0x3000 selects the
    // overlay alone unless it is selected, others replace. The number of
    // state changes.
    int32_t SelectAt(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& tolerance,
                     int mode);
    int32_t SelectIn(const SV::T_RECTANGLE<int32_t>& rect, int mode);
    int32_t SelectAll();
    int32_t UnselectAll();
    int32_t SelectAllOf(OvrType type);
    int32_t UnselectAllOf(OvrType type);
    int32_t SelCount() const;
    // The selected overlay whose type, by IsA, covers every selected one.
    OverlayPtr GetCommonSelected() const;

    void FlagSet(unsigned short flags, OvrType type, bool on);
    void StateSet(uint32_t bits, bool on);
    void ParentSet(XOverlayData* parent);
    void SetParent(XOverlayData* parent);
    void Transform(const LinXForm& xform, SV::T_RECTANGLE<int32_t>* bounds,
                   SV::T_RECTANGLE<int32_t>* extension);
    void GetOverlayExtension(SV::T_RECTANGLE<int32_t>* extension, bool all) const;
    void SetupAfterLoad();
    // Clears the label position bits 0x20 and 0x40 of every corner-label
    // list, then sets the given bits.
    void SetLabelPos(uint32_t bits);

    // Clones of the other list's overlays replace this list's.
    void CopyList(const ImgOverlayList& other);
    // The other list's overlays themselves are appended.
    void PasteList(const ImgOverlayList& other);
    // Overlay i of the other list is assigned to overlay i of this one.
    void CopyData(const ImgOverlayList& other);
    void PasteData(const ImgOverlayList& other);

    // The label font under tag 1.
    void RegistrateData(XLoadList* list, short mode, void* user);
    // Writing: each overlay as a nested object under its type's tag.
    // Reading: one loader link per tag of the table.
    void RegistrateList(XLoadList* list, short mode, void* user);
    void RegistrateList2(XLoadList* list, short mode, uint32_t flags, unsigned short firstTag);
    // Reads one stored overlay through the factory.
    void LoadOverlay(XLoader* loader, void* context);

protected:
    // The factory used while loading; none in the base.
    virtual OverlayPtr CreateOverlay(OvrType type);

    unsigned short GetTag(OvrType type) const;
    OvrType GetType(unsigned short tag) const;
    // The label font sized for the output (tenths of a point to device pixels).
    SV::Font PrepareLabelFont(const XOutput& output) const;

private:
    SV::Font m_labelFont;
    bool m_active = false;
    std::vector<std::pair<OvrType, unsigned short>> m_tags;
};
