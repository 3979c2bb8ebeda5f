#pragma once
// The shared mouse pointers, loaded from this library's own resources
// (ids 1000 to 1028) by Init at start-up.

#include "platform/sv/pointer.h"

enum XPOINTER : int
{
    XPOINTER_ZOOM = 0,
    XPOINTER_HAND,
    XPOINTER_CROSS,
    XPOINTER_H_SPLIT,
    XPOINTER_V_SPLIT,
    XPOINTER_SIZE,
    XPOINTER_H_SIZE,
    XPOINTER_V_SIZE,
    XPOINTER_D_SIZE,
    XPOINTER_U_SIZE,
    XPOINTER_H_MOVE,
    XPOINTER_H_MOVE_L,
    XPOINTER_H_MOVE_R,
    XPOINTER_V_MOVE_U,
    XPOINTER_V_MOVE_D,
    XPOINTER_MOVETO,
    XPOINTER_ZOOMIN,
    XPOINTER_ZOOMOUT,
    XPOINTER_SETSTD,
    XPOINTER_AUTOLANE,
    XPOINTER_PASTE,
    XPOINTER_PIPETTE,
    XPOINTER_SRLNWDTH,
    XPOINTER_MULTLANE,
    XPOINTER_CROSS_BW,
    XPOINTER_CROSS_MW,
    XPOINTER_CROSS_SW,
    XPOINTER_CROSS_TW,
    XPOINTER_LINK,
    XPOINTER_COUNT
};

class XPointer
{
public:
    static void Init();
    static void Terminate();
    // Valid between Init and Terminate.
    static const SV::Pointer& GetPointer(XPOINTER pointer);
    // Resource id of a pointer.
    static uint16_t GetResourceId(XPOINTER pointer);
};
