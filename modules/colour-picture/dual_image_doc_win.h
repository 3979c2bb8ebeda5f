#pragma once
// The MDI window of one colour picture evaluation: the grey image and the
// underlying picture in one view (overlaid, or no picture) or in two
// channel windows side by side or one above the other. It binds the
// evaluation's view, its scroll and zoom handling and the edit and key
// handlers, keeps its channel windows in step with the data and shows the
// pointer position and the grey value under it in the status bar.

#include "image/output/window/multiple_output_doc_win.h"
#include "image/output/window/single_image_doc.h"

#include <cstdint>

class DualImageDoc;
class DualImageDocData;

class DualImageDocWin : public MultipleOutputDocWin
{
public:
    // Bits of UpdateChanges.
    enum : int32_t
    {
        UPDATE_REPAINT = 1,
        UPDATE_CHANNELS = 2, // the channel windows made anew
        UPDATE_SHOW = 4,     // the channel windows shown or hidden
        UPDATE_ARRANGE = 8,
    };
    // The part of another module that transforms shown positions, and the
    // message it gets: the value points to two doubles (x, y) it turns in
    // place.
    static constexpr short kTransformPart = SingleImagePart::TRANSFORM_PART;
    static constexpr int kTransformPointMessage = SingleImagePart::TRANSFORM_POINT_MESSAGE;

    DualImageDocWin(DualImageDoc* document, XData& data, const SV::String& title);
    ~DualImageDocWin() override;

    // Binds the evaluation's part (null unbinds it).
    void SetDualImageDocData(DualImageDocData* data);
    DualImageDocData* GetDualImageDocData() const { return m_data; }
    // Channel -1: all.
    void UpdateChanges(int32_t flags, int32_t channel);
    void SetMousePositionStatus(SV::Window* source, const SV::T_POINT<short>& pixel) override;

    // The texts of the status items 100 (position) and 101 (grey value,
    // empty outside the image) for a window pixel; false without data.
    bool StatusTexts(const SV::T_POINT<short>& pixel, SV::String& position,
                     SV::String& value) const;

private:
    DualImageDocData* m_data = nullptr;
};
