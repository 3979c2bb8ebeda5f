#pragma once
// Text annotations: TextOverlay, one or more lines of text drawn at an
// anchor with the font, size, angle and alignment of a TextParameter, which
// computes the rotated bounding rectangle of its text for a given output;
// TextOverlayWithId, a text that a module finds again by its id and type
// text; LegendTextOverlay, the legend of a result display (type 1011); and
// DataAnnotationList, the overlay list that holds legends.

#include "base/geometry/lin_x_form.h"
#include "overlay/core/annotation_parameter.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/core/overlay_data.h"
#include "platform/sv/link.h"

class TextOverlay : public SV::LinkHdl, public XOverlayData
{
public:
    // The default style (TextParameter(-1)) and the text "Text".
    explicit TextOverlay(OvrType type = OVRTYPE_TEXT);
    // Shares the given style.
    TextOverlay(const TextParameter& style, OvrType type);
    TextOverlay(const TextOverlay& other);
    TextOverlay& operator=(const TextOverlay& other);
    ~TextOverlay() override;

    // The base fields, then 108 the style, 103 the text, 104 the anchor; an
    // older file's 100 angle, 101 style, 102 font and 105 size are read too.
    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    void MoveTo(const SV::T_POINT<int32_t>& point) override;
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    // Scaling and transforming move the anchor only.
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    void Transform(const LinXForm& xform) override;
    // Edge 0 the anchor, edge 1 the opposite point of the text block.
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    uint32_t GetEdgeCount() const override { return 2; }
    // The text in the output's pen colour; the bounds for this output when
    // they are not valid.
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void SetupAfterLoad() override;
    // Bounds invalid; the anchor follows the transform, the rect with it.
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("Annotation"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_ANNOTATION); }
    SV::String GetTypeString() const override { return SV::String("Text"); }
    // Type text "text" at position (x,y).
    SV::String GetDescription() const override;
    // The base keys and key.3 with the anchor.
    void WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const override;
    void ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key) override;

    const SV::String& GetText() const { return m_text; }
    void SetText(const SV::String& text);
    const TextParameter& GetTextStyle() const { return m_style; }
    void SetTextStyle(const TextParameter& style);
    const SV::T_POINT<int32_t>& GetAnchor() const { return m_anchor; }
    bool AreBoundsValid() const { return m_boundsValid; }
    // The style's font sized for the output in device pixels.
    SV::Font GetFontWithAdaptedSize(const XOutput& output) const;
    // Rect and edges for the output, with the font (the adapted one when null).
    void CalcBounds(const XOutput& output, const SV::Font* font);

protected:
    SV::String m_text;
    TextParameter m_style;
    SV::T_POINT<int32_t> m_anchor;
    LinXForm m_xform;
    bool m_boundsValid = false;
    SV::T_POINT<int32_t> m_edges[2];

private:
    // The anchor as stored; taken over by SetupAfterLoad after a read.
    SV::T_PAIR<int32_t> m_storedAnchor;
    bool m_readPending = false;
};

class TextOverlayWithId : public TextOverlay
{
public:
    TextOverlayWithId(const SV::String& typeText, OvrType type, short id);
    TextOverlayWithId(const TextParameter& style, const SV::String& typeText, OvrType type,
                      short id);
    TextOverlayWithId& operator=(const TextOverlayWithId& other);
    ~TextOverlayWithId() override;

    // The text fields, then 106 the id and 107 the type text.
    void Registrate(XLoadList* list, short mode, void* user) override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    SV::String GetTypeString() const override { return m_typeText; }

    short GetId() const { return m_id; }

protected:
    TextOverlayWithId(const TextOverlayWithId& other);

    short m_id;
    SV::String m_typeText;
};

class LegendTextOverlay : public TextOverlayWithId
{
public:
    explicit LegendTextOverlay(short id = -1);
    LegendTextOverlay(const TextParameter& style, short id);
    LegendTextOverlay(const LegendTextOverlay& other);
    LegendTextOverlay& operator=(const LegendTextOverlay& other);
    ~LegendTextOverlay() override;

    // Only 1011 and the text kind 6: a legend is no annotation text.
    bool IsA(OvrType type) const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
};

class DataAnnotationList : public ImgOverlayList
{
public:
    // Legends (1011) under tag 1.
    DataAnnotationList();
    DataAnnotationList(const DataAnnotationList&) = default;
    DataAnnotationList(DataAnnotationList&&) noexcept = default;
    DataAnnotationList& operator=(const DataAnnotationList&) = default;
    DataAnnotationList& operator=(DataAnnotationList&&) noexcept = default;
    ~DataAnnotationList() override;

    // Legends are neither collected with all overlays (6) nor cloned (7).
    int32_t VirtualOverlayEventHandler(OverlayEvent* event) override;

protected:
    OverlayPtr CreateOverlay(OvrType type) override;
};

// The first legend with the id in the list; null when there is none.
LegendTextOverlay* ImgOverlayListGetLegend(ImgOverlayList& list, short id);
