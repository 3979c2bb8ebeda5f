#pragma once
// The MDI window of a multi-channel evaluation: the composed colour picture
// of all visible channels (overlaid view), or one child window per channel
// laid out in tiles (tiled views). It keeps the channel windows and the
// overview map in step with the image and writes the pointer position and
// the channel values under it into the status bar.

#include "image/output/window/multiple_output_doc_win.h"
#include "platform/sv/fraction.h"

#include <cstdint>

class MultiGrayScaleImageDoc;
class MultiGrayScaleImageDocData;

class MultiGrayScaleImageDocWin : public MultipleOutputDocWin
{
public:
    // Bits of UpdateChanges.
    enum : uint32_t
    {
        UPDATE_CHANNEL_WINDOWS = 0x1, // channel windows made anew
        UPDATE_SHOW = 0x2,            // channel windows shown or hidden
        UPDATE_LAYOUT = 0x4,          // tiles laid out
        UPDATE_REPAINT = 0x8,         // repaint of one channel or (-1) all
    };

    MultiGrayScaleImageDocWin(MultiGrayScaleImageDoc* document, XData& data,
                              const SV::String& title);
    ~MultiGrayScaleImageDocWin() override;

    void SetMousePositionStatus(SV::Window* source, const SV::T_POINT<short>& pixel) override;
    void PrepareViewMap() override;

    // Attaches the window to the part (null detaches it).
    void SetImage(MultiGrayScaleImageDocData* part);
    MultiGrayScaleImageDocData* GetImage() const { return m_part; }
    // Brings the window in step after a change of the channel (-1: all).
    void UpdateChanges(uint32_t flags, long channel);

    // The texts of the status items 100 (position) and 101 (channel values)
    // for a pixel of source (this window or a channel window); false
    // without a part.
    bool StatusTexts(SV::Window* source, const SV::T_POINT<short>& pixel, SV::String& position,
                     SV::String& values) const;

private:
    // The part of the window's evaluation.
    MultiGrayScaleImageDocData* PartOfData() const;
    void UpdateViewMap();

    MultiGrayScaleImageDocData* m_part = nullptr;
    // The zoom of the single picture before the window went over to tiles,
    // given back when it leaves them.
    SV::Fraction m_zoomBeforeTiles{1, 1};
    bool m_haveZoomBeforeTiles = false;
};
