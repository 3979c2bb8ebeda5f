#pragma once
// Mouse pointers of the SV layer: the standard kinds, which map to the
// toolkit's cursor shapes, and pointers drawn as 32 x 32 monochrome
// pictures with a hot spot (the pointer resources).

#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>

class QCursor;

namespace SV {

enum PointerStyle : uint16_t
{
    POINTER_ARROW = 0,
    POINTER_NULL = 1, // no visible pointer
    POINTER_WAIT = 2,
    POINTER_TEXT = 3,
    POINTER_HELP = 4,
    POINTER_CROSS = 5,
    POINTER_MOVE = 6,
    POINTER_NSIZE = 7,
    POINTER_SSIZE = 8,
    POINTER_WSIZE = 9,
    POINTER_ESIZE = 10,
    POINTER_NWSIZE = 11,
    POINTER_NESIZE = 12,
    POINTER_SWSIZE = 13,
    POINTER_SESIZE = 14,
    POINTER_HSPLIT = 15, // a bar dragged left and right
    POINTER_VSPLIT = 16, // a bar dragged up and down
    POINTER_HSIZEBAR = 17,
    POINTER_VSIZEBAR = 18,
    POINTER_HAND = 19,
    POINTER_REFHAND = 20, // the pointing hand of links
    POINTER_NOTALLOWED = 21,
    POINTER_PEN = 22,
    POINTER_MAGNIFY = 23,
    POINTER_APPWAIT = 24,  // busy, but input still taken
    POINTER_USER = 0xFFFF, // made from a picture
};

struct PointerData;
class ResId;

class Pointer
{
public:
    Pointer(); // the arrow
    explicit Pointer(PointerStyle eStyle);
    // A picture of 32 rows of 32 characters: '#' black, 'o' white, any other
    // character transparent. Missing rows or characters are transparent.
    Pointer(const char* const* ppRows, uint16_t nRows, const T_POINT<short>& rHotSpot);
    // The Windows cursor form: 32 rows of 4 bytes each (most significant bit
    // first) for the AND mask and the XOR mask. AND 1 XOR 0 is transparent,
    // AND 0 XOR 0 black, AND 0 XOR 1 white, AND 1 XOR 1 inverts (shown
    // black here).
    Pointer(const uint8_t* pAndMask, const uint8_t* pXorMask, const T_POINT<short>& rHotSpot);
    // The pointer picture record of a resource file (its own manager or the
    // current one); the arrow when the record is missing or no picture.
    explicit Pointer(const ResId& rResId);

    Pointer(const Pointer&) = default;
    Pointer& operator=(const Pointer&) = default;
    ~Pointer();

    PointerStyle GetStyle() const { return meStyle; }
    bool IsUserDefined() const { return meStyle == POINTER_USER; }
    T_POINT<short> GetHotSpot() const;

    // Pointers compare equal when they are the same standard kind or share
    // one picture.
    bool operator==(const Pointer& rPointer) const;
    bool operator!=(const Pointer& rPointer) const { return !(*this == rPointer); }

    // The pointer's position on the screen and moving it there. Not every
    // display system lets a program move the pointer (Wayland, offscreen):
    // the layer keeps a virtual position that SetPosPixel sets and every
    // mouse event given to a window updates, and GetPosPixel returns it once
    // it is known.
    static T_POINT<short> GetPosPixel();
    static void SetPosPixel(const T_POINT<short>& rScreenPos);
    // Confines the positions that mouse events report to a screen
    // rectangle (null: no confinement); the pointer itself may not follow.
    static void Confine(const T_RECTANGLE<short>* pScreenRect);
    static const T_RECTANGLE<short>* GetConfinement();
    // The screen position clamped into the confinement, if any.
    static T_POINT<short> ImplConfine(const T_POINT<short>& rScreenPos);
    // Called by the windows for each mouse event (screen position).
    static void ImplTrackPos(const T_POINT<short>& rScreenPos);
    // Forgets the virtual position and the confinement (for tests).
    static void ImplReset();
    // Shows or hides the pointer over all windows of the application.
    static void Show(bool bShow = true);

    // The toolkit cursor for this pointer (made on first use).
    const QCursor& ImplGetCursor() const;

private:
    PointerStyle meStyle = POINTER_ARROW;
    std::shared_ptr<PointerData> mpData; // the picture of a user pointer
};

} // namespace SV
