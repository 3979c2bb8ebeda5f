/*
 * Adds per-printer settings to XOutput: length corrections, a bitmap limit and a font scale, which
 * Init reads for the current printer at construction and on each SetPrinterA. ChangePen adapts
 * pens on their way to XOutput, depending on the colour-pen switch.
 */
#include "gui/x_printer.h"

#include "gui/gdi_util.h"
#include "platform/sv/config.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/printer.h"

#include <atomic>

namespace {

uint64_t NextPrinterGeneration()
{
    // Atomic, so objects made on two threads do not share a number; the first one handed out is 1.
    static std::atomic<uint64_t> generation{0};
    return ++generation;
}

} // namespace

XPrinter::XPrinter() : m_generation(NextPrinterGeneration())
{
    Init();
}

XPrinter::XPrinter(SV::OutputDevice* device)
    : XOutput(device), m_generation(NextPrinterGeneration())
{
    Init();
}

// Does not run Init, so corrections changed through the setters carry over instead of being read
// again; the progress and lane view pointers then point to the same objects as the source's.
XPrinter::XPrinter(const XPrinter& other)
    : XOutput(other), m_progress(other.m_progress), m_colorPen(other.m_colorPen),
      m_imageClip(other.m_imageClip), m_horzCorrection(other.m_horzCorrection),
      m_vertCorrection(other.m_vertCorrection), m_maxBitmapSize(other.m_maxBitmapSize),
      m_fontScale(other.m_fontScale), m_laneViews(other.m_laneViews),
      m_generation(NextPrinterGeneration())
{
}

XPrinter& XPrinter::operator=(const XPrinter& other)
{
    if (this == &other) return *this;
    XOutput::operator=(other);
    m_progress = other.m_progress;
    m_colorPen = other.m_colorPen;
    m_imageClip = other.m_imageClip;
    m_horzCorrection = other.m_horzCorrection;
    m_vertCorrection = other.m_vertCorrection;
    m_maxBitmapSize = other.m_maxBitmapSize;
    m_fontScale = other.m_fontScale;
    m_laneViews = other.m_laneViews;
    return *this; // the object keeps its own generation
}

void XPrinter::SetPrinterA(SV::OutputDevice* device)
{
    SetOutputDevice(device);
    Init();
}

void XPrinter::Init()
{
    // Reset first, so that a device without a printer does not keep the previous printer's
    // corrections and bitmap limit; m_fontScale stays as it was in that case.
    m_horzCorrection = m_vertCorrection = 0;
    m_maxBitmapSize = 25;
    SV::Printer* printer = GetPrinterA();
    if (!printer) return;
    SV::Config cfg(GdiUtil::GetLibraryIniPath());
    cfg.SetGroup(printer->GetName());
    m_vertCorrection = cfg.ReadKey("VerticalCorrection", "0").ToLong();
    m_horzCorrection = cfg.ReadKey("HorizontalCorrection", "0").ToLong();
    m_maxBitmapSize = cfg.ReadKey("MaxBitmapSize", "25").ToLong();
    // Pixels per point, measured over 100 points to keep the fraction: 833 pixels give 8.33.
    m_fontScale = printer->LogicToPixel(SV::T_SIZE<short>(0, 100), SV::MAP_POINT).Height() / 100.0;
}

SV::Pen XPrinter::ChangePen(const SV::Pen& pen)
{
    SV::OutputDevice* device = GetOutputDevice();
    if (m_colorPen || !device) return XOutput::ChangePen(pen);
    SV::Pen grey = pen;
    grey.ChangeColor(device->GetPen().GetColor());
    return XOutput::ChangePen(grey);
}

bool XPrinter::ChangeColorPen(bool on)
{
    const bool old = m_colorPen;
    m_colorPen = on;
    return old;
}
