#pragma once
// The shared pens of all windows, made by Init at start-up.

#include "platform/sv/color.h"
#include "platform/sv/pen_brush.h"

enum XPEN : int
{
    XPEN_DEFAULT_0 = 0,
    XPEN_BLUE_1,
    XPEN_MAGENTA_2,
    XPEN_RED_3,
    XPEN_DARKCYAN_4,
    XPEN_MAGENTA_5,
    XPEN_DEFAULT_6,
    XPEN_GREY_7,
    XPEN_DEFAULT_8,
    XPEN_BLUE_9,
    XPEN_DARKBLUE_10,
    XPEN_MAGENTA_11,
    XPEN_RED_12,
    XPEN_GREEN_13,
    XPEN_RED_14,
    XPEN_BLUE_15,
    XPEN_YELLOW_16,
    XPEN_CYAN_17,
    XPEN_RED_18,
    XPEN_RED_19,
    XPEN_BLUE_20,
    XPEN_COUNT
};

class XPen
{
public:
    static void Init();
    static void Terminate();
    // Whether the pens exist (between Init and Terminate).
    static bool IsInitialised();
    // Valid between Init and Terminate.
    static SV::Pen& GetPen(XPEN pen);
    static SV::Pen* GetPens(XPEN first);
    static SV::Pen SetPen(XPEN pen, const SV::Pen& newPen);
    static SV::Color GetColor(XPEN pen);
    static void SetColor(XPEN pen, const SV::Color& color);
};
