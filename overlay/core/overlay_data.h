#pragma once
// XOverlayData: the base of every graphic object drawn over an image. It
// holds what all overlays share (type id, bounds in raw image coordinates,
// the flag word of abilities, the state word, the draw-flag word, the own
// label and the corner labels, the parent) and the virtual operations
// through which lists, editors, undo commands and the overlay manager treat
// all overlays alike. Coordinates are 32-bit raw image coordinates: those of
// the image's pixels before display rotation, flipping and zoom.

#include "base/geometry/d_point.h"
#include "base/persist/load_data.h"
#include "overlay/text/ovr_label.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class EventLink;
class LinXForm;
class XApp;
class XDocWin;
class XMouse;
class XAppExtension;
class XOutput;
class XOverlayEditor;

namespace SV {
class Font;
class Pen;
} // namespace SV

// Overlay type ids come in families of thousands; ids below 1000 are class
// kinds that IsA accepts besides the overlay's own type. Modules add their
// own ids in the families.
using OvrType = int32_t;

constexpr OvrType OVRTYPE_NONE = 0;
constexpr OvrType OVRKIND_LINXFORM = 2; // overlays with a linear transform
constexpr OvrType OVRKIND_POLYBASE = 3; // polygon-based overlays
constexpr OvrType OVRKIND_DISTANCE = 5; // distance overlays
constexpr OvrType OVRKIND_TEXT = 6;     // text overlays
constexpr OvrType OVRFAMILY_ANNOTATION = 1000;
constexpr OvrType OVRTYPE_TEXT = 1002;
constexpr OvrType OVRTYPE_LEGEND = 1011;
constexpr OvrType OVRTYPE_AXES = 1100;
constexpr OvrType OVRFAMILY_MEASUREMENT = 1500;
constexpr OvrType OVRFAMILY_LINE = 2000;
constexpr OvrType OVRTYPE_LINE_LANE = 2001;
constexpr OvrType OVRFAMILY_REGION = 3000;
constexpr OvrType OVRFAMILY_AREA = 4000;
constexpr OvrType OVRTYPE_RECTANGLE_AREA = 4001;
constexpr OvrType OVRTYPE_PRINT_AREA = 4002;
constexpr OvrType OVRTYPE_SELECT_AREA = 4003;

// How an editor starts.
enum OvrEditMode : int32_t
{
    OVREDIT_MOVE = 0,        // plain editing of an existing overlay
    OVREDIT_CREATE = 1,      // creation; the editor switches to its next mode at once
    OVREDIT_CREATE_DRAG = 2, // creation by dragging out the overlay from a mouse-down
    OVREDIT_EDGES = 3,
    OVREDIT_SCALE = 4,
    OVREDIT_ROTATE = 5,
};

// The flag word of abilities and options.
enum : uint16_t
{
    OVRFLAG_MOVE = 0x0001,
    OVRFLAG_SCALE = 0x0007, // scaling needs all three bits
    OVRFLAG_ROTATE = 0x0008,
    OVRFLAG_EDGES = 0x0010,
    OVRFLAG_CREATE_BY_DRAG = 0x0020,
    OVRFLAG_LABEL = 0x0100,
    OVRFLAG_LOCKED = 0x0200,
    OVRFLAG_FIXED_RATIO = 0x0400,
};

// The state word, never stored.
enum : uint32_t
{
    OVRSTATE_ACTIVE = 0x10000, // the overlay's list is the active client
    OVRSTATE_SELECTED = 0x20000,
    OVRSTATE_EDITED = 0x40000,  // the working copy of an open editor
    OVRSTATE_DRAGGED = 0x80000, // a drag of the editor is under way
};

// Draw flags that this library reads.
enum : uint32_t
{
    OVRDRAW_CORNER_LABELS = 0x2000, // draw the corner labels
    OVRDRAW_OPEN = 0x4000,          // a polygon is drawn open (as a polyline)
    OVRDRAW_OWN_PEN = 0x8000,       // the list lets the overlay choose its pen each time
    OVRDRAW_FILLED = 0x10000,       // a polygon is filled with the output's brush
};

class XOverlayData : public XLoadData
{
public:
    static constexpr uint32_t EdgeNone = 0xFFFFFFFFu;

    ~XOverlayData() override;

    // Evaluation-file fields: tags 1 rect, 4 flag word, 5 corner labels,
    // 6 draw flags, 3 the label (text and offset).
    void Registrate(XLoadList* list, short mode, void* user) override;
    virtual bool IsA(OvrType type) const { return type == m_type; }
    // The area that drawing covers; the rect in the base.
    virtual SV::T_RECTANGLE<int32_t> GetExtension() const { return m_rect; }
    virtual void FlagSet(uint16_t bits, bool on);
    virtual void DrawFlagSet(uint32_t bits, bool on);
    virtual void StateSet(uint32_t bits, bool on);
    virtual void ChangePenAndColor(uint32_t state, SV::Pen& pen, SV::Font& font, XOutput& output);
    virtual void SetLabelFont(const SV::Font& font);
    // Copies everything but type and parent.
    virtual XOverlayData& operator=(const XOverlayData& other);
    // True only when assigning other would change nothing of this overlay's
    // data (the state word is not data). The base cannot know the fields of
    // a derived class and answers false: classes that compare their own data
    // override it, so that a change command can tell an edit that changed
    // nothing.
    virtual bool HasSameData(const XOverlayData& other) const;
    virtual std::shared_ptr<XOverlayData> clone(bool forEdit) const = 0;
    virtual void MoveTo(const SV::T_POINT<int32_t>& point) = 0;
    virtual void MoveBy(const SV::T_POINT<int32_t>& delta) = 0;
    virtual void ScaleBy(double x, double y, bool xZero, bool yZero);
    virtual void Transform(const LinXForm& xform);
    virtual void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point);
    virtual SV::T_POINT<int32_t> GetEdge(uint32_t index) const;
    virtual uint32_t GetEdgeCount() const { return 0; }
    virtual void RemoveEdge(uint32_t index);
    virtual void InsertEdge(uint32_t index, const SV::T_POINT<int32_t>& point);
    virtual void ExpandToEdge(const SV::T_RECTANGLE<int32_t>& rect);
    virtual void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta);
    // The edge the pointer jumps to from edge index in the given direction.
    virtual uint32_t NextEdge(uint32_t index, const SV::T_POINT<int32_t>& direction) const;
    // Limits a key move of edge index (EdgeNone: of the whole overlay).
    virtual void ClipMove(uint32_t index, SV::T_POINT<int32_t>& delta,
                          const SV::T_RECTANGLE<int32_t>& bounds) const;
    virtual SV::T_POINT<int32_t> GetLabelAnchor(const XOutput* output) const;
    virtual void Draw(XOutput& output) = 0;
    // The own label when flag 0x0100 is set.
    virtual void DrawExtensions(XOutput& output);
    virtual void Paint(XOutput& output);
    virtual bool IsHit(const SV::T_POINT<int32_t>& point,
                       const SV::T_SIZE<int32_t>& tolerance) const;
    virtual bool IsHit(const SV::T_RECTANGLE<int32_t>& rect) const;
    // The list picks the overlay with the smallest distance.
    virtual double GetHitDistance(const SV::T_POINT<int32_t>& point) const;
    // Each overlay class makes its kind of editor; none without one.
    virtual XOverlayEditor* CreateEditor(XOutput& output,
                                         const std::shared_ptr<XOverlayData>& self) = 0;
    // Derived classes rebuild derived data after reading.
    virtual void SetupAfterLoad() {}
    // Derived classes recompute the rect from their geometry.
    virtual void recalcBounds() {}
    virtual void ParentSet(XOverlayData* parent) { m_parent = parent; }
    virtual SV::String GetFamilyString() const { return SV::String("Overlay"); }
    virtual uint16_t GetFamily() const { return 0; }
    virtual SV::String GetTypeString() const { return SV::String("Overlay"); }
    virtual SV::String GetDescription() const { return SV::String("unspecified"); }
    // Keys key.7 (type), key.1 (rect), key.6 (left empty) and the corner
    // labels under key.5 in the group; nothing without an application.
    virtual void WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const;
    virtual void ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key);

    OvrType GetType() const { return m_type; }
    uint32_t GetState() const { return m_state; }
    uint16_t GetFlags() const { return m_flags; }
    uint32_t GetDrawFlags() const { return m_drawFlags; }
    XOverlayData* Parent() const { return m_parent; }
    OvrLabel& GetOvrLabel() { return m_label; }
    const OvrLabel& GetOvrLabel() const { return m_label; }
    OvrLabelList& CornerLabels() { return m_cornerLabels; }
    const OvrLabelList& CornerLabels() const { return m_cornerLabels; }
    void CornerLabelsDraw(XOutput& output) const;

    bool CanMove() const { return HasAllOvrFlags(OVRFLAG_MOVE); }
    bool CanScale() const { return HasAllOvrFlags(OVRFLAG_SCALE); }
    bool CanRotate() const { return HasAllOvrFlags(OVRFLAG_ROTATE); }
    bool CanEditEdges() const { return HasAllOvrFlags(OVRFLAG_EDGES); }
    bool IsCreatedByDrag() const { return HasAllOvrFlags(OVRFLAG_CREATE_BY_DRAG); }
    bool HasLabel() const { return HasAllOvrFlags(OVRFLAG_LABEL); }
    bool IsLocked() const { return HasAllOvrFlags(OVRFLAG_LOCKED); }
    bool HasFixedRatio() const { return HasAllOvrFlags(OVRFLAG_FIXED_RATIO); }
    bool HasAllOvrFlags(uint16_t mask) const { return (m_flags & mask) == mask; }
    bool HasSomeOvrFlags(uint16_t mask) const { return (m_flags & mask) != 0; }
    bool HasAllDrawFlags(uint32_t mask) const { return (m_drawFlags & mask) == mask; }
    bool HasSomeDrawFlags(uint32_t mask) const { return (m_drawFlags & mask) != 0; }
    bool HasState(uint32_t mask) const { return (m_state & mask) == mask; }
    bool IsSelected() const { return HasState(OVRSTATE_SELECTED); }
    void SetSelected(bool on) { StateSet(OVRSTATE_SELECTED, on); }

    // Flag 0x0100 follows whether the text is empty; the label's text flags
    // take the low 16 bits of flags; its last drawn rectangle is reset.
    void SetLabelText(const SV::String& text, uint32_t flags);

    // The rect; with labels united with the own and the corner labels' last
    // drawn rectangles.
    SV::T_RECTANGLE<int32_t> GetBounds(bool withLabels) const;
    // Smallest distance to the closed polygon through the edges.
    double GetExactDistance(const DPoint& point) const;
    // Mean of the edge points; (0, 0) without edges.
    DPoint GetCenterOfEdges() const;

    // The shared pen by state: kind 10 unless active, else 12 while edited,
    // else 11 when selected, else 9. Pen and font colour go to the output.
    static void StaticChangePenAndColor(uint32_t state, SV::Pen& pen, SV::Font& font,
                                        XOutput& output);

    // Starting an editor on the overlay; each returns the running editor,
    // which belongs to the document window from then on and ends itself, or
    // null when none was started (no editor, a refused start, no document
    // window, or no label for EditLabel).
    static XOverlayEditor* Edit(const std::shared_ptr<XOverlayData>& overlay, XOutput& output,
                                const EventLink& link, XMouse* mouse, OvrEditMode mode,
                                XDocWin* window);
    static XOverlayEditor* Edit2(const std::shared_ptr<XOverlayData>& overlay, XOutput& output,
                                 const EventLink& startLink, const EventLink& endLink,
                                 XMouse* mouse, OvrEditMode mode, XDocWin* window);
    static XOverlayEditor* EditLabel(const std::shared_ptr<XOverlayData>& overlay, XOutput& output,
                                     const EventLink& link, XDocWin* window, const SV::Font& font);

    // Edge 0 in coordinates relative to the image as shown on screen.
    bool GetPositionRelativeToOutput(DPoint* position, const XOutput& output) const;
    void WriteKeyPositionRelativeToOutput(XAppExtension& extension, const SV::String& key,
                                          const XOutput& output) const;
    // Moves the overlay so that edge 0 lands on the stored relative position
    // (the fallback when the key is empty).
    void ReadKeyPositionRelativeToOutput(XAppExtension& extension, const SV::String& key,
                                         const XOutput& output, const DPoint& fallback);

protected:
    explicit XOverlayData(OvrType type);
    // Copies type, rect, flags, label, corner labels, state and draw flags;
    // the copy has no parent.
    XOverlayData(const XOverlayData& other);
    // The fields of this base equal: type, rect, flags, draw flags, label and
    // corner labels.
    bool HasSameBaseData(const XOverlayData& other) const;

    OvrType m_type;
    SV::T_RECTANGLE<int32_t> m_rect{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                    SV::T_RECTANGLE<int32_t>::EMPTY};
    uint16_t m_flags = 0;
    OvrLabel m_label;
    OvrLabelList m_cornerLabels;
    XOverlayData* m_parent = nullptr;
    uint32_t m_state = 0;
    uint32_t m_drawFlags = 0;
};

// The raw corner of the image that the screen shows bottom right.
SV::T_POINT<int32_t> GetBottomRightOfImageOnScreenInRawCoords(const XOutput& output);
// Relative coordinates (u, v): u runs from the image's top edge (0) to its
// bottom edge (1) as seen on the screen, v from its left edge to its right
// edge, whatever the display rotation or flipping.
void DPointToRelativeImageCoordinates(DPoint& point, const XOutput& output);
void DPointFromRelativeImageCoordinates(DPoint& point, const XOutput& output);
