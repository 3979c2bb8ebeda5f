#pragma once
// Every extension's overlays of an image evaluation on a printer: in colour
// (flag 2 always, flag 1 on a printer of more than two colours) with the
// shared overlay pen, else black with a white outline of 0.1 mm so that
// they stay readable on any image.

#include <cstdint>

class XData;
class XPrinter;

namespace ImagePrintUtil {

void PrintOverlays(XPrinter& printer, unsigned short flags, XData& data, short xid);
// The outline width in device pixels for a device of that many pixels per
// inch: 0.1 mm rounded half away from zero, at least 1.
int32_t OutlineWidth(int32_t pixelsPerInch);

} // namespace ImagePrintUtil
