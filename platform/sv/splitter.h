#pragma once
// A splitter: a bar between two parts of a window that the user drags.
// With WB_VERT the bar is horizontal and moves up and down (the split
// position is a y coordinate), otherwise it is vertical and moves left and
// right (an x coordinate). Positions are pixels in the parent's output
// area. The bar moves within the drag rectangle; when the user lets go,
// the split position changes and Split runs, which calls the split handler
// (the owner lays its parts out anew and places the bar).

#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>

namespace SV {

struct SplitterData;

class Splitter : public Window
{
public:
    explicit Splitter(Window* pParent, uint32_t nStyle = 0);
    ~Splitter() override;

    void MouseButtonDown(const MouseEvent& rMEvt) override;
    void MouseMove(const MouseEvent& rMEvt) override;
    void MouseButtonUp(const MouseEvent& rMEvt) override;
    void KeyInput(const KeyEvent& rKEvt) override;

    // After a drag (and after jumps of derived splitters): calls the split
    // handler with this splitter.
    virtual void Split();
    // Sets the split position and moves the bar so that its middle lies on
    // it.
    virtual void ChangeSplitPosPixel(int32_t nPos);

    bool IsHorizontal() const; // the bar moves left and right
    void SetDragRectPixel(const T_RECTANGLE<short>& rRect);
    const T_RECTANGLE<short>& GetDragRectPixel() const;
    void SetSplitPosPixel(int32_t nPos) { ChangeSplitPosPixel(nPos); }
    int32_t GetSplitPosPixel() const;
    bool IsSplitting() const;

    void SetSplitHdl(const Link& rLink);
    const Link& GetSplitHdl() const;

private:
    int32_t ImplClamp(int32_t nPos) const;
    void ImplPlaceBar(int32_t nPos);
    std::unique_ptr<SplitterData> mpSplitData;
};

} // namespace SV
