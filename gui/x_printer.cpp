#include "gui/x_printer.h"

#include "gui/gdi_util.h"
#include "platform/sv/config.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/printer.h"

XPrinter::XPrinter()
{
    Init();
}

XPrinter::XPrinter(SV::OutputDevice* device) : XOutput(device)
{
    Init();
}

void XPrinter::SetPrinterA(SV::OutputDevice* device)
{
    SetOutputDevice(device);
    Init();
}

void XPrinter::Init()
{
    m_horzCorrection = m_vertCorrection = 0;
    m_maxBitmapSize = 25;
    SV::Printer* printer = GetPrinterA();
    if (!printer) return;
    SV::Config cfg(GdiUtil::GetLibraryIniPath());
    cfg.SetGroup(printer->GetName());
    m_vertCorrection = cfg.ReadKey("VerticalCorrection", "0").ToLong();
    m_horzCorrection = cfg.ReadKey("HorizontalCorrection", "0").ToLong();
    m_maxBitmapSize = cfg.ReadKey("MaxBitmapSize", "25").ToLong();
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
