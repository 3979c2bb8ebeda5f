#pragma once
// Text interfaces: how the text dialogs reach the texts they edit.
// TextInterface adds the text itself and the change bracket to the style
// access of TextStyleInterface; TextOvrTextInterface edits one text
// overlay (hiding and showing its editor around each change),
// OvrListTextInterface every text overlay of a list of overlays at once.

#include "overlay/core/annotation_parameter.h"
#include "overlay/core/overlay_event.h"
#include "overlay/text/text_style_interface.h"

#include <memory>
#include <vector>

class TextOverlay;
class XOverlayEditor;

class TextInterface : public TextStyleInterface
{
public:
    virtual ~TextInterface();
    virtual void SetText(const SV::String& text) = 0;
    virtual SV::String GetText() const = 0;
    // More than one text is edited.
    virtual bool IsList() const = 0;
    // Gives the changed attributes of a style to the texts; keepMask holds
    // the style bits each text keeps of its own.
    virtual void Apply(const TextParameter& style, int32_t changed, int32_t keepMask) = 0;
    virtual void EndChange() = 0;
    virtual void BeginChange() = 0;
};

class TextOvrTextInterface : public TextInterface
{
public:
    // The editor is hidden and shown around every change (none: nothing).
    TextOvrTextInterface(TextOverlay* overlay, XOverlayEditor* editor);
    ~TextOvrTextInterface() override;

    SV::String GetFontName() const override;
    SV::Font GetFont() const override;
    double GetFontSize() const override;
    int32_t GetStyle() const override;
    short GetAngle() const override;
    short GetWeight() const override;
    bool GetItalic() const override;
    bool GetTransparent() const override;
    void SetFontName(const SV::String& name) override;
    void SetFont(const SV::Font& font) override;
    void SetFontSize(double size) override;
    void SetStyle(int32_t style) override;
    void SetAngle(short angle) override;
    void SetWeight(short weight) override;
    void SetItalic(bool italic) override;
    void SetTransparent(bool transparent) override;

    void SetText(const SV::String& text) override;
    SV::String GetText() const override;
    bool IsList() const override { return false; }
    void Apply(const TextParameter&, int32_t, int32_t) override {}
    void EndChange() override;
    void BeginChange() override;

private:
    // The font of the overlay's style, changed and given back.
    template <class F> void ChangeFontBy(F change);

    TextOverlay* m_overlay;
    XOverlayEditor* m_editor;
};

class OvrListTextInterface : public TextInterface
{
public:
    // Collects the text overlays of the list (IsA(6) or IsA(1002)).
    explicit OvrListTextInterface(const OverlayVector& overlays);
    ~OvrListTextInterface() override;

    SV::String GetFontName() const override;
    SV::Font GetFont() const override;
    double GetFontSize() const override;
    int32_t GetStyle() const override;
    short GetAngle() const override;
    short GetWeight() const override;
    bool GetItalic() const override;
    bool GetTransparent() const override;
    void SetFontName(const SV::String& name) override;
    void SetFont(const SV::Font& font) override;
    void SetFontSize(double size) override;
    void SetStyle(int32_t style) override;
    void SetAngle(short angle) override;
    void SetWeight(short weight) override;
    void SetItalic(bool italic) override;
    void SetTransparent(bool transparent) override;

    void SetText(const SV::String& text) override;
    SV::String GetText() const override;
    bool IsList() const override { return m_texts.size() > 1; }
    void Apply(const TextParameter& style, int32_t changed, int32_t keepMask) override;
    void EndChange() override {}
    void BeginChange() override {}

    bool HasTexts() const { return m_hasTexts; }
    const OverlayVector& GetTexts() const { return m_texts; }
    bool SameSize() const { return m_sameSize; }
    bool SameFontName() const { return m_sameFontName; }
    bool SameAlignment() const { return m_sameAlignment; }
    bool SameAngle() const { return m_sameAngle; }
    const TextParameter& GetTextStyle() const { return m_style; }
    TextOverlay* GetFirst() const { return m_first; }

private:
    // The interface's style goes to every text.
    void Distribute();
    template <class F> void ChangeFontBy(F change);

    bool m_hasTexts = false;
    bool m_sameSize = true;
    bool m_sameWeight = true;
    bool m_sameItalic = true;
    bool m_sameTransparent = true;
    bool m_sameFontName = true;
    bool m_sameAlignment = true;
    bool m_sameAngle = true;
    OverlayVector m_texts;
    TextParameter m_style;
    TextOverlay* m_first = nullptr;
};
