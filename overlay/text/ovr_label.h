#pragma once
// Labels of overlays: an overlay's own label (a short text drawn at an anchor
// point, displaced by an offset, with a thin leader line back to the anchor)
// and its corner labels, one per edge point, whose texts are generated from a
// one-character pattern ("A" gives A, B, C, ...; "1" gives 1, 2, 3, ...).

#include "base/persist/load_data.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class LinXForm;
class RTransformation;
class XApp;
class XLoader;
class XOutput;
class XOverlayData;

// Label flags: the low 16 bits are text flags of XOutput::DrawText.
enum : uint32_t
{
    OVRLABEL_TEXT_FLAGS = 0xFFFF,
    OVRLABEL_NO_LEADER = 0x10000,   // never draw a leader line
    OVRLABEL_TRANSFORMED = 0x40000, // the offset takes part in transformations
};

class OvrLabel : public SV::LinkHdl
{
public:
    OvrLabel();
    OvrLabel(const SV::String& text, uint32_t flags);
    OvrLabel(const OvrLabel& other);
    OvrLabel& operator=(const OvrLabel& other);
    ~OvrLabel() override;

    // Text, offset and flags equal; the bounds of the last drawing are not
    // the label's data.
    bool HasSameData(const OvrLabel& other) const;

    virtual SV::String Name() const { return ClassName(); }
    static SV::String ClassName() { return SV::String("OvrLabel"); }

    const SV::String& GetText() const { return m_text; }
    SV::String& GetText() { return m_text; }
    // Sets the text and replaces only the low 16 bits of the label flags.
    void SetText(const SV::String& text, uint32_t flags);

    const SV::T_POINT<int32_t>& GetOffset() const { return m_offset; }
    void SetOffset(const SV::T_POINT<int32_t>& offset) { m_offset = offset; }
    void MoveBy(const SV::T_POINT<int32_t>& delta) { m_offset += delta; }
    // The raw rectangle the last drawing covered (text and leader line).
    const SV::T_RECTANGLE<int32_t>& GetBounds() const { return m_bounds; }
    void SetBounds(const SV::T_RECTANGLE<int32_t>& bounds) { m_bounds = bounds; }

    uint32_t GetFlags() const { return m_flags; }
    void AddFlags(uint32_t bits) { m_flags |= bits; }
    void ClearFlags(uint32_t bits) { m_flags &= ~bits; }
    void SetFlags(uint32_t bits, bool on) { on ? AddFlags(bits) : ClearFlags(bits); }
    bool HasAllFlags(uint32_t bits) const { return (m_flags & bits) == bits; }
    bool HasSomeFlags(uint32_t bits) const { return (m_flags & bits) != 0; }
    uint32_t GetFlagsInPattern(uint32_t mask) const { return m_flags & mask; }

    // Map the offset as a point, only with flag OVRLABEL_TRANSFORMED.
    void Transform(const LinXForm& xform);
    void Transform(const RTransformation& trafo);

    // Draws the text at anchor + offset in the device's current font (whose
    // size is already in device pixels) and the colour of its pen; the
    // bounds take the covered raw rectangle.
    void Draw(XOutput& output, const SV::T_POINT<int32_t>& anchor) const;

    // Loader-link callbacks: a string item (the text), then one pair of
    // 32-bit values (the offset). True only when both items succeed.
    bool Read(XLoader* loader, void* user);
    bool Write(XLoader* loader, void* user) const;

    // "OvrLabel", the text with blanks as character 1, the offset ("%d %d "),
    // the bounds (top, left, bottom, right, each with a blank) and the flags,
    // joined by blanks.
    SV::String GetParam() const;
    void SetParam(const SV::String& text);

    // Under the key of the group the caller selected (group is not used).
    void WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const;
    void ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key);

private:
    SV::String m_text;
    SV::T_POINT<int32_t> m_offset;
    mutable SV::T_RECTANGLE<int32_t> m_bounds;
    uint32_t m_flags = 0;
};

// List flags of the corner labels.
enum : uint32_t
{
    OVRLABELS_LAST_AS_SECOND = 0x01, // the last label takes the second label's text
    OVRLABELS_FIRST_AND_LAST = 0x02, // draw only the first and the last label
    OVRLABELS_ONLY_ACTIVE = 0x04,    // draw only while the overlay is active
    OVRLABELS_NOT_DRAGGED = 0x08,    // do not draw while the overlay is dragged
    OVRLABELS_FIXED = 0x10,          // flag changes and Reset do not regenerate
    OVRLABELS_BY_PARENT = 0xA0,      // both bits: place by the parent's polygon
    OVRLABELS_OUTSIDE = 0x40,        // place outside the polygon
};

class OvrLabelList : public XLoadData
{
public:
    using iterator = std::vector<OvrLabel>::iterator;
    using const_iterator = std::vector<OvrLabel>::const_iterator;

    OvrLabelList();
    // Labels, pattern and both flag words; offset (0, 0) and no overlay.
    OvrLabelList(const OvrLabelList& other);
    // Labels, pattern and both flag words; the target keeps offset and overlay.
    OvrLabelList& operator=(const OvrLabelList& other);
    ~OvrLabelList() override;

    // What the assignment copies is equal: labels, pattern, both flag words.
    bool HasSameData(const OvrLabelList& other) const;

    // Generates count labels from the pattern for the overlay's edges.
    void Setup(const XOverlayData* overlay, const SV::String& pattern, uint32_t listFlags,
               uint32_t labelFlags, int32_t count, const SV::T_POINT<int32_t>& offset);
    // Setup again with the stored values and the current count, unless fixed.
    void Reset();

    uint32_t GetFlags() const { return m_listFlags; }
    void AddFlags(uint32_t bits) { SetFlags(bits, true); }
    void ClearFlags(uint32_t bits) { SetFlags(bits, false); }
    void SetFlags(uint32_t bits, bool on);
    bool HasAllFlags(uint32_t bits) const { return (m_listFlags & bits) == bits; }
    bool HasSomeFlags(uint32_t bits) const { return (m_listFlags & bits) != 0; }
    uint32_t GetFlagsInPattern(uint32_t mask) const { return m_listFlags & mask; }
    uint32_t GetLabelFlags() const { return m_labelFlags; }
    const SV::String& GetPattern() const { return m_pattern; }
    const SV::T_POINT<int32_t>& GetOffset() const { return m_offset; }

    int32_t GetCount() const { return int32_t(m_labels.size()); }
    OvrLabel& operator[](int32_t index) { return m_labels[size_t(index)]; }
    const OvrLabel& operator[](int32_t index) const { return m_labels[size_t(index)]; }
    OvrLabel& GetEntry(int32_t index) { return m_labels[size_t(index)]; }
    const OvrLabel& GetEntry(int32_t index) const { return m_labels[size_t(index)]; }
    iterator begin() { return m_labels.begin(); }
    iterator end() { return m_labels.end(); }
    const_iterator begin() const { return m_labels.begin(); }
    const_iterator end() const { return m_labels.end(); }
    void AddEntry(const OvrLabel& label) { m_labels.push_back(label); }

    // Draws the labels at the overlay's edge points, placed along the
    // bisectors of its corners.
    void Draw(XOutput& output, const XOverlayData& overlay) const;
    // (0, 0, empty, empty), and with labels the union of their bounds.
    SV::T_RECTANGLE<int32_t> GetBounds(bool withLabels) const;

    void Transform(const LinXForm& xform);
    void Transform(const RTransformation& trafo);

    // Tags 1 list flags, 2 label flags, 3 pattern; the labels are rebuilt.
    void Registrate(XLoadList* list, short mode, void* user) override;
    // Keys key.1 to key.4 and one key.5.i per label.
    virtual void WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const;
    virtual void ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key);

protected:
    void Copy(const OvrLabelList& other);

private:
    std::vector<OvrLabel> m_labels;
    SV::String m_pattern;
    uint32_t m_listFlags = 0;
    uint32_t m_labelFlags = 0;
    SV::T_POINT<int32_t> m_offset;
    const XOverlayData* m_overlay = nullptr;
};
