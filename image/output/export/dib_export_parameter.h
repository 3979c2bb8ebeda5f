#pragma once
// The bitmap export settings an image module keeps as the user's last
// choices: collection "DIBExport" (resolution, size unit, area, overlays,
// exposure marks, white underlay, picture index, grey-scale bar, scale bar),
// and the sizes derived from them.

#include "base/param/parameter_collection.h"
#include "platform/sv/sv_string.h"

class DIBExportParameter : public ParameterCollection
{
public:
    explicit DIBExportParameter(int count = 9);
    DIBExportParameter(const SV::String& name, short id, int count);
    DIBExportParameter(const DIBExportParameter&) = default;
    DIBExportParameter(DIBExportParameter&&) noexcept = default;
    DIBExportParameter& operator=(const DIBExportParameter&) = default;
    DIBExportParameter& operator=(DIBExportParameter&&) noexcept = default;

    short GetDpi() const { return getShortParameterValue(0, 0); }
    void SetDpi(const short& v) { setShortParameterValue(0, v); }
    short GetUnit() const { return getShortParameterValue(1, 0); }
    void SetUnit(const short& v) { setShortParameterValue(1, v); }
    short GetArea() const { return getShortParameterValue(2, 0); }
    void SetArea(const short& v) { setShortParameterValue(2, v); }
    bool GetWithOverlays() const { return getBoolParameterValue(3, false); }
    void SetWithOverlays(const bool& v) { setBoolParameterValue(3, v); }
    bool GetWithOverexposed() const { return getBoolParameterValue(4, false); }
    void SetWithOverexposed(const bool& v) { setBoolParameterValue(4, v); }
    bool GetUnderlayWhite() const { return getBoolParameterValue(5, false); }
    void SetUnderlayWhite(const bool& v) { setBoolParameterValue(5, v); }
    short GetDibIndex() const { return getShortParameterValue(6, 0); }
    void SetDibIndex(const short& v) { setShortParameterValue(6, v); }
    bool GetGradBars() const { return getBoolParameterValue(7, false); }
    void SetGradBars(const bool& v) { setBoolParameterValue(7, v); }
    bool GetScaleBar() const { return getBoolParameterValue(8, false); }
    void SetScaleBar(const bool& v) { setBoolParameterValue(8, v); }

    // 0.35 inch in export pixels: the width of the grey-scale bar and the
    // height of the band below the image.
    long GetBarSize() const;
    long GetBarWidthPixel() const { return GetGradBars() ? GetBarSize() : 0; }
    long GetBarHeightPixel() const { return GetScaleBar() || GetGradBars() ? GetBarSize() : 0; }
    // Something is drawn over the image.
    bool DoPaintOverlays() const { return GetWithOverlays() || GetGradBars() || GetScaleBar(); }

private:
    void Fill();
};
