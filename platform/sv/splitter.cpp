/*
 * Turns a mouse drag on the bar into a new split position. Pressing the left button records the
 * grab point and captures the mouse, and moving shifts only the bar, within the drag rectangle.
 * nSplitPos stays unchanged until release, when it is taken from the bar's place and Split runs;
 * Escape puts the bar back without calling Split.
 */
#include "platform/sv/splitter.h"

#include "platform/sv/pointer.h"

#include <algorithm>

namespace SV {

struct SplitterData
{
    T_RECTANGLE<short> aDragRect;
    int32_t nSplitPos = 0;
    bool bSplitting = false;
    int32_t nStartPos = 0;   // split position when the drag began
    int32_t nGrabOffset = 0; // mouse position in the bar, along the movement
    Link aSplitHdl;
};

Splitter::Splitter(Window* pParent, uint32_t nStyle)
    : Window(pParent, nStyle), mpSplitData(std::make_unique<SplitterData>())
{
    SetPointer(Pointer(IsHorizontal() ? POINTER_HSPLIT : POINTER_VSPLIT));
}

Splitter::~Splitter() = default;

bool Splitter::IsHorizontal() const
{
    return !(GetStyle() & WB_VERT);
}

// An empty drag rectangle sets no limit. The edges along the movement may come in either order,
// since std::clamp needs low before high.
int32_t Splitter::ImplClamp(int32_t nPos) const
{
    const T_RECTANGLE<short>& r = mpSplitData->aDragRect;
    if (r.IsEmpty()) return nPos;
    const int32_t nLow =
        IsHorizontal() ? std::min(r.Left(), r.Right()) : std::min(r.Top(), r.Bottom());
    const int32_t nHigh =
        IsHorizontal() ? std::max(r.Left(), r.Right()) : std::max(r.Top(), r.Bottom());
    return std::clamp(nPos, nLow, nHigh);
}

// Subtracts the same truncated half that MouseButtonUp adds, so odd sizes survive the round trip:
// width 5 and position 100 give a left edge of 98, and 98 + 2 is 100 again.
void Splitter::ImplPlaceBar(int32_t nPos)
{
    const T_SIZE<short> aSize = GetSizePixel();
    const T_POINT<short> aPos = GetPosPixel();
    if (IsHorizontal())
        SetPosPixel(T_POINT<short>(static_cast<short>(nPos - aSize.Width() / 2), aPos.Y()));
    else
        SetPosPixel(T_POINT<short>(aPos.X(), static_cast<short>(nPos - aSize.Height() / 2)));
}

void Splitter::MouseButtonDown(const MouseEvent& rMEvt)
{
    SplitterData& d = *mpSplitData;
    // A second press during a drag must not overwrite the start position that Escape needs.
    if (!rMEvt.IsLeft() || d.bSplitting) return;
    d.bSplitting = true;
    d.nStartPos = d.nSplitPos;
    const T_SIZE<short> aSize = GetSizePixel();
    // Where in the bar the mouse took it, measured from the bar's middle.
    d.nGrabOffset = IsHorizontal() ? rMEvt.GetPosPixel().X() - aSize.Width() / 2
                                   : rMEvt.GetPosPixel().Y() - aSize.Height() / 2;
    CaptureMouse();
}

void Splitter::MouseMove(const MouseEvent& rMEvt)
{
    SplitterData& d = *mpSplitData;
    if (!d.bSplitting) return;
    // The bar's middle follows the mouse (in the parent's coordinates) at
    // the offset where the mouse took it.
    const T_POINT<short> aBar = GetPosPixel();
    // Mouse positions are relative to the bar, which itself moves, so its place is added. A bar 6
    // wide at 97, taken at x 5, has offset 2; a move to x 15 gives 112 - 2 = 110, and the bar goes
    // to 107.
    const int32_t nMouse =
        IsHorizontal() ? aBar.X() + rMEvt.GetPosPixel().X() : aBar.Y() + rMEvt.GetPosPixel().Y();
    const int32_t nNew = ImplClamp(nMouse - d.nGrabOffset);
    // The bar follows the mouse while dragged.
    ImplPlaceBar(nNew);
}

void Splitter::MouseButtonUp(const MouseEvent& rMEvt)
{
    SplitterData& d = *mpSplitData;
    if (!d.bSplitting || !rMEvt.IsLeft()) return;
    ReleaseMouse();
    // Cleared before Split, so the handler finds IsSplitting false. Split runs even after a click
    // that moved nothing.
    d.bSplitting = false;
    const T_POINT<short> aBar = GetPosPixel();
    const T_SIZE<short> aSize = GetSizePixel();
    const int32_t nNew =
        ImplClamp(IsHorizontal() ? aBar.X() + aSize.Width() / 2 : aBar.Y() + aSize.Height() / 2);
    ChangeSplitPosPixel(nNew);
    Split();
}

void Splitter::KeyInput(const KeyEvent& rKEvt)
{
    SplitterData& d = *mpSplitData;
    if (d.bSplitting && rKEvt.GetKeyCode().GetCode() == KEY_ESCAPE) {
        // Escape ends the drag where it began.
        ReleaseMouse();
        d.bSplitting = false;
        ImplPlaceBar(d.nStartPos);
        return;
    }
    Window::KeyInput(rKEvt);
}

void Splitter::Split()
{
    mpSplitData->aSplitHdl.Call(this);
}

void Splitter::ChangeSplitPosPixel(int32_t nPos)
{
    // The position is stored as given; the drag rectangle limits drags, not calls from the
    // program.
    mpSplitData->nSplitPos = nPos;
    ImplPlaceBar(nPos);
}

void Splitter::SetDragRectPixel(const T_RECTANGLE<short>& rRect)
{
    mpSplitData->aDragRect = rRect;
}

const T_RECTANGLE<short>& Splitter::GetDragRectPixel() const
{
    return mpSplitData->aDragRect;
}

int32_t Splitter::GetSplitPosPixel() const
{
    return mpSplitData->nSplitPos;
}

bool Splitter::IsSplitting() const
{
    return mpSplitData->bSplitting;
}

void Splitter::SetSplitHdl(const Link& rLink)
{
    mpSplitData->aSplitHdl = rLink;
}

const Link& Splitter::GetSplitHdl() const
{
    return mpSplitData->aSplitHdl;
}

} // namespace SV
