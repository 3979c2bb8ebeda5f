#pragma once
// TextStyleInterface: the font-and-style access through which the text
// style dialogs read and change the font and style of whatever text they
// edit (one text overlay, a list of overlays, a module's labels).

#include "platform/sv/font.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class TextStyleInterface
{
public:
    virtual SV::String GetFontName() const = 0;
    virtual SV::Font GetFont() const = 0;
    // Points.
    virtual double GetFontSize() const = 0;
    virtual int32_t GetStyle() const = 0;
    // The font's line orientation in tenths of a degree.
    virtual short GetAngle() const = 0;
    virtual short GetWeight() const = 0;
    virtual bool GetItalic() const = 0;
    virtual bool GetTransparent() const = 0;
    virtual void SetFontName(const SV::String& name) = 0;
    virtual void SetFont(const SV::Font& font) = 0;
    virtual void SetFontSize(double size) = 0;
    virtual void SetStyle(int32_t style) = 0;
    virtual void SetAngle(short angle) = 0;
    virtual void SetWeight(short weight) = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual void SetTransparent(bool transparent) = 0;

protected:
    TextStyleInterface() = default;
    TextStyleInterface(const TextStyleInterface&) = default;
    TextStyleInterface& operator=(const TextStyleInterface&) = default;
    // Not deleted through this interface.
    ~TextStyleInterface() = default;
};
