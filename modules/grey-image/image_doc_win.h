#pragma once
// The MDI window of an evaluation's grey image (the image document's master
// window): shows the image part, binds the window's edit, key, scroll and
// zoom handling to the document and its data, keeps the overview map in
// step with the image, paints the overlays of every extension and shows the
// pointer position and the grey value under it in the status bar.

#include "image/output/window/output_doc_window.h"
#include "image/output/window/single_image_doc.h"

#include <cstdint>

class ImageDoc;
class ImageDocData;

class ImageDocWin : public OutputDocWindow
{
public:
    // The part of another module that transforms shown positions, and the
    // message it gets: the value points to two doubles (x, y) it turns in
    // place.
    static constexpr short kTransformPart = SingleImagePart::TRANSFORM_PART;
    static constexpr int kTransformPointMessage = SingleImagePart::TRANSFORM_POINT_MESSAGE;

    ImageDocWin(ImageDoc* document, XData& data, const SV::String& title);
    ~ImageDocWin() override;

    // Only the foreground: the image picture stays valid.
    void InvalidateDocWin() override;
    void InvalidateDocWinRaw(const std::vector<SV::T_RECTANGLE<int32_t>>& raw) override
    {
        InvalidateRaw(raw, true);
    }
    void PaintOverlays() override;
    void SetMousePositionStatus(SV::Window* source, const SV::T_POINT<short>& pixel) override;
    // Builds the map picture anew before the map is shown.
    void PrepareViewMap() override;

    // Attaches the window to the image part (null detaches it).
    void SetImage(ImageDocData* data);
    // Bit 1 rebuilds the overview map's picture.
    void UpdateChanges(uint32_t flags);

    // The texts of the status items 100 (position) and 101 (grey value,
    // empty outside the image) for a window pixel; false without image data.
    bool StatusTexts(const SV::T_POINT<short>& pixel, SV::String& position,
                     SV::String& value) const;

private:
    void UpdateViewMap(ImageDocData* data);
};
