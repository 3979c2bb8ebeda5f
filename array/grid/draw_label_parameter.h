#pragma once
// How the grid's labels are drawn ("DrawLabelParameter", 3 members): 0
// "Mode" (1) short 15, the label flags handed to the label drawing; 1
// "Font" (2) font "Arial", width 0, height 6, transparent; 2 "RotOp" (3)
// short 0, the rotation of the labels (one of the eight orientations).

#include "base/param/parameter_collection.h"

#include <cstdint>

class DrawLabelParameter : public ParameterCollection
{
public:
    enum : int
    {
        MODE,
        FONT,
        ROT_OP,
        COUNT
    };

    explicit DrawLabelParameter(short id = -1);
    DrawLabelParameter(const DrawLabelParameter&) = default;
    DrawLabelParameter(DrawLabelParameter&&) noexcept = default;
    DrawLabelParameter& operator=(const DrawLabelParameter&) = default;
    DrawLabelParameter& operator=(DrawLabelParameter&&) noexcept = default;
    ~DrawLabelParameter() override;

    short GetMode() const { return getShortParameterValue(MODE, 0); }
    void SetMode(short v) { setShortParameterValue(MODE, v); }
    bool HasMode(short m) const { return (GetMode() & m) == m; }
    SV::Font GetFont() const { return getFontParameterValue(FONT, SV::Font()); }
    void SetFont(const SV::Font& f) { setFontParameterValue(FONT, f); }
    SV::T_SIZE<short> GetFontSize() const { return GetFont().GetSize(); }
    // A copy of the font with the size changed.
    void SetFontSize(const SV::T_SIZE<short>& size);
    short GetRotOp() const { return getShortParameterValue(ROT_OP, 0); }
    void SetRotOp(short v) { setShortParameterValue(ROT_OP, v); }

    // "Mode" and "Font" by value; "RotOp" is not compared.
    bool IsEqual(const DrawLabelParameter& other) const;
};
