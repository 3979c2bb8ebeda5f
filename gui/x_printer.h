#pragma once
// The printer drawing surface: an XOutput on a window-library printer with
// the printer's length corrections and font scale.

#include "gui/x_output.h"

#include <cstdint>
#include <vector>

class XMap;
class XProgress;

class XPrinter : public XOutput
{
public:
    XPrinter();
    explicit XPrinter(SV::OutputDevice* device);
    // A copy is another printer object, with a generation of its own.
    XPrinter(const XPrinter& other);
    XPrinter& operator=(const XPrinter& other);

    // The generation of this printer object: every XPrinter made in the
    // process gets the next number, so that a new printer can be told from
    // the old one even where it takes the old one's freed memory.
    uint64_t GetGeneration() const { return m_generation; }

    void SetPrinterA(SV::OutputDevice* device);
    // With the colour-pen switch off, pens take the colour of the device's
    // current pen.
    SV::Pen ChangePen(const SV::Pen& pen) override;
    bool ChangeColorPen(bool on);

    int32_t GetHorzCorrection() const { return m_horzCorrection; }
    void SetHorzCorrection(int32_t c) { m_horzCorrection = c; }
    int32_t GetVertCorrection() const { return m_vertCorrection; }
    void SetVertCorrection(int32_t c) { m_vertCorrection = c; }
    double GetHorzCorrectionFactor() const { return 1000.0 / (m_horzCorrection + 1000.0); }
    double GetVertCorrectionFactor() const { return 1000.0 / (m_vertCorrection + 1000.0); }
    int32_t GetMaxBitmapSize() const { return m_maxBitmapSize; }
    void SetMaxBitmapSize(int32_t s) { m_maxBitmapSize = s; }
    const SV::T_RECTANGLE<short>& GetImageClipRect() const { return m_imageClip; }
    void SetImageClipRect(const SV::T_RECTANGLE<short>& r) { m_imageClip = r; }
    XProgress* GetProgress() const { return m_progress; }
    void SetProgress(XProgress* p) { m_progress = p; }
    double GetFontScale() const { return m_fontScale; }
    // While a profile graph prints its overlays: one view per lane, the
    // printed page's coordinate system of the lane's profile (unselected
    // when the page does not show it); null otherwise. Not owned.
    const std::vector<XMap>* GetLaneViews() const { return m_laneViews; }
    void SetLaneViews(const std::vector<XMap>* views) { m_laneViews = views; }

private:
    void Init();

    XProgress* m_progress = nullptr;
    bool m_colorPen = true;
    SV::T_RECTANGLE<short> m_imageClip;
    int32_t m_horzCorrection = 0;
    int32_t m_vertCorrection = 0;
    int32_t m_maxBitmapSize = 25;
    double m_fontScale = 1.0;
    const std::vector<XMap>* m_laneViews = nullptr;
    uint64_t m_generation;
};
