/*
 * Gives the text dialogs one way to read and change text styles, whether they work on a single
 * overlay or on a selection. For a single text, a setter copies the overlay's current style,
 * alters the copy and sets it back. For a list, the setters alter the shared m_style, which starts
 * as the first text's style, and Distribute writes it to all texts; several getters return a
 * neutral value where the texts differ. Apply works differently: it edits each text's own style
 * and takes over just the flagged attributes.
 */
#include "overlay/text/text_interface.h"

#include "overlay/core/overlay_local.h"
#include "overlay/editors/overlay_editor.h"
#include "overlay/text/text_overlay.h"

namespace {

using ovrlocal::kTransparentBit;

// Null entries of a selection are turned down here, before IsA is called on them.
bool IsText(const OverlayPtr& o)
{
    return o && (o->IsA(OVRKIND_TEXT) || o->IsA(OVRTYPE_TEXT));
}

} // namespace

TextInterface::~TextInterface() = default;

// ------------------------------------------------------ one text overlay

TextOvrTextInterface::TextOvrTextInterface(TextOverlay* overlay, XOverlayEditor* editor)
    : m_overlay(overlay), m_editor(editor)
{
}

TextOvrTextInterface::~TextOvrTextInterface() = default;

SV::String TextOvrTextInterface::GetFontName() const
{
    return m_overlay->GetTextStyle().GetFont().GetName();
}

SV::Font TextOvrTextInterface::GetFont() const
{
    return m_overlay->GetTextStyle().GetFont();
}

double TextOvrTextInterface::GetFontSize() const
{
    return m_overlay->GetTextStyle().GetFontSize();
}

int32_t TextOvrTextInterface::GetStyle() const
{
    return m_overlay->GetTextStyle().GetStyle();
}

// Read from the font's line orientation, not from the style's own angle; SetAngle writes both so
// that they agree.
short TextOvrTextInterface::GetAngle() const
{
    return GetFont().GetLineOrientation();
}

short TextOvrTextInterface::GetWeight() const
{
    return short(GetFont().GetWeight());
}

bool TextOvrTextInterface::GetItalic() const
{
    return GetFont().IsItalic();
}

bool TextOvrTextInterface::GetTransparent() const
{
    return GetFont().IsTransparent();
}

// The change gets copies of the style and its font, and the overlay sees one SetTextStyle with the
// finished result. The font has to be put back into the style first, because GetFont was copied
// into a local.
template <class F> void TextOvrTextInterface::ChangeFontBy(F change)
{
    TextParameter style = m_overlay->GetTextStyle();
    SV::Font font = style.GetFont();
    change(style, font);
    style.SetFont(font);
    m_overlay->SetTextStyle(style);
}

void TextOvrTextInterface::SetFontName(const SV::String& name)
{
    ChangeFontBy([&](TextParameter&, SV::Font& f) { f.ChangeName(name); });
}

// Replaces the whole font, including weight, italic and transparency, so the caller must pass a
// complete one and not just the attribute it wants to change.
void TextOvrTextInterface::SetFont(const SV::Font& font)
{
    ChangeFontBy([&](TextParameter&, SV::Font& f) { f = font; });
}

void TextOvrTextInterface::SetFontSize(double size)
{
    TextParameter style = m_overlay->GetTextStyle();
    style.SetFontSize(size);
    m_overlay->SetTextStyle(style);
}

void TextOvrTextInterface::SetStyle(int32_t value)
{
    TextParameter style = m_overlay->GetTextStyle();
    style.SetStyle(value);
    m_overlay->SetTextStyle(style);
}

void TextOvrTextInterface::SetAngle(short angle)
{
    // The angle is held twice, in the style and as the font's line orientation, and both are set
    // in the same step.
    ChangeFontBy([&](TextParameter& s, SV::Font& f) {
        s.SetAngle(angle);
        f.ChangeLineOrientation(angle);
    });
}

void TextOvrTextInterface::SetWeight(short weight)
{
    ChangeFontBy([&](TextParameter&, SV::Font& f) { f.ChangeWeight(SV::FontWeight(weight)); });
}

void TextOvrTextInterface::SetItalic(bool italic)
{
    ChangeFontBy([&](TextParameter&, SV::Font& f) { f.ChangeItalic(italic); });
}

void TextOvrTextInterface::SetTransparent(bool transparent)
{
    // Transparency is also held twice, as a font attribute and as a bit of the style; changing one
    // alone would let them disagree.
    ChangeFontBy([&](TextParameter& s, SV::Font& f) {
        f.ChangeTransparent(transparent);
        if (transparent)
            s.AddStyle(kTransparentBit);
        else
            s.ClearStyle(kTransparentBit);
    });
}

void TextOvrTextInterface::SetText(const SV::String& text)
{
    m_overlay->SetText(text);
}

SV::String TextOvrTextInterface::GetText() const
{
    return m_overlay->GetText();
}

// The editor is hidden while its text changes and shown again by EndChange, so the two calls
// belong in pairs around a change. Without an editor both do nothing.
void TextOvrTextInterface::BeginChange()
{
    if (m_editor) m_editor->Hide();
}

void TextOvrTextInterface::EndChange()
{
    if (m_editor) m_editor->Show();
}

// ------------------------------------------------------ a list of overlays

OvrListTextInterface::OvrListTextInterface(const OverlayVector& overlays)
{
    // Both tests must pass, and the cast is what makes the static_casts to TextOverlay in the rest
    // of the class valid. Other overlays of the selection are dropped.
    for (const OverlayPtr& o : overlays)
        if (IsText(o) && dynamic_cast<TextOverlay*>(o.get())) m_texts.push_back(o);
    m_hasTexts = !m_texts.empty();
    // An empty list leaves the style and the comparison flags alone; the getters that read the
    // first text check m_first for this case.
    if (!m_hasTexts) return;
    m_first = static_cast<TextOverlay*>(m_texts.front().get());
    m_style = m_first->GetTextStyle();
    const TextParameter& a = m_first->GetTextStyle();
    const SV::Font fa = a.GetFont();
    // Comparing each text with the first is enough to know whether all agree. For sizes 10, 10 and
    // 12 the third text clears m_sameSize, and nothing sets it again. A single text skips the
    // loop.
    for (size_t i = 1; i < m_texts.size(); ++i) {
        const TextParameter& b = static_cast<TextOverlay*>(m_texts[i].get())->GetTextStyle();
        const SV::Font fb = b.GetFont();
        if (a.GetFontSize() != b.GetFontSize()) m_sameSize = false;
        if (fa.GetWeight() != fb.GetWeight()) m_sameWeight = false;
        if (fa.IsItalic() != fb.IsItalic()) m_sameItalic = false;
        if (fa.IsTransparent() != fb.IsTransparent()) m_sameTransparent = false;
        if (fa.GetName() != fb.GetName()) m_sameFontName = false;
        if ((a.GetStyle() & 0xF) != (b.GetStyle() & 0xF)) m_sameAlignment = false;
        if (a.GetAngle() != b.GetAngle()) m_sameAngle = false;
    }
}

OvrListTextInterface::~OvrListTextInterface() = default;

// An empty name means that the texts use different fonts, or that there are none.
SV::String OvrListTextInterface::GetFontName() const
{
    if (!m_first || !m_sameFontName) return SV::String();
    return m_first->GetTextStyle().GetFont().GetName();
}

SV::Font OvrListTextInterface::GetFont() const
{
    if (!m_first) return SV::Font();
    SV::Font f = m_first->GetTextStyle().GetFont();
    // Just the name is blanked when the names differ; the remaining attributes are those of the
    // first text, even where others deviate.
    if (!m_sameFontName) f.ChangeName(SV::String());
    return f;
}

double OvrListTextInterface::GetFontSize() const
{
    // 0 stands for differing sizes, which a caller can tell from a usable size.
    if (!m_first || !m_sameSize) return 0.0;
    return m_first->GetTextStyle().GetFontSize();
}

// Comes from the shared working style, so it follows the setters and does not report whether the
// texts agree.
int32_t OvrListTextInterface::GetStyle() const
{
    return m_style.GetStyle();
}

short OvrListTextInterface::GetAngle() const
{
    // 0 is also an ordinary angle, so the result alone does not tell level texts from texts with
    // differing angles.
    if (!m_first || !m_sameAngle) return 0;
    return m_first->GetTextStyle().GetFont().GetLineOrientation();
}

short OvrListTextInterface::GetWeight() const
{
    if (!m_first || !m_sameWeight) return short(SV::WEIGHT_NORMAL);
    return short(m_first->GetTextStyle().GetFont().GetWeight());
}

bool OvrListTextInterface::GetItalic() const
{
    if (!m_first || !m_sameItalic) return false;
    return m_first->GetTextStyle().GetFont().IsItalic();
}

bool OvrListTextInterface::GetTransparent() const
{
    // Differing texts count as transparent, just as they count as normal weight and not italic in
    // the getters above.
    if (!m_first || !m_sameTransparent) return true;
    return m_first->GetTextStyle().GetFont().IsTransparent();
}

// Each text receives the complete m_style, not just the attribute changed last, so afterwards all
// texts share one style. Apply is the way to keep their differences.
void OvrListTextInterface::Distribute()
{
    for (const OverlayPtr& o : m_texts)
        static_cast<TextOverlay*>(o.get())->SetTextStyle(m_style);
}

// The list counterpart of the single text's helper: the change is made once in m_style and then
// spread, instead of starting from each text's own font.
template <class F> void OvrListTextInterface::ChangeFontBy(F change)
{
    SV::Font font = m_style.GetFont();
    change(font);
    m_style.SetFont(font);
    Distribute();
}

void OvrListTextInterface::SetFontName(const SV::String& name)
{
    ChangeFontBy([&](SV::Font& f) { f.ChangeName(name); });
}

void OvrListTextInterface::SetFont(const SV::Font& font)
{
    ChangeFontBy([&](SV::Font& f) { f = font; });
}

void OvrListTextInterface::SetFontSize(double size)
{
    // The font height in tenths of a point.
    ChangeFontBy([&](SV::Font& f) { f.ChangeSize(SV::T_SIZE<short>(0, short(size * 10))); });
}

void OvrListTextInterface::SetStyle(int32_t style)
{
    SV::Font font = m_style.GetFont();
    // The font's transparency is derived from the style bit, so that the two agree before the
    // style is handed out.
    font.ChangeTransparent((style & kTransparentBit) != 0);
    m_style.SetFont(font);
    m_style.SetStyle(style);
    Distribute();
}

void OvrListTextInterface::SetAngle(short angle)
{
    ChangeFontBy([&](SV::Font& f) { f.ChangeLineOrientation(angle); });
}

void OvrListTextInterface::SetWeight(short weight)
{
    ChangeFontBy([&](SV::Font& f) { f.ChangeWeight(SV::FontWeight(weight)); });
}

void OvrListTextInterface::SetItalic(bool italic)
{
    ChangeFontBy([&](SV::Font& f) { f.ChangeItalic(italic); });
}

// Sets the font attribute and the style bit together and distributes once, after both are done.
void OvrListTextInterface::SetTransparent(bool transparent)
{
    SV::Font font = m_style.GetFont();
    font.ChangeTransparent(transparent);
    m_style.SetFont(font);
    if (transparent)
        m_style.AddStyle(kTransparentBit);
    else
        m_style.ClearStyle(kTransparentBit);
    Distribute();
}

void OvrListTextInterface::SetText(const SV::String& text)
{
    // One string is not written over several texts; with two or more the call has no effect, and
    // GetText returns an empty string to match.
    if (m_texts.size() == 1) m_first->SetText(text);
}

SV::String OvrListTextInterface::GetText() const
{
    return m_texts.size() == 1 ? m_first->GetText() : SV::String();
}

// Merges the dialog's working style into each text. An attribute whose flag is not set keeps the
// text's own value, so two texts of different sizes stay different when just the font name was
// chosen.
void OvrListTextInterface::Apply(const TextParameter& style, int32_t changed, int32_t keepMask)
{
    const SV::Font given = style.GetFont();
    for (const OverlayPtr& o : m_texts) {
        auto* text = static_cast<TextOverlay*>(o.get());
        TextParameter own = text->GetTextStyle();
        SV::Font font = own.GetFont();
        // The numbers are the TEXTCHANGE flags of the text dialogs: 0x1 name, 0x20 weight, 0x40
        // italic, 0x2 size, 0x4 angle, 0x8 alignment or background. Both places have to change
        // together.
        if (changed & 0x1) font.ChangeName(given.GetName());
        if (changed & 0x20) font.ChangeWeight(given.GetWeight());
        if (changed & 0x40) font.ChangeItalic(given.IsItalic());
        if (changed & 0x2) own.SetFontSize(style.GetFontSize());
        if (changed & 0x4) own.SetAngle(style.GetAngle());
        if (changed & 0x8) {
            // keepMask selects which of the text's own bits survive. After an alignment was chosen
            // its low four bits are 0, so an own alignment of 1 and a given 4 result in 4.
            own.SetStyle(style.GetStyle() | (own.GetStyle() & keepMask) | kTransparentBit);
            font.ChangeTransparent(given.IsTransparent());
        }
        // The font was edited as a local copy; without this step the name, weight, italic and
        // transparency would be lost.
        own.SetFont(font);
        text->SetTextStyle(own);
        // Follows SetTextStyle, since the extent of the text depends on the style just set.
        text->recalcBounds();
    }
}
